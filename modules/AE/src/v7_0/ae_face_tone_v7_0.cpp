// Face tone data: the first face measured in colour for the tone path. Each block's value is the
// largest of its white-balanced, colour-corrected R, G and B; V is their mean, L and H the 1 % and
// 99 % levels, over the AI-face skin blocks when the map holds some, else over the whole face;
// expressed at the current exposure and smoothed over the last frames. Stored V, L, H.
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_hist_ring.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_ratio.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kBins = 4096;
constexpr int32_t kTop = 4095;
constexpr uint32_t kWeight = 1000;  // histogram entries per block
constexpr uint64_t kChannelCap = (uint64_t{1} << 30) - 1;  // a channel after its pregain, at most
constexpr int64_t kLowPerMille = 10, kHighPerMille = 990;
constexpr uint32_t kDefaultGain[3] = {820, 512, 1290};  // R, G, B pre-gains when the host gives a 0
constexpr int kV = 0, kL = 16, kH = 32;                   // word of V, L and H of face 0
constexpr int32_t kSkinLabel = 1, kSkinLabelA = 6, kSkinLabelB = 7, kMapTypeSplitSkin = 4;

uint32_t load(const uint8_t* aao, uint32_t plane, uint32_t i) {
    if (aao == nullptr || i >= AE_AAO_BLOCK_MAX) return 0;
    uint32_t v;
    memcpy(&v, aao + plane + 4u * i, sizeof v);
    return v;
}

struct levels {
    int32_t v, l, h;
};

// Bins the level scans add up before they look at them one by one.
constexpr uint32_t kScanGroup = 16;
static_assert(kBins % kScanGroup == 0, "the groups cover the histogram");

int64_t group_sum(const uint32_t* h) {
    uint64_t s = 0;
    for (uint32_t i = 0; i < kScanGroup; ++i) s += h[i];
    return static_cast<int64_t>(s);
}

// V, L and H of a histogram of n blocks (each block weighs 1000 entries).
levels cal_hist_lh_value(const uint32_t* hist, int64_t sum, int64_t n) {
    levels r = {0, 0, 0};
    if (n == 0) return r;
    r.v = sum / n > kTop ? kTop : static_cast<int32_t>(sum / n);
    const int64_t total = n * kWeight;
    const int64_t low = n * kLowPerMille * kWeight / 1000;
    // n x 990,000 passes 32 bits from 2,170 blocks.
    const int64_t high = n * kHighPerMille * kWeight / 1000;
    int64_t run = 0;
    int64_t l_cnt = 0, h_cnt = total;
    // Whole groups of bins are passed at once while the level cannot lie in them: counts are never
    // negative, so a group holds the level exactly when its sum reaches it.
    uint32_t first = 0;
    for (; first < kBins; first += kScanGroup) {
        const int64_t g = group_sum(hist + first);
        if (run + g >= low) break;
        run += g;
    }
    for (uint32_t b = first; b < kBins; ++b) {
        run += hist[b];
        if (run >= low) {
            r.l = static_cast<int32_t>(b);
            l_cnt = run;
            break;
        }
    }
    int32_t last = kTop;
    for (; last >= 0; last -= kScanGroup) {
        const int64_t g = group_sum(hist + last + 1 - kScanGroup);
        if (h_cnt - g <= high) break;
        h_cnt -= g;
    }
    for (int32_t b = last; b >= 0; --b) {
        h_cnt -= hist[b];
        if (h_cnt <= high) {
            r.h = b;
            break;
        }
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[cal_hist_lh_value]lvalue:%d,hvalue:%d,pixel_cnt:%d,thd:%d/%d,shift_base:%d,hist_size:%d,hist_cnt:%d,"
              "lbnt_thd:%d,lbnt_thd:%d,l_cnt:%d,h_cnt:%d\n",
              r.l, r.h, ae_sat_i32(n), 10, 990, 1000, kBins, ae_sat_i32(total), ae_sat_i32(low), ae_sat_i32(high),
              ae_sat_i32(l_cnt), ae_sat_i32(h_cnt));
    return r;
}

