// The steps of the multi-shot plan and its work record, for the plan itself and its tests.
#pragma once

#include <stdint.h>

#include "ae_neighbour_state_v7_0.h"
#include "ae_pline_types.h"
#include "ae_pline.h"

struct ae_hdr_oe_lut_Param;

// What the SE EV difference reads besides the statistics.
struct ae_mshot_ctx {
    int32_t force_en;
    int32_t force_me_rt;  // x1000
    int32_t force_le_rt;
    int32_t edge_wt;      // percent
    int32_t bv_size;
    int32_t oe_size;
    const ae_hdr_oe_lut_Param* lut;
};

// Over-exposure of the raw statistics, x1024 of the pixel count.
struct ae_mshot_oe {
    int32_t rt_y;
    int32_t rt_c;
    int32_t rt_e;
    int32_t final_rt;
};

// The work record of one request (kept in the instance for the debug dump).
struct ae_mshot_work {
    ae_mshot_ctx ctx;
    uint64_t max_exp_ns[3];  // SE, middle, LE
    uint32_t max_iso[3];     // ISO ratio x1000
    int32_t policy_en;
    int32_t mode;
    ae_pline_step_list steps[6];  // SE dec/inc, middle dec/inc, LE dec/inc
    ae_mshot_oe oe;
    int32_t evd[3];               // x1000
    int32_t ev_idx[3];
    uint32_t iris;
    ae_exp_setting_info in;
    ae_exp_setting_info out;
};
static_assert(sizeof(ae_mshot_work) <= AE_MSHOT_WORK_SIZE, "the work record fits the instance's area");

// The SE EV difference (x1000) from the over-exposure of the raw statistics (which must hold
// 1,261,628 bytes) and the BV.
int32_t aemshot_cal_se_evd(ae_mshot_oe* oe, const ae_mshot_ctx* ctx, const uint8_t* raw, int32_t bv);

// One shot at the EV index from its base: a small table around the base by the step lists, or the
// anchor table lowered to the limits.
void aemshot_get_exp_settings(ae_exp_entry* shot, const ae_exp_entry* base, const ae_pline_step_list steps[2],
                              const ae_pline_anchor_table* anchors, const ae_device_info* device,
                              const ae_gain_table* gains, int32_t ev, uint32_t iris, uint32_t max_iso_ratio,
                              uint64_t max_exp_ns);
