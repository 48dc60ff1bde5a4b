// HDR white balance, the short-exposure (SE) estimate: which path runs this frame, the SE child
// blocks combined per light, then the main estimate's steps on them (light summary, P0 to P,
// EqvProb, preference), how far the SE target can be trusted, and its blend with the LE target.
#include <climits>
#include <cstring>

#include "assists/sunsky/sunsky.h"
#include "toolbox/awb_wrap.h"
#include "base/awb_slot.h"
#include "core/awb_core_frame.h"
#include "core/awb_core_services.h"
#include "core/awb_platform_types.h"

namespace {

// The scene LV moved by the SE estimate's LV index (0..80): the host's LV reaches within 40 of the
// int32 ends, so the sum is held to int32.
int32_t se_lv(int32_t lv, int32_t offset) {
    const int64_t v = static_cast<int64_t>(lv) + offset;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

constexpr int32_t kMaxLevel = 4095;
constexpr int32_t kLv40Knots = 23;
constexpr int32_t kLvStep = 10;
constexpr int32_t kQ8One = 256;
// A block marked 14 is not classified again, and as no light has that index it then drops out at
// the range check.
constexpr int32_t kErrorIndex = 14;
constexpr int32_t kBlockBytes = 8;  // R, G, B, flags as uint16
constexpr int32_t kExtraForBlocks = 32;

int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// The curve of four 16-bit knots at x.
int32_t knots(const awb_hdr_knots& k, int32_t x) { return awb_interp_clamped(x, k.x0, k.x1, k.y0, k.y1); }
// A curve whose two values are 0 rates nothing.
bool flat_zero(const awb_hdr_knots& k) { return k.y0 == 0 && k.y1 == 0; }

// A table over the 23 LV knots (1/10 EV from 0) read at lv40.
int32_t table_at(const int32_t (&ys)[kLv40Knots], int32_t lv40) {
    return awb_lookup_uniform_table(lv40, ys, kLv40Knots - 1, kLvStep);
}

awb_xy_point gain_xy(const awb_core_data* core, const awb_gain_triple& g) {
    awb_xy_point p;
    awb_gain_to_xy(&p.x, &p.y, g.r, g.g, g.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    return p;
}

bool sa_on(const awb_core_data* core) { return sa_is_enabled(&core->sub.sunast) != 0; }
int32_t sa_scene(const awb_core_data* core) { return core->assist_info.sa_scene_prob[0]; }

// Both entry conditions of the SE path share this test: mode word 1 and no HDR bypass.
bool automatic(const awb_core_data* core) { return core->sub.core.input.mode_word == 1 && core->hdr_bypass == 0; }

// The three sums scaled down together until they fit 32 bits: the point they make is kept.
void fit32(int64_t v[3]) {
    // Sums of 6e9, 3e9 and 1e9 are halved twice to 1.5e9, 0.75e9 and 0.25e9. Halving all three
    // together keeps their ratios, apart from the low bits lost.
    while (v[0] > INT32_MAX || v[1] > INT32_MAX || v[2] > INT32_MAX) {
        for (int i = 0; i < 3; ++i) v[i] >>= 1;
    }
}

int32_t hdr_ratio(const awb_core_data* core) { return core->sub.core.input.window[0][0]; }

}  // namespace

// Decides from the configuration whether the nodes are calculated. It doesn't look at the frame's
// HDR mode, so it can be true while hdr_wb_se_active is false.
bool hdr_wb_se_requested(const awb_core_data* core) {
    const int32_t method = core->stat.hdr_wb_method;
    return (method == 2 || core->stat.se_hdr_config == 1) && sa_on(core) && automatic(core);
}

// Relies on the two flags that hdr_wb_update_mode sets, so it is meaningful only after that call.
bool hdr_wb_se_active(const awb_core_data* core) {
    const awb_hdr_state& s = core->sub.core.hdr;
    return (s.vhdr_en == 1 || s.se_hdr_en == 1) && automatic(core);
}

// Chooses the SE path for the frame and points the estimate at the SE child statistic. The flags
// exclude each other: vhdr_en needs a non-zero mode, se_hdr_en needs mode 0.
void hdr_wb_update_mode(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_state& s = core->sub.core.hdr;
    awb_hdr_se_estimate& se = core->sub.core.hdr_se;
    const awb_frame_input& in = core->sub.core.input;
    const int32_t method = core->stat.hdr_wb_method;
    const int32_t mode = in.window[0][1];
    const int32_t single = core->stat.se_hdr_config;
    const int32_t aisa = sa_on(core) ? 1 : 0;
    // Bit 3 is masked out of the mode, so mode 8 alone turns neither path on, while mode 9 still
    // counts as HDR.
    s.vhdr_en = method == 2 && (mode & ~8) != 0 && aisa == 1 ? 1 : 0;
    s.se_hdr_en = single == 1 && mode == 0 && aisa == 1 ? 1 : 0;
    core->stat.se_hdr_enable = s.se_hdr_en;
    // The view is set again on each call because hdr_wb_update_se_buffer may have pointed it at
    // the main statistic.
    se.buf = core->stat.se_cb_stat;
    se.buf_bytes = core->stat.se_cb_size;
    core->log(core->log_enable,
              "[%d]HDR SE hdr_wb_method:%d hdrMode:%d hdrRatio:%d  single hdr en:%d  aisa en:%d, vhdr_en: %d, "
              "se_hdr_en: %d mid_tone_gain : %d, LE buf:0x%x, SE buf:0x%x \n",
              core->log_sensor, method, mode, hdr_ratio(core), single, aisa, s.vhdr_en, s.se_hdr_en, in.mid_tone_gain,
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(core->stat.opt_buf)),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(se.buf)));
}

