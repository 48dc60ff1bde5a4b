// Face luminance, platform v7_0: per face a luminance ROI oriented by the face's roll, its plain,
// landmark-blended and deviation-weighted means, the AI-face skin measure, the faces combined, the
// stability decision, the face-state transitions, the exposure compensation and the trimmed-mean
// smoothing of the result (meter FDY).
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_hist_sts.h"
#include "ae_face_measure.h"
#include "ae_face_y_steps.h"
#include "ae_face_stability_v7_0.h"
#include "ae_hist_ring.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_ratio.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Reasons stored in fd_case: 15 when the face count is zero, 13 when the first entry's type is not
// metered, 1 when the combined luminance and both x bounds of the first entry are zero.
constexpr int32_t kCaseNoFace = 15, kCaseNotMetered = 13, kCaseNoLuminance = 1;
// The first two are set when the face count leaves or reaches zero; combine only compares against
// the third.
constexpr int32_t kFaceStateIn = 0, kFaceStateLost = 1, kFaceStateTarget = 2;
constexpr uint32_t kMultiWeights = 9;  // the tuning weighs the first nine faces
constexpr int32_t kSkinLabel = 1, kSkinLabelA = 6, kSkinLabelB = 7, kMapTypeSplitSkin = 4;
// Words read here: 0 must be 1 for the skin to be measured, 2 to 5 are the box as x1, y1, x2, y2,
// and 6 is copied to dbg_y.
constexpr int32_t kFaWords = 14;  // words of one AI-face record

int32_t clamp(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }
// The side of a box of the host's words, |hi - lo| + 1 in 64 bits (the ends span the int32 range).
int64_t box_side(int32_t lo, int32_t hi) {
    // Swapped ends give the same side and equal ends give 1, so the result is never zero: -1000
    // and 1000 give 2001.
    const int64_t d = static_cast<int64_t>(hi) - lo;
    return (d < 0 ? -d : d) + 1;
}

// A null buffer or an index past the plane reads as 0. Only the linear index is checked, so an x
// beyond the stride would read a block of a later row; callers must keep x inside the grid.
uint32_t load(const uint8_t* aao, uint32_t plane, int32_t x, int32_t y, uint32_t stride) {
    const uint32_t i = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * stride;
    if (aao == nullptr || i >= AE_AAO_BLOCK_MAX) return 0;
    uint32_t v;
    memcpy(&v, aao + plane + 4u * i, sizeof v);
    return v;
}

// A plane of an AAO statistics buffer as the face measures read it: the block index x + y x stride
// held to the plane's blocks alone, as load reads it.
ae_block_plane aao_plane(const uint8_t* aao, uint32_t plane, uint32_t stride) {
    // Adding the plane offset to a null buffer would make a non-null address that points nowhere,
    // so null is passed on as null.
    return {aao ? aao + plane : nullptr, 4u * AE_AAO_BLOCK_MAX, 4u, static_cast<int32_t>(stride), 0, 0};
}

// Built on the stack once per call and handed to each step. Its references point into the
// instance, so a write through fy changes the stored state at once.
struct frame_ctx {
    ae_algo_data* instance;
    ae_v7_0_state& s;
    const ae_face_Param& t;
    ae_face_y_state& fy;
    const uint8_t* cur;    // current statistics
    const uint8_t* match;  // face-matched statistics
    // Width byte of the current statistics, 0 without a buffer; the planes of the matched
    // statistics are read with it too.
    uint32_t stride;
    int32_t w, h;          // AAO grid of the face windows
    // Held to AE_FACE_MAX when the context is built, which is what lets the loops index fy.face
    // without a check.
    uint32_t count;
};

// Says nothing about how many records exist; loops over the skin results take their bound from
// aifa_count.
bool aifa_on(const frame_ctx& c) { return c.t.aifa_en != 0 && c.s.ctrl.fa_valid == 1; }

