// Face target: the face threshold (the luminance the face should have) turned into the CWR that
// the frame's centre-weighted value should reach for the face to get it, bounded, blended with the
// normal target by a face probability, and held or released by a small state machine as faces come
// and go. The face link threshold and the v7_s face weighting share its threshold tables and its
// face probability.
#include "ae_default_tuning_v7_0.h"
#include "ae_exp_log.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "targets_frame.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kMinY = 160;      // luminance floor of the DR ("min Y")
constexpr int32_t kUnity = 1024;
constexpr int32_t kBtPerMille = 100;  // the bright tone: the brightest 100 per mille

// The night probability that blends the night blocks in, or 0 when the night switch is off.
int32_t night_prob(const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const int32_t p = s.nb.target.own.info.wet_ns;
    return ae_tuning_group_v7_0(instance)->meter.cdf_en == 1 && p > 0 ? p : 0;
}

// The bright tone of the long-exposure histogram and the mean luminance between the OE bounds
// (100 - skip - pct to 100 - skip per cent from the dark end); an invalid range is reported under
// the caller's head and gives OE Y 0.
void oe_figures(ae_algo_data* instance, const char* head, int32_t skip, int32_t pct, int32_t* bt_y, int32_t* oe_y) {
    uint32_t bins[AE_HIST_BINS];
    const ae_hist_ref le = load_scene_y_role(instance, bins);
    *bt_y = hist_bright_mean(le, kBtPerMille);
    // The shares come from the tuning's tables: the bounds are formed in 64 bits (a skip or share
    // at the int32 ends overflowed them) and held to int32 where they are logged and passed on.
    const int64_t upper = int64_t{100} - skip;
    const int64_t lower = upper - pct;
    if (skip > 100 || lower < 0 || pct < 0) {
        AE_LOG_IF(AE_LOG_FACE, "[%s] warning, invalid bound range, upper:%d, lower:%d\n", head, ae_sat_i32(upper),
                  ae_sat_i32(lower));
        *oe_y = 0;
    } else {
        *oe_y = hist_mid_mean(le, ae_sat_i32(lower * 10), ae_sat_i32(upper * 10));
    }
}

// The face-balanced threshold of a face at luminance y.
int32_t face_balanced_target(ae_algo_data* instance, int32_t y) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_face_target_state& ft = s.face_track.target;
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t p = night_prob(instance);
    int32_t skip = 0, pct = 0;
    face_block_oe_pct(t.fbt, t.fbt_night, bv, p, &skip, &pct);
    oe_figures(instance, "get_fbt_oe", skip, pct, &ft.bt_y, &ft.oe_y);
    const int32_t l = t.floating_dr == 1 ? ft.oe_y : ft.bt_y;
    ft.fb_y = y;
    ft.dr = l == 0 ? 0 : face_dr(instance->log2_table, l, y);
    s.face_track.stb.dr = ft.dr;
    AE_LOG_IF(AE_LOG_FACE, "[face_balanced_target] Face DR:%d, BT Y:%d, Face Y:%d, min Y:%d, FloatingDR:%d\n", ft.dr,
              ft.bt_y, y, kMinY, t.floating_dr);
    face_fbt_threshold(t, bv, p, ft.dr, s.face_track.fy.fd_dr, &ft);
    const int32_t fd_dr = s.face_track.fy.fd_dr;
    AE_LOG_IF(AE_LOG_FACE,
              "[face_balanced_target] face balc thd(pure):%d, face balc thd:%d, OE Corr-thd:%d, face thd:%d, min "
              "thd:%d, fddr:%d, fddr_ra:%d, FloatingDR:%d\n",
              ft.pure_thd, ft.fbt_thd, ft.corr_thd, ft.face_thd, ft.min_thd, fd_dr, ft.fddr_ratio, t.floating_dr);
    return ft.fbt_thd;
}

}  // namespace

