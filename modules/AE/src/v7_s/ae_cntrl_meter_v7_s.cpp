// The control-point meter of platform v7_s. Instead of one weighted target it measures a few
// anchor luminances of the frame (dark, mid, face, face-blended mid, bright and the global clip
// tone), gives each a threshold from BV and dynamic-range tables, and turns the mid-tone gain
// that the bright tone allows into three shares: the exposure's (the AE exposure CWR), the tone
// curve's and, in gain mode 1, local tone mapping's.
#include "ae_cntrl_meter_v7_s.h"

#include <stddef.h>
#include <string.h>

#include "ae_cp_hists_v7_s.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_s.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_property.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_tone_math_v7_s.h"
#include "ae_wide_arith.h"

// Entry i of each table below belongs to entry i of this axis, so the lists must keep the same
// length and order. BV 1500 lies halfway between 0 and 3000, which puts the mid threshold halfway
// between 1389 and 1451, at 1420.
const int32_t ae_cp_builtin_bv[AE_CP_BUILTIN_POINTS] = {-8000, -5000, 0, 3000, 5000, 7000, 8000, 10000};
const int32_t ae_cp_builtin_bt_thd[AE_CP_BUILTIN_POINTS] = {2000, 2200, 2400, 2600, 2800, 3000, 3200, 3400};
const int32_t ae_cp_builtin_mt_thd[AE_CP_BUILTIN_POINTS] = {343, 343, 1389, 1451, 1640, 1700, 1800, 1800};
const int32_t ae_cp_builtin_ft_thd[AE_CP_BUILTIN_POINTS] = {600, 900, 1500, 1800, 2100, 2400, 2400, 2400};
const int32_t ae_cp_builtin_dt_thd[AE_CP_BUILTIN_POINTS] = {40, 40, 40, 60, 60, 80, 80, 80};
const int32_t ae_cp_builtin_max_tone_gain[AE_CP_BUILTIN_POINTS] = {2048, 2048, 4096, 6144, 6144, 6144, 6144, 6144};
const int32_t ae_cp_builtin_max_dark_gain[AE_CP_BUILTIN_POINTS] = {2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048};
const int32_t ae_cp_builtin_max_dgain[AE_CP_BUILTIN_POINTS] = {2048, 2048, 2048, 3072, 3072, 3072, 4096, 4096};

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kY16Max = 65535;
constexpr int32_t kAnchorFloor = 16;  // anchors at or below count as this in the gains
constexpr int32_t kAxisMax = 8;       // points of every table axis of the meter
constexpr int32_t kFlagFaceTouch = 0x10;

// The shares of a tuning without control-point anchors, per mille.
struct cp_shares {
    // dark is the share given to hist_dark_mean, mid_lo and mid_hi bound the band of
    // hist_mid_mean, and bright and gct are shares for hist_bright_mean.
    int32_t dark, mid_lo, mid_hi, bright, gct;
};
constexpr cp_shares kBuiltinAnchors = {200, 400, 600, 70, 5};
// The last share is 0 because get_current_dr takes no clip tone and never reads it.
constexpr cp_shares kBuiltinDr = {200, 400, 600, 70, 0};

void log_db_fail() { AE_LOG("Load 7s parameters fail. Default parameters be used!!!"); }

// Takes 64 bits so that a wide product is limited before it is narrowed; a cast ahead of the
// comparison could wrap into the range.
int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

int32_t L(const ae_algo_data* instance, int64_t v) { return ae_log2_at(instance->log2_table, v); }

int32_t prop(const ae_algo_data* instance, ae_prop_id id) { return instance->props[id].current; }

// A property value of 0 means "not set", so an override can replace a tuned value but cannot force
// it to 0.
int32_t override_or(const ae_algo_data* instance, ae_prop_id id, int32_t value) {
    const int32_t p = prop(instance, id);
    return p != 0 ? p : value;
}

int32_t points(int32_t n) { return ae_points_in(n, kAxisMax); }

int32_t on_bv(const int32_t* axis, const int32_t* values, int32_t count, int32_t bv) {
    return interpo_multi_seg_lin(axis, values, bv, static_cast<uint32_t>(points(count)));
}

int32_t builtin_at(const int32_t* table, int32_t bv) {
    return interpo_multi_seg_lin(ae_cp_builtin_bv, table, bv, AE_CP_BUILTIN_POINTS);
}

// A threshold table at (BV, x): each column over BV, then over x; rows as long as the x points.
int32_t table_at(const ae_cp_thd_table& t, int32_t bv, int32_t x) {
    // The row length follows the tuning's x point count, not the capacity of the axis: with 5 x
    // points, BV row 2 and column 3 is element 13. Changing x_points alone therefore moves every
    // later row.
    const int32_t nx = points(t.x_points);
    const ae_table2d table = {t.bv, points(t.bv_points), t.x, nx, t.thd, static_cast<uint32_t>(nx)};
    return ae_table2d_cols_first(&table, bv, x);
}

