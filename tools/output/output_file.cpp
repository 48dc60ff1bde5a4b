#include "output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "one_line.h"
#include "signal_cleanup.h"
#include "standard_streams.h"

namespace cam3a_output {

namespace {

// As many links as the system follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where a chain of symbolic links ends: a path that is no link (it may not exist). False when the
// chain does not end.
bool follow_links(const std::string& path, std::string* target) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
        if (n < 0) {
            *target = at;
            return true;
        }
        link[n] = '\0';
        // A relative link is relative to the folder that holds it.
        const bool beside = link[0] == '/' || at.find('/') == std::string::npos;
        at = beside ? std::string(link) : folder_of(at) + "/" + link;
    }
    return false;
}

// Why an existing file that is not a plain regular file of one name cannot be replaced or
// written; empty when it can be.
std::string kind_refusal(const struct stat& st, bool* in_place) {
    *in_place = false;
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        *in_place = true;
        return "";
    }
    if (S_ISBLK(st.st_mode)) return "it is a block device: the output would overwrite the data it holds";
    if (S_ISSOCK(st.st_mode)) return "it is a socket";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_nlink > 1) {
        return "the file has " + std::to_string(static_cast<unsigned long long>(st.st_nlink)) +
               " names (hard links): replacing it would part them and writing it in place could leave them all "
               "half-written, so it is left as it is";
    }
    return "";
}

// Whether an existing file is one of the inputs: the same device and inode, whatever the names.
const RunInput* input_at(const struct stat& st, const std::vector<RunInput>& inputs) {
    for (const RunInput& input : inputs) {
        struct stat in;
        if (stat(input.path.c_str(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino) return &input;
    }
    return nullptr;
}

// Opens a character device or FIFO for writing in place. A FIFO that no program reads yet is
// waited on, as the system does, but with a line saying so: a run would otherwise stand still
// without a word until a reader comes.
int open_in_place(const std::string& target, const std::string& shown, bool fifo) {
    int fd = -1;
    if (fifo) {
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) return -1;
        say(program_invocation_short_name, "waiting for a program to read the FIFO %s", shown.c_str());
    }
    do {
        fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A name in a folder of the process's own descriptors is the number of one: decimal, as the
// system reads it (no sign, no leading zero). -1 when it is none.
int descriptor_number(const std::string& name) {
    if (name.empty() || name.size() > 10 || (name[0] == '0' && name.size() > 1)) return -1;
    long long n = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= INT_MAX ? static_cast<int>(n) : -1;
}

// Whether a resolved folder is one of the process's own descriptors: /proc/PID/fd or
// /proc/PID/task/TID/fd of the process itself (realpath turns /proc/self, /proc/thread-self and
// /dev/fd into these).
bool own_descriptor_folder(const std::string& folder) {
    const std::string self = "/proc/" + std::to_string(static_cast<long long>(getpid()));
    if (folder == self + "/fd") return true;
    const std::string task = self + "/task/";
    if (folder.size() <= task.size() + 3 || folder.compare(0, task.size(), task) != 0 ||
        folder.compare(folder.size() - 3, 3, "/fd") != 0) {
        return false;
    }
    const std::string tid = folder.substr(task.size(), folder.size() - 3 - task.size());
    return descriptor_number(tid) > 0;
}

// The descriptor of the process that `path` names by its place, followed through its links hop by
// hop: at each hop the folder part resolved, the last name kept, as /proc/self/fd/1 is a link the
// system does not follow to a name (its text may be "pipe:[N]", or the name of a file that a
// rename would replace). /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/PID/fd/N of the process itself, a link to any of them, relative
// names and `..`. -1 when it names none.
int descriptor_named(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        const size_t slash = at.find_last_of('/');
        const std::string last = slash == std::string::npos ? at : at.substr(slash + 1);
        if (last.empty() || last == "." || last == "..") return -1;
        char real[PATH_MAX];
        if (!realpath(folder_of(at).c_str(), real)) return -1;
        const std::string folder = real;
        if (own_descriptor_folder(folder)) return descriptor_number(last);
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
        char link[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
        if (n <= 0) return -1;
        link[n] = '\0';
        // A relative link is relative to the folder that holds it.
        at = link[0] == '/' ? std::string(link) : (folder == "/" ? "" : folder) + "/" + link;
    }
    return -1;
}

// The standard stream (1, then 2) that is the regular file `path` leads to, compared by device
// and inode: `--csv log.txt >> log.txt`. -1 when it is neither.
int stream_by_identity(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream;
        if (fstat(fd, &stream) == 0 && S_ISREG(stream.st_mode) && stream.st_dev == st.st_dev &&
            stream.st_ino == st.st_ino) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

bool where_it_leads(const std::string& path, std::string* target, size_t* existing, std::string* why) {
    std::string at;
    if (path.empty() || path[0] != '/') {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here)) {
            *why = std::string("the current folder cannot be named: ") + std::strerror(errno);
            return false;
        }
        // The root is kept as the empty text, which each part is appended to after a "/".
        if (std::strcmp(here, "/") != 0) at = here;
    }
    bool exists = true;
    std::string missing;  // the first part that does not exist, as given
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos) to = path.size();
        const std::string part = path.substr(from, to - from);
        const std::string given = path.substr(0, to);
        from = to + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!exists) {
                *why = missing + " does not exist, so the .. after it leads nowhere";
                return false;
            }
            // A resolved path has no link in it: its parent is the folder above.
            at = folder_of(at.empty() ? "/" : at);
            if (at == "/") at.clear();
            continue;
        }
        const std::string next = at + "/" + part;
        struct stat st;
        if (exists && lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                *why = given + ": " + std::strerror(errno);
                return false;
            }
            exists = false;
            missing = given;
            *existing = at.empty() ? 1 : at.size();
        }
        if (!exists) {
            at = next;
            continue;
        }
        char real[PATH_MAX];
        if (!realpath(next.c_str(), real)) {
            *why = given + (errno == ENOENT ? std::string(": a link that leads nowhere") : ": " + std::string(std::strerror(errno)));
            return false;
        }
        at = real;
        if (at == "/") at.clear();
        if (path.find_first_not_of('/', from) != std::string::npos && stat(next.c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode)) {
            *why = given + ": " + std::strerror(ENOTDIR);
            return false;
        }
    }
    *target = at.empty() ? "/" : at;
    if (exists) *existing = target->size();
    return true;
}

