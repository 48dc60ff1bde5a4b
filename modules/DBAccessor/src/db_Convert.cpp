#include "db_Convert.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The six white-space characters of the C locale; nothing locale-dependent is read.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses [begin, end) as db_textToInt does; false when the range is empty or all blank.
bool parseInt(const char* begin, const char* end, int32_t* out) {
    const char* p = begin;
    while (p != end && isBlank(*p)) ++p;
    if (p == end) return false;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The magnitude saturates just past the int32 range, so any digit count is safe.
    const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; p != end && isDigit(*p); ++p) {
        if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > limit) magnitude = limit;
    int64_t v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    *out = static_cast<int32_t>(v);  // no digits read: 0
    return true;
}

}  // namespace

void db_textToInt(const std::string& text, int32_t* value) noexcept {
    if (!value) return;
    int32_t v = 0;
    if (parseInt(text.data(), text.data() + text.size(), &v)) *value = v;
}

void db_intToText(const int32_t* value, std::string& text) noexcept {
    if (!value) return;
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, *value);
    try {
        text.assign(buf, res.ptr);
    } catch (...) {
        // Out of memory: the text keeps its content.
    }
}

std::string db_intToText(int32_t value) {
    std::string text;
    db_intToText(&value, text);
    return text;
}

void db_textToIntSet(const std::string& text, std::set<int32_t>* values) noexcept {
    if (!values) return;
    try {
        std::set<int32_t> parsed;
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p != end) {
            while (p != end && isBlank(*p)) ++p;
            const char* word = p;
            while (p != end && !isBlank(*p)) ++p;
            if (word == p) break;
            int32_t v = 0;
            parseInt(word, p, &v);
            parsed.insert(v);
        }
        values->swap(parsed);
    } catch (...) {
        // Out of memory: the set keeps its content.
    }
}

void db_intSetToText(const std::set<int32_t>* values, std::string& text) noexcept {
    if (!values) return;
    try {
        std::string out;
        char buf[16];
        for (const int32_t v : *values) {
            if (!out.empty()) out.push_back(' ');
            const auto res = std::to_chars(buf, buf + sizeof buf, v);
            out.append(buf, res.ptr);
        }
        text.swap(out);
    } catch (...) {
        // Out of memory: the text keeps its content.
    }
}

void db_textToRecord(const std::string& text, void* record, size_t size) noexcept {
    if (!record || text.empty()) return;
    std::memcpy(record, text.data(), text.size() < size ? text.size() : size);
}

void db_recordToText(const void* record, size_t size, std::string& text) noexcept {
    if (!record) return;
    try {
        text.assign(static_cast<const char*>(record), size);
    } catch (...) {
        // Out of memory: the text keeps its content.
    }
}

vaultrix::Pointer db_intPointer(int32_t* field) {
    return vaultrix::Pointer([field](const std::string& text) { db_textToInt(text, field); },
                             [field](std::string& text) { db_intToText(field, text); });
}

vaultrix::Pointer db_intSetPointer(std::set<int32_t>* field) {
    return vaultrix::Pointer([field](const std::string& text) { db_textToIntSet(text, field); },
                             [field](std::string& text) { db_intSetToText(field, text); });
}

void db_bindColumn(vaultrix::ColumnMap& columnMap, const std::string& name,
                   vaultrix::Pointer binding) {
    columnMap[name] = std::move(binding);
}