bool face_present(const ae_v7_0_state& s) { return s.face_track.fy.face_valid != 0; }

// The face probability the face weighting left for this frame (x1024).
int32_t face_total_prob(const ae_v7_0_state& s) { return s.face_track.weighting.total_prob; }

cp_shares anchor_shares(const ae_cntrl_meter_v7_s& cp, const ae_meter_Param& m) {
    // db_fail comes from get_ae_target_preprocess, which has to run before the shares are picked.
    if (cp.db_fail) return kBuiltinAnchors;
    return {m.cp_dark_pct, m.cp_mid_pct[0], m.cp_mid_pct[1], m.cp_bright_pct, m.cp_gct_pct};
}

cp_shares dr_shares(const ae_cntrl_meter_v7_s& cp, const ae_meter_Param& m) {
    if (cp.db_fail) return kBuiltinDr;
    return {m.cp_dr_dark_pct, m.cp_dr_mid_pct[0], m.cp_dr_mid_pct[1], m.cp_dr_bright_pct, 0};
}

// The bright tone of the short exposure on the 16-bit scale: the restored Y histogram under
// EV-compensation restore, else the mix histogram brought to the long exposure by ratio (x1000).
int64_t se_bright(const ae_cp_hists& h, bool restore, int32_t pct, uint32_t ratio) {
    // Times 16 takes a 12-bit mean to the 16-bit scale, 4095 becoming 65,520. The other path also
    // applies the exposure ratio: a mean of 1000 at ratio 4000 (4x) gives 64,000. Larger ratios
    // pass 65,535, which is why the result stays in 64 bits and each caller limits it.
    if (restore) return static_cast<int64_t>(hist_bright_mean(h.se_y_ref(), pct)) * 16;
    return static_cast<int64_t>(hist_bright_mean(h.se_mix_ref(), pct)) * 16 * ratio / 1000;
}

void get_cntrl_anchor_point(ae_algo_data* instance, const ae_cp_hists& h, bool restore) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    if (cp.db_fail) log_db_fail();
    const cp_shares p = anchor_shares(cp, m);
    const uint32_t full_rto = s.flow.body.stat_exp.ratio.full_rto;
    int32_t* a = cp.anchor;
    a[AE_CP_DT] = clamp(hist_dark_mean(h.le_y_ref(), p.dark), 1, kYMax);
    a[AE_CP_MT] = clamp(hist_mid_mean(h.le_y_ref(), p.mid_lo, p.mid_hi), 1, kYMax);
    cp.bt_se = ae_sat_i32(se_bright(h, restore, p.bright, full_rto));
    cp.bt_le = hist_bright_mean(h.le_mix_ref(), p.bright);
    // The two candidates are on different scales: the long-exposure tone ends at 4095, the
    // short-exposure tone at 65,535. Both raw values stay in bt_le and bt_se whichever one is
    // chosen.
    a[AE_CP_BT] = prop(instance, AE_PROP_BT_LE_HIST) != 0 ? clamp(cp.bt_le, 1, kYMax) : clamp(cp.bt_se, 1, kY16Max);
    const int32_t fdy = s.face_track.fy.meter_fdy;
    // Weight of the face in the blended anchor below: at 512, a face of 1200 and a mid tone of 400
    // blend to 800, while 0 leaves the mid tone and 1024 the face alone.
    const int32_t prob = face_total_prob(s);
    a[AE_CP_FP] = fdy;
    // The face probability is a product of tuning tables, unbounded: the blend is formed in 64 bits
    // and held to int32.
    a[AE_CP_BLD] = cp.face ? ae_sat_i32((static_cast<int64_t>(fdy) * prob +
                                         static_cast<int64_t>(a[AE_CP_MT]) * (int64_t{1024} - prob)) >> 10)
                           : 0;
    int64_t gct;
    // Under restore the clip tone comes from the short-exposure Y histogram, with neither ratio
    // nor compensation gain. Otherwise the first usable source wins: the LTM statistic with its
    // own ratio, then the mix histogram, then Y. A count below 2 is treated as no histogram, and
    // with no source the tone is 0 and ends at the lower limit of the clamp.
    if (restore) {
        gct = static_cast<int64_t>(hist_bright_mean(h.se_y_ref(), p.gct)) * 16;
    } else {
        int64_t bright = 0;
        int64_t ratio = full_rto;
        if (cp.ltms_val) {
            bright = hist_bright_mean({cp.ltms_hist, static_cast<uint32_t>(cp.hist_cnt)}, p.gct);
            ratio = cp.ltms_ratio;
        } else if (h.se_mix_cnt >= 2) {
            AE_LOG_IF(AE_LOG_TARGET, "[get_cntrl_anchor_point] GCT meter using hist_rgb_se");
            bright = hist_bright_mean(h.se_mix_ref(), p.gct);
        } else if (h.se_y_cnt >= 2) {
            AE_LOG_IF(AE_LOG_TARGET, "[get_cntrl_anchor_point] GCT meter using hist_y_se");
            bright = hist_bright_mean(h.se_y_ref(), p.gct);
        } else {
            AE_LOG("[get_cntrl_anchor_point] GCT meter warning, no match hist\n");
        }
        // The HDR ratio and the compensation gain are the host's: their product is held.
        gct = ae_sat_mul_i64(bright * 16 * ratio / 1000, cp.ev_comp_gain) >> 10;
    }
    // The lower limit equals the threshold this anchor gets in get_cntrl_anchor_thd, so its gain
    // cannot exceed 1024 (1x). At the upper limit of 65,535 the gain rounds to 64, a sixteenth.
    a[AE_CP_GCT] = clamp(gct, kYMax, kY16Max);
    AE_LOG_IF(AE_LOG_TARGET, "[get_cntrl_anchor_point]DT:%d,MT:%d,FP:%d,BLD:%d,BT:%d,BTle:%d,BTse:%d,GCT:%d,hdr_ratio:%d\n",
              a[AE_CP_DT], a[AE_CP_MT], a[AE_CP_FP], a[AE_CP_BLD], a[AE_CP_BT], cp.bt_le, cp.bt_se, a[AE_CP_GCT],
              static_cast<int32_t>(full_rto));
}

