// Flicker detection (ambient-light sensor and image detector) and the de-flicker target: while a
// detector holds, the target is raised so that the exposure reaches whole flicker periods.
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kAlsEnterDefault = 60;  // frames, when the tuning holds less than 1
constexpr int32_t kAlsLeaveDefault = 75;
constexpr int32_t kEvBufDefault = 50;     // thousandths of a stop, when the tuning holds 0
// The image detector's frame counter returns to 0 after this value, so it stays non-negative and
// its remainder by the window length stays a valid ring slot.
constexpr int32_t kFrameCntWrap = 65535;
constexpr int32_t kLutMax = 16;
constexpr int32_t kAxisMax = 8;
constexpr int32_t kYMax = 4095;
// The de-flicker result is a luminance that the log2 table must still read: 1..65,535.
constexpr int32_t kCwrMax = 65535;
// Version 2.0 maxima of the mid and bright tones without their tables, and the face's.
constexpr int32_t kMidMax = 1200;
constexpr int32_t kBrightMax = 2600;
constexpr int32_t kFaceMidMax = 1800;
constexpr int32_t kFaceBrightMax = 3200;
constexpr int32_t kDeflkV2 = 2;

// The value comes in as 64 bits so that a sum or product beyond the int32 range is held at a
// bound; the narrowing cast is reached only once the value lies within lo..hi.
int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

int32_t paired_ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[1], r[2], r[3], x); }

int32_t max0(int32_t v) { return v < 0 ? 0 : v; }

// Pixels of the top bin in per mille of the count; 0 for a zero count.
int32_t top_share(uint32_t top, uint32_t count) {
    // The product is formed in 64 bits because a count above about 4.29 million times 1000 no
    // longer fits 32. The division truncates: 50 top pixels of 2000 give 25 per mille.
    return count == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(static_cast<uint64_t>(top) * 1000 / count));
}

// The EV a tone may still rise before it reaches its maximum (0 when it is above).
int32_t headroom(int32_t maximum, int32_t tone) {
    // A difference of logarithms is the logarithm of the ratio, so a tone of 600 under a maximum
    // of 1200 has one stop of headroom. The callers hold the tones at 1 or more before they come
    // here, as zero has no logarithm.
    return max0(ae_log2_of(maximum) - ae_log2_of(tone));
}

// The EV the tones may rise: the larger headroom of the mid and the bright tone.
struct tone_quota {
    int32_t mid_ev;
    int32_t bt_ev;
    int32_t quota;
};
// The larger headroom wins, so one tone at its maximum does not stop the rise while the other
// still has room: a mid tone of 600 under 1200 with a bright tone already at its maximum still
// gives a quota of one stop.
tone_quota quota_of(int32_t mid_max, int32_t mt, int32_t bt_max, int32_t bt) {
    tone_quota q;
    q.mid_ev = headroom(mid_max, mt);
    q.bt_ev = headroom(bt_max, bt);
    q.quota = q.mid_ev > q.bt_ev ? q.mid_ev : q.bt_ev;
    return q;
}

// The tone maxima of one set of tables (the frame's or the face's): the mid maximum from its table
// over DR_B2M or its default, the bright maximum from its ramp over DR_B2D or its default; and
// the EV the tones allow, within 0..diff_ev.
struct tone_limits {
    int32_t mid_max;
    int32_t bt_max;
    tone_quota q;
    int32_t ev;
};
// Both users in deflicker_v2 fill this by position, so a change in the field order must be made
// there too. The pointers refer to the tuning arrays and are read during the limits_of call only;
// the axis, maxima and ramp are read just when their enable is non-zero.
struct tone_tables {
    int32_t mid_en;
    const int32_t* mid_axis;
    const int32_t* mid_max;
    int32_t mid_points;
    int32_t mid_default;
    int32_t bt_en;
    const int32_t (*bt_ramp)[4];
    int32_t bt_default;
};
tone_limits limits_of(const tone_tables& tt, const ae_target_info& ti, int32_t mt,
                      int32_t bt, int32_t diff_ev) {
    tone_limits r;
    r.mid_max = tt.mid_en ? interpo_multi_seg_lin(tt.mid_axis, tt.mid_max, ti.dr_b2m,
                                                  static_cast<uint32_t>(ae_points_in(tt.mid_points, kAxisMax)))
                          : tt.mid_default;
    r.bt_max = tt.bt_en ? paired_ramp(*tt.bt_ramp, ti.dr_b2d) : tt.bt_default;
    r.q = quota_of(r.mid_max, mt, r.bt_max, bt);
    // The rise stops at the smaller of what the tones allow and what the flicker limit asks for. A
    // quota of 1000 with diff_ev 400 gives 400; a negative diff_ev, where the exposure is already
    // past the limit, gives 0.
    r.ev = max0(r.q.quota < diff_ev ? r.q.quota : diff_ev);
    return r;
}

