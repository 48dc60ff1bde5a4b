// The white-balance tuning records as they travel in the parameter database.
//
// A parameter set is six group records, one row of each group table. A group record is its
// member records end to end, with nothing before, between or after them; each member is the
// exact in-memory image of its BLOB column (little-endian, every byte included, no header).
// A member's fields belong to the estimation core or the assist sub-module that reads it; until
// that code defines them, a member is an opaque block of its fixed size. Whoever adds fields must
// keep the size, and may use no field wider than 4 bytes: 26 members start at offsets that are
// multiples of 4 but not of 8 ("d65gain" at 84, "spatgain" at 436), and wider alignment would put
// gaps into the group record. The asserts below hold every size and offset to the database's
// BLOBs, in 64-bit and 32-bit builds alike.
//
// Each group's members are listed once, in member order, as X(G, name, size in bytes, offset in
// bytes), G being the group's short name. The member's name is also its BLOB column's name and
// its record type is awb_<name>_Param. Every per-member piece of the schema (record types, group
// fields, layout checks, column bindings, text members) is generated from these lists.
#pragma once

#include <cstddef>
#include <cstdint>

#define AWB_GROUPNORMAL_MEMBERS(X, G) \
    X(G, otpgain, 72, 0)              \
    X(G, tuningunitgain, 12, 72)      \
    X(G, d65gain, 12, 84)             \
    X(G, otpvalue, 96, 96)            \
    X(G, calibrate, 244, 192)         \
    X(G, spatgain, 60, 436)           \
    X(G, awbarea, 128, 496)           \
    X(G, pwb, 240, 624)               \
    X(G, cct, 40, 864)                \
    X(G, nonbayer, 76, 904)           \
    X(G, linearaao, 8, 980)           \
    X(G, prefergain, 2208, 988)       \
    X(G, spatpredictor, 72, 3196)     \
    X(G, temporalpredictor, 80, 3268) \
    X(G, noisereduce, 684, 3348)      \
    X(G, sunset, 32, 4032)            \
    X(G, subwinf, 36, 4064)           \
    X(G, subwincwf, 36, 4100)         \
    X(G, extracolor, 2496, 4136)      \
    X(G, excludecolor, 352, 6632)     \
    X(G, sky, 108, 6984)              \
    X(G, nonneutral, 84, 7092)        \
    X(G, dayprob, 736, 7176)          \
    X(G, p1, 736, 7912)               \
    X(G, convergency, 12, 8648)       \
    X(G, prefercolor, 2604, 8660)     \
    X(G, refinement, 104, 11264)      \
    X(G, statlimit, 176, 11368)       \
    X(G, facecmn, 124, 11544)         \
    X(G, facepref, 1436, 11668)       \
    X(G, faceast, 3692, 13104)        \
    X(G, statsmooth, 56, 16796)       \
    X(G, paneldamping, 112, 16852)    \
    X(G, chip, 12, 16964)             \
    X(G, pbweight, 296, 16976)        \
    X(G, oneshot, 12, 17272)          \
    X(G, mwb, 8, 17284)               \
    X(G, misc, 28, 17292)             \
    X(G, info, 32, 17320)             \
    X(G, colorsensor, 24316, 17352)   \
    X(G, weightcontrol, 952, 41668)   \
    X(G, extracolorv30, 7272, 42620)  \
    X(G, prefercolorv20, 7848, 49892)

#define AWB_GROUPHWSTAT_MEMBERS(X, G) \
    X(G, hwconfig, 88, 0)

#define AWB_GROUPAISA_MEMBERS(X, G) \
    X(G, aisanvram, 8008, 0)

#define AWB_GROUPAIMA_MEMBERS(X, G) \
    X(G, aimanvram, 4336, 0)

#define AWB_GROUPHDRWB_MEMBERS(X, G) \
    X(G, hdrconfig, 24, 0)           \
    X(G, hdrprefergain, 2208, 24)    \
    X(G, hdrspatpredictor, 36, 2232) \
    X(G, hdrdayprob, 736, 2268)      \
    X(G, hdrp1, 736, 3004)           \
    X(G, hdrblockweight, 308, 3740)  \
    X(G, hdrconfidence, 36, 4048)    \
    X(G, hdrextendywin, 16, 4084)    \
    X(G, hdrdeltadayprob, 800, 4100) \
    X(G, hdrconfidence2, 108, 4900)

#define AWB_GROUPLITE_MEMBERS(X, G)  \
    X(G, litecommon, 1796, 0)        \
    X(G, litespatpredict, 108, 1796) \
    X(G, litesmooth, 12, 1904)

// Every group in handout order: X(group short name, its member list, its size in bytes).
#define AWB_GROUPS(X)                              \
    X(groupnormal, AWB_GROUPNORMAL_MEMBERS, 57740) \
    X(grouphwstat, AWB_GROUPHWSTAT_MEMBERS, 88)    \
    X(groupaisa, AWB_GROUPAISA_MEMBERS, 8008)      \
    X(groupaima, AWB_GROUPAIMA_MEMBERS, 4336)      \
    X(grouphdrwb, AWB_GROUPHDRWB_MEMBERS, 5008)    \
    X(grouplite, AWB_GROUPLITE_MEMBERS, 1916)

// Member record types: distinct types even where sizes are equal (awb_dayprob_Param and
// awb_hdrdayprob_Param, 736 bytes each), since each has its own column and reader.
#define AWB_MEMBER_TYPE(G, name, size, offset) \
    struct awb_##name##_Param {                \
        uint8_t raw[size];                     \
    };
#define AWB_GROUP_MEMBER_TYPES(group, members, size) members(AWB_MEMBER_TYPE, group)
AWB_GROUPS(AWB_GROUP_MEMBER_TYPES)
#undef AWB_GROUP_MEMBER_TYPES
#undef AWB_MEMBER_TYPE

namespace config {

// The group records, one row of the table of the same name ("awb_groupnormal_Param", ...).
#define AWB_GROUP_FIELD(G, name, size, offset) awb_##name##_Param name;
#define AWB_GROUP_RECORD(group, members, size) \
    struct awb_##group##_Param {               \
        members(AWB_GROUP_FIELD, group)        \
    };
AWB_GROUPS(AWB_GROUP_RECORD)
#undef AWB_GROUP_RECORD
#undef AWB_GROUP_FIELD

}  // namespace config

// Layout: each member at its size and offset, and each group exactly its members' sum (no tail).
#define AWB_CHECK_MEMBER(G, name, size, offset)                                       \
    static_assert(sizeof(awb_##name##_Param) == (size), "awb_" #name "_Param size"); \
    static_assert(offsetof(config::awb_##G##_Param, name) == (offset), #name " offset");
#define AWB_CHECK_GROUP(group, members, size) \
    members(AWB_CHECK_MEMBER, group)          \
    static_assert(sizeof(config::awb_##group##_Param) == (size), "awb_" #group "_Param size");
AWB_GROUPS(AWB_CHECK_GROUP)
#undef AWB_CHECK_GROUP
#undef AWB_CHECK_MEMBER