void get_current_dr(ae_algo_data* instance, const ae_cp_hists& h, bool restore) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    const cp_shares p = dr_shares(cp, m);
    const int64_t b = se_bright(h, restore, p.bright, s.common.hdr_ratio[0]);
    // The lower limit of 1 on these three tones keeps the divisions further down from dividing by
    // zero.
    const int32_t mt = clamp(hist_mid_mean(h.le_y_ref(), p.mid_lo, p.mid_hi), 1, kYMax);
    const int32_t dt = clamp(hist_dark_mean(h.le_y_ref(), p.dark), 1, kYMax);
    const int32_t f = clamp(s.face_track.fy.meter_fdy, 1, kYMax);
    cp.cur_dr[AE_CP_DR_BT] = ae_sat_i32(b);
    cp.cur_dr[AE_CP_DR_MT] = mt;
    cp.cur_dr[AE_CP_DR_DT] = dt;
    cp.cur_dr[AE_CP_DR_FACE] = f;
    // A difference of logs is the log of the ratio, so both branches measure the same distance.
    // For a bright tone of 128,000 and a mid tone of 400 the second branch looks up 320 directly.
    // get_cntrl_anchor_thd uses the three distances as table coordinates, so they must be ready
    // before it runs.
    if (b <= 65000) {
        cp.b2m = L(instance, b) - L(instance, mt);
        cp.b2d = L(instance, b) - L(instance, dt);
        cp.b2f = L(instance, b) - L(instance, f);
    } else {
        // Beyond the table the ratio itself is looked up, at most 65,535.
        cp.b2m = L(instance, b / mt > kY16Max ? kY16Max : b / mt);
        cp.b2d = L(instance, b / dt > kY16Max ? kY16Max : b / dt);
        cp.b2f = L(instance, b / f > kY16Max ? kY16Max : b / f);
    }
    AE_LOG_IF(AE_LOG_TARGET, "[get_current_dr]B2M:%d,B2D:%d,B2F:%d\n", cp.b2m, cp.b2d, cp.b2f);
    ae_scene_hists roles;
    load_scene_hists(instance, &roles);
    const ae_hist_ref mix = roles.restore ? roles.y_role() : roles.rgb_role();
    cal_hdr_detect_prob_v7_s(instance, mix.bins, mix.count);
}

