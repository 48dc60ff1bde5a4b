// The face link threshold of a v6_s frame: the face link tables of the face target read at the
// dynamic range between the face and the brightest blocks of the sorted block statistics, and the
// face's size factor.
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;
constexpr int32_t kBlocks = 225;
constexpr int32_t kBrightest = 22;      // blocks of the bright tone
constexpr uint32_t kPlainMax = 4094;    // a block above it has clipped: its extended value stands in
constexpr uint32_t kExtendedScale = 16; // the short exposure's scale to the long one
constexpr int32_t kMinY = 160;

}  // namespace

void v6_s_sorted_oe(const ae_algo_data* instance, int32_t skip, int32_t pct, ae_v6_s_sorted_oe* out) {
    const ae_v6_s_state* s = v6_s_state(instance);
    const config::ae_group_Param* tune = s->res.nvram;
    const uint8_t* block = s->res.stat_block;
    *out = {};
    if (!block) return;
    const bool replace = !(tune && tune->face.pure_le_en == 1);
    // Sorted ascending: the brightest block is the last. A clipped block reads as its extended value:
    // the short-exposure block at the same rank, x16.
    auto value = [&](int32_t rank, bool extend) {
        const uint32_t v = v6_s_load_u32(block, AE_V6_S_BLOCK_SORTED + 4u * static_cast<uint32_t>(rank));
        if (!extend || v <= kPlainMax) return static_cast<uint64_t>(v);
        return static_cast<uint64_t>(v6_s_load_u32(block, AE_V6_S_BLOCK_SORTED_SE + 4u * static_cast<uint32_t>(rank))) *
               kExtendedScale;
    };
    uint64_t bt = 0, bt_ext = 0;
    for (int32_t k = 0; k < kBrightest; ++k) {
        bt += value(kBlocks - 1 - k, replace);
        bt_ext += value(kBlocks - 1 - k, true);
    }
    out->bt_sum = bt;
    out->bt_y = ae_sat_i32(static_cast<int64_t>((bt + kBrightest / 2) / kBrightest));
    out->bt_y_ext = ae_sat_i32(static_cast<int64_t>((bt_ext + kBrightest / 2) / kBrightest));
    // Skip the brightest e, average the next n; an empty selection gives 0.
    const int64_t e = skip >= 100 ? kBlocks : skip <= 0 ? 0 : static_cast<int64_t>(skip) * kBlocks / 100;
    int64_t n = skip >= 100 || pct <= 0 ? 0 : static_cast<int64_t>(pct) * kBlocks / 100;
    if (n > kBlocks - e) n = kBlocks - e;
    out->skip_cnt = static_cast<int32_t>(e);
    out->cnt = static_cast<int32_t>(n);
    uint64_t sum = 0, plain = 0;
    for (int64_t k = 0; k < n; ++k) {
        const int32_t rank = static_cast<int32_t>(kBlocks - 1 - e - k);
        sum += value(rank, replace);
        plain += value(rank, false);
    }
    if (n > 0) {
        out->oe_y = ae_sat_i32(static_cast<int64_t>((sum + static_cast<uint64_t>(n) / 2) / static_cast<uint64_t>(n)));
        out->oe_y_plain = ae_sat_i32(static_cast<int64_t>((plain + static_cast<uint64_t>(n) / 2) / static_cast<uint64_t>(n)));
    }
}

