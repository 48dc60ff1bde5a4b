// Text form of parameter records, member by member.
//
// A record (a group record of a module's parameter schema) is described as a table of its
// members. Each member is written as the annotations of its struct information (values taken
// from the caller's value map), then its body framed by the struct information's open and close
// texts, indented four blanks per level. The body is the member's own text, produced by the
// member type's hook one level deeper; a member whose hook writes nothing adds nothing at all.
// Parsing runs the other way: every annotation of the level is cut out of the text into the value
// map, and the body between open and close goes to the member type's parse hook.
//
// Every member searches the whole text from its start: a parse consumes nothing, and markers
// that are absent give empty values. Selector (and kind) values other than those named below
// do nothing. Nothing here reports an error or keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "vaultrix/vaultrix.h"

// One member of a record as the text operations see it.
struct db_MemberText {
    const char* name;      // the member's name, which is also its column's name
    const char* typeName;  // the member's record type name, which selects its struct information
    size_t offset;         // byte offset of the member inside the record
    // The member type's hooks: member address, selector, text, level, value map.
    void (*dump)(const void* member, int32_t selector, std::string* out, int32_t level,
                 const vaultrix::TextMap* values);
    void (*parse)(void* member, int32_t selector, const std::string* text, int32_t level,
                  vaultrix::TextMap* values);
};

// The table entry of a member of type M, calling Hooks::dump and Hooks::parse for M.
template <class M, class Hooks>
constexpr db_MemberText db_memberText(const char* name, const char* typeName, size_t offset) {
    return {name, typeName, offset,
            [](const void* member, int32_t selector, std::string* out, int32_t level,
               const vaultrix::TextMap* values) {
                Hooks::dump(static_cast<const M*>(member), selector, out, level, values);
            },
            [](void* member, int32_t selector, const std::string* text, int32_t level,
               vaultrix::TextMap* values) {
                Hooks::parse(static_cast<M*>(member), selector, text, level, values);
            }};
}

// Selector 0: appends the text of every member of `record` to *out, in table order, at `level`.
// *out is never cleared; the value map is only read (a null map reads as empty).
void db_dumpMembers(const void* record, const db_MemberText* members, size_t count,
                    int32_t selector, std::string* out, int32_t level,
                    const vaultrix::TextMap* values);

// Selector 0: for every member, stores each annotation of `level` found in *text into *values
// (inserted or overwritten; empty when not found), then hands the member's body to its parse
// hook at level + 1.
void db_parseMembers(void* record, const db_MemberText* members, size_t count, int32_t selector,
                     const std::string* text, int32_t level, vaultrix::TextMap* values);

// Kind 2 leaves *names as it is. Any other kind empties it first; then kind 0 maps each member
// name to its record type name, kind 1 to its index in decimal ("0", "1", ...), and every other
// kind leaves it empty.
void db_memberNames(const db_MemberText* members, size_t count, int32_t kind,
                    std::map<std::string, std::string>* names);