void get_cntrl_anchor_thd(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t prob = face_total_prob(s);
    int32_t* thd = cp.thd;
    // Reads the face and mid thresholds as they stand when called, so both must be assigned first.
    // A face threshold of 2000 and a mid threshold of 1000 at probability 256 give 1250.
    auto blend = [&]() {
        return ae_sat_i32(ae_sat_add_i64(static_cast<int64_t>(thd[AE_CP_FP]) * prob,
                                         static_cast<int64_t>(thd[AE_CP_MT]) * (int64_t{1024} - prob)) >>
                          10);
    };
    // The built-in tables depend on BV alone and fill the face thresholds even without a face. The
    // tuned tables also use the bright-to-dark, bright-to-mid and bright-to-face distances and set
    // both face thresholds to 0 without a face; get_cntrl_ev then works from the mid tone.
    if (cp.db_fail) {
        log_db_fail();
        thd[AE_CP_DT] = override_or(instance, AE_PROP_DARK_TONE_TH, builtin_at(ae_cp_builtin_dt_thd, bv));
        thd[AE_CP_MT] = override_or(instance, AE_PROP_MID_TONE_TH, builtin_at(ae_cp_builtin_mt_thd, bv));
        thd[AE_CP_BT] = override_or(instance, AE_PROP_BRIGHT_TONE_TH, builtin_at(ae_cp_builtin_bt_thd, bv));
        thd[AE_CP_FP] = override_or(instance, AE_PROP_FACE_TH, builtin_at(ae_cp_builtin_ft_thd, bv));
        thd[AE_CP_BLD] = blend();
        cp.max_tone_gain = override_or(instance, AE_PROP_MAX_TNC, builtin_at(ae_cp_builtin_max_tone_gain, bv));
        cp.max_dark_gain = builtin_at(ae_cp_builtin_max_dark_gain, bv);
        cp.max_dgain = override_or(instance, AE_PROP_MAX_DGN, builtin_at(ae_cp_builtin_max_dgain, bv));
    } else {
        thd[AE_CP_BT] = override_or(instance, AE_PROP_BRIGHT_TONE_TH, table_at(m.cp_bt_thd, bv, cp.b2d));
        thd[AE_CP_MT] = override_or(instance, AE_PROP_MID_TONE_TH, table_at(m.cp_mt_thd, bv, cp.b2m));
        if (cp.face) {
            thd[AE_CP_FP] = override_or(instance, AE_PROP_FACE_TH, table_at(m.cp_ft_thd, bv, cp.b2f));
            thd[AE_CP_BLD] = blend();
        } else {
            thd[AE_CP_FP] = thd[AE_CP_BLD] = 0;
        }
        thd[AE_CP_DT] = override_or(instance, AE_PROP_DARK_TONE_TH, table_at(m.cp_dt_thd, bv, cp.b2d));
        const ae_cp_thd_table& axis = m.cp_bt_thd;  // the gain tables share the BT threshold's BV axis
        // The face variant of the tone gain limit needs both a face and its enable in the tuning.
        const int32_t* tone = cp.face && m.cp_face_tone_en != 0 ? m.cp_max_tone_gain_fd : m.cp_max_tone_gain;
        cp.max_tone_gain = override_or(instance, AE_PROP_MAX_TNC, on_bv(axis.bv, tone, axis.bv_points, bv));
        cp.max_dark_gain = on_bv(axis.bv, m.cp_max_dark_gain, axis.bv_points, bv);
        cp.max_dgain = override_or(instance, AE_PROP_MAX_DGN, on_bv(axis.bv, m.cp_max_dgain, axis.bv_points, bv));
    }
    thd[AE_CP_GCT] = kYMax;
    // An HDR mode other than the one of bit 3 keeps the digital gain at unity.
    if ((static_cast<uint32_t>(s.common.target_mode) & ~0x8u) != 0) cp.max_dgain = 1024;
    // process_min later divides the tone gain limit. Its default of 1 leaves that limit very wide,
    // and because a property of 0 counts as unset the divisor does not become 0 here.
    cp.pure_min = override_or(instance, AE_PROP_PURE_MIN, 1);
    cp.process_min = override_or(instance, AE_PROP_PROCESS_MIN, 1);
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_cntrl_anchor_thd]BV:%d,Face:%d,DT:%d,D2B:%d,MT:%d,F2B:%d,M2B:%d,BT:%d,FT:%d,BLD:%d,max_dark_gain:%d,"
              "max_tone_gain:%d,max_dgain:%d\n",
              bv, cp.face, thd[AE_CP_DT], cp.b2d, thd[AE_CP_MT], cp.b2f, cp.b2m, thd[AE_CP_BT], thd[AE_CP_FP],
              thd[AE_CP_BLD], cp.max_dark_gain, cp.max_tone_gain, cp.max_dgain);
}

// The colour suppression of a table over the saturation axis; a 0 suppresses nothing.
int32_t suppression(const ae_meter_Param& m, const int32_t* table, int32_t sat) {
    const int32_t v = on_bv(m.sat_axis, table, m.sat_points, sat);
    return v == 0 ? 1024 : v;
}

// (r x g x b) >> 20 of three strengths of 1024 = 1x; a product beyond 64 bits (tuning far outside
// its range) saturates.
int32_t suppression_product(int32_t r, int32_t g, int32_t b) {
    // Two 32-bit factors always fit in 64 bits, so only the third multiplication needs the
    // overflow check; the signs of its factors then tell which end to saturate to. Strengths of
    // 1024, 1024 and 512 give 512.
    const int64_t rg = static_cast<int64_t>(r) * g;
    int64_t p;
    if (__builtin_mul_overflow(rg, static_cast<int64_t>(b), &p)) return (rg < 0) != (b < 0) ? INT32_MIN : INT32_MAX;
    return ae_sat_i32(p >> 20);
}

