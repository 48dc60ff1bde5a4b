// The encoding of the auto-focus exports target's inputs: the choices it reads, in the order it
// reads them, shared by the target (fuzz_af_exports.cpp) and the seed writer (fuzz_seeds.cpp).
//
//   input    := call* (at most kAfMaxCalls)
//   call     := op (below kAfOpCount), then by op:
//               property:  name (below kAfPropertyNameCount), value (below kAfPropertyValueCount
//                          + 2: a listed value, unset, or a text of at most 16 characters)
//               init:      device, param present (below 8 != 0), in_size (pick kAfParamSizes),
//                          items (below 3), for each item: data present (below 8 != 0), size
//                          (pick kAfCreateSizes), 24 record bytes, map and parameter path (below
//                          kAfPathChoices each); out_size present (below 2)
//               finalize:  device, out_size present (below 2)
//               process:   device, command (byte < 240: byte % 48, else a u32), then the param:
//                          AF_SET_EXTERNAL_FUNCTION_SET: size (pick kAfRawSizes), callback mask byte
//                          AF_PROCESS_BATCH: size (pick kAfParamSizes), items (below 4), for each
//                          item: command (pick kAfBatchCommands), its param as a command's (a
//                          batch inside the batch: `list`)
//                          other raw commands: size (below 64), bytes
//                          every other command: list
//               callbacks: mask byte (AF_SET_EXTERNAL_FUNCTION_SET with a whole table)
//               table:     device, command (byte < 250: byte % AF_COMMAND_COUNT, else byte), then
//                          the command's items as the command table (af_command_table.h) defines
//                          them: AF_PROCESS_BATCH and AF_SET_EXTERNAL_FUNCTION_SET as in process;
//                          another raw command's param is one `sized` buffer; otherwise param
//                          present (below 8 != 0), count (AF_EVERY_ITEM: below 7; else the
//                          defined count plus below 3, minus 1), each item `sized` (beyond the
//                          table: its size 64 as the defined size; AF_GET_DGB_INFO's buffers
//                          around kAfDebugListBytes, the others around kAfDebugStreamRoom); a
//                          tuning query item also reads its type (pick kAfTuningTypes)
//               tuning:    device, command (below 3: AF_INIT_V2, AF_SET_NVRAM_DATA,
//                          AF_SET_PARAM_MAP_KEY_ORG), then for AF_INIT_V2: item mask byte (bit i:
//                          item i given), the init record (`words` over the builder's record),
//                          the NVRAM block (`words` over the builder's block), hardware fill byte;
//                          for AF_SET_NVRAM_DATA: the block (`words`); for
//                          AF_SET_PARAM_MAP_KEY_ORG: size (below 41), nine key ids (below 4 each)
//               frame:     device, kind (below kAfFrameChoices), then by kind:
//                          command: which (below 5: AF_TRIGGER .. AF_SET_MODE); AF_SET_MODE: mode
//                          (below kAfFrameModes: 0..12, the last reads a u32), an empty list when
//                          the mode is 12
//                          setup: generation (below 2: AF_SETUP_AFO_V2, AF_SETUP_AFO), `words`
//                          over the record (a 4000 x 3000 geometry); for V2: item mask byte (bit i:
//                          item i of 2..4 given), list A count (pick kAfFrameListCounts), its kind
//                          byte (every window's), list B count (pick), the record's slot count
//                          (below 16)
//                          handle: `words` over a still frame's input, output size (pick
//                          kAfFrameOutSizes), item mask byte (bit i: item i + 1 given)
//                          pd: generation (below 2: AF_GET_PD_BLOCKS_V2, AF_GET_PD_BLOCKS); V2:
//                          `words` over a request of three windows; V1: windows (below 41; 0: a
//                          sizeless item 0), count (u32), a window's width byte (0: width 0),
//                          item 4 size (pick kAfFramePdOutSizes), item 5 size (pick
//                          kAfFramePdCountSizes), items 6 and 7 given (below 4: bits)
//                          afo: command (below 3: AF_SETUP_AFO_V2 with the buffer as item 1,
//                          AF_DO_FULL_AFO after a set-up without one, AF_DO_BANK_AFO bank by bank
//                          after it), blocks across (below kAfAfoMaxX, plus 1), rows (below
//                          kAfAfoMaxY, plus 1), stride beyond the row (below 4), AF mode (below 4),
//                          block bytes (pick kAfAfoBlockBytes), set-up mode word (below 8), banks
//                          rendered (below 2: all, one short), the size stated (below 3: the
//                          buffer's, one byte less, 0), a value seed byte
//                          hwconfig: generation (below 2: AF_INIT_HW_CONFIG_V2, AF_INIT_HW_CONFIG);
//                          V2: `words` over the 32-byte request (AFO version 2), `words` over
//                          the host's configuration (af_tuning::hwConfig: a 2,000 x 1,500
//                          image, a centred region, 16 x 16 blocks); V1: `words` over the
//                          1,720-byte input holding the same configuration
//                          spot: centre x (below 128), centre y (below 96), radius (below
//                          kAfSpotMaxRadius), background level byte (its low 6 bits), defocus
//                          (below kAfSpotMaxDefocus); AF_SETUP_AFO_V2 with the buffer as item 1
//               sync:      two devices (`device` each), steps (below kAfSyncMaxSteps), for each:
//                          which of the two (below 2), command (pick kAfSyncCommands), then by
//                          command: AF_SET_SYNC_MANUAL_MODE: mode (pick kAfSyncModes);
//                          AF_SET_OTP_INFO: size (pick kAfSyncOtpSizes), Qty (below kAfSyncQty),
//                          `words` over the 68-byte calibration; the record commands: the mode
//                          word at +16 (pick kAfSyncModeWords), `words` over the record, and for
//                          AF_GET_SYNC_IO the result item given (below 2), for AF_SYNC_AF the flag
//                          (below 3: 0, 1, a u32). One record goes from step to step, as the host
//                          carries it from one camera to the other.
//               pdlists:   device, set-up mode word (below 16), frames (below kAfPdListFrames,
//                          plus 1), for each frame: for list A then list B: given (below 2),
//                          valid (below 2), count (pick kAfPdListCounts), kind byte (below 13:
//                          every window's; else window i's is (i + byte) % 13), source id (pick
//                          kAfPdListSources), a value seed byte (DACs, confidences, saturations,
//                          curve ranges and PD values of the windows), `words` over the list; the
//                          frame step (below 3: +1, the same number, 9998 then on); then
//                          AF_SETUP_AFO_V2 with the lists as items 2 and 3 and AF_HANDLE_V2 on a
//                          still frame
//               v1cus:     device, "vendor.debug.af.cus_algo" (below 2), "vendor.debug.af.dumpif"
//                          (below 3), "vendor.debug.af.dumpif_dev" (below 3: unset, the device,
//                          the next id), log level (below 3), then af_Init of the device (no
//                          param), steps (below kAfV1CusMaxSteps), for each: command (pick
//                          kAfV1CusCommands), output item (below kAfV1CusOutChoices: defined size,
//                          1,000 bytes, size 0, absent), then by command: AF_INIT `words` over the
//                          builders' record as the first generation's; AF_HANDLE `words` over a
//                          still frame as the first generation's, AE stable (below 2);
//                          AF_SETUP_AFO `words` over a set-up record (a 4000 x 3000 geometry);
//                          AF_DO_FULL_AFO and AF_CUSTOMER_PARSE_HW_STATS: buffer size (pick
//                          kAfV1CusAfoSizes, stated with AF_SET_AFO_BUFFER_SIZE first), a fill
//                          byte, then for the parse `words` over its input (the buffer's
//                          address kept); AF_INIT_HW_CONFIG and AF_CUSTOMER_INIT_HW_CONFIG `words`
//                          over the 1,720-byte input; AF_GET_HW_CONFIG and
//                          AF_CUSTOMER_TARANS_HW_CONFIG `words` over the 52-byte request;
//                          AF_CUSTOMER_HANDLE `words` over the input (the statistics address
//                          kept), statistics given (below 2), `words` over the statistics' first
//                          kAfV1CusStatsWords words; AF_SET_MODE mode (below 13)
//               aiseg:     device, frames (below kAfAisegFrames, plus 1), face given (below 2),
//                          then per frame: source (below 2: item 3, item 5); item 3: size (pick
//                          kAfAisegSizes), orientation (pick kAfAisegOrientations); item 5: valid
//                          (below 2), size (pick kAfAisegSizes; both map buffers that long),
//                          cells (below 3: 128 x 96, 96 x 128, 120 x 90), portrait map given
//                          (below 2); then the sequence step (below 2: the same, the next), label
//                          byte, probability byte, pattern (below kAfAisegPatterns: every cell,
//                          the upper half, a body block below a face, every other cell), LV (pick
//                          kAfAisegLvs); AF_SETUP_AFO_V2 (the face as item 0's when given),
//                          AF_HANDLE_V2 with the map (a 4000 x 3000 sensor output) and
//                          AF_GET_PD_BLOCKS_V2 asking for the face's windows
//               depthmap:  device, frames (below kAfMdFrames, plus 1), for each frame: list A (as
//                          the pdlists op's list), the depth-map record: slot count (pick
//                          kAfMdSlotCounts), slot PD indexes (below kAfMdIndexChoices: window k of
//                          the list, beyond the list, a u32 each), a value seed byte (Fg and Bg),
//                          grid columns and rows (pick kAfMdGrids each), the mask fill byte, the
//                          slot valid mask byte (bit k: slot k), the first record's word 10 (u32);
//                          the tracker: external (below 2), updated (below 3: 0, 1, a u32),
//                          rectangle valid (below 2), stability (below 1001), position (below
//                          1100), confidence (below 101), AF_TRIGGER first (below 2); then
//                          AF_SETUP_AFO_V2 with the list as item 2 and the record as item 4, and
//                          AF_HANDLE_V2 on a still frame with the tracker's words
//               channel:   device, lines (below kAfChannelLines, plus 1), for each line: the
//                          command id (pick kAfChannelIds), value count (below kAfChannelMaxValues
//                          + 1: up to one more than a line holds), each value (pick
//                          kAfChannelValues), a tail (below 3: none, a word that is no integer, a
//                          number beyond the int32 range); the device's channel enabled
//                          ("vendor.debug.af.enable.<device>", read by a later af_Init), the line
//                          written to its input property, and one still frame (AF_HANDLE_V2) that
//                          serves it
//               afoscene:  device, a scene (fuzz_ae::read_scene with kAfSceneHead levels), the
//                          declared grid: blocks across and rows (pick kAfSceneBlocks each),
//                          stride beyond the row (pick kAfSceneStrides), block bytes (pick
//                          kAfSceneBlockBytes), AF mode (below 3), version 3 blocks (below 2),
//                          frames (below kAfSceneFrames, plus 1), the sharpest lens position
//                          (below 1024); each frame renders the scene at the lens position the
//                          device last asked for on a grid the buffer truly holds (the declared
//                          one when it is 1..kAfSceneMaxX x 1..kAfSceneMaxY with a stride at
//                          least its row, else 16 x 12), hands it over with AF_SETUP_AFO_V2
//                          (the buffer's exact size) and runs AF_HANDLE_V2 on a still frame
//               loop:      device, init (below 2; 1: AF_INIT_V2 with the builders' record and
//                          block, the single-AF loops' search tuning and `words` over the block),
//                          mode (below 13, AF_SET_MODE), scene (below kAfLoopScenes), sharpest
//                          position (pick kAfLoopSharpest), lens lag (below kAfLoopLags frames),
//                          lens speed (pick kAfLoopSpeeds, DAC a frame), face (below 3: none, still,
//                          moving), PD list A (below 3: none, one window, a 3 x 3 grid), the PD
//                          windows' kind (pick kAfLoopPdKinds), confidence byte, PD error (pick
//                          kAfLoopPdErrors), LV (pick kAfLoopLvs), ISO (pick kAfLoopIsos), touch
//                          mark (below 2), trigger (below 4: none, before frame 0, 2, 6), frames
//                          (below kAfLoopFrames, plus 1), scene move (below 2: the sharpest
//                          position moves to kAfLoopSharpest[0] half way, or [3] from there, and
//                          AE settles for three frames); each frame renders the
//                          scene at the lens's true position, hands it over with AF_SETUP_AFO_V2
//                          (the face in item 0, the PD list as item 2), asks for the PD windows
//                          and the face's (AF_GET_PD_BLOCKS_V2) and runs AF_HANDLE_V2 with
//                          the position the lens reports `lag` frames late; the lens then moves
//                          towards the position the device asked for by at most its speed
//   words    := count (below 9), for each: word index (below the record's words), u32 value
//   sized    := size (below kAfSizeChoices: the defined size, one less, one more, 0, -1, half,
//               a u32 below 8192, 64 more, or a u32 below 2,000,000), data present (below 8 != 0),
//               fill byte
//   device   := below 24: 0..21, or 22 and 23 read a u32
//   list     := present (below 8 != 0), param size (pick kAfParamSizes), items (below 6), for each:
//               id byte, size (pick kAfItemSizes), data present (below 8 != 0), 16 head bytes
#pragma once

