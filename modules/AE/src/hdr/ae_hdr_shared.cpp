// The HDR steps both platforms run, each on what its caller passes in: the tuning tables, the
// oe1 target, the seamless-switch result and the gain neighbours of a sensor gain. Kept apart from
// the per-platform files so that a platform links these without the other platform's steps.
#include <stdlib.h>

#include "ae_log.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "hdr_frame.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr int32_t kSeamlessWaiting = 0;
constexpr int32_t kSeamlessDone = 1;
constexpr int32_t kSeamlessNone = 2;
constexpr int32_t kSeamlessSmoothFrames = 15;  // a pending switch gives up waiting for the ratio after these
constexpr uint32_t kSeamlessMultiRatio = 8000;

// A negative tuned count becomes 0 and one above 8 becomes 8, so the interpolation is never told
// of more than eight points.
uint32_t table_n(const ae_hdr_table_Param& t) { return t.cnt < 0 ? 0u : t.cnt > 8 ? 8u : static_cast<uint32_t>(t.cnt); }
// Only a negative setting means the default of 7. A setting of 0 stays 0 and completes a
// frame-counted switch on its first triggered call.
int32_t seamless_frames(const ae_hdr_Param& t) { return t.seamless_frm < 0 ? 7 : t.seamless_frm; }
uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

}  // namespace

int32_t hdr_table_at(const ae_hdr_table_Param& t, int32_t x) { return interpo_multi_seg_lin(t.x, t.y, x, table_n(t)); }

// An interpolated 0 is not taken as a target; it falls through to the fixed one, just as when the
// brightness curve is disabled.
int32_t hdr_oe1_target(const ae_hdr_Param& t, int32_t bv) {
    if (t.oe1_tgt_bv_en != 0) {
        const int32_t v = interpo_one_seg_lin(t.oe1_tgt_bv_x[0], t.oe1_tgt_bv_x[1], t.oe1_tgt_bv_y[0], t.oe1_tgt_bv_y[1], bv);
        if (v != 0) return v;
    }
    return t.oe1_tgt;
}

// The counters behind w carry over between calls and each triggered call advances them, so a
// second call for the same frame would shorten the wait.
void vhdr_update_seamless_result(const ae_seamless_in& v, ae_seamless_words& w, const ae_hdr_Param& t) {
    const ae_seamless_policy& policy = v.policy;
    const uint32_t d = v.div_rt < AE_HDR_RATIO_UNITY ? AE_HDR_RATIO_UNITY : v.div_rt;
    const int32_t n = seamless_frames(t);
    // The tolerance is in 1/1024 parts of the ratio being approached; anything below 1 takes the
    // policy default.
    const int64_t tol = t.seamless_tol < 1 ? policy.tol_default : t.seamless_tol;
    const int64_t f = v.ratio;
    // Without a trigger both counters go back to 0, so the next switch starts its wait afresh.
    if (v.trig != 1) {
        *w.res = kSeamlessNone;
        *w.rtsm_frm_cnt = 0;
        *w.frm_cnt_2hdr = 0;
    } else {
        *w.frm_cnt_2hdr += 1;
        // Here there is no ratio to wait for, so only the frame count decides: with n = 7 the
        // seventh triggered call reports done. Mode 7 skips this test whatever its valid count.
        if ((v.valid <= 1 || (v.mode != 9 && v.mode != 10)) && v.mode != 7) {
            *w.res = *w.frm_cnt_2hdr >= n ? kSeamlessDone : kSeamlessWaiting;
            *w.rtsm_frm_cnt = 0;
        } else if (v.next_mode == 10 && v.next_valid > 1) {
            *w.res = kSeamlessDone;
        } else {
            // The count is read before it is advanced, so the timeout above 15 first holds on the
            // 17th call through this branch.
            const int32_t c = *w.rtsm_frm_cnt;
            bool done;
            if (v.mode == 10 && v.valid > 2) {
                // The target here is the fixed 8000 rather than d, and a ratio already below it is
                // done at once. With tol 102 the slack is 102 * 8000 / 1024 = 796, so 8796 still
                // passes.
                done = c > kSeamlessSmoothFrames || f < kSeamlessMultiRatio ||
                       tol * kSeamlessMultiRatio / 1024 >= llabs(f - kSeamlessMultiRatio);
            } else {
                // The ratio must come close from either side: d = 4000 and tol = 102 give a slack
                // of 398, so 3602 to 4398 is done.
                done = tol * d / 1024 >= llabs(f - d) || c > kSeamlessSmoothFrames;
            }
            *w.res = done ? kSeamlessDone : kSeamlessWaiting;
            *w.rtsm_frm_cnt += 1;
        }
    }
    if (policy.frame_counts_logged) {
        AE_LOG_IF(kLogHdr,
                  "[vhdr_update_seamless_result_v7_0] cur:%d %d, next:%d %d, trig:%d, smooth_result:%d, cur_hdr_ratio:%d, "
                  "rt_sm_thd:%d, iso_recfg_div_rt:%d, cur_rtsm_frm_cnt:%d, cur_frm_cnt_2hdr:%d, total_sm_frm:%d\n",
                  v.mode, v.valid, v.next_mode, v.next_valid, v.trig, *w.res, static_cast<int32_t>(f),
                  static_cast<int32_t>(tol), d, *w.rtsm_frm_cnt, *w.frm_cnt_2hdr, n);
    } else {
        AE_LOG_IF(kLogHdr,
                  "[vhdr_update_seamless_result_v6_s] cur:%d %d, next:%d %d, trig:%d, smooth_result:%d, cur_hdr_ratio:%d, "
                  "rt_sm_thd:%d, iso_recfg_div_rt:%d, cur_rtsm_frm_cnt:%d\n",
                  v.mode, v.valid, v.next_mode, v.next_valid, v.trig, *w.res, static_cast<int32_t>(f),
                  static_cast<int32_t>(tol), d, *w.rtsm_frm_cnt);
    }
}