int32_t fd_link_targ_v6_s(ae_algo_data* instance, int32_t y) {
    ae_v6_s_state* s = v6_s_state(instance);
    const config::ae_group_Param* tune = s->res.nvram;
    if (!tune) return 0;
    const ae_face_Param& t = tune->face;
    ae_v6_s_target_state& ts = s->algo.target;
    ae_v6_s_face_link& fl = ts.fd_link;
    ae_face_link_state& lk = fl.fig;
    const int32_t bv = s->algo.meter.real_bv;
    const int32_t p = v6_s_night_prob(instance);
    face_block_oe_pct(t.link, t.link_night, bv, p, &lk.oe_skip, &lk.oe_pct);
    ae_v6_s_sorted_oe oe;
    v6_s_sorted_oe(instance, lk.oe_skip, lk.oe_pct, &oe);
    lk.bt_y = oe.bt_y;
    lk.oe_y = oe.oe_y;
    AE_LOG_IF(AE_LOG_FACE,
              "[get_fd_link_tar_oe] bv:%d, ns_p:%d, oe_skip_pcnt:%d, oe_pcnt:%d, oe_skip_cnt:%d, oe_cnt:%d, "
              "fp_oe_sys_y:%d, OE_X_SYS_Y:%d\n",
              bv, p, lk.oe_skip, lk.oe_pct, oe.skip_cnt, oe.cnt, oe.oe_y_plain, oe.oe_y);
    lk.fb_y = y;
    lk.dr = 0;
    if (t.floating_dr == 1) {
        if (oe.oe_y != 0 && y != 0) lk.dr = face_dr(instance->log2_table, oe.oe_y, y);
    } else if (oe.bt_sum >= static_cast<uint64_t>(kBrightest / 2) && y != 0) {
        lk.dr = face_dr(instance->log2_table, oe.bt_y, y);
    }
    AE_LOG_IF(AE_LOG_FACE, "[fd_link_targ_v6_s] bFloatingDR:%d, DR:%d, OEY:%d, FDY:%d, DR_MIN_Y:%d\n", t.floating_dr,
              lk.dr, oe.oe_y, y, kMinY);
    const ae_face_thd3 v = face_link_thresholds(t, bv, p, &lk);
    AE_LOG_IF(AE_LOG_FACE, "[get_fd_link_tar] BV:%d, DR:%d, fp_fd_oe_th:%d, fp_fd_tar:%d, fp_fd_tar_min:%d\n", bv, lk.dr,
              v.oe, v.face, v.min);
    if (p > 0) {
        AE_LOG_IF(AE_LOG_FACE, "[get_fd_link_tar] Night NS_Prob:%d, fp_fd_oe_th:%d, fp_fd_tar:%d, fp_fd_tar_min:%d\n ",
                  p, v.oe, v.face, v.min);
    }
    lk.thd_before = face_oe_corrected(v, oe.oe_y, &lk.corr_thd);
    const int32_t fd_dr = s->algo.face_y.fy.fd_dr;
    lk.fddr_ratio = t.fd_rbt_upd_en == 1 ? face_lut16(t.link_fddr, fd_dr) : kUnity;
    lk.thd_after = ae_sat_i32((static_cast<int64_t>(lk.fddr_ratio) * lk.thd_before + 512) >> 10);
    AE_LOG_IF(AE_LOG_FACE,
              "[fd_link_targ_v6_s]  en:%d, fdlink-pure_fbt:%d, fdlinktar:%d, fd_oe_tar:%d, fd_th:%d, fd_min_th:%d, "
              "fddr:%d, fddr_ra:%d\n",
              t.fd_rbt_upd_en, lk.thd_before, lk.thd_after, v.oe, v.face, v.min, fd_dr, lk.fddr_ratio);
    // The size factor; on this platform the word at 13256 switches its accumulation.
    const int32_t size_ratio = s->algo.face.target.size_ratio;
    const int32_t sz = face_lut16(t.link_size, size_ratio);
    fl.sz_ra = t.aifa_en != 0 ? ae_sat_i32((static_cast<int64_t>(fl.sz_ra) * sz) >> 10) : sz;
    AE_LOG_IF(AE_LOG_FACE, "[fd_link_targ_v6_s]  fdlinktar:%d, fdsize:%d, sz_ra:%d\n", lk.thd_after, size_ratio,
              fl.sz_ra);
    return lk.thd_after;
}
