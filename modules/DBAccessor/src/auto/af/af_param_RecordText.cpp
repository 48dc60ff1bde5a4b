/*
 * Turns the member list into a constant table of text entries and passes it, with its length, to
 * the generic dump, parse and name routines. Each entry is built from a member's name, type name
 * and offset together with the hooks, which forward to the per-member templates in the header.
 */
#include "af_param_RecordText.h"

#include <cstddef>
#include <iterator>

#include "db_RecordText.h"

namespace {

// A function template cannot itself be a template argument, so this struct carries both per-member
// templates into db_memberText as one type.
struct af_param_Hooks {
    template <class M>
    static void dump(const M* member, int32_t kind, std::string* out, int32_t level,
                     const vaultrix::TextMap* annotations) {
        af_param_dumpMembers(member, kind, out, level, annotations);
    }
    template <class M>
    static void parse(M* member, int32_t kind, const std::string* text, int32_t level,
                      vaultrix::TextMap* annotations) {
        af_param_parseMembers(member, kind, text, level, annotations);
    }
};

// For hbtable this gives "hbtable", "af_hbtable_Param" and offset 184; the offset comes from the
// struct itself, and the list's size and offset go unused here.
#define AF_TEXT_MEMBER(name, size, offset)                                   \
    db_memberText<af_##name##_Param, af_param_Hooks>(#name, "af_" #name "_Param", \
                                                     offsetof(config::af_group_Param, name)),
constexpr db_MemberText kMembers[] = {AF_GROUP_MEMBERS(AF_TEXT_MEMBER)};
#undef AF_TEXT_MEMBER
static_assert(std::size(kMembers) == af_kNumOfGroupMembers, "a text member per record member");

}  // namespace

void af_param_dumpStruct(const config::af_group_Param* record, int32_t kind, std::string* out,
                         int32_t level, const vaultrix::TextMap* annotations) {
    db_dumpMembers(record, kMembers, std::size(kMembers), kind, out, level, annotations);
}

void af_param_parseStruct(config::af_group_Param* record, int32_t kind, const std::string* text,
                          int32_t level, vaultrix::TextMap* annotations) {
    db_parseMembers(record, kMembers, std::size(kMembers), kind, text, level, annotations);
}

void af_param_structInfo(const config::af_group_Param* /*record*/, int32_t mode,
                         std::map<std::string, std::string>* names) {
    db_memberNames(kMembers, std::size(kMembers), mode, names);
}
