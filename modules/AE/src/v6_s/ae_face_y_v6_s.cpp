// The v6_s face luminance's pairing of the face result with its own statistics frame
// (ae_face_y_v6_s.h).
#include "ae_face_y_v6_s.h"

#include <string.h>

#include "ae_face_measure.h"
#include "ae_face_stability.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kCols = static_cast<int32_t>(AE_V6_S_RAW_MAX_COLS);  // the grid's row stride
constexpr int32_t kRows = static_cast<int32_t>(AE_V6_S_RAW_MAX_ROWS);
constexpr int32_t kSlots = AE_V6_S_AAO_SLOTS;
// One to four cycles subtract that many entries of the smoothing history in cal_fdy_idx, whose log
// also reads entries 0 to 3.
constexpr int32_t kMaxCycle = 4;
constexpr int32_t kEighths = 8;         // smoothing deltas per fine step
constexpr int32_t kSearchRadiusMax = 1;  // the search keeps nine candidate windows
// Lies below every possible mean, so an ordinary first candidate replaces it: for a predicted 1000
// the starting distance is 5095, while a mean of 0 to 4095 is at most 3095 away.
constexpr int32_t kBestStart = -kYMax;   // the search's starting best mean

ae_v6_s_face_y_state& fys(ae_algo_data* instance) { return v6_s_state(instance)->algo.face_y; }
// Dereferences the tuning pointer without a test, so res.nvram must be set before any step that
// reads the face tuning runs.
const ae_face_Param& face_tuning(const ae_algo_data* instance) { return v6_s_state(instance)->res.nvram->face; }

// The counter is reduced while still unsigned, so the slot is never negative; with five slots,
// counter 12 gives slot 2.
int32_t slot_of(uint32_t counter) { return static_cast<int32_t>(counter % kSlots); }


// A window with its low sides no higher than its high sides.
void ordered(const int32_t in[4], int32_t out[4]) {
    // Only the low sides move. A reversed pair shrinks to the one column or row at its high side:
    // 9, 5 becomes 5, 5 and not 5, 9.
    out[0] = in[0] < in[1] ? in[0] : in[1];
    out[1] = in[1];
    out[2] = in[2] < in[3] ? in[2] : in[3];
    out[3] = in[3];
}

// Both ends of a window are inclusive, hence the + 1 on each side: columns 2..4 and rows 1..2 hold
// 3 x 2 = 6 blocks. Widening before the subtraction keeps extreme corners from overflowing.
int64_t area_of(const int32_t r[4]) {
    return (static_cast<int64_t>(r[1]) - r[0] + 1) * (static_cast<int64_t>(r[3]) - r[2] + 1);
}

// Window order is left 0, right 1, top 2, bottom 3, ends included. A pair whose low side exceeds
// its high side visits no block and sums to 0.
int64_t sum_over(const ae_block_plane& g, const int32_t r[4]) {
    int64_t sum = 0;
    for (int32_t y = r[2]; y <= r[3]; ++y) {
        for (int32_t x = r[0]; x <= r[1]; ++x) sum += ae_block_at(g, x, y);
    }
    return sum;
}

// An empty area gives 0 instead of a division by zero. The quotient truncates (1000 over 6 blocks
// is 166) and is held to 12 bits, which matters when the area passed is not that of the summed
// window.
int32_t mean_of(int64_t sum, int64_t area) {
    if (area <= 0) return 0;
    const int64_t m = sum / area;
    return m > kYMax ? kYMax : m < 0 ? 0 : static_cast<int32_t>(m);
}

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

// v brought from FDY index `from` to FDY index `to`.
int32_t rescale(int32_t v, int32_t to, int32_t from) {
    // A difference of 100 doubles the value: the gain is 2048, so 500 becomes 1000. Equal indexes
    // give exactly 1024 and leave v unchanged.
    const int64_t g = exp2_gain_q10(ae_sat_i32(static_cast<int64_t>(to) - from), 100);
    return ae_sat_i32((static_cast<int64_t>(v) * g) >> 10);  // both within 32 bits: no overflow
}

}  // namespace