#include <cstdint>

#include "af_process_items.h"

namespace fuzz_af {

constexpr int kAfMaxCalls = 160;

enum : uint32_t {
    kAfOpProperty,
    kAfOpInit,
    kAfOpFinalize,
    kAfOpProcess,
    kAfOpCallbacks,
    kAfOpTable,
    kAfOpTuning,
    kAfOpFrame,
    kAfOpSync,
    kAfOpPdLists,
    kAfOpV1Cus,
    kAfOpAiseg,
    kAfOpDepthMap,
    kAfOpChannel,
    kAfOpAfoScene,
    kAfOpLoop,
    kAfOpCount
};


// The tuning op's commands, and what it writes over the builders' records.
enum : uint32_t { kAfTuningInit, kAfTuningNvram, kAfTuningKey, kAfTuningChoices };
constexpr uint32_t kAfTuningMaxWords = 32;
constexpr uint32_t kAfTuningKeySizes = 41;
constexpr uint32_t kAfTuningKeyIds = 4;

// The sizes of a `sized` item, around the size the command table defines.
enum : uint32_t {
    kAfSizeDefined,
    kAfSizeLess,
    kAfSizeMore,
    kAfSizeZero,
    kAfSizeNegative,
    kAfSizeHalf,
    kAfSizeSmall,
    kAfSizeMuchMore,
    kAfSizeLarge,
    kAfSizeChoices
};
// AF_GET_DGB_INFO's buffers state no size in the table: its first is sized around the whole
// list (2,048 entries of 8 bytes), the others around the room a fresh device's packed block needs
// (a 76-byte stream and 4 bytes more for the longest header).
constexpr int32_t kAfDebugListBytes = 16384;
constexpr int32_t kAfDebugStreamRoom = 80;
// Query types of AF_GET_TUNING_PARAM: every served one and some not served.
constexpr uint32_t kAfTuningTypes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 0, 6, 18, 0xFFFFFFFFu};

