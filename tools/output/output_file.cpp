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

bool OutputFile::open(const std::string& path, const std::vector<RunInput>& inputs, std::string* why) {
    discard();
    path_ = path;
    target_ = path;
    if (!follow_links(path, &target_)) {
        *why = refusal(std::strerror(ELOOP));
        return false;
    }
    // A link whose text names no file the system can reach (/dev/stdout on a pipe leads to
    // "pipe:[N]") is still followed by the system itself: written through its own name.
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
        // The inputs the caller names first: what they are to the user says more.
        const std::vector<RunInput> loaded = loaded_inputs();
        const RunInput* input = input_at(st, inputs);
        if (!input) input = input_at(st, loaded);
        if (input) {
            *why = refusal("it is " + input->what + " " + input->path);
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
    const int write_error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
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
