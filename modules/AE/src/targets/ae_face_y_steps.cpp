// The face luminance steps the platforms share (ae_face_y_steps.h).
#include "ae_face_y_steps.h"

#include <string.h>

#include "ae_log.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

// Full scale of the 12-bit luminance. It caps the means and is also the level from which a block
// counts as saturated, so that its histogram bin comes from the extended plane.
constexpr int32_t kYMax = 4095;
constexpr int32_t kLMax = 65535;

// Which face direction lies on each side of a window (indexes into the tuning's top, chin, left
// and right percentages), by the face's in-plane rotation.
struct sides {
    // These are indexes into a percentage array, not coordinates.
    int x_lo, x_hi, y_lo, y_hi;
};
constexpr int kTop = 0, kChin = 1, kLeft = 2, kRight = 3;

// The range ends matter: -45 belongs to the first quarter turn and 45 to the upright case.
// Whatever no range takes, 180 for example, counts as upside down. At 0 the low x side is the
// face's left and the low y side its top; at 90 they become chin and left.
sides sides_of(int32_t rip) {
    if (rip >= -135 && rip <= -45) return {kTop, kChin, kRight, kLeft};
    if (rip > -45 && rip <= 45) return {kLeft, kRight, kTop, kChin};
    if (rip > 45 && rip <= 135) return {kChin, kTop, kLeft, kRight};
    return {kRight, kLeft, kChin, kTop};
}

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }
// |hi - lo| in 64 bits: windows scaled by the tuning's percentages reach the int32 ends.
int64_t span_of(int32_t lo, int32_t hi) {
    // The subtraction is widened first, since two int32 ends can lie further apart than an int32
    // holds.
    const int64_t d = static_cast<int64_t>(hi) - lo;
    return d < 0 ? -d : d;
}

// A window about a centre: each side (size x p / 100) >> 1 from it.
void oriented(const int32_t box[4], const int32_t* pct, const sides& d, int32_t out[4]) {
    const int64_t w = static_cast<int64_t>(box[1]) - box[0];
    const int64_t h = static_cast<int64_t>(box[3]) - box[2];
    const int64_t cx = (static_cast<int64_t>(box[0]) + box[1]) >> 1;
    const int64_t cy = (static_cast<int64_t>(box[2]) + box[3]) >> 1;
    // The two sides of an axis can grow by different percentages. For x 10..30 the width is 20 and
    // the centre 20; 150 percent on the low side gives 30 >> 1 = 15 and so 5, while 100 percent on
    // the high side leaves 30.
    out[0] = ae_sat_i32(cx - ((w * pct[d.x_lo] / 100) >> 1));
    out[1] = ae_sat_i32(cx + ((w * pct[d.x_hi] / 100) >> 1));
    out[2] = ae_sat_i32(cy - ((h * pct[d.y_lo] / 100) >> 1));
    out[3] = ae_sat_i32(cy + ((h * pct[d.y_hi] / 100) >> 1));
}

// One axis of the crop ROI: the share of the scaled span, at least the minimum, centred.
void crop_axis(int32_t lo, int32_t hi, int32_t pct, int32_t min, int32_t n, int32_t* out_lo, int32_t* out_hi) {
    // Windows are inclusive, so the block count is the span plus one: 10..14 holds 5 blocks.
    const int64_t span = span_of(lo, hi) + 1;
    int64_t keep = span * pct / 100;
    if (keep < min) keep = min;
    // m is what has to go, half from each end. For 10..14 at 50 percent, keep is 2, m is 3 and the
    // result 11..13. m is negative when the minimum exceeds the span, and the same formula then
    // widens the window.
    int64_t m = span - keep;
    // The right shift rounds a negative m downwards, so one is added first. With a span of 5 and a
    // minimum of 8, m goes from -3 to -2 and each end moves out by 1 instead of 2.
    if (m < 0) m += 1;
    *out_lo = clamp(lo + (m >> 1), 0, n - 1);
    *out_hi = clamp(hi - (m >> 1), 0, n - 1);
}

bool inside(const int32_t r[4], int32_t x, int32_t y) { return x >= r[0] && x <= r[1] && y >= r[2] && y <= r[3]; }

}  // namespace

int64_t ae_face_y_area(const int32_t r[4]) {
    // Taking the low side as at most the high side makes each dimension at least 1, so a reversed
    // window has an area of 1 rather than a zero or negative divisor.
    const int64_t w = static_cast<int64_t>(r[1]) - (r[0] < r[1] ? r[0] : r[1]) + 1;
    const int64_t h = static_cast<int64_t>(r[3]) - (r[2] < r[3] ? r[2] : r[3]) + 1;
    return w * h;
}

