/*
 * Turns a module's loaded record bytes into indented JSON text, driven by the field tables and not
 * by compiled struct types. The work runs top down: module, group, member, view, field, with each
 * level returning a finished string that its caller places as a value. Views and arrays recurse
 * into each other for nested records. Nothing is shared between calls but the read-only tables and
 * the caller's bytes, and the indent passed down sets the layout.
 */
#include "tuning_json.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Names and values go in as they are, without quoting or escaping, so a value must already be
// finished JSON. The opening brace gets no indent because it follows its name on the same line;
// `indent` places the closing brace.
std::string object(const Entries& entries, int indent) {
    if (entries.empty()) return "{}";
    const std::string inner(static_cast<size_t>(indent) + 2, ' ');
    std::string s = "{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        s += inner + "\"" + entries[i].first + "\": " + entries[i].second;
        s += i + 1 < entries.size() ? ",\n" : "\n";
    }
    return s + std::string(static_cast<size_t>(indent), ' ') + "}";
}

size_t element_size(const tuning_Field& f) {
    switch (f.kind) {
        case tuning_I8: case tuning_U8: return 1;
        case tuning_I16: case tuning_U16: return 2;
        case tuning_I32: case tuning_U32: return 4;
        default: return f.record ? f.record->size : 0;
    }
}

// One little-endian integer of the field's kind, as the platforms the libraries run on hold it.
std::string scalar(int32_t kind, const uint8_t* p) {
    switch (kind) {
        // The cast gives the byte its sign: 0xFF prints as -1 here and as 255 for tuning_U8.
        case tuning_I8: return std::to_string(static_cast<int8_t>(p[0]));
        case tuning_U8: return std::to_string(p[0]);
        // Copied out with memcpy because `p` points into a plain byte buffer and need not be
        // aligned for the type.
        case tuning_I16: { int16_t v; std::memcpy(&v, p, 2); return std::to_string(v); }
        case tuning_U16: { uint16_t v; std::memcpy(&v, p, 2); return std::to_string(v); }
        case tuning_U32: { uint32_t v; std::memcpy(&v, p, 4); return std::to_string(v); }
        default: { int32_t v; std::memcpy(&v, p, 4); return std::to_string(v); }
    }
}

std::string view_object(const tuning_View& view, const uint8_t* bytes, size_t avail, int indent, size_t* covered);

// Extent `level` and those below it of a field's array, starting at `p`: numbers on one line,
// records one field a line at every level.
std::string array(const tuning_Field& f, int level, const uint8_t* p, int indent) {
    if (level < 0 || level > 2) return "[]";  // three extents at most
    const int32_t count = f.extent[level];
    size_t stride = element_size(f);
    // Bytes from one index of this level to the next: the element size times all deeper extents.
    // For 16-bit elements with extents {2, 3, 4} that is 24 at level 0, 8 at level 1 and 2 at
    // level 2. Unused extents must be 1, or the product is wrong.
    for (int k = level + 1; k < 3; ++k) stride *= static_cast<size_t>(f.extent[k]);
    const bool last = level >= 2 || level + 1 >= f.dims;  // this extent holds the elements
    std::string s = "[";
    if (f.kind == tuning_Record) {
        const std::string inner(static_cast<size_t>(indent) + 2, ' ');
        s += "\n";
        for (int32_t i = 0; i < count; ++i) {
            size_t covered = 0;
            s += inner + (last ? view_object(*f.record, p + i * stride, f.record->size, indent + 2, &covered)
                               : array(f, level + 1, p + i * stride, indent + 2));
            s += i + 1 < count ? ",\n" : "\n";
        }
        return s + std::string(static_cast<size_t>(indent), ' ') + "]";
    }
    for (int32_t i = 0; i < count; ++i) {
        if (i) s += ", ";
        s += last ? scalar(f.kind, p + i * stride) : array(f, level + 1, p + i * stride, indent);
    }
    return s + "]";
}

// The fields of `view` that lie within the first `avail` bytes; *covered is where they end.
Entries view_fields(const tuning_View& view, const uint8_t* bytes, size_t avail, int indent, size_t* covered) {
    Entries e;
    *covered = 0;
    for (size_t i = 0; i < view.count; ++i) {
        const tuning_Field& f = view.fields[i];
        // Stops at the first field that does not fit instead of skipping it, so the covered bytes
        // stay one run from the start and the caller can go on from *covered without a gap.
        if (f.offset + f.size > avail) break;
        const uint8_t* p = bytes + f.offset;
        if (f.dims > 0) {
            e.emplace_back(f.name, array(f, 0, p, indent + 2));
        } else if (f.kind == tuning_Record) {
            size_t inner = 0;
            e.emplace_back(f.name, view_object(*f.record, p, f.record->size, indent + 2, &inner));
        } else {
            e.emplace_back(f.name, scalar(f.kind, p));
        }
        *covered = f.offset + f.size;
    }
    return e;
}

std::string view_object(const tuning_View& view, const uint8_t* bytes, size_t avail, int indent, size_t* covered) {
    return object(view_fields(view, bytes, avail, indent, covered), indent);
}

// A member by its view, then what the view leaves of it as numbered words (bytes where a word
// would not fit).
std::string member_object(const tuning_Member& m, const uint8_t* bytes, int indent) {
    size_t at = 0;
    Entries e;
    if (m.view) e = view_fields(*m.view, bytes, m.size, indent, &at);
    while (at < m.size) {
        // A word must start on a multiple of 4 from the member's start. In a 13-byte member whose
        // view ends at 6, the rest is byte_6, byte_7, word_2, byte_12.
        if (at % 4 == 0 && at + 4 <= m.size) {
            e.emplace_back("word_" + std::to_string(at / 4), scalar(tuning_I32, bytes + at));
            at += 4;
        } else {
            e.emplace_back("byte_" + std::to_string(at), scalar(tuning_U8, bytes + at));
            at += 1;
        }
    }
    return object(e, indent);
}

std::string numbers(const std::vector<std::pair<std::string, int32_t>>& list, int indent) {
    Entries e;
    for (const auto& item : list) e.emplace_back(item.first, std::to_string(item.second));
    return object(e, indent);
}

}  // namespace

std::string tuning_jsonModule(const tuning_Module& module, const tuning_Loaded& loaded, int indent) {
    Entries e;
    e.emplace_back("key", numbers(loaded.key, indent + 2));
    e.emplace_back("sets", numbers(loaded.sets, indent + 2));
    // Bounded by both counts, so a group without loaded bytes is left out.
    for (size_t g = 0; g < module.count && g < loaded.groups.size(); ++g) {
        const tuning_Group& group = module.groups[g];
        Entries members;
        for (size_t i = 0; i < group.count; ++i) {
            const tuning_Member& m = group.members[i];
            // Reads m.size bytes from the member's offset unchecked: the loaded record must be as
            // long as its group's table size, which is the length tuning_load copies.
            members.emplace_back(m.name, member_object(m, loaded.groups[g].data() + m.offset, indent + 4));
        }
        e.emplace_back(group.name, object(members, indent + 2));
    }
    return object(e, indent);
}
