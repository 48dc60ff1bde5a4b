// The libraries' own log lines as the demo host shows them: error lines always, on standard error;
// the others with --verbose, by category (ae, awb, af: the library the run drives; db: the
// database accessor's lines), each distinct line once, and at the end of the run how often each
// repeated one came.
#pragma once

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

namespace cam3a_demo {

class LibraryLog {
public:
    // The categories --verbose[=CATEGORY[,..]] names.
    static const std::vector<std::string>& categories() {
        static const std::vector<std::string> names = {"ae", "awb", "af", "db"};
        return names;
    }

    // "" (--verbose alone: every category) or a comma-separated list; false with a message in *why.
    bool choose(const std::string& list, std::string* why) {
        if (list.empty()) {
            for (const std::string& c : categories()) shown_[c] = true;
            return true;
        }
        size_t from = 0;
        while (from <= list.size()) {
            const size_t comma = list.find(',', from);
            const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            bool known = false;
            for (const std::string& c : categories()) known = known || c == name;
            if (!known) {
                *why = "--verbose takes categories among ae, awb, af, db, not '" + name + "'";
                return false;
            }
            shown_[name] = true;
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        return true;
    }

    bool shows(const std::string& category) const {
        const auto it = shown_.find(category);
        return it != shown_.end() && it->second;
    }

    // The library the run drives: its lines are of this category, the accessor's of "db".
    void set_run(const char* category) { run_ = category; }

    // Lines the host expects every frame because it leaves something out, and has said so once
    // at the start of the run: each line holding one of these texts is dropped, --verbose or not.
    void leave_out(std::vector<std::string> texts) { left_out_ = std::move(texts); }

    // One line of the running library (the accessor's lines name it).
    void line(const char* text) {
        const std::string s = text;
        for (const std::string& t : left_out_) {
            if (s.find(t) != std::string::npos) return;
        }
        if (s.find("rror") != std::string::npos) {
            fprintf(stderr, "library: %s", text);
            return;
        }
        const bool db = s.find("DBAccessor") != std::string::npos || s.find("_db_") != std::string::npos;
        if (!shows(db ? "db" : run_)) return;
        if (++count_[s] == 1) fputs(text, stdout);
    }

    // A line the accessor printed itself.
    void db_line(const char* text) {
        if (shows("db") && ++count_[text] == 1) fputs(text, stdout);
    }

    // How often each repeated line came; then the counts start again.
    void print_repeats(FILE* f) {
        for (const auto& [text, n] : count_) {
            if (n < 2) continue;
            std::string shown = text;
            while (!shown.empty() && shown.back() == '\n') shown.pop_back();
            fprintf(f, "library: %d times: %s\n", n, shown.c_str());
        }
        count_.clear();
    }

private:
    std::map<std::string, bool> shown_;
    std::map<std::string, int> count_;
    std::vector<std::string> left_out_;
    std::string run_ = "ae";
};

}  // namespace cam3a_demo
