// The item records of libmerrow's entry points as the fuzz target builds them: every call, id,
// direction and type with its largest size, and where a record holds a host pointer, what it
// points to. The target keeps those pointers honest (a real buffer at least as large as the record
// says, or null): a host that lies about its own buffers is beyond what any library can detect.
// Everything else in a record, and every size, is left to the fuzzer.
#pragma once

#include <cstdint>

namespace fuzz_ae {

enum Call : uint8_t { kInit, kMain, kCtrl, kExt };
enum Dir : uint8_t { kIn, kOut };

// What a record's pointer field addresses.
enum Pointer : uint8_t {
    kNoPointer,
    kBlock,   // u32 byte count at `len`, pointer at `at` to that many bytes
    kGrid,    // u32 width at `len`, u32 height at `len2`, pointer at `at` to width x height i32
    kPair,    // device information pointer at `at`, gain table pointer at `at` + 8 (kept by the library)
    kShared,  // pointer at `at` to a buffer the library may keep (its size is not in the record)
    kFuncs,   // the host callback table (four function pointers) at `at`
    kPaths,   // map- and parameter-database path texts at `at` and `at` + 8
    kStats,   // four statistics descriptors from `at` (16 bytes each: u32 byte count, pointer at + 8)
};

// The platforms a record belongs to. Sensors on v7_s see the records of kV7s; every other sensor
// (v7_0, v6_s, whose main and controls take no item groups yet, or none chosen) those of kPlain.
enum View : uint8_t { kPlain = 1, kV7s = 2, kBoth = kPlain | kV7s };

struct ItemLayout {
    Call call;
    uint32_t id;
    Dir dir;
    uint32_t type;
    uint32_t max;  // largest size the receiver takes
    Pointer pointer;
    uint16_t at;
    uint16_t len;
    uint16_t len2;
    uint8_t views = kBoth;
};

inline bool seen_from(const ItemLayout& l, View view) { return (l.views & view) != 0; }

// ae_algo_init and ae_algo_main have no id; control and ext ids as in ae_algo_interface.h.
constexpr ItemLayout kItemLayouts[] = {
    {kInit, 0, kIn, 0, 12, kNoPointer, 0, 0, 0},
    {kInit, 0, kIn, 1, 1344, kNoPointer, 0, 0, 0},
    {kInit, 0, kIn, 2, 32, kFuncs, 0, 0, 0},
    {kInit, 0, kIn, 3, 72, kPaths, 40, 0, 0},

    {kMain, 0, kIn, 0, 8, kNoPointer, 0, 0, 0},
    {kMain, 0, kIn, 1, 16, kBlock, 8, 0, 0},
    {kMain, 0, kIn, 4, 16, kBlock, 8, 0, 0},
    {kMain, 0, kIn, 5, 16, kBlock, 8, 0, 0},
    {kMain, 0, kIn, 6, 16, kBlock, 8, 0, 0},
    {kMain, 0, kOut, 2, 1336, kNoPointer, 0, 0, 0},
    {kMain, 0, kOut, 3, 8, kNoPointer, 0, 0, 0},

    // AE_ALGO_CTRL_SET_VSYNC_INFO
    {kCtrl, 0, kIn, 0, 8, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 1, 36, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 2, 12, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 3, 1344, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 4, 32, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 5, 188, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 6, 1684, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 7, 16, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 8, 24, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 9, 40, kNoPointer, 0, 0, 0},
    // The API dump reads this record as {w, h, table}: built so, it is honest for both readers.
    {kCtrl, 0, kIn, 10, 16, kGrid, 8, 0, 4},
    {kCtrl, 0, kIn, 11, 8, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 12, 32, kBlock, 8, 4, 0},
    {kCtrl, 0, kIn, 13, 2096, kBlock, 2072, 2064, 0},
    {kCtrl, 0, kIn, 14, 52, kNoPointer, 0, 0, 0},
    {kCtrl, 0, kIn, 15, 4, kNoPointer, 0, 0, 0, kV7s},  // the LTM statistics interval

    // AE_ALGO_CTRL_SET_RUN_TIME_INFO
    {kCtrl, 1, kIn, 0, 32, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 1, 16, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 2, 16, kPair, 0, 0, 0},
    {kCtrl, 1, kIn, 3, 1936, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 4, 52, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 5, 80, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 6, 1960, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 7, 4, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 8, 24, kGrid, 16, 4, 8},
    {kCtrl, 1, kIn, 9, 8, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 10, 1336, kNoPointer, 0, 0, 0},
    {kCtrl, 1, kIn, 11, 8, kNoPointer, 0, 0, 0},

    // AE_ALGO_CTRL_SET_LAST_RESULT, GET_AE_INFO, GET_EXIF_DATA, DBG_INFO
    {kCtrl, 2, kIn, 0, 1352, kNoPointer, 0, 0, 0},
    {kCtrl, 2, kIn, 1, 4, kNoPointer, 0, 0, 0},
    {kCtrl, 6, kOut, 1, 1936, kNoPointer, 0, 0, 0},
    {kCtrl, 7, kOut, 1, 28680, kNoPointer, 0, 0, 0},
    {kCtrl, 16, kIn, 1, 16, kBlock, 8, 0, 0},
    {kCtrl, 16, kOut, 2, 16, kBlock, 8, 0, 0},
    {kCtrl, 16, kOut, 3, 412, kNoPointer, 0, 0, 0, kPlain},
    {kCtrl, 16, kOut, 3, 1132, kNoPointer, 0, 0, 0, kV7s},

    // AE_EXT_CTRL_GET_AAHO_CFG
    {kExt, 1, kIn, 0, 72, kPaths, 40, 0, 0},
    {kExt, 1, kIn, 1, 36, kNoPointer, 0, 0, 0},
    {kExt, 1, kOut, 2, 176, kNoPointer, 0, 0, 0},
    // AE_EXT_CTRL_GET_PARA_INFO
    {kExt, 2, kIn, 1, 72, kPaths, 40, 0, 0},
    {kExt, 2, kIn, 4, 8, kNoPointer, 0, 0, 0},
    {kExt, 2, kIn, 7, 4, kNoPointer, 0, 0, 0},
    {kExt, 2, kIn, 8, 16, kPair, 0, 0, 0},
    {kExt, 2, kIn, 9, 4, kNoPointer, 0, 0, 0},
    {kExt, 2, kOut, 2, 4, kNoPointer, 0, 0, 0},
    {kExt, 2, kOut, 3, 1936, kNoPointer, 0, 0, 0},
    {kExt, 2, kOut, 5, 16396, kNoPointer, 0, 0, 0},
    {kExt, 2, kOut, 6, 80, kNoPointer, 0, 0, 0},
    // AE_EXT_CTRL_GET_EXP_SETTING
    {kExt, 3, kIn, 0, 8, kNoPointer, 0, 0, 0},
    {kExt, 3, kIn, 1, 8, kNoPointer, 0, 0, 0},
    {kExt, 3, kIn, 2, 16, kPair, 0, 0, 0},
    {kExt, 3, kIn, 3, 4, kNoPointer, 0, 0, 0},
    {kExt, 3, kIn, 4, 1936, kNoPointer, 0, 0, 0},
    {kExt, 3, kIn, 5, 84, kNoPointer, 0, 0, 0},
    {kExt, 3, kOut, 6, 1336, kNoPointer, 0, 0, 0},
    {kExt, 3, kOut, 7, 8200, kNoPointer, 0, 0, 0},
    // AE_EXT_CTRL_SET_FUNC
    {kExt, 4, kIn, 0, 32, kFuncs, 0, 0, 0},
    // AE_EXT_CTRL_GET_MSHOT_SETTING
    {kExt, 5, kIn, 0, 8, kNoPointer, 0, 0, 0},
    {kExt, 5, kIn, 1, 72, kPaths, 40, 0, 0},
    {kExt, 5, kIn, 2, 16, kPair, 0, 0, 0},
    {kExt, 5, kIn, 3, 4, kNoPointer, 0, 0, 0},
    {kExt, 5, kIn, 4, 1604, kNoPointer, 0, 0, 0},
    {kExt, 5, kIn, 5, 16, kShared, 8, 0, 0},
    {kExt, 5, kIn, 6, 1336, kNoPointer, 0, 0, 0},
    {kExt, 5, kOut, 7, 1336, kNoPointer, 0, 0, 0},
    // AE_EXT_CTRL_GET_PIPE_INFO
    {kExt, 6, kIn, 0, 8, kNoPointer, 0, 0, 0},
    {kExt, 6, kIn, 1, 4, kNoPointer, 0, 0, 0},
    {kExt, 6, kIn, 2, 72, kPaths, 40, 0, 0},
    {kExt, 6, kIn, 3, 64, kStats, 0, 0, 0},
    {kExt, 6, kIn, 4, 1684, kNoPointer, 0, 0, 0},
    {kExt, 6, kIn, 5, 32, kBlock, 8, 4, 0},
    {kExt, 6, kIn, 6, 2096, kBlock, 2072, 2064, 0},
    {kExt, 6, kIn, 8, 1936, kNoPointer, 0, 0, 0},
    {kExt, 6, kIn, 9, 52, kNoPointer, 0, 0, 0},
    // v7_s: the statistics frame's exposure, the pipe frame's exposure, the LTM statistics interval
    {kExt, 6, kIn, 10, 1344, kNoPointer, 0, 0, 0, kV7s},
    {kExt, 6, kIn, 11, 1336, kNoPointer, 0, 0, 0, kV7s},
    {kExt, 6, kIn, 12, 4, kNoPointer, 0, 0, 0, kV7s},
    {kExt, 6, kOut, 7, 1024, kNoPointer, 0, 0, 0},
    // AE_EXT_CTRL_GET_EV_INFO
    {kExt, 7, kIn, 0, 1336, kNoPointer, 0, 0, 0},
    {kExt, 7, kOut, 1, 1336, kNoPointer, 0, 0, 0},
};

// What a call on a sensor of the view sends (kIn) or receives (kOut): the records it holds, in
// table order, and the one of a type.
struct Site {
    View view;
    Call call;
    uint32_t id;
    Dir dir;
    bool holds(const ItemLayout& l) const {
        return seen_from(l, view) && l.call == call && (call == kInit || call == kMain || l.id == id) && l.dir == dir;
    }
};

inline const ItemLayout* find_layout(const Site& site, uint32_t type) {
    for (const ItemLayout& l : kItemLayouts) {
        if (site.holds(l) && l.type == type) return &l;
    }
    return nullptr;
}

}  // namespace fuzz_ae