// (normal x (1024 - prob) + pure x prob) >> 10; a probability outside 0..1024 (tuning far outside
// its range) may take the sum past 64 bits, where it saturates.
int32_t prob_blend(int32_t normal, int32_t pure, int32_t prob) {
    // Each product fits in 64 bits and only the sum can overflow. That takes two addends of the
    // same sign, so the sign of a alone decides the end. A normal value of 1600 and a pure value
    // of 800 at probability 256 give 1400.
    const int64_t a = static_cast<int64_t>(normal) * (1024 - static_cast<int64_t>(prob));
    const int64_t b = static_cast<int64_t>(pure) * prob;
    int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return a < 0 ? INT32_MIN : INT32_MAX;
    return ae_sat_i32(sum >> 10);
}

void get_color_target(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    if (cp.db_fail) log_db_fail();
    cp.bv_prob = on_bv(m.color_bv_axis, m.color_bv_prob, m.color_bv_points, s.metering.bv.real_x1000);
    cp.r_sup_str = suppression(m, m.r_sup, s.color.sat[1]);
    cp.g_sup_str = suppression(m, m.g_sup, s.color.sat[2]);
    cp.b_sup_str = suppression(m, m.b_sup, s.color.sat[3]);
    cp.color_sup_str = suppression_product(cp.r_sup_str, cp.g_sup_str, cp.b_sup_str);
    // Covers the anchors below AE_CP_GCT only: the clip tone's threshold is not colour-suppressed
    // and keeps 4095.
    int32_t pure[AE_CP_GCT];
    for (int k = 0; k < AE_CP_GCT; ++k) {
        const int64_t t = cp.thd[k];
        // The unsuppressed threshold has to be kept before cp.thd is overwritten, since the EV
        // drop below compares the two.
        cp.saved_thd[k] = cp.thd[k];
        pure[k] = ae_sat_i32((t * cp.color_sup_str) >> 10);
        cp.thd[k] = prob_blend(cp.thd[k], pure[k], cp.bv_prob);
    }
    // The same choice of mid tone as in get_cntrl_ev, so the drop describes the threshold that
    // steers the exposure. It is positive when colour suppression lowered that threshold.
    const int k = cp.face ? AE_CP_BLD : AE_CP_MT;
    cp.color_ev_drop = L(instance, cp.saved_thd[k]) - L(instance, cp.thd[k]);
    const int32_t* t = cp.thd;
    const int32_t* n = cp.saved_thd;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_color_target] r_sup_str:%d,g_sup_str:%d,b_sup_str:%d,color_sup_str:%d,bv_prob:%d,"
              "pure_color_target:%d/%d/%d/%d/%d,color_target:%d/%d/%d/%d/%d,normal_traget:%d/%d/%d/%d/%d\n",
              cp.r_sup_str, cp.g_sup_str, cp.b_sup_str, cp.color_sup_str, cp.bv_prob, pure[0], pure[1], pure[2], pure[3],
              pure[4], t[0], t[1], t[2], t[3], t[4], n[0], n[1], n[2], n[3], n[4]);
}