// Smoothing over the history: each of V, L and H sorted by itself, the extreme ranks left out,
// the ranks with a non-zero V averaged; L <= V <= H.
levels get_fdv_smooth(const ae_hist_ring* hist, int32_t window, int32_t cur_idx, bool skin) {
    const int32_t n = ae_hist_ring_span(window);
    uint32_t v[3][AE_HIST_RING_SLOTS];
    flush_log_line(&ae_long_log_line);
    const bool log = (ae_log_mask & AE_LOG_FACE) != 0;
    if (log) append_log_line(&ae_long_log_line, "[get_fdv_smooth]en:%d,frm:%d,", 1, window);
    for (int32_t k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) v[c][k] = hist[c].slot[k] < 0 ? 0u : static_cast<uint32_t>(hist[c].slot[k]);
        if (!log) continue;
        if (skin) {
            append_log_line(&ae_long_log_line,
                            "[%d]org_skin_v:%d,evc_skin_v:%d,org_skin_l:%d,evc_skin_l:%d, rg_skin_h:%d,evc_skin_h:%d,"
                            "buff_idx:%d,curr_idx:%d,",
                            k, hist[0].slot[k], hist[0].slot[k], hist[1].slot[k], hist[1].slot[k], hist[2].slot[k],
                            hist[2].slot[k], hist[3].slot[k], cur_idx);
        } else {
            append_log_line(&ae_long_log_line,
                            "[%d]org_skin_v:%d,evc_skin_v:%d,org_skin_l:%d,evc_skin_l:%d,org_skin_h:%d,evc_skin_h:%d,"
                            "buff_idx:%d,curr_idx:%d,",
                            k, hist[0].slot[k], hist[0].slot[k], hist[1].slot[k], hist[1].slot[k], hist[2].slot[k],
                            hist[2].slot[k], hist[3].slot[k], cur_idx);
        }
    }
    flush_log_line(&ae_long_log_line);
    for (int c = 0; c < 3; ++c) shell_sort_uint_asc(n, v[c]);
    int64_t sum[3] = {}, count = 0;
    const int32_t first = n >= 3 ? 1 : 0, last = n >= 3 ? n - 1 : n;
    for (int pass = 0; pass < 2 && count == 0; ++pass) {
        for (int32_t k = pass == 0 ? first : 0; k < (pass == 0 ? last : n); ++k) {
            if (v[0][k] == 0) continue;
            for (int c = 0; c < 3; ++c) sum[c] += v[c][k];
            ++count;
        }
    }
    levels r = {0, 0, 0};
    if (count > 0) {
        r.v = ae_sat_i32(sum[0] / count);
        const int32_t l = ae_sat_i32(sum[1] / count);
        const int32_t h = ae_sat_i32(sum[2] / count);
        r.l = l < r.v ? l : r.v;
        r.h = h > r.v ? h : r.v;
    }
    if (log) {
        append_log_line(&ae_long_log_line, "[get_fdv_smooth]");
        for (int32_t k = 0; k < n; ++k) {
            append_log_line(&ae_long_log_line, "fdvtmp[%d]:%d ", k, v[0][k]);
            append_log_line(&ae_long_log_line, "fdvtmp_l[%d]:%d ", k, v[1][k]);
            append_log_line(&ae_long_log_line, "fdvtmp_h[%d]:%d ", k, v[2][k]);
        }
        append_log_line(&ae_long_log_line,
                        "[get_fdv_smooth][%d]avg:%d,sum:%d,count:%d,avg_l:%d,sum_l:%d,count_l:%d,avg_h:%d,sum_h:%d,"
                        "count_h:%d\n",
                        0, r.v, ae_sat_i32(sum[0]), ae_sat_i32(count), r.l, ae_sat_i32(sum[1]), ae_sat_i32(count), r.h,
                        ae_sat_i32(sum[2]), ae_sat_i32(count));
        append_log_line(&ae_long_log_line, "[get_fdv_smooth][%d]face_skin_v:%d,face_skin_l:%d,face_skin_h:%d\n", 0, r.v,
                        r.l, r.h);
        flush_log_line(&ae_long_log_line);
    }
    return r;
}

