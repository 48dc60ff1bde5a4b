// The paths a program of the project hands to the database layer (libVaultrix_VER_ALL, and the
// demo's tuning writer), which opens them with SQLite. SQLite takes a database's path from /, its
// links resolved as the system resolves them, and refuses one it could not name its companion
// files beside ("-journal", the longest of them, "-wal", "-shm") within its unix VFS's limit for a
// path: 512 characters in SQLite's default build, so a database path of at most 504. It refuses
// a longer one with its own words, "unable to open database file", which do not say why; so the
// programs measure their paths first and refuse one that is too long with a line that says so.
#pragma once

#include <cstddef>
#include <string>

namespace cam3a_output {

// The longest path from / at which SQLite opens a database: its default VFS's limit for a path,
// less the 8 characters of the "-journal" it must be able to name beside it.
size_t database_path_limit();

// Empty when the database path `path` (one to read, or to write) is within the limit where it
// leads (where_it_leads: a relative path from the current folder, links and ".." resolved in the
// part that exists); else "PATH is N characters from / where it leads, longer than the database
// layer takes (504 at most)".
std::string database_path_refusal(const std::string& path);

}  // namespace cam3a_output