uint32_t aifa_count(const frame_ctx& c) {
    const int32_t n = c.s.aifa.fa_cnt;
    return n <= 0 ? 0u : n > AE_AIFA_FACE_MAX ? AE_AIFA_FACE_MAX : static_cast<uint32_t>(n);
}

// The index is not checked here: j must stay below aifa_count.
const int32_t* fa_record(const frame_ctx& c, uint32_t j) {
    return reinterpret_cast<const int32_t*>(c.s.ctrl.fa_windows) + j * kFaWords;
}

bool skin_label(uint8_t label, int32_t map_type) {
    return map_type == kMapTypeSplitSkin ? (label == kSkinLabelA || label == kSkinLabelB) : label == kSkinLabel;
}

// The AI-face skin measure: each AI-face record's skin blocks inside its area (shrunk toward the
// face's scaled ROI), with the fallback toward the face luminance for small or sparse skin.
void cal_face_skin(frame_ctx& c) {
    // Cleared before the early return, so that with AI faces off or absent combine finds y and cnt
    // at 0 and not the last frame's values.
    memset(c.fy.skin, 0, sizeof c.fy.skin);
    const uint32_t n = aifa_count(c);
    if (!(c.t.aifa_en != 0 && c.s.ctrl.fa_valid == 1 && n != 0)) return;
    AE_LOG_IF(AE_LOG_FACE, "[aifa] start v1p0\n");
    const ae_aifa_stat& a = c.s.metering.aifa;
    const uint8_t* aao = a.regions.aao ? a.regions.aao : c.cur;
    // The grid size comes from the buffer chosen above. Without a buffer it is 0 x 0, every area
    // shrinks to block 0 and load returns 0.
    const int32_t map_w = aao ? aao[AE_AAO_GRID_W] : 0;
    const int32_t map_h = aao ? aao[AE_AAO_GRID_H] : 0;
    const int32_t map_type = static_cast<int32_t>(c.s.ctrl.fa_value);
    // Weight out of 1024 of the face's scaled ROI against the AI record's own box: 1024 takes the
    // ROI alone, 0 the record's box alone.
    int32_t shrink = clamp(c.t.aifa_shrink, 0, 1024);
    c.fy.shrink = shrink;
    for (uint32_t j = 0; j < n; ++j) {
        if (j >= c.count) {
            // More AI faces than faces: the extra ones are measured on their skin area alone.
            AE_LOG("[%s] warning, fa no match fd, mag:%d\n", "cal_face_skin", c.s.aifa.fa_mag);
            // There is no face ROI to blend with, and mixing in the zero fd_area would drag the
            // box toward the origin. The 0 stays for the later records, which are beyond the face
            // count as well.
            shrink = 0;
        }
        const int32_t* r = fa_record(c, j);
        ae_face_skin& k = c.fy.skin[j];
        const int32_t* fd = j < c.count ? c.fy.face[j].scaled : nullptr;
        // The scaled ROI holds both x bounds and then both y bounds; they are reordered here to
        // line up with words 2 to 5 of the record.
        const int32_t fd_area[4] = {fd ? fd[0] : 0, fd ? fd[2] : 0, fd ? fd[1] : 0, fd ? fd[3] : 0};  // x1, y1, x2, y2
        for (int e = 0; e < 4; ++e) {
            // With shrink 256, a face edge at 20 and a record edge at 40 give (20 x 256 + 40 x
            // 768) >> 10 = 35.
            const int64_t v = (static_cast<int64_t>(fd_area[e]) * shrink + static_cast<int64_t>(r[2 + e]) * (1024 - shrink)) >> 10;
            // Even positions are x ends and odd ones y ends, each held to the last column or row.
            // The upper limit is kept from going below 0 when the map is empty.
            k.area[e] = clamp(v, 0, (e % 2 == 0 ? map_w : map_h) - 1 < 0 ? 0 : (e % 2 == 0 ? map_w : map_h) - 1);
        }
        AE_LOG_IF(AE_LOG_FACE,
                  "[cal_face_skin] shrink:%d, skin_area:%d/%d/%d/%d, fd_area:%d/%d/%d/%d, shrink_area:%d/%d/%d/%d, "
                  "aao_area:%d/%d\n",
                  shrink, r[2], r[3], r[4], r[5], fd_area[0], fd_area[1], fd_area[2], fd_area[3], k.area[0], k.area[1],
                  k.area[2], k.area[3], map_w, map_h);
        // A record whose first word is not 1 keeps y and cnt at 0, yet still goes through the
        // fallback below.
        if (r[0] == 1) {
            int64_t sum = 0;
            for (int32_t y = k.area[1]; y <= k.area[3]; ++y) {
                for (int32_t x = k.area[0]; x <= k.area[2]; ++x) {
                    // The label map is read with the same row-by-row index as the statistics, so
                    // it is taken to have the same grid width. Both ends of the area are included.
                    const uint32_t at = static_cast<uint32_t>(x + y * map_w);
                    if (at >= AE_AI_TABLE_MAX || !skin_label(c.s.ctrl.fa_table[at], map_type)) continue;
                    sum += load(aao, AE_AAO_PLANE_Y, x, y, static_cast<uint32_t>(map_w));
                    ++k.cnt;
                }
            }
            // Half the count is added to round to nearest: a sum of 1003 over 4 blocks gives 1005
            // / 4 = 251, where plain division gives 250.
            k.y = k.cnt == 0 ? 0 : ae_sat_i32((sum + k.cnt / 2) / k.cnt);
            k.dbg_y = r[6];
            AE_LOG_IF(AE_LOG_FACE,
                      "[cal_face_skin] face_skin_cnt:%d, face_skin_area:%d/%d/%d/%d, pix_cnt:%d, face_skin_y:%d, "
                      "face_dbg_skin_y:%d, en:%d, id:%d, fd_cnt:%d\n",
                      c.fy.skin_counter, k.area[0], k.area[1], k.area[2], k.area[3], k.cnt, k.y, k.dbg_y, r[0], r[1],
                      c.count);
        }
        if (c.t.skin_fb_en != 0) {
            const int32_t fdy = j < c.count ? c.fy.face[j].fdy : 0;
            // The face luminance is moved from the exposure of the face statistics to that of the
            // AI-face statistics, so that both sides of the blend below are on the same scale.
            const int32_t win = cal_exp2_gain(fdy, c.s.metering.fd.fd_idx, a.aifa_idx, 1000);
            const int32_t* box = reinterpret_cast<const ae_fd_face*>(c.s.ctrl.fd_windows)[j].box;
            // Face areas reach about 4 x 10^6 in the -1000..1000 domain: x 10,000 needs 64 bits.
            const int64_t face_area = ae_sat_mul_i64(box_side(box[0], box[2]), box_side(box[1], box[3]));
            // Share of the 2000 x 2000 face domain in ten-thousandths: a box of 400 x 400 gives
            // 160,000 x 10,000 / 4,000,000 = 400, or 4 %.
            const int32_t size_ratio = ae_sat_i32(ae_sat_mul_i64(face_area, 10000) / 4000000);
            const int64_t skin_box = ae_sat_mul_i64(box_side(r[2], r[4]), box_side(r[3], r[5]));
            // Skin blocks per block of the record's own box, scaled by 1024: 50 skin blocks in a
            // 10 x 10 box give 512.
            const int32_t skin_ratio = skin_box == 0 ? 0 : ae_sat_i32((static_cast<int64_t>(k.cnt) << 10) / skin_box);
            const int32_t rs = interpo_multi_seg_lin(c.t.size_axis, c.t.size_wt, size_ratio,
                                                     static_cast<uint32_t>(ae_points_in(c.t.size_points, 8)));
            // Without a skin curve the factor is 1024, which is one in this scale, so the size
            // weight decides alone.
            const int32_t rk = c.t.skin_points != 0
                                   ? interpo_multi_seg_lin(c.t.skin_axis, c.t.skin_wt, skin_ratio,
                                                           static_cast<uint32_t>(ae_points_in(c.t.skin_points, 5)))
                                   : 1024;
            // Weight of the skin level out of 1024; no skin level gives 0 and the face luminance
            // takes over entirely. For example, rk 512 and rs 768 give 384; skin 200 and win 100
            // then blend to (384 x 200 + 640 x 100) >> 10 = 137.
            k.bld = k.y != 0 ? ae_sat_i32((static_cast<int64_t>(rk) * rs) >> 10) : 0;
            const int32_t skin = k.y;
            // The blend weight is a product of tuning tables held to int32: its complement is
            // formed in 64 bits.
            k.y = ae_sat_i32((static_cast<int64_t>(k.bld) * skin + (int64_t{1024} - k.bld) * win) >> 10);
            AE_LOG_IF(AE_LOG_FACE,
                      "[face_skin_fallback] bld:%d, skin:%d, win:%d(ev)/%d,skin_ratio:%d/%d/%d, size_ratio:%d, w/h:%d/%d, "
                      "skin_cnt/ratio:%d/%d, map_sz/w/h:%d/%d/%d\n",
                      k.bld, skin, win, fdy, skin_ratio, rk, rs, size_ratio, ae_sat_i32(box_side(box[0], box[2])),
                      ae_sat_i32(box_side(box[1], box[3])), k.cnt, skin_ratio, map_w * map_h, map_w, map_h);
        }
    }
    for (uint32_t j = 0; j < n; ++j) {
        ae_face_skin& k = c.fy.skin[j];
        // Done after the fallback so that it starts from the final y. The y itself stays at the
        // exposure of the AI-face statistics, because combine averages y and the caller
        // compensates the result.
        k.ev_y = cal_exp2_gain(k.y, a.aifa_idx, a.cur_idx, 1000);
        AE_LOG_IF(AE_LOG_FACE, "[face_skin_ev_comp] face_skin_y:%d, face_skin_ev_y:%d, face_dbg_skin_y:%d\n", k.y, k.ev_y,
                  k.dbg_y);
    }
}

