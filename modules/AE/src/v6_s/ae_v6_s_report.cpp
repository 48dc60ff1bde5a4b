// The AE information and EXIF records of a v6_s instance: copies of what the last frame left in
// the instance, its tuning record and its statistics, in the host's fixed layouts.
#include "ae_v6_s_report.h"

#include <string.h>

#include "ae_algo_interface.h"
#include "ae_init_v6_s.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_ratio_v7_0.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_v6_s_report_records.h"
#include "ae_version.h"

namespace {

constexpr uint32_t kReportLog = 0x800;       // byte 1, bit 0x8 of the log mask
constexpr uint32_t kExifHead0 = 0x000B0009;
constexpr uint32_t kExifHead1 = 6101;
constexpr uint32_t kFaceExifVersion = 0x60009;
constexpr int32_t kNearEv = 400;             // target and CWV within 0.4 EV

template <typename T>
T* address_in(const void* out, size_t at) {
    uint64_t word;
    memcpy(&word, static_cast<const uint8_t*>(out) + at, sizeof word);
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

bool stats_ready(const ae_v6_s_state* s) { return s->res.stat_raw && s->res.stat_block && s->res.stat_calc; }

uint32_t calc_u32(const ae_v6_s_state* s, size_t at) { return v6_s_load_u32(s->res.stat_calc, at); }

// A word of a tuning sub-record by its word index (the layouts name only what is read elsewhere).
template <typename Rec>
int32_t tuning_word(const Rec& rec, size_t word) {
    int32_t v = 0;
    if ((word + 1) * 4 <= sizeof rec) memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + word * 4, sizeof v);
    return v;
}

const config::ae_group_Param& tuning_of(const ae_v6_s_state* s) {
    static const config::ae_group_Param kNone{};
    return s->res.nvram ? *s->res.nvram : kNone;
}

uint32_t real_iso(const ae_v6_s_algo& a) {
    return cal_ev_ratio(1024, a.device.iso_base, a.cur.afe_gain, a.meter.isp_gain_out);
}

// |log2 target - log2 CWV| in thousandths; 0 without calculated statistics.
int32_t target_distance(const ae_v6_s_state* s) {
    if (!s->res.stat_calc) return 0;
    const int32_t d = ae_log2_at(nullptr, s->algo.target.final_cw) - ae_log2_at(nullptr, calc_u32(s, AE_V6_S_CALC_CWV));
    return d < 0 ? -d : d;
}

uint32_t hdr_ratio_pct(const uint32_t o[3], const uint32_t n[3]) {
    const uint64_t d = static_cast<uint64_t>(n[0]) * n[1];
    if (d == 0) return 100;
    return static_cast<uint32_t>((static_cast<uint64_t>(o[0]) * o[1] * 1000 + d / 2) / d / 10);
}

void fill_info_v1(const ae_v6_s_state* s, ae_info_v6_s* r) {
    const ae_v6_s_algo& a = s->algo;
    const config::ae_group_Param& t = tuning_of(s);
    r->info_word = static_cast<uint32_t>(a.flow.info_word);
    r->final_target = a.target.final_cw;
    const uint64_t exp_ns = static_cast<uint64_t>(a.cur.exp) * 1000;
    r->exp_lo = static_cast<uint32_t>(exp_ns);
    r->exp_hi = static_cast<uint32_t>(exp_ns >> 32);
    r->afe_gain = a.cur.afe_gain;
    r->isp_gain = a.meter.isp_gain_out;
    r->real_iso = real_iso(a);
    r->lv = a.meter.bv_x10 + 50;
    r->real_lv = a.meter.real_bv_x10 + 50;
    r->const800 = 800;
    r->ae_stable = a.flow.ae_stable;
    r->touch_active = a.meter.in.touch_active;
    r->delta_idx = a.smooth.work.hist[0];
    r->finer_base = a.pline.finer_base;
    for (uint32_t i = 0; i < AE_V6_S_HIST_BINS; ++i) {
        r->hist_y[i] = v6_s_load_u32(s->res.stat_raw, AE_V6_S_RAW_HIST_Y + 4 * i);
    }
    r->avg_y = calc_u32(s, AE_V6_S_CALC_AVG_Y);
    r->cwv = calc_u32(s, AE_V6_S_CALC_CWV);
    r->idx = a.pline.out_idx;
    r->idx_f = a.pline.out_idx_f;
    r->pline_changed = a.pline.changed != 0 ? 1 : 0;
    r->req_num = a.flow.req_num;
    r->frame_key = a.flow.frame_key;
    r->ev_comp = a.evc.ev_comp / 10;
    r->fd_stable = a.face.stable;
    r->fd_count = a.meter.in.face_num;
    r->fd_param_1651 = tuning_word(t.face, 1651);
    r->at_idx_max = a.pline.out_idx == a.pline.idx_max ? 1 : 0;
    r->fd_en = t.flow.face_en;
    r->fd_state_byte = static_cast<uint8_t>(a.face.fd_state);
    r->fd_param_1652 = tuning_word(t.face, 1652);
    r->fd_param_1677 = tuning_word(t.face, 1677);
    r->fd_param_1653 = tuning_word(t.face, 1653);
    r->fd_param_state = tuning_word(t.face, a.face.fd_state != 0 ? 1655 : 1654);
    r->fd_param_1656 = tuning_word(t.face, 1656);
    // The statistics window: first column, first row, last column, last row.
    const uint32_t w[4] = {calc_u32(s, AE_V6_S_CALC_WIN), calc_u32(s, AE_V6_S_CALC_WIN + 4),
                           calc_u32(s, AE_V6_S_CALC_WIN + 8), calc_u32(s, AE_V6_S_CALC_WIN + 12)};
    r->stat_win[0] = static_cast<int32_t>(w[0]);
    r->stat_win[1] = static_cast<int32_t>(w[2]);
    r->stat_win[2] = static_cast<int32_t>(w[1]);
    r->stat_win[3] = static_cast<int32_t>(w[3]);
    AE_LOG_IF(kReportLog, "[get_ae_info_v6_s] Exp:%lld, Afe:%d, Isp:%d, ISO:%d, LV:%d/%d, DeltaIdx:%d, Idx:%d\n",
              static_cast<long long>(exp_ns), r->afe_gain, r->isp_gain, r->real_iso, r->lv, r->real_lv, r->delta_idx,
              r->idx);
}

void fill_info_v2(const ae_v6_s_state* s, ae_info_v2_v6_s* r) {
    const ae_v6_s_algo& a = s->algo;
    r->soft_stable = a.meter.soft_stable;
    for (int k = 0; k < 3; ++k) r->hdr_rto[k] = static_cast<int32_t>(hdr_ratio_pct(a.hdr.exp[k], a.hdr.exp[k + 1]));
    const int32_t dist = target_distance(s);
    r->deflk_word = dist > kNearEv ? -1 : 0;
    for (int k = 0; k < 4; ++k) {
        r->exp_pair[k][0] = a.hdr.exp[k][0];
        r->exp_pair[k][1] = a.hdr.exp[k][1];
    }
    r->target_near = s->res.stat_calc && dist <= kNearEv ? 1 : 0;
    r->nits = a.meter.nits;
    r->linear_cwv = s->res.stat_calc ? calc_u32(s, AE_V6_S_CALC_LINEAR_CWV) : 0;
    if (s->res.nvram) {
        const uint64_t at = reinterpret_cast<uintptr_t>(&s->res.nvram->rsv) + 7 * 4;
        r->seam_para_lo = static_cast<uint32_t>(at);
        r->seam_para_hi = static_cast<uint32_t>(at >> 32);
    }
    AE_LOG_IF(kReportLog,
              "[get_ae_info_v2] soft_stb:%d, pure_cwr:%d, ori_dr:%d, rt_le_me/me_se/se_vse:%d/%d/%d, flicker_en:%d, "
              "de_flk:%d/%d/%d, seamless_res:%d, dr_ra:%d, cg_stat:%d\n",
              r->soft_stable, r->pure_cwr, r->ori_dr, r->hdr_rto[0], r->hdr_rto[1], r->hdr_rto[2], r->flicker_en,
              r->deflk_word, r->deflk_state, dist, r->seamless_res, 0, r->target_near);
}

// The EXIF entries whose source is named one by one.
struct exif_source {
    uint16_t entry;
    int32_t (*value)(const ae_v6_s_state* s);
};

#define EXIF_ENTRY(n, expr) {n, [](const ae_v6_s_state* s) -> int32_t { const ae_v6_s_algo& a = s->algo; (void)a; return static_cast<int32_t>(expr); }}
const exif_source kExif[] = {
    EXIF_ENTRY(3, a.flow.nvram_idx),
    EXIF_ENTRY(15, tuning_of(s).hw.ver[0]),
    EXIF_ENTRY(16, tuning_of(s).hist.ver[0]),
    EXIF_ENTRY(17, tuning_of(s).flow.ver[0]),
    EXIF_ENTRY(18, tuning_of(s).meter.ver[0]),
    EXIF_ENTRY(19, tuning_of(s).face.ver[0]),
    EXIF_ENTRY(20, tuning_of(s).smooth.ver[0]),
    EXIF_ENTRY(21, tuning_of(s).hdr.ver[0]),
    EXIF_ENTRY(22, tuning_of(s).sync.ver[0]),
    EXIF_ENTRY(26, a.flow.finer_gain_exp),
    EXIF_ENTRY(27, a.pline.out_idx),
    EXIF_ENTRY(28, a.pline.out_idx_f),
    EXIF_ENTRY(29, a.cur.exp),
    EXIF_ENTRY(30, a.cur.afe_gain),
    EXIF_ENTRY(31, a.meter.isp_gain_out),
    EXIF_ENTRY(32, real_iso(a)),
    EXIF_ENTRY(33, a.flow.fps_max),
    EXIF_ENTRY(42, a.flow.finer_gain),
    EXIF_ENTRY(43, a.pline.finer_base),
    EXIF_ENTRY(44, a.pline.idx_min),
    EXIF_ENTRY(45, a.pline.idx_max),
    EXIF_ENTRY(46, a.pline.idx_f_min),
    EXIF_ENTRY(47, a.pline.idx_f_max),
    EXIF_ENTRY(48, a.pline.bv_max),
    EXIF_ENTRY(49, a.pline.bv_min),
    EXIF_ENTRY(50, calc_u32(s, AE_V6_S_CALC_WIN)),
    EXIF_ENTRY(51, calc_u32(s, AE_V6_S_CALC_WIN + 4)),
    EXIF_ENTRY(52, calc_u32(s, AE_V6_S_CALC_WIN + 8)),
    EXIF_ENTRY(53, calc_u32(s, AE_V6_S_CALC_WIN + 12)),
    EXIF_ENTRY(54, a.meter.frac),
    EXIF_ENTRY(55, a.smooth.work.hist[0]),
    EXIF_ENTRY(56, a.meter.conv_reason),
    EXIF_ENTRY(57, a.flow.real_iso_mode),
    EXIF_ENTRY(61, a.meter.real_bv_x10),
    EXIF_ENTRY(62, a.meter.real_bv),
    EXIF_ENTRY(63, tuning_of(s).flow.bv_offset),
    EXIF_ENTRY(64, a.flow.finer_gain_exp),
    EXIF_ENTRY(65, a.evc.ev_comp),
    EXIF_ENTRY(67, a.flow.flicker_mode),
    EXIF_ENTRY(68, a.flow.flicker_auto),
    EXIF_ENTRY(69, a.flow.info_word),
    EXIF_ENTRY(70, a.device.min_gain),
    EXIF_ENTRY(71, a.device.max_gain),
    EXIF_ENTRY(72, a.device.iso_base),
    EXIF_ENTRY(74, a.device.exp_unit),
    EXIF_ENTRY(75, a.device.rest[2]),   // device-block word at byte 40
    EXIF_ENTRY(76, a.device.rest[5]),   // ... and at byte 52
    EXIF_ENTRY(77, a.flow.ae_state),
    EXIF_ENTRY(78, 1),
    EXIF_ENTRY(79, a.flow.calc),
    EXIF_ENTRY(80, a.flow.cycle_cnt),
    EXIF_ENTRY(82, a.flow.limiter),
    EXIF_ENTRY(83, a.meter.stat_delay),
    EXIF_ENTRY(84, a.flow.slow),
    EXIF_ENTRY(85, a.flow.limiter),
    EXIF_ENTRY(86, a.flow.main_state),
    EXIF_ENTRY(87, a.flow.sub_state),
    EXIF_ENTRY(88, a.meter.stat_frame),
    EXIF_ENTRY(89, 0),
    // Metering: the target and probability state, the statistics, the luminances.
    EXIF_ENTRY(213, a.target.dark_ref),
    EXIF_ENTRY(214, a.target.max_diff),
    EXIF_ENTRY(215, a.target.max_mag),
    EXIF_ENTRY(216, a.target.abl_diff),
    EXIF_ENTRY(217, a.target.abl_diff_prob),
    EXIF_ENTRY(218, a.target.abl_bv_prob),
    EXIF_ENTRY(219, a.target.abl_p),
    EXIF_ENTRY(220, a.target.abl_weight),
    EXIF_ENTRY(221, a.target.coe_outer),
    EXIF_ENTRY(222, a.target.coe_inner),
    EXIF_ENTRY(223, a.target.coe_diff),
    EXIF_ENTRY(224, a.target.hs_flat_low),
    EXIF_ENTRY(225, a.target.hs_flat_high),
    EXIF_ENTRY(226, a.target.ltm_oe_ratio),
    EXIF_ENTRY(227, a.target.exp_cwr),
    EXIF_ENTRY(228, a.target.face_cwr),
    EXIF_ENTRY(229, a.target.normal_target),
    EXIF_ENTRY(230, a.target.gs_cwv),
    EXIF_ENTRY(231, a.target.org_cwv),
    EXIF_ENTRY(232, a.target.green_cnt),
    EXIF_ENTRY(350, calc_u32(s, AE_V6_S_CALC_CWV)),
    EXIF_ENTRY(351, calc_u32(s, AE_V6_S_CALC_AVG_Y)),
    EXIF_ENTRY(356, a.target.final_cw),
    // Face metering.
    EXIF_ENTRY(386, a.face.fd_state),
    EXIF_ENTRY(387, a.face.face_case),
    EXIF_ENTRY(388, a.face_y.fdy_sel),
    EXIF_ENTRY(389, a.face.stable),
    EXIF_ENTRY(390, a.face.lock),
    EXIF_ENTRY(391, a.face.found_cnt),
    EXIF_ENTRY(402, a.face_y.fdy_sel),
    EXIF_ENTRY(403, calc_u32(s, AE_V6_S_CALC_CWV)),
    // Stability and the HDR exposures (long, middle, short) and ratios (in reverse order).
    EXIF_ENTRY(976, a.flow.ae_stable),
    EXIF_ENTRY(977, a.hdr.exp[0][0]), EXIF_ENTRY(978, a.hdr.exp[0][1]), EXIF_ENTRY(979, a.hdr.exp[0][2]),
    EXIF_ENTRY(980, a.hdr.exp[1][0]), EXIF_ENTRY(981, a.hdr.exp[1][1]), EXIF_ENTRY(982, a.hdr.exp[1][2]),
    EXIF_ENTRY(983, a.hdr.exp[2][0]), EXIF_ENTRY(984, a.hdr.exp[2][1]), EXIF_ENTRY(985, a.hdr.exp[2][2]),
    EXIF_ENTRY(986, a.hdr.ratio[3]), EXIF_ENTRY(987, a.hdr.ratio[2]), EXIF_ENTRY(988, a.hdr.ratio[1]),
    EXIF_ENTRY(989, a.hdr.ratio[0]),
    EXIF_ENTRY(990, a.hdr.mvhdr),
    EXIF_ENTRY(991, a.hdr.stable[0]),
    EXIF_ENTRY(992, a.hdr.stable[1]),
};
#undef EXIF_ENTRY

void put(ae_exif_info_v6_s* t, uint32_t n, uint32_t v) {
    t->entry[n].tag = AE_V6_S_EXIF_TAG(n);
    t->entry[n].value = v;
}

void fill_exif_info(const ae_v6_s_state* s, ae_exif_info_v6_s* t) {
    memset(&t->entry[3], 0, sizeof *t - 3 * sizeof t->entry[0]);
    put(t, 0, kExifHead0);
    put(t, 1, kExifHead1);
    put(t, 2, AE_V6_S_ALGO_VERSION);
    for (const exif_source& e : kExif) put(t, e.entry, static_cast<uint32_t>(e.value(s)));
    AE_LOG_IF(kReportLog,
              "[get_ae_exif_info] AE_TAG_PRV_INDEX:%d, AE_TAG_PRV_INDEXF:%d, AE_TAG_CWV:%d, "
              "AE_TAG_CWV_FINAL_TARGET:%d, AE_TAG_FACE_Y:%d\n",
              t->entry[27].value, t->entry[28].value, t->entry[350].value, t->entry[356].value, t->entry[388].value);
}

void pack24(uint8_t* out, const uint8_t* raw, size_t at) {
    for (uint32_t i = 0; i < AE_V6_S_HIST_BINS; ++i) {
        const uint32_t v = v6_s_load_u32(raw, at + 4 * i);
        out[3 * i] = static_cast<uint8_t>(v);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
    }
}

void pack16(uint16_t* out, const uint8_t* block, size_t at, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(v6_s_load_u32(block, at + 4 * i));
}

void fill_exif_data(const ae_v6_s_state* s, ae_exif_data_v6_s* d) {
    d->version = AE_V6_S_EXIF_DATA_VERSION;
    d->size = sizeof *d;
    const uint8_t* b = s->res.stat_block;
    pack16(d->block5, b, AE_V6_S_BLOCK_5X5, 25);
    pack16(d->block5_se, b, AE_V6_S_BLOCK_5X5_SE, 25);
    const size_t tables[5] = {AE_V6_S_BLOCK_15X15, AE_V6_S_BLOCK_15X15_SE, AE_V6_S_BLOCK_15X15_3,
                              AE_V6_S_BLOCK_15X15_4, AE_V6_S_BLOCK_15X15_5};
    for (int k = 0; k < 5; ++k) pack16(d->block15[k], b, tables[k], 225);
    pack24(d->hist_cen_y, s->res.stat_raw, AE_V6_S_RAW_HIST_CEN_Y);
    pack24(d->hist_y, s->res.stat_raw, AE_V6_S_RAW_HIST_Y);
    pack24(d->hist_mix, s->res.stat_raw, AE_V6_S_RAW_HIST_MIX);
    AE_LOG_IF(kReportLog, "[get_ae_exif_data] ae table ver:%d, size:%d, fd_exif_ver:%d\n", d->version, d->size,
              kFaceExifVersion);
}

}  // namespace

