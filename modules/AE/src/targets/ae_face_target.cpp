// The face target's cores for any platform: the threshold tables of the face and face link
// targets, the face-balanced threshold, the face probability by size and place, the face CWR, and
// the face target's state machine (faces found, lost, locked, robust), in two calls around the
// platform's face probability.
#include "targets_frame.h"

#include "ae_exp_log.h"
#include "ae_fixed_point.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_table2d.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kTableMax = 10;   // BV and DR points of a threshold block
constexpr int32_t kLut16Max = 16;
constexpr int32_t kLut8Max = 8;
constexpr int32_t kMinY = 160;      // luminance floor of the DR ("min Y")
constexpr int32_t kMaxY = 65535;
// Weights, probabilities and ratios count in 1024ths. The >> 10 shifts below are tied to this
// value, so it can't change without them.
constexpr int32_t kUnity = 1024;
constexpr int32_t kRobustCountMax = 65534;
constexpr int32_t kTrustCountMax = 255;  // the trust count is a byte
constexpr int32_t kFrameArea = 4000000;  // the -1000..1000 domain, squared
constexpr int32_t kAeStateAfAe = 3;
constexpr int32_t kHdr4CellMvhdr = 6;
// State 0 has no constant: the state machine tests for it directly, and it also selects which
// trust limit applies.
constexpr int32_t kFaceStateLost = 1, kFaceStateLocked = 2, kFaceStateOut = 3;
// prob entries of the face: probability, in range, at the upper and at the lower bound.
constexpr int kProbFace = 19;
constexpr int kProbScaled = 19;  // entries 0..18 are scaled by 1 - the face probability

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Weight w goes to a and the rest to b, in 64 bits. The shift drops the fraction: w 256, a 800, b
// 400 gives (204800 + 307200) >> 10 = 500.
int32_t blend(int32_t w, int32_t a, int32_t b) {
    w = ae_weight_held(w);
    return ae_sat_i32((static_cast<int64_t>(w) * a + (static_cast<int64_t>(kUnity) - w) * b) >> 10);
}

// The night blend of a value: ((1024 - p) x day + p x night + 512) >> 10.
int32_t night_blend(int32_t p, int32_t day, int32_t night) {
    // Unlike blend, this rounds to nearest. With p 512, day 100 and night 101 the sum is 102912 +
    // 512, which shifts to 101 where blend would give 100.
    p = ae_weight_held(p);
    return ae_sat_i32(((static_cast<int64_t>(kUnity) - p) * day + static_cast<int64_t>(p) * night + 512) >> 10);
}

// log2(clamp(a)) - log2(clamp(b)) in thousandths of a stop.
int32_t dr_of(const int32_t* log2_table, int32_t a, int32_t b) {
    // Clamping before the lookup means zero or negative luminance reads as 160. Two values at or
    // below the floor therefore differ by 0 stops.
    return ae_log2_at(log2_table, clamp(a, kMinY, kMaxY)) - ae_log2_at(log2_table, clamp(b, kMinY, kMaxY));
}

int32_t lut16(const ae_face_lut16_Param& l, int32_t x) {
    return interpo_multi_seg_lin(l.x, l.y, x, static_cast<uint32_t>(ae_points_in(l.points, kLut16Max)));
}

int32_t lut8(const ae_face_lut8_Param& l, int32_t x) {
    return interpo_multi_seg_lin(l.x, l.y, x, static_cast<uint32_t>(ae_points_in(l.points, kLut8Max)));
}

int32_t by_bv(const ae_face_thd_Param& b, const int32_t* values, int32_t bv) {
    return interpo_multi_seg_lin(b.bv, values, bv, static_cast<uint32_t>(ae_points_in(b.bv_points, kTableMax)));
}

// The last member of the table descriptor is the row stride. It must stay equal to the declared
// row width of 10, even when a block uses fewer points.
int32_t by_bv_dr(const ae_face_thd_Param& b, const int32_t (*table)[10], int32_t bv, int32_t dr) {
    const ae_table2d t = {b.bv, ae_points_in(b.bv_points, kTableMax), b.dr, ae_points_in(b.dr_points, kTableMax),
                          &table[0][0], static_cast<uint32_t>(kTableMax)};
    return ae_table2d_rows_first(&t, bv, dr);
}

// A threshold block's OE, face and minimum thresholds at (BV, DR), night-blended.
struct thd3 {
    // Member order matters, because the values are built by position here and in the conversions
    // to and from ae_face_thd3 further down.
    int32_t oe, face, min;
};

