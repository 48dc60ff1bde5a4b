// What the face sub-module puts into the white-balance debug block (words 719..1,044 of the first
// block) and the face debug points the debug control hands out.
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

namespace {

// Exports the state of a face frame in two forms: 32-bit words in the first debug block, and a
// struct of points. face_fill_debug_info settles the golden face index once, fills a local
// dbg_fd_words and copies it into the block as one piece, then writes the remaining words by index
// through Words. face_fill_debug_points works independently of it and picks its layout by whether
// targets are enabled. Both only read the context, so they show whatever the face steps left there
// and must run after them to describe the current frame.
int32_t rounded16(int32_t v) { return (v + 8) >> 4; }

// Race 2 with confidence 85 becomes 2085. The two parts can be told apart only while the
// confidence stays within 0..999.
int32_t race_code(int32_t race, int32_t conf) { return race * 1000 + conf; }

// A face rectangle as the debug readers take it.
struct dbg_rect {
    int32_t right, left, top, bottom;
};
// The source box is ordered left, top, right, bottom, so {10, 20, 110, 140} becomes right 110,
// left 10, top 20, bottom 140.
dbg_rect rect_of(const int32_t box[4]) { return {box[2], box[0], box[1], box[3]}; }

// Another managed face: its rectangle and race code.
struct dbg_other_face {
    dbg_rect box;
    int32_t race;
};

// The face common words of the first debug block (words 719..796). Filled in place: the words of
// a second face that is not there are cleared.
struct dbg_fd_words {
    // The declaration order is the word layout: each field must stay a 32-bit integer in its
    // place, because moving one shifts the words that readers look up by number.
    int32_t avoid_area_enable;
    int32_t pref_enable;
    int32_t assist_enable;
    int32_t face_count;
    dbg_rect box;  // of the golden face
    int32_t left_eye[4];
    int32_t right_eye[4];
    int32_t mouth[4];
    int32_t nose[2];
    int32_t race;  // race x 1000 + its confidence
    dbg_other_face others[2];
    int32_t fd_value1;
    int32_t fd_confidence;
    int32_t window_ratio;
    int32_t win_right, win_left, win_top, win_bottom;
    int32_t face_detect;
    int32_t stat_mode;
    int32_t dist_limit;
    int32_t central_weight_cfg;
    int32_t landmark_weight_cfg;
    int32_t dist_var, dist_l, mean_dist, stat_cv, cheek_v, cheek_a, feature_spread;
    int32_t avg_extra;
    int32_t central_weight, landmark_weight, whole_weight;  // of the golden face
    int32_t final_size_sum;
    int32_t max_size;
    int32_t golden;
    int32_t stat_type;
    int32_t final_rgb[3];    // each rounded / 16
    int32_t central_raw[3];  // each rounded / 16
    int32_t ref_rgb[3];      // each rounded / 16
    int32_t g_rg, g_bg;      // the face statistic's R/G and B/G x 1000
    int32_t rg, bg, rb;
    int32_t xy[2];
    int32_t aifa_status;
    int32_t aifa_mask;  // a bit per face index with a valid AI face record
};
constexpr int32_t kFdFirst = FACE_DBG_FIRST;
constexpr int32_t kFdLast = 796;
// The fields make 78 words, or 312 bytes, without padding. Adding or dropping one fails here
// instead of running into the words after 796.
static_assert(sizeof(dbg_fd_words) == 4 * (kFdLast + 1 - kFdFirst), "the face common words end at word 796");
// The offset checks catch what the size check cannot, such as two groups swapped. They pin the
// start of a group only, so a swap inside a group still compiles.
static_assert(offsetof(dbg_fd_words, box) == 4 * (723 - kFdFirst), "face_dbg.box");
static_assert(offsetof(dbg_fd_words, race) == 4 * (741 - kFdFirst), "face_dbg.race");
static_assert(offsetof(dbg_fd_words, others) == 4 * (742 - kFdFirst), "face_dbg.others");
static_assert(offsetof(dbg_fd_words, win_right) == 4 * (755 - kFdFirst), "face_dbg.win_right");
static_assert(offsetof(dbg_fd_words, stat_mode) == 4 * (760 - kFdFirst), "face_dbg.stat_mode");
static_assert(offsetof(dbg_fd_words, avg_extra) == 4 * (771 - kFdFirst), "face_dbg.avg_extra");
static_assert(offsetof(dbg_fd_words, final_rgb) == 4 * (779 - kFdFirst), "face_dbg.final_rgb");
static_assert(offsetof(dbg_fd_words, g_rg) == 4 * (788 - kFdFirst), "face_dbg.g_rg");
static_assert(offsetof(dbg_fd_words, aifa_status) == 4 * (795 - kFdFirst), "face_dbg.aifa_status");

// Addresses the block by word number, not by byte. Nothing here checks bounds; the caller must
// have verified the block size first.
class Words {
public:
    explicit Words(uint8_t* block) : block_(block) {}
    // The copy goes through memcpy because the block is only known as bytes, so no int32_t
    // alignment is assumed.
    void put(int32_t w, int32_t v) { std::memcpy(block_ + 4 * w, &v, sizeof v); }
    void put_all(int32_t w, std::initializer_list<int32_t> vs) {
        for (int32_t v : vs) put(w++, v);
    }
    // Both ends are inclusive: clear(10, 12) zeroes the three words from byte 40 to byte 51.
    void clear(int32_t from, int32_t to) { std::memset(block_ + 4 * from, 0, static_cast<size_t>(4 * (to - from + 1))); }

private:
    uint8_t* block_;
};

// Writes exactly eleven words. face_fill_debug_info spaces the managed faces by that same 11, so
// both must change together.
void put_managed(Words& w, int32_t at, const face_managed& m) {
    w.put_all(at, {m.face, race_code(m.race, m.race_conf), m.race_weight, m.size_ratio, m.size_weight, m.weight,
                   m.rgb[0], m.rgb[1], m.rgb[2], m.xy[0], m.xy[1]});
}

// The managed faces other than the golden one, in face order, at most two.
int32_t others(const face_ast_data* ctx, int32_t golden, int32_t out[2]) {
    int32_t n = 0;
    // A negative face marks an empty slot. With golden at -1 no slot is excluded, so the first two
    // managed faces are returned. Entries of out beyond the returned count are left unset.
    for (int32_t j = 0; j < FACE_MAX && n < 2; ++j) {
        if (j != golden && ctx->managed[j].face >= 0) out[n++] = j;
    }
    return n;
}

}  // namespace