// The division truncates. The result is held to 0..4095 because the sum may itself have been
// saturated or come from blocks above full scale.
int32_t ae_face_y_mean(int64_t sum, int64_t area) {
    if (area <= 0) return 0;
    const int64_t m = sum / area;
    return m > kYMax ? kYMax : m < 0 ? 0 : static_cast<int32_t>(m);
}

// A reversed window makes the loops run zero times and gives 0.
int64_t ae_face_y_sum(const ae_block_plane& g, const int32_t r[4]) {
    int64_t sum = 0;
    for (int32_t y = r[2]; y <= r[3]; ++y) {
        for (int32_t x = r[0]; x <= r[1]; ++x) sum += ae_block_at(g, x, y);
    }
    return sum;
}

// The order within a face matters: the scaled ROI is made from the face box and held to the grid,
// then the crop and Gaussian ROIs are both derived from that held window, not from the box.
// ae_face_y_sums and ae_face_y_normalize read the results.
void ae_face_y_rois(const ae_face_y_in& in) {
    const ae_face_Param& t = *in.t;
    if (in.reserve_lines) {
        AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_roi] en:%d minx:%d miny:%d top:%d bot:%d left:%d rig:%d\n", t.gau_en,
                  t.crop_min[0], t.crop_min[1], t.shape_pct[0], t.shape_pct[1], t.shape_pct[2], t.shape_pct[3]);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_roi] gau en:%d minx:%d miny:%d top:%d bot:%d left:%d rig:%d\n", t.gau_en,
                  t.crop_min[0], t.crop_min[1], t.shape_pct[0], t.shape_pct[1], t.shape_pct[2], t.shape_pct[3]);
    }
    for (uint32_t i = 0; i < in.count; ++i) {
        const int32_t* e = in.area->entry[i];
        ae_face_y_face& f = in.fy->face[i];
        // The roll is taken from the landmark entry, and the same side mapping serves the scaled
        // and the Gaussian window.
        const sides d = sides_of(e[AE_FE_LM_RIP]);
        const int32_t box[4] = {e[AE_FE_X_LO], e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI]};
        oriented(box, t.shape_pct, d, f.scaled);
        // Low sides are held only at 0 and high sides only at the grid's end. A window wholly past
        // the right edge, such as 130..140 on a grid 120 wide, becomes 130..119, and the summing
        // loops then visit nothing.
        f.scaled[0] = f.scaled[0] < 0 ? 0 : f.scaled[0];
        f.scaled[1] = f.scaled[1] > in.w - 1 ? in.w - 1 : f.scaled[1];
        f.scaled[2] = f.scaled[2] < 0 ? 0 : f.scaled[2];
        f.scaled[3] = f.scaled[3] > in.h - 1 ? in.h - 1 : f.scaled[3];
        if (i == 0) {
            AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_roi] landmark xhi:%d, xlow:%d, yhi:%d, ylow:%d, cv:%d, rip:%d, rop:%d\n",
                      e[AE_FE_LM_WIN + 1], e[AE_FE_LM_WIN], e[AE_FE_LM_WIN + 3], e[AE_FE_LM_WIN + 2], e[AE_FE_LM_CV],
                      e[AE_FE_LM_RIP], e[AE_FE_LM_ROP]);
        }
        AE_LOG_IF(AE_LOG_FACE,
                  "[cal_fdy_roi] roi debug Org fd xhi:%d, xlow:%d, yhi:%d, ylow:%d, scale fd xhi:%d, xlow:%d, yhi:%d, "
                  "ylow:%d\n",
                  box[1], box[0], box[3], box[2], f.scaled[1], f.scaled[0], f.scaled[3], f.scaled[2]);
        crop_axis(f.scaled[0], f.scaled[1], t.crop_pct[0], t.crop_min[0], in.w, &f.crop[0], &f.crop[1]);
        crop_axis(f.scaled[2], f.scaled[3], t.crop_pct[1], t.crop_min[1], in.h, &f.crop[2], &f.crop[3]);
        if (t.gau_en != 0) {
            // The percentages compound, as this starts from the scaled window. The result is not
            // held to the grid here; ae_face_y_sums only tests it for blocks inside the scaled
            // ROI.
            oriented(f.scaled, t.gau_pct, d, f.gau);
            // Kept before the fallback below so that the log can show the window as computed next
            // to the one used.
            const int32_t ori[4] = {f.gau[0], f.gau[1], f.gau[2], f.gau[3]};
            // A window that is too small gives way to the scaled ROI on that axis. The span
            // compared is the difference of the ends, one less than the block count.
            if (span_of(f.gau[0], f.gau[1]) < t.gau_min[0]) {
                f.gau[0] = f.scaled[0];
                f.gau[1] = f.scaled[1];
            } else if (span_of(f.gau[2], f.gau[3]) < t.gau_min[1]) {
                f.gau[2] = f.scaled[2];
                f.gau[3] = f.scaled[3];
            }
            AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_roi] center:%d %d L:%d R:%d B:%d T:%d xl:%d xh:%d yl:%d yh:%d\n",
                      ae_sat_i32((int64_t{f.scaled[0]} + f.scaled[1]) >> 1),
                      ae_sat_i32((int64_t{f.scaled[2]} + f.scaled[3]) >> 1), t.gau_pct[kLeft],
                      t.gau_pct[kRight], t.gau_pct[kChin], t.gau_pct[kTop], ori[0], ori[1], ori[2], ori[3]);
            AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_roi] ori:%d %d %d %d XLow:%d XHi:%d YLow:%d YHi:%d diff_x/y:%d %d\n",
                      f.scaled[0], f.scaled[1], f.scaled[2], f.scaled[3], f.gau[0], f.gau[1], f.gau[2], f.gau[3],
                      ae_sat_i32(span_of(f.gau[0], f.gau[1])), ae_sat_i32(span_of(f.gau[2], f.gau[3])));
        }
    }
}

