// What the v7_0 flow calls of its HDR and multi-shot code (the HDR adapters over the HDR cores,
// hdr_frame.h). The ratio words, counts and exposure blocks are those of ae_pline_types.h; ratios
// x1000, 1000 = 1x.
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_pline_types.h"
#include "ae_stat_layout.h"
#include "hdr_frame.h"

struct ae_algo_data;
struct ae_hdr_Param;
struct ae_mshot_Param;

// The sensor information of a multi-shot request.
struct ae_device_pair {
    const ae_device_info* device;
    const ae_gain_table* gains;
};

// The four words of an HDR ratio record (target, current, previous, real) become 1000.
// Returns the record.
uint32_t* reset_hdr_ratio_v7_0(uint32_t* ratio);

// 1 for any non-zero target mode, else 0.
int32_t is_hdr_target_mode_v7_0(int32_t target_mode);

// Marks the exposures of an HDR frame by target mode: modes 0 and 8 none; 7 and 9 entry 5 (its
// ratio record's DCG gain the SE gain of stg); 10 and every other mode entries 5 and 6 (ME and SE
// gains). DCG gains are at least 1024; the exposure count and the ratio count grow by the entries
// marked. calc_exp_num receives the exposures to calculate (1..3). Returns the target mode.
uint32_t update_vhdr_exp_cnt_v7_0(uint32_t target_mode, uint32_t valid_exp_num, ae_exp_setting_info* exp,
                                  ae_exp_ratio_info* ratio, uint32_t* calc_exp_num, const ae_stg_hdr_info* stg);

// For target mode 7, or 9 with two valid exposures, and a manual mode of 0 or 2: the second
// exposure, computed in entry 5, moves to entry 6 (with its ratio record); entry 5 is cleared.
void swap_hdr_exp_blocks_v7_0(ae_exp_setting_info* exp, ae_exp_ratio_info* ratio, int32_t target_mode,
                              uint32_t valid_exp_num, int32_t manual_mode);

// Each valid entry's ratio to the next valid one (exposure x AFE x DCG), 1000 when none follows.
void cal_exp_ratios_v7_0(const ae_exp_setting_entry* entries, ae_exp_ratio_entry* ratios);

// Sensor-reconfiguration decision from the EV product of an exposure, with hysteresis.
void check_rcfg_ev(ae_algo_data* instance, const ae_exp_entry* entry, uint32_t thd_high, uint32_t thd_low,
                   int32_t is_hdr);

// The frame's HDR ratio for the staggered target modes, handed to the exposure split. Returns 0.
int32_t get_hdr_ratio_v7_0(ae_algo_data* instance, uint32_t dcg_mode, ae_exp_setting_info* exp,
                           ae_exp_ratio_info* ratio, const ae_exp_entry* real, const ae_exp_setting_info* prev,
                           const ae_exp_entry* cur, int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num);

// Splits the NE exposure into ME and SE at the ratio under the HDR tuning's limits.
void dbg_hdr_ev_set(ae_algo_data* instance, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                    ae_exp_ratio_info* ratio, uint32_t hdr_ratio, int32_t target_mode, uint32_t valid_exp_num,
                    uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode);

// Automatic HDR on/off detection of the frame (the instance's measures and decision).
void auto_hdr_detect_v7_0(ae_algo_data* instance);

// The initial HDR exposures of a mode from the NE entry; the ratio is read from and written back
// to *hdr_ratio.
void vhdr_get_init_ev_v7_0(ae_exp_setting_info* exp, ae_exp_ratio_info* ratio, uint32_t* hdr_ratio,
                           const ae_device_info* device, const ae_gain_table* gains, uint32_t flicker_hz,
                           uint32_t iris, int32_t target_mode, uint32_t valid_exp_num, uint32_t stg_type,
                           uint32_t calc_exp_num, uint32_t hdr_word, const ae_stg_hdr_info* stg);

// The seamless HDR switch result.
void vhdr_update_seamless_result_v7_0(ae_algo_data* instance);

// The EV setting for a sensor reconfiguration (target mode 8 or an active reconfiguration).
void get_recfg_ev_setting_v7_0(ae_algo_data* instance);

// Input 5 of a multi-shot request: the host's raw statistics.
struct ae_mshot_limit_input {
    uint32_t limit;  // bytes
    uint32_t reserved;
    const void* data;
};

// The multi-shot plan of a capture into out: SE (entry 6), middle (entry 4) and LE (entry 3) from
// the reference's NE exposure. work is the instance's AE_MSHOT_WORK_SIZE-byte work area; shot_words
// (8 bytes: the BV first), shot_word (the aperture), faces (1,604 bytes, count at byte 1600) and
// limit (the raw statistics) are the request's items 0, 3, 4 and 5 as the host gave them;
// reference is item 6 and anchors the anchor table of the request's tuning.
void process_mshot_v7_0(ae_exp_setting_info* out, void* work, uint32_t sensor_id, const ae_hdr_Param* hdr_tuning,
                        const ae_mshot_Param* mshot_tuning, const int32_t* shot_words, const ae_device_pair* device,
                        const uint32_t* shot_word, const uint8_t* faces, const ae_exp_setting_info* reference,
                        const ae_mshot_limit_input* limit, const ae_pline_anchor_table* anchors);