// Device choices: 0..21 directly, the rest any id.
constexpr uint32_t kAfDeviceChoices = 24;
constexpr uint32_t kAfDirectDevices = 22;

// In a list of values: read a u32 from the input instead.
constexpr int32_t kAfFromInput = INT32_MIN + 0x5A5A;

constexpr int32_t kAfParamSizes[] = {16, 16, 24, 15, 12, 8, 4, 0, -1};
constexpr int32_t kAfCreateSizes[] = {24, 24, 20, 19, 16, 12, 8, 4, 0, -1, 4096};
constexpr int32_t kAfRawSizes[] = {32, 32, 24, 16, 12, 8, 4, 0, -1, 64};
constexpr int32_t kAfItemSizes[] = {0, 4, 16, 20, 24, 36, 40, 64, 200, 216, 348, 384, 408, 440, 616, 1888, 6408, -1,
                                    kAfFromInput};
constexpr uint32_t kAfBatchCommands[] = {0, 2, 3, 23, 45, 40, 42, 47};

// Paths of af_Init's create record: none, the fixed tuning, empty texts, a missing file.
enum : uint32_t { kAfPathNone, kAfPathTuning, kAfPathEmpty, kAfPathMissing, kAfPathChoices };

constexpr const char* kAfPropertyNames[] = {
    "vendor.debug.af.log.enable",  "vendor.debug.af.disable_module", "vendor.debug.af.log.type",
    "vendor.debug.af.laser_input", "vendor.debug.af.systrace",       "vendor.debug.af.enable",
    "vendor.debug.af_alg.log.level", "vendor.autotesttool.enable",   "vendor.debug.af.dyn.history.enable",
    "vendor.debug.af.log_off_cam", "vendor.debug.af.plnvram",         "vendor.debug.af.hbnvram",
    "vendor.debug.af.enable.0",    "vendor.debug.af.Lock",          "vendor.debug.af.logstat",
    "vendor.debug.afsync.mode",    "vendor.debug.afsync.OFF",
    // The hardware calibration's per-frame slot properties (read while "vendor.debug.af.enable" is set).
    "vendor.debug.afcalib.ScanMode", "vendor.debug.afcalib.trig",    "vendor.debug.af.setHwSGG",
    "vendor.debug.afcalib.Interval", "vendor.debug.afcalib.Range",
    // The full scan's slot properties: its mode, the window grid (dual PD, columns, rows, auto
    // start), the local scan's range and the scan step.
    "vendor.debug.af.localfullscan", "vendor.debug.af.localfullscan.dual", "vendor.debug.af.localfullscan.width",
    "vendor.debug.af.localfullscan.height", "vendor.debug.af.localfullscan.auto", "vendor.debug.af.localfullscan.Range",
    "vendor.debug.af.fullscan.step",
    // The other per-frame slot properties (read while "vendor.debug.af.enable" is set), slot order.
    "vendor.debug.af.aiseg", "vendor.debug.af.BackJumpR0", "vendor.debug.af.BackJumpX0",
    "vendor.debug.af.lens.pushDac", "vendor.debug.af.lens.pushTrig", "vendor.debug.af.ContiFS",
    "vendor.debug.af.lens.disable", "vendor.debug.af.lens.position", "vendor.debug.af.setFilter",
    "vendor.debug.afcalib.MinThr", "vendor.debug.isd.collect", "vendor.debug.af.frame",
    "vendor.debug.af.FrameInterval", "vendor.debug.af.LTCCaliDist", "vendor.debug.af.LTCtuning1",
    "vendor.debug.af.LTCtuning2", "vendor.debug.af.lens.control", "vendor.debug.af.lens.master",
    "vendor.debug.af.lens.slave", "vendor.debug.af.iscen.plscene", "vendor.debug.af.isap.plscene",
    "vendor.debug.af.is.plscene.enable", "vendor.debug.af.setinf", "vendor.debug.af.setAFTblPos",
    "vendor.debug.af.setTargetPos", "vendor.debug.af.AlgoState", "vendor.debug.af.ShowItem",
    "vendor.debug.af.zeccalib", "vendor.debug.af.zoom_manual", "vendor.debug.af.zoom_manualaf",
    "vendor.debug.af.zoom_target_factor", "vendor.debug.af.zoom_smoothlevel", "vendor.debug.af.zoomtrack.mode",
    // The customer remap and the API dump (which only logs), read by af_Init and af_Finalize.
    "vendor.debug.af.cus_algo", "vendor.debug.af.dumpif", "vendor.debug.af.dumpif_dev",
    // Cached switches read by the set-up and the frames: the lens temperature compensation, the
    // hybrid and PD switches, the one-shot scene check, the motor, the dumps.
    "vendor.debug.af.LTC.Bias", "vendor.debug.af.LTC.CaliTime", "vendor.debug.af.LTC.Mode",
    "vendor.debug.af.LTC.OFF", "vendor.debug.af.LTC.Reset", "vendor.debug.hybrid.mode",
    "vendor.debug.pdoffset.enable", "vendor.debug.af.pdsubidx", "vendor.debug.af.scalable_pd",
    "vendor.debug.af.md3x3", "vendor.debug.af.nxn_roi", "vendor.debug.af.assist_roi",
    "vendor.debug.af.fdnvram", "vendor.debug.af.hbnvram2", "vendor.debug.af.lensmovetime",
    "vendor.debug.af.mdchgcnt", "vendor.debug.af.mdchgcntfd", "vendor.debug.af.oneshot.en",
    "vendor.debug.af.oneshot.num", "vendor.debug.af.stat.area", "vendor.debug.af_motor.disable",
    "vendor.debug.FscFrmDelay", "vendor.debug.af.dumpdata", "vendor.debug.af.log_off_dev",
    "vendor.debug.pd_verify_flow.search_dump.enable",
};
constexpr uint32_t kAfPropertyNameCount = sizeof kAfPropertyNames / sizeof kAfPropertyNames[0];
constexpr const char* kAfPropertyValues[] = {"0", "1", "2", "3", "27", "31", "-1", "2147483647", "99999999999", "abc", ""};
constexpr uint32_t kAfPropertyValueCount = sizeof kAfPropertyValues / sizeof kAfPropertyValues[0];