// Has to follow hdr_wb_update_mode, which sets the flag tested here and resets the view. When
// there is no SE buffer the view stays null, and the block combination then skips the estimate.
void hdr_wb_update_se_buffer(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_se_estimate& se = core->sub.core.hdr_se;
    // The single-exposure path estimates on the frame's main statistic. Only the estimate's view
    // moves: the allocated SE buffer stays the front end's.
    if (core->sub.core.hdr.se_hdr_en == 1 && se.buf != nullptr) {
        se.buf = core->stat.opt_buf;
        se.buf_bytes = core->stat.opt_size;
    }
}

void hdr_wb_get_block_se_weight(const awb_core_data* core, int32_t brightness, int32_t* out) {
    if (core == nullptr || out == nullptr) return;
    const awb_hdrblockweight_Param& bw = core->sub.tuning.hdr.hdrblockweight;
    const int32_t lo = awb_view_field(bw, &awb_hdrblockweight_View::weight_at_n1);
    const int32_t hi = awb_view_field(bw, &awb_hdrblockweight_View::weight_at_top);
    // Runs from weight_at_n1 at the start node to weight_at_top at 4095: with n1 = 95 and weights
    // 10 and 50, brightness 2095 gives 30. The clamp that follows orders its bounds first, because
    // the tuned weight may fall as well as rise.
    const int32_t v = awb_interp_clamped(brightness, core->sub.core.hdr.n1, kMaxLevel, lo, hi);
    *out = awb_clamp(v, lo < hi ? lo : hi, lo < hi ? hi : lo);
}