void push_levels(ae_hist_ring* rings, int32_t window, uint32_t counter, levels lv, int32_t idx, const char* line) {
    const int32_t values[4] = {lv.v, lv.l, lv.h, idx};
    ae_hist_ring_push(rings, 4, window, counter, values, AE_LOG_FACE, line);
}

}  // namespace

int32_t cal_face_tnc_data(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_face_tone_state& st = s.face_track.tone;
    int32_t* tone = s.nb.target.face_pipe.tone;
    const int32_t id = static_cast<int32_t>(instance->sensor_id);
    const uint8_t* cur = s.stat_links.main.aao;
    const uint32_t stride = cur ? cur[AE_AAO_GRID_W] : 0u;
    const int32_t* roi = s.face_track.fy.face[0].scaled;
    uint32_t gain[3] = {static_cast<uint32_t>(s.ctrl.color[0]), static_cast<uint32_t>(s.ctrl.color[1]),
                        static_cast<uint32_t>(s.ctrl.color[2])};
    const int32_t* m = s.ctrl.color + 4;
    AE_LOG_IF(AE_LOG_FACE,
              "[cal_face_tnc_data][%d]stat_w:%d,awb_pregain:%d/%d/%d,ccm:%d/%d/%d/%d/%d/%d/%d/%d/%d,face_roi:%d/%d/%d/%d\n",
              id, stride, gain[0], gain[1], gain[2], m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], roi[0], roi[1],
              roi[2], roi[3]);
    if (gain[0] == 0 || gain[1] == 0 || gain[2] == 0) {
        memcpy(gain, kDefaultGain, sizeof gain);
        AE_LOG_IF(AE_LOG_FACE, "[cal_face_tnc_data] awb pregain error, replace to R/G/B =%d/%d/%d\n", gain[0], gain[1],
                  gain[2]);
    }
    if (s.face_track.area.count == 0) return 1;

    const ae_fd_stat& fd = s.metering.fd;
    const uint8_t* src = fd.regions.aao ? fd.regions.aao : cur;
    const int32_t map_type = static_cast<int32_t>(s.ctrl.fa_value);
    memset(st.hist, 0, sizeof st.hist);
    int64_t face_n = 0, face_sum = 0, skin_n = 0, skin_sum = 0;
    for (int32_t y = roi[2]; y <= roi[3]; ++y) {
        for (int32_t x = roi[0]; x <= roi[1]; ++x) {
            const uint32_t i = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * stride;
            const uint64_t r0 = (static_cast<uint64_t>(load(src, AE_AAO_PLANE_R, i)) * gain[0]) >> 9;
            const uint64_t g0 = (static_cast<uint64_t>(load(src, AE_AAO_PLANE_G, i)) * gain[1]) >> 9;
            const uint64_t b0 = (static_cast<uint64_t>(load(src, AE_AAO_PLANE_B, i)) * gain[2]) >> 9;
            // The pregains and the colour matrix come from the host: held below 2^30 a channel,
            // three products of an int32 coefficient cannot overflow the sum (a real channel is
            // far below that, and any value past the histogram's top lands in its top bin anyway).
            const int64_t ch[3] = {static_cast<int64_t>(r0 < kChannelCap ? r0 : kChannelCap),
                                   static_cast<int64_t>(g0 < kChannelCap ? g0 : kChannelCap),
                                   static_cast<int64_t>(b0 < kChannelCap ? b0 : kChannelCap)};
            int64_t c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = (ch[0] * m[3 * k] + ch[1] * m[3 * k + 1] + ch[2] * m[3 * k + 2]) >> 9;
            }
            int64_t v = c[0] > c[1] ? c[0] : c[1];
            if (c[2] > v) v = c[2];
            if (v < 0 || v > kTop - 1) v = kTop;
            st.hist[0][v] += kWeight;
            ++face_n;
            face_sum += v;
            const uint8_t label = i < AE_AI_TABLE_MAX ? s.ctrl.fa_table[i] : 0;
            const bool skin = map_type == kMapTypeSplitSkin ? (label == kSkinLabelA || label == kSkinLabelB) : label == kSkinLabel;
            if (skin) {
                st.hist[1][v] += kWeight;
                ++skin_n;
                skin_sum += v;
            }
        }
    }
    const bool use_skin = skin_n != 0 && s.ctrl.fa_valid == 1;
    levels lv = use_skin ? cal_hist_lh_value(st.hist[1], skin_sum, skin_n) : cal_hist_lh_value(st.hist[0], face_sum, face_n);
    AE_LOG_IF(AE_LOG_FACE,
              "[cal_face_tnc_data][%d]face_idx:%d,fd_v_before_evc:%d,fd_l_before_evc:%d,fd_h_before_evc:%d,"
              "face_avg_y:%d/%d,face_pixel_cnt:%d/%d,is_fa_valid:%d\n",
              id, 0, lv.v, lv.l, lv.h, face_n ? ae_sat_i32(face_sum / face_n) : 0, skin_n ? ae_sat_i32(skin_sum / skin_n) : 0,
              ae_sat_i32(face_n), ae_sat_i32(skin_n), s.ctrl.fa_valid);
    // The face's EV index and the compensation are the host's words: their difference, and its
    // distance from the current index, are taken in 64 bits (the log holds the index to int32).
    const int64_t e = fd.match ? fd.fd_idx : static_cast<int64_t>(fd.fd_idx) - s.common.evc.ev_comp_stat;
    const int64_t distance = e - fd.cur_idx;
    lv.v = cal_exp2_gain_by(lv.v, distance, 1000);
    lv.h = cal_exp2_gain_by(lv.h, distance, 1000);
    lv.l = cal_exp2_gain_by(lv.l, distance, 1000);
    AE_LOG_IF(AE_LOG_FACE, "[cal_face_tnc_data][%d]face_idx:%d,fd_v_evc:%d,fd_l_evc:%d,fd_h_evc:%d,fd_ev_idx:%d,cur_ev_idx:%d\n",
              id, 0, lv.v, lv.l, lv.h, ae_sat_i32(e), fd.cur_idx);

    const int32_t n = t.fdy_smooth_win;
    const bool aifa = s.aifa.fa_cnt > 0;
    if (!aifa) {
        ae_hist_ring_clear(st.skin_hist, 4);
    } else {
        push_levels(st.skin_hist, n, s.face_track.fy.skin_counter, lv, s.metering.aifa.aifa_idx,
                    "[check_face_skin_v_smooth] Face skin smooth Frame Parameter Detection support<10 frame\n");
    }
    push_levels(st.face_hist, n, s.face_track.area.frame_counter, lv, fd.fd_idx,
                "[check_fdv_smooth] Fdy smooth Frame Parameter Detection support<10 frame\n");
    if (t.fd_smooth_fdy_en != 0) {
        const bool skin = t.aifa_en != 0 && aifa;
        lv = skin ? get_fdv_smooth(st.skin_hist, n, s.metering.aifa.cur_idx, true)
                  : get_fdv_smooth(st.face_hist, n, s.metering.in.ev_idx_stat, false);
    }
    tone[kV] = lv.v;
    tone[kL] = lv.l;
    tone[kH] = lv.h;
    AE_LOG_IF(AE_LOG_FACE, "[cal_face_tnc_data][%d]aft smooth: face:%d,fdv:%d,fd_l_aft_evc:%d,fd_h_aft_evc:%d\n", id, 0,
              lv.v, lv.l, lv.h);
    return 1;
}