// The frame op: the focus commands, the statistics set-up, the frame and the PD block requests
// with the records a host builds.
enum : uint32_t {
    kAfFrameCommand,
    kAfFrameSetup,
    kAfFrameHandle,
    kAfFramePd,
    kAfFrameAfo,
    kAfFrameHwConfig,
    kAfFrameSpot,
    kAfFrameChoices
};
// The spot kind: a saturating disc on a dark scene (centre and radius in pixels of the 128 x 96
// image the 16 x 12 statistics blocks cover), seen out of focus by up to kAfSpotMaxDefocus DAC.
constexpr uint32_t kAfSpotMaxRadius = 24;
constexpr uint32_t kAfSpotMaxDefocus = 256;
// The afo kind: an AFO buffer the simulated lens packs, within a small grid.
constexpr uint32_t kAfAfoMaxX = 40;
constexpr uint32_t kAfAfoMaxY = 20;
constexpr int32_t kAfAfoBlockBytes[] = {48, 48, 40, 32, 0, -48};
enum : uint32_t { kAfAfoCommands = 3, kAfAfoSizeChoices = 3 };
constexpr uint32_t kAfFrameModes = 14;
constexpr int32_t kAfFrameListCounts[] = {0, 3, 20, 36, 37, 200, -1, kAfFromInput};
constexpr int32_t kAfFrameOutSizes[] = {216, 216, 200, 0, 4, -1};
constexpr int32_t kAfFramePdOutSizes[] = {864, 864, 100, 0};
constexpr int32_t kAfFramePdCountSizes[] = {4, 4, 2, 0};
constexpr uint32_t kAfFramePdMaxWindows = 41;