int32_t get_face_prob(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // The face the face luminance meters: the first face.
    const ae_face_area_state& area = s.face_track.area;
    const ae_face_prob_in in = {&ae_tuning_group_v7_0(instance)->face, s.metering.bv.real_x1000, s.stat.meter_win,
                                area.entry[0], area.area[0], s.face_track.fy.meter_fdy};
    return face_prob_measure(ae_policy_v7_0, in, &s.face_track.target);
}

namespace {

// The v7_0 and v7_s face target's view of the v7_0 state.
ae_face_target_io face_target_io_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_face_track_state& f = s.face_track;
    ae_face_target_io io{};
    io.g = ae_tuning_group_v7_0(instance);
    io.bv = s.metering.bv.real_x1000;
    io.cwv = s.metering.stat.cwv_y;
    io.hdr_bv = io.bv;
    io.hdr_cwv = io.cwv;
    io.night_p = night_prob(instance);
    io.base = s.meter.base_target;
    io.meter_fdy = f.fy.meter_fdy;
    io.target_mode = s.common.target_mode;
    io.ae_state = s.common.vsync.state;
    io.ev_idx = s.common.evc.cur.ev_idx;
    io.sensor_id = static_cast<int32_t>(instance->sensor_id);
    io.found = &f.fd_cnt[0];
    io.fail = &f.fd_cnt[1];
    io.trust = &f.fd_cnt[2];
    io.rbt = &f.fd_rbt;
    io.rob = &f.fd_rob;
    io.ot = &f.fd_ot;
    io.fd_state = &f.fd_state;
    io.fd_case = &f.fd_case;
    io.face_stable = &s.common.stable.face_stable;
    io.final_stable = &s.common.stable.final_stable;
    io.fir_counter = &f.cwr_smooth.fir_counter;
    io.lock = &s.nb.target.face.lock;
    io.target_y = &s.nb.target.face.target_y;
    io.ft = &f.target;
    io.prob = &s.nb.target.own.info.prob;
    io.entry0 = f.area.entry[0];
    io.face_prob = true;
    return io;
}

// The face target on the v7_0 state: the face-balanced threshold measured before it, the face
// probability between its two calls.
int32_t run_face_target(ae_algo_data* instance, const ae_platform_policy& pol, ae_face_target_io& io, int32_t y,
                        int32_t normal, int32_t* face_target) {
    if (ae_face_target_wants_balanced(pol, io, y)) io.balanced = face_balanced_target(instance, y);
    const ae_face_target_run run = ae_face_target_begin(pol, io, y);
    const int32_t prob = run.wants_prob ? get_face_prob(instance) : 0;
    return ae_face_target_end(pol, io, run, prob, normal, face_target);
}

}  // namespace

int32_t check_face_target_v7_0(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target) {
    ae_face_target_io io = face_target_io_v7_0(instance);
    return run_face_target(instance, ae_policy_v7_0, io, y, normal, face_target);
}

int32_t check_face_target_v7_s(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target) {
    ae_face_target_io io = face_target_io_v7_0(instance);
    io.face_prob = false;
    return run_face_target(instance, ae_policy_v7_s, io, y, normal, face_target);
}