// Faces 10 to 16 have no weight in the tuning: they take weight 0 and do not contribute.
int64_t face_weight(const frame_ctx& c, uint32_t i) { return i < kMultiWeights ? c.t.multi_wt[i] : 0; }

// Reduces the per-face levels to one face level f and one skin level k, both still at the exposure
// of their own statistics. With multi_en off the first face stands for all.
void combine(frame_ctx& c) {
    ae_face_y_state& fy = c.fy;
    if (c.t.multi_en == 0) {
        fy.f = fy.face[0].fdy;
        fy.k = aifa_on(c) ? fy.skin[0].y : 0;
    } else {
        // Tuning weights times face levels the tuning's blends can take to the int32 ends: 16 such
        // products pass 64 bits, so the sum is held.
        int64_t sum = 0, weights = 0;
        for (uint32_t i = 0; i < c.count; ++i) {
            // A face with a zero level still adds its weight and lowers the mean. Weights 3 and 1
            // with levels 200 and 100 give 700 / 4 = 175.
            sum = ae_sat_add_i64(sum, face_weight(c, i) * fy.face[i].fdy);
            weights += face_weight(c, i);
        }
        // When every weight is 0 the sum is 0 too, so dividing by 1 gives 0 without a division by
        // zero.
        fy.f = ae_sat_i32(sum / (weights == 0 ? 1 : weights));
        fy.k = 0;
        if (aifa_on(c)) {
            int64_t ks = 0, kw = 0;
            for (uint32_t j = 0; j < aifa_count(c); ++j) {
                // Testing y alone is not enough: the fallback gives a record without skin blocks
                // the face luminance as its y, and that must not enter the skin mean.
                if (fy.skin[j].y == 0 || fy.skin[j].cnt == 0) continue;
                ks = ae_sat_add_i64(ks, face_weight(c, j) * fy.skin[j].y);
                kw += face_weight(c, j);
            }
            fy.k = kw == 0 ? 0 : ae_sat_i32(ks / kw);
        }
    }
    // The reserve copy is frozen while the face is stable in the target state and refreshed from
    // this frame otherwise. The transitions caused by a changed face count are applied later in
    // the call.
    if (!(c.s.common.stable.face_stable == 1 && c.s.face_track.fd_state == kFaceStateTarget)) {
        for (uint32_t i = 0; i < c.count; ++i) {
            ae_face_y_face& f = fy.face[i];
            f.resv[0] = f.avg_fd;
            f.resv[1] = f.fdy;
            f.resv[2] = fy.lmy;
            f.resv[3] = c.t.gau_fdy_en == 1 ? f.w_mean : f.mean;
        }
    }
    AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v7_0] after mulit-wet, fd_avg_y:%d, face_skin_avg_y:%d \n", fy.f, fy.k);
}

