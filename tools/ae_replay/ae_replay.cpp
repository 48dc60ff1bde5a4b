// Replays an auto-exposure API dump into the library built into this program:
//   ae_replay -log <log switch> -f <dump folder (item files in its bin/)> -d <record file>
//             -db <database folder> [--s]
// Writes its logs and the exposure-table CSV into the current folder, each created new: a name
// taken already (by an earlier run in the same second, by the user, by a link) is left as it is,
// and the four take the next counter in their names at which all are free. The record holds no answer to compare a call's
// with: exit 0 says that every call was replayed (its items loaded, the call made) and there was
// one, not that the library answered as it did when recorded; the calls it refused are named in a
// line of the report. 1 when a call could not be replayed or none was, 2 for a wrong command
// line, 3 when it could not be done: an input it cannot read stops it before it writes anything,
// and an output file that cannot be created or written whole, a report that standard output or
// standard error did not take whole, or memory that ran out, fails it, each with one line on
// standard error naming the file or stream, and nothing of the run left. SIGINT, SIGTERM, SIGHUP
// or SIGQUIT leave nothing of the run they end.
#include <cstdio>
#include <cstring>
#include <string>

#include "ae_test_harness.h"
#include "ae_text_args.h"
#include "database_path.h"
#include "main_guard.h"
#include "one_line.h"
#include "signal_cleanup.h"
#include "standard_streams.h"

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;      // the replay ran, and a call failed or none passed
constexpr int kExitUsage = 2;
constexpr int kExitCannotRun = 3;   // an input unreadable, an output not created or not written

const char kUsage[] =
    "usage: ae_replay -log SWITCH -f DUMP_FOLDER -d RECORD_FILE -db DATABASE_FOLDER [--s]\n"
    "Replays an auto-exposure API dump (the item files in DUMP_FOLDER/bin, the calls in RECORD_FILE)\n"
    "into the library with the databases of DATABASE_FOLDER; SWITCH is the library's log switch\n"
    "(0 off). Writes its logs and the exposure-table CSV into the current folder, new files (a name\n"
    "taken already takes a counter, _1, _2, ...); --s prints less.\n"
    "Exit 0 when every call was replayed (the record holds no answer to compare; the calls the library\n"
    "refused are named), 1 when a call could not be replayed or none was, 3 when it could not be done.\n";

// The program's options. The replay reads the value after an option's last occurrence; each
// occurrence is checked.
const replay_option kOptions[] = {{"-log", kReplayRequired}, {"-f", kReplayRequired}, {"-d", kReplayRequired},
                                  {"-db", kReplayRequired},  {"--s", kReplayFlag},    {"--help", kReplayFlag},
                                  {"-h", kReplayFlag}};

// The exit of a run that printed its report: 3 when standard output or standard error did not
// take it whole.
int finish(int status) { return cam3a_output::check_reports("ae_replay", true) ? status : kExitCannotRun; }

}  // namespace

static int replay_main(int argc, char** argv) {
    cam3a_output::hold_standard_streams();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return finish(kExitPassed);
        }
    }
    if (!replay_options_valid("ae_replay", kUsage, argc, argv, kOptions, sizeof kOptions / sizeof kOptions[0])) {
        return kExitUsage;
    }
    const auto value = [&](const char* option) { return std::string(argv[find_string_arg(argc, argv, option) + 1]); };
    const std::string record = value("-d"), items = value("-f") + "/bin", db = value("-db");
    if (!replay_input_readable("ae_replay", "the record file", record.c_str(), false) ||
        !replay_input_readable("ae_replay", "the item folder", items.c_str(), true) ||
        !replay_input_readable("ae_replay", "the map database", (db + "/ParameterDB.db").c_str(), false) ||
        !replay_input_readable("ae_replay", "the parameter database", (db + "/ae/ParameterDB_ae.db").c_str(), false)) {
        return kExitCannotRun;
    }
    // The database layer takes paths of a length, and says only that it cannot open a longer one.
    for (const std::string& path : {db + "/ParameterDB.db", db + "/ae/ParameterDB_ae.db"}) {
        const std::string why = cam3a_output::database_path_refusal(path);
        if (why.empty()) continue;
        cam3a_output::say("ae_replay", "-db %s: %s", db.c_str(), why.c_str());
        return kExitCannotRun;
    }
    // A run ended by a signal leaves none of its files; nothing is made that the run might not
    // remove: its cleanup's descriptors are held first.
    cam3a_output::cleanup_on_signals();
    if (!cam3a_output::cleanup_ready("ae_replay")) return kExitCannotRun;
    ae_replay_outcome outcome = {};
    const int result = ae_replay_main(argc, argv, &outcome);
    if (outcome.output_error[0] != '\0') {
        cam3a_output::say("ae_replay", "%s", outcome.output_error);
        return kExitCannotRun;
    }
    // The record file could not be opened after the check (descriptors that ran out, a file removed
    // meanwhile); the harness's own line says so too.
    if (result != 0) {
        cam3a_output::say("ae_replay", "cannot read the record file %s: %s", record.c_str(),
                          outcome.record_error != 0 ? std::strerror(outcome.record_error) : "it did not open");
        return kExitCannotRun;
    }
    if (outcome.passed == 0 || outcome.passed < outcome.total) {
        cam3a_output::say("ae_replay", "the replay did not pass: %d of %d calls passed", outcome.passed,
                          outcome.total);
        return finish(kExitFailed);
    }
    return finish(kExitPassed);
}

int main(int argc, char** argv) {
    // An exception that reaches here, memory that ran out included, has unwound the run and
    // removed its files: the replay could not be done.
    return cam3a_output::run_main("ae_replay", kExitCannotRun, [&] { return replay_main(argc, argv); });
}
