// Replays an auto-exposure API dump into the library built into this program:
//   ae_replay -log <log switch> -f <dump folder (item files in its bin/)> -d <record file>
//             -db <database folder> [--s]
// Writes its logs and the exposure-table CSV into the current folder.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ae_test_harness.h"

namespace {

const char kUsage[] =
    "usage: ae_replay -log SWITCH -f DUMP_FOLDER -d RECORD_FILE -db DATABASE_FOLDER [--s]\n"
    "Replays an auto-exposure API dump (the item files in DUMP_FOLDER/bin, the calls in RECORD_FILE)\n"
    "into the library with the databases of DATABASE_FOLDER; SWITCH is the library's log switch\n"
    "(0 off). Writes its test log and the exposure-table CSV into the current folder; --s prints less.\n";

bool has_value(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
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
    return ae_replay_main(argc, argv) == 0 ? 0 : 1;
}
