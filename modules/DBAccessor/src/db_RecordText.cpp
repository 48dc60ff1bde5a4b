/*
 * Converts records to text and back by walking a table of member descriptors. Dumping and parsing
 * look up the same struct information by type name and member name, so both directions agree on
 * the markers. The member bodies are left to the hooks in the table, which get the member's
 * address and the next level down.
 */
#include "db_RecordText.h"

#include "db_Convert.h"
#include "share_text.h"
#include "vaultrix/cstruct_info.h"

void db_dumpMembers(const void* record, const db_MemberText* members, size_t count,
                    int32_t selector, std::string* out, int32_t level,
                    const vaultrix::TextMap* values) {
    if (selector != 0 || !record || !out) return;
    static const vaultrix::TextMap kNoValues;
    const vaultrix::TextMap& map = values ? *values : kNoValues;
    const std::string indent = share_indent(level);
    for (size_t i = 0; i < count; ++i) {
        const db_MemberText& m = members[i];
        const vaultrix::CStructInfo info = vaultrix::getCStructInfo(m.typeName, m.name);
        // Collected apart from *out, because whether the member appears at all is known only after
        // its hook has run.
        std::string body;
        std::string nested;
        for (const vaultrix::CStructInfoItem& item : info.items) {
            if (item.level != level) continue;
            body += item.prefix;
            // A key without a value still writes its prefix and suffix, with nothing between them.
            const auto it = map.find(item.key);
            if (it != map.end()) body += it->second;
            body += item.suffix;
        }
        body += indent;
        body += info.open;
        // The hook gets &map rather than values, so it receives a valid map even when the caller
        // passed null.
        m.dump(static_cast<const char*>(record) + m.offset, 0, &nested, level + 1, &map);
        body += nested;
        body += indent;
        body += info.close;
        // A member with no text of its own is left out, annotations and frame included.
        if (!nested.empty()) *out += body;
    }
}

void db_parseMembers(void* record, const db_MemberText* members, size_t count, int32_t selector,
                     const std::string* text, int32_t level, vaultrix::TextMap* values) {
    // Unlike the dump, a null value map stops the parse, since the annotations are stored there.
    if (selector != 0 || !record || !text || !values) return;
    for (size_t i = 0; i < count; ++i) {
        const db_MemberText& m = members[i];
        const vaultrix::CStructInfo info = vaultrix::getCStructInfo(m.typeName, m.name);
        std::string before;
        std::string between;
        std::string after;
        for (const vaultrix::CStructInfoItem& item : info.items) {
            if (item.level != level) continue;
            before.clear();
            between.clear();
            after.clear();
            share_split(item.prefix, item.suffix, *text, before, between, after);
            (*values)[item.key] = between;
        }
        before.clear();
        between.clear();
        after.clear();
        share_split(info.open, info.close, *text, before, between, after);
        // The hook sees only this member's body as its text, so its own searches cannot match
        // markers of neighbouring members.
        m.parse(static_cast<char*>(record) + m.offset, 0, &between, level + 1, values);
    }
}

void db_memberNames(const db_MemberText* members, size_t count, int32_t kind,
                    std::map<std::string, std::string>* names) {
    // This test must precede the clear: kind 2 keeps the old entries, while kind 5, say, empties
    // the map and stops below.
    if (kind == 2 || !names) return;
    names->clear();
    if (kind != 0 && kind != 1) return;
    for (size_t i = 0; i < count; ++i) {
        (*names)[members[i].name] =
            kind == 0 ? std::string(members[i].typeName) : db_intToText(static_cast<int32_t>(i));
    }
}
