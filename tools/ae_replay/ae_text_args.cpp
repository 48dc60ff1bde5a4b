#include "ae_text_args.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

void split_string(char* text, const char* delimiters, char** tokens, int32_t* count) {
    if (text == nullptr || delimiters == nullptr || tokens == nullptr || count == nullptr) return;
    if (text[0] == '\0' || delimiters[0] == '\0') return;
    int32_t n = 0;
    char* save = nullptr;
    for (char* tok = strtok_r(text, delimiters, &save); tok != nullptr; tok = strtok_r(nullptr, delimiters, &save)) {
        tokens[n++] = tok;
    }
    *count = n;
}

int32_t find_string_arg(int32_t count, char** arguments, const char* name) {
    int32_t found = -1;
    if (arguments == nullptr || name == nullptr) return found;
    for (int32_t i = 1; i < count; ++i) {
        if (arguments[i] != nullptr && strcmp(arguments[i], name) == 0) found = i;
    }
    return found;
}

bool replay_input_readable(const char* program, const char* what, const char* path, bool folder) {
    // Non-blocking: a pipe named as a file must not hold the check.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    const char* reason = nullptr;
    if (fd < 0) {
        reason = folder && errno == ENOTDIR ? "not a folder" : strerror(errno);
    } else {
        // A folder opens for reading as well; as a file it reads nothing.
        struct stat st;
        if (!folder && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) reason = "a folder, not a file";
        close(fd);
    }
    if (reason == nullptr) return true;
    fprintf(stderr, "%s: cannot read %s %s: %s\n", program, what, path, reason);
    return false;
}
