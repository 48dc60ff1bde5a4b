// The AI-HDR EV choice of platform v6_s: how far the short exposure of an AI-HDR capture lies below
// the normal one, from the over-exposure of the raw histograms, the distance of the dark end to its
// target and the scene BV; the touch, face and EV-bar differences beside it. Also the copy of the
// HDR tuning words that the HDR state carries.
#include <stdlib.h>
#include <string.h>

#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_property.h"
#include "ae_stat_v6_s.h"
#include "ae_table2d.h"

using namespace hdr_v6_s;

namespace {

constexpr uint32_t kBins = AE_V6_S_HIST_BINS;
constexpr uint32_t kOeFirstBin = 64;  // bins below count as not over-exposed
constexpr int32_t kDgainUnity = 1024;
constexpr int32_t kLeNeDefault = 3000;
constexpr int32_t kWeightUnity = 1024;
constexpr int32_t kLutPoints = 8;  // the SE tables hold 8 x 8 values

// The raw statistics' histograms the choice reads: the luminance, the luminance of the central
// region (the second plane; what lies outside it is the edge of the frame) and the mixed channel
// (the edge plane of this platform), with the totals that belong to them.
enum { kHistY, kHistCen, kHistEdge, kHistCount };
constexpr size_t kHistAt[kHistCount] = {AE_V6_S_RAW_HIST_Y, AE_V6_S_RAW_HIST_CEN_Y, AE_V6_S_RAW_HIST_MIX};
constexpr uint32_t kTotalY = AE_V6_S_HIST_TOTAL_Y;
constexpr uint32_t kTotalEdge = 3;  // the mixed channel's total among the twelve
static_assert(AE_V6_S_RAW_HIST_MIX + 4 * kBins == AE_V6_S_RAW_HIST_Y, "the mixed channel precedes the luminance");

int32_t oe_rate(uint64_t count, uint64_t total) {
    return total == 0 ? 0 : ae_sat_i32(static_cast<int64_t>((count * 1024 + total / 2) / total));
}

// The over-exposed pixels of one histogram (bins 64..1023).
uint32_t aihdr_cal_oe_count(const uint32_t* hist, int32_t dgain) {
    uint64_t n = 0;
    for (uint32_t j = kOeFirstBin; j < kBins; ++j) n += hist[j];
    const uint32_t count = sat32(n);
    AE_LOG_IF(kLogHdr, "[aihdr_cal_oe_count] oe_count:%d, valid_bin:%d, dgain:%d/%d\n", count, kOeFirstBin,
              kDgainUnity, dgain);
    return count;
}

// The SE EV difference of the tables at the BV and the final OE ratio: each OE point's values over
// the BV points first, then over the OE axis. Rows are as long as the OE size.
int32_t se_evd_from_lut(const ae_hdr_oe_lut_Param& lut, int32_t bv_size, int32_t oe_size, int32_t bv, int32_t oe_rt) {
    const int32_t nb = ae_points_in(bv_size, kLutPoints);
    const int32_t no = ae_points_in(oe_size, kLutPoints);
    if (nb == 0 || no == 0) return 0;
    const ae_table2d t = {lut.bv, nb, lut.oe, no, &lut.rt[0][0], static_cast<uint32_t>(no)};
    return ae_table2d_cols_first(&t, bv, oe_rt);
}

}  // namespace

void load_hdr_param_v6_s(ae_algo_data* instance) {
    ae_hdr_param_copy_v6_s& p = v6_s_state(instance)->algo.hdr.scene.param;
    const config::ae_group_Param& g = tuning(instance);
    const ae_hdr_Param& h = g.hdr;
    p.aihdr_en = h.aihdr_en;
    p.auto_detect_en = h.auto_detect_en;
    p.oe_prot_en = h.oe_prot_en;
    memcpy(p.oe_prot, h.oe_prot, sizeof p.oe_prot);
    p.link_mode = h.link_mode;
    p.exp_trans = h.exp_trans;
    p.se_evd_d2t_wt = h.se_evd_d2t_wt;
    p.edge_oe_wt = h.edge_oe_wt;
    p.min_fdy_en = h.min_fdy_en;
    p.min_fdy = h.min_fdy;
    memcpy(p.face_bv_tbl, g.face.fd_lce_maxgain, sizeof p.face_bv_tbl);
}

