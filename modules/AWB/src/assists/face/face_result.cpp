// The face colour of a frame: every face measured on the statistic blocks or on the AIFA skin map,
// faces too dark or too bright dropped, the rest weighted by size (and by colour agreement with
// the largest face) into one average colour and its XY point.
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

namespace {

// 2000 x 2000. The cap applies to the reported max_size alone; the face_size values that weight
// the average are not cut by it.
constexpr int32_t kMaxFaceSize = 4000000;
constexpr int32_t kSkin = 1;

// Sums here are 64-bit and results 32-bit, so a value out of range sticks at the limit instead of
// wrapping to the other sign.
int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }

// A ratio in thousandths, formed in 64 bits so that a * 1000 cannot overflow: 1500 over 1000 gives
// 1500, 500 over 1000 gives 500.
int32_t ratio1000(int32_t a, int32_t b) { return saturate(awb_div_round_long(static_cast<int64_t>(a) * 1000, b)); }

// Dark blocks count more. The three-channel sum over 48 is the mean channel divided by 16, held to
// 4..255, so the weight runs from 64 down to 1. A sum of 3072 gives 64 and a weight of 4.
int32_t inverse_luma_weight(int64_t sum) {
    return awb_div_round(256, awb_clamp(saturate(awb_div_round_long(sum, 48)), 4, 255));
}

// Drops four bits to reach the 256 entries of lum_table: 2000 becomes 125. The clamp keeps
// negative and oversized green inside the table.
int32_t luma_index(int32_t g) { return awb_clamp(g >> 4, 0, 255); }

// The AIFA record that belongs to face j, or null.
const face_aifa_record* aifa_record_of(const face_ast_data* ctx, int32_t j) {
    if (ctx->aifa_valid != 1) return nullptr;
    // The reported count is limited to FACE_MAX before it drives the scan.
    const int32_t n = awb_clamp(ctx->aifa_record_count, 0, FACE_MAX);
    for (int32_t i = 0; i < n; ++i) {
        // With several valid records for one face the first one wins.
        if (ctx->aifa_rec[i].valid == 1 && ctx->aifa_rec[i].index == j) return &ctx->aifa_rec[i];
    }
    return nullptr;
}

