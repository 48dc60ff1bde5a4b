/*
 * Cuts, joins and pads strings for type names, file names and lines of text. The functions keep no
 * state between calls. share_replaceExt leaves it to share_getExt where the extension begins, and
 * joining the split lines of a non-empty text gives it back with a final line feed, added if it
 * had none.
 */
#include "share_text.h"

#include <cxxabi.h>

#include <cstdlib>

std::string share_indent(int32_t level) {
    // A negative level must not reach the cast, which would turn it into an enormous length.
    return level > 0 ? std::string(static_cast<size_t>(level) * 4, ' ') : std::string();
}

std::string share_typeName(const char* name) {
    if (!name) return {};
    int status = 0;
    // With a null buffer the call allocates its result, so it is freed here; on failure it is
    // null, which std::free ignores.
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = (status == 0 && demangled) ? demangled : name;
    std::free(demangled);
    size_t cut = text.rfind(' ');
    if (cut != std::string::npos) text.erase(0, cut + 1);
    cut = text.rfind(':');
    if (cut != std::string::npos) text.erase(0, cut + 1);
    return text;
}

void share_trim(std::string& text) {
    static const char kBlanks[] = "\t\r\n ";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // The tail goes first so that `first` stays valid: " ab " loses position 3, then position 0.
    text.erase(text.find_last_not_of(kBlanks) + 1);
    text.erase(0, first);
}

std::string share_getExt(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string share_replaceExt(const std::string& name, const std::string& ext) {
    return name.substr(0, name.size() - share_getExt(name).size()) + ext;
}

std::vector<std::string> share_splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::string share_joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

void share_split(const std::string& open, const std::string& close, const std::string& text,
                 std::string& head, std::string& body, std::string& tail) {
    if (open.empty() || close.empty() || text.empty()) return;
    const size_t at = text.find(open);
    if (at == std::string::npos) return;
    // Starting at `at + 1` can find a close inside open, which the check below turns down: "<<"
    // and "<" on "<<a<" give 1, below bodyAt 2.
    const size_t closeAt = text.find(close, at + 1);
    const size_t bodyAt = at + open.size();
    if (closeAt == std::string::npos || closeAt < bodyAt) return;
    head = text.substr(0, bodyAt);
    body = text.substr(bodyAt, closeAt - bodyAt);
    tail = text.substr(closeAt);
}

void share_padFrom(const std::string& source, std::string& target) {
    if (!target.empty() && target.size() < source.size()) target += source.substr(target.size());
}
