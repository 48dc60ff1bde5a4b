// The AE information record: copies of the state the last frame left, and a few conversions.
#include "ae_info_v7_0.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "ae_converge_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_pline.h"
#include "ae_ratio.h"
#include "ae_wide_arith.h"

#define AE_LOG_AE_INFO 0x800u  // the AE information and EXIF lines

namespace {

constexpr int32_t kLumaMax = AE_STAT_Y_MAX;
constexpr int32_t kConvergedEv = 400;   // within 0.4 EV of the target: converged for the host
constexpr size_t kFlkSrcSelOffset = 392;  // flicker source selection word of the flow tuning
constexpr size_t kSeamParaOffset = 28;    // seamless-switch words of the reserved tuning

// A face luminance brought to the EV compensation in force: x 2^(ev_comp / 1000), 12-bit.
int32_t face_luma(int32_t y, int32_t ev_comp) {
    // The host's compensation may be INT32_MIN, whose negation does not fit.
    const int32_t v = cal_exp2_gain(y, 0, ae_sat_i32(-static_cast<int64_t>(ev_comp)), 1000);
    return v < 0 ? 0 : (v > kLumaMax ? kLumaMax : v);
}

int32_t tuning_word(const void* record, size_t offset) {
    int32_t v;
    memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// The applied EV compensation: ev_comp while the index is the host's own, else what the clamped
// table index leaves of it.
int32_t applied_ev_comp(const ae_algo_data* instance) {
    const ae_v7_0_evc_state& e = v7_0_state(instance)->common.evc;
    if (e.cur.ev_idx == e.cur.ev_ext) return e.ev_comp;
    // Both come from the host and the table may be anything: the difference is taken in 64 bits
    // and held to the i32 range.
    const int64_t d =
        static_cast<int64_t>(e.cur.ev_idx) - clamp_pline_idx_v7_0(&v7_0_state(instance)->flow.body.pline, e.cur.ev_ext);
    return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d));
}

}  // namespace

void get_ae_info(ae_info_record* info, const ae_algo_data* instance) { get_ae_info_v7(info, instance, nullptr); }

