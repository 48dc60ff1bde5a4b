// What a program of the project leaves behind when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it:
// nothing of its own. Paths registered here (a temporary output file, a scratch folder and what it
// holds) are removed by the signal's handler, which then ends the program by the same signal, so
// that its parent sees the status the signal gives.
//
// The handler only calls unlink, rmdir and raise on paths copied here beforehand: every change to
// the list is made with the four signals held (SignalsHeld), so that the handler never sees it
// half-made. A program that is single-threaded, as the project's are, needs nothing else.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <vector>

namespace cam3a_output {

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT, once; a signal the program was started
// with ignored (nohup, a background job) stays ignored. (SIGPIPE and SIGXFSZ, which a failed write
// would raise, are ignored from the start: hold_standard_streams in standard_streams.h.)
void cleanup_on_signals();

// Holds SIGINT, SIGTERM, SIGHUP and SIGQUIT for its lifetime: one that comes meanwhile is handled when it
// ends. For the steps that create a path and register it, or remove it and drop it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Registers a file (folder = false) or an empty folder for removal on a signal. Paths are removed
// in the reverse order of their registration: a folder registered before what it holds is removed
// after it. Returns the entry's number for cleanup_drop, or -1 when the list is full (the path is
// then not removed on a signal). Call with the signals held.
int cleanup_add(const std::string& path, bool folder);

// A folder that something other than the program writes into (a library that creates its files
// in the current folder): the handler removes the files it holds when the signal comes, whatever
// their names, then the folder; a subfolder in it is left. `dir` is absolute, or relative to the
// folder the program is in when the signal comes. Returns the entry's number, or -1 as
// cleanup_add. Call with the signals held.
int cleanup_add_filled(const std::string& dir);

// The folder `dir` and everything below it, registered as they are now: for a scratch folder
// once it is written. Returns the entries' numbers. Call with the signals held.
std::vector<int> cleanup_add_tree(const std::string& dir);

// The path is no longer the program's to remove (renamed into place, or removed already). Call
// with the signals held.
void cleanup_drop(int entry);

}  // namespace cam3a_output
