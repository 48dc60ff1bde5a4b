// The records of libtindle's controls as the fuzz target builds them: per command the largest
// input and output it reads, and where a record holds a host address, what it points to. The
// target keeps those addresses honest (a real buffer at least as large as the record says, or
// null); every other byte and every size is the fuzzer's.
#pragma once

#include <cstdint>

namespace fuzz_awb {

// What a record's address fields point to.
enum Pointer : uint8_t {
    kNone,
    kStatConf,   // a statistic configuration (340 bytes) at 0
    kDbgDst,     // the two debug blocks (7,960 and 6,236 bytes) at 0 and 8
    kSaInfo,     // the sun/sky map at 16 (two planes over the configured grid)
    kMaInfo,     // the AI map at 8
    kStatInfo,   // a statistic at 8, its row bytes at 16 (rows as configured)
    kInitRecord, // map and parameter database paths at 24 and 32
    kKept,       // a buffer the library may keep, at 0
    kDbPaths,    // map and parameter database paths at 0 and 8
    kInitOut,    // the output record at 0, the three post gains at 8, 16, 24
    kHlsBuf,     // the AAO buffer at 0 (its size at 8), the AAHO buffer at 16 (its size at 24)
    kLtm,        // the curve at 8, its value count at 16
    kFuncs,      // the five host callbacks
    kParamReq,   // the destination at 8, its size at 16
    kNvramSet,   // five NVRAM blocks at 0, 8, 16, 24, 32
    kRemap,      // the debug record at 408
    kPbStat,     // the PB statistic's destination at 0, its two counts' addresses at 8 and 16
    kCbStat,     // the block statistic's destination at 0, its capacity at 8
    kInputRec,   // a frame input record at 0, its own statistic honest as kStatInfo's
    kAifa,       // the two AI face buffers at 8 and 1,216, their sizes at 16 and 1,224
};

struct CtrlLayout {
    uint32_t in_max;
    uint32_t out_max;
    Pointer in;
    Pointer out;
};

// Indexed by command, AWB_ALGO_CTRL_UNKNOWN .. AWB_ALGO_CTRL_MAX_NUM (tindle.h).
constexpr CtrlLayout kCtrlLayouts[] = {
    /* 0 */ {0, 0, kNone, kNone},
    /* 1 SET_MODE */ {4, 0, kNone, kNone},
    /* 2 SET_STAT_CONF */ {16, 0, kStatConf, kNone},
    /* 3 SET_HDR_MODE */ {4, 0, kNone, kNone},
    /* 4 SET_FD_AREA */ {3292, 0, kNone, kNone},
    /* 5 */ {4, 0, kNone, kNone},
    /* 6 SET_PARAM */ {49720, 0, kNone, kNone},
    /* 7 */ {0, 4, kNone, kNone},
    /* 8 */ {0, 4, kNone, kNone},
    /* 9 */ {0, 28, kNone, kNone},
    /* 10 GET_PB_STAT */ {0, 24, kNone, kPbStat},
    /* 11 */ {4, 16, kNone, kNone},
    /* 12 */ {0, 224, kNone, kNone},
    /* 13 GET_DBG_INFO */ {0, 16, kNone, kDbgDst},
    /* 14 */ {0, 220, kNone, kNone},
    /* 15 */ {0, 4, kNone, kNone},
    /* 16 */ {0, 64, kNone, kNone},
    /* 17 */ {256, 12, kNone, kNone},
    /* 18 */ {4, 0, kNone, kNone},
    /* 19 SET_SA_INFO */ {64, 0, kSaInfo, kNone},
    /* 20 */ {4, 0, kNone, kNone},
    /* 21 SET_MA_INFO */ {32, 0, kMaInfo, kNone},
    /* 22 */ {0, 112, kNone, kNone},
    /* 23 */ {16, 24, kInputRec, kNone},
    /* 24 */ {0, 28, kNone, kNone},
    /* 25 */ {0, 516, kNone, kNone},
    /* 26 */ {0, 24, kNone, kNone},
    /* 27 */ {0, 28, kNone, kNone},
    /* 28 */ {12, 19528, kNone, kNone},
    /* 29 */ {0, 0, kNone, kNone},
    /* 30 */ {0, 0, kNone, kNone},
    /* 31 TEST_HLS_CONVERT */ {48, 0x20000, kStatInfo, kNone},
    /* 32 SET_EXTERNAL_FUNCTION */ {40, 0, kFuncs, kNone},
    /* 33 SET_STAT_INFO */ {48, 0, kStatInfo, kNone},
    /* 34 */ {8, 0, kNone, kNone},
    /* 35 */ {16, 0, kNone, kNone},
    /* 36 */ {16, 0, kNone, kNone},
    /* 37 */ {4, 0, kNone, kNone},
    /* 38 */ {60, 0, kNone, kNone},
    /* 39 INIT */ {40, 0, kInitRecord, kNone},
    /* 40 */ {28, 0, kNone, kNone},
    /* 41 SET_PIPELINE_INFO */ {12, 0, kKept, kNone},
    /* 42 */ {76, 0, kNone, kNone},
    /* 43 SET_TUNE_PARAM */ {40, 0, kNvramSet, kNone},
    /* 44 SET_DB_PATH */ {16, 0, kDbPaths, kNone},
    /* 45 */ {52, 12, kNone, kNone},
    /* 46 */ {6, 0, kNone, kNone},
    /* 47 */ {0, 36, kNone, kNone},
    /* 48 INIT_DONE */ {0, 32, kNone, kInitOut},
    /* 49 GET_PARAM */ {0, 24, kNone, kParamReq},
    /* 50 */ {0, 340, kNone, kNone},
    /* 51 */ {0, 20, kNone, kNone},
    /* 52 GET_CB_STAT */ {0, 24, kNone, kCbStat},
    /* 53 */ {0, 4, kNone, kNone},
    /* 54 SET_HLS_BUF */ {72, 0, kHlsBuf, kNone},
    /* 55 SET_LTM_INFO */ {32, 0, kLtm, kNone},
    /* 56 */ {0, 184, kNone, kNone},
    /* 57 */ {8, 12, kNone, kNone},
    /* 58 GET_HDR_CB_STAT */ {0, 8, kNone, kKept},
    /* 59 */ {0, 4, kNone, kNone},
    /* 60 */ {0, 16, kNone, kNone},
    /* 61 */ {0, 4, kNone, kNone},
    /* 62 */ {4, 0, kNone, kNone},
    /* 63 */ {0, 0, kNone, kNone},
    /* 64 */ {4528, 0, kAifa, kNone},
    /* 65 */ {12, 1048, kNone, kNone},
    /* 66 */ {8, 8, kNone, kNone},
    /* 67 */ {0, 0, kNone, kNone},
    /* 68 */ {4, 0, kNone, kNone},
    /* 69 */ {0, 0, kNone, kNone},
    /* 70 */ {0, 0, kNone, kNone},
    /* 71 */ {8, 12, kNone, kNone},
    /* 72 */ {0, 0, kNone, kNone},
    /* 73 */ {0, 0, kNone, kNone},
    /* 74 */ {0, 0, kNone, kNone},
    /* 75 */ {0, 4, kNone, kNone},
    /* 76 REMAP_HDRWB_OUTPUT */ {416, 400, kRemap, kNone},
    /* 77 */ {0, 4, kNone, kNone},
    /* 78 */ {0, 0, kNone, kNone},
};
constexpr uint32_t kCtrlCommands = sizeof kCtrlLayouts / sizeof kCtrlLayouts[0];

}  // namespace fuzz_awb