// CWV raised by an EV, bounded by the flicker bound, never below the incoming CWR: 1..65,535.
int32_t raised(int32_t cwv, int32_t ev, int32_t hbnd, int32_t cwr, int32_t* temp) {
    *temp = ae_mul_shift_i32(cwv, ae_exp2_x1024(ev), 10);
    // The cap comes first and the floor second, so the incoming CWR wins over the flicker bound.
    // With cwv 400, one stop, a bound of 700 and cwr 500, temp is 800 and the result 700; with an
    // EV of 0, temp is 400 and the result 500. temp keeps the uncapped value for the log.
    int32_t v = *temp < hbnd ? *temp : hbnd;
    if (v < cwr) v = cwr;
    return clamp(v, 1, kCwrMax);
}

// De-flicker 2.0: the target rises by the EV to the flicker limit as far as the mid and bright
// tones have headroom, blended toward the plain EV difference as the frame over-exposes.
int32_t deflicker_v2(ae_algo_data* instance, int32_t flicker_ev, int32_t cur_ev, int32_t cwv, int32_t cwr,
                     int32_t delta_ev, ae_deflk_info* info, int32_t* ratio) {
    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    const ae_meter_Param& m = t.meter;
    const ae_target_info& ti = v7_0_state(instance)->nb.target.own.info;
    // Both tones are held to 1..4095 because their logarithms are taken in the headroom; a black
    // frame would otherwise ask for the logarithm of 0.
    const int32_t mt = clamp(ti.mt_y, 1, kYMax);
    const int32_t bt = clamp(ti.bt_y, 1, kYMax);

    const tone_limits lim = limits_of({m.deflk_mid_en, m.deflk_mid_axis, m.deflk_mid_max, m.deflk_mid_points, kMidMax,
                                       m.deflk_bt_en, &m.deflk_bt_ramp, kBrightMax},
                                      ti, mt, bt, info->diff_ev);
    const tone_quota& q = lim.q;
    const int32_t bt_max = lim.bt_max;
    info->mid_max = lim.mid_max;
    info->quota_delta_ev = q.quota;
    info->lut_rf_ev = lim.ev;

    ae_scene_hists h;
    load_scene_hists(instance, &h);
    // The share of pixels in the last histogram bin stands for over-exposure and selects the
    // fallback weight below.
    const int32_t oe = top_share(h.rgb[AE_HIST_BINS - 1], h.rgb_cnt);
    info->fallback = m.deflk_fb_en ? interpo_multi_seg_lin(m.deflk_fb_axis, m.deflk_fb_wt, oe,
                                                           static_cast<uint32_t>(ae_points_in(m.deflk_fb_points, kAxisMax)))
                                   : 0;
    // The weights are in 1/1024 and sum to unity. With delta_ev 200, lut_rf_ev 600 and fallback
    // 256 the blend is (200 * 256 + 600 * 768) >> 10 = 500. Fallback 0 keeps the full tone-limited
    // rise; 1024 leaves only delta_ev, which brings CWV back to about the incoming CWR.
    info->blend_ev = ae_sat_i32((static_cast<int64_t>(delta_ev) * info->fallback +
                                 (int64_t{1024} - info->fallback) * info->lut_rf_ev) >> 10);
    *ratio = ae_exp2_x1024(info->blend_ev);
    // The rise is applied to CWV, not to CWR, because diff_ev and delta_ev are both measured from
    // CWV; applying it to CWR would count the difference between the two twice.
    info->final_cwr = raised(cwv, info->blend_ev, info->hbnd_cwr, cwr, &info->temp_cwr);
    AE_LOG_IF(AE_LOG_TARGET,
              "[deflk_raise_tgt 2.0] de_flk_mid_y:%d,max_th:%d,ev:%d, de_flk_bt_y/max_th/ev:%d/%d/%d, quota_delta_ev:%d, "
              "lut_ev:%d, lut_rf_ev:%d, de_flk_ehance_ev:%d, de_flk_ehance_ratio:%d, delta_ev:%d, blend_ev:%d, "
              "oe_ratio:%d, fallback:%d, B2M:%d, B2D:%d\n",
              mt, info->mid_max, q.mid_ev, bt, bt_max, q.bt_ev, info->quota_delta_ev, info->diff_ev, info->lut_rf_ev,
              info->blend_ev, *ratio, delta_ev, info->blend_ev, oe, info->fallback, ti.dr_b2m, ti.dr_b2d);
    AE_LOG_IF(AE_LOG_TARGET,
              "[deflk_raise_tgt] CWR before:%d, after(temp/final):%d/%d, ev before:%d, after predict:%d, shift_ev:%d\n",
              cwr, info->temp_cwr, info->final_cwr, cur_ev,
              ae_sat_i32(static_cast<int64_t>(cur_ev) + ae_log2_of(cwv) - ae_log2_of(info->final_cwr)), info->blend_ev);

    const ae_face_Param& f = t.face;
    // The face pass repeats the limit with the face's own tables but the same frame tones, and
    // without the over-exposure blend. Its results go into info only; the function still returns
    // the frame's final_cwr.
    if (f.deflk_face_en) {
        const tone_limits fl = limits_of({f.deflk_face_mid_en, f.deflk_face_mid_axis, f.deflk_face_mid_max,
                                          f.deflk_face_mid_points, kFaceMidMax, f.deflk_face_bt_en, &f.deflk_face_bt_ramp,
                                          kFaceBrightMax},
                                         ti, mt, bt, info->diff_ev);
        const tone_quota& fq = fl.q;
        const int32_t fd_bt_max = fl.bt_max;
        info->fd_mid_max = fl.mid_max;
        info->fd_quota = fq.quota;
        info->fd_enhance_ev = fl.ev;
        info->fd_final_cwr = raised(cwv, info->fd_enhance_ev, info->hbnd_cwr, cwr, &info->fd_temp_cwr);
        AE_LOG_IF(AE_LOG_TARGET,
                  "[deflk_raise_tgt 2.0][face enhance] de_flk_mid_y/max_th/ev:%d/%d/%d, de_flk_bt_y/max_th/ev:%d/%d/%d, "
                  "quota_delta_ev:%d, lut_ev:%d, lut_rf_ev:%d, de_flk_ehance_ev:%d, de_flk_ehance_ratio:%d\n",
                  mt, info->fd_mid_max, fq.mid_ev, bt, fd_bt_max, fq.bt_ev, info->fd_quota, info->diff_ev,
                  info->fd_enhance_ev, info->fd_enhance_ev, ae_exp2_x1024(info->fd_enhance_ev));
        AE_LOG_IF(AE_LOG_TARGET,
                  "[deflk_raise_tgt][face enhance] CWR after(temp/final):%d/%d,ev_before:%d,after_predict:%d,shift_ev:%d\n",
                  info->fd_temp_cwr, info->fd_final_cwr, cur_ev,
                  ae_sat_i32(static_cast<int64_t>(cur_ev) + ae_log2_of(cwv) - ae_log2_of(info->fd_final_cwr)),
                  info->fd_enhance_ev);
    } else {
        // With the face pass off, its fields are filled with a neutral result, no rise and the
        // incoming CWR, so a reader of info does not meet values of an earlier frame.
        info->fd_mid_max = kFaceMidMax;
        info->fd_quota = 0;
        info->fd_enhance_ev = 0;
        info->fd_temp_cwr = info->fd_final_cwr = cwr;
    }
    // The EV indexes are the host's and the table's: their distance is formed in 64 bits and held.
    v7_0_state(instance)->nb.target.own.info.deflk.lut_ev = ae_sat_i32(static_cast<int64_t>(flicker_ev) - cur_ev);
    return info->final_cwr;
}

