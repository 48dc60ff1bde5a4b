// Records of the estimation core that live in the core context. Types only: fixed-width records
// over the toolbox's, so that the base can hold them without calling the core.
#ifndef AWB_CORE_TYPES_H
#define AWB_CORE_TYPES_H

#include <cstdint>

#include "core/toolbox/awb_toolbox.h"

// Core states: 0..3 the next estimation step to run, 4 all steps of the estimate have run.
constexpr int32_t AWB_CORE_STEP_INPUT = 0;
constexpr int32_t AWB_CORE_STEP_SIDE_INFO = 1;
constexpr int32_t AWB_CORE_STEP_FRAME_STAT = 2;
constexpr int32_t AWB_CORE_STEP_LIGHT = 3;
constexpr int32_t AWB_CORE_DONE = 4;

// The estimate that the per-frame main turns into output gains.
struct awb_target_gain {
    awb_gain_triple target;
    awb_gain_triple target_no_pref;  // before the preference colour
    awb_gain_triple stat_gain;
};

// The temporal ring of the preference colour: eight entries of 13 words, each with two gains.
struct awb_gain_info_entry {
    awb_gain_triple gain[2];
    int32_t word[7];
};
struct awb_gain_info {
    int16_t head;  // -1: empty
    int16_t tail;
    awb_gain_info_entry entry[8];
};
static_assert(sizeof(awb_gain_info_entry) == 52, "an entry is 13 words");

// A statistic buffer handed to the conversion.
struct awb_stat_buffer_ref {
    const void* data;
    int32_t size[2];
    int32_t magic;
};

// The PB statistic of the last estimate, read back by AWB_ALGO_CTRL_GET_PB_STAT: 28 bytes per
// PB block, rows of 32 blocks whatever the grid's width.
constexpr int32_t AWB_PB_STORE_COLS = 32;
constexpr int32_t AWB_PB_STORE_ROWS = 24;
constexpr int32_t AWB_PB_STAT_BYTES = 28;

struct awb_core_state {
    int32_t core_state;  // AWB_CORE_STEP_* or AWB_CORE_DONE
    int32_t stat_held;   // 1 while the estimate holds a statistic buffer of the front end
    awb_target_gain target;
    awb_gain_info gain_info;
    uint8_t pb_stat[AWB_PB_STORE_ROWS][AWB_PB_STORE_COLS][AWB_PB_STAT_BYTES];
};

#endif  // AWB_CORE_TYPES_H
