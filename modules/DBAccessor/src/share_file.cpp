/*
 * File access on C stdio in which each function opens, uses and closes its own stream, so no state
 * survives a call. Writers report success only after the close has succeeded too. The CSV pair
 * works on plain commas and line feeds without quoting, and the raw-name parser works on the text
 * alone, touching no file.
 */
#include "share_file.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "db_Convert.h"

namespace {
// Closes the stream and tells whether everything written through it reached the file.
bool closeWritten(FILE* file, bool written) {
    // Closing flushes buffered data, so a write error may show only here. It runs before the test
    // of written so that the stream is released after a failed write too.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
}  // namespace

int share_readCsv(const char* path, share_Rows& rows) {
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file) return 1;
    rows.clear();
    std::string line;
    bool pending = false;  // a line has begun and not yet ended
    auto endLine = [&]() {
        std::vector<std::string> cells;
        // Without this test an empty line would give one empty cell instead of a row without
        // cells.
        if (!line.empty()) {
            size_t begin = 0;
            // For "a,b," the commas at 1 and 3 yield a and b and leave begin at 4, the line's
            // length; the substr after the loop then yields the empty last cell.
            for (size_t comma; (comma = line.find(',', begin)) != std::string::npos; begin = comma + 1)
                cells.push_back(line.substr(begin, comma - begin));
            cells.push_back(line.substr(begin));
        }
        rows.push_back(std::move(cells));
        line.clear();
        pending = false;
    };
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            endLine();
        } else {
            line += static_cast<char>(c);
            pending = true;
        }
    }
    // A last line without a line feed still counts, while a final line feed adds no row: "a\nb"
    // gives two rows, "a\n" one.
    if (pending) endLine();
    std::fclose(file);
    return 0;
}

int share_writeCsv(const char* path, const share_Rows& rows) {
    FILE* file = path ? std::fopen(path, "w") : nullptr;
    if (!file) return 1;
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) text += '\n';
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c) text += ',';
            text += rows[r][c];
        }
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return closeWritten(file, written) ? 0 : 1;
}

int share_readBinary(const char* path, std::string& bytes) {
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return 1;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 1;
    }
    // resize throws when the reported length is too large or memory runs out; catching it here
    // lets the stream be closed and the failure returned as 1.
    try {
        bytes.resize(static_cast<size_t>(length));
    } catch (const std::exception&) {
        std::fclose(file);
        return 1;
    }
    const size_t read = std::fread(&bytes[0], 1, bytes.size(), file);
    std::fclose(file);
    if (read != bytes.size()) {
        bytes.resize(read);
        return 1;
    }
    return 0;
}

int share_writeBinary(const char* path, const std::string& bytes) {
    if (bytes.empty()) return 1;
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return closeWritten(file, written) ? 0 : 1;
}

std::vector<std::string> share_listDir(const char* path) {
    std::vector<std::string> names;
    DIR* dir = path ? opendir(path) : nullptr;
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

int share_parseRawName(const std::string& name, std::vector<int32_t>& numbers) {
    numbers.assign(4, 0);
    static const std::string kSuffix = ".raw";
    if (name.size() < kSuffix.size() || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 1;
    size_t at = name.find("__");
    if (at == std::string::npos) return 1;
    at += 2;
    static const char kSeparators[4] = {'x', '_', '_', '.'};
    for (int i = 0; i < 4; ++i) {
        // Each search starts just past the previous separator: "cap__1920x1080_10_3.raw" gives
        // 1920, 1080, 10 and 3.
        const size_t end = name.find(kSeparators[i], at);
        if (end == std::string::npos) return 1;
        db_textToInt(name.substr(at, end - at), &numbers[i]);
        at = end + 1;
    }
    return 0;
}