thd3 block_thresholds(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv, int32_t dr, int32_t p) {
    thd3 v = {by_bv_dr(day, day.oe_thd, bv, dr), by_bv_dr(day, day.face_thd, bv, dr), by_bv_dr(day, day.min_thd, bv, dr)};
    // The night block is read only when it has a share. It is looked up on its own BV and DR axes,
    // which may differ from the day block's.
    if (p > 0) {
        v.oe = night_blend(p, v.oe, by_bv_dr(night, night.oe_thd, bv, dr));
        v.face = night_blend(p, v.face, by_bv_dr(night, night.face_thd, bv, dr));
        v.min = night_blend(p, v.min, by_bv_dr(night, night.min_thd, bv, dr));
    }
    return v;
}

// The OE skip and OE percentages at the BV, night-blended.
void block_oe_pct(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv, int32_t p, int32_t* skip,
                  int32_t* pct) {
    *skip = by_bv(day, day.oe_skip, bv);
    *pct = by_bv(day, day.oe_pct, bv);
    if (p > 0) {
        *skip = night_blend(p, *skip, by_bv(night, night.oe_skip, bv));
        *pct = night_blend(p, *pct, by_bv(night, night.oe_pct, bv));
    }
}

// The threshold corrected by the OE luminance, (face x OE thd + OE Y / 2) / OE Y, held between
// the minimum and the face threshold.
int32_t oe_corrected(const thd3& v, int32_t oe_y, int32_t* corr) {
    *corr = oe_y == 0 ? v.face
                      : ae_sat_i32((static_cast<int64_t>(v.face) * v.oe + oe_y / 2) / oe_y);
    // The minimum is applied last, so it wins even over a smaller face threshold. With face 400,
    // OE 200 and minimum 50, an OE Y of 100 corrects to 800 and is held to 400, 400 gives 200, and
    // 4000 gives 20, raised to 50. The unheld value stays in *corr.
    const int32_t pure = v.face < *corr ? v.face : *corr;
    return pure > v.min ? pure : v.min;
}

// The first face's window centre in blocks; the same formula gives the metering window's.
void centre_of(int32_t x_lo, int32_t x_hi, int32_t y_lo, int32_t y_hi, int64_t* cx, int64_t* cy) {
    *cx = x_lo + ((static_cast<int64_t>(x_hi) - x_lo + 1) >> 1);
    *cy = y_lo + ((static_cast<int64_t>(y_hi) - y_lo + 1) >> 1);
}

}  // namespace

// Runs three stages in order: table thresholds at (BV, DR), correction by the OE luminance, then a
// gain by fd_dr. ft->oe_y must be set before the call; the intermediate results are stored in ft
// beside the returned threshold.
int32_t face_fbt_threshold(const ae_face_Param& t, int32_t bv, int32_t p, int32_t dr, int32_t fd_dr,
                           ae_face_target_state* ft) {
    const thd3 v = block_thresholds(t.fbt, t.fbt_night, bv, dr, p);
    ft->oe_thd = v.oe;
    ft->face_thd = v.face;
    ft->min_thd = v.min;
    AE_LOG_IF(AE_LOG_FACE, "[get_fbt_target] BV:%d, DR:%d, OE thd:%d, Face thd :%d, min thd:%d\n", bv, dr, v.oe, v.face,
              v.min);
    if (p > 0) {
        AE_LOG_IF(AE_LOG_FACE, "[get_fbt_target] Night NS_Prob:%d, Face_OE_TH:%d, FACE_TARGET:%d, FACE_TARGET_MIN:%d\n ",
                  p, v.oe, v.face, v.min);
    }
    ft->pure_thd = oe_corrected(v, ft->oe_y, &ft->corr_thd);
    ft->fddr_ratio = lut16(t.fddr, fd_dr);
    // The gain comes after the minimum has been applied, so a ratio under 1024 can take the result
    // below min_thd. A pure threshold of 400 with ratio 1536 gives 600.
    ft->fbt_thd = ae_sat_i32((static_cast<int64_t>(ft->pure_thd) * ft->fddr_ratio + 512) >> 10);
    return ft->fbt_thd;
}