// With pure_le_en the 12-bit range fills the histogram: 4095 >> 2 is bin 1023. Otherwise
// unsaturated blocks share bins 0 to 63 (4094 >> 6 = 63) and saturated ones continue above them
// from the extended plane.
uint32_t ae_face_y_hist_bin(const ae_face_y_in& in, int32_t x, int32_t y) {
    const uint32_t yv = ae_block_at(in.y, x, y);
    uint32_t bin;
    if (in.t->pure_le_en == 1) {
        bin = (yv > kYMax ? kYMax : yv) >> 2;
    } else {
        uint32_t v = yv;
        // The shift by 4 brings the extended value, which is a sixteenth, back to block luminance.
        // An extended value of 256 becomes 4096 and bin 64, the one right after the unsaturated
        // range.
        if (yv >= static_cast<uint32_t>(kYMax)) {
            const uint32_t l = ae_block_at(in.ext, x, y);
            v = (l > static_cast<uint32_t>(kLMax) ? kLMax : l) << 4;
        }
        bin = v >> 6;
    }
    // Needed for the extended path: from 4092 upwards the extended value reaches or passes bin
    // 1023.
    return bin > 1023 ? 1023 : bin;
}

// One walk over the scaled ROI feeds the sums and the histogram, so crop or Gaussian blocks
// outside it are not counted. ae_face_y_rois must have run for the same faces.
void ae_face_y_sums(const ae_face_y_in& in) {
    const ae_face_Param& t = *in.t;
    ae_face_y_state& fy = *in.fy;
    for (uint32_t i = 0; i < in.count; ++i) {
        ae_face_y_face& f = fy.face[i];
        int64_t sum = 0, match = 0, gau = 0;
        // The histogram is shared by the faces and restarts for each one; after the loop it holds
        // the last face's.
        memset(fy.hist, 0, sizeof fy.hist);
        for (int32_t y = f.scaled[2]; y <= f.scaled[3]; ++y) {
            for (int32_t x = f.scaled[0]; x <= f.scaled[1]; ++x) {
                const uint32_t v = ae_block_at(in.y, x, y);
                sum += v;
                // The matched plane is sampled whatever db_match says. The flag decides which
                // plane feeds the Gaussian sum here and which mean is used later.
                const uint32_t m = ae_block_at(in.match, x, y);
                match += m;
                if (inside(f.crop, x, y)) ++fy.hist[ae_face_y_hist_bin(in, x, y)];
                if (t.gau_en != 0 && inside(f.gau, x, y)) gau += in.db_match ? m : v;
            }
        }
        f.sum = ae_sat_i32(sum);
        f.match_sum = ae_sat_i32(match);
        f.gau_sum = ae_sat_i32(gau);
        fy.fd_dr = ae_face_dr(fy.hist, f.crop, t, in.log2_table, in.policy);
    }
    fy.lm_sum = 0;
    if (t.lm_en == 1 && in.count != 0) {
        // The landmark sum reads the current luminance even when db_match is set.
        fy.lm_sum = ae_sat_i32(ae_face_y_sum(in.y, &in.area->entry[0][AE_FE_LM_WIN]));
    }
}