int32_t fd_link_targ_v7_0(ae_algo_data* instance, int32_t y) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_face_link_state& lk = s.face_track.link;
    const int32_t bv = s.metering.bv.real_x1000;
    const int32_t p = night_prob(instance);
    face_block_oe_pct(t.link, t.link_night, bv, p, &lk.oe_skip, &lk.oe_pct);
    oe_figures(instance, "get_fd_link_tar_oe", lk.oe_skip, lk.oe_pct, &lk.bt_y, &lk.oe_y);
    const int32_t l = t.floating_dr == 1 ? lk.oe_y : lk.bt_y;
    lk.fb_y = y;
    lk.dr = l == 0 || y == 0 ? 0 : face_dr(instance->log2_table, l, y);
    AE_LOG_IF(AE_LOG_FACE,
              "[fd_link_targ_v7_0] bv:%d, ns_p:%d, DR:%d, FDY:%d, BT_Y:%d, OE_Y:%d, DR_MIN_Y:%d, FloatingDR:%d, "
              "oe_pcnt:%d, oe_skip_pcnt:%d\n",
              bv, p, lk.dr, y, lk.bt_y, lk.oe_y, kMinY, t.floating_dr, lk.oe_pct, lk.oe_skip);
    const ae_face_thd3 v = face_link_thresholds(t, bv, p, &lk);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_link_tar][Face thd] BV:%d, DR:%d, OE thd:%d, Face thd:%d, min thd:%d\n", bv, lk.dr,
              v.oe, v.face, v.min);
    if (p > 0) {
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_link_tar] Night NS_Prob:%d, OE thd:%d, Face thd:%d, min thd:%d\n ", p, v.oe,
                  v.face, v.min);
    }
    lk.thd_before = face_oe_corrected(v, lk.oe_y, &lk.corr_thd);
    const int32_t fd_dr = s.face_track.fy.fd_dr;
    const bool en_tar_dr = t.fd_rbt_upd_en == 1;  // the word at 12900 switches the DR ratio of the link
    lk.fddr_ratio = en_tar_dr ? face_lut16(t.link_fddr, fd_dr) : kUnity;
    lk.thd_after = ae_sat_i32((static_cast<int64_t>(lk.fddr_ratio) * lk.thd_before + 512) >> 10);
    AE_LOG_IF(AE_LOG_FACE,
              "[fd_link_targ_v7_0][Face thd] face_link_thd(bef FaceDR):%d, face_link_thd(Aft FaceDR):%d, fddr:%d, "
              "fddr_ra:%d, OE CorrThd:%d, en_tar_dr:%d\n",
              lk.thd_before, lk.thd_after, fd_dr, lk.fddr_ratio, lk.corr_thd, t.fd_rbt_upd_en);
    return lk.thd_after;
}

void get_face_weighting_v7_s(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_face_weighting_state& w = s.face_track.weighting;
    if (s.face_track.fy.meter_fdy != 0 && t.fd_size_en != 0) get_face_prob(instance);
    if (w.cntrl_face != 0) {
        const ae_face_target_state& ft = s.face_track.target;
        w.bv_prob = t.bv_lut.en != 0 ? face_lut8(t.bv_lut, s.metering.bv.real_x1000) : kUnity;
        if (t.loc_lut.en != 0) {
            AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] enable face loc LUT prob\n");
            w.loc_prob = face_lut8(t.loc_lut, ft.loc_ratio);
        } else {
            w.loc_prob = kUnity;
        }
        w.size_prob = face_lut16(t.link_size, ft.size_ratio);
    } else {
        w.size_prob = 0;
        w.bv_prob = kUnity;
        w.loc_prob = 0;
    }
    const int32_t sl = ae_sat_i32(static_cast<int64_t>(w.size_prob) * w.loc_prob / kUnity);
    w.total_prob = ae_sat_i32((static_cast<int64_t>(w.bv_prob) * sl) >> 10);
    s.nb.target.face_pipe.loc_prob = w.loc_prob;
    AE_LOG_IF(AE_LOG_FACE, "[get_face_weighting_v7_s] face_total_prob:%d, bv_prob:%d, size_prob:%d, loc_prob:%d\n",
              w.total_prob, w.bv_prob, w.size_prob, w.loc_prob);
}

int32_t get_fd_cwr_v7_0(ae_algo_data* instance, int32_t thd, int32_t y) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    return ae_fd_cwr(ae_policy_v7_0, s.metering.stat.cwv_y, thd, y, s.face_track.fy.meter_fdy);
}

int32_t get_fd_cwr_v7_s(ae_algo_data* instance, int32_t thd, int32_t y) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    return ae_fd_cwr(ae_policy_v7_s, s.metering.stat.cwv_y, thd, y, s.face_track.fy.meter_fdy);
}
