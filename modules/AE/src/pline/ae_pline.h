// The exposure table (pline): from the tuning anchors, the sensor's device information and gain
// table, the flicker frequency, the iris and the frame rate, a real-time table of at most 30 rows,
// each covering an EV range over which either the exposure or the gain moves. Rebuilt as a whole
// whenever an input changes; v7_0, v7_s, HDR, multi-shot and synchronisation share this engine.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

// Step codes of a reference-based table.
#define AE_PLINE_STEP_EXP 0u
#define AE_PLINE_STEP_TOTAL_GAIN 1u
#define AE_PLINE_STEP_AFE_GAIN 2u
#define AE_PLINE_STEP_ISP_GAIN 3u
#define AE_PLINE_STEP_MAX 3

// The steps of one side of a reference-based table; a count above 3 is read as 3.
struct ae_pline_step_list {
    uint32_t count;
    uint32_t steps[AE_PLINE_STEP_MAX];
};

// Total gain (1024 = 1x) of an ISO ratio x1000 of the device's min_iso:
// iso_ratio x min_iso x 128 / 125 / iso_base (0 when iso_base is 0), taken as 32 bits.
uint32_t ae_gain_of_iso_ratio(const ae_device_info* device, uint32_t iso_ratio);

// Chooses separate gains when any anchor has prior 1 or 2, else total gain (with the caller's gain
// mode stored when above 1), builds, closes EV gaps and prints; with the property
// "vendor.debug.ae.pline.table.log" non-zero logs the "[AE_PLINE]" sweep. Returns 1.
int32_t update_pline_info_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline, const ae_device_info* device,
                               const ae_gain_table* gains, uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris,
                               uint32_t fps, uint32_t gain_mode);

// The two builders; both zero the whole table first and return 1. The flicker EV receives
// get_flicker_ev_v7_0 of the new table.
int32_t update_pline_info_sep_gain_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline,
                                        const ae_device_info* device, const ae_gain_table* gains,
                                        uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris, uint32_t fps);
int32_t update_pline_info_total_gain_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline,
                                          const ae_device_info* device, const ae_gain_table* gains,
                                          uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris, uint32_t fps);

// Closes EV gaps (a row whose ev_max lies below the previous row's ev_min is raised to it) up to
// the first row with a zero exposure or AFE gain, then prints. Returns 1.
int32_t comp_pline_info_v7_0(ae_pline_info* pline);

// Logs anchors that cannot make a row and anchors that step back; changes nothing.
void chk_anchor_tbl(const ae_pline_anchor_table* anchors);

// A small table around one reference exposure: steps[0] moves toward the bright end, steps[1]
// toward the dark end. Writes no no_flicker flags: hand it a zeroed table.
void gen_pline_table_v7_0(ae_pline_info* pline, const ae_pline_step_list steps[2], const ae_exp_entry* reference,
                          const ae_device_info* device, uint64_t max_exp_ns, uint32_t max_total_gain,
                          uint32_t flicker_hz, const ae_gain_table* gains);

// The EV extension: switching the EV compensation on appends one anchor that holds the last
// exposure while the ISO rises by the whole factor trunc(2^(extend_ev / 1000)); switching it off
// removes the last anchor. Returns 1 when the table changed; 0 otherwise, also for an empty table,
// a zero extend_ev or a full table (nothing is written past the 30 anchors).
int32_t update_anchor_evcomp_v7_0(ae_pline_anchor_table* anchors, int32_t prev_ev_comp, int32_t new_ev_comp,
                                  int32_t extend_ev);

// Index operations: the table's EV bounds and an EV kept inside them.
int32_t get_pline_max_idx_v7_0(const ae_pline_info* pline);
int32_t get_pline_min_idx_v7_0(const ae_pline_info* pline);
int32_t is_pline_idx_at_max_v7_0(const ae_pline_info* pline, int32_t ev);
int32_t is_pline_idx_at_min_v7_0(const ae_pline_info* pline, int32_t ev);
int32_t clamp_pline_idx_v7_0(const ae_pline_info* pline, int32_t ev);