// The skin-map statistic of face j over its AIFA rectangle; false when it found no weighted skin.
bool skinmap_stat(face_ast_data* ctx, int32_t j, const face_aifa_record& r) {
    // Walks the rectangle three times: mean skin green, then a weighted reference colour from skin
    // entries inside bounds, then the final average of entries near that reference. The caller
    // must already have checked the rectangle and the buffer size, because aifa_buf is indexed
    // here without a test.
    static const char* const kFn = "fstat_get_stat_result_by_skinmap";
    const face_cmn_config& cmn = ctx->param.cmn;
    face_stat& st = ctx->stat[j];
    const int32_t w = ctx->blocks_x;
    FACE_LOG(ctx, "[%d]L(%d) FIdx:%d Type:%d AreaX:%d/%d AreaY:%d/%d FABuf:%p FABufSize:%d MapWH:%d/%d\n",
             ctx->sensor, 1645, j, st.type, r.x0, r.x1, r.y0, r.y1, static_cast<void*>(ctx->aifa_buf),
             ctx->aifa_buf_bytes, w, ctx->blocks_y);
    // The configured bounds are a sixteenth of the channel scale: a low_bound of 10 means a
    // channel value of 160.
    const int32_t lo = cmn.low_bound * 16, hi = cmn.high_bound * 16;
    int64_t skin_g = 0;
    int32_t skin = 0;
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            const face_aifa_entry& e = ctx->aifa_buf[y * w + x];
            if (e.label != kSkin) continue;
            ++skin;
            skin_g += e.g;
        }
    }
    const int32_t k = cmn.ratio_k;
    // Green is held to a band around the mean skin green, divided and multiplied by ratio_k. Four
    // skin entries summing to 4000 with k = 2 give 4000 / 8 = 500 and 8000 / 4 = 2000, each then
    // cut to lo..hi.
    const int32_t g_lo = awb_clamp(saturate(awb_div_round_long(skin_g, static_cast<int64_t>(skin) * k)), lo, hi);
    const int32_t g_hi = awb_clamp(saturate(awb_div_round_long(skin_g * k, skin)), lo, hi);
    st.ref_threshold = cmn.skinmap_threshold;

    int64_t sum[3] = {}, weight_sum = 0, conf_sum = 0;
    int32_t valid = 0;
    for (int32_t y = r.y0; y <= r.y1; ++y) {
        for (int32_t x = r.x0; x <= r.x1; ++x) {
            const face_aifa_entry& e = ctx->aifa_buf[y * w + x];
            if (e.label != kSkin) continue;
            if (e.g < 1 || e.r < lo || e.r > hi || e.g < g_lo || e.g > g_hi || e.b < lo || e.b > hi) continue;
            const int64_t wi = inverse_luma_weight(static_cast<int64_t>(e.r) + e.g + e.b);
            const int64_t c = ctx->table_b[e.confidence];
            // Three factors multiply: inverse luminance, the luminance table and the confidence
            // table. The product stays in 64 bits because the channel value is multiplied in next.
            const int64_t b = wi * ctx->lum_table[luma_index(e.g)] * c;
            const int32_t ch[3] = {e.r, e.g, e.b};
            // A channel whose rounded contribution would be 0 removes the whole entry, so that the
            // channels are summed over the same entries. With b = 20 and a channel of 100, 2000 +
            // 2048 is below 4096 and the entry goes. The lowered skin count is used only in the
            // log.
            if (b * ch[0] + 2048 < 4096 || b * ch[1] + 2048 < 4096 || b * ch[2] + 2048 < 4096) {
                --skin;
                continue;
            }
            for (int32_t q = 0; q < 3; ++q) sum[q] += (b * ch[q] + 2048) >> 12;
            conf_sum += c;
            weight_sum += b;
            ++valid;
        }
    }
    FACE_LOG(ctx, "[%d][%s] AIFA SkinCount:%d MapWH(%d, %d), FaceAreaWH(%d, %d)\n", ctx->sensor, kFn, skin, w,
             ctx->blocks_y, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
    // valid is still 0 when no entry is labelled skin or none passed the bounds. Returning false
    // sends measure_face on to the statistic blocks.
    if (weight_sum == 0 || valid == 0) {
        FACE_LOG(ctx, "[%d][%s] AIFA ValidCountWei:%d, ValidCount:%d is strange, please check algo flow & in-out!\n",
                 ctx->sensor, kFn, saturate(weight_sum), valid);
        return false;
    }
    // The mean confidence factor in thousandths of 128: entries that average 128 give 1000, an
    // average of 64 gives 500.
    const int32_t color_ratio = saturate(awb_div_round_long(conf_sum * 1000, static_cast<int64_t>(valid) * 128));
    // sum was shifted right by 12 entry by entry, so the weight total needs the same shift for the
    // quotient to be on the channel scale.
    const int64_t scale = (weight_sum + 2048) >> 12;
    int32_t mean[3];
    for (int32_t q = 0; q < 3; ++q) mean[q] = saturate(awb_div_round_long(sum[q], scale));
    const int32_t r0 = ratio1000(mean[0], mean[1]), b0 = ratio1000(mean[2], mean[1]);
    FACE_LOG(ctx, "[%d] SkinMap INV(%d, %d, %d) RG,BG(%d, %d) \n", ctx->sensor, mean[0], mean[1], mean[2], r0, b0);

    int32_t n = 0;
    // A reference with a zero channel has no usable ratios. The averages then stay as measure_face
    // reset them and kept_blocks is 0, yet the function still returns true.
    if (mean[0] != 0 && mean[1] != 0 && mean[2] != 0) {
        int64_t dist = 0, plain[3] = {}, wei[3] = {}, g_sum = 0;
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                const face_aifa_entry& e = ctx->aifa_buf[y * w + x];
                // For map version 4 the entry must also be labelled skin; for other versions
                // closeness to the reference colour decides alone.
                if (ctx->aifa_map_version == 4 && e.label != kSkin) continue;
                // A block without green has no colour to compare.
                if (e.g < 1) continue;
                const int32_t d = awb_approx_distance(r0, b0, ratio1000(e.r, e.g), ratio1000(e.b, e.g));
                // The threshold is exclusive: a distance equal to it is already too far.
                if (d >= st.ref_threshold) continue;
                const int64_t wl = static_cast<int64_t>(inverse_luma_weight(static_cast<int64_t>(e.r) + e.g + e.b)) *
                                   ctx->lum_table[luma_index(e.g)];
                const int32_t ch[3] = {e.r, e.g, e.b};
                dist += d;
                for (int32_t q = 0; q < 3; ++q) {
                    plain[q] += ch[q];
                    // Kept in 1/64 units. Together with the factor 16 in the final division,
                    // whole_wei comes out at a quarter of the channel scale: weight 64 and channel
                    // 800 add 800, and 800 * 16 / 64 = 200.
                    wei[q] += (wl * ch[q] + 32) >> 6;
                }
                g_sum += wl;
                ++n;
            }
        }
        st.mean_dist = saturate(awb_div_round_long(dist, n));
        for (int32_t q = 0; q < 3; ++q) {
            st.whole_raw[q] = saturate(awb_div_round_long(plain[q], n));
            // The host's statistic words may read negative: scaled by a product, never a shift.
            st.whole_wei[q] = saturate(awb_div_round_long(wei[q] * 16, g_sum));
        }
    }
    st.color_ratio = color_ratio;
    // No spread is measured on this path, so the effective ratio equals the plain one, which
    // matches a stat_cv of 100 percent.
    st.eff_color_ratio = color_ratio;
    st.stat_cv = 100;
    st.kept_blocks = n;
    FACE_LOG(ctx, "[%d][FaceAWB] ColorRatio = %d -> %d, StatCV(%d)\n", ctx->sensor, color_ratio, color_ratio, 100);
    // The face colour is the unweighted mean; the weighted one stays available in whole_wei.
    std::memcpy(st.rgb, st.whole_raw, sizeof(st.rgb));
    return true;
}

