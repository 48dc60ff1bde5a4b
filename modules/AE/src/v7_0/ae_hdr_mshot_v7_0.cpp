// The multi-shot plan of a capture: three shots (SE, middle, LE) from the current exposure, the SE
// from the over-exposure of the raw statistics and the BV, the others by force ratios or EV-step
// policies, each within a longest exposure and a largest ISO ratio by BV.
#include <inttypes.h>
#include <string.h>

#include "ae_exp_log.h"
#include "ae_exp_setting.h"
#include "ae_hdr_mshot_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_wide_arith.h"
#include "ae_pline.h"
#include "ae_ratio.h"
#include "ae_table2d.h"

namespace {

constexpr int32_t kModuleRevision = 6101;
constexpr uint32_t kRawMax = 1500168;        // bytes of the host's raw statistics item at most
constexpr uint32_t kRawHistY = 1253392;      // 1024-bin luminance histogram
// Each histogram is 1024 words of 4 bytes, so this one starts 4096 bytes after the luminance one:
// 1253392 + 4096 = 1257488. It ends at 1261584, ahead of the pixel count.
constexpr uint32_t kRawHistC = 1257488;      // 1024-bin centre histogram
constexpr uint32_t kRawTotal = 1261624;      // pixel count
// Smallest item size that process_mshot_v7_0 accepts, 1261624 + 4 = 1261628 bytes. A field read
// from beyond the count needs this raised with it, as the size test there is the one bounds check
// for every raw read.
constexpr uint32_t kRawNeeded = kRawTotal + 4;  // the last byte read
constexpr uint32_t kOeFirstBin = 64;
constexpr int32_t kLimitRowsMax = 9;
constexpr uint64_t kSeMaxExpDefaultUs = 1000000;
constexpr uint32_t kMaxIsoDefault = 320000;
constexpr uint64_t kMode3SeMaxExpNs = 10000000000ull;  // 10 s
// A ratio past this limit is not clamped to it: ratio_to_evd returns 0, which leaves the shot at
// the EV index of its base.
constexpr int32_t kRatioLog2Max = 65536;

// The order is load-bearing: the step lists of shot i sit at 2 * i (dec) and 2 * i + 1 (inc), with
// i from the enum below. ME is 1, so its lists are 2 and 3.
enum { kSeDec, kSeInc, kMeDec, kMeInc, kLeDec, kLeInc };
enum { kSe, kMe, kLe };

// Copies the bytes instead of casting the pointer, because the address comes from a byte buffer
// with no promise of alignment. The value is taken in the host's byte order.
uint32_t load_u32(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

// The first row whose BV is at least the scene BV (or, by ISO, whose BV column exceeds it), else
// the last row. -1 for a size outside 1..9.
int32_t limit_row(const ae_mshot_limit_Param& t, int32_t key, bool strictly_above) {
    if (t.size < 1 || t.size > kLimitRowsMax) return -1;
    for (int32_t i = 0; i < t.size; ++i) {
        // The first match wins, so the column has to rise from row to row. With a column of 0,
        // 3000, 6000 and a key of 3000, the plain test stops at row 1 and the strict one at row 2;
        // a key of 7000 matches neither way and gets the last row.
        if (strictly_above ? t.bv[i] > key : t.bv[i] >= key) return i;
    }
    return t.size - 1;
}

// Fills the longest exposure of SE, ME and LE in nanoseconds from the tuning's microseconds.
// Without a usable table SE gets one second while ME and LE fall back to the HDR tuning's own
// limits. Negative tuning values are held at 0, since the cast to unsigned would otherwise turn
// them into a practically endless exposure.
void max_exp_limit(const ae_mshot_limit_Param& t, const ae_hdr_Param& hdr, int32_t key, bool by_iso, uint64_t out[3]) {
    const int32_t row = limit_row(t, key, by_iso);
    uint64_t us[3];
    if (row < 0) {
        us[kSe] = kSeMaxExpDefaultUs;
        us[kMe] = static_cast<uint64_t>(hdr.me_max_exp_us < 0 ? 0 : hdr.me_max_exp_us);
        us[kLe] = static_cast<uint64_t>(hdr.le_max_exp_us < 0 ? 0 : hdr.le_max_exp_us);
    } else {
        const int32_t v[3] = {t.se[row], t.me[row], t.le[row]};
        for (int i = 0; i < 3; ++i) us[i] = static_cast<uint64_t>(v[i] < 0 ? 0 : v[i]);
    }
    for (int i = 0; i < 3; ++i) out[i] = us[i] * 1000;
}

// EV difference x1000 of a ratio x1000: log2 through the table for 1000..65,536 (its sign mirrored
// for negative ratios), 0 otherwise.
int32_t ratio_to_evd(int32_t r, const int32_t* log2_table) {
    int32_t evd = 0;
    if (r >= 1000 && r <= kRatioLog2Max) {
        // Subtracting the entry of 1000 makes a ratio of 1.0 come out as 0. A ratio of 4000 (4x)
        // gives about 2000, two EV steps, and -4000 gives about -2000 in the branch below.
        evd = ae_log2_at(log2_table, r) - ae_log2_at(log2_table, 1000);
    } else if (r <= -1000 && r >= -kRatioLog2Max) {
        evd = -(ae_log2_at(log2_table, -r) - ae_log2_at(log2_table, 1000));
    }
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_ratio_to_evd]evd:%d,ratio:%d\n", evd, r);
    return evd;
}

ae_pline_step_list step_list(const ae_mshot_steps_Param& p) {
    ae_pline_step_list l = {};
    const int32_t n = ae_points_in(p.cnt, AE_PLINE_STEP_MAX);
    l.count = static_cast<uint32_t>(n);
    for (int32_t i = 0; i < n; ++i) l.steps[i] = static_cast<uint32_t>(p.step[i]);
    return l;
}

// The plan when the statistics cannot be read: three copies of the input NE (or the input when it
// already holds three shots).
void fallback_plan(ae_exp_setting_info* out, const ae_exp_setting_info* in) {
    *out = *in;
    // Tested before the count is overwritten below. An input with three shots keeps its own
    // entries and ratio, as the copy above already took them.
    if (in->exp_cnt == 3) return;
    out->exp_cnt = 3;
    static const int kShots[] = {AE_EXP_IDX_LE, AE_EXP_IDX_NE, AE_EXP_IDX_SE};
    for (int idx : kShots) out->entry[idx] = in->entry[AE_EXP_IDX_NE];
    // Has to follow the copies, because the ratio record is derived from the entries just written.
    cal_rto_from_exp_afe(&out->ratio, out);
}

}  // namespace