// Has to run before fill_aao_fd_sync_data, which stores this index in the slot header; every later
// rescaling between frames relies on it.
void cal_fdy_idx(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_face_y_state& f = a.face_y;
    const int32_t c = a.flow.cycle_cnt;
    const int32_t* d = a.smooth.work.hist;
    const int32_t idx_f = a.pline.idx_f;
    if (c == 0) {
        f.fdy_idx = idx_f;
    } else if (c >= 1 && c <= kMaxCycle) {
        // Summed in 64 bits, so large history deltas cannot wrap before the division by eight.
        int64_t sum = 0;
        for (int32_t i = 0; i < c; ++i) sum += d[i];
        // With c = 2, deltas 16 and 8 and a fine index of 500, the sum 24 is 3 fine steps and the
        // result is 497. The division truncates toward zero, so a sum of -12 adds one step, not
        // two.
        f.fdy_idx = ae_sat_i32(static_cast<int64_t>(idx_f) - sum / kEighths);
    }
    AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_idx] cycle:%d, idx_f:%d, fdy_idx:%d, prev_delta_idx:%d/%d/%d/%d\n", c, idx_f,
              f.fdy_idx, d[0], d[1], d[2], d[3]);
}

// Stores the current frame under its own magic number so that a face result arriving some frames
// later can still find the grid it was measured on. A slot is overwritten once the face frame
// counter has advanced by the number of slots.
void fill_aao_fd_sync_data(ae_algo_data* instance) {
    const ae_v6_s_state* st = v6_s_state(instance);
    ae_v6_s_face_y_state& f = fys(instance);
    const uint32_t counter = f.area.frame_counter;
    ae_v6_s_aao_slot& slot = f.ring[slot_of(counter)];
    if (st->res.stat_raw) {
        memcpy(slot.y, st->res.stat_raw + AE_V6_S_RAW_PLANE_Y, sizeof slot.y);
    } else {
        // Without statistics the slot is zeroed, since the grid left from an earlier round would
        // otherwise be paired with the new header.
        memset(slot.y, 0, sizeof slot.y);
    }
    // Written whether or not statistics were present, so a slot with a zeroed grid can still be
    // matched by its magic number.
    slot.hdr = {f.aao_mag, f.fd_mag, st->algo.flow.frame_key, f.fdy_idx};
    AE_LOG_IF(AE_LOG_FACE,
              "[fill_aao_fd_sync_data] frm:%d, FaceFrameCnt:%d, buf_frm:%d, aao_mag:%d, fd_mag:%d, key_num:%d, "
              "fdy_idx:%d\n",
              slot_of(counter), counter, kSlots, slot.hdr.aao_mag, slot.hdr.fd_mag, slot.hdr.key, slot.hdr.fdy_idx);
}

// Sets the match buffer, match header, slot number and dff_idx that cal_fdy_search, cal_fdy_set2
// and fdy_ev_comp work from, so it must come before them in the frame.
void aao_fd_roi_sync(ae_algo_data* instance) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_face_y_state& f = fys(instance);
    int32_t match = -1, count = 0;
    int32_t diff[kSlots];
    for (int32_t i = 0; i < kSlots; ++i) {
        // The differences serve the log; the match itself compares the magic numbers directly, so
        // saturation cannot create a false match.
        diff[i] = ae_sat_i32(static_cast<int64_t>(f.ring[i].hdr.aao_mag) - f.fd_mag);
        if (f.ring[i].hdr.aao_mag == f.fd_mag) {
            // No early exit: a later equal slot replaces an earlier one, and the count goes on to
            // tell a repeated magic number from a single one.
            match = i;
            ++count;
        }
    }
    if (match < 0) {
        f.no_match = 1;
        f.multi_match = 0;
        // A positive value makes fdy_ev_comp rescale the previous frame's values that it falls
        // back to.
        f.dff_idx = 1;
        // Adding the slot count before taking one off steps back one slot without going below
        // zero: counter 7 gives 11 mod 5 = 1, counter 0 gives 4.
        f.frm_match = slot_of(f.area.frame_counter + kSlots - 1);
    } else {
        f.no_match = 0;
        f.multi_match = count >= 2 ? 1 : 0;
        f.frm_match = match;
        // A distance between slot numbers, not an age: going from slot 4 to slot 0 gives -4,
        // although the ring moved on by one.
        f.dff_idx = match - f.prev_frm_match;
        // Copied rather than referenced, so the measures keep a stable grid when the ring slot is
        // refilled, and the last match survives frames that find none.
        memcpy(f.match, f.ring[match].y, sizeof f.match);
        f.match_hdr = f.ring[match].hdr;
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[aao_fd_roi_sync] current algo_req:%d, algo_key:%d, algo_magic:%d, fd_magic:%d, match_idx:%d, "
              "match_cnt:%d, no_match:%d\n",
              a.flow.req_num, a.flow.frame_key, f.aao_mag, f.fd_mag, match, count, f.no_match);
    AE_LOG_IF(AE_LOG_FACE, "[aao_fd_roi_sync] i4df_num:%d/%d/%d/%d/%d, dff_idx:%d, frm_match:%d\n", diff[0], diff[1],
              diff[2], diff[3], diff[4], f.dff_idx, f.frm_match);
    AE_LOG_IF(AE_LOG_FACE, "[aao_fd_roi_sync] final match aao_mag_num:%d, fd_mag_num:%d, key_num:%d, fdy_idx:%d\n",
              f.match_hdr.aao_mag, f.match_hdr.fd_mag, f.match_hdr.key, f.match_hdr.fdy_idx);
    for (int32_t i = 0; i < kSlots; ++i) {
        const ae_v6_s_aao_header& h = f.ring[i].hdr;
        AE_LOG_IF(AE_LOG_FACE, "[aao_fd_roi_sync] i:%d, aao_mag_num:%d, fd_mag_num:%d, key_num:%d, fdy_idx:%d\n", i,
                  h.aao_mag, h.fd_mag, h.key, h.fdy_idx);
    }
}

