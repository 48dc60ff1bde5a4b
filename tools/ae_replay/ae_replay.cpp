// Replays an auto-exposure API dump into the library built into this program:
//   ae_replay -log <log switch> -f <dump folder (item files in its bin/)> -d <record file>
//             -db <database folder> [--s]
// Writes its logs and the exposure-table CSV into the current folder, by the output rule of the
// project's programs (tools/output/output_file.h). Exit 0 when the replay passed (a call passed,
// none failed), 1 when it did not, 2 for a wrong command line, 3 when it could not be done: an
// input it cannot read stops it before it writes anything, and an output file refused or not
// written whole fails it, each with one line on standard error naming the file. SIGINT, SIGTERM
// or SIGHUP leave nothing of the run they end.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "ae_test_harness.h"
#include "ae_text_args.h"
#include "main_guard.h"
#include "signal_cleanup.h"

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;      // the replay ran, and a call failed or none passed
constexpr int kExitUsage = 2;
constexpr int kExitCannotRun = 3;   // an input unreadable, an output not created or not written

const char kUsage[] =
    "usage: ae_replay -log SWITCH -f DUMP_FOLDER -d RECORD_FILE -db DATABASE_FOLDER [--s]\n"
    "Replays an auto-exposure API dump (the item files in DUMP_FOLDER/bin, the calls in RECORD_FILE)\n"
    "into the library with the databases of DATABASE_FOLDER; SWITCH is the library's log switch\n"
    "(0 off). Writes its test log and the exposure-table CSV into the current folder; --s prints less.\n"
    "Exit 0 when the replay passed, 1 when a call failed or none passed, 3 when it could not be done.\n";

// The replay reads the value after an option's last occurrence.
bool has_value(int argc, char** argv, const char* option) {
    const int32_t at = find_string_arg(argc, argv, option);
    return at >= 0 && at + 1 < argc;
}

}  // namespace

static int replay_main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    for (const char* option : {"-log", "-f", "-d", "-db"}) {
        if (!has_value(argc, argv, option)) {
            std::fprintf(stderr, "ae_replay: %s needs a value\n%s", option, kUsage);
            return kExitUsage;
        }
    }
    const auto value = [&](const char* option) { return std::string(argv[find_string_arg(argc, argv, option) + 1]); };
    const std::string record = value("-d"), items = value("-f") + "/bin", db = value("-db");
    if (!replay_input_readable("ae_replay", "the record file", record.c_str(), false) ||
        !replay_input_readable("ae_replay", "the item folder", items.c_str(), true) ||
        !replay_input_readable("ae_replay", "the map database", (db + "/ParameterDB.db").c_str(), false) ||
        !replay_input_readable("ae_replay", "the parameter database", (db + "/ae/ParameterDB_ae.db").c_str(), false)) {
        return kExitCannotRun;
    }
    // A run ended by a signal leaves none of its files.
    cam3a_output::cleanup_on_signals();
    ae_replay_outcome outcome = {};
    const int result = ae_replay_main(argc, argv, &outcome);
    if (outcome.output_error[0] != '\0') {
        std::fprintf(stderr, "ae_replay: %s\n", outcome.output_error);
        return kExitCannotRun;
    }
    // The record file turned unreadable after the check (the harness's own line says so too).
    if (result != 0) {
        std::fprintf(stderr, "ae_replay: cannot read the record file %s\n", record.c_str());
        return kExitCannotRun;
    }
    if (outcome.passed == 0 || outcome.passed < outcome.total) {
        std::fprintf(stderr, "ae_replay: the replay did not pass: %d of %d calls passed\n", outcome.passed,
                     outcome.total);
        return kExitFailed;
    }
    return kExitPassed;
}

int main(int argc, char** argv) {
    // An exception that reaches here, memory that ran out included, has unwound the run and
    // removed its files: the replay could not be done.
    return cam3a_output::run_main("ae_replay", kExitCannotRun, [&] { return replay_main(argc, argv); });
}