// Rates the first face by size and by distance from the metering window's centre, then multiplies
// the two. The result is returned and also left in ft->prob, where ae_face_target_begin and
// ae_face_target_end read it.
int32_t face_prob_measure(const ae_platform_policy& pol, const ae_face_prob_in& in, ae_face_target_state* ft) {
    const ae_face_Param& t = *in.t;
    const ae_face_prob_Param& pp = t.prob;
    // The platform is recognised by the address of its policy object, so callers must pass
    // ae_policy_v6_s itself; a copy would take the other path.
    const bool v6 = &pol == &ae_policy_v6_s;
    const int32_t* e = in.entry0;
    const int32_t* mw = in.win;
    int64_t wx = 0, wy = 0, fx = 0, fy = 0;
    // Both centres use the same rounding, so equal windows give distance 0. Blocks 0 to 9 have
    // their centre at 5.
    centre_of(mw[0], mw[1], mw[2], mw[3], &wx, &wy);
    centre_of(e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI], &fx, &fy);
    // The metering window is the host's: its centre lies anywhere in the int32 range, so the
    // squared distances reach 2^65; the distance is held at the int64 top (it is reported held to
    // int32) and the location ratio below is then formed in floating point.
    const int64_t dx = wx - fx, dy = wy - fy;
    const int64_t d2 = ae_sat_add_i64(ae_sat_mul_i64(dx, dx), ae_sat_mul_i64(dy, dy));
    int64_t size;
    // Both switches must be on for the landmark area to stand in for the face area. A negative
    // landmark area counts as 0.
    if (t.lm_en == 1 && pp.lm_size_en == 1) {
        AE_LOG_IF(AE_LOG_FACE, "[get_face_prob] EnLandMark SizeLoc\n");
        size = 4 * static_cast<int64_t>(e[AE_FE_LM_AREA] < 0 ? 0 : e[AE_FE_LM_AREA]);
    } else {
        // Holding the unsigned area to the int32 top keeps the product with 10000 below well
        // within 64 bits.
        size = static_cast<int64_t>(in.area0 > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : in.area0);
    }
    // The area x 10,000 overflows 32 bits for a face of a fifth of the frame: 64-bit.
    const int32_t size_ratio = ae_sat_i32(size * 10000 / kFrameArea);
    const int32_t bv = in.bv;
    const int32_t n = ae_points_in(pp.bv_points, kTableMax);
    // These fixed pairs are the fallback. The BV curves replace all four values together, and only
    // when enabled with at least one point.
    int32_t small = pp.size_prob[0], big = pp.size_prob[1], near_p = pp.loc_prob[0], far_p = pp.loc_prob[1];
    if (pp.by_bv_en != 0 && n != 0) {
        small = interpo_multi_seg_lin(pp.bv, pp.size_small, bv, static_cast<uint32_t>(n));
        big = interpo_multi_seg_lin(pp.bv, pp.size_big, bv, static_cast<uint32_t>(n));
        near_p = interpo_multi_seg_lin(pp.bv, pp.loc_near, bv, static_cast<uint32_t>(n));
        far_p = interpo_multi_seg_lin(pp.bv, pp.loc_far, bv, static_cast<uint32_t>(n));
    }
    if (!v6) {
        AE_LOG_IF(AE_LOG_FACE,
                  "[get_face_prob] EnLocSizeByBv:%d, Bv:%d, ProbSizeSmall:%d,ProbSizeBig:%d, ProbLocNear:%d, "
                  "ProbLocFar:%d\n",
                  pp.by_bv_en, bv, small, big, near_p, far_p);
    }
    // The probability runs linearly from the small-face value at size_axis[0] to the big-face
    // value at size_axis[1].
    const int32_t size_p = interpo_one_seg_lin(pp.size_axis[0], pp.size_axis[1], small, big, size_ratio);
    int64_t c2 = 0, scaled = 0;
    // The location ratio is the squared distance in thousandths of the window centre's own squared
    // distance from block (0, 0). For a window centre at (10, 10) and a face centre at (15, 10) it
    // is 25 x 1000 / 200 = 125.
    int32_t loc_ratio;
    // The integer path is taken only if the distance was not held at the int64 top and neither the
    // sum nor the scaling overflows. Otherwise the ratio is formed again from dx and dy, not from
    // the held d2.
    if (d2 < INT64_MAX && !__builtin_mul_overflow(wx, wx, &c2) && !__builtin_add_overflow(c2, wy * wy, &c2) &&
        !__builtin_mul_overflow(d2, int64_t{1000}, &scaled)) {
        // A window centred on block (0, 0) has no reference distance, so the ratio is set to 0
        // instead of dividing by zero.
        loc_ratio = c2 == 0 ? 0 : ae_sat_i32(scaled / c2);
    } else {
        const double dd = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        const double dc = static_cast<double>(wx) * wx + static_cast<double>(wy) * wy;
        loc_ratio = dc == 0 ? 0 : ae_trunc_i32(dd * 1000.0 / dc);
    }
    const int32_t loc_p = interpo_one_seg_lin(pp.loc_axis[0], pp.loc_axis[1], near_p, far_p, loc_ratio);
    // Both factors are in 1024ths, so one shift brings the product back to that scale: 512 and 768
    // give 384.
    const int32_t prob = ae_sat_i32((static_cast<int64_t>(size_p) * loc_p) >> 10);
    ft->size_value = ae_sat_i32(size);
    ft->size_ratio = size_ratio;
    ft->dist2 = ae_sat_i32(d2);
    ft->loc_ratio = loc_ratio;
    ft->size_prob = size_p;
    ft->loc_prob = loc_p;
    ft->prob = prob;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[get_face_prob] FD:%d m_u4Weighting:%d \n", in.meter_fdy, prob);
        AE_LOG_IF(AE_LOG_FACE, "[get_face_prob] Fd Size:%d, Fd loc:%d, FDProbSize:%d, FDProbLoc:%d\n", size_ratio,
                  loc_ratio, size_p, loc_p);
    } else {
        AE_LOG_IF(AE_LOG_FACE,
                  "[get_face_prob] Fd Size x/y/value/ratio:%d/%d/%d/%d, Fd loc x/y/value/ratio:%d/%d/%d/%d, "
                  "FDProbSize:%d, FDProbLoc:%d, FDProb:%d\n",
                  ae_sat_i32(static_cast<int64_t>(e[AE_FE_X_HI]) - e[AE_FE_X_LO] + 1),
                  ae_sat_i32(static_cast<int64_t>(e[AE_FE_Y_HI]) - e[AE_FE_Y_LO] + 1), ft->size_value, size_ratio,
                  ae_sat_i32(dx), ae_sat_i32(dy), ft->dist2, loc_ratio, size_p, loc_p, prob);
    }
    return prob;
}