void get_ae_info_v7(ae_info_record* info, const ae_algo_data* instance, const ae_info_policy* p) {
    if (info == nullptr) return;
    if (instance == nullptr) {
        AE_LOG("[get_ae_info] AE info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(info), 0u);
        return;
    }
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_v7_0_evc_state& e = s.common.evc;
    const ae_v7_0_metering& m = s.metering;
    const ae_v7_0_target_link& tg = s.nb.target;
    info->req = instance->req_num;
    info->mag = instance->frame_key;
    info->ev = e.cur.ev_ext;
    info->ev_real = e.real.ev_ext;
    info->ev_normal = e.normal.ev_ext;
    info->ev_comp_applied = applied_ev_comp(instance);
    info->ev_comp = e.ev_comp;
    if (s.links.aao_stat == nullptr || s.links.aaho_stat == nullptr) {
        AE_LOG("[get_ae_info][%d] AE stat buff invalid,aao:0x%08x,aaho:0x%08x,platform:%d,req:%d,mag:%d,"
               "ev_idx:%d/%d/%d,ev_comp:%d/%d\n",
               static_cast<int>(instance->sensor_id), ae_log_ptr32(s.links.aao_stat), ae_log_ptr32(s.links.aaho_stat),
               instance->platform_id, info->req, info->mag, info->ev, info->ev_real, info->ev_normal,
               info->ev_comp_applied, info->ev_comp);
        return;
    }
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    const bool restored = check_evc_restore_v7_0(instance) != 0;
    const bool replay = m.check.dump_frame != 0;
    const int32_t ev_comp = e.ev_comp;

    info->cwv = static_cast<int32_t>(m.stat.cwv_y);
    info->avg = static_cast<int32_t>(m.stat.avg_y);
    info->cwr = static_cast<int32_t>(tg.cwr);
    info->delta_ev = s.common.vsync.calc != 0 ? s.smooth.delta : 0;
    info->bv_x10 = m.bv.real_x10;
    info->lv = m.bv.bv_x10_p50;
    info->lv_real = m.bv.real_x10 + 50;
    info->stat_rto = 0;
    info->algo_rto = 0;
    info->stable[0] = s.common.stable.is_stable;
    info->stable[1] = s.common.stable.stable_pair;
    // The metering result's second CWR: the AE exposure CWR the frame target decided, where the
    // "[AE_ALGO]" line and the EXIF block read it.
    info->cwr2 = s.meter.frame.exp_cwr;
    info->dr = p ? p->dr(instance) : tg.dr;
    info->reach_bound = p ? p->reach_bound(instance) : is_pline_idx_at_bound_v7_0(instance);
    info->subsample = replay ? 0 : s.common.vsync.sub;
    info->touch = s.touch.touch;
    info->face = t->flow.face_en;
    info->face_y = face_luma(tg.face.y, ev_comp);
    info->face_cwr = s.meter.frame.face_target;
    info->fd_state = s.face_track.fd_state;
    memset(info->face_words, 0, sizeof info->face_words);
    info->face_words[1] = t->face.lock_max_cnt;
    info->face_words[2] = t->face.smooth_return_frm;
    info->face_words[3] = s.meter.base_target;
    info->face_words[4] = tg.face.y;
    info->face_words[5] = t->face.fd_rbcnt_th;
    info->face_words[6] = t->face.ot_timeout_lock;
    info->face_words[7] = s.face_track.fd_state == 0 ? t->face.trust_cnt_fdin : t->face.trust_cnt_fdcon;
    info->face_link = t->face.contrast_link_en;
    info->face_link_cwr = s.meter.frame.face_cwr;
    info->face_link_max_gain = s.meter.frame.max_gain;
    info->nits = m.bv.nits;
    info->nits2 = 0;
    memset(info->stg_hdr, 0, sizeof info->stg_hdr);
    info->stg_hdr[5] = s.nb.hdr.detect.decision;  // byte 172: the automatic HDR decision
    // The ratios between the result's exposures in their order from NE (each to the next valid
    // one); 1000 where fewer exposures follow.
    int32_t pair_rt[3] = {1000, 1000, 1000};
    const ae_exp_ratio_info& rto = s.flow.body.result.ratio;
    for (uint32_t i = AE_EXP_IDX_NE, k = 0; i < AE_EXP_ENTRY_MAX && k < 3; ++i) {
        if (rto.entry[i].valid) pair_rt[k++] = static_cast<int32_t>(rto.entry[i].ratio);
    }
    info->rt_le_me = pair_rt[0] / 10;
    info->rt_me_se = pair_rt[1] / 10;
    info->rt_se_vse = pair_rt[2] / 10;
    info->flicker_en = tg.deflicker;
    const int32_t log_cwr = ae_log2_at(instance->log2_table, info->cwr);
    const int32_t log_cwv = ae_log2_at(instance->log2_table, info->cwv);
    info->cg_stat = abs(log_cwr - log_cwv) <= kConvergedEv ? 1 : 0;
    info->dr_ra = info->cg_stat == 1 ? tg.dr : -1;
    const int32_t de_flk_trig = tg.deflicker;
    const int32_t de_flk_state = s.hdr.flk_state;
    info->de_flk = (de_flk_trig != 0 || de_flk_state != 0) ? 1 : 0;
    info->seamless_res = s.nb.hdr.seamless_res;
    const uint32_t exp_entry[4] = {0, 1, 2, 4};  // le, me, se, vse
    for (uint32_t k = 0; k < 4; ++k) {
        const ae_exp_setting_entry& x = s.flow.body.result.entry[exp_entry[k]];
        info->exp[k].exp_ns_lo = static_cast<uint32_t>(x.exp.exp);
        info->exp[k].iso = x.exp.iso;
    }
    memcpy(info->seam_para, reinterpret_cast<const uint8_t*>(&t->rsv) + kSeamParaOffset, sizeof info->seam_para);
    const int32_t stg = s.hdr.stg_valid_exp;
    info->cur_exp_num = (stg == 2 || stg == 3) ? stg : (s.common.target_mode == 7 ? 2 : 1);
    info->seam_para[(300 - 240) / 4] = s.hdr.valid_exp_num;
    info->seam_para[(320 - 240) / 4] = info->cur_exp_num;
    info->avg2 = restored ? e.win_le_avg : info->avg;
    info->bv = m.bv.real_x1000;
    info->cache = replay ? 0 : s.stat.cache.hit;
    // The face tone data of the first three faces: stored V (words 0..15), L (16..31), H (32..47).
    const int32_t* tone = tg.face_pipe.tone;
    for (int i = 0; i < 3; ++i) {
        info->fdy_v[i] = face_luma(tone[i], ev_comp);
        info->fdy_hv[i] = face_luma(tone[32 + i], ev_comp);
        info->fdy_lv[i] = face_luma(tone[16 + i], ev_comp);
    }
    info->delta_ev2 = s.smooth.delta;
    info->flk_src_sel = tuning_word(&t->flowft, kFlkSrcSelOffset);
    info->frame_avg = restored ? e.frame_le_avg : static_cast<int32_t>(m.bin.avg_y);
    // The first two targets of the target state, as the reports list them: the main target and the
    // histogram-stretch target.
    info->target_words[0] = s.nb.target.own.info.t_mt;
    info->target_words[1] = s.nb.target.own.info.t_hs;

    const int id = static_cast<int>(instance->sensor_id);
    if (p) {
        p->extra(info, instance);
        AE_LOG_IF(AE_LOG_AE_INFO,
                  "[get_ae_info][%d]req:%d,mag:%d,cwv:%d,avg:%d/%d,cwr:%d/%d,ev:%d/%d/%d,ev_comp:%d,delta_ev:%d/%d,"
                  "bv:%d/%d,lv:%d/%d,cache:%d,subsample:%d,stat_rto:%d,algo_rto:%d,stable:%d/%d,dr:%d,reach_bound:%d,"
                  "hdr_det:%d\n",
                  id, info->req, info->mag, info->cwv, info->avg, info->avg2, info->cwr, info->cwr2, info->ev,
                  info->ev_real, info->ev_normal, info->ev_comp_applied, info->delta_ev, info->delta_ev2, info->bv,
                  info->bv_x10, info->lv, info->lv_real, info->cache, info->subsample, info->stat_rto, info->algo_rto,
                  info->stable[0], info->stable[1], info->dr, info->reach_bound, info->stg_hdr[5]);
    } else {
        AE_LOG_IF(AE_LOG_AE_INFO,
                  "[get_ae_info][%d]req:%d,mag:%d,cwv:%d,avg:%d/%d,cwr:%d/%d,ev:%d/%d/%d,ev_comp:%d,delta_ev:%d/%d,"
                  "bv:%d/%d,lv:%d/%d,cache:%d,subsample:%d,stat_rto:%d,algo_rto:%d,stable:%d/%d,dr:%d,reach_bound:%d\n",
                  id, info->req, info->mag, info->cwv, info->avg, info->avg2, info->cwr, info->cwr2, info->ev,
                  info->ev_real, info->ev_normal, info->ev_comp_applied, info->delta_ev, info->delta_ev2, info->bv,
                  info->bv_x10, info->lv, info->lv_real, info->cache, info->subsample, info->stat_rto, info->algo_rto,
                  info->stable[0], info->stable[1], info->dr, info->reach_bound);
    }
    AE_LOG_IF(AE_LOG_AE_INFO,
              "[get_ae_info][%d]req:%d,mag:%d,touch:%d,face:%d,face_y:%d,face_cwr:%d,face_link:%d,face_link_cwr:%d,"
              "face_link_max_gain:%d,fdy_v:%d/%d/%d,fdy_hv:%d/%d/%d,fdy_lv:%d/%d/%d\n",
              id, info->req, info->mag, info->touch, info->face, info->face_y, info->face_cwr, info->face_link,
              info->face_link_cwr, info->face_link_max_gain, info->fdy_v[0], info->fdy_v[1], info->fdy_v[2],
              info->fdy_hv[0], info->fdy_hv[1], info->fdy_hv[2], info->fdy_lv[0], info->fdy_lv[1], info->fdy_lv[2]);
    AE_LOG_IF(AE_LOG_AE_INFO,
              "[get_ae_info][%d]req:%d,mag:%d,rt_le_me:%d,rt_me_se:%d,rt_se_vse:%d,flicker_en:%d,de_flk:%d/%d/%d,"
              "seamless_res:%d,dr_ra:%d,cg_stat:%d,le:%d/%d,me:%d/%d,se:%d/%d,vse:%d/%d,nits:%d/%d,"
              "seam_para:%d/%d/%d,cur_exp_num:%d,flk_src_sel:%d\n",
              id, info->req, info->mag, info->rt_le_me, info->rt_me_se, info->rt_se_vse, info->flicker_en,
              info->de_flk, de_flk_trig, de_flk_state, info->seamless_res, info->dr_ra, info->cg_stat,
              static_cast<int>(info->exp[0].exp_ns_lo), static_cast<int>(info->exp[0].iso),
              static_cast<int>(info->exp[1].exp_ns_lo), static_cast<int>(info->exp[1].iso),
              static_cast<int>(info->exp[2].exp_ns_lo), static_cast<int>(info->exp[2].iso),
              static_cast<int>(info->exp[3].exp_ns_lo), static_cast<int>(info->exp[3].iso), info->nits, info->nits2,
              info->seam_para[0], info->seam_para[1], info->seam_para[(324 - 240) / 4], info->cur_exp_num,
              info->flk_src_sel);
}
