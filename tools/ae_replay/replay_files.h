// The files a replay program names itself (its logs, its exposure-table CSV, its private folder's
// contents): created new, never through a link and never over a file, whoever made it. A name
// that is taken is left as it is and the next free one is used, a counter in the name; a run that
// fails removes what it made by the names it recorded when it made them, with no memory of its
// own, so that a run out of memory still leaves nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// A file the program created new.
struct replay_made_file {
    char name[256];  // in the current folder; empty when none was made
    dev_t dev;
    ino_t ino;
    int cleanup;  // its entry in the signal cleanup, or -1
};

// The most counters tried before a set of names is given up as taken.
constexpr int kReplayMaxCounter = 9999;

// Creates `count` files (at most 8) new in the current folder, O_CREAT | O_EXCL | O_NOFOLLOW,
// each registered for removal on a signal. Their names share a counter: stem[k] + suffix[k] when
// every one of them is free, else stem[k] + "_N" + suffix[k] for the first N from 1 at which every
// one is. A name of the set found taken (by anything: a file, a link, a folder) removes those
// of the set already made and tries the next N. Fills made[k] and fds[k] (open for writing) and
// returns 0; else errno (EEXIST when every counter is taken, ENAMETOOLONG for a name beyond
// made[k].name) with made[k].name the name that failed, and nothing of the set left.
int replay_create_new(int count, const char* const stems[], const char* const suffixes[], replay_made_file made[],
                      int fds[]);

// "NAME: why" for a replay_create_new that returned `error` with `made`: the name that failed (the
// set's first for EEXIST) and the reason: the folder that does not exist, or refuses new files
// (no permission, a read-only file system), or else the system's reason (descriptors that ran
// out, a full disk).
std::string replay_create_refusal(int error, int count, const char* const stems[], const char* const suffixes[],
                                  const replay_made_file made[]);

// Removes a made file, when its name still leads to the file that was made, and drops it from the
// signal cleanup. Allocates nothing. A file never made (empty name) is left alone.
void replay_remove_made(replay_made_file* file);

// The file is whole and the user's now: no longer removed on a signal.
void replay_keep_made(replay_made_file* file);

// Reads the names in the folder `dir` (a descriptor) that begin with `prefix` into `found` (count
// entries); allocates nothing. The number of names found, which may
// exceed count (the rest are not stored), or -1 when the folder cannot be read.
int replay_names_in(int dir, const char* prefix, char (*found)[256], int count);