// Tells the caller whether io.balanced will be used. The conditions mirror the threshold choice in
// ae_face_target_begin, so the two must change together, and io.balanced must be filled before
// that call whenever this returns true.
bool ae_face_target_wants_balanced(const ae_platform_policy& pol, const ae_face_target_io& io, int32_t y) {
    const bool hdr6_v6 = &pol == &ae_policy_v6_s && io.target_mode == kHdr4CellMvhdr;
    return y > 0 && !hdr6_v6 && io.g->face.fbt_en != 0;
}

// First half of the frame: picks the threshold, forms the face CWR and bounds it. If wants_prob
// comes back true, the platform's probability is needed before ae_face_target_end receives the
// returned run. The found and fail counts advance here, so it is to be called once per frame.
ae_face_target_run ae_face_target_begin(const ae_platform_policy& pol, const ae_face_target_io& io, int32_t y) {
    const config::ae_group_Param& g = *io.g;
    const ae_face_Param& t = g.face;
    ae_face_target_state& ft = *io.ft;
    const bool v6 = &pol == &ae_policy_v6_s;
    const int32_t bv = io.bv;
    const int32_t p_night = io.night_p;
    int32_t& found = *io.found;
    int32_t& fail = *io.fail;
    const bool hdr6 = io.target_mode == kHdr4CellMvhdr;

    // 1. The plain threshold over the BV range.
    int32_t bv0 = t.plain_bv[0], bv1 = t.plain_bv[1];
    // A zero at either end counts as unset and replaces both ends: {0, 3000} becomes 0 to 4000.
    if (bv0 == 0 || bv1 == 0) {
        bv0 = 0;
        bv1 = 4000;
    }
    int32_t start = t.plain_thd[0];
    // Night changes only the threshold at the low BV end; the one at bv1 stays the day value. A
    // night threshold of 0 means there is none to blend.
    if (p_night > 0 && t.plain_night_thd != 0) start = blend(p_night, t.plain_night_thd, start);
    const int32_t thd0 = interpo_one_seg_lin(bv0, bv1, start, t.plain_thd[1], bv);

    // 2, 3 and 4. The face threshold and the face CWR.
    int32_t thd = thd0;
    int32_t face_cwr = 0;
    int32_t hdr_thd = 0;
    // No usable face luminance: the found count and the stability flags restart and the fail count
    // grows. The face CWR stays 0, and the plain threshold is kept as the reported one.
    if (y <= 0) {
        y = 0;
        found = 0;
        *io.face_stable = 0;
        *io.final_stable = 0;
        fail = fail < INT32_MAX ? fail + 1 : fail;
        *io.fir_counter = 0;
    } else {
        found = found < INT32_MAX ? found + 1 : found;
        // Finding a face does not clear the fail count by itself. That takes the robust flag,
        // enough robust frames and a found count above found_thd; until then the fail-count stage
        // in ae_face_target_end still decides the target. The robust count read here does not yet
        // include this frame.
        if (static_cast<int64_t>(static_cast<uint32_t>(*io.rbt)) >= t.fd_rbcnt_th && *io.rob != 0 &&
            found > t.found_thd) {
            fail = 0;
        }
        if (v6 && hdr6) {
            // The HDR mode's own threshold by BV, formed at once on the HDR CWV.
            const ae_hdr_Param& h = g.hdr;
            hdr_thd = interpo_multi_seg_lin(h.face_thd_bv, h.face_thd, io.hdr_bv,
                                            static_cast<uint32_t>(ae_points_in(h.face_thd_points, kLut8Max)));
            thd = hdr_thd;
            face_cwr = ae_fd_cwr(pol, io.hdr_cwv, thd, y, io.meter_fdy);
        } else {
            // The balanced threshold replaces the plain one outright; the two are not mixed.
            if (t.fbt_en != 0) thd = io.balanced;
            face_cwr = ae_fd_cwr(pol, io.cwv, thd, y, io.meter_fdy);
        }
    }
    ft.thd = thd;
    ft.face_cwr = face_cwr;

    // 5. Bounds, and the probability's share by where the face CWR fell.
    const int32_t base = io.base;
    // The bounds are shares of the base target in 1024ths: base 400 with ratio 512 gives 200.
    const int32_t lower = ae_sat_i32((static_cast<int64_t>(base) * t.bound_ratio[0]) >> 10);
    const int32_t upper = ae_sat_i32((static_cast<int64_t>(base) * t.bound_ratio[1]) >> 10);
    ft.lower = lower;
    ft.upper = upper;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[check_face_target_v6_s] a_u4FaceCWR:%d, HighBound:%d, LowBound:%d\n", face_cwr, upper,
                  lower);
    } else if (hdr6) {
        AE_LOG("[check_face_target_%s] 4CELL_MVHDR(%d) is not supported\n", pol.name, io.target_mode);
    }
    int32_t target = face_cwr < upper ? face_cwr : upper;
    // The lower bound is applied second, so it prevails if the ratios are set with the bounds
    // crossed.
    if (target < lower) target = lower;
    const int32_t p0 = ft.prob;
    // Exactly one of the three shares receives the probability. With bounds 200 and 800, a face
    // CWR of 500 counts as in range, 800 or more as at the upper bound, and 200 or less as at the
    // lower. The value is ft.prob as it stands before this frame's measurement.
    const int32_t in_range = face_cwr > lower && target != upper ? p0 : 0;
    const int32_t at_upper = target == upper ? p0 : 0;
    const int32_t at_lower = face_cwr <= lower && target != upper ? p0 : 0;
    // The face probability next (v7_s takes the one its face weighting left).
    const bool wants_prob = io.face_prob && io.meter_fdy != 0 && t.fd_size_en != 0;
    return {y, thd, hdr_thd, face_cwr, lower, upper, target, in_range, at_upper, at_lower, wants_prob};
}

