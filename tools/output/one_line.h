// A name a program of the project prints where one line is promised (a message on standard error,
// a line of a report or a log that a program or a reader takes line by line): a file name may hold
// any byte but "/" and NUL, a line break among them, which would split that line in two.
#pragma once

#include <cstddef>
#include <string>

namespace cam3a_output {

// `text` with each control character (a byte below 32, and 127) written as its C escape: "\n",
// "\r", "\t", or "\xHH". Every other byte, a backslash included, stays as it is.
std::string one_line(const std::string& text);

// One byte as one_line writes it, into `out` (1 to 4 bytes, no terminator); returns how many.
// Takes no memory and calls nothing: a signal's handler may use it.
size_t one_line_byte(unsigned char c, char out[4]);

// Writes "PROGRAM: " and the text of `format` on standard error, as one line (one_line), then a
// line break: a message that names a file, whatever the name holds.
void say(const char* program, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace cam3a_output
