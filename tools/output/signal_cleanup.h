// What a program of the project leaves behind when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it:
// nothing of its own. Paths registered here (a temporary output file, a scratch folder and what it
// holds) are removed by the signal's handler, which then ends the program by the same signal, so
// that its parent sees the status the signal gives.
//
// The handler only calls unlink, rmdir and raise on paths copied here beforehand: every change to
// the list is made with the four signals held (SignalsHeld), so that the handler never sees it
// half-made. A program that is single-threaded, as the project's are, needs nothing else.
//
// The same list serves a run that ends otherwise: failed, refused, or out of memory (an exception
// unwinding to main_guard.h's run_main). What a run makes is recorded as it is made
// (cleanup_make_folder, cleanup_make_temp, or cleanup_add before the path is created), and
// cleanup_remove removes it by the recorded name with the handler's own calls: no memory is
// needed to remove it, so a run that has none left still leaves nothing behind.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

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

// A folder the program made, with everything below it, whoever wrote it (a scratch folder, a
// folder made for an output that libraries fill): removed whole, the folder last. `keep_folder`
// leaves the folder itself (one the program found empty and fills): only what it holds goes.
// Nothing is followed: a link in it is removed as a link, a folder reached through a link
// never entered. Returns the entry's number, or -1 as cleanup_add. Call with the signals held.
int cleanup_add_tree(const std::string& dir, bool keep_folder = false);

// Makes a new folder (mkdir: never one that is there, nor through a link standing at the name)
// registered as cleanup_add_tree's, so that it is removed with whatever it comes to hold. The
// entry is made first, the folder then: no moment has the folder there and unrecorded. Returns
// the entry's number, or -1 with errno (EEXIST: something stands at the name; ENOMEM: no room to
// record it) and nothing made. Holds the signals itself.
int cleanup_make_folder(const std::string& dir, mode_t mode);

// Makes a new file (mkstemp) or folder (mkdtemp, as cleanup_add_tree's) from `pattern`, which
// ends in XXXXXX, recorded before it exists; the name made is written back into *pattern (the
// same length: no memory is taken). Returns the entry's number, with the open file in *fd for a
// file; or -1 with errno and nothing made. Holds the signals itself.
int cleanup_make_temp(std::string* pattern, bool folder, int* fd);

// Removes the entry's path now, as a signal's handler would (a file unlinked, a folder emptied
// and removed as it was registered), and drops the entry. Takes no memory and calls nothing that
// may: a run out of memory still removes what it made. An entry of -1 is none. Holds the
// signals itself.
void cleanup_remove(int entry);

// The path is no longer the program's to remove (renamed into place, kept as the run's output,
// or removed already). Call with the signals held.
void cleanup_drop(int entry);

}  // namespace cam3a_output