// Measures face j by its type, falling back to the statistic blocks when the skin map cannot.
void measure_face(face_ast_data* ctx, int32_t j, const face_stat_request& req) {
    face_stat& st = ctx->stat[j];
    // The type was set by fcmn_get_stat_result before this call and has to survive the reset of
    // the slot.
    const int32_t type = st.type;
    st = face_stat{};
    st.type = type;
    if (type == 2) {
        const face_aifa_record* r = aifa_record_of(ctx, j);
        const int32_t w = ctx->blocks_x, h = ctx->blocks_y;
        // Tests everything skinmap_stat relies on: a record, a buffer, an ordered rectangle within
        // the grid, and a buffer that holds the full w * h map. The size product is 64-bit so that
        // a large grid cannot wrap past the comparison.
        const bool inside = r != nullptr && ctx->aifa_buf != nullptr && r->x0 >= 0 && r->x0 <= r->x1 && r->x1 < w &&
                            r->y0 >= 0 && r->y0 <= r->y1 && r->y1 < h &&
                            static_cast<int64_t>(w) * h * static_cast<int64_t>(sizeof(face_aifa_entry)) <=
                                ctx->aifa_buf_bytes;
        if (inside && skinmap_stat(ctx, j, *r)) {
            ++ctx->result.skinmap_faces;
            return;
        }
        if (!inside) {
            FACE_LOG(ctx, "[%d]Should NOT happen!! FIdx:%d Type:%d AreaX:%d/%d AreaY:%d/%d FABuf:%p FABufSize:%d MapWH:%d/%d\n",
                     ctx->sensor, j, type, r != nullptr ? r->x0 : -1, r != nullptr ? r->x1 : -1,
                     r != nullptr ? r->y0 : -1, r != nullptr ? r->y1 : -1, static_cast<void*>(ctx->aifa_buf),
                     ctx->aifa_buf_bytes, w, h);
        }
        FACE_LOG2(ctx, "[%d] AIFA error! revert to original statistic algo. p_awb_stat = 0x%X\n", ctx->sensor,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(req.blocks)));
        // Clears what a failed skin-map pass left behind, such as ref_threshold, before the block
        // statistic fills the slot.
        st = face_stat{};
    }
    // Without blocks the colour stays at its reset value, and the caller's bound test judges it
    // like any other.
    if (req.blocks == nullptr) return;
    fstat_get_stat_result(ctx, req.blocks, req.per_row, j, st.rgb);
}