// De-flicker 1: a LUT over how far the target and the exposure lie from the flicker limit gives
// the EV to add; a LUT value of 0 means the limit is too far, and the detection is let go.
int32_t deflicker_v1(ae_algo_data* instance, int32_t flicker_ev, int32_t cur_ev, int32_t cwr, int32_t delta_ev,
                     int32_t* ratio) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    // This is the distance from the EV index that the plain CWR would lead to up to the flicker
    // limit. With cur_ev 5200, delta_ev 300 and flicker_ev 5000 the index would become 4900, and
    // lut_ev is 300 - 200 = 100.
    const int32_t lut_ev = ae_sat_i32(static_cast<int64_t>(delta_ev) - (static_cast<int64_t>(cur_ev) - flicker_ev));
    s.nb.target.own.info.deflk.lut_ev = lut_ev;
    const int32_t offset = interpo_multi_seg_lin(m.deflk_lut_axis, m.deflk_lut_offset, lut_ev,
                                                 static_cast<uint32_t>(ae_points_in(m.deflk_lut_points, kLutMax)));
    *ratio = ae_exp2_x1024(offset);
    int32_t result = cwr;
    if (offset != 0) {
        s.nb.target.own.flk.clear_detect = 0;
        // Unlike version 2.0, the gain multiplies the incoming CWR and no flicker bound is
        // applied; only the 1..65,535 range limits it. A negative offset lowers the target.
        result = clamp(ae_mul_shift_i32(cwr, *ratio, 10), 1, kCwrMax);
        AE_LOG_IF(AE_LOG_TARGET, "[deflk_raise_tgt] CWR before:%d, after:%d\n", cwr, result);
        AE_LOG_IF(AE_LOG_TARGET, "[deflk_raise_tgt] ev before:%d, after predict:%d\n", cur_ev,
                  ae_sat_i32(static_cast<int64_t>(cur_ev) + ae_log2_of(cwr) - ae_log2_of(result)));
    } else {
        AE_LOG_IF(AE_LOG_TARGET,
                  "[deflk_raise_tgt] de_offset is 0, lut_idx:%d, too far with flk idx and clear flicker detect\n", lut_ev);
        // Only the request to let go is recorded here: the detector states are not changed, and
        // the incoming CWR is returned as it came.
        s.nb.target.own.flk.clear_detect = 1;
    }
    AE_LOG_IF(AE_LOG_TARGET, "[deflk_raise_tgt] delta_ev:%d, lut_ev:%d, de_offset:%d, ehance_ratio:%d\n", delta_ev, lut_ev,
              offset, *ratio);
    return result;
}

}  // namespace

