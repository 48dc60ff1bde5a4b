// Records of the estimation that the front end's queries hand out (the per-light preference
// records, the XrYr points, the block maps of the debug
// images). Types only. The estimation steps fill them; until a step runs they hold the zeros of
// a new core context.
#ifndef AWB_ESTIMATE_TYPES_H
#define AWB_ESTIMATE_TYPES_H

#include <cstdint>

#include "toolbox/awb_toolbox.h"

// The preference record of one light (31 words).
struct awb_light_pref_record {
    int32_t limit;
    int32_t day_prob;
    int32_t eqv_prob;
    int32_t day_prob_copy;
    int32_t eqv_prob_sa;
    int32_t eqv_prob_pre_subwin;
    int32_t eqv_prob_extra;
    int32_t eqv_prob_final;
    awb_xy_point spat_xy;
    awb_xy_point curr_xy;
    awb_xy_point eqv_xy;
    awb_gain_triple curr_gain;
    awb_gain_triple spat_gain;
    awb_gain_triple eqv_gain;
    awb_xy_point curr_xy_pre_locus;
    awb_gain_triple nopref_gain;
    awb_gain_triple curr_gain_pre_locus;
};
static_assert(sizeof(awb_light_pref_record) == 31 * 4, "a preference record is 31 words");

// The points of the estimate that the XrYr debug item copies.
struct awb_estimate_points {
    awb_xy_point block[8];  // the estimate's point block
    awb_xy_point pair_a;
    int32_t values[2];
    awb_xy_point pair_b;
    int32_t light_index[6];  // lights whose XY points are reported; -1 none
};

// The HDR white balance's per-block map: 10-byte elements, rows of 32, with the HDR statistic's
// grid. A grid wider or taller than the store is not a map the debug image can read.
constexpr int32_t AWB_HDR_MAP_COLS = 32;
constexpr int32_t AWB_HDR_MAP_ROWS = 24;
constexpr int32_t AWB_HDR_MAP_ELEM = 10;
struct awb_hdr_block_map {
    int16_t width;  // the HDR statistic's grid
    int16_t height;
    uint8_t elem[AWB_HDR_MAP_ROWS][AWB_HDR_MAP_COLS][AWB_HDR_MAP_ELEM];
};

// The second block classifier: its enables and the list of its 20-byte per-block records (the
// first word the class, the second word's low byte the value of image 0x202), rows of `pitch`.
constexpr int32_t AWB_CLASS2_RECORD = 20;
struct awb_class2_list {
    const uint8_t* records;
    int32_t pitch;  // records per row
    int32_t rows;
};
struct awb_class2_state {
    int32_t enable[2];
    const awb_class2_list* list;
};

// What the estimation keeps for the queries.
// The per-light statistics, probability rows and calibrated sums are the core state's own
// (awb_core_types.h).
struct awb_estimate_records {
    awb_light_pref_record pref[AWB_LIGHT_COUNT];
    awb_light_pref_record plain[AWB_LIGHT_COUNT];  // the gains of the plain D65-scaled sums
    awb_gain_triple pref_gain[AWB_LIGHT_COUNT];    // each light's preference gain at the frame's LV
    awb_estimate_points points;
    awb_hdr_block_map hdr_map;
    awb_class2_state class2;
};

#endif  // AWB_ESTIMATE_TYPES_H