// Builds the weight of face j as size weight times race weight. It needs kept_blocks and rgb from
// measure_face, and managed_best set to -1 before the first face.
void build_managed(face_ast_data* ctx, int32_t j) {
    face_managed& m = ctx->managed[j];
    const face_race_block& race = ctx->race;
    const int32_t ri = ctx->fd.race[j];
    m = face_managed{};
    m.face = j;
    // An index outside 0..3 becomes -1, which gives confidence 0 and the neutral weight 100
    // without touching the tables.
    m.race = ri >= 0 && ri < 4 ? ri : -1;
    m.race_conf = m.race >= 0 ? ctx->fd.race_confidence[j][m.race] : 0;
    m.race_weight = m.race >= 0 ? race.weight[m.race] : 100;
    const int64_t grid = static_cast<int64_t>(ctx->blocks_x) * ctx->blocks_y;
    // Size is the share of the grid kept by the statistic, in thousandths: 540 blocks of a 120 x
    // 90 grid give 50.
    m.size_ratio = saturate(awb_div_round_long(static_cast<int64_t>(ctx->stat[j].kept_blocks) * 1000, grid));
    const int32_t* kx = race.size_knot;
    const int32_t* ky = race.size_weight;
    if (m.size_ratio <= kx[0]) {
        m.size_weight = ky[0];
    } else if (m.size_ratio >= kx[3]) {
        m.size_weight = ky[3];
    } else {
        // Picks the segment, with k ending at 0, 1 or 2 so that k + 1 stays a valid knot. For
        // knots 10, 50, 100, 300 a size of 70 stops at k = 1 and interpolates between 50 and 100.
        int32_t k = 0;
        while (k < 2 && m.size_ratio > kx[k + 1]) ++k;
        m.size_weight = awb_interp_clamped(m.size_ratio, kx[k], kx[k + 1], ky[k], ky[k + 1]);
    }
    m.weight = saturate(static_cast<int64_t>(m.size_weight) * m.race_weight);  // a tuned size weight of any size
    // A face of weight 0 gives up its entry, marked by face = -1, and cannot become managed_best.
    if (m.weight == 0) {
        m = face_managed{};
        m.face = -1;
        return;
    }
    std::memcpy(m.rgb, ctx->stat[j].rgb, sizeof(m.rgb));
    awb_rgb_to_xy(&m.xy[0], &m.xy[1], m.rgb[0], m.rgb[1], m.rgb[2], ctx->xy_conv[0], ctx->xy_conv[1]);
    // Strictly greater, so of two equal weights the lower face index stays best.
    if (ctx->managed_best < 0 || m.weight > ctx->managed[ctx->managed_best].weight) ctx->managed_best = j;
}

}  // namespace