// Second half of the frame: starts from the bounded face target in run and lets the later stages
// overrule the earlier ones, in the order robust or one-touch, fail count, face metering off,
// one-touch override. It advances the robust and trust counts and the face state, so it must
// follow ae_face_target_begin once per frame.
int32_t ae_face_target_end(const ae_platform_policy& pol, const ae_face_target_io& io, const ae_face_target_run& run,
                           int32_t face_prob, int32_t normal, int32_t* face_target) {
    const config::ae_group_Param& g = *io.g;
    const ae_face_Param& t = g.face;
    ae_face_target_state& ft = *io.ft;
    const bool v6 = &pol == &ae_policy_v6_s;
    const int32_t cwv = ae_sat_i32(io.cwv);
    int32_t& found = *io.found;
    int32_t& fail = *io.fail;
    int32_t& trust = *io.trust;
    int32_t& fd_state = *io.fd_state;
    const int32_t y = run.y, thd = run.thd, hdr_thd = run.hdr_thd, face_cwr = run.face_cwr;
    const int32_t lower = run.lower, upper = run.upper;
    int32_t target = run.target;

    // 6. The face probability the platform measured.
    if (run.wants_prob) target = blend(face_prob, target, normal);
    // Read again after the platform's measurement, so it can differ from the value shared out in
    // ae_face_target_begin.
    const int32_t prob = ft.prob;

    // 7. The one-touch target.
    const int32_t one_touch_target = fail == 0 || (found != 0 && io.ae_state == kAeStateAfAe) ? target : normal;

    // 8. The robust frame count and the trust limit.
    if (*io.rob != 0 && found != 0 && static_cast<uint32_t>(*io.rbt) < static_cast<uint32_t>(kRobustCountMax)) {
        // The count rises before the threshold test below, so this frame counts towards being
        // robust. It stops at 65534 and cannot wrap to 0.
        ++*io.rbt;
    }
    const int32_t k = fd_state == 0 ? t.trust_cnt_fdin : t.trust_cnt_fdcon;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[check_face_target_v6_s]FaceFailCnt:%d, Strobe:%d, state:%d\n", fail, io.strobe,
                  fd_state);
        AE_LOG_IF(AE_LOG_FACE, "[check_face_target_v6_s] bOTFaceTimeOutLockAE:%d, TrustCnt:%d, fdin:%d, fdcon:%d\n",
                  t.ot_timeout_lock, trust, t.trust_cnt_fdin, t.trust_cnt_fdcon);
    } else {
        AE_LOG_IF(AE_LOG_FACE,
                  "[check_face_target_%s] State:%d, FaceFailCnt:%d, OTFaceTimeOutLockAE:%d, TrustCnt:%d, fdin:%d, "
                  "fdcon:%d, fd_rbcnt_th:%d\n",
                  pol.name, fd_state, fail, t.ot_timeout_lock, trust, t.trust_cnt_fdin, t.trust_cnt_fdcon,
                  t.fd_rbcnt_th);
    }

    // 9. The state machine: the case, the target and the lock.
    const bool r = static_cast<int64_t>(static_cast<uint32_t>(*io.rbt)) >= t.fd_rbcnt_th;
    int32_t lock = 0;
    int32_t case_num = 0;
    // Stays true unless the robust branch below runs, and then the side-face or one-touch stage
    // decides. If neither applies, the case remains 0 and the face target is kept.
    bool lost = true;
    // Too few robust frames with trust left: the robust flag is traded for one-touch, and the
    // one-touch stage below handles this same frame.
    if (!r && trust < k) {
        if (*io.rob != 0) {
            *io.rob = 0;
            *io.ot = 1;
            // Zero means no target is remembered yet. The one saved here is what case 35 holds
            // while the face is unstable, so an existing one is not overwritten.
            if (ft.robust_target == 0) {
                ft.robust_target = target;
                AE_LOG_IF(AE_LOG_FACE,
                          "[check_face_target_%s] Robust but doesn't satisfy cnt, change to OT RobustTarget:%d\n",
                          pol.name, ft.robust_target);
            }
        }
    } else if (*io.rob == 1) {
        lost = false;
        // The fail-count stage replaces this case number and target in the same call. What lasts
        // is the remembered target, now the normal one, and the trust reset.
        if (fail != 0) {
            case_num = 15;
            target = normal;
            ft.robust_target = normal;
        } else if (fd_state == 0 && r) {
            // The first robust frame locks at the normal target and leaves state 0. A later robust
            // call without failures then reaches case 1 and uses the face target.
            case_num = 11;
            lock = 1;
            target = normal;
            fd_state = kFaceStateLocked;
            ft.robust_target = normal;
        } else if (fd_state == 0) {
            case_num = 12;
            target = normal;
        } else if (!r && t.ot_timeout_lock != 0) {
            // Trust has run out before enough robust frames came; ot_timeout_lock decides only
            // whether the return to normal is also locked.
            case_num = 13;
            lock = 1;
            target = normal;
        } else if (!r) {
            case_num = 14;
            target = normal;
        } else {
            // The only robust case that uses the face target. It is remembered so that case 35 can
            // hold it later.
            case_num = 1;
            ft.robust_target = target;
        }
        // After cases 12 to 14 this reset leads the next call, if still short of robust frames and
        // with a trust limit above 0, into the first branch, which drops the robust flag.
        trust = 0;
    }
    if (lost && v6 && io.side == 1) {
        // A side face holds the target as it is and restarts the trust count.
        trust = 0;
        case_num = 2;
    } else if (lost && *io.ot != 0) {
        // Counting comes before the limit test: from 0 with a limit of 5, four calls stay under
        // the limit and the fifth times out. Stopping at 255 keeps the value within a byte.
        trust = trust < kTrustCountMax ? trust + 1 : trust;
        const bool ot_switch = t.type2_excl_en != 0;  // the same word switches the unstable-face lock
        if (*io.face_stable == 0) {
            if (trust < k) {
                // While trust lasts, an unstable face keeps the remembered target, so its changing
                // luminance does not move the exposure.
                case_num = 35;
                target = ft.robust_target;
            } else if (t.ot_timeout_lock != 0 && (*io.ot != 1 || ot_switch)) {
                case_num = 33;
                lock = 1;
                target = normal;
            } else if (t.ot_timeout_lock != 0) {
                // Neither target nor lock is touched here, so the face target of this frame goes
                // through after the timeout.
                case_num = 36;
            } else {
                case_num = 34;
                target = normal;
            }
        } else if (*io.ot == 1 && !ot_switch) {
            case_num = 31;
            lock = 1;
            target = normal;
        } else if (y > t.case3_y[1] && y < t.case3_y[0]) {
            // case3_y holds the upper limit first, and both limits are exclusive. A stable face
            // strictly between them locks at the normal target; any other luminance gives case 32,
            // without a lock.
            case_num = 3;
            lock = 1;
            target = normal;
        } else {
            case_num = 32;
            target = normal;
        }
    }
    // The fail-count stage: hold for the lost face, then return to the normal target (at once
    // after a flash frame on v6_s).
    if (fail != 0) {
        // Kept in 64 bits so that adding the return frames to a large limit cannot overflow. In
        // the lost state without a v6_s flash, a limit of 10 and 4 return frames give case 42 for
        // counts 1 to 10, case 44 for 11 to 14 and case 43 from 15.
        const int64_t limit = t.lock_max_cnt;
        const int32_t n = t.smooth_return_frm;
        if (v6 && io.strobe != 0) {
            case_num = 41;
            target = normal;
        } else if (fail <= limit) {
            case_num = 42;
            lock = 1;
            target = normal;
        } else if (fd_state != kFaceStateLost) {
            case_num = 45;
            target = normal;
        } else if (fail > limit + n) {
            case_num = 43;
            target = normal;
            // Leaving the lost state makes further failing frames above the limit end in case 45
            // rather than smoothing again.
            fd_state = kFaceStateOut;
        } else {
            case_num = 44;
            // Only a length of 1 falls to the else branch, since 0 or less has already met the
            // case 43 test.
            if (n >= 2) {
                // Moves one nth of the way from the current CWV to the normal target: CWV 1000,
                // normal 400 and n 4 give 850. The step is taken afresh from each frame's CWV.
                const int64_t v = cwv + (static_cast<int64_t>(normal) - cwv) / n;
                target = ae_sat_i32(v < 0 ? 0 : v);
            } else {
                target = normal;
            }
            AE_LOG_IF(AE_LOG_FACE,
                      "[check_face_target_%s] CaseNum 44 FDOUT >LockMaxCnt smooth to normal,FCWR:%d, cwv:%d, "
                      "normalTarget:%d\n",
                      pol.name, target, cwv, normal);
        }
    }

    // 10. Face metering off, and the one-touch override.
    if (g.flow.face_en == 0) {
        // Only the outcome is overridden; the counts and the face state have already moved on for
        // this frame.
        target = normal;
        lock = 0;
        AE_LOG_IF(AE_LOG_FACE, "[check_face_target_%s] FaceAE Disable:%d\n", pol.name, g.flow.face_en);
    }
    if (ft.one_touch == 1) {
        // Coming last, this wins even with face metering off. The value was fixed before the state
        // machine ran: the face target if nothing has failed, or if a face is found in AE state 3,
        // otherwise the normal target.
        target = one_touch_target;
        lock = 0;
        AE_LOG_IF(AE_LOG_FACE, "[check_face_target_%s] one touch:%d\n", pol.name, ft.one_touch);
    }

    // 11. The results.
    ft.final_target = target;
    ft.face_y = y;
    *io.fd_case = case_num;
    ++ft.calls;
    *io.lock = lock;
    if (io.target_y != nullptr) *io.target_y = thd;
    // The probability table is changed only when the face really moves the target. The face
    // entries from 19 up lie outside the scaled range, so the scaling by 1024 - prob reaches just
    // the entries before them.
    if (target != normal) {
        ae_target_prob_info& pr = *io.prob;
        pr.prob[kProbFace] = prob;
        pr.prob[kProbFace + 1] = run.in_range;
        pr.prob[kProbFace + 2] = run.at_upper;
        pr.prob[kProbFace + 3] = run.at_lower;
        print_target_prob("checkFaceAE", &pr);
        scale_idx_range(ae_sat_i32(static_cast<int64_t>(kUnity) - prob), pr.prob, 0, kProbScaled);
        print_target_prob("checkFaceAE", &pr);
    }
    *face_target = target;

    // 12. The frame's line.
    const int32_t* e = io.entry0;
    const int32_t sensor = io.sensor_id;
    const int32_t frm = static_cast<int32_t>(ft.calls);
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE,
                  "[check_face_target_v6_s][%d] frm:%d, Prob:%d, Lock:%d, HDRFaceTarget:%d, MeterFDTrt:%d, CWR:%d, "
                  "CWV:%d, rsv:%d, FD_Y:%d, FaceCWR:%d, FinalFaceCWR:%d, FDState:%d, FoundCnt:%d, FailCnt:%d, "
                  "TrustCnt:%d, RobustCnt:%d, CaseNum:%d, Side:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d, LowBound:%d, "
                  "HighBound:%d\n",
                  sensor, frm, prob, lock, hdr_thd, thd, normal, cwv, io.rsv_fdy, y, face_cwr, target, fd_state, found,
                  fail, trust, *io.rbt, case_num, io.side, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI],
                  lower, upper);
    } else {
        AE_LOG_IF(AE_LOG_FACE,
                  "[check_face_target_%s][%d] frm:%d, Prob:%d, Lock:%d, HDRFaceTarget:%d, MeterFDTrt:%d, CWR:%d, "
                  "CWV:%d, FD_Y:%d, FaceCWR:%d, FinalFaceCWR:%d, PrePlineIdxF:%d, FDState:%d, FoundCnt:%d, "
                  "FailCnt:%d, TrustCnt:%d, RobustCnt:%d, CaseNum:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d, "
                  "LowBound:%d, HighBound:%d\n",
                  pol.name, sensor, frm, prob, lock, 0, thd, normal, cwv, y, face_cwr, target, io.ev_idx, fd_state,
                  found, fail, trust, *io.rbt, case_num, e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI],
                  lower, upper);
    }
    return 1;
}