// The sync op: the commands that exchange the sync record and the calibration, the manual modes
// (254 and 255 are never overridden), the mode words a sender may write, the calibration's sizes
// around its 68 bytes (its buffer holds the largest).
constexpr uint32_t kAfSyncMaxSteps = 32;
constexpr uint32_t kAfSyncCommands[] = {15, 16, 17, 18, 19, 22, 38};
constexpr int32_t kAfSyncModes[] = {3, 1, 0, 2, 254, 255, kAfFromInput};
constexpr int32_t kAfSyncModeWords[] = {0, 1, 2, 3, -1, kAfFromInput};
constexpr int32_t kAfSyncOtpSizes[] = {68, 23, 44, 0, 100, 4, -1};
constexpr int32_t kAfSyncOtpRoom = 128;
constexpr uint32_t kAfSyncQty = 6;

// The pdlists op: PD result lists as a host's PD library fills items 2 and 3 of AF_SETUP_AFO_V2.
constexpr uint32_t kAfPdListFrames = 16;
constexpr int32_t kAfPdListCounts[] = {0, 1, 4, 9, 25, 36, 40, -1, kAfFromInput};
constexpr int32_t kAfPdListSources[] = {256, 512, 513, 0, kAfFromInput};

// The v1cus op: the first-generation and customer commands, with the customer remap and the API
// dump as the properties set them.
constexpr uint32_t kAfV1CusMaxSteps = 48;
constexpr uint32_t kAfV1CusCommands[] = {1, 8, 9, 24, 7, 32, 33, 34, 35, 37, 6, 2, 8, 37};
enum : uint32_t { kAfV1CusOutDefined, kAfV1CusOut1000, kAfV1CusOutZero, kAfV1CusOutAbsent, kAfV1CusOutChoices };
constexpr int32_t kAfV1CusAfoSizes[] = {384, 4096, 100, 0, 48};
constexpr uint32_t kAfV1CusStatsWords = 64;
// The aiseg op: AI maps as item 3 of every format's size and beside it, or as the AI record's
// two buffers; the orientations a host names and some it should not.
constexpr uint32_t kAfAisegFrames = 40;
constexpr int32_t kAfAisegSizes[] = {21600, 21601, 21599, 24576, 24577, 24575, 32768, 32769,
                                     32767, 98304, 98305, 98303, 0,     1,     kAfFromInput};
