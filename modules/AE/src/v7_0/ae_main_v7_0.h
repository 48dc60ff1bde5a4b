// The per-frame flow of a v7_0 instance: the main entry of the v7_0 row.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_stat_v7_0.h"

struct ae_algo_data;
struct ae_v7_flow_policy;

// One frame: statistics descriptors in (items 0, 1, 4, 5, 6), the exposure (item 2) and the
// iris request (item 3) out. Both groups must be given with size 16, else 0; otherwise 1, also
// while it still waits for the camera, statistics or exposure item.
int ae_algo_main_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);

// What sets a v7 platform's main apart: its state machine (ae_handle_ae_v7_0.h), its statistics
// checks, readers and BV steps, and two behaviours: the last result written out again when the
// statistics are not ready, and an EV-compensation change that invalidates the result cache.
struct ae_v7_main_policy {
    const ae_v7_flow_policy* flow;
    int32_t (*stat_ready)(ae_algo_data*, const ae_stat_desc*);
    int32_t (*face_ready)(ae_algo_data*, const ae_stat_desc*);
    int32_t (*aifa_ready)(ae_algo_data*, const ae_stat_desc*);
    int32_t (*aisa_ready)(ae_algo_data*, const ae_stat_desc*);
    int32_t (*get_ev_cfg)(ae_algo_data*);
    int32_t (*restore_ev_stat)(ae_algo_data*);
    void (*weighting)(ae_weighting_table*, const ae_meter_window*, const uint8_t*);
    void (*binning)(ae_binning_map*, const uint8_t*);
    void (*stat_calc)(ae_stat_calc_result*, const ae_meter_window*, const ae_weighting_table*, const uint8_t*,
                      const uint8_t*, uint32_t);
    void (*bin_calc)(ae_bin_stat*, const uint8_t*, const uint32_t*);
    void (*raw_stat)(ae_raw_stat_result*, const uint8_t*, const uint8_t*);
    void (*fd_stat)(ae_algo_data*, ae_fd_stat*);
    void (*aifa_stat)(ae_algo_data*, ae_aifa_stat*);
    void (*check_meter_stat)(const ae_algo_data*, ae_stat_calc_result*);
    void (*update_bv)(ae_algo_data*);
    void (*update_bv_tmp_sm)(ae_algo_data*);
    void (*update_nits)(ae_algo_data*);
    bool repeat_when_not_ready;
    bool evc_invalidates_cache;
};
extern const ae_v7_main_policy ae_main_policy_v7_0;

// The v7 main with a platform's policy.
int ae_algo_main_v7(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                    const ae_algo_item_group* output, uint32_t output_size, const ae_v7_main_policy& p);

// The result cache's change test: whether any of the first `blocks` Y values of an AAO grid
// (y_plane: its Y plane, 4-byte words) moved from its reference word (ref, a reference of 0 never
// counts) by more than ratio_thd percent, the floor of |cur - ref| x 100 / ref taken.
bool ae_cache_blocks_moved(const uint32_t* ref, const uint8_t* y_plane, uint32_t blocks, int32_t ratio_thd);
