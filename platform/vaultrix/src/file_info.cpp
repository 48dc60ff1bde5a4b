// What the layer tells about itself and about a database file beyond its rows.
#include <sys/stat.h>

#include <ctime>

#include "sql_handle.h"

namespace vaultrix {

namespace {

// A decimal number, kept below the accessors' own revision numbers: they report the larger.
const char* const kVersion = "1";

const char* const kDateFormat = "%Y-%m-%d %H:%M:%S";
constexpr size_t kDateLength = 19;

}  // namespace

// The file's own time, not the database's content: the layer keeps no date inside the file,
// and the table list does not narrow it.
std::string getDateModified(SQLHandle* handle, const std::vector<std::string>&) {
    detail::clearError(handle);
    if (!handle || handle->filePath.empty()) return std::string();
    try {
        struct stat st {};
        if (stat(handle->filePath.c_str(), &st) != 0) return std::string();
        struct tm local {};
        const time_t seconds = st.st_mtime;
        if (!localtime_r(&seconds, &local)) return std::string();
        char text[64];
        const size_t length = strftime(text, sizeof text, kDateFormat, &local);
        // Years beyond four digits do not fit the form callers parse.
        if (length != kDateLength) return std::string();
        return std::string(text, length);
    } catch (...) {
        return std::string();
    }
}

std::string getVersion() {
    try {
        return kVersion;
    } catch (...) {
        return std::string();
    }
}

}  // namespace vaultrix
