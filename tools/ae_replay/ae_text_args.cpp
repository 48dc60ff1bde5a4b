#include "ae_text_args.h"

#include <string.h>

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
