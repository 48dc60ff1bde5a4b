// What the face sub-module puts into the white-balance debug block (words 719..1,044 of the first
// block) and the face debug points the debug control hands out.
#include <cstring>
#include <initializer_list>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

namespace {

struct debug_request {
    void* block;
    int32_t size;
};

int32_t rounded16(int32_t v) { return (v + 8) >> 4; }

int32_t race_code(int32_t race, int32_t conf) { return race * 1000 + conf; }

class Words {
public:
    explicit Words(uint8_t* block) : block_(block) {}
    void put(int32_t w, int32_t v) { std::memcpy(block_ + 4 * w, &v, sizeof v); }
    void put_all(int32_t w, std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) put(w++, v);
    }
    void clear(int32_t from, int32_t to) { std::memset(block_ + 4 * from, 0, static_cast<size_t>(4 * (to - from + 1))); }

private:
    uint8_t* block_;
};

void put_managed(Words& w, int32_t at, const face_managed& m) {
    w.put_all(at, {m.face, race_code(m.race, m.race_conf), m.race_weight, m.size_ratio, m.size_weight, m.weight,
                   m.rgb[0], m.rgb[1], m.rgb[2], m.xy[0], m.xy[1]});
}

// The managed faces other than the golden one, in face order, at most two.
int32_t others(const face_ast_data* ctx, int32_t golden, int32_t out[2]) {
    int32_t n = 0;
    for (int32_t j = 0; j < FACE_MAX && n < 2; ++j) {
        if (j != golden && ctx->managed[j].face >= 0) out[n++] = j;
    }
    return n;
}

class Points {
public:
    explicit Points(uint8_t* out) : out_(out) {}
    void word(int32_t at, int32_t v) { std::memcpy(out_ + at, &v, sizeof v); }
    void point(int32_t at, face_point p) {
        word(at, p.x);
        word(at + 4, p.y);
    }

private:
    uint8_t* out_;
};

}  // namespace