// Adds up the SE blocks per light, weighted by brightness, using n1 and the HDR ratio to decide
// which blocks count. The return value is 0 on every path; whether the estimate can be used is
// told by se.skip, and the result is in se.sums.
int32_t hdr_wb_get_child_blk_stat_combine(awb_core_data* core) {
    static const char kFn[] = "hdr_wb_get_child_blk_stat_combine";
    if (core == nullptr) return 0;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    const awb_hdr_state& s = cs.hdr;
    int32_t ratio = hdr_ratio(core);
    if (ratio == 0) {
        core->log(core->log_enable, "[%d][%s] u4HdrRatio == %d!!\n", core->log_sensor, kFn, ratio);
        // The ratio divides twice below, so 0 is replaced by 1.
        ratio = 1;
    }
    // Cleared ahead of the buffer check, so a skipped frame doesn't keep the sums of an earlier
    // one.
    std::memset(&se.sums, 0, sizeof(se.sums));
    se.skip = 0;

    const awb_pb_config& pb = core->sensor_setup.pb;
    const int32_t cols = static_cast<int32_t>(pb.pb_width) * pb.filter_width;
    const int32_t rows = static_cast<int32_t>(pb.pb_height) * pb.filter_height;
    // Bytes of the full grid at 8 per block, formed in 64 bits so that a large grid can't wrap and
    // pass the size check.
    const int64_t need = static_cast<int64_t>(cols) * rows * kBlockBytes;
    if (se.buf == nullptr || cols <= 0 || rows <= 0 || se.buf_bytes < need) {
        // Without a whole SE statistic the frame keeps the LE estimate.
        se.skip = 1;
        core->log(core->log_enable, "[%d][%s] SE buffer(0x%x) size(%d) below %d, SE estimate skipped\n",
                  core->log_sensor, kFn, static_cast<unsigned>(reinterpret_cast<uintptr_t>(se.buf)), se.buf_bytes,
                  saturate(need));
        return 0;
    }

    const awb_hdr_tuning& ht = core->sub.tuning.hdr;
    // The margins are applied to a local copy; the tuned light boxes themselves stay unchanged.
    awb_box_set boxes = awb_view_of<awb_box_set>(core->sub.tuning.nvram.awbarea);
    for (int32_t k = 0; k < AWB_LIGHT_COUNT; ++k) {
        const int32_t margin = awb_view_item(ht.hdrextendywin, &awb_hdrextendywin_View::margin, k);
        // Box words and margins as the light-box rules take them: wrapping in 32 bits.
        if (k == 2 || k == 4 || k == 7) {
            boxes.box[k].y_lower = awb_wrap::wsub(boxes.box[k].y_lower, margin);
        } else {
            boxes.box[k].y_upper = awb_wrap::wadd(boxes.box[k].y_upper, margin);
        }
    }

    // The tuned border is any int32: the borders are formed in 64 bits, then held to the grid.
    int64_t border_c = 0, border_r = 0;
    // Only frames with strobe leave out a border; otherwise both borders are 0 and the whole grid
    // is used.
    if (cs.input.strobe != 0) {
        const awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
        border_c = static_cast<int64_t>(misc.border_cols) * pb.filter_width;
        border_r = static_cast<int64_t>(misc.border_rows) * pb.filter_height;
    }
    auto held = [](int64_t v, int32_t n) { return static_cast<int32_t>(v < 0 ? 0 : v > n ? n : v); };
    // A border wider than half the grid leaves nothing: 60 of 100 columns gives start 60 and end
    // 40, so the loops don't run. A negative border is held to the full grid.
    const int32_t c0 = held(border_c, cols);
    const int32_t c1 = held(cols - border_c, cols);
    const int32_t r0 = held(border_r, rows);
    const int32_t r1 = held(rows - border_r, rows);

    const awb_hdrblockweight_Param& bw = ht.hdrblockweight;
    const int32_t mode = awb_view_field(bw, &awb_hdrblockweight_View::mode);
    // Held to 0..31, because shifting a 32-bit value by 32 or more, or by a negative amount, is
    // undefined.
    const int32_t shift = awb_clamp(awb_view_field(bw, &awb_hdrblockweight_View::shift), 0, 31);
    // The SE block value that corresponds to 4095 once multiplied by the ratio: a ratio of 400
    // gives 1023.
    const int32_t sat = 409500 / ratio;
    // The start node brought down to the SE scale, as the smallest G a block may have: n1 = 1000
    // at ratio 400 gives 250.
    const int32_t min_g = saturate(static_cast<int64_t>(s.n1) * 100 / ratio);
    const int32_t rot_a = core->stat.conf.rotation[0];
    const int32_t rot_b = core->stat.conf.rotation[1];
    const uint8_t* base = static_cast<const uint8_t*>(se.buf);
    int64_t wsum[8] = {};
    for (int32_t r = r0; r < r1; ++r) {
        for (int32_t c = c0; c < c1; ++c) {
            uint16_t v[4];
            // Rows are stepped by the full column count even when a border is cut off. The copy
            // avoids assuming any alignment of the buffer.
            std::memcpy(v, base + (static_cast<size_t>(r) * cols + c) * kBlockBytes, sizeof(v));
            if (v[1] < min_g) continue;
            int32_t light = v[3] & 0xF;
            // The low four bits carry the light index. With bit 3 set there is no valid light yet,
            // so the block is classified here against the widened boxes.
            if ((v[3] & 0x8) != 0 && light != kErrorIndex) light = awb_classify_rgb_box(v[0], v[1], v[2], &boxes, rot_a, rot_b);
            if (light < 0 || light >= AWB_LIGHT_COUNT) continue;
            int32_t weight = 0;
            if (mode == 1) {
                // The added 1 keeps dark blocks from getting weight 0: a sum of 1000 with shift 4
                // gives 62 + 1 = 63.
                weight = ((v[0] + v[1] + v[2]) >> shift) + 1;
            } else {
                const int32_t m = v[0] > v[1] ? (v[0] > v[2] ? v[0] : v[2]) : (v[1] > v[2] ? v[1] : v[2]);
                // The brightest channel is mapped in two pieces, 0..sat onto 0..n1 and sat..4095
                // onto n1..4095. With sat = 1023 and n1 = 2000, a block at 1023 reads level 2000,
                // which selects entry 7. The outer clamp keeps the entry within 0..15.
                const int32_t level = awb_clamp(m <= sat ? awb_interp_clamped(m, 0, sat, 0, s.n1)
                                                         : awb_interp_clamped(m, sat, kMaxLevel, s.n1, kMaxLevel),
                                                0, kMaxLevel);
                // Mode 2 has one weight table for lights 1 and 2, one for 3 and 4 and one for the
                // rest; the remaining modes use a single table for all lights.
                const int32_t t = light == 1 || light == 2 ? 0 : light == 3 || light == 4 ? 1 : 2;
                weight = mode == 2 ? awb_view_item(bw, &awb_hdrblockweight_View::table, t, level >> 8)
                                   : cs.lv_param.hdr_lum_weight[level >> 8];
            }
            // This only counts the block as saturated; its values still enter the sums.
            if (v[0] > sat || v[1] > sat || v[2] > sat) ++se.sums.saturated[light];
            se.sums.r[light] += static_cast<int64_t>(v[0]) * weight;
            se.sums.g[light] += static_cast<int64_t>(v[1]) * weight;
            se.sums.b[light] += static_cast<int64_t>(v[2]) * weight;
            wsum[light] += weight;
            ++se.sums.cb[light];
        }
    }
    for (int32_t k = 0; k < AWB_LIGHT_COUNT; ++k) {
        // The colour sums lose four bits but the weights don't, so a sum divided by wcb is a
        // sixteenth of the mean block value. The ratios between the channels are kept.
        se.sums.r[k] >>= 4;
        se.sums.g[k] >>= 4;
        se.sums.b[k] >>= 4;
        se.sums.wcb[k] = saturate(wsum[k]);
        // wcb2 starts as a copy of wcb and is the one hdr_wb_calc_se_light_prob turns into P0.
        se.sums.wcb2[k] = se.sums.wcb[k];
    }
    return 0;
}

