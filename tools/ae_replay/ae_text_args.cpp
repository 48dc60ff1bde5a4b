#include "ae_text_args.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "one_line.h"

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
    const char* reason = nullptr;
    // A FIFO is not opened here: a writer already waiting would be let through by this open and
    // its data lost when the check closed it, leaving the real open waiting for ever.
    struct stat named;
    if (!folder && stat(path, &named) == 0 && S_ISFIFO(named.st_mode)) {
        if (access(path, R_OK) != 0) reason = strerror(errno);
    } else if (const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0)); fd < 0) {
        reason = folder && errno == ENOTDIR ? "not a folder" : strerror(errno);
    } else {
        // A folder opens for reading as well; as a file it reads nothing.
        struct stat st;
        if (!folder && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) reason = "a folder, not a file";
        close(fd);
    }
    if (reason == nullptr) return true;
    cam3a_output::say(program, "cannot read %s %s: %s", what, path, reason);
    return false;
}

bool replay_options_valid(const char* program, const char* usage, int32_t argc, char** argv,
                          const replay_option* options, int32_t count) {
    const auto find = [&](const char* text) -> const replay_option* {
        for (int32_t k = 0; text != nullptr && k < count; ++k) {
            if (strcmp(text, options[k].name) == 0) return &options[k];
        }
        return nullptr;
    };
    // In the order given, so that the line names the first fault on the command line.
    for (int32_t i = 1; i < argc; ++i) {
        const replay_option* o = find(argv[i]);
        if (o == nullptr || o->kind == kReplayFlag) continue;
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) {
            fprintf(stderr, "%s: %s needs a value\n%s", program, o->name, usage);
        } else if (value[0] == '\0') {
            fprintf(stderr, "%s: %s needs a value, not an empty text\n%s", program, o->name, usage);
        } else if (find(value) != nullptr) {
            fprintf(stderr, "%s: %s needs a value, not the option '%s'\n%s", program, o->name, value, usage);
        } else {
            ++i;
            continue;
        }
        return false;
    }
    for (int32_t k = 0; k < count; ++k) {
        if (options[k].kind == kReplayRequired && find_string_arg(argc, argv, options[k].name) < 0) {
            fprintf(stderr, "%s: %s needs a value\n%s", program, options[k].name, usage);
            return false;
        }
    }
    return true;
}
