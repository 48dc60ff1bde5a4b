// The auto-focus tuning record as it travels in the parameter database.
//
// A parameter set is one row of "af_group_Param": the group record config::af_group_Param, its
// 21 members end to end with nothing before, between or after them. Each member is the exact
// in-memory image of its BLOB column (every byte included, no header). The offsets are format,
// not only memory: the host's NVRAM tuning block starts with this same layout, and the focus core
// takes its pointers into either at these offsets. A member's fields belong to the focus code
// that reads it; here every member is an opaque block of its fixed size, and whoever adds fields
// must keep both size and offset. The asserts below hold them to the database's BLOBs.
//
// The members are listed once, in member order, as X(name, size in bytes, offset in bytes). The
// name is also the BLOB column's name, its position the member index of the record text, and its
// record type af_<name>_Param. Every per-member piece of the schema (record types, group fields,
// layout checks, column bindings, text members) is generated from this list.
#pragma once

#include <cstddef>
#include <cstdint>

#define AF_GROUP_MEMBERS(X)     \
    X(calitable, 184, 0)        \
    X(hbtable, 140, 184)        \
    X(hwthres, 452, 324)        \
    X(common, 256, 776)         \
    X(search, 256, 1032)        \
    X(scene0, 256, 1288)        \
    X(easytuning, 256, 1544)    \
    X(coefs, 256, 1800)         \
    X(scene1, 256, 2056)        \
    X(pl, 512, 2312)            \
    X(hb, 512, 2824)            \
    X(pd, 256, 3336)            \
    X(ld, 256, 3592)            \
    X(face, 256, 3848)          \
    X(temperr, 256, 4104)       \
    X(ze, 256, 4360)            \
    X(dual, 256, 4616)          \
    X(scene2, 256, 4872)        \
    X(lasercali, 256, 5128)     \
    X(revs, 256, 5384)          \
    X(opticalzoom, 256, 5640)

// Size of the group record: the last member's end.
inline constexpr size_t af_kGroupParamSize = 5896;
// Number of members of the group record.
inline constexpr int32_t af_kNumOfGroupMembers = 21;

// Member record types: distinct types even where sizes are equal, since each has its own
// column and its own text.
#define AF_MEMBER_TYPE(name, size, offset) \
    struct af_##name##_Param {             \
        uint8_t raw[size];                 \
    };
AF_GROUP_MEMBERS(AF_MEMBER_TYPE)
#undef AF_MEMBER_TYPE

namespace config {

// The group record, one row of the table of the same name ("af_group_Param").
struct af_group_Param {
#define AF_GROUP_FIELD(name, size, offset) af_##name##_Param name;
    AF_GROUP_MEMBERS(AF_GROUP_FIELD)
#undef AF_GROUP_FIELD
};

}  // namespace config

// Layout: each member at its size and offset, and the record exactly their sum (no tail).
#define AF_CHECK_MEMBER(name, size, offset)                                         \
    static_assert(sizeof(af_##name##_Param) == (size), "af_" #name "_Param size"); \
    static_assert(offsetof(config::af_group_Param, name) == (offset), #name " offset");
AF_GROUP_MEMBERS(AF_CHECK_MEMBER)
#undef AF_CHECK_MEMBER
#define AF_COUNT_MEMBER(name, size, offset) +1
static_assert(0 AF_GROUP_MEMBERS(AF_COUNT_MEMBER) == af_kNumOfGroupMembers, "21 members");
#undef AF_COUNT_MEMBER
static_assert(sizeof(config::af_group_Param) == af_kGroupParamSize, "af_group_Param size");