// Scales the CWV by threshold over luminance, the exposure that would bring the face to the
// threshold: CWV 500, threshold 300 and luminance 200 give 750. A luminance of 0 or less returns 0
// before any division, and a negative threshold counts as 0.
int32_t ae_fd_cwr(const ae_platform_policy& p, uint32_t cwv, int32_t thd, int32_t y, int32_t meter_fdy) {
    if (y <= 0) return 0;
    const uint32_t t = thd < 0 ? 0u : static_cast<uint32_t>(thd);
    // A threshold below the metered face luminance is raised by one so that the target never
    // rounds down onto the face as it stands.
    const uint64_t up = thd < meter_fdy ? static_cast<uint64_t>(y) : 0u;
    // Adding y to the dividend raises the quotient by exactly one, so the 750 above becomes 751 if
    // the metered luminance is over 300. The unsigned 64-bit sum cannot overflow with these
    // operand widths.
    const int32_t target = ae_sat_i32(static_cast<int64_t>((static_cast<uint64_t>(cwv) * t + up) / static_cast<uint32_t>(y)));
    if (p.line_buffer_logs != 0 && (ae_log_mask & AE_LOG_FACE) != 0) {
        // The gain is for the log line alone, in 1024ths; the returned target does not depend on
        // it.
        const int32_t gain = ae_sat_i32(static_cast<int64_t>(t) * 1024 / y);
        AE_LOG("[get_fd_cwr_%s]  y:%d, thd:%d, gain:%d, target:%d\n", p.name, y, thd, gain, target);
    }
    return target;
}