void face_fill_debug_info(face_ast_data* ctx, const awb_dbg_blocks& blocks) {
    // This single test covers every later write, since the word offsets are not checked again. A
    // null or short block is left untouched.
    if (blocks.block1 == nullptr || blocks.size1 < FACE_DBG_BLOCK_BYTES) return;
    uint8_t* const block = static_cast<uint8_t*>(blocks.block1);
    Words w(block);
    const face_cmn_config& cmn = ctx->param.cmn;
    const face_frame_result& res = ctx->result;
    // An index outside the face arrays is turned into -1 here, and each per-face read below
    // depends on that. The zeroed fallbacks make a frame without a golden face show zeros instead
    // of an earlier face's values.
    const int32_t g = res.golden >= 0 && res.golden < FACE_MAX ? res.golden : -1;
    const face_fd_face fd = g >= 0 ? ctx->fd.face[g] : face_fd_face{};
    const face_window win = g >= 0 ? ctx->win[g] : face_window{};
    const face_stat st = g >= 0 ? ctx->stat[g] : face_stat{};
    // The race indexes the four confidences, so it is limited to 0..3 first. Otherwise it is -1
    // with confidence 0, and the race word reads -1000.
    const int32_t race = g >= 0 && ctx->fd.race[g] >= 0 && ctx->fd.race[g] < 4 ? ctx->fd.race[g] : -1;
    const int32_t conf = race >= 0 ? ctx->fd.race_confidence[g][race] : 0;

    uint8_t* const fd_at = block + 4 * kFdFirst;
    dbg_fd_words d;
    // The fields are set in a local copy, which avoids laying a struct pointer over the byte
    // block. The block itself changes only when the copy is written back.
    std::memcpy(&d, fd_at, sizeof(d));
    d.avoid_area_enable = cmn.avoid_area_enable;
    d.pref_enable = ctx->pref_enable;
    d.assist_enable = ctx->param.ast.assist_enable;
    d.face_count = ctx->face_count;
    d.box = rect_of(fd.box);
    std::memcpy(d.left_eye, fd.left_eye, sizeof(d.left_eye));
    std::memcpy(d.right_eye, fd.right_eye, sizeof(d.right_eye));
    std::memcpy(d.mouth, fd.mouth, sizeof(d.mouth));
    d.nose[0] = fd.nose[0];
    d.nose[1] = fd.nose[1];
    d.race = race_code(race, conf);
    int32_t more[2];
    const int32_t n_more = others(ctx, g, more);
    for (int32_t k = 0; k < 2; ++k) {
        if (k < n_more) {
            const face_managed& m = ctx->managed[more[k]];
            // The rectangle is found by m.face, not by the slot number more[k], as the two may
            // differ. others() has already dropped slots whose face is negative.
            d.others[k] = {rect_of(ctx->fd.face[m.face].box), race_code(m.race, m.race_conf)};
        } else {
            d.others[k] = {};
        }
    }
    d.fd_value1 = fd.values[1];
    d.fd_confidence = fd.confidence;
    d.window_ratio = ctx->window_ratio;
    d.win_right = win.right;
    d.win_left = win.left;
    d.win_top = win.top;
    d.win_bottom = win.bottom;
    d.face_detect = res.face_detect;
    d.stat_mode = cmn.stat_mode;
    d.dist_limit = cmn.dist_limit;
    d.central_weight_cfg = cmn.central_weight;
    d.landmark_weight_cfg = cmn.landmark_weight;
    d.dist_var = st.dist_var;
    d.dist_l = st.dist_l;
    d.mean_dist = st.mean_dist;
    d.stat_cv = st.stat_cv;
    d.cheek_v = st.cheek_v;
    d.cheek_a = st.cheek_a;
    d.feature_spread = st.feature_spread;
    d.avg_extra = res.avg_extra[0];
    d.central_weight = g >= 0 ? ctx->central_weight[g] : 0;
    d.landmark_weight = g >= 0 ? ctx->landmark_weight[g] : 0;
    d.whole_weight = g >= 0 ? ctx->whole_weight[g] : 0;
    d.final_size_sum = res.final_size_sum;
    d.max_size = res.max_size;
    // This is the checked index, so an out-of-range golden face is reported as -1 and not with its
    // raw value.
    d.golden = g;
    d.stat_type = st.type;
    for (int32_t c = 0; c < 3; ++c) {
        // The added 8 rounds to nearest: 1000 gives 1008 >> 4 = 63, where a plain shift would give
        // 62.
        d.final_rgb[c] = rounded16(res.final_rgb[c]);
        d.central_raw[c] = rounded16(st.central_raw[c]);
        d.ref_rgb[c] = rounded16(st.ref_rgb[c]);
    }
    // The product is formed in 64 bits because a colour sum above 2,147,483 times 1000 no longer
    // fits 32. R 1200 over G 1600 gives 750.
    d.g_rg = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(st.rgb[0]) * 1000, st.rgb[1]));
    d.g_bg = static_cast<int32_t>(awb_div_round_long(static_cast<int64_t>(st.rgb[2]) * 1000, st.rgb[1]));
    d.rg = res.rg;
    d.bg = res.bg;
    d.rb = res.rb;
    d.xy[0] = res.xy[0];
    d.xy[1] = res.xy[1];
    d.aifa_status = ctx->aifa_status;
    uint32_t mask = 0;
    if (ctx->aifa_enable != 0) {
        // The count is limited to the record array before the loop. The bit comes from the
        // record's own face index, not its position, so valid records for faces 0 and 2 give mask
        // 5 in either order.
        const int32_t n = awb_clamp(ctx->aifa_record_count, 0, FACE_MAX);
        for (int32_t i = 0; i < n; ++i) {
            const face_aifa_record& r = ctx->aifa_rec[i];
            if (r.valid == 1 && r.index >= 0 && r.index < FACE_MAX) mask |= 1u << r.index;
        }
    }
    d.aifa_mask = static_cast<int32_t>(mask);
    std::memcpy(fd_at, &d, sizeof(d));

    const face_pref_config& pref = ctx->param.pref;
    // Pair 1 takes two adjacent words, while the hue and saturation of pair 0 each have a word
    // number of their own.
    w.put_all(FACE_DBG_PREF_HUE_SAT_B, {pref.hue_sat[1][0], pref.hue_sat[1][1]});
    w.put(FACE_DBG_PREF_HUE_SAT_A, pref.hue_sat[0][0]);
    w.put(FACE_DBG_PREF_SAT_A, pref.hue_sat[0][1]);
    w.put(FACE_DBG_ASSIST_ENABLE, ctx->assist_enable);
    int32_t kept[2];
    std::memcpy(kept, ctx->fd.kept, sizeof(kept));
    w.put(FACE_DBG_FD_KEPT, kept[1]);
    // Repeats the value already stored as avg_extra in the common words, so both places must be
    // fed from the same field.
    w.put(FACE_DBG_AVG_EFF_RATIO, res.avg_extra[0]);

    // With targets disabled this whole section is skipped, and its words keep what the block held
    // before.
    if (ctx->param.ast.target_enable == 1) {
        w.clear(FACE_DBG_TARGETS, FACE_DBG_TARGETS + 7);
        int32_t n = 0;
        for (int32_t t = 0; t < ctx->target_count && n < 8; ++t) {
            // Targets without a positive value are skipped and the rest packed to the front, so a
            // slot number is not a target number. The entry is coded in instead: entry 3 with
            // value 250 is stored as 30250, which separates cleanly while values stay below 10000.
            // A zero word is an unused slot.
            if (ctx->assist_value[t] > 0) w.put(FACE_DBG_TARGETS + n++, ctx->assist_value[t] + ctx->target[t].entry * 10000);
        }
        w.clear(FACE_DBG_MANAGED, FACE_DBG_ASSIST_WORDS + 1);
        if (ctx->race.points_flag == 1) {
            // The first group of eleven words is reserved for the golden face. Without one it
            // stays zero, and the other faces still start at offsets 11 and 22.
            if (g >= 0 && ctx->managed[g].face >= 0) put_managed(w, FACE_DBG_MANAGED, ctx->managed[g]);
            for (int32_t k = 0; k < n_more; ++k) put_managed(w, FACE_DBG_MANAGED + 11 * (k + 1), ctx->managed[more[k]]);
        }
    }
    // The face preference: face and target colour, ratio pairs, restriction, confidences, gains.
    const fpref_state& ps = ctx->fps;
    // The position in the list is the word offset: ps.ratio[0] lands 14 words after the first.
    // Inserting a value moves all that follow. These words are written whatever pref_enable says,
    // so they may show held state.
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
    // These values directly follow the predicted light word, so the two writes form one run of 24
    // words.
    w.put_all(FACE_DBG_PREDICTED_LIGHT + 1,
              {f.pred.neutral.x, f.pred.neutral.y, fs.tempo_face.x, fs.tempo_face.y, f.p[0], f.p[1], f.p[2], f.p[3],
               f.p[4], f.p[5], f.p[6], f.p[7], f.p_nonneutral, f.pred.gain[0], f.pred.gain[1], f.pred.gain[2],
               f.pred.tolerance, fs.tol_m, f.nonneutral_dist, f.nonneutral_strength, f.nonneutral_p3, f.shift_weight,
               ctx->assist_in[0]});
}

