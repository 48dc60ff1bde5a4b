// An output file of the project's programs, written so that nothing the user has is lost:
//
//  - a missing or regular FILE gets the output through a temporary file beside it, flushed to the
//    disk and renamed to FILE only when the program commits it; discarded, FILE stays as it was.
//    A replaced FILE keeps its permissions.
//  - a symbolic link is written through: its target is FILE, replaced in the target's own folder.
//  - a character device or a FIFO (/dev/null, a terminal, a named pipe) is written in place, as
//    the output comes: never renamed over. A write, flush or close that fails is reported. A FIFO
//    that no program reads yet is waited on, with one line on standard error saying so.
//  - a name that leads to a stream the process was started with is written in place through that
//    stream: /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N,
//    /proc/PID/fd/N of the process itself, a link to any of them (judged hop by hop, each hop's
//    folder resolved), and the regular file standard output or standard error goes to (the same
//    device and inode, `--csv log.txt >> log.txt`). Through a copy of its descriptor, which shares
//    the open file, its offset and its append mode: the output comes after what the stream holds
//    (`>>` keeps the log), never truncated, never renamed over, as a program writes "-". Refused:
//    a descriptor that is not open ("descriptor N is not open"; a standard stream the program was
//    started without, "standard output is closed"), one the program opened itself (a database, a
//    picture), one open for reading only, one that is one of the run's inputs.
//  - refused, with the reason, before anything is written: a folder; one of the run's own inputs,
//    compared by device and inode whatever the names: those the program names, and always the
//    program itself and every shared object loaded in the process (loaded_inputs); a read-only
//    file (no write permission bit, whoever runs the program); a regular file with more than one
//    name (hard links): replacing it would part the names, and writing it in place could leave
//    every name half-written by a failed run, so it is left to the user; a block device (a disk),
//    a socket; a folder that takes no new file.
//
// The temporary file is removed when the output is discarded, and when SIGINT, SIGTERM, SIGHUP or
// SIGQUIT ends the program (signal_cleanup.h; the program calls cleanup_on_signals()).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

namespace cam3a_output {

// A file the run reads, which its output must not replace, and what it is to the user ("the run's
// picture").
struct RunInput {
    std::string path;
    std::string what;
};

// What the process runs and has loaded: the program itself and every shared object the loader has
// mapped (the libraries it links, those loaded since with dlopen and what they link). An output
// over any of them would replace code the program, or the next run, executes.
std::vector<RunInput> loaded_inputs();

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // Opens the output for `path` (a FIFO: once a reader opens it). `inputs` are the files the run
    // reads besides loaded_inputs(), which are always refused too: a library the run is still to
    // load is loaded first by the caller (with what it links) or named here. False with the
    // refusal, "cannot write PATH: why", in *why, and nothing written.
    bool open(const std::string& path, const std::vector<RunInput>& inputs, std::string* why);

    // Where to write; null before open and after commit or discard.
    FILE* file() const { return file_; }

    // The descriptor of the process's own stream that the output opened writes through (1: standard
    // output, 2: standard error, or one the program was started with); -1 for a file.
    int stream() const { return stream_; }

    // The output is complete: flushed and closed (a regular file also renamed into place). False
    // with "cannot write PATH: why" when any of it failed; a temporary file is then removed.
    bool commit(std::string* why);

    // The first half of commit: the output written out (flushed, on the disk, closed), not yet in
    // place; commit then puts it there. For a run with several outputs, which puts none of them in
    // place unless each was written whole (commit_together). False as commit.
    bool finish(std::string* why);

    // The output is not wanted: a temporary file is removed, FILE stays as it was. What a device
    // or FIFO was given is out already.
    void discard();

private:
    std::string shown() const;
    std::string refusal(const std::string& reason) const;
    std::string input_refusal(const struct stat& st, const std::vector<RunInput>& inputs) const;
    std::string folder_refusal(int error) const;
    bool open_stream(int fd, const std::vector<RunInput>& inputs, std::string* why);

    std::string path_;    // as the user gave it
    std::string target_;  // the file written: path_, or where its links lead
    std::string folder_;  // the target's folder, where the temporary file goes
    std::string temp_;    // empty when the target is written in place
    int cleanup_ = -1;    // the temporary file's entry in the signal cleanup
    int stream_ = -1;     // the descriptor written through, or -1
    int stream_error_ = 0;  // the reason of the first write to it that failed
    FILE* file_ = nullptr;
};

// Where a path the user gave leads, as the system will resolve it: the part that exists with its
// links and `..` resolved (an absolute path with neither), the part that does not exist yet
// appended as it stands. A `..` after a part that does not exist leads nowhere the system can
// tell, as the system itself refuses it: false, with why in *why ("P does not exist, so the ..
// after it leads nowhere"); so is a link that leads nowhere, a loop of links, or a part that is
// no folder with more after it. *existing is the length of *target's part that exists.
bool where_it_leads(const std::string& path, std::string* target, size_t* existing, std::string* why);

// Commits the outputs of one run together: each is finished first, and only when every one was
// written whole are they put in place, one after another with SIGINT, SIGTERM, SIGHUP and SIGQUIT
// held, so that a signal finds them all in place or none. False with the first failure's line in *why; the
// outputs not yet in place are then discarded.
bool commit_together(const std::vector<OutputFile*>& outputs, std::string* why);

}  // namespace cam3a_output