void face_fill_debug_info(face_ast_data* ctx, const void* request) {
    debug_request req;
    std::memcpy(&req, request, sizeof(req));
    if (req.block == nullptr || req.size < FACE_DBG_BLOCK_BYTES) return;
    Words w(static_cast<uint8_t*>(req.block));
    const face_cmn_config& cmn = ctx->param.cmn;
    const face_frame_result& res = ctx->result;
    const int32_t g = res.golden >= 0 && res.golden < FACE_MAX ? res.golden : -1;
    const face_fd_face fd = g >= 0 ? ctx->fd.face[g] : face_fd_face{};
    const face_window win = g >= 0 ? ctx->win[g] : face_window{};
    const face_stat st = g >= 0 ? ctx->stat[g] : face_stat{};
    const int32_t race = g >= 0 && ctx->fd.race[g] >= 0 && ctx->fd.race[g] < 4 ? ctx->fd.race[g] : -1;
    const int32_t conf = race >= 0 ? ctx->fd.race_confidence[g][race] : 0;

    w.put_all(719, {cmn.avoid_area_enable, ctx->pref_enable, ctx->param.ast.assist_enable, ctx->face_count});
    w.put_all(723, {fd.box[2], fd.box[0], fd.box[1], fd.box[3]});
    w.put_all(727, {fd.left_eye[0], fd.left_eye[1], fd.left_eye[2], fd.left_eye[3]});
    w.put_all(731, {fd.right_eye[0], fd.right_eye[1], fd.right_eye[2], fd.right_eye[3]});
    w.put_all(735, {fd.mouth[0], fd.mouth[1], fd.mouth[2], fd.mouth[3]});
    w.put_all(739, {fd.nose[0], fd.nose[1], race_code(race, conf)});
    int32_t more[2];
    const int32_t n_more = others(ctx, g, more);
    for (int32_t k = 0; k < 2; ++k) {
        if (k < n_more) {
            const face_managed& m = ctx->managed[more[k]];
            const int32_t* b = ctx->fd.face[m.face].box;
            w.put_all(742 + 5 * k, {b[2], b[0], b[1], b[3], race_code(m.race, m.race_conf)});
        } else {
            w.clear(742 + 5 * k, 746 + 5 * k);
        }
    }
    w.put_all(752, {fd.values[1], fd.confidence, ctx->window_ratio});
    w.put_all(755, {win.right, win.left, win.top, win.bottom, res.face_detect});
    w.put_all(760, {cmn.stat_mode, cmn.dist_limit, cmn.central_weight, cmn.landmark_weight});
    w.put_all(764, {st.dist_var, st.dist_l, st.mean_dist, st.stat_cv, st.cheek_v, st.cheek_a, st.feature_spread});
    w.put(771, res.avg_extra[0]);
    w.put_all(772, {g >= 0 ? ctx->central_weight[g] : 0, g >= 0 ? ctx->landmark_weight[g] : 0,
                    g >= 0 ? ctx->whole_weight[g] : 0});
    w.put_all(775, {res.final_size_sum, res.max_size, g, st.type});
    w.put_all(779, {rounded16(res.final_rgb[0]), rounded16(res.final_rgb[1]), rounded16(res.final_rgb[2])});
    w.put_all(782, {rounded16(st.central_raw[0]), rounded16(st.central_raw[1]), rounded16(st.central_raw[2])});
    w.put_all(785, {rounded16(st.ref_rgb[0]), rounded16(st.ref_rgb[1]), rounded16(st.ref_rgb[2])});
    const int32_t grg = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(st.rgb[0]) * 1000, st.rgb[1]));
    const int32_t gbg = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(st.rgb[2]) * 1000, st.rgb[1]));
    w.put_all(788, {grg, gbg, res.rg, res.bg, res.rb, res.xy[0], res.xy[1]});
    w.put(795, ctx->aifa_status);
    uint32_t mask = 0;
    if (ctx->aifa_enable != 0) {
        const int32_t n = awb_clamp(ctx->aifa_record_count, 0, FACE_MAX);
        for (int32_t i = 0; i < n; ++i) {
            const face_aifa_record& r = ctx->aifa_rec[i];
            if (r.valid == 1 && r.index >= 0 && r.index < FACE_MAX) mask |= 1u << r.index;
        }
    }
    w.put(796, static_cast<int32_t>(mask));

    const face_pref_config& pref = ctx->param.pref;
    w.put_all(FACE_DBG_PREF_HUE_SAT_B, {pref.hue_sat[1][0], pref.hue_sat[1][1]});
    w.put(FACE_DBG_PREF_HUE_SAT_A, pref.hue_sat[0][0]);
    w.put(FACE_DBG_PREF_SAT_A, pref.hue_sat[0][1]);
    w.put(FACE_DBG_ASSIST_ENABLE, ctx->assist_enable);
    int32_t kept[2];
    std::memcpy(kept, ctx->fd.kept, sizeof(kept));
    w.put(FACE_DBG_FD_KEPT, kept[1]);
    w.put(FACE_DBG_AVG_EFF_RATIO, res.avg_extra[0]);

    if (ctx->param.ast.target_enable == 1) {
        w.clear(FACE_DBG_TARGETS, FACE_DBG_TARGETS + 7);
        int32_t n = 0;
        for (int32_t t = 0; t < ctx->target_count && n < 8; ++t) {
            if (ctx->assist_value[t] > 0) w.put(FACE_DBG_TARGETS + n++, ctx->assist_value[t] + ctx->target[t].entry * 10000);
        }
        w.clear(FACE_DBG_MANAGED, FACE_DBG_ASSIST_WORDS + 1);
        if (ctx->race.points_flag == 1) {
            if (g >= 0 && ctx->managed[g].face >= 0) put_managed(w, FACE_DBG_MANAGED, ctx->managed[g]);
            for (int32_t k = 0; k < n_more; ++k) put_managed(w, FACE_DBG_MANAGED + 11 * (k + 1), ctx->managed[more[k]]);
        }
    }
    // The face preference: face and target colour, ratio pairs, restriction, confidences, gains.
    const fpref_state& ps = ctx->fps;
    w.put_all(FACE_DBG_PREF_FIRST,
              {ps.tempo_prob, ctx->pref_active, ps.face_rg, ps.face_bg, ps.cur_hue, ps.cur_sat, ps.target_hue,
               ps.target_sat, ps.ref_hue, ps.ref_sat, ps.add[0], ps.add[1], ps.reduce[0], ps.reduce[1], ps.ratio[0],
               ps.ratio[1], ps.keep_sat, ps.sat, ps.ov_final, ps.ov_cur, ps.new_restrict, ps.restrict_v,
               ps.cur_restrict, ps.no_solution, ps.female_prob, ps.cur_p0, ps.p1, ps.p2, ps.p3, ps.p4});
    w.put_all(FACE_DBG_PREF_MORE,
              {ps.p, ps.sp_prob, ps.pref_gain[0], ps.pref_gain[1], ps.pref_gain[2], ps.target_gain[0],
               ps.target_gain[1], ps.target_gain[2], ps.tempo[0], ps.tempo[1], ps.tempo[2], ps.hctrl});
    w.put_all(FACE_DBG_PREF_WORDS, {ps.p, ps.tempo_prob});
    // The face assist: its confidences, stability, gains and held state.
    const fast_frame& f = ctx->fast;
    const fast_state& fs = ctx->fst;
    w.put_all(FACE_DBG_ASSIST_FIRST, {f.stable_status, fs.stable_cnt, fs.delay_cnt, fs.unstable_cnt, fs.hist_count,
                                      f.p0, f.p2, f.p3, f.p4, f.face_gain[0], f.face_gain[1], f.face_gain[2],
                                      f.rec_gain[0], f.rec_gain[1], f.rec_gain[2]});
    w.put(FACE_DBG_PREDICTED_LIGHT, ctx->predicted_light);
    w.put_all(FACE_DBG_PREDICTED_LIGHT + 1,
              {f.pred.neutral.x, f.pred.neutral.y, fs.tempo_face.x, fs.tempo_face.y, f.p[0], f.p[1], f.p[2], f.p[3],
               f.p[4], f.p[5], f.p[6], f.p[7], f.p_nonneutral, f.pred.gain[0], f.pred.gain[1], f.pred.gain[2],
               f.pred.tolerance, fs.tol_m, f.nonneutral_dist, f.nonneutral_strength, f.nonneutral_p3, f.shift_weight,
               ctx->assist_in[0]});
}