// Turns the sums of ae_face_y_sums into means. The per-face FDY starts as the plain mean, may be
// replaced by the matched-frame mean, and for the first face is then blended with the landmark
// luminance.
void ae_face_y_normalize(const ae_face_y_in& in) {
    const ae_face_Param& t = *in.t;
    ae_face_y_state& fy = *in.fy;
    for (uint32_t i = 0; i < in.count; ++i) {
        ae_face_y_face& f = fy.face[i];
        const int64_t area = ae_face_y_area(f.scaled);
        f.mean = ae_face_y_mean(f.sum, area);
        f.fdy = f.mean;
        f.match_mean = ae_face_y_mean(f.match_sum, area);
        if (in.db_match) {
            f.fdy = f.match_mean;
            AE_LOG_IF(AE_LOG_FACE, "[fdy_normalize] DB_match_en:%d, match_face:%d, non-match_face:%d\n", t.db_match_en,
                      f.match_mean, f.mean);
        }
        if (t.gau_en == 1) {
            AE_LOG_IF(AE_LOG_FACE, "[fdy_normalize] bef fd:%d %d %d %d %d\n", f.gau_sum, f.gau[0], f.gau[1], f.gau[2],
                      f.gau[3]);
            f.gau_mean = ae_face_y_mean(f.gau_sum, ae_face_y_area(f.gau));
            AE_LOG_IF(AE_LOG_FACE, "[fdy_normalize] aft fd:%d\n", f.gau_mean);
        }
    }
    // From here on only the first face changes; the other faces keep their FDY.
    if (t.lm_en != 1 || in.count == 0) return;
    ae_face_y_face& f0 = fy.face[0];
    const int32_t* e = in.area->entry[0];
    int32_t lm[4] = {e[AE_FE_LM_WIN], e[AE_FE_LM_WIN + 1], e[AE_FE_LM_WIN + 2], e[AE_FE_LM_WIN + 3]};
    lm[0] = lm[0] < lm[1] ? lm[0] : lm[1];
    lm[2] = lm[2] < lm[3] ? lm[2] : lm[3];
    fy.lmy = ae_face_y_mean(fy.lm_sum, ae_face_y_area(lm));
    const int64_t wl = t.lm_blend;
    const int32_t face_y = f0.fdy;
    // lm_blend is the landmark's share in percent. With a landmark luminance of 1200, a face value
    // of 800 and a share of 30, the result is (36000 + 56000) / 100 = 920.
    f0.fdy = ae_sat_i32((fy.lmy * wl + static_cast<int64_t>(f0.fdy) * (100 - wl)) / 100);
    AE_LOG_IF(AE_LOG_FACE, "[fdy_normalize] dbgLMY:%d, FaceY:%d, FDY:%d, LMYHi:%d, FaceYHi:%d\n", fy.lmy, face_y, f0.fdy,
              lm[3], f0.scaled[3]);
    // The second blend works on the result of the first, so the landmark counts twice. Continuing
    // from 920 with a weight of 50 gives (60000 + 46000) / 100 = 1060.
    if (t.lm2_en != 0 && e[AE_FE_ROP] == 0 && e[AE_FE_LM_CV] >= t.lm2_cv_min && fy.lmy <= t.lm2_y_max &&
        in.bv_x10 >= t.lm2_bv_min) {
        const int64_t w2 = t.lm2_wt;
        f0.fdy = ae_sat_i32((w2 * fy.lmy + static_cast<int64_t>(f0.fdy) * (100 - w2)) / 100);
        AE_LOG_IF(AE_LOG_FACE, "[fdy_normalize] aft_FDY:%d, weight:%d\n", f0.fdy, t.lm2_wt);
    }
}