// Turns each light's sums into a chromaticity point, pulls that point's y where the light rules
// ask for it, and leaves R, G and B for the gain steps that follow. It needs the sums of
// hdr_wb_get_child_blk_stat_combine.
void hdr_wb_summarize_se_lights(awb_core_data* core) {
    if (core == nullptr) return;
    awb_hdr_se_estimate& se = core->sub.core.hdr_se;
    const int32_t rot_a = core->stat.conf.rotation[0];
    const int32_t rot_b = core->stat.conf.rotation[1];
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        awb_hdr_se_light& l = se.light[j];
        l.y_corr = 0;
        const int32_t wcb = se.sums.wcb[j];
        // A light without weight gets a zero record, so nothing from an earlier frame remains and
        // no division by 0 takes place.
        if (wcb <= 0) {
            l.xy = l.corr_xy = {0, 0};
            l.r = l.g = l.b = 0;
            continue;
        }
        int64_t v[3] = {se.sums.r[j], se.sums.g[j], se.sums.b[j]};
        const int32_t avg[3] = {saturate(awb_div_round_long(v[0], wcb)), saturate(awb_div_round_long(v[1], wcb)),
                                saturate(awb_div_round_long(v[2], wcb))};
        // Must come before the narrowing to int32 below, which would otherwise cut off large sums.
        fit32(v);
        l.r = static_cast<int32_t>(v[0]);
        l.g = static_cast<int32_t>(v[1]);
        l.b = static_cast<int32_t>(v[2]);
        awb_rgb_to_xy(&l.xy.x, &l.xy.y, l.r, l.g, l.b, rot_a, rot_b);
        l.corr_xy = l.xy;
        // The same pull as the main light summary's, with no LV margin.
        const int32_t y = awb_light_pull_y(core, j, l.xy.y, 0);
        // Only a moved point needs new colours: R and B are formed again from the corrected point
        // while G is kept, so the pull reaches the later gains as well.
        if (y != l.xy.y) {
            l.corr_xy.y = y;
            awb_xy_to_rgb_ratio(l.corr_xy, &l.r, l.g, &l.b, rot_a, rot_b);
        }
        l.y_corr = y > l.xy.y ? y - l.xy.y : l.xy.y - y;
        core->log(core->log_enable,
                  "[%d] HDR SE: L%d  CB %3d  WCB %6d  RGB Sum %8d %8d %8d  Avg %3d %3d %3d  XrYr %5d %5d \n",
                  core->log_sensor, j, se.sums.cb[j], wcb, saturate(se.sums.r[j]), saturate(se.sums.g[j]),
                  saturate(se.sums.b[j]), avg[0], avg[1], avg[2], l.xy.x, l.xy.y);
    }
}

// Scales R, G and B in place by the unit gain, so it has to run exactly once after
// hdr_wb_summarize_se_lights and before the probabilities and preferences read them. An
// out-of-range light index is kept off the array.
void hdr_wb_scale_se_gains(awb_core_data* core, int32_t first, int32_t last) {
    if (core == nullptr) return;
    const awb_gain_triple unit = core->unit_gain;
    for (int32_t j = awb_clamp(first, 0, AWB_LIGHT_COUNT - 1); j <= last && j < AWB_LIGHT_COUNT; ++j) {
        awb_hdr_se_light& l = core->sub.core.hdr_se.light[j];
        l.r = awb_scale_d65(l.r, unit.r);
        l.g = awb_scale_d65(l.g, unit.g);
        l.b = awb_scale_d65(l.b, unit.b);
    }
}