// A zero divisor gives 0 instead of a trap, so a frame with a CWV of 0 runs through the meter and
// ends with a zero gain.
int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// The exposure's target from the anchors' gains and the shares of tone curve and LTM.
int32_t get_cntrl_ev(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const int64_t cwv = s.metering.stat.cwv_y;
    for (int k = 0; k < AE_CP_ANCHORS; ++k) {
        const int64_t y = cp.anchor[k] <= kAnchorFloor ? kAnchorFloor : cp.anchor[k];
        // Adding y / 2 rounds to the nearest gain. A threshold of 1389 over an anchor of 600 gives
        // 2371, about 2.3x, and a CWV of 500 then has the target 1157.
        cp.gain[k] = ae_sat_i32((static_cast<int64_t>(cp.thd[k]) * 1024 + y / 2) / y);
        cp.target[k] = ae_sat_i32((cwv * cp.gain[k]) >> 10);
    }
    const int mid = cp.face ? AE_CP_BLD : AE_CP_MT;
    // The lower of the two targets wins, so the exposure raises the mid tone only as far as the
    // bright tone's threshold allows. The lift still owed to the mid tone becomes real_gain.
    const int64_t cwr0 = cp.target[AE_CP_BT] < cp.target[mid] ? cp.target[AE_CP_BT] : cp.target[mid];
    // The mid gain applied to the CWV, whole units of 1024.
    const int64_t mid_y = (static_cast<int64_t>(cp.gain[mid]) * cwv) & ~static_cast<int64_t>(1023);
    // How far the mid target lies above the exposure target, x1024. With a mid target of 1157 and
    // a bright target of 800 it is 1480; when the mid target is itself the lower one it is 1024.
    cp.real_gain = ae_sat_i32(div0(mid_y, cwr0));
    cp.tnc_gain_lim = ae_sat_i32(div0(cp.face ? mid_y : static_cast<int64_t>(cp.thd[AE_CP_MT]) * 1024, cp.process_min));
    // The tone curve takes the whole remaining gain unless the process limit or the tuned maximum
    // is smaller.
    int64_t tnc = cp.real_gain;
    if (cp.tnc_gain_lim < tnc) tnc = cp.tnc_gain_lim;
    if (cp.max_tone_gain < tnc) tnc = cp.max_tone_gain;
    ae_v7_0_target_state& own = s.nb.target.own;
    const int32_t cwr1 = deflk_raise_tgt(instance, static_cast<int32_t>(s.flow.inputs.flicker_ev), s.common.evc.cur.ev_idx,
                                         static_cast<int32_t>(cwv), static_cast<int32_t>(cwr0), &own.deflk);
    // A de-flicker raise the tone curve cannot carry goes to the exposure.
    const int64_t carried = div0(static_cast<int64_t>(cp.real_gain) * cwr0, cwr1);
    // The raise is taken out of the tone gain, so the picture does not get brighter twice. With
    // real_gain 2048 and a target raised from 800 to 1000, the tone gain falls to 1638, and the
    // division below returns an exposure target of 1000.
    if (carried < tnc) tnc = carried;
    cp.tnc_gain = ae_sat_i32(tnc);
    // Exposure target times tone gain stays at real_gain times cwr0, so what the tone curve may
    // not carry returns to the exposure. With real_gain 4096, cwr0 500 and a tone gain held to
    // 2048, the target becomes 1000.
    int64_t cwr = div0(static_cast<int64_t>(cp.real_gain) * cwr0, cp.tnc_gain);
    // Local tone mapping takes the gain the tone curve left over, up to its limit, and the
    // exposure target drops by the same factor. Continuing with real_gain 4096 and tone gain 2048,
    // a limit of 3072 admits the full 2048 and the target returns from 1000 to 500; a limit of
    // 1536 leaves it at 666. In other modes ltm_gain is not written here.
    if (prop(instance, AE_PROP_GAIN_MODE) == 1) {
        const int32_t max_ltm = prop(instance, AE_PROP_MAX_LTM);
        const int64_t limit = max_ltm != 0 ? max_ltm : cp.max_dgain;
        int64_t ltm = div0(static_cast<int64_t>(cp.real_gain) * 1024, cp.tnc_gain);
        if (limit < ltm) ltm = limit;
        cp.ltm_gain = ae_sat_i32(ltm);
        cwr = div0(cwr * 1024, cp.ltm_gain);
        AE_LOG_IF(AE_LOG_TARGET, "[get_cntrl_ev] ltm_gain:%d", cp.ltm_gain);
    }
    // Cleared on every pass, so an offset from an earlier touch does not outlive it;
    // cal_touch_target_v7_s sets it again when a touch applies.
    cp.touch_ev_ofs = 0;
    int32_t c = ae_sat_i32(cwr);
    if (s.touch.touch != 0 && check_touch_reset_v7_0(instance) != 0) c = cal_touch_target_v7_s(instance, c);
    int32_t face_target = 0;
    check_face_target_v7_s(instance, s.face_track.fy.meter_fdy, c, &face_target);
    // fillup_legacy_ae_meter_info rebuilds the CWR from this gain, so it must be formed after the
    // touch target has replaced c. Truncation can cost a unit: 1000 over a CWV of 300 gives 3413,
    // which rebuilds to 999.
    cp.evc_gain = ae_sat_i32(div0(static_cast<int64_t>(c) * 1024, cwv));
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_cntrl_ev]DT:%d,MT:%d,FT:%d,BLD:%d,BT:%d,cwv:%d,cwr:%d,real_gain:%d,tnc_gain:%d,tnc_gain_lim:%d,"
              "evc_gain:%d\n",
              cp.target[AE_CP_DT], cp.target[AE_CP_MT], cp.target[AE_CP_FP], cp.target[AE_CP_BLD], cp.target[AE_CP_BT],
              static_cast<int32_t>(cwv), c, cp.real_gain, cp.tnc_gain, cp.tnc_gain_lim, cp.evc_gain);
    return c;
}

