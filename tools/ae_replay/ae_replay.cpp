// Replays an auto-exposure API dump into the library built into this program:
//   ae_replay -log <log switch> -f <dump folder (item files in its bin/)> -d <record file>
//             -db <database folder> [--s]
// Writes its logs and the exposure-table CSV into the current folder. An input it cannot read
// stops it before it writes anything: one line on standard error names the input, exit 1.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ae_test_harness.h"
#include "ae_text_args.h"

namespace {

const char kUsage[] =
    "usage: ae_replay -log SWITCH -f DUMP_FOLDER -d RECORD_FILE -db DATABASE_FOLDER [--s]\n"
    "Replays an auto-exposure API dump (the item files in DUMP_FOLDER/bin, the calls in RECORD_FILE)\n"
    "into the library with the databases of DATABASE_FOLDER; SWITCH is the library's log switch\n"
    "(0 off). Writes its test log and the exposure-table CSV into the current folder; --s prints less.\n";

// The replay reads the value after an option's last occurrence.
bool has_value(int argc, char** argv, const char* option) {
    const int32_t at = find_string_arg(argc, argv, option);
    return at >= 0 && at + 1 < argc;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    for (const char* option : {"-log", "-f", "-d", "-db"}) {
        if (!has_value(argc, argv, option)) {
            std::fprintf(stderr, "ae_replay: %s needs a value\n%s", option, kUsage);
            return 2;
        }
    }
    const auto value = [&](const char* option) { return std::string(argv[find_string_arg(argc, argv, option) + 1]); };
    const std::string record = value("-d"), items = value("-f") + "/bin", db = value("-db");
    if (!replay_input_readable("ae_replay", "the record file", record.c_str(), false) ||
        !replay_input_readable("ae_replay", "the item folder", items.c_str(), true) ||
        !replay_input_readable("ae_replay", "the map database", (db + "/ParameterDB.db").c_str(), false) ||
        !replay_input_readable("ae_replay", "the parameter database", (db + "/ae/ParameterDB_ae.db").c_str(), false)) {
        return 1;
    }
    return ae_replay_main(argc, argv) == 0 ? 0 : 1;
}
