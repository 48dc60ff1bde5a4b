#include "standard_streams.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace cam3a_output {

namespace {

bool g_closed[3] = {false, false, false};
bool g_said = false;
int g_print_error = 0;  // of print_report

// The descriptors the program was started with, each with the file it was then.
struct Inherited {
    int fd;
    dev_t dev;
    ino_t ino;
};
bool g_recorded = false;
std::vector<Inherited> g_inherited;

void record(int fd) {
    struct stat st;
    if (fstat(fd, &st) == 0) g_inherited.push_back({fd, st.st_dev, st.st_ino});
}

// Every descriptor open now: those the system lists for the process, else each number up to the
// limit the process has (at most 4096) that is open.
void record_inherited() {
    g_recorded = true;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        while (const struct dirent* e = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (e->d_name[0] < '0' || e->d_name[0] > '9' || *end != '\0' || fd == own || fd > INT_MAX) continue;
            record(static_cast<int>(fd));
        }
        closedir(dir);
        return;
    }
    struct rlimit limit;
    rlim_t top = 4096;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < top) top = limit.rlim_cur;
    for (int fd = 0; static_cast<rlim_t>(fd) < top; ++fd) record(fd);
}

std::string reason(int fd, int error) {
    if (g_closed[fd]) return "it is closed";
    if (error == 0 && fd == STDOUT_FILENO) error = g_print_error;
    return error != 0 ? std::strerror(error) : "a write failed";
}

}  // namespace

void hold_standard_streams() {
    // A write that cannot be done fails as a write, which the program sees and answers by failing
    // its run and removing what it made. Left to their default action, SIGPIPE (a reader that
    // left early: `program | head -1`) and SIGXFSZ (a file-size limit, ulimit -f) would end the
    // program at that write and leave its temporary files and folders behind.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Open for the other direction: standard input reads nothing, the outputs take no write.
        const int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held < 0) continue;
        if (held != fd) {
            dup2(held, fd);
            close(held);
        }
        g_closed[fd] = true;
    }
    // After the holding: a standard stream is always among them (closed ones say so above).
    record_inherited();
}

void print_report(const std::string& text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && g_print_error == 0) g_print_error = errno;
}

bool standard_stream_closed(int fd) { return fd >= 0 && fd < 3 && g_closed[fd]; }

bool stream_inherited(int fd) {
    if (!g_recorded) return fd >= 0 && fd < 3;
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    for (const Inherited& i : g_inherited) {
        if (i.fd == fd) return i.dev == st.st_dev && i.ino == st.st_ino;
    }
    return false;
}

std::string stream_name(int fd) {
    if (fd == STDIN_FILENO) return "standard input";
    if (fd == STDOUT_FILENO) return "standard output";
    if (fd == STDERR_FILENO) return "standard error";
    return "descriptor " + std::to_string(fd);
}

namespace {

struct StreamCopy {
    int fd;
    int* error;
};

ssize_t copy_write(void* cookie, const char* data, size_t size) {
    StreamCopy* c = static_cast<StreamCopy*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(c->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (*c->error == 0) *c->error = n < 0 ? errno : EIO;
            return done > 0 ? static_cast<ssize_t>(done) : -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int copy_close(void* cookie) {
    StreamCopy* c = static_cast<StreamCopy*>(cookie);
    const int closed = close(c->fd);
    if (closed != 0 && *c->error == 0) *c->error = errno;
    delete c;
    return closed;
}

}  // namespace

FILE* stream_copy(int fd, int* error) {
    *error = 0;
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0) return nullptr;
    StreamCopy* cookie = new (std::nothrow) StreamCopy{copy, error};
    FILE* stream = cookie ? fopencookie(cookie, "w", {nullptr, copy_write, nullptr, copy_close}) : nullptr;
    if (!stream) {
        const int why = cookie ? errno : ENOMEM;
        delete cookie;
        close(copy);
        errno = why;
    }
    return stream;
}

bool stream_written(FILE* stream, bool close, int* error) {
    *error = 0;
    errno = 0;
    // A write that failed inside the stream left its bytes pending: the flush tries them again
    // and gives the reason.
    bool written = std::fflush(stream) == 0;
    if (!written) *error = errno;
    if (written && std::ferror(stream)) written = false;
    if (close && std::fclose(stream) != 0 && written) {
        written = false;
        *error = errno;
    }
    return written;
}

bool reports_written(bool close, std::string* why) {
    int out_error = 0, err_error = 0;
    const bool out = stream_written(stdout, close, &out_error);
    const bool err = stream_written(stderr, false, &err_error);
    if (!out) {
        *why = "cannot write standard output: " + reason(STDOUT_FILENO, out_error);
    } else if (!err) {
        *why = "cannot write standard error: " + reason(STDERR_FILENO, err_error);
    }
    return out && err;
}

bool check_reports(const char* program, bool close) {
    std::string why;
    if (reports_written(close, &why)) return true;
    if (!g_said) {
        g_said = true;
        std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    }
    return false;
}

}  // namespace cam3a_output
