#include "database_path.h"

#include <limits.h>
#include <sqlite3.h>
#include <unistd.h>

#include "output_file.h"

namespace cam3a_output {

namespace {

// The suffix the longest companion file adds: SQLite refuses a database whose path leaves no room
// for it.
constexpr size_t kJournalSuffix = sizeof "-journal" - 1;

// The path from /, as the system takes it: where it leads; where that cannot be told (a part too
// long for the system, a ".." after a part that does not exist), the path as given, from the
// current folder.
std::string from_root(const std::string& path) {
    std::string target, why;
    size_t existing = 0;
    if (where_it_leads(path, &target, &existing, &why)) return target;
    if (!path.empty() && path[0] == '/') return path;
    char here[PATH_MAX];
    return std::string(getcwd(here, sizeof here) ? here : "") + "/" + path;
}

}  // namespace

size_t database_path_limit() {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const size_t limit = vfs && vfs->mxPathname > 0 ? static_cast<size_t>(vfs->mxPathname) : 512;
    return limit > kJournalSuffix ? limit - kJournalSuffix : 0;
}

std::string database_path_refusal(const std::string& path) {
    const size_t length = from_root(path).size(), limit = database_path_limit();
    if (length <= limit) return "";
    return path + " is " + std::to_string(length) + " characters from / where it leads, longer than the database " +
           "layer takes (" + std::to_string(limit) + " at most)";
}

}  // namespace cam3a_output
