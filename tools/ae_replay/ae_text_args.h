// Text helpers of the offline replay harness: splitting a record line into fields and finding a
// command-line option.
#pragma once

#include <stdint.h>

// Splits text in place at runs of delimiter characters (empty tokens do not occur) and stores each
// token's start in tokens (the caller provides enough entries); count receives the number of
// tokens. A missing or empty text or delimiter set changes nothing, count included.
void split_string(char* text, const char* delimiters, char** tokens, int32_t* count);

// The index of the last of arguments[1..count-1] equal to name (exact, case-sensitive; missing
// entries are skipped, entry 0 is the program name); -1 when there is none or count is below 2.
int32_t find_string_arg(int32_t count, char** arguments, const char* name);