// Turns the over-exposed share of the frame into the EV difference of a shot. Both histograms are
// summed from bin 64 up, the sums become shares of 1024, centre and edge are weighted into one
// ratio, and that ratio and the BV are looked up in the table chosen in ctx. The caller must have
// checked the raw size and set lut, bv_size, oe_size and edge_wt first. The intermediate shares
// stay in oe for the work record.
int32_t aemshot_cal_se_evd(ae_mshot_oe* oe, const ae_mshot_ctx* ctx, const uint8_t* raw, int32_t bv) {
    uint64_t oecnt_y = 0, oe_cnt_c = 0;
    for (uint32_t j = kOeFirstBin; j < AE_HIST_BINS; ++j) {
        oecnt_y += load_u32(raw + kRawHistY + 4 * j);
        oe_cnt_c += load_u32(raw + kRawHistC + 4 * j);
    }
    uint64_t total = load_u32(raw + kRawTotal);
    // Keeps the division in rate defined when the host reports no pixels.
    if (total == 0) total = 1;
    // The edge is what the centre does not account for. The counts are unsigned, so a centre sum
    // above the full one is held at 0 rather than wrapping to a huge edge share.
    const uint64_t oe_cnt_e = oecnt_y > oe_cnt_c ? oecnt_y - oe_cnt_c : 0;
    // The counts and the total are the host's words: a share past int32 (counts far above a small
    // total) is held, not wrapped, and the weighted ratio with the tuning's edge weight is formed in
    // 64 bits.
    const auto rate = [total](uint64_t c) {
        // Adding half the total rounds to nearest. With 1000 bright pixels of 4000, 400 of them in
        // the centre, rt_y is 256, rt_c is 102 and rt_e, from the other 600, is 154.
        const uint64_t r = (c * 1024 + total / 2) / total;
        return r > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(r);
    };
    oe->rt_y = rate(oecnt_y);
    oe->rt_c = rate(oe_cnt_c);
    oe->rt_e = rate(oe_cnt_e);
    // The centre share counts double and the edge share by a percentage. With rt_e 154, rt_c 102
    // and an edge weight of 50 this gives 77 + 204 = 281.
    oe->final_rt = ae_sat_i32(static_cast<int64_t>(ctx->edge_wt) * oe->rt_e / 100 + 2 * static_cast<int64_t>(oe->rt_c));
    AE_LOG_IF(AE_LOG_INFO,
              "[aemshot_cal_oe_ratio] final_oe_rt:%d, rt_y:%d, rt_c:%d, rt_e:%d, total_cnt:%d, oecnt_y:%d, oe_cnt_c:%d, "
              "oe_cnt_e:%d, edge_wt:%d\n",
              oe->final_rt, oe->rt_y, oe->rt_c, oe->rt_e, static_cast<int32_t>(total), static_cast<int32_t>(oecnt_y),
              static_cast<int32_t>(oe_cnt_c), static_cast<int32_t>(oe_cnt_e), ctx->edge_wt);
    const ae_hdr_oe_lut_Param& lut = *ctx->lut;
    const uint32_t nb = static_cast<uint32_t>(ae_points_in(ctx->bv_size, 8));
    const uint32_t no = static_cast<uint32_t>(ae_points_in(ctx->oe_size, 8));
    int32_t v[8] = {};
    // Two lookups in a row: each BV row is first reduced to its value at the measured ratio, then
    // the line below interpolates between those values by the scene BV. Rows past nb stay 0 and
    // are not used by it.
    for (uint32_t k = 0; k < nb; ++k) v[k] = interpo_multi_seg_lin(lut.oe, lut.rt[k], oe->final_rt, no);
    const int32_t se = interpo_multi_seg_lin(lut.bv, v, bv, nb);
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_cal_se_evd] se_rto:%d, bv:%d, oe_rt:%d, bv_size:%d, oe_size:%d\n", se, bv,
              oe->final_rt, ctx->bv_size, ctx->oe_size);
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_cal_se_evd] bv_rt_lut:%d/%d/%d/%d/%d/%d/%d/%d/%d\n", v[0], v[1], v[2], v[3], v[4],
              v[5], v[6], v[7], se);
    return se;
}

