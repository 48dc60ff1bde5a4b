// Text and name helpers of the shared layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Four blanks per level; empty for a level of 0 or less.
std::string share_indent(int32_t level);

// A type's name without its namespaces, from the compiler's (mangled) type name: demangled when
// it demangles, then cut after its last blank and its last ':'. config::db_Sensor gives
// "db_Sensor"; the database layers name a row type's SQL table with it.
std::string share_typeName(const char* name);

// Removes leading and trailing tabs, carriage returns, line feeds and blanks, in place.
void share_trim(std::string& text);

// The part from the last '.' on, dot included; empty without a dot.
std::string share_getExt(const std::string& name);

// The name without its extension (as share_getExt finds it) followed by ext, which carries its
// own dot.
std::string share_replaceExt(const std::string& name, const std::string& ext);

// Lines split at line feeds; a last line without a line feed counts, a final line feed adds no
// empty line.
std::vector<std::string> share_splitLines(const std::string& text);

// Every line followed by one line feed, the last one too.
std::string share_joinLines(const std::vector<std::string>& lines);

// Splits text around the first `open` and the first `close` that starts after the first character
// of that `open`: head = text up to and including open, body = between, tail = from close to the
// end. Leaves all three unchanged when a marker or the text is empty, a marker is not found, or
// that close starts before the end of open.
void share_split(const std::string& open, const std::string& close, const std::string& text,
                 std::string& head, std::string& body, std::string& tail);

// When target is not empty and shorter than source, extends it to source's length with source's
// characters at the same positions; else leaves it unchanged.
void share_padFrom(const std::string& source, std::string& target);
