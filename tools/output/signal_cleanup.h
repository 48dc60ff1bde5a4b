// What a program of the project leaves behind when a signal ends it: nothing of its own. Paths
// registered here (a temporary output file, a scratch folder and what it holds, the files of a
// kept tuning) are removed by the signal's handler, which then ends the program by the same
// signal, so that its parent sees the status the signal gives.
//
// The signals are every one whose default action ends a process and that a program can catch:
// the system's whole range of numbers, less those whose default is to go on or to stop
// (SIGCHLD, SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU) and those no handler sees
// (SIGKILL, SIGSTOP); the real-time signals among them. A signal the program was started with
// ignored (nohup, a background job) stays ignored, as do SIGPIPE and SIGXFSZ, which the programs
// ignore so that a failed write fails as a write (standard_streams.h). A fault the processor
// raises (SIGSEGV, SIGBUS, SIGFPE, SIGILL) also removes what the run made, then meets the action
// the program had before (a sanitizer's report, a core dump).
//
// The handler only calls unlink, rmdir, getdents, open, close, write and raise on paths copied
// here beforehand: every change to the list is made with the signals held (SignalsHeld), so that
// the handler never sees it half-made. A program that is single-threaded, as the project's are,
// needs nothing else.
//
// The same list serves a run that ends otherwise: failed, refused, or out of memory (an exception
// unwinding to main_guard.h's run_main). What a run makes is recorded as it is made
// (cleanup_make_folder, cleanup_make_temp, or cleanup_add before the path is created), and
// cleanup_remove removes it by the recorded name with the handler's own calls: no memory is
// needed to remove it, and no descriptor beyond the two held back for it from the start
// (cleanup_on_signals), so a run that has no memory or descriptors left still leaves nothing
// behind. What a removal cannot remove is told on standard error, one line for each path,
// "PROGRAM: cannot remove PATH: WHY", or, for a folder that holds what the run did not make,
// "PROGRAM: left FOLDER: it holds NAME, NAME (not made by this run)"; and the program's exit then
// fails (cleanup_left_something, which main_guard.h's run_main reads).
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace cam3a_output {

// Installs the handler for every signal above, once, and holds back the descriptors a removal
// needs. Call it before the run makes anything.
void cleanup_on_signals();

// Whether the descriptors a removal needs are held back (taken again now if they were not): a run
// that cannot hold them, its descriptors used up from the start (`ulimit -n`), is not to make
// anything it might not remove. False after one line on standard error, "PROGRAM: cannot hold
// back the descriptors its cleanup needs: Too many open files".
bool cleanup_ready(const char* program);

// The signals the handler takes: every signal whose default action ends a process, less SIGKILL
// and SIGSTOP. (Whether the handler is installed for one depends on the disposition the program
// had: see above.)
sigset_t cleanup_signals();

// Holds the signals above for its lifetime: one that comes meanwhile is handled when it ends. For
// the steps that create a path and register it, or remove it and drop it.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Registers a file (folder = false) or a folder for removal on a signal. A folder is removed only
// when it is empty: one that holds what the run did not make stays, told in a line. Paths are
// removed in the reverse order of their registration: a folder registered before what it holds is
// removed after it. Returns the entry's number for cleanup_drop, or -1 when the list is full (the
// path is then not removed on a signal). Call with the signals held.
int cleanup_add(const std::string& path, bool folder);

// A file the run made, known by its device and inode (`made`): removed only while its name still
// leads to that very file, so that a file another program put at the name meanwhile stays.
// Returns the entry's number, or -1 as cleanup_add. Call with the signals held.
int cleanup_add_file(const std::string& path, const struct stat& made);

// A folder the program was given empty and fills with files it registers one by one: nothing of
// it is removed, but when what the run made is gone and the folder still holds something, a line
// names what stays. Returns the entry's number, or -1 as cleanup_add. Call with the signals held.
int cleanup_add_found(const std::string& dir);

// A folder that something other than the program writes into (a library that creates its files
// in the current folder): the handler removes the files it holds when the signal comes, whatever
// their names, then the folder; a subfolder in it is left. `dir` is absolute, or relative to the
// folder the program is in when the signal comes. Returns the entry's number, or -1 as
// cleanup_add. Call with the signals held.
int cleanup_add_filled(const std::string& dir);

// A private folder the program made new, with everything below it, whoever wrote it (a scratch
// folder that libraries fill): removed whole, the folder last. `keep_folder` leaves the folder
// itself: only what it holds goes. Nothing is followed: a link in it is removed as a link, a folder
// reached through a link never entered. Any depth is walked. Returns the entry's number, or -1 as
// cleanup_add. Call with the signals held.
int cleanup_add_tree(const std::string& dir, bool keep_folder = false);

// Makes a new folder (mkdir: never one that is there, nor through a link standing at the name).
// `whole` registers it as cleanup_add_tree's (a private folder, removed with whatever it comes
// to hold); otherwise as cleanup_add's folder (removed only when empty: a folder at a name the
// user gave, which another program may put things in). The entry is made first, the folder then:
// no moment has the folder there and unrecorded. Returns the entry's number, or -1 with errno
// (EEXIST: something stands at the name; ENOMEM: no room to record it) and nothing made. Holds
// the signals itself.
int cleanup_make_folder(const std::string& dir, mode_t mode, bool whole = true);

// Makes a new file (mkstemp) or folder (mkdtemp, as cleanup_add_tree's) from `pattern`, which
// ends in XXXXXX, recorded before it exists; the name made is written back into *pattern (the
// same length: no memory is taken). Returns the entry's number, with the open file in *fd for a
// file; or -1 with errno and nothing made. Holds the signals itself.
int cleanup_make_temp(std::string* pattern, bool folder, int* fd);

// Removes the entry's path now, as a signal's handler would (a file unlinked, a folder emptied
// and removed as it was registered), and drops the entry. Takes no memory and calls nothing that
// may: a run out of memory still removes what it made. An entry of -1 is none. False when
// something stayed (told on standard error). Holds the signals itself.
bool cleanup_remove(int entry);

// The path is no longer the program's to remove (renamed into place, kept as the run's output,
// or removed already). Call with the signals held.
void cleanup_drop(int entry);

// The run is over, its removals done: the descriptors held back for them are given back, for
// what runs as the program exits (a sanitizer's leak check reads /proc through one).
void cleanup_finished();

// Whether a removal so far left something it should have removed, or a folder holding what the
// run did not make; each told on standard error as it happened.
bool cleanup_left_something();

}  // namespace cam3a_output