// A two-state detector with separate run lengths for entering and leaving, so that brief changes
// of the sensor's reading do not toggle it. Each call counts as one frame. With the defaults, 60
// successive readings of 1 or 2 enter the detected state and 75 successive readings of 0 leave it.
void als_flk_detect_ctrl_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_Param& h = ae_tuning_group_v7_0(instance)->hdr;
    ae_flicker_state_v7_0& f = s.nb.target.own.flk;
    // A threshold below 1 would be met by a count of 0 and flip the state at every call, hence the
    // defaults.
    const int32_t enter = h.als_flk_enter < 1 ? kAlsEnterDefault : h.als_flk_enter;
    const int32_t leave = h.als_flk_leave < 1 ? kAlsLeaveDefault : h.als_flk_leave;
    const int32_t seen = s.ctrl.flk_als;
    const int32_t before = f.als_flk_state;
    if (f.als_flk_state == 1) {
        // While detected, a reading other than 0 restarts the leave count, even one that would not
        // count toward entering; a non-zero reading after 74 zeros means 75 more are needed.
        f.non_flk_cnt = seen != 0 ? 0 : f.non_flk_cnt + 1;
        if (f.non_flk_cnt >= leave) {
            f.als_flk_state = 0;
            f.flk_cnt = f.non_flk_cnt = 0;
        }
    } else {
        // Entering is stricter: only the readings 1 and 2 count, and anything else starts the run
        // again.
        f.flk_cnt = seen == 1 || seen == 2 ? f.flk_cnt + 1 : 0;
        if (f.flk_cnt >= enter) {
            f.als_flk_state = 1;
            f.flk_cnt = f.non_flk_cnt = 0;
        }
    }
    AE_LOG_IF(AE_LOG_TARGET,
              "[als_flk_detect_ctrl_v7_0] flk_state_ori/new :%d/%d, als_flk_detect:%d, flk_cnt:%d, non_flk_cnt:%d, "
              "flk/non_flk_th:%d/%d\n",
              before, f.als_flk_state, seen, f.flk_cnt, f.non_flk_cnt, enter, leave);
}

