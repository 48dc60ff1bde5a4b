// Replays a white-balance API csv list through libtindle's replay harness:
//   awb_replay -log <log switch> -f <data folder> -d <csv list> [-db <database folder>]
// Writes the harness's test and main logs into the current folder, each created new: a name
// taken already (by an earlier run in the same second, by the user, by a link) is left as it is,
// and the two take the next counter in their names at which both are free; the summary line,
// which names the test log, also goes to standard output.
// Exit 0 when the replay passed (a call passed; none failed, erred or ended unknown but the calls
// the harness does not replay), 1 when it did not (a list without a record included), 2 for a
// wrong command line, 3 when it could not be done: an input it cannot read (a data file the list
// names that is no regular file among them) stops it before it writes anything, and logs that
// cannot be created or written whole, a report that standard output or standard error did not
// take whole, or memory that ran out fail it; each with one line on standard error naming the
// file, folder or stream, and nothing of the run left. SIGINT, SIGTERM, SIGHUP or SIGQUIT leave
// nothing of the run they end.
//
// The harness creates its logs in the process's current folder under names of its own and keeps
// its write errors to itself (its exports answer 0 whatever it found). So it runs in a private
// folder made inside the current one, its report on standard output held there too: what it
// created, and whether each file is whole, is then plain to see, and only whole logs are written
// out, under names that replace nothing, the report saying the name its test log has.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ae_text_args.h"
#include "database_path.h"
#include "main_guard.h"
#include "one_line.h"
#include "replay_files.h"
#include "signal_cleanup.h"
#include "standard_streams.h"
#include "tindle.h"