std::vector<RunInput> loaded_inputs() {
    std::vector<RunInput> inputs;
    // The program by the path it was started from, unless that path leads elsewhere by now (the
    // file renamed or replaced since): then by the system's own link to it.
    std::string program = "/proc/self/exe";
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    struct stat running, named;
    if (n > 0 && stat("/proc/self/exe", &running) == 0) {
        exe[n] = '\0';
        if (stat(exe, &named) == 0 && named.st_dev == running.st_dev && named.st_ino == running.st_ino) program = exe;
    }
    inputs.push_back({program, "the program itself"});
    // The shared objects by the paths the loader opened them at. The program itself is listed
    // without a name, the kernel's virtual object by a name that is no path: neither is a file
    // here.
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && std::strchr(info->dlpi_name, '/')) {
                static_cast<std::vector<RunInput>*>(list)->push_back({info->dlpi_name, "a library the program has loaded"});
            }
            return 0;
        },
        &inputs);
    return inputs;
}

// The output as the user named it, and where a link leads.
std::string OutputFile::shown() const { return target_ == path_ ? path_ : path_ + " (a link to " + target_ + ")"; }

std::string OutputFile::refusal(const std::string& reason) const {
    return "cannot write " + shown() + ": " + reason;
}

// The refusal of an existing file that is one of the run's inputs ("cannot write FILE: it is the
// run's picture PATH"), or an empty text. The inputs the caller names come first: what they are
// to the user says more than "a library the program has loaded".
std::string OutputFile::input_refusal(const struct stat& st, const std::vector<RunInput>& inputs) const {
    const RunInput* input = input_at(st, inputs);
    const std::vector<RunInput> loaded = input ? std::vector<RunInput>() : loaded_inputs();
    if (!input) input = input_at(st, loaded);
    return input ? refusal("it is " + input->what + " " + input->path) : "";
}