// Shared by the paths that have faces but no usable level. It sets fd_ot to 1, whereas the path
// without faces clears it.
void not_robust(ae_v7_0_face_track_state& t, int32_t fd_case) {
    t.fd_rob = 0;
    t.fd_ot = 1;
    t.fd_rbt = 0;
    t.fd_case = fd_case;
}

// The smoothed face luminance: the frame's values of the window at the statistics' exposure,
// sorted, the smallest and largest left out, the mean of the non-zero rest.
int32_t get_fdy_smooth(frame_ctx& c, int32_t window) {
    const int32_t n = ae_hist_ring_span(window);
    // The same count test empties the skin ring in smooth_and_decide, so the ring is chosen only
    // in frames that have AI-face records.
    const bool skin = c.t.aifa_en != 0 && aifa_count(c) != 0;
    const ae_hist_ring* hist = skin ? c.fy.skin_hist : c.fy.fdy_hist;
    const int32_t cur = skin ? c.s.metering.aifa.cur_idx : c.s.metering.in.ev_idx_stat;
    const int32_t id = static_cast<int32_t>(c.instance->sensor_id);
    uint32_t v[AE_HIST_RING_SLOTS];
    // The line buffer is shared with other logging, so text left in it goes out before this line
    // is started.
    flush_log_line(&ae_long_log_line);
    const bool log = (ae_log_mask & AE_LOG_FACE) != 0;
    if (log) append_log_line(&ae_long_log_line, "[get_fdy_smooth][%d]en:%d,frm:%d,", id, c.t.fd_smooth_fdy_en, window);
    for (int32_t k = 0; k < n; ++k) {
        // Ring 0 holds the level and ring 1 the exposure index it was measured at. Bringing each
        // old value to the present exposure keeps an exposure change inside the window from
        // passing for a change of the face.
        const int32_t e = cal_exp2_gain(hist[0].slot[k], hist[1].slot[k], cur, 1000);
        // The sort works on unsigned values: a negative one would turn huge and rank as the
        // largest, while 0 is left out of the mean.
        v[k] = e < 0 ? 0u : static_cast<uint32_t>(e);
        if (!log) continue;
        if (skin) {
            append_log_line(&ae_long_log_line, "[%d]org_skin_y:%d,evc_skin_y:%d,buff_idx:%d,curr_idx:%d\n,", k,
                            hist[0].slot[k], e, hist[1].slot[k], cur);
        } else {
            append_log_line(&ae_long_log_line, "[%d]org_fd_y:%d,evc_fd_y:%d,buff_idx:%d,curr_idx:%d,", k, hist[0].slot[k],
                            e, hist[1].slot[k], cur);
        }
    }
    flush_log_line(&ae_long_log_line);
    // The trimmed mean drops values by position, so it needs them in order.
    shell_sort_uint_asc(n, v);
    int64_t sum = 0, count = 0;
    const int32_t avg = ae_trimmed_mean(v, n, &sum, &count);
    if (log) {
        append_log_line(&ae_long_log_line, "[get_fdy_smooth][%d]", id);
        append_log_line(&ae_long_log_line, "fdy_sort:");
        for (int32_t k = 0; k < n; ++k) append_log_line(&ae_long_log_line, "%d,", v[k]);
        append_log_line(&ae_long_log_line, "avg:%d,sum:%d,count:%d\n", avg, ae_sat_i32(sum), ae_sat_i32(count));
        flush_log_line(&ae_long_log_line);
    }
    return avg;
}