// Combines three ratings per light: P0 is its share of the block weight, P1 comes from an LV table
// and P2 from its place relative to the locus. Their product, normalised to percent, is P, the
// weight used in hdr_wb_calc_prefer_color_v20.
void hdr_wb_calc_se_light_prob(awb_core_data* core) {
    if (core == nullptr) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    int32_t total = 0;
    int64_t sum = 0;
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        total += se.sums.cb[j];
        sum += se.sums.wcb2[j];
    }
    se.block_total = total;
    // Kept across frames and not reset here; the confidence step divides its own running light
    // counts by this total.
    se.run_total += total;
    // P0, P and the mask are cleared before the early returns, so a frame without usable blocks
    // reaches the preference step with an empty mask and takes the LE fallback there.
    std::memset(se.p0, 0, sizeof(se.p0));
    std::memset(se.p, 0, sizeof(se.p));
    se.mask = 0;
    if (sum == 0) return;
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        // Share of the total weight in percent, rounded: 300 of 1200 gives 25.
        se.p0[j] = static_cast<int32_t>(awb_div_round_long(100 * static_cast<int64_t>(se.sums.wcb2[j]), sum));
    }
    if (!awb_limit_p0(core, se.p0, total, cs.light.blocks)) {
        // A rejected P0 is cleared again, so it agrees with the P and mask that are still 0.
        std::memset(se.p0, 0, sizeof(se.p0));
        return;
    }
    // The short exposure is rated as if the scene had a shifted LV; the offset is the table index
    // that hdr_wb_se_state1 derived from the exposure ratio.
    const int32_t lv40 = se_lv(core->scene_lv[1], cs.hdr.se_lv_offset);
    const int32_t lv = se_lv(core->scene_lv[0], cs.hdr.se_lv_offset);
    int64_t p[AWB_LIGHT_COUNT];
    int64_t psum = 0;
    const awb_lv40_prob_View p1 = awb_view_of<awb_lv40_prob_View>(core->sub.tuning.hdr.hdrp1);
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        const awb_hdr_se_light& l = se.light[j];
        se.p1[j] = table_at(p1.prob[j], lv40);
        se.p2[j] = awb_locus_p2(core, j, {l.r, l.g, l.b}, se.p0[j], total, cs.light.blocks, lv);
        // The product of three ratings is formed in 64 bits. A 0 in any of them removes the light
        // from the blend.
        p[j] = static_cast<int64_t>(se.p0[j]) * se.p1[j] * se.p2[j];
        psum += p[j];
    }
    if (psum == 0) return;
    // Each P is rounded on its own, so they need not add up to 100: three equal lights give 33
    // each. The preference step therefore divides by the actual sum.
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) se.p[j] = static_cast<int32_t>(awb_div_round_long(100 * p[j], psum));
    const int32_t* r[4] = {se.p0, se.p1, se.p2, se.p};
    core->log(core->log_enable,
              "[%d] HDR SE: P0  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P1  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P2  STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n"
              "P   STB %3d  H %3d  WF %3d  F %3d  CWF %3d  D %3d  S %3d  DF %3d\n",
              core->log_sensor, r[0][0], r[0][1], r[0][2], r[0][3], r[0][4], r[0][5], r[0][6], r[0][7], r[1][0],
              r[1][1], r[1][2], r[1][3], r[1][4], r[1][5], r[1][6], r[1][7], r[2][0], r[2][1], r[2][2], r[2][3],
              r[2][4], r[2][5], r[2][6], r[2][7], r[3][0], r[3][1], r[3][2], r[3][3], r[3][4], r[3][5], r[3][6],
              r[3][7]);
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        // The mask follows P0 and not P, so a light whose P ended at 0 still gets its preference
        // record, though it adds nothing to the sums.
        if (se.p0[j] > 0) se.mask |= awb_light_mask_bit(j);
    }
}

// Fills the light's preference record from the scaled R, G and B. hdr_wb_calc_se_eqv_prob later
// adds the probability to the same record, so this has to come first.
void hdr_wb_prepare_se_light(awb_core_data* core, int32_t light) {
    if (core == nullptr || light < 0 || light >= AWB_LIGHT_COUNT) return;
    awb_hdr_se_light& l = core->sub.core.hdr_se.light[light];
    awb_locus_curr_gain(core, light, {l.r, l.g, l.b}, &l.pref, false);
}

// Rates how far a light's own measured point is believed, 0..100, then lets awb_light_eqv_gains
// work on the record. The rating comes from an LV table, is lowered by the sun/sky assist and
// fades out when the light has few blocks.
void hdr_wb_calc_se_eqv_prob(awb_core_data* core, int32_t light) {
    if (core == nullptr || light < 0 || light >= AWB_LIGHT_COUNT) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_light& l = cs.hdr_se.light[light];
    const awb_hdr_tuning& ht = core->sub.tuning.hdr;
    const int32_t lv40 = se_lv(core->scene_lv[1], cs.hdr.se_lv_offset);
    const awb_hdrdeltadayprob_View delta = awb_view_of<awb_hdrdeltadayprob_View>(ht.hdrdeltadayprob);
    const awb_lv40_prob_View day = awb_view_of<awb_lv40_prob_View>(ht.hdrdayprob);
    // The table is read at the LV shifted for the SE estimate, the subtracted curve at the
    // unshifted scene LV.
    int32_t v = table_at(day.prob[light], lv40) - knots(delta.delta[light], core->scene_lv[0]);
    if (sa_on(core)) {
        // The sun/sky assist's scene caps how much of the light's own point is believed.
        const int32_t t = table_at(delta.sa_cap[light], lv40);
        // A cap of 1024 leaves the rating whole, and lower caps cut it in step with the scene
        // value. With cap 512 and scene 512, u is 256 and a rating of 80 becomes 80 * 768 / 1024 =
        // 60.
        const int32_t u = static_cast<int32_t>((static_cast<int64_t>(1024 - t) * sa_scene(core)) >> 10);
        v = static_cast<int32_t>((static_cast<int64_t>(v) * (1024 - u)) >> 10);
    }
    // The subtraction can push the rating below 0, so it is held to 0..100 before the block count
    // scales it.
    v = awb_clamp(v, 0, 100);
    const int32_t min_count = cs.lv_param.light_noise_thr[light][1];
    const int32_t cb = cs.hdr_se.sums.cb[light];
    l.low_count = cb < min_count ? 1 : 0;
    // Below the noise threshold the rating falls linearly to 0 instead of dropping at once: 5
    // blocks of 20 turn 80 into 20.
    if (l.low_count != 0) v = awb_interp_clamped(cb, 0, min_count, 0, v);
    l.pref.eqv_prob = v;
    awb_light_eqv_gains(core, &l.pref);
}