// Order matters here: types are set before measuring, measuring settles the sizes and the largest
// face, and the colour agreement then shrinks the other sizes before the average uses them as
// weights.
void fcmn_get_stat_result(face_ast_data* ctx, const face_stat_request& req) {
    static const char* const kFn = "fcmn_get_stat_result";
    const face_cmn_config& cmn = ctx->param.cmn;
    // These two counters are inputs that the block statistic counts down as it rejects blocks, so
    // they are carried across the reset of the result.
    const int32_t child = ctx->result.child_blocks, flagged = ctx->result.flag_blocks;
    ctx->result = face_frame_result{};
    ctx->result.child_blocks = child;
    ctx->result.flag_blocks = flagged;
    ctx->result.golden = -1;
    ctx->managed_best = -1;
    // Clears all slots, not just the first count, so nothing of the previous frame remains in
    // unused ones.
    for (int32_t j = 0; j < FACE_MAX; ++j) {
        ctx->stat[j].type = 0;
        ctx->managed[j] = face_managed{};
        ctx->managed[j].face = -1;
    }
    if (ctx->aifa_valid == 1) {
        const int32_t n = awb_clamp(ctx->aifa_record_count, 0, FACE_MAX);
        for (int32_t i = 0; i < n; ++i) {
            const face_aifa_record& r = ctx->aifa_rec[i];
            // The index comes from the record, so its range is checked before it selects a slot.
            // Type 2 sends the face to the skin map.
            if (r.valid == 1 && r.index >= 0 && r.index < FACE_MAX) ctx->stat[r.index].type = 2;
        }
    }
    const int32_t count = awb_clamp(ctx->face_count, 0, FACE_MAX);
    FACE_LOG(ctx, "[%d][%s] MgrFDNum:%d FDNum:%d AIFAEn:%d AIFAValid:%d AIFACount:%d FDMapEn:%d FDMapCount:%d\n",
             ctx->sensor, kFn, count, ctx->fd.count, ctx->aifa_enable, ctx->aifa_valid, ctx->aifa_count, 0, 0);

    face_frame_result& res = ctx->result;
    const int32_t lo = cmn.low_bound * 16, hi = cmn.high_bound * 16;
    for (int32_t j = 0; j < count; ++j) {
        measure_face(ctx, j, req);
        face_stat& st = ctx->stat[j];
        const int32_t* c = st.rgb;
        // One channel outside the bounds is enough to drop the face. Size 0 then gives it no
        // weight in the average and keeps it from being the golden face.
        if (c[0] < lo || c[1] < lo || c[2] < lo || c[0] > hi || c[1] > hi || c[2] > hi) {
            FACE_LOG(ctx, "[%d][FaceAWB] Face RGB too bright or too dark Idx:%d, RGB(%d, %d, %d), Bound(%d, %d)\n",
                     ctx->sensor, j, c[0], c[1], c[2], lo, hi);
            ctx->face_size[j] = 0;
            std::memset(st.rgb, 0, sizeof(st.rgb));
            continue;
        }
        // The first of several equally large faces wins. A face of size 0 is not larger than the
        // starting maximum, so golden can stay -1.
        if (ctx->face_size[j] > res.max_size) {
            res.max_size = ctx->face_size[j];
            res.golden = j;
        }
    }
    if (res.max_size > kMaxFaceSize) {
        res.max_size = kMaxFaceSize;
        FACE_LOG(ctx, "[%d][FaceAWB] Maximum face size is larger than 2000x2000! Idx:%d\n", ctx->sensor, res.golden);
    }
    const bool managed = ctx->param.ast.target_enable == 1 && ctx->race.points_flag == 1;
    if (managed) {
        for (int32_t j = 0; j < count; ++j) build_managed(ctx, j);
    }
    FACE_LOG(ctx, "[%d][%s] AIFA valid_face_count: %d, is_valid: %d\n", ctx->sensor, kFn, res.skinmap_faces,
             ctx->aifa_valid);
    // Must follow the measuring loop, because aifa_record_of refuses all records once this flag is
    // cleared.
    if (res.skinmap_faces == 0) ctx->aifa_valid = 0;

    // Faces whose colour is far from the largest face's count less, down to nothing.
    if (res.golden >= 0 && cmn.dist_switch == 1 && ctx->race.points_flag != 1) {
        const int32_t* g = ctx->stat[res.golden].rgb;
        const int32_t grg = ratio1000(g[0], g[1]), gbg = ratio1000(g[2], g[1]);
        for (int32_t j = 0; j < count; ++j) {
            if (j == res.golden) continue;
            const int32_t* c = ctx->stat[j].rgb;
            const int32_t rg = ratio1000(c[0], c[1]), bg = ratio1000(c[2], c[1]);
            const int32_t d = awb_approx_distance(grg, gbg, rg, bg);
            // Full size up to the first distance level, 0 from the second, linear between. With
            // levels 50 and 150, a size of 8000 at distance 100 becomes 4000. The new size is
            // written back to ctx.
            ctx->face_size[j] = awb_interp_clamped(d, cmn.dist_level[0], cmn.dist_level[1], ctx->face_size[j], 0);
            FACE_LOG(ctx, "[%d][FaceAWB] Golden(%d)-RGBG(%d, %d), Unit(%d)-RGBG(%d, %d) ColorDist(%d)\n", ctx->sensor,
                     res.golden, grg, gbg, j, rg, bg, d);
        }
    }
    int64_t plain[3] = {}, wei[3] = {}, extra[2] = {}, weights = 0, size_sum = 0;
    int32_t final_faces = 0;
    for (int32_t j = 0; j < count; ++j) {
        const face_stat& st = ctx->stat[j];
        size_sum += ctx->face_size[j];
        if (ctx->face_size[j] > 0) ++final_faces;
        // Weights are sizes over 16, so a size below 16 adds nothing to the average although it is
        // counted in final_faces.
        const int64_t w = ctx->face_size[j] >> 4;
        for (int32_t q = 0; q < 3; ++q) {
            plain[q] += w * st.rgb[q];
            wei[q] += w * st.whole_wei[q];
        }
        extra[0] += w * st.eff_color_ratio;
        extra[1] += w * st.stat_cv;
        weights += w;
    }
    // size_sum is the total handed in with ctx; final_size_sum is what remains after drops and the
    // colour agreement.
    res.size_sum = ctx->total_size;
    res.final_size_sum = saturate(size_sum);
    // With no weight left the averages and face_detect keep their reset values.
    if (weights > 0) {
        for (int32_t q = 0; q < 3; ++q) {
            res.avg_rgb[q] = saturate(awb_div_round_long(plain[q], weights));
            res.avg_wei_rgb[q] = saturate(awb_div_round_long(wei[q], weights));
        }
        res.avg_extra[0] = saturate(awb_div_round_long(extra[0], weights));
        res.avg_extra[1] = saturate(awb_div_round_long(extra[1], weights));
        res.face_detect = 1;
    } else {
        FACE_LOG(ctx, "[%d][FaceAWB] Face Final Total Size Sum is 0\n", ctx->sensor);
    }
    const int32_t* a = res.avg_rgb;
    if (a[1] == 0) FACE_LOG(ctx, "[%d][FaceAWB] Face Area G channel is 0!\n", ctx->sensor);
    res.rg = ratio1000(a[0], a[1]);
    res.bg = ratio1000(a[2], a[1]);
    if (a[2] == 0) {
        // A blue of 0 is treated as 1, which keeps the ratio finite.
        res.rb = saturate(static_cast<int64_t>(a[0]) * 1000);
        FACE_LOG(ctx, "[%d][FaceAWB] Face Area B channel is 0!\n", ctx->sensor);
    } else {
        res.rb = ratio1000(a[0], a[2]);
    }
    // The XY point uses the luminance-weighted average for stat_mode above 2; modes 0 and 1 do not
    // fill whole_wei.
    const int32_t* xy_src = cmn.stat_mode > 2 ? res.avg_wei_rgb : res.avg_rgb;
    awb_rgb_to_xy(&res.xy[0], &res.xy[1], xy_src[0], xy_src[1], xy_src[2], ctx->xy_conv[0], ctx->xy_conv[1]);
    std::memcpy(res.final_rgb, res.avg_rgb, sizeof(res.final_rgb));
    const int32_t golden = res.golden;
    // The pointer falls back to final_rgb so that it is valid without a golden face; the log
    // prints zeros in that case.
    const int32_t* mx = golden >= 0 ? ctx->stat[golden].rgb : res.final_rgb;
    FACE_LOG(ctx,
             "[%d][FaceAWB] ChildBlkNum:%d WinRatio:%d CentralWeight(0):%d\n[FaceAWB] StatNR En:%d Thr:%d\n"
             "[FaceAWB] SizeSum:%d FinalSizeSum:%d MaxSize:%d MaxSizeIdx:%d\n[FaceAWB] MaxFaceR:%d G:%d B:%d\n"
             "[FaceAWB] AvgFaceR:%d G:%d B:%d FaceArea_RG:%d BG:%d RB:%d\n"
             "[FaceAWB] MgrFaceNum:%d FinalFaceNum:%d FaceDetect:%d\n[FaceAWB] AvgFaceXrYr: %d, %d, ColorRatio: %d\n",
             ctx->sensor, res.child_blocks, ctx->window_ratio, ctx->central_weight[0], cmn.stat_mode, cmn.dist_limit,
             res.size_sum, res.final_size_sum, res.max_size, golden, golden >= 0 ? mx[0] : 0, golden >= 0 ? mx[1] : 0,
             golden >= 0 ? mx[2] : 0, a[0], a[1], a[2], res.rg, res.bg, res.rb, count, final_faces, res.face_detect,
             res.xy[0], res.xy[1], res.avg_extra[0]);
}