constexpr int32_t kAfAisegOrientations[] = {0, 90, 180, 270, 45, -90, kAfFromInput};
constexpr uint32_t kAfAisegPatterns = 4;
constexpr int32_t kAfAisegLvs[] = {0, 50, 79, 80, 200, -100};
// The depthmap op: the depth map's record beside a PD list, with slot counts beyond its 8 slots,
// PD indexes outside the list and grids beyond the 256 cells a map record's mask holds.
constexpr uint32_t kAfMdFrames = 24;
constexpr int32_t kAfMdSlotCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40, -1, kAfFromInput};
enum : uint32_t { kAfMdIndexInList, kAfMdIndexBeyond, kAfMdIndexInput, kAfMdIndexChoices };
constexpr int32_t kAfMdGrids[] = {2, 1, 16, 20, 0, -1, kAfFromInput};

// The channel op: camera-debug input lines through the host's property map (command 23's
// table): every command id and those either side, too few, too many and out-of-range values.
constexpr uint32_t kAfChannelLines = 12;
constexpr uint32_t kAfChannelMaxValues = 10;
constexpr int32_t kAfChannelIds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                     21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, -1,
                                     kAfFromInput};
constexpr int32_t kAfChannelValues[] = {0, 1, 2, 3, -1, 37, 257, INT32_MIN, INT32_MAX, kAfFromInput};

