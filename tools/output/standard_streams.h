// The reports a program of the project writes on standard output and standard error are output
// too: a report lost to a failed write (a full disk or device, a file-size limit, a stream the
// program was started without) fails the run, as a file's output does (output_file.h).
//
// A program holds its standard streams first thing (hold_standard_streams), checks its reports
// before it puts its output files in place (reports_written), so that a failed run leaves none,
// and checks them once more at its end with standard output closed (check_reports).
#pragma once

#include <cstdio>
#include <string>

namespace cam3a_output {

// First thing in main: a standard stream the program was started without (`>&-`) is held by a
// descriptor of /dev/null that takes no write. No file the program opens then takes its number
// and receives what was meant for the stream; a write to it fails, as it would have. SIGPIPE and
// SIGXFSZ are ignored: a write to a pipe whose reader left (EPIPE) or beyond a file-size limit
// (EFBIG) then fails as any write does, and the run's failure path cleans up. The descriptors the
// program was started with are recorded (stream_inherited).
void hold_standard_streams();

// Whether the standard stream `fd` (0, 1 or 2) was closed when the program started.
bool standard_stream_closed(int fd);

// Whether descriptor `fd` is one the program was started with (a standard stream, or one the
// shell opened for it, `3>>log`) and still the file it was then (the same device and inode): not
// one the program opened itself. hold_standard_streams records them; where it was not called (a
// unit test), 0, 1 and 2 count as inherited.
bool stream_inherited(int fd);

// "standard input", "standard output", "standard error" or "descriptor N".
std::string stream_name(int fd);

// A stream that writes through a copy of descriptor `fd` (close-on-exec, above 2), which shares its
// open file, offset and append mode: as fdopen(dup(fd), "w"), but the reason of the first write
// that fails is kept in *error (0 until one fails), as a failed write of a line-buffered stream
// leaves none for the flush that finds its error flag. *error must outlive the stream. Null, with
// errno, when it cannot be made.
FILE* stream_copy(int fd, int* error);

// Writes text on standard output in one piece, keeping the reason of a write that fails for the
// check below (a large piece goes past the stream's buffer, and its failure leaves none pending).
void print_report(const std::string& text);

// Whether what was written to the stream reached it: flushed, its error flag clear, and closed
// when `close` (a write may fail only at the close). False with the errno of the failure in
// *error, or 0 when a write failed earlier and its reason is gone.
bool stream_written(FILE* stream, bool close, int* error);

// Whether everything written so far to standard output and standard error reached them, standard
// output flushed (and closed when `close`). False with "cannot write standard output: WHY" (or
// standard error) in *why.
bool reports_written(bool close, std::string* why);

// reports_written, a failure said in one line on standard error when that stream still takes it,
// "PROGRAM: cannot write standard output: WHY", once per run.
bool check_reports(const char* program, bool close);

}  // namespace cam3a_output