// Builds the SE target by averaging the gains of the lights in the mask with P as weight. Three
// averages run side by side: with the light's preference, without it, and the plain statistic
// gain. If no light carries weight, the LE target stands in.
void hdr_wb_calc_prefer_color_v20(awb_core_data* core) {
    if (core == nullptr) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    const awb_refinement_View ref = awb_view_of<awb_refinement_View>(core->sub.tuning.nvram.refinement);
    const awb_hdrspatpredictor_View spat = awb_view_of<awb_hdrspatpredictor_View>(core->sub.tuning.hdr.hdrspatpredictor);
    const int32_t lv = se_lv(core->scene_lv[0], cs.hdr.se_lv_offset);
    int64_t sum[3] = {}, nopref[3] = {}, ratio[3] = {};
    int64_t total = 0;
    for (int32_t j = 0; j < AWB_LIGHT_COUNT; ++j) {
        if ((se.mask & awb_light_mask_bit(j)) == 0) continue;
        awb_hdr_se_light& l = se.light[j];
        awb_light_pref& pr = l.pref;
        // The order matters within a light: the record is filled first, then the spatial gain is
        // put into it, and only then are the probability and the equivalent gain worked out from
        // it.
        hdr_wb_prepare_se_light(core, j);
        awb_get_spat_xy_by_lv(core, lv, j, spat.light_lv[j].low, spat.light_lv[j].high, ref.low_light_lv[j], ref.spat_mode,
                              &pr.spat_xy);
        awb_xy_to_gain(pr.spat_xy, &pr.spat_gain, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
        hdr_wb_calc_se_eqv_prob(core, j);
        const awb_gain_triple& pg = cs.lv_param.hdr_prefer_gain[j];
        awb_gain_multiply(&pr.final_gain, pr.eqv_gain, pg);
        const int64_t p = se.p[j];
        const awb_gain_triple gains[2] = {pr.final_gain, pr.nopref_gain};
        int64_t* acc[2] = {sum, nopref};
        for (int32_t k = 0; k < 2; ++k) {
            acc[k][0] += p * gains[k].r;
            acc[k][1] += p * gains[k].g;
            acc[k][2] += p * gains[k].b;
        }
        ratio[0] += p * awb_ratio_q9(l.g, l.r);
        // G is the reference of the statistic gain, so its own ratio is 512, which is 1.0 in Q9.
        ratio[1] += p * 512;
        ratio[2] += p * awb_ratio_q9(l.g, l.b);
        total += p;
        const awb_gain_triple& sp = pr.spat_gain;
        const awb_gain_triple& cu = pr.curr_gain;
        const awb_gain_triple& eq = pr.eqv_gain;
        core->log(core->log_enable,
                  "[%d] HDR SE: L%d  CB %3d  WCB %6d  RGB Sum %8d %8d %8d  XrYr %5d %5d  EqvProb %3d  Spat %3d %3d %3d  "
                  "Curr %3d %3d %3d  Eqv %3d %3d %3d  Pref %3d %3d %3d  Limit %d",
                  core->log_sensor, j, se.sums.cb[j], se.sums.wcb[j], saturate(se.sums.r[j]), saturate(se.sums.g[j]),
                  saturate(se.sums.b[j]), l.xy.x, l.xy.y, pr.eqv_prob, sp.r, sp.g, sp.b, cu.r, cu.g, cu.b, eq.r, eq.g,
                  eq.b, pg.r, pg.g, pg.b, l.y_corr);
    }
    // total is the sum of the P values actually added; it is 0 when the mask is empty or each
    // light in it has P = 0.
    if (total != 0) {
        auto norm = [total](const int64_t v[3]) {
            return awb_gain_triple{saturate(awb_div_round_long(v[0], total)), saturate(awb_div_round_long(v[1], total)),
                                   saturate(awb_div_round_long(v[2], total))};
        };
        // In the field order of awb_hdr_target: target, target without preference, statistic gain.
        se.se = {norm(sum), norm(nopref), norm(ratio)};
        se.state = 0;
        core->log(core->log_enable,
                  "[%d]HDR SE: CB Num %d  Target %3d %3d %3d  Target distance %d  HDR ratio %d  AAHO ratio %d",
                  core->log_sensor, se.block_total, se.se.target.r, se.se.target.g, se.se.target.b, se.distance,
                  hdr_ratio(core), cs.hdr.aaho_ratio);
    } else {
        // State 2 marks the fallback: all three SE gains are set to the LE target, so the later
        // steps still have a usable gain to work with.
        se.state = 2;
        const awb_target_gain& le = cs.target;
        se.se = {le.target, le.target, le.target};
        core->log(core->log_enable, "[%d] HDR SE: NoAnyReliable  CB Num %d  Target %3d %3d %3d", core->log_sensor,
                  se.block_total, se.se.target.r, se.se.target.g, se.se.target.b);
    }
    // The plain preference on the SE target; the LE preference's record stays what the LE made.
    const awb_prefer_block keep = cs.prefer_out;
    awb_apply_prefer_v20(core, &se.se.target, false);
    cs.prefer_out = keep;
}

// Measures how far the SE target lies from the LE target in the xy plane and finds the light with
// the most blocks in each estimate. Offsets of 30 and 40 give a distance of 50.
void hdr_wb_calc_se_distance(awb_core_data* core) {
    if (core == nullptr) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    se.le_xy = gain_xy(core, cs.target.target);
    se.se_xy = gain_xy(core, se.se.target);
    const int64_t dx = static_cast<int64_t>(se.le_xy.x) - se.se_xy.x;
    const int64_t dy = static_cast<int64_t>(se.le_xy.y) - se.se_xy.y;
    const int64_t sq = awb_wrap::ssq64(dx, dy);  // points anywhere in int32: the square saturates
    // The square is capped before narrowing, since awb_sqrt_int is given a 32-bit value.
    se.distance = awb_sqrt_int(sq > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sq));
    // On a tie the lower light index wins, and when all counts are zero or negative the result is
    // light 0 with count 0.
    auto dominant = [](const int32_t* count, int32_t* best_count) {
        int32_t best = 0;
        *best_count = count[0] > 0 ? count[0] : 0;
        for (int32_t j = 1; j < AWB_LIGHT_COUNT; ++j) {
            const int32_t c = count[j] > 0 ? count[j] : 0;
            if (c > *best_count) {
                best = j;
                *best_count = c;
            }
        }
        return best;
    };
    se.le_dominant = dominant(cs.light.pb, &se.le_dominant_pb);
    se.se_dominant = dominant(se.sums.cb, &se.se_dominant_cb);
}