int get_ae_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size, uint32_t version) {
    (void)out_size;  // the control has checked it
    if (version == AE_V6_S_INFO_V2) {
        ae_info_v2_v6_s* r = nullptr;
        if (out) {
            ae_algo_item item;
            memcpy(&item, out, sizeof item);
            if (item.size >= sizeof(ae_info_v2_v6_s)) r = static_cast<ae_info_v2_v6_s*>(item.data);
        }
        if (!r || !state) {
            AE_LOG("[get_ae_info_v6_s] AE info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(r),
                   ae_log_ptr32(state));
            return 0;
        }
        fill_info_v2(state, r);
        return 1;
    }
    ae_info_v6_s* r = out ? address_in<ae_info_v6_s>(out, 0) : nullptr;
    if (!r || !state) {
        AE_LOG("[get_ae_info_v6_s] AE info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(r),
               ae_log_ptr32(state));
        return 0;
    }
    if (!stats_ready(state)) {
        AE_LOG("[get_ae_info_v6_s] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
               ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
               ae_log_ptr32(state->res.stat_calc));
        return 1;  // before the first frame: nothing to report yet
    }
    fill_info_v1(state, r);
    return 1;
}

int get_ae_exif_info_v6_s(const ae_v6_s_state* state, void* out, uint32_t out_size) {
    (void)out_size;
    ae_exif_info_v6_s* info = out ? address_in<ae_exif_info_v6_s>(out, 0) : nullptr;
    ae_exif_data_v6_s* data = out ? address_in<ae_exif_data_v6_s>(out, 8) : nullptr;
    int result = 1;
    if (info) {
        if (!state) {
            AE_LOG("[get_ae_exif_info] Debug info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(info), 0u);
            result = 0;
        } else if (!stats_ready(state)) {
            AE_LOG("[get_ae_exif_info] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
                   ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
                   ae_log_ptr32(state->res.stat_calc));
        } else {
            fill_exif_info(state, info);
        }
    }
    if (data) {
        if (!state) {
            AE_LOG("[get_ae_exif_data] Debug data buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(data), 0u);
            result = 0;
        } else if (!stats_ready(state)) {
            AE_LOG("[get_ae_exif_data] AE stat buff invalid, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
                   ae_log_ptr32(state->res.stat_raw), ae_log_ptr32(state->res.stat_block),
                   ae_log_ptr32(state->res.stat_calc));
        } else {
            fill_exif_data(state, data);
        }
    }
    return result;
}

void* get_sync_exif_info_v6_s(void* first, void* second) {
    (void)second;
    return first;
}