namespace {

constexpr uint32_t kHarness = 0;

constexpr int kExitPassed = 0;
constexpr int kExitFailed = 1;     // the replay ran, and a call did not pass or none passed
constexpr int kExitUsage = 2;
constexpr int kExitCannotRun = 3;  // an input unreadable, a log not created or not written

// The harness's file names begin so (then the time and the csv list's tag).
const char kTestLogPrefix[] = "test_log_";
const char kMainLogPrefix[] = "main_log_";

// API names the harness does not replay by design: their records count as unknown, and a
// recording holds them (the instance's end, the version query).
const char* const kNotReplayed[] = {"AWB_ALGO_CTRL_UNKNOWN", "tindle_GetModuleVersionString", "awb_algo_destroy"};

const char kUsage[] = "usage: awb_replay -log <0|1> -f <data folder> -d <csv list> [-db <database folder>]\n";
const char kHelp[] =
    "Replays a white-balance API csv list (its data files in the data folder) through the library's\n"
    "replay harness, with the databases of the database folder when one is given; -log 1 prints the\n"
    "library's lines. Writes test_log_<date>_<time>_<tag> and main_log_... into the current folder, new\n"
    "files (a name taken already takes a counter, _1, _2, ...), and the summary on standard output.\n"
    "Exit 0 when the replay passed, 1 when a call did not pass, 2 for a wrong command line, 3 when it\n"
    "could not be done.\n";

// The program's options; each occurrence of one is checked, and the last one's value is taken.
const replay_option kOptions[] = {{"-log", kReplayRequired}, {"-f", kReplayRequired}, {"-d", kReplayRequired},
                                  {"-db", kReplayValued},     {"--help", kReplayFlag},  {"-h", kReplayFlag}};

// The value of an option, or null when it is not given.
const char* option(int argc, char** argv, const char* name) {
    const int32_t at = find_string_arg(argc, argv, name);
    return at >= 0 && at + 1 < argc ? argv[at + 1] : nullptr;
}

// The exit of a run that printed its report: 3 when standard output or standard error did not
// take it whole.
int finish(int status) { return cam3a_output::check_reports("awb_replay", true) ? status : kExitCannotRun; }

// Copies text into an array of the harness's records; false when it does not fit.
template <size_t N>
bool copy_text(char (&to)[N], const char* text) {
    const int n = snprintf(to, N, "%s", text);
    return n >= 0 && static_cast<size_t>(n) < N;
}

// A path as the harness, running in the private folder, must be given it.
std::string from_folder(const std::string& folder, const std::string& path) {
    return path[0] == '/' ? path : folder + "/" + path;
}

// Whether the list holds a record: the harness replays lines that end in a line break.
bool holds_a_record(const char* list) {
    FILE* f = fopen(list, "r");
    if (f == nullptr) return true;  // the harness says what it finds
    int ch = 0;
    while ((ch = fgetc(f)) != EOF && ch != '\n') {
    }
    fclose(f);
    return ch == '\n';
}

// How the harness reads the list: in pieces of at most 1,023 characters (a longer line makes
// several), each split at commas with empty fields not counted, at most 64 fields a piece; a
// piece of fewer than 12 fields is no record, and its item groups, four fields each, begin at the
// 14th field.
constexpr size_t kListPiece = 1024;
constexpr int kPieceFields = 64;
constexpr int kHeadFields = 12;
constexpr int kFirstGroupField = 13;

// The first data file the list names that is in the data folder but is no regular file, or empty.
// The harness opens a group's data file (its fourth field, when it holds ".bin" and is a plain
// name) in the data folder as it comes to the record, and a FIFO that no program writes would
// hold it there for ever without a word: so the program looks at each one before the harness
// runs. Every data file named is looked at, whichever records the harness then reaches.
std::string first_irregular_data_file(const char* list, const char* folder) {
    FILE* f = fopen(list, "r");
    if (f == nullptr) return "";  // the harness says what it finds
    std::string found;
    char piece[kListPiece];
    while (found.empty() && fgets(piece, sizeof piece, f) != nullptr) {
        piece[strcspn(piece, "\n")] = '\0';
        std::vector<const char*> fields;
        char* save = nullptr;
        for (char* field = strtok_r(piece, ",", &save); field != nullptr && fields.size() < kPieceFields;
             field = strtok_r(nullptr, ",", &save)) {
            fields.push_back(field);
        }
        if (fields.size() < static_cast<size_t>(kHeadFields)) continue;
        for (size_t at = kFirstGroupField; at + 3 < fields.size() && found.empty(); at += 4) {
            const char* name = fields[at + 3];
            if (strstr(name, ".bin") == nullptr || strchr(name, '/') != nullptr || strchr(name, '\\') != nullptr ||
                strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
                continue;
            }
            const std::string path = std::string(folder) + "/" + name;
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) found = path;
        }
    }
    fclose(f);
    return found;
}

// Reads a file of the private folder whole; 0, or the errno of the open or read that failed.
int read_at(int folder, const std::string& name, std::string* text) {
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    char chunk[65536];
    ssize_t n = 0;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text->append(chunk, static_cast<size_t>(n));
    const int error = n < 0 ? errno : 0;
    close(fd);
    return error;
}

// Descriptors the harness may hold at once: its two logs, the list, a data file, and the
// library's two databases, each with the log and index files SQLite keeps beside one in WAL mode.
constexpr int kHarnessDescriptors = 10;

// How many more descriptors the process may open, counted up to `enough`.
int free_descriptors(int enough) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return enough;
    int free = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur && free < enough; ++fd) {
        if (fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF) ++free;
    }
    return free;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What the harness's test log says of the run: a line per replayed call, the summary, then the
// line that names the log.
struct replay_results {
    int total = 0, pass = 0, fail = 0, skip = 0, error = 0, unknown = 0;
    int not_replayed = 0;  // of the unknown, the records the harness does not replay
    bool whole = false;    // every line there, and the summary agrees with them
};