// Tracks the first face between frames by brightness: the previous search mean is predicted at the
// matched frame's exposure, and the shifted window that fits it best is measured. The result goes
// into search_avg, search_gau and search_win.
void cal_fdy_search(ae_algo_data* instance) {
    const int32_t found = v6_s_state(instance)->algo.face.found_cnt;
    ae_v6_s_face_y_state& f = fys(instance);
    const ae_face_Param& t = face_tuning(instance);
    const ae_block_plane g = v6_s_match_plane(f);
    int32_t roi[4];
    ordered(f.fy.face[0].scaled, roi);
    // Taken once from the unshifted window and used as the divisor for every candidate below.
    const int64_t area = area_of(roi);
    int32_t chosen[4] = {roi[0], roi[1], roi[2], roi[3]};
    int32_t chosen_mean;
    memset(f.wcount3, 0, sizeof f.wcount3);
    if (found < 2) {
        chosen_mean = mean_of(sum_over(g, roi), area);
    } else {
        // The index belonging to the previous search mean, read from the header now held by the
        // slot matched in the previous frame.
        const int32_t pre_idx = f.ring[slot_of(static_cast<uint32_t>(f.prev_frm_match))].hdr.fdy_idx;
        // A zero previous mean means there is nothing to predict from, so the previous set-2 mean
        // is taken as it stands, without rescaling.
        const int32_t predict =
            f.prev_search_avg != 0 ? rescale(f.prev_search_avg, f.match_hdr.fdy_idx, pre_idx) : f.prev_avg2;
        AE_LOG_IF(AE_LOG_FACE,
                  "[cal_fdy_search] del_ev:%f, cur_fdy_idx:%d, pre_fdy_idx:%d, predict_fdy:%d, pre_fdy:%d, "
                  "first_fdy:%d, fdy_s:%d\n",
                  (static_cast<double>(f.match_hdr.fdy_idx) - pre_idx) / 100.0, f.match_hdr.fdy_idx, pre_idx, predict,
                  f.prev_search_avg, f.prev_avg2, f.prev_search_gau);
        // Radii beyond one would need more candidate windows than the search keeps.
        const int32_t r = clamp(t.fdy_search_r, 0, kSearchRadiusMax);
        int32_t best = kBestStart;
        int32_t k = 0;
        chosen_mean = 0;
        for (int32_t dx = -r; dx <= r; ++dx) {
            for (int32_t dy = -r; dy <= r; ++dy, ++k) {
                // Each side is clamped on its own, so at the border a window narrows instead of
                // moving: columns 0..5 shifted by -1 become 0..4.
                const int32_t win[4] = {clamp(static_cast<int64_t>(roi[0]) + dx, 0, kCols - 1),
                                        clamp(static_cast<int64_t>(roi[1]) + dx, 0, kCols - 1),
                                        clamp(static_cast<int64_t>(roi[2]) + dy, 0, kRows - 1),
                                        clamp(static_cast<int64_t>(roi[3]) + dy, 0, kRows - 1)};
                // Dividing by the unshifted area makes a window cut at the border read darker:
                // five blocks of 600 over an area of 6 give 500, which keeps it from winning by
                // its few remaining blocks alone.
                const int32_t m = mean_of(sum_over(g, win), area);
                AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_search] k:%d, XHi_t:%d, XLow_t:%d, YHi_t:%d, YLow_t:%d\n", k, win[1],
                          win[0], win[3], win[2]);
                AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_search] k:%d, le_fdy_temp:%d\n", k, m);
                const int64_t dist = static_cast<int64_t>(m) - predict;
                const int64_t best_dist = static_cast<int64_t>(best) - predict;
                // The comparison is strict, so on equal distances the earlier candidate stays. The
                // order starts at dx = -r, dy = -r; with r = 1 the unshifted window is k = 4.
                if ((dist < 0 ? -dist : dist) < (best_dist < 0 ? -best_dist : best_dist)) {
                    best = m;
                    chosen_mean = m;
                    memcpy(chosen, win, sizeof chosen);
                }
            }
        }
    }
    int64_t sum = 0, weights = 0;
    f.search_avg = chosen_mean;
    // Weights are taken relative to the chosen window's own mean, so the window must be settled
    // before this call.
    f.search_gau = ae_face_weighted_mean(g, chosen, chosen_mean, t, f.wcount3, &sum, &weights);
    memcpy(f.search_win, chosen, sizeof chosen);
    AE_LOG_IF(AE_LOG_FACE, "[cal_fdy_search] A3:%d, B3:%d, C3:%d, D3:%d, E3:%d, F3:%d\n", f.wcount3[0], f.wcount3[1],
              f.wcount3[2], f.wcount3[3], f.wcount3[4], f.wcount3[5]);
    AE_LOG_IF(AE_LOG_FACE,
              "[cal_fdy_search] fdy_search_gua:%d, fdy_search_avg:%d, sumwei3:%d, match_roi:%d, %d, %d, %d\n",
              f.search_gau, f.search_avg, ae_sat_i32(weights), chosen[1], chosen[0], chosen[3], chosen[2]);
}