// The afoscene op: AFO buffers from a scene description (fuzz_ae_scene.h) whose FV follows the
// lens, under declared grids that are sound or hostile (no blocks, negative, beyond the limit,
// strides below the row, version 3, blocks of no size).
constexpr size_t kAfSceneHead = 16;
constexpr uint32_t kAfSceneFrames = 12;
constexpr int32_t kAfSceneMaxX = 128;
constexpr int32_t kAfSceneMaxY = 64;
constexpr int32_t kAfSceneBlocks[] = {16, 12, 8, 1, 40, 0, -1, 129, 65, kAfFromInput};
constexpr int32_t kAfSceneStrides[] = {0, 0, 2, -1, -8, kAfFromInput};
constexpr int32_t kAfSceneBlockBytes[] = {48, 32, 40, 0, -32};

// The loop op: a closed loop whose lens reports late and moves at a limited speed, on scenes of
// fuzz_af_exports_render.h, with a face, PD results and the touch mark as a host gives them.
constexpr uint32_t kAfLoopFrames = 48;
// Scenes 0..3 are textures, 4 point lights at night (small saturating discs on a dark ground),
// 5 a flat grey without contrast.
constexpr uint32_t kAfLoopScenes = 6;
constexpr uint32_t kAfLoopLags = 3;
constexpr int32_t kAfLoopSharpest[] = {520, 200, 350, 760, 100, 900};
constexpr int32_t kAfLoopSpeeds[] = {1024, 200, 60, 15};
constexpr int32_t kAfLoopPdKinds[] = {4, 1, 3, 0, 12};
constexpr int32_t kAfLoopPdErrors[] = {0, 30, -60, 300};
constexpr int32_t kAfLoopLvs[] = {80, 20, -20, 150};
constexpr int32_t kAfLoopIsos[] = {100, 1600, 6400};

}  // namespace fuzz_af