// Without histograms the main threshold ramp over BV sets the target.
int32_t get_main_target(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    ae_target_info& ti = s.nb.target.own.info;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    // The main threshold ramp over BV (x0, y0, x1, y1): the fallback when the frame has no histograms.
    const int32_t* ramp = m.main_thd_ramp;
    const int64_t cwv = s.metering.stat.cwv_y;
    ti.main_y = static_cast<int32_t>(cwv);
    // The ramp is stored as x0, y0, x1, y1 but passed as x0, x1, y0, y1, hence the index order 0,
    // 2, 1, 3.
    ti.main_thd = interpo_one_seg_lin(ramp[0], ramp[2], ramp[1], ramp[3], s.metering.bv.real_x1000);
    ti.main_gain = ae_sat_i32(div0(cwv / 2 + static_cast<int64_t>(ti.main_thd) * 1024, cwv));
    // The CWV cancels out, so for a positive CWV and threshold the target is the threshold itself:
    // 300 and 400 give 400. A CWV of 0 gives 0.
    const int32_t cwr = ae_sat_i32(div0(cwv / 2 + cwv * ti.main_thd, cwv));
    cp.evc_gain = ae_sat_i32(div0(static_cast<int64_t>(cwr) * 1024, cwv));
    AE_LOG_IF(AE_LOG_TARGET, "[get_main_target] MainT Y:%d, MainT THD:%d, MainT Gain:%d, MainT Target:%d\n", ti.main_y,
              ti.main_thd, ti.main_gain, cwr);
    return cwr;
}

void fillup_legacy_ae_meter_info(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const int64_t product = static_cast<int64_t>(s.metering.stat.cwv_y) * cp.evc_gain;
    // The limit is tested on the 64-bit product, before the shift and the narrowing cast, so a
    // large gain ends at 65,535 instead of wrapping.
    const int32_t cwr = product >= static_cast<int64_t>(kY16Max) * 1024 ? kY16Max : static_cast<int32_t>(product >> 10);
    cp.nor_cwr = cp.exp_cwr = cp.exp_cwr_stb = cwr;
    // This field is unsigned; a negative CWR would turn into a huge target, so it is stored as 0.
    s.nb.target.cwr = static_cast<uint32_t>(cwr < 0 ? 0 : cwr);
    AE_LOG_IF(AE_LOG_TARGET, "[fillup_legacy_ae_meter_info]cwr:%d\n", cwr);
}

}  // namespace

void cal_hdr_detect_prob_v7_s(ae_algo_data* instance, const uint32_t* hist, uint32_t count) {
    // The v7_s histogram measure differs from v7_0's only in a log head it never prints for 1,024 bins.
    cal_hdr_detect_prob_v7_0(instance, {hist, count});
}

int32_t cal_touch_target_v7_s(ae_algo_data* instance, int32_t cwr) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // Starts at the control CWR, so that value stands if the check writes no target.
    int32_t touch_cwr = cwr;
    check_touch_target_v7_0(instance, cwr, &touch_cwr);
    s.nb.target.own.info.flags |= kFlagFaceTouch;
    // Positive when the touch target lies below the control target. The division truncates toward
    // zero: a log difference of 100 gives 8, one of 10 gives 0.
    s.nb.v7_s.cntrl.touch_ev_ofs = (L(instance, cwr) - L(instance, touch_cwr)) * 8 / 100;
    AE_LOG_IF(AE_LOG_TARGET, "[%s] touchcwr:%d\n", "cal_touch_target_v7_s", touch_cwr);
    return touch_cwr;
}

void get_ae_target_preprocess(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    // Both mid shares at 0 mark a tuning without control-point anchors. The whole meter then uses
    // the built-in shares and tables; one nonzero share is enough to select the tuning.
    cp.db_fail = m.cp_mid_pct[0] == 0 && m.cp_mid_pct[1] == 0 ? 1 : 0;
    cp.ev_comp_gain = 1024;
    memset(cp.ltms_hist, 0, sizeof cp.ltms_hist);
    cp.hist_cnt = 0;
    const uint8_t* ext = s.stat_links.main.ext[0];
    if (ext != nullptr) {
        uint32_t ratio;
        // The statistic is a plain byte buffer, so its words are copied out instead of being read
        // through a cast pointer that might be misaligned.
        memcpy(&ratio, ext + AE_LTM_STAT_RATIO, sizeof ratio);
        if (ratio != 0) {
            cp.ltms_val = 1;
            // The ratio arrives with 256 as 1x and is kept x1000: 384 becomes 1500.
            cp.ltms_ratio = ae_sat_i32((static_cast<int64_t>(ratio) * 1000) >> 8);
            if (check_evc_restore_v7_s(instance)) {
                // The negated exponent undoes the EV compensation; a compensation of 0 leaves the
                // gain at 1024.
                cp.ev_comp_gain = ae_exp2_x1024(ae_sat_i32(-static_cast<int64_t>(s.common.evc.ev_comp)));
            }
        }
        // The statistic's bins over the 12-bit range, each at the top quarter of its four bins.
        uint64_t total = 0;
        for (uint32_t k = 0; k < AE_LTM_STAT_BIN_COUNT; ++k) {
            uint32_t v;
            memcpy(&v, ext + AE_LTM_STAT_BINS + 4u * k, sizeof v);
            cp.ltms_hist[4 * k + 3] = v;
            total += v;
        }
        // Held to the int32 range so that the later casts back to uint32_t start from a
        // nonnegative count.
        cp.hist_cnt = ae_sat_i32(static_cast<int64_t>(total > UINT32_MAX ? UINT32_MAX : total));
    }
    // Placed after the statistic is read so that the property has the last word; the histogram
    // stays filled, but the meter passes over it.
    if (prop(instance, AE_PROP_LTMS_DISABLE) == 1) cp.ltms_val = 0;
    int32_t& held = s.nb.v7_s.face_hold_cnt;
    // With the property at 3, the counter stays at 3 while a face is present, then goes 2, 1, 0
    // and rests there. Each call of this function takes one step.
    if (face_present(s)) {
        held = prop(instance, AE_PROP_FACE_FRAME_CNT);
    } else if (held > 0) {
        --held;
    }
    AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_preprocess]db_fail:%d,ltms_val:%d,ltms_ratio:%d,hist_cnt:%d,ev_comp_gain:%d\n",
              cp.db_fail, cp.ltms_val, cp.ltms_ratio, cp.hist_cnt, cp.ev_comp_gain);
}