// The test log as the harness writes it: a "Test #N API WORD" line per call, then a blank line,
// the summary, which names the csv list by the path the harness was given (any text, line breaks
// included: the summary is found by that path, not read as a line), and the line naming the log.
replay_results read_results(const std::string& text, const std::string& list, const std::string& name) {
    replay_results r;
    int counted[5] = {};  // pass, fail, skip, error, unknown
    int next = 1;
    bool in_order = true, summary = false;
    int total = -1, sums[5] = {-1, -1, -1, -1, -1};
    // A call's line holds no line break (its API name is a field of one piece of the list), so the
    // first "\n<dict>{" begins the summary.
    const std::string head = "\n<dict>{ 'test data':r'" + list + "', 'time':";
    const size_t at = text.find(head);
    const std::vector<std::string> lines = lines_of(text.substr(0, at == std::string::npos ? text.size() : at));
    for (const std::string& line : lines) {
        if (line.rfind("Test #", 0) != 0) {
            in_order = false;
            continue;
        }
        const size_t blank = line.find(' ', 6), last = line.rfind(' ');
        if (atoi(line.c_str() + 6) != next++ || blank == std::string::npos || last <= blank) {
            in_order = false;
            continue;
        }
        const std::string api = line.substr(blank + 1, last - blank - 1), word = line.substr(last + 1);
        static const char* const kWords[5] = {"Pass", "Fail", "Skip", "Error", "Unknown"};
        int k = 0;
        while (k < 4 && word != kWords[k]) ++k;
        ++counted[k];
        for (const char* known : kNotReplayed) {
            if (k == 4 && api.compare(0, strlen(known), known) == 0) {
                ++r.not_replayed;
                break;
            }
        }
    }
    if (at != std::string::npos) {
        int time = 0, used = -1;
        summary = sscanf(text.c_str() + at + head.size(),
                         "%d, 'total test api':%d, 'pass':%d, 'fail':%d, 'skip':%d, 'error':%d, 'unknown':%d, "
                         "'log':r'%n",
                         &time, &total, &sums[0], &sums[1], &sums[2], &sums[3], &sums[4], &used) == 7 &&
                  used > 0 &&
                  text.compare(at + head.size() + static_cast<size_t>(used), std::string::npos,
                               name + "'}</dict>\nlog file " + name + "\n") == 0;
    }
    r.total = next - 1;
    r.pass = counted[0];
    r.fail = counted[1];
    r.skip = counted[2];
    r.error = counted[3];
    r.unknown = counted[4];
    r.whole = in_order && summary && total == r.total && memcmp(sums, counted, sizeof sums) == 0;
    return r;
}

// The main log is whole when it reached the run's last line (the closing lines may follow).
bool main_log_whole(const std::string& text) {
    return !text.empty() && text.back() == '\n' &&
           (text.rfind("csv file total line: ", 0) == 0 || text.find("\ncsv file total line: ") != std::string::npos);
}

// The last occurrence of `from` in text, replaced by `to`; false when there is none.
bool replace_last(std::string* text, const std::string& from, const std::string& to) {
    const size_t at = text->rfind(from);
    if (at == std::string::npos) return false;
    text->replace(at, from.size(), to);
    return true;
}

// The harness names its test log in the summary and in the log's last line; when the log is
// written out under another name (its own was taken), the two say the name it has.
void rename_in_report(std::string* text, const std::string& from, const std::string& to) {
    replace_last(text, "'log':r'" + from + "'}</dict>", "'log':r'" + to + "'}</dict>");
    replace_last(text, "log file " + from + "\n", "log file " + to + "\n");
}

// The summary names the csv list by the path the harness was given, which may hold a line break:
// written out, in the test log and the report, the summary is one line, the path's control
// characters escaped (one_line).
void list_in_one_line(std::string* text, const std::string& list) {
    const std::string shown = cam3a_output::one_line(list);
    if (shown == list) return;
    replace_last(text, "<dict>{ 'test data':r'" + list + "', 'time':", "<dict>{ 'test data':r'" + shown + "', 'time':");
}