// Rates the SE estimate with seven Q8 factors, 256 being neutral, and multiplies them into
// conf[0], which hdr_wb_blend_se_gains uses. It needs the distance and the light summary of the
// same frame.
void hdr_wb_calc_se_confidence(awb_core_data* core) {
    if (core == nullptr) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    const int32_t* cb = se.sums.cb;
    // The light-group counts add up over frames like run_total, and both slots receive the same
    // blocks; slot 0 is the one read below.
    for (int32_t k = 0; k < 2; ++k) {
        se.run_12[k] += cb[1] + cb[2];
        se.run_34[k] += cb[3] + cb[4];
        se.run_57[k] += cb[5] + cb[6] + cb[7];
    }
    se.max_x_57 = 0;
    bool any = false;
    for (int32_t j = 5; j <= 7; ++j) {
        if (cb[j] <= 0) continue;
        // The any flag makes the first light present set the value, so that a negative x isn't
        // hidden by the initial 0. With none of the lights present the result stays 0.
        if (!any || se.light[j].xy.x > se.max_x_57) se.max_x_57 = se.light[j].xy.x;
        any = true;
    }
    se.min_x_12 = 0;
    any = false;
    for (int32_t j = 1; j <= 2; ++j) {
        if (cb[j] <= 0) continue;
        if (!any || se.light[j].xy.x < se.min_x_12) se.min_x_12 = se.light[j].xy.x;
        any = true;
    }
    // The extra colours' blocks: the count box's cells and half of those in boxes A and B.
    int64_t ec = 0;
    for (int32_t k = 0; k < kExtraForBlocks; ++k) {
        const awb_extra_color_stat& st = cs.extra_stat[k];
        ec += st.count + st.box_count[0] / 2 + st.box_count[1] / 2;
    }
    se.ec_blocks = saturate(ec);

    const awb_hdrconfidence_View c1 = awb_view_of<awb_hdrconfidence_View>(core->sub.tuning.hdr.hdrconfidence);
    const awb_hdrconfidence2_View c2 = awb_view_of<awb_hdrconfidence2_View>(core->sub.tuning.hdr.hdrconfidence2);
    int32_t* conf = se.conf;
    conf[1] = knots(c1.blocks, se.block_total);
    conf[2] = knots(c1.distance, se.distance);
    const int32_t run = se.run_total;
    // The share of lights 1 and 2 in all blocks counted so far, in percent. Before the first block
    // the total is 0 and the share reads 0.
    const int32_t a = run == 0 ? 0 : static_cast<int32_t>(100 * static_cast<int64_t>(se.run_12[0]) / run);
    const int32_t b = run == 0 ? 0 : static_cast<int32_t>(100 * static_cast<int64_t>(se.run_57[0]) / run);
    const int32_t min_share = c1.run_min_share;
    const int32_t min_sum = c1.run_min_sum;
    // The gap between the two groups is rated only when both have the minimum share and together
    // reach the minimum sum; otherwise the factor is neutral. Shares of 40 and 30 are rated at a
    // gap of 10.
    conf[3] = a >= min_share && b >= min_share && a + b >= min_sum ? knots(c1.run_gap, a > b ? a - b : b - a) : kQ8One;
    // A curve left at zero is read as not tuned and becomes neutral, because a factor of 0 would
    // make the whole confidence 0. The block and distance curves above have no such exception.
    conf[4] = flat_zero(c1.lv_offset) ? kQ8One : knots(c1.lv_offset, cs.hdr.se_lv_offset);
    // Four Q8 factors give Q32, and the shift by 24 brings that back to Q8: 256, 256, 128 and 256
    // give 128.
    int64_t t = (static_cast<int64_t>(conf[2]) * conf[1] * conf[3] * conf[4]) >> 24;
    conf[5] = flat_zero(c2.extra_blocks) ? kQ8One : knots(c2.extra_blocks, se.ec_blocks);
    conf[6] = sa_on(core) && !flat_zero(c2.sa_scene) ? knots(c2.sa_scene, sa_scene(core)) : kQ8One;
    // Conf7 has no rating of its own: it stays neutral whatever its three tuning words hold, so
    // that tuning them cannot switch the SE blend off through a ConfTotal of 0.
    conf[7] = kQ8One;
    // The first product takes part as one Q8 factor: 128 with conf[5] at 128 and the others
    // neutral gives 64.
    t = (static_cast<int64_t>(conf[5]) * t * conf[6] * conf[7]) >> 24;
    conf[0] = saturate(t);
    core->log(core->log_enable, "[%d] HDR SE Conf1 %d, Conf2 %d, Conf3 %d, Conf4 %d, Conf5 %d, Conf6 %d, Conf7 %d, ConfTotal %d",
              core->log_sensor, conf[1], conf[2], conf[3], conf[4], conf[5], conf[6], conf[7], conf[0]);
}