// Does not clear p first, and some fields are written only under a condition. The caller must
// preset p if it needs defined values there.
void face_fill_debug_points(const face_ast_data* ctx, face_dbg_points& p) {
    const face_pref_config& pref = ctx->param.pref;
    const face_ast_tuning& ast = ctx->param.ast;
    for (int32_t k = 0; k < FACE_LIGHTS; ++k) {
        const face_light_area& a = pref.area[k];
        p.area[k] = {a.right, a.left, a.up, a.down};
    }
    p.face_xy = {ctx->result.xy[0], ctx->result.xy[1]};
    p.assist_point[0] = ctx->assist_point[0];
    p.assist_point[1] = ctx->assist_point[1];
    p.assist_value0 = ctx->assist_value[0];
    if (ast.target_enable == 1) {
        const int32_t n_t = ctx->target_count;
        p.target_count = n_t;
        // The count cannot exceed FACE_TARGETS, since build_targets adds at most one target per
        // tuning entry.
        for (int32_t t = 0; t < n_t; ++t) {
            p.target_entry[t] = ctx->target[t].entry;
            // A target without a positive value leaves its value and point in p as they were,
            // while its entry and race point are still written.
            if (ctx->assist_value[t] > 0) {
                p.assist_value[t] = ctx->assist_value[t];
                p.assist_xy[t] = ctx->assist_point[t];
            }
            p.race_point[t] = ctx->target[t].race_point[0];
        }
    } else {
        // Without targets the seven slots stand for lights 1..7, hence the k + 1; light 0 has no
        // slot. The race_point field carries the assist point here.
        p.target_count = 7;
        for (int32_t k = 0; k < 7; ++k) {
            p.target_entry[k] = k + 1;
            p.assist_value[k] = ctx->assist_value[k];
            p.race_point[k] = ctx->assist_point[k];
            p.assist_xy[k] = ast.light[k + 1].neutral;
        }
    }
    for (int32_t k = 0; k < 7; ++k) {
        // Starts from zero for each slot, so slots beyond the face count, or faces whose green is
        // not positive, read (0, 0) and not the previous face's point.
        face_point xy = {};
        const int32_t* c = ctx->stat[k].rgb;
        if (k < ctx->face_count && c[1] > 0) awb_rgb_to_xy(&xy.x, &xy.y, c[0], c[1], c[2], ctx->xy_conv[0], ctx->xy_conv[1]);
        p.face_stat_xy[k] = xy;
    }
}