void cal_cntrl_meter_v7_s(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    // The order of the steps below matters. The face flag must be set before the face weighting,
    // which leaves the probability that blends the face anchors and thresholds. Tone distances
    // must precede the thresholds looked up with them, and colour suppression must precede the
    // gains formed from the thresholds. get_ae_target_preprocess is not called here and has to run
    // beforehand.
    cp.face = face_present(s) ? 1 : 0;
    s.face_track.weighting.cntrl_face = cp.face;  // the flag the face weighting reads
    cal_color_probs(instance);
    get_face_weighting_v7_s(instance);
    ae_cp_hists h;
    load_cp_hists(instance, &h);
    const bool restore = check_evc_restore_v7_s(instance) != 0;
    get_cntrl_anchor_point(instance, h, restore);
    get_current_dr(instance, h, restore);
    get_cntrl_anchor_thd(instance);
    get_color_target(instance);
    // Both routes leave evc_gain behind, which the next call turns into the stored CWR values.
    cp.cwr = s.metering.check.hist_valid ? get_cntrl_ev(instance) : get_main_target(instance);
    fillup_legacy_ae_meter_info(instance);
}

void cal_cust_ae_info(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // Without a histogram the values of the last successful call remain in place.
    if (s.stat_links.main.hist == nullptr) return;
    ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    ae_tone_state_v7_s& tone = s.nb.v7_s.tone;
    // Refreshes the LTM histogram, its ratio and the compensation gain used below, and also
    // advances the face frame counter.
    get_ae_target_preprocess(instance);
    ae_cp_hists hists;
    ae_cp_hists* h = &hists;
    load_cp_hists(instance, h);
    // The band and the bright share here are fixed and do not follow the tuning, unlike those of
    // get_cntrl_anchor_point.
    const int32_t mid = hist_mid_mean(h->le_y_ref(), 400, 600);
    cp.anchor[AE_CP_FP] = s.face_track.fy.meter_fdy;
    constexpr int32_t kBrightShare = 5;
    int64_t bright = 0;
    // 1000 is 1x, and only the LTM statistic replaces it: tones from the mix or Y histogram are
    // not scaled by an exposure ratio.
    int32_t ratio = 1000;
    if (cp.ltms_val) {
        bright = hist_bright_mean({cp.ltms_hist, static_cast<uint32_t>(cp.hist_cnt)}, kBrightShare);
        ratio = cp.ltms_ratio;
    } else if (h->se_mix_cnt >= 2) {
        bright = hist_bright_mean(h->se_mix_ref(), kBrightShare);
    } else if (h->se_y_cnt >= 2) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_cust_ae_info] using hist_y_se");
        bright = hist_bright_mean(h->se_y_ref(), kBrightShare);
    } else {
        AE_LOG("[cal_cust_ae_info] Warning, no match hist\n");
    }
    // The LTM ratio and the compensation gain are the host's: their product is held.
    const int64_t top = ae_sat_mul_i64(cp.ev_comp_gain, ratio * bright * 16 / 1000) >> 10;
    // The range never ends below 4095. A bright mean of 2000 at ratio 4000 and gain 1024 gives
    // 128,000, which is kept, as 65,535 is no limit here.
    tone.info.max_x = ae_sat_i32(top > kYMax ? top : kYMax);
    tone.info.mid_lnr = mid;
    tone.info.mid = ae_gamma_on(mid, kYMax);
    // Asks for the anchors at a tone gain of 1x and with the face luminance itself, not the
    // blended mid tone.
    get_unit_LTMC_anchor_v7_s(1024, instance, ratio, 0);
    memset(tone.ltm, 0, sizeof tone.ltm);
}