void face_get_debug_points(face_ast_data* ctx, void* out, int32_t size) {
    // Built whole, then as much handed out as the caller's buffer holds; bytes not named keep the
    // caller's values.
    uint8_t buf[FACE_DBG_POINT_BYTES];
    const size_t n = static_cast<size_t>(awb_clamp(size, 0, FACE_DBG_POINT_BYTES));
    std::memset(buf, 0, sizeof(buf));
    std::memcpy(buf, out, n);
    Points p(buf);
    const face_pref_config& pref = ctx->param.pref;
    const face_ast_tuning& ast = ctx->param.ast;
    for (int32_t k = 0; k < FACE_LIGHTS; ++k) {
        const face_light_area& a = pref.area[k];
        p.word(16 * k, a.right);
        p.word(16 * k + 4, a.left);
        p.word(16 * k + 8, a.up);
        p.word(16 * k + 12, a.down);
    }
    // The frame's face colour and the face assist's reference and neutral points.
    p.point(128, {ctx->result.xy[0], ctx->result.xy[1]});
    p.point(136, ctx->assist_point[0]);
    p.point(144, ctx->assist_point[1]);
    p.word(152, ctx->assist_value[0]);
    if (ast.target_enable == 1) {
        const int32_t n_t = ctx->target_count;
        p.word(156, n_t);
        for (int32_t t = 0; t < n_t; ++t) {
            p.word(160 + 4 * t, ctx->target[t].entry);
            if (ctx->assist_value[t] > 0) {
                p.word(224 + 4 * t, ctx->assist_value[t]);
                p.point(416 + 8 * t, ctx->assist_point[t]);
            }
            p.point(288 + 8 * t, ctx->target[t].race_point[0]);
        }
    } else {
        p.word(156, 7);
        for (int32_t k = 0; k < 7; ++k) {
            p.word(160 + 4 * k, k + 1);
            p.word(224 + 4 * k, ctx->assist_value[k]);
            p.point(288 + 8 * k, ctx->assist_point[k]);
            p.point(416 + 8 * k, ast.light[k + 1].neutral);
        }
    }
    // The colours of the first seven faces measured this frame.
    for (int32_t k = 0; k < 7; ++k) {
        face_point xy = {};
        const int32_t* c = ctx->stat[k].rgb;
        if (k < ctx->face_count && c[1] > 0) awb_rgb_to_xy(&xy.x, &xy.y, c[0], c[1], c[2], ctx->xy_conv[0], ctx->xy_conv[1]);
        p.point(552 + 8 * k, xy);
    }
    std::memcpy(out, buf, n);
}