// Why the temporary file or the rename failed, from errno: the folder, when it is the folder's
// doing (missing, no folder, no permission, a read-only or full file system); else the system's
// own reason (descriptors or memory that ran out), which is no fault of the folder.
std::string OutputFile::folder_refusal(int error) const {
    if (error == ENOENT) return refusal("the folder " + folder_ + " does not exist");
    if (error == ENOTDIR) return refusal(folder_ + " is not a folder");
    if (error == EMFILE || error == ENFILE || error == ENOMEM) return refusal(std::strerror(error));
    return refusal("the folder " + folder_ + " refuses new files (" + std::strerror(error) +
                   "; the output is written to a new file there first)");
}

// A stream the process was started with, written in place through a copy of its descriptor,
// which shares the open file and its offset: the output follows what the stream holds (`>>`
// keeps the log) and is never renamed over.
bool OutputFile::open_stream(int fd, const std::vector<RunInput>& inputs, std::string* why) {
    const int flags = fcntl(fd, F_GETFL);
    if (standard_stream_closed(fd) || (flags < 0 && fd <= STDERR_FILENO)) {
        *why = refusal(stream_name(fd) + " is closed");
        return false;
    }
    if (flags < 0) {
        *why = refusal("descriptor " + std::to_string(fd) + " is not open");
        return false;
    }
    if (!stream_inherited(fd)) {
        *why = refusal("it is a file the program has open itself");
        return false;
    }
#ifdef O_PATH
    const bool path_only = (flags & O_PATH) != 0;
#else
    const bool path_only = false;
#endif
    if ((flags & O_ACCMODE) == O_RDONLY || path_only) {
        *why = refusal("the stream is open for reading only");
        return false;
    }
    // One of the run's inputs is refused whatever reaches it, a stream too (`3>>picture.pgm`).
    struct stat st;
    const std::string input = fstat(fd, &st) == 0 ? input_refusal(st, inputs) : "";
    if (!input.empty()) {
        *why = input;
        return false;
    }
    if (!(file_ = stream_copy(fd, &stream_error_))) {
        *why = refusal(std::strerror(errno));
        return false;
    }
    stream_ = fd;
    return true;
}