// Builds an exposure table bounded by the shot's longest exposure and ISO ratio, then reads the
// setting for ev out of it. Step lists take precedence, and one non-empty list of the two is
// enough; anchors is dereferenced only when both are empty, so it may be null only if each shot
// has steps.
void aemshot_get_exp_settings(ae_exp_entry* shot, const ae_exp_entry* base, const ae_pline_step_list steps[2],
                              const ae_pline_anchor_table* anchors, const ae_device_info* device,
                              const ae_gain_table* gains, int32_t ev, uint32_t iris, uint32_t max_iso_ratio,
                              uint64_t max_exp_ns) {
    ae_pline_info table;
    memset(&table, 0, sizeof table);
    if (steps[0].count != 0 || steps[1].count != 0) {
        gen_pline_table_v7_0(&table, steps, base, device, max_exp_ns, ae_gain_of_iso_ratio(device, max_iso_ratio), 0,
                             gains);
    } else {
        // Works on a copy, because the same anchors serve all three shots and each shot has its
        // own limits.
        ae_pline_anchor_table lowered = *anchors;
        const uint32_t n = lowered.anchor_cnt > AE_PLINE_ANCHOR_MAX ? AE_PLINE_ANCHOR_MAX : lowered.anchor_cnt;
        for (uint32_t i = 0; i < n; ++i) {
            ae_pline_anchor& a = lowered.anchor[i];
            // Minimum and maximum are both lowered, so that a range lying above the limit
            // collapses onto it instead of turning inside out: 20 to 40 ms under a limit of 10 ms
            // becomes 10 to 10 ms.
            if (a.exp_max > max_exp_ns) a.exp_max = max_exp_ns;
            if (a.exp_min > max_exp_ns) a.exp_min = max_exp_ns;
            if (a.iso_max > max_iso_ratio) a.iso_max = max_iso_ratio;
            if (a.iso_min > max_iso_ratio) a.iso_min = max_iso_ratio;
        }
        uint32_t flicker_ev = 0;
        update_pline_info_v7_0(&lowered, &table, device, gains, &flicker_ev, 0, iris, 0, 0);
    }
    *shot = *base;
    // The shot already holds a copy of its base, so whatever this lookup leaves unwritten keeps
    // the base's value.
    get_exp_setting_fix_isp_v7_0(shot, &table, device, gains, ev, 0, iris);
    shot->valid = 1;
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_get_exp_settings]ev_idx:%d,exp:%d,afe:%d,isp:%d,iso:%d,iso_base:%d\n", ev,
              static_cast<int32_t>(shot->exp), shot->afe, shot->isp, shot->iso, shot->iso_base);
}