// Measures the faces where the detector placed them, without the search. fdy_ev_comp, fdy_select
// and fdy_sync_bookkeeping go on with the first face's entry and lm2.
void cal_fdy_set2(ae_algo_data* instance) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_face_y_state& f = fys(instance);
    const ae_face_Param& t = face_tuning(instance);
    const ae_block_plane g = v6_s_match_plane(f);
    // Held to the array size, because the reported count indexes both fy.face and set2.
    const uint32_t count = f.area.count < AE_FACE_MAX ? f.area.count : AE_FACE_MAX;
    uint32_t wcount[6] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const ae_face_y_face& face = f.fy.face[i];
        ae_v6_s_face_set2& s2 = f.set2[i];
        int32_t roi[4];
        ordered(face.scaled, roi);
        s2.avg2 = mean_of(sum_over(g, roi), area_of(roi));
        // avg2 stays the plain mean while fdy2 goes through the blends below; fdy_select reads
        // avg2, not the blended value.
        s2.fdy2 = s2.avg2;
        int32_t gau_mean = 0;
        if (t.gau_en != 0) {
            int32_t gau[4];
            ordered(face.gau, gau);
            gau_mean = mean_of(sum_over(g, face.gau), area_of(gau));
        }
        // Landmark data is taken from entry 0, so the blend applies to the first face alone. With
        // lm_en other than 1, lm2 keeps its earlier value here.
        if (i == 0 && t.lm_en == 1) {
            const int32_t* e = f.area.entry[0];
            int32_t lm[4];
            ordered(&e[AE_FE_LM_WIN], lm);
            f.lm2 = mean_of(sum_over(g, &e[AE_FE_LM_WIN]), area_of(lm));
            const int64_t wl = t.lm_blend;
            const int32_t face_y = s2.fdy2;
            // lm_blend is the landmark's share in percent: lm2 1200, face 800 and a share of 25
            // give (30000 + 60000) / 100 = 900.
            s2.fdy2 = ae_sat_i32((f.lm2 * wl + static_cast<int64_t>(s2.fdy2) * (100 - wl)) / 100);
            AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] dbgLMY2:%d, FaceY2:%d, FDY2:%d, LMYHi:%d, FaceYHi:%d\n", f.lm2, face_y,
                      s2.fdy2, lm[3], roi[3]);
            // The second blend works on the result of the first and needs all five conditions: a
            // share of 50 takes the 900 above to (60000 + 45000) / 100 = 1050.
            if (t.lm2_en != 0 && e[AE_FE_ROP] == 0 && e[AE_FE_LM_CV] >= t.lm2_cv_min && f.lm2 <= t.lm2_y_max &&
                a.meter.real_bv_x10 >= t.lm2_bv_min) {
                const int64_t w2 = t.lm2_wt;
                s2.fdy2 = ae_sat_i32((w2 * f.lm2 + static_cast<int64_t>(s2.fdy2) * (100 - w2)) / 100);
                AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] aft_FDY2:%d, weight:%d\n", s2.fdy2, t.lm2_wt);
            }
        }
        int64_t sum = 0, weights = 0;
        // The reference of the weighting is the mean of the separate gau window when that is
        // enabled, else the face window's own mean; the blocks weighted are those of the face
        // window in both cases.
        s2.gau2 = ae_face_weighted_mean(g, roi, t.gau_en != 0 ? gau_mean : s2.avg2, t, wcount, &sum, &weights);
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s][FDY][%d] SumWei2:%d, FDWeiSum2:%d\n", i, ae_sat_i32(weights),
                  ae_sat_i32(sum));
        // Replaces the landmark blends altogether, so with this switch at 1 they have no effect on
        // fdy2.
        if (t.gau_fdy_en == 1) s2.fdy2 = s2.gau2;
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s][FDY][%d] WeightFD2:%d, AvgFD2:%d, Reserve2:%d, resv_flag:%d\n", i,
                  s2.gau2, s2.fdy2, s2.resv_avg[1], f.fy.resv_flag);
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s][FDY][%d] A2:%d, B2:%d, C2:%d, D2:%d, E2:%d, F2:%d\n", i, wcount[0],
                  wcount[1], wcount[2], wcount[3], wcount[4], wcount[5]);
    }
}

