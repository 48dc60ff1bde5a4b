// The encoding of the white-balance exports target's inputs: the choices it reads, in the order it
// reads them, shared by the target (fuzz_awb_exports.cpp) and the seed writer (fuzz_seeds.cpp).
// Record fills, declared sizes and value lists are those of the libmerrow target
// (fuzz_ae_host.h, fuzz_ae_exports_program.h).
//
//   input    := call* (at most kAwbMaxCalls)
//   call     := op (below kAwbOpCount), then by op:
//               property: name (pick), value (below kPropertyValueCount + 2: a listed value,
//                         unset, or a text)
//               create, destroy: sensor
//               init:     sensor, input null (below 16 == 0), else base (below kInitBases), grid
//                         choice for the neutral base (pick kAwbGrids), patches (below
//                         kAwbMaxInitPatches + 1: word index, word), mode (pick), callback mask
//                         byte; output null (below 16 == 0), else a mask byte of its four buffers
//               main:     sensor, input null (below 16 == 0), else record fill, statistic;
//                         output null (below 16 == 0)
//               ctrl:     sensor, command (byte < 240: byte % 80, else a u32), then side(in),
//                         side(out) as the command's record layouts say
//               stat_ext: statistic, value (pick), width and height (pick each)
//               dbg_ctrl: sensor, item (pick), side(in), side(out)
//   side     := declared size (pick_size over the record's size), no data (below 10 == 0), fill,
//               the record's pointer fields (fuzz_awb_exports.cpp, place_pointers)
//   statistic:= source (below kStatSources): none, a scene (below 2 x kAwbScenes: on the scene
//               grid, then on the small grid), a fill of the
//               configured rows; then line bytes (below kLineChoices), fitted to the buffer
#pragma once

#include <cstdint>

#include "fuzz_ae_exports_program.h"

namespace fuzz_awb {

using fuzz_ae::kFromInput;

constexpr int kAwbMaxCalls = 48;
constexpr uint32_t kAwbMaxInitPatches = 6;

enum : uint32_t {
    kAwbOpProperty,
    kAwbOpCreate,
    kAwbOpDestroy,
    kAwbOpInit,
    kAwbOpMain,
    kAwbOpCtrl,
    kAwbOpStatExt,
    kAwbOpDbgCtrl,
    kAwbOpCount
};

// The init input's starting bytes: the neutral tuning's NVRAM block and statistic configuration,
// zeros, or the input's bytes.
enum : uint32_t { kInitNeutral, kInitZero, kInitFill, kInitBases };

// The statistic behind a main call, the statistic-information control and the block copy.
enum : uint32_t { kStatNone, kStatScene, kStatFill, kStatSources };
// The line bytes of a statistic: the configured row of 32-byte blocks, of 8-byte blocks, or any.
enum : uint32_t { kLine32, kLine8, kLineAny, kLineChoices };

// Scenes rendered by the scene model on the neutral tuning's grid: daylight, tungsten, fluorescent.
constexpr uint32_t kAwbScenes = 3;
constexpr int32_t kAwbSceneGridX = 120;
constexpr int32_t kAwbSceneGridY = 90;
// The scenes' first 24 rows of 32 blocks, patches included: statistics that cost a frame little.
constexpr int32_t kAwbSmallGridX = 32;
constexpr int32_t kAwbSmallGridY = 24;

// The host's statistic buffer: large enough for every configured grid the fuzzer fits to it.
constexpr uint32_t kAwbStatBytes = 4u << 20;
// Assist maps (the sun/sky map is two planes of one byte per block).
constexpr uint32_t kAwbMapBytes = 1u << 20;

constexpr uint32_t kAwbSensors[] = {0, 1, 0, 1, 2, 19, 20, 0xFFFFFFFFu, kFromInput};
// 1 automatic, 2 to 10 manual (10 the manual light areas).
constexpr uint32_t kAwbModes[] = {1, 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFFFFFFFFu, kFromInput};
// Neutral statistic grids: the scene's, a small one, one below the opt buffer's minimum, a large one.
constexpr uint32_t kAwbGrids[][2] = {{120, 90}, {32, 24}, {8, 6}, {240, 180}};
constexpr uint32_t kAwbStatExtValues[] = {0, 1, 4096, 0x7FFFFFFFu, kFromInput};
constexpr int32_t kAwbStatExtSides[] = {0, 1, 2, 16, 120, 90, 256, -1, INT32_MIN};
// The parameter sets' sizes of the parameter query.
constexpr uint32_t kAwbParamSizes[] = {128, 16, 88, 12, 64, 24, 2484, 4, 6280, 708, 1440, 3520};
constexpr uint32_t kAwbDbgItems[] = {0x10001, 0x10002, 0x10003, 0x10004, 0x10001, 0, kFromInput};

constexpr const char* kAwbPropertyNames[] = {
    "vendor.debug.awb.log.type",        "vendor.debug.awb_alg.log.level", "vendor.debug.awb.dumpif",
    "vendor.debug.awb.enable.0",        "vendor.debug.awb.input.0",       "vendor.debug.awb.enable.1",
    "vendor.debug.awb.input.1",         "vendor.debug.awb.option",        "vendor.debug.awb.cache.disable",
    "vendor.debug.awb.cache.log.level", "vendor.debug.awb.sa.mode",       "vendor.debug.awb.sa.log.level",
    "vendor.debug.awb.cs.mode",         "vendor.debug.awb.cs.log.level",  "vendor.debug.awb.rwb",
    "vendor.debug.awb.perframe.prop_check", "vendor.debug.awb.vgamma.en", "vendor.debug.awb.vgamma.ct",
    "vendor.debug.awb.vgamma.tp",       "vendor.autotesttool.enable",     "vendor.debug.awb.hdrwb.disable",
    "vendor.awb.debug.ut.verify",       "vendor.debug.faceawb.assist.force_enable",
    "vendor.debug.faceawb.pref.force_disable", "vendor.debug.avoidfacearea.force_enable",
    "vendor.debug.aiawb.ga.type",       "vendor.debug.awb.fpsctrl.mgr.disable", "vendor.debug.awb.enable",
};
// Camera-debug command lines for the input properties.
constexpr const char* kAwbPropertyValues[] = {
    "0", "1", "2", "3", "-1", "4097", "2147483647", "abc", "", "5 1 1", "5 36 2 3", "4 17 3", "3 0 1", "3 5 1",
    "3 99 1", "5 -1 2 9", "4",
};
constexpr uint32_t kAwbPropertyValueCount = sizeof kAwbPropertyValues / sizeof kAwbPropertyValues[0];

}  // namespace fuzz_awb