bool OutputFile::open(const std::string& path, const std::vector<RunInput>& inputs, std::string* why) {
    discard();
    stream_ = -1;
    path_ = path;
    target_ = path;
    // A stream of the process's own, by its name or as the file a standard stream goes to.
    int stream = descriptor_named(path);
    if (stream < 0) stream = stream_by_identity(path);
    if (stream >= 0) return open_stream(stream, inputs, why);
    if (!follow_links(path, &target_)) {
        *why = refusal(std::strerror(ELOOP));
        return false;
    }
    // A link whose text names no file the system can reach (another process's /proc/PID/fd/N on a
    // pipe leads to "pipe:[N]") is still followed by the system itself: written through its own
    // name. (The process's own descriptors are streams, above.)
    struct stat st;
    if (target_ != path && lstat(target_.c_str(), &st) != 0 && stat(path.c_str(), &st) == 0) target_ = path;
    folder_ = folder_of(target_);
    const bool exists = stat(target_.c_str(), &st) == 0;
    // A name the system cannot take is refused as it is, before the run (the temporary file's
    // name, cut to fit, would be made, and the rename fail at the end).
    if (!exists && errno == ENAMETOOLONG) {
        *why = refusal(std::strerror(ENAMETOOLONG));
        return false;
    }
    bool in_place = false;
    if (exists) {
        if (S_ISDIR(st.st_mode)) {
            *why = refusal("it is a folder");
            return false;
        }
        const std::string input = input_refusal(st, inputs);
        if (!input.empty()) {
            *why = input;
            return false;
        }
        const std::string reason = kind_refusal(st, &in_place);
        if (!reason.empty()) {
            *why = refusal(reason);
            return false;
        }
        // A file without any write permission is the user's to keep, whoever runs the program
        // (the rename would replace it regardless of its permissions).
        if (!in_place && ((st.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0)) {
            *why = refusal("the file is read-only");
            return false;
        }
    }
    if (in_place) {
        const int fd = open_in_place(target_, shown(), S_ISFIFO(st.st_mode));
        if (fd < 0 || !(file_ = fdopen(fd, "w"))) {
            *why = refusal(std::strerror(errno));
            if (fd >= 0) close(fd);
            return false;
        }
        return true;
    }
    // A folder without any write permission is refused whoever runs the program, as a file is.
    struct stat folder;
    if (stat(folder_.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && (folder.st_mode & 0222) == 0) {
        *why = folder_refusal(EACCES);
        return false;
    }
    // The temporary file is made new beside the target, never through a link or over a file at
    // its name, and recorded as it is made, so that a failed run, one out of memory or one a
    // signal ends removes it. Its name is the target's with a mark of its own; a target's name too
    // long for the mark is cut, so that every name the folder takes can be written.
    std::string temp = target_;
    const size_t base = temp.find_last_of('/') + 1;  // npos + 1: the whole name
    constexpr size_t kMark = sizeof ".XXXXXX" - 1;
    if (temp.size() - base + kMark > NAME_MAX) temp.resize(base + NAME_MAX - kMark);
    temp += ".XXXXXX";
    int fd = -1;
    cleanup_ = cleanup_make_temp(&temp, false, &fd);
    if (cleanup_ < 0) {
        *why = folder_refusal(errno);
        return false;
    }
    // Moved, not copied: taking the name takes no memory, so that nothing can fail between the
    // file made and its name kept for discard().
    temp_ = std::move(temp);
    if (!(file_ = fdopen(fd, "w"))) {
        *why = refusal(std::strerror(errno));
        close(fd);
        discard();
        return false;
    }
    // A replaced file keeps its permissions; a new one gets those a newly created file gets, not
    // the temporary file's owner-only ones.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    return true;
}

bool OutputFile::finish(std::string* why) {
    if (!file_) return true;
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // On the disk before the name is: a crash after the rename must not leave an empty FILE. A
    // device or FIFO has no disk to reach (fsync fails on them).
    if (written && !temp_.empty()) written = fsync(fileno(file_)) == 0;
    // A stream keeps the reason of a write that failed before (a line that went out as it came).
    const int write_error = stream_ >= 0 && stream_error_ != 0 ? stream_error_ : errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = stream_ >= 0 && stream_error_ != 0 ? stream_error_ : errno;
    file_ = nullptr;
    if (!written || !closed) {
        const std::string reason = std::strerror(written ? close_error : write_error);
        *why = temp_.empty() ? refusal(reason)
                             : refusal("writing the temporary file in " + folder_ + " failed: " + reason);
        discard();
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string* why) {
    if (!finish(why)) return false;
    if (temp_.empty()) return true;
    // What the run found at FILE may have changed since: the rename still replaces only a regular
    // file of one name.
    struct stat st;
    bool in_place = false;
    const std::string reason = lstat(target_.c_str(), &st) == 0 ? kind_refusal(st, &in_place) : "";
    if (!reason.empty() || in_place) {
        *why = refusal((in_place ? std::string("it is a device or FIFO") : reason) + " since the run started");
        discard();
        return false;
    }
    {
        SignalsHeld held;
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            cleanup_remove(cleanup_);
            cleanup_ = -1;
            temp_.clear();
            *why = folder_refusal(error);
            return false;
        }
        cleanup_drop(cleanup_);
        cleanup_ = -1;
    }
    temp_.clear();
    // The folder's new entry, on the disk too.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void OutputFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (temp_.empty()) return;
    // By the recorded name: no memory is needed for it.
    cleanup_remove(cleanup_);
    cleanup_ = -1;
    temp_.clear();
}

bool commit_together(const std::vector<OutputFile*>& outputs, std::string* why) {
    bool done = true;
    for (OutputFile* output : outputs) {
        if (done && !output->finish(why)) done = false;
    }
    if (done) {
        SignalsHeld held;
        for (OutputFile* output : outputs) {
            if (done && !output->commit(why)) done = false;
        }
    }
    if (!done) {
        for (OutputFile* output : outputs) output->discard();
    }
    return done;
}

}  // namespace cam3a_output