// Runs after ae_face_y_normalize, whose means serve as the reference m for the weighting and whose
// FDY is kept unless gau_fdy_en is 1.
void ae_face_y_weighted(const ae_face_y_in& in) {
    const ae_face_Param& t = *in.t;
    ae_face_y_state& fy = *in.fy;
    for (uint32_t i = 0; i < in.count; ++i) {
        ae_face_y_face& f = fy.face[i];
        int32_t m;
        // The Gaussian mean goes first even with db_match, since its sum was then already taken
        // from the matched plane.
        if (t.gau_en != 0) {
            m = f.gau_mean;
            AE_LOG_IF(AE_LOG_FACE, "[cal_wfdy] gau_crop_en enable: face mean %d\n", m);
        } else if (in.db_match) {
            m = f.match_mean;
            AE_LOG_IF(AE_LOG_FACE, "[cal_wfdy] gau_crop_en disable, face mean:%d\n", m);
        } else {
            m = f.mean;
        }
        int64_t sum = 0, weights = 0;
        // The plane must be the one the reference mean came from. wcount is shared by the faces,
        // which is why it is logged before the next face's turn.
        f.w_mean = ae_face_weighted_mean(in.db_match ? in.match : in.y, f.scaled, m, t, fy.wcount, &sum, &weights);
        AE_LOG_IF(AE_LOG_FACE, "[%s][FDY][%d] SumWei:%d, FDWeiSum:%d, gau_en:%d, en_gau_fdy:%d \n", in.head, i,
                  ae_sat_i32(weights), ae_sat_i32(sum), t.gau_en, t.gau_fdy_en);
        // This overwrites the whole FDY, including the landmark blends made for the first face.
        if (t.gau_fdy_en == 1) {
            f.fdy = f.w_mean;
            AE_LOG_IF(AE_LOG_FACE, "[cal_wfdy] en_gau_fd:%d replace\n", t.gau_fdy_en);
        }
        f.avg_fd = f.fdy;
        if (i == 0 && t.lm_en == 1) {
            AE_LOG_IF(AE_LOG_FACE, "[%s] dbgLMY:%d, GauFaceY:%d, FDY:%d, LMYHi:%d, FaceYHi:%d\n", in.head, fy.lmy,
                      f.gau_mean, f.fdy, in.area->entry[0][AE_FE_LM_WIN + 3], f.scaled[3]);
        }
        // The reserve array may be null; its value is then logged as 0.
        if (in.reserve_lines) {
            AE_LOG_IF(AE_LOG_FACE, "[%s][FDY][%d] WeightFD:%d, AvgFD:%d, Reserve:%d, resv_flag:%d\n", in.head, i,
                      f.w_mean, f.avg_fd, in.reserve ? in.reserve[i] : 0, in.resv_flag);
        } else {
            AE_LOG_IF(AE_LOG_FACE, "[%s][FDY][%d] WeightFD:%d, AvgFD:%d, en_gau_fdy:%d \n", in.head, i, f.w_mean,
                      f.avg_fd, t.gau_fdy_en);
        }
        AE_LOG_IF(AE_LOG_FACE, "[%s][FDY][%d] A:%d, B:%d, C:%d, D:%d, E:%d, F:%d\n", in.head, i, fy.wcount[0],
                  fy.wcount[1], fy.wcount[2], fy.wcount[3], fy.wcount[4], fy.wcount[5]);
    }
}

void ae_face_y_keep_previous(ae_face_y_state& fy, uint32_t count, int32_t ot, int32_t first_id) {
    fy.prev_meter_fdy = fy.meter_fdy;
    fy.prev_crnt_fdy = fy.crnt_fdy;
    fy.prev_ot = ot;
    fy.prev_count = count;
    // The older id has to move before the new one is stored, or both slots would hold first_id.
    // With 7 stored and 9 arriving, the slots become 9 and 7.
    fy.prev_id[1] = fy.prev_id[0];
    fy.prev_id[0] = first_id;
    for (uint32_t i = 0; i < count && i < AE_FACE_MAX; ++i) {
        ae_face_y_face& f = fy.face[i];
        AE_LOG_IF(AE_LOG_FACE, "[fill_fd_pre_info] Scale_now_in:%d, %d, %d, %d, Scale_pre_in:%d, %d, %d, %d\n", f.scaled[0],
                  f.scaled[1], f.scaled[2], f.scaled[3], f.scaled_prev[0], f.scaled_prev[1], f.scaled_prev[2],
                  f.scaled_prev[3]);
        // The log above comes before this copy, as it prints the new and the previous window side
        // by side.
        f.prev_sum = f.sum;
        memcpy(f.scaled_prev, f.scaled, sizeof f.scaled_prev);
    }
}

// Some labels differ from the fields they print: en_fdaelock shows fd_tmp_smooth, fd_ldmksz shows
// lm_en and en_fbt shows gau_en.
void ae_face_y_log_parameters(const char* head, const ae_face_Param& t) {
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] ver:%d, date:%d\n", head, t.ver[0], t.date);
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] en_fdaelock:%d\n", head, t.fd_tmp_smooth);
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] fd_ldmksz:%d\n", head, t.lm_en);
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] en_fbt:%d\n", head, t.gau_en);
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] fd_lockmaxcnt:%d\n", head, t.lock_max_cnt);
    AE_LOG_IF(AE_LOG_FACE, "[%s][Para] en_fd_multiwei:%d\n", head, t.multi_en);
}