void smooth_and_decide(frame_ctx& c) {
    ae_face_y_state& fy = c.fy;
    const int32_t n = c.t.fdy_smooth_win;
    const bool one_shot = false;  // the instance keeps no one-shot flag of its own yet
    if (c.t.fd_smooth_fdy_en == 1) {
        if (c.count == 0) {
            // Emptied when the faces go, so that a face found later is not averaged with levels of
            // an earlier one.
            ae_hist_ring_clear(fy.fdy_hist, 2);
        } else {
            // Pushed before get_fdy_smooth reads the ring, so the present frame is part of its own
            // mean. The exposure index travels with the level.
            const int32_t v[2] = {fy.f, c.s.metering.fd.fd_idx};
            ae_hist_ring_push(fy.fdy_hist, 2, n, c.s.face_track.area.frame_counter, v, AE_LOG_FACE,
                              "[check_fdy_smooth] Fdy smooth Frame Parameter Detection support<10 frame\n");
        }
        if (c.count == 0 || aifa_count(c) == 0) {
            ae_hist_ring_clear(fy.skin_hist, 2);
        } else {
            // By now the caller has put the face level into k where no skin was measured, so such
            // a frame does not enter the ring as a zero.
            const int32_t v[2] = {fy.k, c.s.metering.aifa.aifa_idx};
            ae_hist_ring_push(fy.skin_hist, 2, n, fy.skin_counter, v, AE_LOG_FACE,
                              "[check_face_skin_y_smooth] Face skin smooth Frame Parameter Detection support<10 frame\n");
        }
        fy.meter_fdy = one_shot ? fy.crnt_fdy : get_fdy_smooth(c, n);
    } else {
        // With smoothing off the frame's own level is metered, and the rings are neither filled
        // nor cleared.
        fy.meter_fdy = fy.crnt_fdy;
    }
}

}  // namespace

