// The encoding of the pipe target's inputs (fuzz_ae_pipe.cpp), shared with the seed writer
// (fuzz_seeds.cpp): the choices the target reads, in the order it reads them. Every choice reads
// the same bytes in a 32-bit and a 64-bit build, so a seed is one program on both.
//
//   input    := call* (at most kPipeMaxCalls)
//   call     := op (below kPipeOpCount), then by op:
//               property: name (pick kPipePropertyNames), value (below kPropertyValueCount + 2: a
//                         listed value, unset, or a text)
//               platform: id, size (below 8 ? the item's : pick kPipeArgSizes), null (below 16 ==
//                         0), item size (below 4 ? 4 : pick kPlatformItemSizes), data null
//                         (below 10 == 0), the platform (pick kPipePlatforms)
//               set func: id, group(set func)
//               init:     id, group(init)
//               main:     id, group(main in), group(main out)
//               ctrl:     ctrl id (pick kPipeCtrlIds), id, group(ctrl in), group(ctrl out)
//               reset:    id
//   group    := arg size (below 8 ? the group's : pick kPipeArgSizes), null (below 16 == 0), count
//               (below kPipeMaxItems + 1), items null (below 16 == 0, when count > 0), item*
//   item     := type (below 4 ? a known type of the call : below 2 ? below 8 : u32), size (pick_size
//               of the record), no data (below 10 == 0), the record's fill, then by type:
//               database: the paths (below kPathChoices, as the exports target);
//               statistics: null (below 8 == 0), else the buffer's fill and its row and column
//               counts (pick kStatCounts each); callbacks: the mask byte of pick_functions
//   id       := pick kPipeIds
#pragma once

#include <cstdint>

#include "ae_ext_items.h"
#include "fuzz_ae_exports_program.h"
#include "sallow.h"

namespace fuzz_ae_pipe {

using fuzz_ae::kFromInput;

constexpr int kPipeMaxCalls = 64;
constexpr uint32_t kPipeMaxItems = 8;

enum : uint32_t {
    kPipeOpProperty,
    kPipeOpPlatform,
    kPipeOpSetFunc,
    kPipeOpInit,
    kPipeOpMain,
    kPipeOpCtrl,
    kPipeOpReset,
    kPipeOpCount
};

// Which call a group belongs to.
enum PipeCall : uint8_t { kPipeInit, kPipeMainIn, kPipeMainOut, kPipeVsync, kPipeOnChange, kPipeSetFunc, kPipeOther };

// What an item's record holds besides words.
enum PipeRecord : uint8_t { kWordsOnly, kDbConfig, kStatRecord, kCallbacks };

struct PipeType {
    PipeCall call;
    uint32_t type;
    uint32_t size;
    PipeRecord record;
};

// The item types of each call with their records' sizes; a call's known types in this order.
constexpr PipeType kPipeTypes[] = {
    {kPipeInit, AE_PIPE_INIT_ITEM_STAT, 12, kWordsOnly},
    {kPipeInit, AE_PIPE_INIT_ITEM_WORD, 4, kWordsOnly},
    {kPipeInit, AE_PIPE_INIT_ITEM_DB, sizeof(ae_pipe_db_config), kDbConfig},
    {kPipeMainIn, AE_PIPE_MAIN_IN_CAM, 8, kWordsOnly},
    {kPipeMainIn, AE_PIPE_MAIN_IN_STAT, sizeof(ae_pipe_stat_record), kStatRecord},
    {kPipeMainIn, AE_PIPE_MAIN_IN_HQC, AE_PIPE_HQC_IN_BYTES, kWordsOnly},
    {kPipeMainOut, AE_PIPE_MAIN_OUT_PIPE_INFO, sizeof(ae_pipe_info), kWordsOnly},
    {kPipeMainOut, AE_PIPE_MAIN_OUT_HQC_EN, 4, kWordsOnly},
    {kPipeVsync, AE_PIPE_VSYNC_FRAME, 8, kWordsOnly},
    {kPipeVsync, AE_PIPE_VSYNC_WORDS, 8, kWordsOnly},
    {kPipeVsync, AE_PIPE_VSYNC_LOG, 4, kWordsOnly},
    {kPipeVsync, AE_PIPE_VSYNC_PIPE_INFO, sizeof(ae_pipe_info), kWordsOnly},
    {kPipeVsync, AE_PIPE_VSYNC_CUST, AE_PIPE_CUST_BYTES, kWordsOnly},
    {kPipeOnChange, AE_PIPE_ONCHANGE_WORD0, 4, kWordsOnly},
    {kPipeOnChange, AE_PIPE_ONCHANGE_WORD1, 4, kWordsOnly},
    {kPipeOnChange, AE_PIPE_ONCHANGE_KEY, AE_PIPE_KEY_BYTES, kWordsOnly},
    {kPipeSetFunc, AE_EXT_FUNC_COMMON, sizeof(ext_func_common), kCallbacks},
};

// Ten slots: ids 0..9 have database handles, 10, -1 and others do not.
constexpr uint32_t kPipeIds[] = {0, 1, 2, 3, 0, 1, 9, 10, 0xFFFFFFFFu, kFromInput};
constexpr uint32_t kPipePlatforms[] = {0, 1, 0, 1, 2, 0xFFFFFFFFu, kFromInput};
constexpr uint32_t kPipeCtrlIds[] = {AE_PIPE_VSYNC, AE_PIPE_ONCHANGE, AE_PIPE_VSYNC, AE_PIPE_ONCHANGE, 0, 1, 9,
                                     kFromInput};
// Group and item sizes besides the right one, on either pointer size.
constexpr uint32_t kPipeArgSizes[] = {0, 4, 8, 12, 15, 16, 17, 24, 32};
// Row and column counts of the capture decision's statistics.
constexpr uint32_t kStatCounts[] = {0, 1, 2, 40, 60, 2400, 2401, 0xFFFFFFFFu, kFromInput};

constexpr const char* kPipePropertyNames[] = {
    "vendor.debug.ae.pipe.log.enable", "vendor.debug.ae.pipe.log.level", "vendor.debug.ae.pipe.perf.enable",
    "vendor.debug.ae.pipe.platform",   "vendor.debug.ae.pipe.logi.enable",
};

}  // namespace fuzz_ae_pipe
