// The small exposure program table of platform v6_s, for the binning conversion: built from two
// program lists around a start point, and looked up by EV. Also the APEX EV of an exposure and the
// flicker frequency of a flicker setting.
//
// Segments run from bright (segment 0, highest EV) to dark; in each, one quantity varies between
// its two ends. Exposures are ns inside the table, us in and out of the lookup; total and sensor
// gains 1024 = 1x, ISP gains 4096 = 1x.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"
#include "ae_v6_s_records.h"

#define AE_PLINE_SEGS_V6_S 30
#define AE_PLINE_PROG_TYPES_V6_S 3  // types a program list holds

// Gain modes of the table.
#define AE_PLINE_GAIN_TOTAL_V6_S 1     // one total gain per point
#define AE_PLINE_GAIN_SEPARATE_V6_S 2  // sensor and ISP gain

// Segment types of a program list.
#define AE_PLINE_SEG_EXP_V6_S 0
#define AE_PLINE_SEG_TOTAL_V6_S 1
#define AE_PLINE_SEG_SENSOR_V6_S 2
#define AE_PLINE_SEG_ISP_V6_S 3

struct ae_pline_seg_v6_s {
    int32_t ev_bright;  // x1000
    int32_t ev_dark;
    uint64_t exp_dark;  // ns; note the order: dark end first, unlike the gains
    uint64_t exp_bright;
    uint32_t gain_bright;  // sensor gain (separate) or total gain
    uint32_t isp_bright;   // separate mode only
    uint32_t gain_dark;
    uint32_t isp_dark;
};

struct ae_pline_table_v6_s {
    int32_t n;  // segments, 0..AE_PLINE_SEGS_V6_S
    int32_t gain_mode;
    int32_t ev_bright;  // bright end of segment 0
    int32_t ev_dark;    // dark end of segment n - 1
    ae_pline_seg_v6_s seg[AE_PLINE_SEGS_V6_S];
};

// One program list: count types, each an AE_PLINE_SEG_*_V6_S; a count above 3 reads as 3.
struct ae_pline_prog_v6_s {
    uint32_t count;
    uint32_t type[AE_PLINE_PROG_TYPES_V6_S];
};

// EV x1000 = round(1000 x (2 log2(F / 10) + log2(1e9 / exp) - log2(gain_base x gain / 1024 / 3.125)));
// a zero exposure or gain base logs "[get_ev] input is wrong" and gives 0.
int32_t get_ev_v6_s(uint64_t exp_ns, uint32_t total_gain, uint32_t gain_base, uint32_t fno_x10);

// Builds the table: prog[0] laid out backwards from the start point towards the bright end,
// prog[1] forwards towards the dark end. Returns 1.
int32_t gen_pline_table_v6_s(ae_pline_table_v6_s* table, const ae_pline_prog_v6_s prog[2],
                             const ae_ev_setting_v6_s* start, const ae_device_block_v6_s* device, uint64_t max_exp_ns,
                             uint64_t min_exp_ns, uint32_t max_total_gain);

// The setting of EV ev: out = {exposure us, sensor gain, ISP gain (4096 = 1x)}. Returns 1, or 0
// with out untouched for an empty table, an EV in no segment or a segment the table cannot solve
// (the caller keeps its setting). gains may be null or empty (sensor gains then move in
// gain_step units).
int32_t get_exp_setting_v6_s(ae_ev_setting_v6_s* out, const ae_pline_table_v6_s* table,
                             const ae_device_block_v6_s* device, const ae_gain_table* gains, int32_t ev,
                             uint32_t flicker_hz, uint32_t fno_x10, uint64_t min_exp_ns, uint32_t exp_step_ns);

// 60 for flicker mode 0, or the automatic mode with result 1; else 50.
uint32_t get_flicker_hz_v6_s(uint32_t flicker_mode, uint32_t auto_result);
