/*
 * Turns the EV index of the statistics and the frame's CWV into the brightness figures kept in the
 * instance's metering.bv state. update_bv_v7 stores the real BV that update_bv_tmp_sm_v7 then
 * pushes into the history, so within a frame the first has to run before the second.
 * update_nits_v7 works from the statistics directly and needs neither. The _v7_0 functions pass
 * their own policy, which here supplies only the name in the log lines.
 */
#include "ae_bv_v7_0.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_platform_policy.h"
#include "ae_pline.h"

namespace {

constexpr int32_t kNitsMax = 10000;
constexpr uint32_t kYMax = AE_STAT_Y_MAX;
constexpr uint32_t kBvSmoothCount = 5;

// Adds through unsigned, because signed overflow is undefined in C++; an overflowing sum wraps
// instead.
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t clamp_i32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// E + log2(CWV) - log2(752) - BVOffset x 100 at the EV index e (the BV at e, x1000).
int64_t bv_at(const ae_algo_data* instance, int32_t e, uint32_t cwv) {
    // The offset counts tenths of an EV, hence the x 100. With e 5000, CWV 1504 (twice mid-grey)
    // and offset 2, the BV is about 5000 + 1000 - 200 = 5800.
    const int32_t offset = ae_tuning_group_v7_0(instance)->flow.bv_offset;
    return static_cast<int64_t>(e) + ae_log2_of(cwv) - ae_log2_of(AE_BV_MID_GREY) -
           static_cast<int64_t>(offset) * 100;
}

}  // namespace

int32_t update_real_bv(ae_algo_data* instance, uint32_t cwv) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t e = clamp_pline_idx_v7_0(pline, wrap_add(s.metering.in.ev_idx_stat, s.common.evc.ev_comp_stat));
    const int32_t bv = clamp_i32(bv_at(instance, e, cwv));
    const int32_t l_cwv = ae_log2_of(cwv);
    const int32_t l_mid = ae_log2_of(AE_BV_MID_GREY);
    AE_LOGI("[update_real_bv] BVx1000:%d, CWV:%d/%d, BVT:%d/%d, EVIdx:%d, DeltaBV:%d, MaxBV:%d, BVOffset:%d\n", bv, cwv,
            l_cwv, AE_BV_MID_GREY, l_mid, e, l_mid - l_cwv, pline->ev_max, ae_tuning_group_v7_0(instance)->flow.bv_offset);
    return bv;
}

void update_bv_v7_0(ae_algo_data* instance) { update_bv_v7(instance, ae_policy_v7_0); }

void update_bv_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_bv_state* bv = &v7_0_state(instance)->metering.bv;
    bv->real_x1000 = update_real_bv(instance, v7_0_state(instance)->metering.stat.cwv_y);
    // Signed division truncates toward zero: -55 gives (−5) / 100 = 0.
    bv->real_x10 = clamp_i32((static_cast<int64_t>(bv->real_x1000) + 50) / 100);
    bv->real_x10_rep = bv->real_x10;
    bv->real_x10_dbg = bv->real_x10;
    // The floor is in x10 units and affects only bv_x10 and the value derived from it. With a
    // floor of -20 and a real BV of -35, bv_x10 is -20 and bv_x10_p50 is 30, while real_x10_rep
    // and real_x10_dbg stay -35.
    const int32_t floor_x10 = ae_tuning_group_v7_0(instance)->flow.bv_min;
    bv->bv_x10 = bv->real_x10 > floor_x10 ? bv->real_x10 : floor_x10;
    bv->bv_x10_p50 = wrap_add(bv->bv_x10, 50);
    AE_LOGI("[update_bv_%s] BV:%d, Real:%d/%d\n", p.name, bv->bv_x10, bv->real_x10, bv->real_x1000);
}

void update_bv_tmp_sm_v7_0(ae_algo_data* instance) { update_bv_tmp_sm_v7(instance, ae_policy_v7_0); }

void update_bv_tmp_sm_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_bv_state* bv = &v7_0_state(instance)->metering.bv;
    int32_t* h = bv->history;
    if (bv->history_cnt <= 0) {
        for (uint32_t i = 0; i < AE_BV_HISTORY; ++i) h[i] = bv->real_x1000;
        bv->history_cnt = 1;
    } else {
        // Index 0 is the newest value. Source and destination overlap, so this has to be memmove;
        // the oldest value drops out.
        memmove(h + 1, h, (AE_BV_HISTORY - 1) * sizeof h[0]);
        h[0] = bv->real_x1000;
        if (bv->history_cnt < static_cast<int32_t>(AE_BV_HISTORY)) ++bv->history_cnt;
    }
    // Slots 0 to 4 are valid even after the first push, because that push fills the whole history.
    // Five int32 values can exceed 32 bits, so the sum is 64-bit. A steady 5000 followed by one
    // 6000 gives 26000 / 5 = 5200.
    int64_t sum = 0;
    for (uint32_t i = 0; i < kBvSmoothCount; ++i) sum += h[i];
    bv->sm_x1000 = static_cast<int32_t>(sum / static_cast<int64_t>(kBvSmoothCount));
    AE_LOGI("[update_bv_tmp_sm_%s] real_BV_tmp_sm:%d, real_BV[0~9]:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d \n", p.name,
            bv->sm_x1000, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]);
}

void update_nits_v7_0(ae_algo_data* instance) { update_nits_v7(instance, ae_policy_v7_0); }

void update_nits_v7(ae_algo_data* instance, const ae_platform_policy& p) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const uint32_t cwv = s.metering.stat.cwv_y;
    const ae_pline_info* pline = &s.flow.body.pline;
    const int32_t e = clamp_pline_idx_v7_0(pline, s.metering.in.ev_idx_stat);
    const float lv = static_cast<float>(static_cast<double>(bv_at(instance, e, cwv)) / 1000.0 + 5.0);
    const int32_t l_cwv = ae_log2_of(cwv);
    const int32_t l_top = ae_log2_of(kYMax);
    const int32_t l_mid = ae_log2_of(AE_BV_MID_GREY);
    // lv contains log2(CWV) and frac subtracts it again, so sum is the light value of the top
    // luminance code at this EV index.
    const float frac = static_cast<float>(l_top - l_cwv) / 1000.0f;
    const float sum = frac + lv;
    // A sum of 10 gives 107.64, stored as 108; a sum of 17 gives about 13778, held at 10000.
    const float nits_f = static_cast<float>(107.64 * pow(2.0, static_cast<double>(sum) - 10.0));
    // Held before the conversion: a very bright scene gives a value no integer holds.
    int32_t nits;
    // The negated test also sends NaN to 0.
    if (!(nits_f > 0.0f)) {
        nits = 0;
    } else if (nits_f >= static_cast<float>(kNitsMax)) {
        nits = kNitsMax;
    } else {
        nits = static_cast<int32_t>(lroundf(nits_f));
        if (nits > kNitsMax) nits = kNitsMax;
    }
    s.metering.bv.nits = nits;
    AE_LOGI("[update_nits_%s] Nits:%d/%f, LV:%f/%f, CWV:%d/%d, Frac:%d, BVT:%d/%d, EVIdx:%d, DeltaBV:%d, MaxBV:%d, "
            "BVOffset:%d\n",
            p.name, nits, static_cast<double>(nits_f), static_cast<double>(lv), static_cast<double>(sum), cwv, l_cwv,
            l_top - l_cwv, AE_BV_MID_GREY, l_mid, e, l_mid - l_cwv, pline->ev_max,
            ae_tuning_group_v7_0(instance)->flow.bv_offset);
}