// Runs once per frame. It sorts the frame into no face, not metered or measured, and only the last
// runs the measuring steps. Face state, exposure compensation, smoothing and the published results
// follow on all three paths, so each path must leave f and k set.
void cal_fd_y_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_face_y_state& fy = s.face_track.fy;
    ae_v7_0_face_track_state& track = s.face_track;
    const uint8_t* cur = s.stat_links.main.aao;
    frame_ctx c = {instance, s, t, fy, cur, s.metering.fd.regions.aao ? s.metering.fd.regions.aao : cur,
                   cur ? cur[AE_AAO_GRID_W] : 0u, static_cast<int32_t>(s.common.aao_w), static_cast<int32_t>(s.common.aao_h),
                   s.face_track.area.count > AE_FACE_MAX ? AE_FACE_MAX : s.face_track.area.count};
    const uint32_t counter = s.face_track.area.frame_counter;

    if (counter == 1) {
        ae_face_y_log_parameters("cal_fd_y_v7_0", t);
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v7_0][Para] en_fd_smth:%d/%d\n", t.fd_smooth_fdy_en, t.fdy_smooth_win);
    }
    if (t.resv_en == 0) fy.resv_flag = 0;
    update_fd_stat_para(instance);

    const int32_t* e0 = s.face_track.area.entry[0];
    bool measured = false;
    if (c.count == 0) {
        // All slots are cleared, not just those in use, because the end of the function publishes
        // face 0 even when there is no face.
        for (ae_face_y_face& f : fy.face) {
            f.sum = f.match_sum = f.gau_sum = 0;
            f.mean = f.match_mean = f.gau_mean = f.w_mean = f.fdy = f.avg_fd = 0;
            memset(f.resv, 0, sizeof f.resv);
        }
        fy.lmy = 0;
        track.fd_rsv[0] = 0;
        fy.crnt_fdy = fy.prev_crnt_fdy = 0;
        track.fd_rob = track.fd_ot = track.fd_rbt = 0;
        fy.resv_flag = 0;
        fy.f = fy.k = 0;
        track.fd_case = kCaseNoFace;
    } else if ((e0[AE_FE_TYPE] != 0 && e0[AE_FE_TYPE] != 2) || (e0[AE_FE_TYPE] == 2 && t.type2_excl_en != 0)) {
        // Type 0 is metered, type 2 only while type2_excl_en is 0, and other types end here. The
        // first entry decides for the whole frame, however many faces there are.
        not_robust(track, kCaseNotMetered);
        fy.f = fy.k = 0;
    } else {
        measured = true;
    }
    if (measured) {
        memset(fy.wcount, 0, sizeof fy.wcount);
        const ae_face_y_in in = {"cal_fd_y_v7_0", &fy, &s.face_track.area, &t, c.count, c.w, c.h,
                                 aao_plane(cur, AE_AAO_PLANE_Y, c.stride), aao_plane(cur, AE_AAO_PLANE_L, c.stride),
                                 aao_plane(c.match, AE_AAO_PLANE_Y, c.stride), t.db_match_en != 0, s.metering.bv.real_x10,
                                 instance->log2_table, nullptr, false, nullptr, 0};
        ae_face_y_rois(in);
        ae_face_y_sums(in);
        ae_face_y_normalize(in);
        ae_face_y_weighted(in);
        // Needs the faces' scaled ROIs and fdy from the steps above, and combine in turn needs its
        // skin results, so this order must hold.
        cal_face_skin(c);
        combine(c);
        check_scenediff(instance, fy.f, static_cast<int32_t>(s.metering.stat.cwv_y), s.smooth.delta);
        // A zero level alone is not enough: a dark face with a real box still goes to the
        // stability decision.
        if (fy.f == 0 && e0[AE_FE_X_LO] == 0 && e0[AE_FE_X_HI] == 0) {
            not_robust(track, kCaseNoLuminance);
        } else {
            const ae_fdy_robust_in in = {fy.f, fy.prev_crnt_fdy, fy.prev_id[1]};
            fdy_robust_handle(instance, &in);
        }
    }

    // Face state and exposure compensation, on every path.
    if (t.multi_en != 0 && c.count != fy.prev_count) fy.multi_hold = 0;
    // The state changes only when the count leaves or reaches zero. This compares with the
    // previous frame's count, so it must come before ae_face_y_keep_previous.
    if (fy.prev_count == 0 && c.count > 0) track.fd_state = kFaceStateIn;
    if (fy.prev_count > 0 && c.count == 0) track.fd_state = kFaceStateLost;
    const ae_fd_stat& fd = s.metering.fd;
    const ae_aifa_stat& a = s.metering.aifa;
    fy.fe = cal_exp2_gain(fy.f, fd.fd_idx, fd.cur_idx, 1000);
    fy.ke = t.aifa_en != 0 && s.ctrl.fa_valid == 1 && aifa_count(c) != 0 ? cal_exp2_gain(fy.k, a.aifa_idx, a.cur_idx, 1000) : 0;
    AE_LOG_IF(AE_LOG_FACE, "[face_meter_stat_ev_comp] fd y/ev_y: %d/%d, skin y/ev_y: %d/%d \n", fy.f, fy.fe, fy.k, fy.ke);
    if (fy.k == 0 || s.ctrl.fa_valid == 0) {
        // Both values are replaced together so that k and ke describe the same measure; the
        // AI-face branch below then has a usable level even without skin.
        fy.k = fy.f;
        fy.ke = fy.fe;
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v7_0] skin_y replace by fd_y, skin y/ev_y: %d/%d \n", fy.k, fy.ke);
    }
    if (t.aifa_en == 0 || aifa_count(c) == 0) {
        // db_match_en selects the level brought to the current exposure; otherwise the level stays
        // as measured.
        fy.crnt_fdy = t.db_match_en != 0 ? fy.fe : fy.f;
        AE_LOG_IF(AE_LOG_FACE, "[decide_face_y] Use curr-fd metering:%d, stat_evc :%d\n", fy.f, fy.fe);
    } else {
        fy.crnt_fdy = t.db_match_en != 0 ? fy.ke : fy.k;
        AE_LOG_IF(AE_LOG_FACE, "[decide_face_y] Use aifa face metering:%d, stat_evc :%d\n", fy.k, fy.ke);
    }
    // Has to follow the choice of crnt_fdy, which it copies when smoothing is off.
    smooth_and_decide(c);

    // Bookkeeping.
    ae_face_y_keep_previous(fy, c.count, track.fd_ot, e0[AE_FE_ID]);
    for (uint32_t i = 0; i < c.count && i < 2; ++i) {
        const int32_t* e = s.face_track.area.entry[i];
        const ae_face_y_face& f = fy.face[i];
        AE_LOG_IF(AE_LOG_FACE,
                  "[cal_fd_y_v7_0] id:%d, FNum:%d, meter_FDY:%d, crnt_FDY:%d, stat_FDY:%d, FaceId:%d, FType:%d, ROP:%d, "
                  "XLow:%d, XHi:%d, YLow:%d, YHi:%d, FW:%d, FH:%d, FMotionX:%d, FMotionY:%d, ScaleFD:%d/%d/%d/%d, "
                  "fd_smooth_fdy_en:%d, m_u4FaceFrameCnt:%d, face_skin_cnt:%d, FDY_CaseNum:%d, fa_valid:%d \n",
                  i, c.count, fy.meter_fdy, fy.crnt_fdy, f.fdy, e[AE_FE_ID], e[AE_FE_TYPE], e[AE_FE_ROP], e[AE_FE_X_LO],
                  e[AE_FE_X_HI], e[AE_FE_Y_LO], e[AE_FE_Y_HI], e0[AE_FE_X_HI] - e0[AE_FE_X_LO],
                  e0[AE_FE_Y_HI] - e0[AE_FE_Y_LO], e[AE_FE_MOTION_X], e[AE_FE_MOTION_Y], f.scaled[0], f.scaled[1],
                  f.scaled[2], f.scaled[3], t.fd_smooth_fdy_en, counter, fy.skin_counter, track.fd_case, s.ctrl.fa_valid);
    }
    // Both counters advance only after the ring pushes have used their old values.
    s.face_track.area.frame_counter = counter + 1;
    ++fy.skin_counter;
    // Valid needs both a face and a non-zero metered level, so a face whose smoothed level is 0
    // counts as not valid.
    fy.face_valid = c.count != 0 && fy.meter_fdy != 0 ? 1 : 0;

    // What the reports, the face target and the convergence read.
    track.fd_y[0] = fy.meter_fdy;
    track.fd_y[1] = fy.crnt_fdy;
    // These three describe the first face alone, even when the metered level combines several
    // faces.
    track.fd_y1 = fy.face[0].fdy;
    track.fd_avg = fy.face[0].mean;
    track.fd_w = fy.face[0].w_mean;
    // The face target and the face pipe each hold a copy of the metered level; a change to one
    // must be made to the other.
    s.nb.target.face.y = fy.meter_fdy;
    s.nb.target.face_pipe.fdy_word = fy.meter_fdy;
}
