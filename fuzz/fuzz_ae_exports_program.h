// The encoding of the exports target's inputs: the choices it reads, in the order it reads them,
// shared by the target (fuzz_ae_exports.cpp) and the seed writer (fuzz_seeds.cpp).
//
//   input    := call* (at most kMaxCalls)
//   call     := op (below kOpCount), then by op:
//               property: name (pick), value (below kPropertyValueCount + 2: a listed value,
//                         unset, or a text)
//               init:     sensor, group(init, in)
//               main:     sensor, group(main, in), group(main, out)
//               ctrl:     sensor, id (pick), input (single item for ids 11 and 14, else group),
//                         group(ctrl, out)
//               ext:      sensor, id (pick), input (single item for id 0, else group), group(ext, out)
//               reset:    sensor
//               (item types and record sizes are those of the sensor's platform as the program
//               tracks it: the last honest selection, ctrl id 14 or ext id 0, that succeeded)
//   group    := arg size, null (below 16 == 0), count (below kMaxItems + 1),
//               items null (below 16 == 0, when count > 0), item*;
//               an init group of the v6_s record's size is that record instead: its bytes, the
//               init mode (below 2 == 0: full), then for each of its four addresses (tables,
//               gain list, tuning record) null (below 8 == 0) or a host buffer, and for the tuning
//               record zeros (below 2 == 0) or bytes
//   item     := type, size, no data (below 10 == 0), record fill, pointer fields
//   block    := byte count, fill, and for a statistics-sized block a grid choice (below
//               kGridChoices), then when not kept its width and height less one (below 128 each),
//               then when the choice byte's top bit is set a scene (fuzz_ae_scene.h)
//   v6_s statistics buffer (main): null (below 8 == 0), then its first bytes (at most 64), and
//               when the null choice byte's top bit is set, those bytes are a scene's levels and
//               its description follows
#pragma once

#include <cstdint>

#include "ae_stat_layout.h"

namespace fuzz_ae {

constexpr int kMaxCalls = 64;
constexpr uint32_t kMaxItems = 6;
constexpr uint32_t kMaxPatches = 3;

// In a list of values: read a u32 from the input instead.
constexpr uint32_t kFromInput = 0xA5A5A5A5u;

enum : uint32_t { kOpProperty, kOpInit, kOpMain, kOpCtrl, kOpExt, kOpReset, kOpCount };

enum : uint32_t { kFillZero, kFillHead, kFillWord, kFillInput, kFillModes };

// Declared item sizes; every other choice up to twice kSizeChoices is the record's own size.
enum : uint32_t {
    kSizeZero,
    kSizeBelow,
    kSizeOneLess,
    kSizeOneMore,
    kSizeWords,
    kSizeAbove,
    kSizeAny,
    kSizeChoices
};

enum : uint32_t { kPathsTuning, kPathsNone, kPathsEmpty, kPathsMissing, kPathsMapOnly, kPathChoices };

constexpr uint32_t kSensors[] = {0, 1, 2, 3, 0, 1, 9, 10, 12, 0x1000, 0xFFFFFFFFu, kFromInput};
constexpr uint32_t kCtrlIds[] = {0, 1, 2, 6, 7, 11, 14, 16, 0, 1, 14, 3, kFromInput};
constexpr uint32_t kExtIds[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 4, 8, kFromInput};
constexpr uint32_t kWords[] = {0, 1, 2, 1000, 1024, 4096, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, kFromInput};
// Buffers behind records: the statistics buffer whole and one byte short among them.
constexpr uint32_t kBlockSizes[] = {32768, 32769, 515880, 516000, 600000, AE_STAT_BUFFER_SIZE, AE_STAT_BUFFER_SIZE - 1};
// A statistics-sized buffer's AAO grid: below kGridKeep keeps the fill's bytes, else 1..128 a side.
constexpr uint32_t kGridKeep = 1;
constexpr uint32_t kGridChoices = 4;
constexpr uint32_t kArgSizes[] = {0, 8, 12, 15, 17, 24, 32, 488};  // 488: the v6_s init record
constexpr uint32_t kCallbackItemSizes[] = {255, 257, 32, 0, 4, 4096};
constexpr uint32_t kPlatformItemSizes[] = {0, 1, 2, 3, 8};
constexpr uint32_t kPlatforms[] = {1, 1, 1, 0, 2, 3, 7, 0xFFFFFFFFu, kFromInput};

constexpr const char* kPropertyNames[] = {
    "vendor.debug.ae.platform",        "vendor.debug.ae.if.dump.enable", "vendor.debug.ae.log.enable",
    "vendor.debug.ae.log.level",       "vendor.debug.ae_alg.log.level",  "vendor.debug.ae.logi.enable",
    "vendor.autotesttool.enable",      "vendor.debug.ae.perf.enable",    "vendor.debug.ae.dump.enable",
    "vendor.debug.ae.sub_sample",      "vendor.debug.ae.cache.enable",   "vendor.debug.ae.cache.stable_thd",
    "vendor.debug.ae.cache.skip_thd",  "vendor.debug.ae.cache.ratio_thd", "vendor.debug.ae.lock",
    "vendor.debug.ae.oneshot.enable",  "vendor.debug.ae.pline.table.log", "vendor.debug.ae.iris",
    "vendor.debug.ae.meter_switch",    "vendor.debug.ae.rcfg_ev_thd_h",  "vendor.debug.ae.rcfg_ev_thd_l",
    "vendor.debug.ae.enable.0",        "vendor.debug.ae.input.0",        "vendor.debug.ae.enable.1",
    "vendor.debug.ae.input.1",         "vendor.debug.ae.freeze",
};
constexpr const char* kPropertyValues[] = {
    "0", "1", "2", "3", "4", "7", "-1", "-3", "4097", "100", "2147483647", "99999999999", "abc",
    "4 1 2 3 4 5 6 7 8 9", "3 0", "",
};
constexpr uint32_t kPropertyValueCount = sizeof kPropertyValues / sizeof kPropertyValues[0];

}  // namespace fuzz_ae