// Expects the match, search and set-2 steps of this frame to be finished, since it overwrites
// their results in place. The per-face fdy2 is left alone.
void fdy_ev_comp(ae_algo_data* instance) {
    ae_v6_s_face_y_state& f = fys(instance);
    ae_v6_s_face_set2& s2 = f.set2[0];
    AE_LOG_IF(AE_LOG_FACE, "[fdy_ev_comp] before ev comp fdy_search_gua:%d, fdy_LM2:%d, fdy_gua2:%d, fdy_avg2:%d\n",
              f.search_gau, f.lm2, s2.gau2, s2.avg2);
    // Without a match the search and set 2 have measured the old match buffer again, so their
    // results give way to the previous frame's final values.
    if (f.no_match) {
        s2.avg2 = f.prev_avg2;
        s2.gau2 = f.prev_gau2;
        f.lm2 = f.prev_lm2;
        f.search_gau = f.prev_search_gau;
    }
    // After a match both indexes are the matched frame's (factor 1x); without one the final match
    // header is the last matched frame's and the slot the previous frame's.
    const int32_t to = f.match_hdr.fdy_idx;
    const int32_t from = f.ring[slot_of(static_cast<uint32_t>(f.frm_match))].hdr.fdy_idx;
    // Values with a slot that did not move, or moved to a lower number, need no scaling: after a
    // match both indexes come from the same header.
    if (f.dff_idx > 0) {
        s2.avg2 = rescale(s2.avg2, to, from);
        s2.gau2 = rescale(s2.gau2, to, from);
        f.lm2 = rescale(f.lm2, to, from);
        // search_avg is left out on purpose of scale: it stays at the matched exposure, and
        // cal_fdy_search rescales it itself in the next frame.
        f.search_gau = rescale(f.search_gau, to, from);
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[fdy_ev_comp] after ev comp fdy_search_gua:%d, fdy_LM2:%d, fdy_gua2:%d, fdy_avg2:%d, fdy_idx:%d, "
              "pre_fdy_idx:%d\n",
              f.search_gau, f.lm2, s2.gau2, s2.avg2, to, from);
    AE_LOG_IF(AE_LOG_FACE,
              "[fdy_ev_comp] fdy_idx:%d, fdy_idx_pre1:%d, fdy_idx_pre2:%d, fdy_idx_pre3:%d, fdy_idx_pre4:%d, "
              "fdy_idx_pre5:%d\n",
              f.fdy_idx, f.fdy_idx_prev[0], f.fdy_idx_prev[1], f.fdy_idx_prev[2], f.fdy_idx_prev[3], f.fdy_idx_prev[4]);
}

