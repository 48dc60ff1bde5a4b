/*
 * Gives each group record its dump, parse and member-list functions by expanding one macro over
 * the group list. Each group gets a constant table of its members, and its three functions pass
 * that table to the shared routines, which do the work. The hooks reach those routines through the
 * table entries.
 */
#include "awb_param_RecordText.h"

#include <cstddef>
#include <iterator>

#include "db_RecordText.h"

namespace {

// Bundles the hooks into one type, since a function template cannot itself be a template argument.
// M is deduced from the member pointer, so each call picks the hook for that member's record type.
struct awb_param_Hooks {
    template <class M>
    static void dump(const M* member, int32_t selector, std::string* out, int32_t level,
                     const vaultrix::TextMap* values) {
        awb_param_dumpHook(member, selector, out, level, values);
    }
    template <class M>
    static void parse(M* member, int32_t selector, const std::string* text, int32_t level,
                      vaultrix::TextMap* values) {
        awb_param_parseHook(member, selector, text, level, values);
    }
};

}  // namespace

// One table entry: "d65gain" in groupnormal gives the type name "awb_d65gain_Param" and offset 84.
// The trailing comma lets the entries follow each other inside the braces.
#define AWB_TEXT_MEMBER(G, name, memberSize, offset)                                            \
    db_memberText<awb_##name##_Param, awb_param_Hooks>(#name, "awb_" #name "_Param", \
                                                       offsetof(config::awb_##G##_Param, name)),

// The entry count comes from the table, not from groupSize, which is in bytes: grouplite has 3
// entries, at offsets 0, 1796 and 1904.
#define AWB_DEFINE_TEXT_OPERATIONS(group, members, groupSize)                                         \
    namespace {                                                                                  \
    constexpr db_MemberText awb_##group##_members[] = {members(AWB_TEXT_MEMBER, group)};         \
    }                                                                                            \
    void awb_param_dumpStruct(const config::awb_##group##_Param* record, int32_t selector,       \
                              std::string* out, int32_t level, const vaultrix::TextMap* values) { \
        db_dumpMembers(record, awb_##group##_members, std::size(awb_##group##_members), selector, \
                       out, level, values);                                                      \
    }                                                                                            \
    void awb_param_parseStruct(config::awb_##group##_Param* record, int32_t selector,            \
                               const std::string* text, int32_t level,                          \
                               vaultrix::TextMap* values) {                                     \
        db_parseMembers(record, awb_##group##_members, std::size(awb_##group##_members),         \
                        selector, text, level, values);                                          \
    }                                                                                            \
    void awb_param_memberMap(const config::awb_##group##_Param* /*record*/, int32_t kind,        \
                             std::map<std::string, std::string>* names) {                        \
        db_memberNames(awb_##group##_members, std::size(awb_##group##_members), kind, names);    \
    }
AWB_GROUPS(AWB_DEFINE_TEXT_OPERATIONS)