// Decides on the sum of the recent scores in a small ring, which is filled only while the soft
// stable flag is 1 and nothing is detected yet. The state is recomputed on each call, and the
// previous call's state decides whether a new score may enter.
void img_flk_detect_ctrl_v7_0(ae_algo_data* instance, uint32_t score_a, uint32_t score_b, uint32_t active) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_flicker_state_v7_0& f = s.nb.target.own.flk;
    const int32_t s50 = static_cast<int32_t>(score_a);
    const int32_t s60 = static_cast<int32_t>(score_b);
    // The stronger of the two scores is kept, so the sum does not tell which frequency was seen.
    const int32_t score = s50 > s60 ? s50 : s60;
    // The window is 1..6 frames; 0 or less takes no score and sums nothing.
    const int32_t window = m.img_flk_window > AE_IMG_FLK_SCORES ? AE_IMG_FLK_SCORES : m.img_flk_window;
    const int32_t soft = s.metering.conv.soft_flk_stable;
    if (soft == 0) {
        f.framecnt = 0;
        // Losing stability empties the ring, which is how a held detection is released: the sum
        // falls to 0, below a positive threshold.
        memset(f.arrayscore, 0, sizeof f.arrayscore);
        f.flicker_en = 0;
    } else if (soft != 1 || f.img_flk_state == 1) {
        // Once detected, the ring is frozen. The sum therefore stays as it was and the detection
        // holds, with unchanged tuning, until the stable flag falls to 0.
        f.flicker_en = 0;
    } else {
        f.flicker_en = m.img_flk_value;
        if (active == 1 && window >= 1) {
            // The slot of the oldest score is overwritten: with a window of 4, frame count 5
            // writes slot 1. Testing the window first also keeps the remainder from dividing by 0.
            f.arrayscore[f.framecnt % window] = score;
            f.framecnt = f.framecnt >= kFrameCntWrap ? 0 : f.framecnt + 1;
        }
    }
    int64_t sum = 0;
    // The sum, not the mean, is compared, so a part-filled ring can already detect: with a
    // threshold of 800 and scores of 300, the third score reaches 900.
    for (int32_t i = 0; i < window; ++i) sum += f.arrayscore[i];
    const int32_t thd = m.img_flk_thd < 0 ? 0 : m.img_flk_thd;
    f.img_flk_state = sum >= thd ? 1 : 0;
    AE_LOG_IF(AE_LOG_TARGET,
              "[img_flk_detect_ctrl_v7_0] framecnt:%d,active:%d,flicker_en:%d,detect:%d,score/50hz/60hz:(%d,%d,%d),"
              "score_sum:%d,score_th:%d,is_soft_stb4flk:%d,arrayscore[0-5]:%d,%d,%d,%d,%d,%d\n",
              f.framecnt, active, f.flicker_en, f.img_flk_state, score, s50, s60, ae_sat_i32(sum), m.img_flk_thd, soft,
              f.arrayscore[0], f.arrayscore[1], f.arrayscore[2], f.arrayscore[3], f.arrayscore[4], f.arrayscore[5]);
}

