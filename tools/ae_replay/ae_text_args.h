// Text helpers of the offline replay harness and the replay programs: splitting a record line into
// fields, finding a command-line option, checking an input named on the command line. Their
// outputs follow the rule of every program of the project (tools/output).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Splits text in place at runs of delimiter characters (empty tokens do not occur) and stores each
// token's start in tokens (the caller provides enough entries); count receives the number of
// tokens. A missing or empty text or delimiter set changes nothing, count included.
void split_string(char* text, const char* delimiters, char** tokens, int32_t* count);

// The index of the last of arguments[1..count-1] equal to name (exact, case-sensitive; missing
// entries are skipped, entry 0 is the program name); -1 when there is none or count is below 2.
int32_t find_string_arg(int32_t count, char** arguments, const char* name);

// Whether the input at path can be read: a file (folder false) or a folder to take files from
// (folder true). When it cannot, prints "<program>: cannot read <what> <path>: <reason>" as one
// line on standard error and returns false.
bool replay_input_readable(const char* program, const char* what, const char* path, bool folder);

// An option of a replay program: one without a value, one whose value may be left out with the
// option, or one that must be given with its value.
enum replay_option_kind : int32_t { kReplayFlag, kReplayValued, kReplayRequired };
struct replay_option {
    const char* name;
    replay_option_kind kind;
};

// Whether the command line gives each option that takes a value as the demo host asks: every
// occurrence followed by a value that is not empty and is none of the program's options (a value
// forgotten), and each required one given. When not, prints
// "<program>: <option> needs a value[, not an empty text | , not the option '<o>']" and the usage
// on standard error and returns false.
bool replay_options_valid(const char* program, const char* usage, int32_t argc, char** argv,
                          const replay_option* options, int32_t count);