// Mixes LE and SE gains by the total confidence: 0 keeps the LE gain, 256 takes the SE gain and
// 128 lies halfway. The three gains share one weight, so they stay consistent with each other.
void hdr_wb_blend_se_gains(awb_core_data* core) {
    if (core == nullptr) return;
    awb_core_state& cs = core->sub.core;
    awb_hdr_se_estimate& se = cs.hdr_se;
    awb_hdr_state& s = cs.hdr;
    const int32_t c = se.conf[0];
    awb_interp_gain_clamped(&s.blended.target, c, 0, kQ8One, cs.target.target, se.se.target);
    awb_interp_gain_clamped(&s.blended.target_no_pref, c, 0, kQ8One, cs.target.target_no_pref, se.se.target_no_pref);
    awb_interp_gain_clamped(&s.blended.stat_gain, c, 0, kQ8One, cs.target.stat_gain, se.se.stat_gain);
    // Tells hdr_wb_smooth_se_gain to use this blend; while the flag is 0 it overwrites the blended
    // gains with the LE estimate.
    s.se_valid = 1;
}

// Prepares the frame: path flags and buffer first, then the nodes and the LV offset if the SE
// estimate is requested. Otherwise the nodes and the offset keep their earlier values.
void hdr_wb_se_state1(awb_core_data* core) {
    hdr_wb_update_mode(core);
    hdr_wb_update_se_buffer(core);
    if (!hdr_wb_se_requested(core)) return;
    awb_hdr_state& s = core->sub.core.hdr;
    const void* hist = core->stat.aaho;
    const int32_t bytes = core->stat.aaho_size;
    // This call sets n1, which the stop-point search reads; that search in turn sets the
    // aaho_ratio needed for the LV offset, so the three steps can't be swapped.
    hdr_wb_get_global_turning_point(core, hist, bytes);
    hdr_wb_search_se_stop_point(core, hist, bytes, core->sub.core.input.mid_tone_gain);
    s.se_lv_offset = hdr_wb_ratio_to_lv_index(hdr_ratio(core), s.aaho_ratio);
}

// Runs the SE estimate on the block sums, so hdr_wb_get_child_blk_stat_combine has to be done
// before it. Each step reads what the one before it stored in hdr_se, ending with the blend.
void hdr_wb_se_state3(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    // Cleared before the early return, so a frame without an SE estimate falls back to the LE
    // gains in the smoothing step.
    cs.hdr.se_valid = 0;
    if (!hdr_wb_se_active(core) || cs.hdr_se.skip != 0) return;
    hdr_wb_summarize_se_lights(core);
    hdr_wb_scale_se_gains(core, 0, AWB_LIGHT_COUNT - 1);
    hdr_wb_calc_se_light_prob(core);
    hdr_wb_calc_prefer_color_v20(core);
    hdr_wb_calc_se_distance(core);
    hdr_wb_calc_se_confidence(core);
    hdr_wb_blend_se_gains(core);
}
