// Text helpers of the offline replay harness and the replay programs: splitting a record line into
// fields, finding a command-line option, checking an input named on the command line, and
// checking the place of an output file.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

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

// The identity of a file the run reads (its device and inode), so that no output lands on it,
// whatever name reaches it (the same path, a hard link). False when path names nothing.
bool replay_input_identity(const char* path, struct stat* identity);

// Whether an output may be written at path: nothing is there yet, or a regular file (not a
// symbolic link) that is none of the run's inputs. When not, *reason says why ("not a regular
// file", "a symbolic link", "one of the run's inputs", or the system's reason).
bool replay_output_place(const char* path, const struct stat* inputs, size_t input_count, const char** reason);

// What a replay program removes when a signal ends it (SIGINT, SIGTERM, SIGHUP), so that a killed
// run leaves nothing behind: the files its run created in the current folder and a private
// folder with everything in it. Each call replaces what the last one named; the handlers, which
// then end the program with the signal's own status, act only once a program installed them.
void replay_remove_on_signal_files(const char* const* names, int count);
void replay_remove_on_signal_folder(int parent, const char* name);
void replay_remove_on_signal_install();