// Call after fdy_ev_comp, so that the selected measure already has its fallback and rescaling.
int32_t fdy_select(ae_algo_data* instance, int32_t w) {
    const ae_v6_s_face_y_state& f = fys(instance);
    const int32_t type = face_tuning(instance).fdy_sel_type;
    const ae_v6_s_face_set2& s2 = f.set2[0];
    int32_t sel;
    switch (type) {
    case 1: sel = f.search_gau; break;
    case 2: sel = s2.avg2; break;
    case 3: sel = s2.gau2; break;
    case 4: sel = f.lm2; break;
    default: sel = w; break;
    }
    AE_LOG_IF(AE_LOG_FACE, "[fdy_select] fdy_search_gua:%d, fdy_avg2:%d, fdy_gau2:%d, fdy_LM2:%d, f_fdy:%d, type:%d\n",
              f.search_gau, s2.avg2, s2.gau2, f.lm2, sel, type);
    return sel;
}

int32_t fd_dr_cal(ae_algo_data* instance, uint32_t face) {
    ae_v6_s_face_y_state& f = fys(instance);
    // An index past the last face is held to the last entry instead of reading beyond the array.
    const uint32_t i = face < AE_FACE_MAX ? face : AE_FACE_MAX - 1;
    return ae_face_dr(f.fy.hist, f.fy.face[i].crop, face_tuning(instance), instance->log2_table, &ae_policy_v6_s);
}

void save_fd_rsv_roi_v6_s(ae_algo_data* instance) {
    ae_v6_s_face_y_state& f = fys(instance);
    const uint32_t count = f.area.count < AE_FACE_MAX ? f.area.count : AE_FACE_MAX;
    // The windows are stored as they came, not put in order; entries past the present count keep
    // the reserve of an earlier frame.
    for (uint32_t i = 0; i < count; ++i) memcpy(f.resv_roi[i], f.fy.face[i].scaled, sizeof f.resv_roi[i]);
    memcpy(f.resv_lm, &f.area.entry[0][AE_FE_LM_WIN], sizeof f.resv_lm);
}

// Must be the last of these steps: run earlier, it would replace the previous values that the
// search prediction and the no-match fallback still need.
void fdy_sync_bookkeeping(ae_algo_data* instance) {
    ae_v6_s_face_y_state& f = fys(instance);
    f.prev_search_gau = f.search_gau;
    f.prev_search_avg = f.search_avg;
    // Taken after fdy_ev_comp, so a run of frames without a match carries on from values already
    // rescaled once per frame.
    f.prev_avg2 = f.set2[0].avg2;
    f.prev_gau2 = f.set2[0].gau2;
    f.prev_lm2 = f.lm2;
    f.prev_frm_match = f.frm_match;
    // The ranges overlap, which needs memmove, and the shift has to precede the store into entry 0
    // or the newest index would appear twice.
    memmove(&f.fdy_idx_prev[1], &f.fdy_idx_prev[0], sizeof f.fdy_idx_prev - sizeof f.fdy_idx_prev[0]);
    f.fdy_idx_prev[0] = f.fdy_idx;
}

namespace {

// Gathered anew for each call, so every stability step sees the current motion, gyro and
// brightness; the stability record goes in by address and keeps its history between calls.
ae_face_stb_in stb_in(ae_algo_data* instance) {
    ae_v6_s_state* st = v6_s_state(instance);
    ae_v6_s_algo& a = st->algo;
    return {&a.face_y.stb, &a.face_y.area, &st->res.nvram->face, a.face.fd_state,
            a.meter.real_bv, a.smooth.gyro, a.smooth.motion.acc_motion};
}

}  // namespace

void update_fd_stat_para_v6_s(ae_algo_data* instance) { ae_face_stb_window_step(stb_in(instance), false); }
void check_fd_motion_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_motion(stb_in(instance), n); }
void check_fd_size_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_size(stb_in(instance), n); }
void check_gyro_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_gyro(stb_in(instance), n); }
void check_acc_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_acc(stb_in(instance), n); }
void check_lmcv_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_lmcv(stb_in(instance), n); }
void check_lmrop_v6_s(ae_algo_data* instance, int32_t n) { ae_face_stb_check_lmrop(stb_in(instance), n); }
void check_scenediff_v6_s(ae_algo_data* instance, int32_t fdy, int32_t cwv, int32_t delta_idx) {
    ae_face_stb_scene_push(stb_in(instance), fdy, cwv, delta_idx);
}