void aihdr_ev_select_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    ae_hdr_ai_v6_s& ai = a.hdr.scene.ai;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const int32_t bv = a.meter.real_bv;

    // 1. Over-exposure counts of the three histograms (none without raw statistics).
    static_assert(sizeof(uint32_t) * kBins * kHistCount <= 16384, "the histograms fit the stack");
    uint32_t hist[kHistCount][kBins];
    memset(hist, 0, sizeof hist);
    if (s->res.stat_raw) {
        for (int k = 0; k < kHistCount; ++k) memcpy(hist[k], s->res.stat_raw + kHistAt[k], sizeof hist[k]);
    } else {
        AE_LOG("[aihdr_ev_select_v6_s] error, no statistics\n");
    }
    const int32_t dgain = static_cast<int32_t>(a.cur.isp_gain);
    for (int k = 0; k < kHistCount; ++k) ai.oe_cnt[k] = aihdr_cal_oe_count(hist[k], dgain);
    ai.total[0] = a.flow.hist_total[kTotalY];
    ai.total[1] = a.flow.hist_total[kTotalEdge];
    const uint32_t total_arg = ai.total[0] == 0 ? AE_HIST_TOTAL_SUM : ai.total[0];

    // 2. Dark-to-target EV difference: the mean of the darkest share against the level by BV.
    ae_hist_sts_req_v6_s dark = {};
    dark.mode = 0;
    dark.type = 1;
    dark.frac = table_at(t.dt_frac, bv);
    cal_hist_sts_le_v6_s(&dark, hist[kHistY], kBins, total_arg);
    const int32_t level = table_at(t.dt_lvl, bv);
    ai.d2t_evd = dark.count >= t.dt_min_cnt ? abs(ae_log2_of(level) - ae_log2_of(dark.mean)) : 0;

    // 3. The brightest pixels and the OE ratios.
    ai.pcnt = table_at(t.ai_bt_pct, bv);
    ae_hist_sts_req_v6_s bright = {};
    bright.mode = 2;
    bright.type = 0;
    bright.ratio = ai.pcnt;
    cal_hist_sts_le_v6_s(&bright, hist[kHistY], kBins, total_arg);
    ai.bt_mean = bright.mean;
    if (bright.mean == 0) {
        // Nothing bright to measure: no ratios or table value of this frame either.
        memset(ai.oe_rt, 0, sizeof ai.oe_rt);
        ai.final_oe_rt = ai.se_evd_tbl = 0;
        ai.se_evd = 0;
    } else {
        ai.bt_ref = table_at(t.ai_bt_ref, 0);
        ai.bt_ref_sum = ae_sat_i32(int64_t{ai.bt_ref} + bright.mean);
        const uint32_t y = ai.oe_cnt[kHistY], c = ai.oe_cnt[kHistCen], e = ai.oe_cnt[kHistEdge];
        const uint32_t outside = y > c ? y - c : 0;
        ai.oe_rt[0] = oe_rate(y, ai.total[0]);
        ai.oe_rt[1] = oe_rate(c, ai.total[0]);
        ai.oe_rt[2] = oe_rate(outside, ai.total[0]);
        ai.oe_rt[3] = oe_rate(e, ai.total[1]);
        ai.final_oe_rt = ae_sat_i32(int64_t{ai.oe_rt[2]} * t.edge_oe_wt / 100 + 2 * int64_t{ai.oe_rt[1]});
        AE_LOG_IF(kLogHdr,
                  "[aihdr_cal_oe_ratio] oe_rt:%d/%d/%d/%d/%d, total_count:%d/%d, oe_count:%d/%d/%d/%d, edge_wt:%d\n",
                  ai.oe_rt[0], ai.oe_rt[1], ai.oe_rt[2], ai.oe_rt[3], ai.final_oe_rt, ai.total[0], ai.total[1], y, c,
                  outside, e, t.edge_oe_wt);

        // 4. The SE EV difference of the normal or the face tables, blended with the dark distance.
        const bool face = a.face_y.fy.meter_fdy != 0 && t.face_oe_en == 1;
        ai.se_evd_tbl = face ? se_evd_from_lut(t.face_lut, t.face_bv_size, t.face_oe_size, bv, ai.final_oe_rt)
                             : se_evd_from_lut(t.oe_lut, t.oe_bv_size, t.oe_oe_size, bv, ai.final_oe_rt);
        const int64_t w = t.se_evd_d2t_wt;
        ai.se_evd = ae_sat_i32((int64_t{ai.d2t_evd} * w + int64_t{ai.se_evd_tbl} * (kWeightUnity - w)) / kWeightUnity);
        AE_LOG_IF(kLogHdr, "[%s] bv:%d pcnt:%d oe_rt:%d, b2t_evd:%d se_evd_d2t_wt:%d final_b2t_evd:%d\n",
                  "aihdr_se_ev_sel", bv, ai.pcnt, ai.final_oe_rt, ai.se_evd_tbl, t.se_evd_d2t_wt, ai.se_evd);
    }

    // 5. Touch or face: the special target against the normal one.
    const ae_v6_s_target_state& tg = a.target;
    const int32_t fdy = a.face_y.fy.meter_fdy;
    const int32_t diff = ae_log2_of(tg.ft_cwr) - ae_log2_of(tg.final_cw);
    ai.min_fdy_evd = 0;
    if (a.meter.in.touch_active != 0) {
        ai.touch_evd = diff;
        ai.face_evd = 0;
    } else {
        ai.touch_evd = 0;
        ai.face_evd = diff;
        if (t.min_fdy_en == 1 && tg.ft_cwr != tg.final_cw) {
            ai.min_fdy_evd = ae_log2_of(t.min_fdy < 0 ? 0 : t.min_fdy) - ae_log2_of(fdy);
            if (ai.se_evd < ai.min_fdy_evd) ai.se_evd = ai.min_fdy_evd;
        }
    }

    // 6. The exposure differences of the capture. No host record of this interface carries a manual
    // LE/NE value or an NE/SE offset; the fixed NE/SE value is the debug property's.
    ai.le_ne_manual = 0;
    ai.ne_se_ofs = 0;
    ai.ne_se_fix = instance->props[AE_PROP_AIHDR_SE_RTO].current;
    ai.le_ne_evd = ai.le_ne_manual >= 1 ? ai.le_ne_manual : kLeNeDefault;
    ai.ne_se_evd = ai.ne_se_ofs != 0 ? ae_sat_i32(int64_t{ai.se_evd} + ai.ne_se_ofs)
                   : ai.ne_se_fix != 0 ? ai.ne_se_fix
                                       : ai.se_evd;
    ai.evbar_evd = ae_log2_of(tg.evc_cwr[1]) - ae_log2_of(tg.evc_cwr[0]);
    AE_LOG_IF(kLogHdr,
              "[%s] ver200225_1 le_ne_evdx1000/manual:%d/%d, ne_se_evdx1000/ofs/fix:%d/%d/%d, tch_nor_evdx1000:%d, "
              "fd_nor_evdx1000_prv:%d, evbar_evdx1024:%d, auto_det_hdr:%d, min_fdy_en/fdy/fdy_evd:%d/%d/%d\n",
              "aihdr_ev_select_v6_s", ai.le_ne_evd, ai.le_ne_manual, ai.ne_se_evd, ai.ne_se_ofs, ai.ne_se_fix,
              ai.touch_evd, ai.face_evd, ai.evbar_evd, a.hdr.scene.detect.decision, t.min_fdy_en, fdy,
              ai.min_fdy_evd);
}
