// The command lines that forget an option's value, for the tests of a program's option errors.
#pragma once

#include <string>
#include <vector>

namespace cam3a_test {

// A command line and what the program says of it after its name.
struct OptionCase {
    std::vector<std::string> args;
    std::string line;
};

// From `good`, a command line of options each followed by its value, for each option in turn: the
// option again at the end, without a value; its value empty; the option `other` in the place of
// its value; the option first with an empty value, ahead of its good occurrence (the last
// occurrence counts, the first is refused all the same); and the option left out with its value,
// unless `optional` names it. The lines: "OPTION needs a value", "OPTION needs a value, not an
// empty text", "OPTION needs a value, not the option 'OTHER'".
inline std::vector<OptionCase> option_value_cases(const std::vector<std::string>& good, const std::string& other,
                                                  const std::vector<std::string>& optional = {}) {
    std::vector<OptionCase> cases;
    for (size_t at = 0; at + 1 < good.size(); at += 2) {
        const std::string& option = good[at];
        std::vector<std::string> args = good;
        args.push_back(option);
        cases.push_back({args, option + " needs a value"});
        args = good;
        args[at + 1] = "";
        cases.push_back({args, option + " needs a value, not an empty text"});
        args = good;
        args[at + 1] = other;
        cases.push_back({args, option + " needs a value, not the option '" + other + "'"});
        args = good;
        args.insert(args.begin(), {option, ""});
        cases.push_back({args, option + " needs a value, not an empty text"});
        bool required = true;
        for (const std::string& o : optional) required = required && o != option;
        if (!required) continue;
        args = good;
        args.erase(args.begin() + static_cast<long>(at), args.begin() + static_cast<long>(at) + 2);
        cases.push_back({args, option + " needs a value"});
    }
    return cases;
}

}  // namespace cam3a_test