ae_face_thd3 face_block_thresholds(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv,
                                   int32_t dr, int32_t p) {
    const thd3 v = block_thresholds(day, night, bv, dr, p);
    return {v.oe, v.face, v.min};
}

void face_block_oe_pct(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv, int32_t p,
                       int32_t* skip, int32_t* pct) {
    block_oe_pct(day, night, bv, p, skip, pct);
}

// Shares oe_corrected with the face-balanced threshold, so a change to the correction affects
// both. *corr receives the value before the face and minimum limits.
int32_t face_oe_corrected(const ae_face_thd3& v, int32_t oe_y, int32_t* corr) {
    return oe_corrected({v.oe, v.face, v.min}, oe_y, corr);
}

int32_t face_lut16(const ae_face_lut16_Param& l, int32_t x) { return lut16(l, x); }

int32_t face_lut8(const ae_face_lut8_Param& l, int32_t x) { return lut8(l, x); }

int32_t face_dr(const int32_t* log2_table, int32_t l, int32_t y) { return dr_of(log2_table, l, y); }

// lk->dr must be set first, as it selects the table column. The thresholds are stored and returned
// without the OE correction, which face_fbt_threshold by contrast applies itself.
ae_face_thd3 face_link_thresholds(const ae_face_Param& t, int32_t bv, int32_t p, ae_face_link_state* lk) {
    const ae_face_thd3 v = face_block_thresholds(t.link, t.link_night, bv, lk->dr, p);
    lk->oe_thd = v.oe;
    lk->face_thd = v.face;
    lk->min_thd = v.min;
    return v;
}