// Plans the capture in a fixed order: limits and step lists, over-exposure table, EV differences,
// then the shots, each starting from the reference NE or from a shot planned before it. The
// results collect in a local work record and reach out at the end. The EV differences are relative
// to the base each shot gets, so their signs and the shot order of a mode must be changed
// together.
void process_mshot_v7_0(ae_exp_setting_info* out, void* work, uint32_t sensor_id, const ae_hdr_Param* hdr_tuning,
                        const ae_mshot_Param* mshot_tuning, const int32_t* shot_words, const ae_device_pair* device,
                        const uint32_t* shot_word, const uint8_t* faces, const ae_exp_setting_info* reference,
                        const ae_mshot_limit_input* limit, const ae_pline_anchor_table* anchors) {
    // Returns with out and work untouched. The remaining pointers are not tested here: null
    // shot_words means BV 0, null shot_word means the device's own fno, and null faces means no
    // faces.
    if (!out || !reference || !hdr_tuning || !mshot_tuning || !device || !device->device || !limit) return;
    const ae_hdr_Param& h = *hdr_tuning;
    const ae_mshot_Param& t = *mshot_tuning;
    const int32_t id = static_cast<int32_t>(sensor_id);
    const int32_t bv = shot_words ? shot_words[0] : 0;
    const uint32_t iris = shot_word ? *shot_word : device->device->fno;
    // Scratch record, copied to work on both the fallback and the normal exit when work is given,
    // so that buffer must hold a whole ae_mshot_work. Zeroing it matters: step lists and limits
    // that a path does not set are read as empty or 0.
    ae_mshot_work w;
    memset(&w, 0, sizeof w);
    w.in = *reference;
    w.iris = iris;

    // The raw statistics must hold the histograms and the count read below.
    const uint8_t* raw = static_cast<const uint8_t*>(limit->data);
    if (!raw || limit->limit > kRawMax || limit->limit < kRawNeeded) {
        AE_LOG("[process_mshot_v7_0][%d] error, invalid raw data, size:%d/%d\n", id, limit->limit, kRawMax);
        fallback_plan(out, reference);
        if (work) memcpy(work, &w, sizeof w);
        return;
    }
    print_exp_cnt_info("[process_mshot_v7_0][in]", id, reference, &reference->ratio);
    w.ctx.force_en = h.force_rt_en;
    w.ctx.force_me_rt = h.force_me_rt;
    w.ctx.force_le_rt = h.force_le_rt;
    w.ctx.edge_wt = h.edge_oe_wt;

    const int32_t mode = t.ev_mode;
    // Mode 3 picks its exposure limits by the ISO of the SE, which is not known yet, so they stay
    // 0 until that shot is planned.
    if (mode != 3) {
        max_exp_limit(t.max_exp, h, bv, false, w.max_exp_ns);
        AE_LOG_IF(AE_LOG_INFO, "[aemshot_get_maxexp_limit]max_exp:%" PRId64 "/%" PRId64 "/%" PRId64 ",maxexp_tbl_size:%d\n",
                  static_cast<int64_t>(w.max_exp_ns[kSe]), static_cast<int64_t>(w.max_exp_ns[kMe]),
                  static_cast<int64_t>(w.max_exp_ns[kLe]), t.max_exp.size);
    }
    const int32_t iso_row = limit_row(t.max_iso, bv, false);
    for (int i = 0; i < 3; ++i) {
        // An unusable ISO table gives all three shots the default of 320000; a negative entry
        // becomes 0 below.
        const int32_t v = iso_row < 0 ? static_cast<int32_t>(kMaxIsoDefault)
                                      : (i == kSe ? t.max_iso.se : i == kMe ? t.max_iso.me : t.max_iso.le)[iso_row];
        w.max_iso[i] = v < 0 ? 0u : static_cast<uint32_t>(v);
    }
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_get_maxisorto_limit]max_iso:%d/%d/%d,maxisorto_tbl_size:%d\n", w.max_iso[kSe],
              w.max_iso[kMe], w.max_iso[kLe], t.max_iso.size);

    // EV policy: the tuned lists, or the built-in ones.
    w.policy_en = t.ev_policy_en;
    w.mode = mode;
    if (w.policy_en != 0) {
        for (int i = 0; i < 6; ++i) w.steps[i] = step_list(t.steps[i]);
    } else {
        // The dec lists of ME and LE are not named here and stay empty from the memset. Their inc
        // lists are enough to keep those shots on the step path of aemshot_get_exp_settings.
        w.steps[kSeDec] = {3, {3, 2, 0}};
        w.steps[kSeInc] = {2, {2, 0, 0}};
        w.steps[kMeInc] = {2, {0, 2, 0}};
        w.steps[kLeInc] = {2, {0, 2, 0}};
    }
    ae_prefixed_log_line_buffer* line = &ae_prefixed_log_line;
    if ((ae_log_mask & AE_LOG_INFO) != 0) {
        static const char* const kNames[6] = {"se_dec", "se_inc", "me_dec", "me_inc", "le_dec", "le_inc"};
        set_log_line_prefix(line, "[aemshot_get_exp_policy]");
        append_prefixed_log_line(line, "ev_mode_en:%d,ev_mode:%d,", w.policy_en, w.mode);
        for (int i = 0; i < 6; ++i) {
            append_prefixed_log_line(line, "%s_cnt:%d,", kNames[i], w.steps[i].count);
            for (uint32_t k = 0; k < w.steps[i].count; ++k) {
                append_prefixed_log_line(line, "%s_%d:%d,", kNames[i], k, static_cast<int32_t>(w.steps[i].steps[k]));
            }
        }
        append_prefixed_log_line(line, "\n");
        flush_prefixed_log_line(line);
    }

    // Over-exposure tables: the face set with faces and its switch, else the normal set.
    uint32_t fd_cnt = 0;
    if (faces) fd_cnt = load_u32(faces + 1600);
    const bool face = fd_cnt != 0 && h.face_oe_en == 1;
    w.ctx.lut = face ? &h.face_lut : &h.oe_lut;
    w.ctx.bv_size = face ? h.face_bv_size : h.oe_bv_size;
    w.ctx.oe_size = face ? h.face_oe_size : h.oe_oe_size;
    const int32_t dt_hbnd = interpo_multi_seg_lin(h.dt_frac.x, h.dt_frac.y, bv, ae_points_in(h.dt_frac.cnt, 8));
    const int32_t dt_thd = interpo_multi_seg_lin(h.dt_lvl.x, h.dt_lvl.y, bv, ae_points_in(h.dt_lvl.cnt, 8));
    AE_LOG_IF(AE_LOG_INFO,
              "[aemshot_set_param]bv:%d,fd_cnt:%d,en_force_rt:%d,force_me_rt:%d,force_le_rt:%d,edge_oe_wt:%d,"
              "se_max_exp_ns:%ld,me_max_exp_ns:%ld,le_max_exp_ns:%ld,se_max_iso_ratio:%d,me_max_iso_ratio:%d,"
              "le_max_iso_ratio:%d,en_fd_rt:%d,bv_size:%d,oe_size:%d,se_evd_d2t_wt:%d,dt_hbnd:%d,dt_thd:%d,"
              "dt_min_cnt:%d\n",
              bv, fd_cnt, w.ctx.force_en, w.ctx.force_me_rt, w.ctx.force_le_rt, w.ctx.edge_wt,
              static_cast<long>(w.max_exp_ns[kSe]), static_cast<long>(w.max_exp_ns[kMe]),
              static_cast<long>(w.max_exp_ns[kLe]), w.max_iso[kSe], w.max_iso[kMe], w.max_iso[kLe], face ? 1 : 0,
              w.ctx.bv_size, w.ctx.oe_size, h.se_evd_d2t_wt, dt_hbnd, dt_thd, h.dt_min_cnt);
    const ae_hdr_oe_lut_Param& lut = *w.ctx.lut;
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_set_param]bv_lut:%d/%d/%d/%d/%d/%d/%d/%d,oe_lut:%d/%d/%d/%d/%d/%d/%d/%d\n",
              lut.bv[0], lut.bv[1], lut.bv[2], lut.bv[3], lut.bv[4], lut.bv[5], lut.bv[6], lut.bv[7], lut.oe[0],
              lut.oe[1], lut.oe[2], lut.oe[3], lut.oe[4], lut.oe[5], lut.oe[6], lut.oe[7]);
    for (int32_t k = 0; k < ae_points_in(w.ctx.bv_size, 8); ++k) {
        const int32_t* r = lut.rt[k];
        AE_LOG_IF(AE_LOG_INFO, "[aemshot_set_param]bv_oe_rt_lut:%d/%d/%d/%d/%d/%d/%d/%d\n", r[0], r[1], r[2], r[3],
                  r[4], r[5], r[6], r[7]);
    }

    // EV differences of the three shots.
    const int32_t* lt = ae_log2_table;
    const bool force = w.ctx.force_en != 0;
    // The shots of this mode run LE, ME, SE, against the direction of the force ratios, hence the
    // minus signs. LE stays at the EV index of the NE. With force_le_rt -2000 and force_me_rt
    // -4000, an NE at 10000 gives ME about 9000 and SE about 7000.
    if (w.policy_en != 0 && mode == 2 && force) {
        w.evd[kSe] = -ratio_to_evd(w.ctx.force_me_rt, lt);
        w.evd[kMe] = -ratio_to_evd(w.ctx.force_le_rt, lt);
        w.evd[kLe] = 0;
    } else if (w.policy_en != 0 && mode == 1 && force) {
        // Here the measured over-exposure moves ME, the first shot of this mode. SE is then
        // stepped back from ME by the negated ME ratio, and LE onward from ME by its own.
        w.evd[kMe] = aemshot_cal_se_evd(&w.oe, &w.ctx, raw, bv);
        w.evd[kSe] = -ratio_to_evd(w.ctx.force_me_rt, lt);
        w.evd[kLe] = ratio_to_evd(w.ctx.force_le_rt, lt);
    } else {
        w.evd[kSe] = aemshot_cal_se_evd(&w.oe, &w.ctx, raw, bv);
        w.evd[kMe] = ratio_to_evd(w.ctx.force_me_rt, lt);
        w.evd[kLe] = ratio_to_evd(w.ctx.force_le_rt, lt);
    }
    AE_LOG_IF(AE_LOG_INFO, "[aemshot_do_evd]evd:%d/%d/%d,ev_mode_en:%d,ev_mode:%d,en_force_rt:%d\n", w.evd[kSe],
              w.evd[kMe], w.evd[kLe], w.policy_en, w.mode, w.ctx.force_en);

    // The shots, each from its base in the order of the mode.
    ae_exp_setting_info& plan = w.out;
    ae_exp_entry* se = &plan.entry[AE_EXP_IDX_SE].exp;
    ae_exp_entry* me = &plan.entry[AE_EXP_IDX_NE].exp;
    ae_exp_entry* le = &plan.entry[AE_EXP_IDX_LE].exp;
    const ae_exp_entry ne = reference->entry[AE_EXP_IDX_NE].exp;
    const ae_device_info* dev = device->device;
    const ae_gain_table* gains = device->gains;
    // Plans one shot. It reads the EV difference, step lists and ISO limit of that shot from w, so
    // those must be final, and base must be a finished entry because its ev is the starting point.
    const auto shoot = [&](int which, ae_exp_entry* shot, const ae_exp_entry& base, uint64_t max_exp) {
        // A positive difference lowers the index: base 10000 with 2000 gives 8000, with -1000
        // gives 11000. The subtraction is done unsigned because signed overflow would be
        // undefined.
        w.ev_idx[which] = static_cast<int32_t>(static_cast<uint32_t>(base.ev) - static_cast<uint32_t>(w.evd[which]));
        const ae_pline_step_list steps[2] = {w.steps[2 * which], w.steps[2 * which + 1]};
        aemshot_get_exp_settings(shot, &base, steps, anchors, dev, gains, w.ev_idx[which], iris, w.max_iso[which],
                                 max_exp);
    };
    if (mode == 3) {
        // SE goes first with a fixed 10 s ceiling, as its resulting ISO is the key for the limits
        // of the other two. Unlike modes 1 and 2, this mode does not depend on the policy switch.
        shoot(kSe, se, ne, kMode3SeMaxExpNs);
        // The SE limit written here comes too late to shape the SE; it only shows in the log and
        // the work record.
        max_exp_limit(t.max_exp, h, static_cast<int32_t>(se->iso), true, w.max_exp_ns);
        for (int i = kMe; i <= kLe; ++i) {
            // ME and LE may not be capped below the exposure SE already has: with SE at 20 ms, a
            // table limit of 10 ms is raised to 20 ms.
            if (w.max_exp_ns[i] < se->exp) w.max_exp_ns[i] = se->exp;
        }
        AE_LOG_IF(AE_LOG_INFO,
                  "[aemshot_get_maxexp_limit_by_iso]max_exp:%" PRId64 "/%" PRId64 "/%" PRId64 ",maxexp_tbl_size:%d,iso:%d\n",
                  static_cast<int64_t>(w.max_exp_ns[kSe]), static_cast<int64_t>(w.max_exp_ns[kMe]),
                  static_cast<int64_t>(w.max_exp_ns[kLe]), t.max_exp.size, se->iso);
        shoot(kMe, me, *se, w.max_exp_ns[kMe]);
        shoot(kLe, le, *me, w.max_exp_ns[kLe]);
    } else if (w.policy_en != 0 && mode == 2) {
        // LE must be finished before ME, and ME before SE, since each is the next one's base.
        shoot(kLe, le, ne, w.max_exp_ns[kLe]);
        shoot(kMe, me, *le, w.max_exp_ns[kMe]);
        shoot(kSe, se, *me, w.max_exp_ns[kSe]);
    } else if (w.policy_en != 0 && mode == 1) {
        // ME is the base of both other shots, so it comes first; SE and LE do not depend on each
        // other.
        shoot(kMe, me, ne, w.max_exp_ns[kMe]);
        shoot(kSe, se, *me, w.max_exp_ns[kSe]);
        shoot(kLe, le, *me, w.max_exp_ns[kLe]);
    } else {
        // Also the path of modes 1 and 2 while the policy switch is off. The chain is SE, ME, LE,
        // so a change in the SE carries through to both later shots.
        shoot(kSe, se, ne, w.max_exp_ns[kSe]);
        shoot(kMe, me, *se, w.max_exp_ns[kMe]);
        shoot(kLe, le, *me, w.max_exp_ns[kLe]);
    }
    // Needs all three entries in place, as the ratios are derived from them.
    cal_rto_from_exp_afe(&plan.ratio, &plan);
    // Replaces the whole array, including entries outside the three shots. Nothing is written to
    // out before this, so reference keeps its values during planning even if both are the same
    // object.
    memcpy(out->entry, plan.entry, sizeof out->entry);
    out->ratio = plan.ratio;
    out->exp_cnt = plan.exp_cnt;
    print_exp_cnt_info("[process_mshot_v7_0][out]", id, out, &out->ratio);

    if ((ae_log_mask & AE_LOG_PARAM) != 0) {
        set_log_line_prefix(line, "[AE_MSHOT][%d]", id);
        append_prefixed_log_line(line, "ver:%d,", kModuleRevision);
        print_exp_cnt_info_line("in", reference, &reference->ratio);
        print_exp_cnt_info_line("out", out, &out->ratio);
        append_prefixed_log_line(line, "oe_rt:%d/%d/%d,evd:%d/%d/%d,ev_idx:%d/%d/%d,", w.oe.rt_y, w.oe.rt_c, w.oe.rt_e,
                                 w.evd[kSe], w.evd[kMe], w.evd[kLe], w.ev_idx[kSe], w.ev_idx[kMe], w.ev_idx[kLe]);
        append_prefixed_log_line(line, "\n");
        flush_prefixed_log_line(line);
    }
    if (work) memcpy(work, &w, sizeof w);
}
