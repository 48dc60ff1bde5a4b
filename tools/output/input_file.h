// A file a program of the project reads from start to end, opened so that a FIFO that no program
// writes yet does not hold the run without a word.
#pragma once

#include <cstdio>
#include <string>

namespace cam3a_output {

// Opens `path` for reading, as std::fopen(path, "r") does. A FIFO that no program has written to
// yet is waited on, as the system would, after one line on standard error, "PROGRAM: waiting for
// a program to write the FIFO PATH (WHAT)"; a writer started after the program is read as one
// started before. Null, with errno, when the file cannot be opened.
FILE* open_input(const std::string& path, const std::string& what);

}  // namespace cam3a_output