// The bounds in info are filled first, even if no de-flicker follows; then come the gates and one
// of the two versions. The gates return the incoming CWR and leave the summary's gain and EV
// fields unwritten, so the deflicker flag tells whether this call filled them.
int32_t deflk_raise_tgt(ae_algo_data* instance, int32_t flicker_ev, int32_t cur_ev, int32_t cwv, int32_t cwr,
                        ae_deflk_info* info) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    const ae_flicker_state_v7_0& f = s.nb.target.own.flk;
    ae_deflk_summary& sum = s.nb.target.own.info.deflk;
    const int32_t ev_buf = t.meter.deflk_ev_buf == 0 ? kEvBufDefault : t.meter.deflk_ev_buf;

    // Raising the target lowers the EV index, so this is the rise needed to come down to the
    // flicker limit plus a margin. With cur_ev 5300, flicker_ev 5000 and a margin of 50 it is 350.
    info->diff_ev = ae_sat_i32(static_cast<int64_t>(ev_buf) + (static_cast<int64_t>(cur_ev) - flicker_ev));
    info->diff_ev2 = info->diff_ev;
    info->diff_ratio = ae_exp2_x1024(info->diff_ev);
    const int32_t bound = ae_mul_shift_i32(cwv, info->diff_ratio, 10);
    // The bound is never below the incoming CWR; when the exposure is already past the limit,
    // diff_ev is negative and the bound would otherwise pull the target down.
    info->hbnd_cwr = bound > cwr ? bound : cwr;
    sum.flicker_ev = flicker_ev;
    sum.als_state = f.als_flk_state;
    AE_LOG_IF(AE_LOG_TARGET,
              "[deflk_raise_tgt]flick_ev:%d,cur_ev:%d,diff_ev:%d,diff_ratio:%d,cwv:%d,deflk_CWR_bf:%d,"
              "deflk_cwr_af:%d/%d,ev_buf:%d\n",
              flicker_ev, cur_ev, info->diff_ev, info->diff_ratio, cwv, cwr, bound, info->hbnd_cwr, ev_buf);

    s.nb.target.deflicker = 0;
    const int32_t mode = t.meter.deflk_en_b;
    const bool als = t.hdr.als_flk_en != 0 && f.als_flk_state != 0;
    const bool img = t.flowft.img_flk_en != 0 && f.img_flk_state != 0;
    // Either detector is enough, but each counts only while its own tuning switch is on.
    if (mode == 0 || !(als || img)) {
        AE_LOG_IF(AE_LOG_TARGET,
                  "[deflk_raise_tgt] de-flicker return, de_flk_en:%d als_flk_en:%d flk_state:%d img_flk_en:%d "
                  "img_flk_state:%d\n",
                  mode, t.hdr.als_flk_en, f.als_flk_state, t.flowft.img_flk_en, f.img_flk_state);
        return cwr;
    }
    // EV compensation or a touch sets the brightness the user asked for, which a raised target
    // would override.
    if (s.common.evc.ev_comp != 0 || s.touch.touch == 1) {
        AE_LOG_IF(AE_LOG_TARGET, "[deflk_raise_tgt] de-flicker bypass because of EV/touch/face.\n");
        return cwr;
    }
    s.nb.target.deflicker = 1;
    const int32_t delta_ev = ae_log2_of(cwr) - ae_log2_of(cwv);
    info->delta_ev = delta_ev;
    int32_t ratio = 1024;
    // Mode 2 runs version 2.0; any other non-zero mode runs version 1.
    const int32_t result = mode == kDeflkV2 ? deflicker_v2(instance, flicker_ev, cur_ev, cwv, cwr, delta_ev, info, &ratio)
                                            : deflicker_v1(instance, flicker_ev, cur_ev, cwr, delta_ev, &ratio);
    sum.ratio = ratio;
    sum.cwr_before = cwr;
    // Adding half the divisor rounds to nearest: 600 raised to 700 gives 1195, where truncation
    // would give 1194. A CWR of 0 has no ratio and reports unity.
    sum.gain = cwr == 0 ? 1024 : ae_sat_i32((static_cast<int64_t>(result) * 1024 + cwr / 2) / cwr);
    sum.cwr_after = result;
    sum.delta_ev = delta_ev;
    // ev_after is the index the plain CWR would lead to, ev_predict the one for the raised result.
    // With cwv 400 and a result of 800, ev_predict lies one stop below cur_ev.
    sum.ev_after = ae_sat_i32(static_cast<int64_t>(cur_ev) - delta_ev);
    sum.ev_predict = ae_sat_i32(static_cast<int64_t>(cur_ev) + ae_log2_of(cwv) - ae_log2_of(result));
    return result;
}
