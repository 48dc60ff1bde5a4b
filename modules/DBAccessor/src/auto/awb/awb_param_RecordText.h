// Text form of the white-balance group records: a dump into indented text, a parse of such text
// and the list of a group's members by name (db_RecordText.h has the rules). Each group has one
// overload of each; the record argument of the member list only selects the group.
//
// Member records are opaque blocks here, so their hooks write and read nothing: a dump leaves
// its output as it was and a parse changes only the value map.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "awb_param_Records.h"
#include "vaultrix/vaultrix.h"

// The text of one member record's own fields, one level below its group.
template <class M>
void awb_param_dumpHook(const M* /*member*/, int32_t /*selector*/, std::string* /*out*/,
                        int32_t /*level*/, const vaultrix::TextMap* /*values*/) {}
template <class M>
void awb_param_parseHook(M* /*member*/, int32_t /*selector*/, const std::string* /*text*/,
                         int32_t /*level*/, vaultrix::TextMap* /*values*/) {}

#define AWB_DECLARE_TEXT_OPERATIONS(group, members, size)                                       \
    void awb_param_dumpStruct(const config::awb_##group##_Param* record, int32_t selector,      \
                              std::string* out, int32_t level, const vaultrix::TextMap* values); \
    void awb_param_parseStruct(config::awb_##group##_Param* record, int32_t selector,           \
                               const std::string* text, int32_t level,                         \
                               vaultrix::TextMap* values);                                     \
    void awb_param_memberMap(const config::awb_##group##_Param* record, int32_t kind,           \
                             std::map<std::string, std::string>* names);
AWB_GROUPS(AWB_DECLARE_TEXT_OPERATIONS)
#undef AWB_DECLARE_TEXT_OPERATIONS