void hdr_neighbour_gains(const char* tag, uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down,
                         const ae_gain_table* gains, const ae_hdr_gain_limits& lim) {
    // A null table counts as empty, and the step then decides. With no step either, all three
    // results are the gain itself, clamped.
    const uint32_t n = gains ? gains->count : 0;
    const uint32_t unit = lim.step;
    uint32_t o = gain, u = gain, d = gain;
    if (n > 0) {
        // The entry nearest the gain (the lower one on a tie) and its neighbours in the table.
        uint32_t i = 0;
        while (i + 1 < n && gains->gain[i + 1] <= gain) ++i;
        const auto dist = [gain](uint32_t g) { return g > gain ? g - gain : gain - g; };
        // The scan above needs ascending entries. The strict comparison keeps the lower one on a
        // tie: 1536 between 1024 and 2048 stays at 1024.
        if (i + 1 < n && dist(gains->gain[i + 1]) < dist(gains->gain[i])) ++i;
        o = gains->gain[i];
        u = gains->gain[i + 1 < n ? i + 1 : i];
        d = gains->gain[i > 0 ? i - 1 : 0];
    } else if (unit != 0) {
        // Rounds to the nearest multiple: gain 1000 with step 16 gives m = 63, so 1008 with
        // neighbours 1024 and 992.
        const uint64_t m = (uint64_t{gain} + unit / 2) / unit;
        o = sat32(m * unit);
        u = sat32((m + 1) * unit);
        // Below m = 2 the lower neighbour would be 0 or wrap around, so the rounded gain stands in
        // for it.
        d = m >= 2 ? sat32((m - 1) * unit) : o;
    }
    const auto clamp = [&lim](uint32_t g) { return g < lim.min ? lim.min : g > lim.max ? lim.max : g; };
    *out = clamp(o);
    *up = clamp(u);
    *down = clamp(d);
    AE_LOG_IF(kLogHdr, "[%s] afe_o/u/d/i:%d/%d/%d/%d, gain_range:%d/%d, gain_base:%d, table_num:%d\n", tag, *out, *up,
              *down, gain, lim.min, lim.max, unit, n);
}
