#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "one_line.h"

namespace cam3a_output {

namespace {

// How long a writer that the open itself woke (one started first, waiting for a reader) is given
// to write before the line says the program waits.
constexpr int kWriterGraceMs = 200;

// Waits until the FIFO holds data or a writer came and went (poll reports either for good once it
// happened, so a writer cannot slip by between the look and the wait).
bool wait_for(int fd, int timeout_ms) {
    struct pollfd p = {fd, POLLIN, 0};
    int n = 0;
    while ((n = poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

}  // namespace

FILE* open_input(const std::string& path, const std::string& what) {
    // Opened without waiting: a FIFO opens at once for a reader that does not wait, and stays
    // open for a writer from then on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && !wait_for(fd, kWriterGraceMs)) {
        say(program_invocation_short_name, "waiting for a program to write the FIFO %s (%s)", path.c_str(),
            what.c_str());
        wait_for(fd, -1);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "r");
    if (!f) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return f;
}

}  // namespace cam3a_output