// Writes the whole text to the descriptor and closes it, flushed to the disk; 0 or errno.
int write_whole(int fd, const std::string& text) {
    size_t at = 0;
    int error = 0;
    while (at < text.size() && error == 0) {
        const ssize_t n = write(fd, text.data() + at, text.size() - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}

// What the run made, removed when it ends in any way but whole, by the names recorded when each
// was made and with no memory of its own (a run out of memory still leaves nothing): the private
// folder with what the harness and the program put there, the logs created in the current folder,
// and standard output given back when the harness's report went into the private folder.
struct run_made {
    int here = -1;                // the current folder
    const char* staging = nullptr;  // the private folder's name in it, or null
    int staged = -1;                // its entry in the signal cleanup
    int saved_stdout = -1;        // standard output while the harness's report is held
    replay_made_file logs[2] = {};
    bool kept = false;

    void restore_stdout() {
        if (saved_stdout < 0) return;
        fflush(stdout);
        dup2(saved_stdout, 1);
        close(saved_stdout);
        saved_stdout = -1;
    }
    void unstage() {
        if (!staging) return;
        cam3a_output::cleanup_remove(staged);
        staging = nullptr;
    }
    ~run_made() {
        restore_stdout();
        if (here >= 0) fchdir(here);
        if (!kept) {
            for (replay_made_file& log : logs) replay_remove_made(&log);
        }
        unstage();
        if (here >= 0) close(here);
    }
};

// What the harness printed on standard output while it ran, as the program's report.
const char kReportName[] = "standard_output";

}  // namespace

static int replay_main(int argc, char** argv) {
    cam3a_output::hold_standard_streams();
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            fputs(kHelp, stdout);
            return finish(kExitPassed);
        }
    }
    if (!replay_options_valid("awb_replay", kUsage, argc, argv, kOptions, sizeof kOptions / sizeof kOptions[0])) {
        return kExitUsage;
    }
    const char* log = option(argc, argv, "-log");
    const char* folder = option(argc, argv, "-f");
    const char* list = option(argc, argv, "-d");
    const char* db = option(argc, argv, "-db");
    const std::string map = db ? std::string(db) + "/ParameterDB.db" : std::string();
    const std::string param = db ? std::string(db) + "/awb/ParameterDB_awb.db" : std::string();
    if (!replay_input_readable("awb_replay", "the csv list", list, false) ||
        !replay_input_readable("awb_replay", "the data folder", folder, true) ||
        (db && (!replay_input_readable("awb_replay", "the map database", map.c_str(), false) ||
                !replay_input_readable("awb_replay", "the parameter database", param.c_str(), false)))) {
        return kExitCannotRun;
    }
    // The database layer takes paths of a length, and says only that it cannot open a longer one.
    for (const std::string& path : {map, param}) {
        const std::string why = db ? cam3a_output::database_path_refusal(path) : std::string();
        if (why.empty()) continue;
        cam3a_output::say("awb_replay", "-db %s: %s", db, why.c_str());
        return kExitCannotRun;
    }
    // The list is read twice, here and by the harness: a FIFO or a device would give the harness
    // only what is left of it.
    struct stat list_file;
    if (stat(list, &list_file) == 0 && !S_ISREG(list_file.st_mode)) {
        cam3a_output::say("awb_replay", "cannot read the csv list %s: not a regular file (it is read twice)", list);
        return kExitCannotRun;
    }
    if (!holds_a_record(list)) {
        cam3a_output::say("awb_replay", "the csv list %s holds no record (no line ends in a line break)", list);
        return kExitFailed;
    }
    const std::string irregular = first_irregular_data_file(list, folder);
    if (!irregular.empty()) {
        cam3a_output::say("awb_replay", "cannot read the data file %s: not a regular file (the csv list names it)",
                          irregular.c_str());
        return kExitCannotRun;
    }

    char cwd_text[4096];
    if (getcwd(cwd_text, sizeof cwd_text) == nullptr) {
        cam3a_output::say("awb_replay", "cannot write its logs in the current folder: %s", strerror(errno));
        return kExitCannotRun;
    }
    const std::string cwd = cwd_text;
    static awb_api_test_open_arg open_arg;
    static awb_api_test_db_arg db_arg;
    if (!copy_text(open_arg.csv_path, from_folder(cwd, list).c_str()) ||
        !copy_text(open_arg.data_folder, from_folder(cwd, folder).c_str()) ||
        (db && (!copy_text(db_arg.map_path, from_folder(cwd, map).c_str()) ||
                !copy_text(db_arg.param_path, from_folder(cwd, param).c_str())))) {
        cam3a_output::say("awb_replay", "a path is too long for the harness (1,023 characters at most, from /)");
        return kExitUsage;
    }
    // A run ended by a signal leaves neither its private folder nor its logs; nothing is made that
    // the run might not remove: its cleanup's descriptors are held first.
    cam3a_output::cleanup_on_signals();
    if (!cam3a_output::cleanup_ready("awb_replay")) return kExitCannotRun;
    // The private folder, recorded (by its path from /) before it is made: the harness fills it
    // from within the program's own folder, which is then the private folder, and memory that
    // runs out after it is made must not leave it unrecorded.
    std::string staged_path = cwd + "/.awb_replay.XXXXXX";
    run_made made;
    made.here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    made.staged = made.here >= 0 ? cam3a_output::cleanup_make_temp(&staged_path, true, nullptr) : -1;
    if (made.staged < 0) {
        cam3a_output::say("awb_replay", "cannot write its logs in the current folder %s: %s", cwd.c_str(),
                          strerror(errno));
        return kExitCannotRun;
    }
    const char* staging = made.staging = &staged_path[cwd.size() + 1];
    const int there = openat(made.here, staging, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct Closed {
        int fd;
        ~Closed() {
            if (fd >= 0) close(fd);
        }
    } there_closed{there};
    // The harness's report goes to the private folder while it runs: its summary names its test
    // log, whose name the program may yet have to change.
    const int report = there >= 0 ? openat(there, kReportName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                           0600)
                                  : -1;
    struct Closed report_closed{report};
    if (there < 0 || report < 0 || fflush(stdout) != 0 || (made.saved_stdout = dup(1)) < 0 || dup2(report, 1) < 0 ||
        fchdir(there) != 0) {
        cam3a_output::say("awb_replay", "cannot write its logs in the current folder %s: %s", cwd.c_str(),
                          strerror(errno));
        return kExitCannotRun;
    }

    // The library's default property reader takes its log switch from the environment.
    if (setenv("vendor.debug.awb.enable", log, 1) != 0) throw std::bad_alloc();
    // The harness keeps to itself an open that fails: a run short of descriptors tells by its logs
    // only, missing or cut short, which are then said to be short of them.
    const int free_before = free_descriptors(kHarnessDescriptors);
    const auto not_done = [&](const std::string& why) {
        if (free_before < kHarnessDescriptors) {
            cam3a_output::say("awb_replay", "the replay could not be done: %s (the harness had %d descriptors free, "
                              "where it may need %d)", strerror(EMFILE), free_before, kHarnessDescriptors);
        } else {
            cam3a_output::say("awb_replay", "%s", why.c_str());
        }
        return kExitCannotRun;
    };
    if (awb_algo_api_test_create(kHarness) == AWB_OK) {
        awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_OPEN, &open_arg, sizeof open_arg);
        if (db) awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_SET_DB_PATH, &db_arg, sizeof db_arg);
        awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_RUN, nullptr, 0);
        awb_algo_api_test_ctrl(kHarness, AWB_API_TEST_CTRL_CLOSE, nullptr, 0);
        awb_algo_api_test_destroy(kHarness);
    }
    made.restore_stdout();
    if (fchdir(made.here) != 0) {
        cam3a_output::say("awb_replay", "cannot return to the current folder %s: %s", cwd.c_str(), strerror(errno));
        return kExitCannotRun;
    }

    // What the harness made, read without memory of the program's own.
    char test_names[2][256], main_names[2][256];
    const int tests = replay_names_in(there, kTestLogPrefix, test_names, 2);
    const int mains = replay_names_in(there, kMainLogPrefix, main_names, 2);
    if (tests < 0 || mains < 0) {
        cam3a_output::say("awb_replay",
                          "cannot write its logs in the current folder %s: its private folder %s cannot be read: %s",
                          cwd.c_str(), staging, strerror(errno));
        return kExitCannotRun;
    }
    if (tests != 1 || mains != 1) {
        const char* what = tests == 0 && mains == 0 ? "neither"
                           : tests == 0             ? "only its main log"
                           : mains == 0             ? "only its test log"
                                                    : "more than one log of a kind";
        return not_done("cannot write its logs in the current folder " + cwd + ": the harness created " + what);
    }
    const std::string test_log = test_names[0], main_log = main_names[0];
    std::string test_text, main_text, report_text;
    for (const auto& [name, text] : {std::make_pair(&test_log, &test_text), std::make_pair(&main_log, &main_text)}) {
        if (const int error = read_at(there, *name, text)) {
            cam3a_output::say("awb_replay", "cannot read %s in its private folder %s: %s", name->c_str(), staging,
                              strerror(error));
            return kExitCannotRun;
        }
    }
    const replay_results results = read_results(test_text, open_arg.csv_path, test_log);
    if (!results.whole) return not_done("cannot write " + test_log + ": a write failed, the file is cut short");
    if (!main_log_whole(main_text)) {
        return not_done("cannot write " + main_log + ": a write failed, the file is cut short");
    }
    if (const int error = read_at(there, kReportName, &report_text)) {
        cam3a_output::say("awb_replay", "cannot write standard output: its report in %s cannot be read: %s", staging,
                          strerror(error));
        return kExitCannotRun;
    }

    // Both logs created new in the current folder, under the harness's names when both are free,
    // else under the first counter at which both are: what stands at a name, whoever put it
    // there, is left as it is.
    const char* const stems[2] = {test_log.c_str(), main_log.c_str()};
    const char* const suffixes[2] = {"", ""};
    int fds[2] = {-1, -1};
    int error = replay_create_new(2, stems, suffixes, made.logs, fds);
    if (error != 0) {
        cam3a_output::say("awb_replay", "cannot write %s",
                          replay_create_refusal(error, 2, stems, suffixes, made.logs).c_str());
        return kExitCannotRun;
    }
    const std::string written_test_log = made.logs[0].name;
    if (written_test_log != test_log) {
        rename_in_report(&test_text, test_log, written_test_log);
        rename_in_report(&report_text, test_log, written_test_log);
    }
    list_in_one_line(&test_text, open_arg.csv_path);
    list_in_one_line(&report_text, open_arg.csv_path);
    for (int k = 0; k < 2; ++k) {
        error = write_whole(fds[k], k == 0 ? test_text : main_text);
        fds[k] = -1;
        if (error != 0) {
            cam3a_output::say("awb_replay", "cannot write %s: %s", made.logs[k].name, strerror(error));
            for (int j = k + 1; j < 2; ++j) close(fds[j]);
            return kExitCannotRun;
        }
    }
    // What the run printed is part of its report: lost to a failed write, no log is kept.
    cam3a_output::print_report(report_text);
    if (!cam3a_output::check_reports("awb_replay", false)) return kExitCannotRun;
    for (replay_made_file& m : made.logs) replay_keep_made(&m);
    made.kept = true;

    const int failing = results.fail + results.error + results.unknown - results.not_replayed;
    if (results.pass == 0 || failing > 0) {
        cam3a_output::say("awb_replay",
                          "the replay did not pass: %d of %d calls passed, %d failed, %d erred, %d ended unknown "
                          "(%d of them not replayed by design)",
                          results.pass, results.total, results.fail, results.error, results.unknown,
                          results.not_replayed);
        return finish(kExitFailed);
    }
    return finish(kExitPassed);
}

int main(int argc, char** argv) {
    // An exception that reaches here, memory that ran out included, has unwound the run and
    // removed its private folder and logs: the replay could not be done.
    return cam3a_output::run_main("awb_replay", kExitCannotRun, [&] { return replay_main(argc, argv); });
}
