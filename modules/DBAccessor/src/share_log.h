// The log sink of the shared layers: the database accessor, the shared utilities and the replay
// harness print through it, never through the host's logger. Every line is written: no mask, no
// prefix, no line end added, no flush.
#pragma once

// Formats onto standard output and, while a log copy is open, the same text into that file.
// Returns the number of characters written to standard output.
int share_log_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the log copy, if any; then, given a path, creates or truncates that file and copies every
// later line into it. A file that cannot be opened leaves no copy (standard output only).
void share_log_file(const char* path);
