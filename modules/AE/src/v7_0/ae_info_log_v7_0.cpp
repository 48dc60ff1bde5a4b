/*
 * Writes the frame's exposure, metering, target, face and HDR values to the log for debugging and
 * automated tests. One printer builds a single long line from many fragments in a shared line
 * buffer, so the order of its calls is the order of the fields, and it runs while parameter
 * logging is on. The other two print complete lines when the autotest property is set, one for a
 * calculated frame and one for the loaded tuning. They read the instance's state and a report
 * derived from it, and change only the log buffer.
 */
#include "ae_info_log_v7_0.h"

#include "ae_db_Schema.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_property.h"
#include "ae_target_report_v7_0.h"
#include "ae_tuning_check_v7_0.h"
#include "ae_version.h"

namespace {


// Each fragment of the "[AE_ALGO]" line is written only while the parameter lines are on.
#define ALGO_FRAGMENT(...)                                                                   \
    do {                                                                                     \
        if (ae_log_mask & AE_LOG_PARAM) append_prefixed_log_line(&ae_prefixed_log_line, __VA_ARGS__); \
    } while (0)

// Any non-zero current value of the property turns the test lines on.
bool autotest_on(const ae_algo_data* instance) { return instance->props[AE_PROP_AUTOTESTTOOL].current != 0; }

// The valid exposures and ratios of an exposure record; stt_ and alg_ differ only in their head.
void append_exposures(const ae_exp_setting_info& exp, bool statistics) {
    // The slot index is part of the label, so skipped entries leave gaps in the numbering: with
    // entries 5 and 6 valid, the line shows exp5 and exp6.
    for (int32_t i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        const ae_exp_entry& e = exp.entry[i].exp;
        if (e.valid != 1) continue;
        if (statistics) {
            // The cast makes the exposure time match %ld, whatever integer type the field has. The
            // order of the values is EV, exposure, sensor gain, ISP gain and ISO.
            ALGO_FRAGMENT("stt_exp%d:%d/%ld/%d/%d/%d,", i, e.ev, static_cast<long>(e.exp), e.afe, e.isp, e.iso);
        } else {
            ALGO_FRAGMENT("alg_exp%d:%d/%ld/%d/%d/%d,", i, e.ev, static_cast<long>(e.exp), e.afe, e.isp, e.iso);
        }
    }
    // Ratios follow after all exposures and have a valid flag of their own, so an exposure can
    // appear without a ratio.
    for (int32_t i = 0; i < AE_EXP_ENTRY_MAX; ++i) {
        const ae_exp_ratio_entry& r = exp.ratio.entry[i];
        if (r.valid != 1) continue;
        if (statistics) {
            ALGO_FRAGMENT("stt_rto%d:%d,", i, r.ratio);
        } else {
            ALGO_FRAGMENT("alg_rto%d:%d,", i, r.ratio);
        }
    }
}

// The long form of the line's tail. The fd_ fields come from the face tracking state, apart from
// fd_prob, which like the rest comes from the report; a new field must be taken from the matching
// one.
void append_meter_detail(const ae_v7_0_state& s, const ae_target_report_v7_0& m) {
    const ae_v7_0_face_track_state& f = s.face_track;
    ALGO_FRAGMENT("prob:%d/%d/%d/%d/%d/%d/%d/%d/%d,", m.prob[0], m.prob[1], m.prob[2], m.prob[3], m.prob[4], m.prob[5],
                  m.prob[6], m.prob[7], m.prob[8]);
    // Labels, conversions and arguments are matched by position alone, so a value added to a group
    // needs its %d and its argument at the same place.
    ALGO_FRAGMENT("hs_prob:%d/%d/%d,ns_prob:%d/%d/%d/%d/%d/%d/%d,toh_prob:%d/%d/%d,fd_prob:%d,", m.hs_prob[0],
                  m.hs_prob[1], m.hs_prob[2], m.ns_prob[0], m.ns_prob[1], m.ns_prob[2], m.ns_prob[3], m.ns_prob[4],
                  m.ns_prob[5], m.ns_prob[6], m.toh_prob[0], m.toh_prob[1], m.toh_prob[2], m.fd_prob);
    ALGO_FRAGMENT("mt_tg:%d,mt_gn:%d,mt_thd:%d,mt_y:%d,", m.mt_tg, m.mt_gn, m.mt_thd, m.mt_y);
    ALGO_FRAGMENT("hs_tg:%d/%d/%d/%d,hs_gn:%d/%d/%d/%d,hs_thd:%d/%d/%d,hs_fy:%d/%d/%d,hs_y:%d/%d/%d,"
                  "oe_rto:%d/%d/%d/%d/%d,hs_flat:%d,hs_dry:%d/%d/%d,hs_dro:%d/%d,hs_drc:%d,",
                  m.hs_tg[0], m.hs_tg[1], m.hs_tg[2], m.hs_tg[3], m.hs_gn[0], m.hs_gn[1], m.hs_gn[2], m.hs_gn[3],
                  m.hs_thd[0], m.hs_thd[1], m.hs_thd[2], m.hs_fy[0], m.hs_fy[1], m.hs_fy[2], m.hs_y[0], m.hs_y[1],
                  m.hs_y[2], m.oe_rto[0], m.oe_rto[1], m.oe_rto[2], m.oe_rto[3], m.oe_rto[4], m.hs_flat, m.hs_dry[0],
                  m.hs_dry[1], m.hs_dry[2], m.hs_dro[0], m.hs_dro[1], m.hs_drc);
    ALGO_FRAGMENT("ns_tg:%d/%d/%d,ns_thd:%d/%d/%d/%d,ns_y:%d/%d/%d,", m.ns_tg[0], m.ns_tg[1], m.ns_tg[2], m.ns_thd[0],
                  m.ns_thd[1], m.ns_thd[2], m.ns_thd[3], m.ns_y[0], m.ns_y[1], m.ns_y[2]);
    // A second count of the same name may differ in source: these are the tracked face's values,
    // while fd_num in the common part is the face state's count.
    ALGO_FRAGMENT("fd_y:%d/%d,fd_id:%d,fd_type:%d,fd_rop:%d,fd_bx:%d/%d,fd_by:%d/%d,fd_lcv:%d,fd_lrp:%d,fd_motion:%d/%d,",
                  f.fd_y[0], f.fd_y[1], f.fd_id, f.fd_type, f.fd_rop, f.fd_bx[0], f.fd_bx[1], f.fd_by[0], f.fd_by[1],
                  f.fd_lcv, f.fd_lrp, f.fd_motion[0], f.fd_motion[1]);
    ALGO_FRAGMENT("fd_1stbl:%d,fd_2stbl:%d,fd_rob:%d,fd_side:%d,fd_ot:%d,fd_case:%d,fd_cnt:%d/%d/%d,fd_state:%d,"
                  "fd_rbt:%d,fd_w:%d,fd_avg:%d,fd_rsv:%d/%d,fd_y1:%d,fd_th:%d,fd_thro:%d,",
                  f.fd_1stbl, f.fd_2stbl, f.fd_rob, f.fd_side, f.fd_ot, f.fd_case, f.fd_cnt[0], f.fd_cnt[1], f.fd_cnt[2],
                  f.fd_state, f.fd_rbt, f.fd_w, f.fd_avg, f.fd_rsv[0], f.fd_rsv[1], f.fd_y1, f.fd_th, f.fd_thro);
    ALGO_FRAGMENT("fd_scbx:%d/%d,fd_scby:%d/%d,fd_obx:%d/%d,fd_oby:%d/%d,fd_sbx:%d/%d,fd_sby:%d/%d,", f.fd_scbx[0],
                  f.fd_scbx[1], f.fd_scby[0], f.fd_scby[1], f.fd_obx[0], f.fd_obx[1], f.fd_oby[0], f.fd_oby[1],
                  f.fd_sbx[0], f.fd_sbx[1], f.fd_sby[0], f.fd_sby[1]);
    ALGO_FRAGMENT("fd_pre:%d/%d/%d/%d,fd_ori:%d/%d/%d/%d,fd_orid:%d/%d/%d/%d,fd_ori_r:%d/%d/%d/%d,fd_ori_s:%d/%d,",
                  f.fd_pre[0], f.fd_pre[1], f.fd_pre[2], f.fd_pre[3], f.fd_ori[0], f.fd_ori[1], f.fd_ori[2], f.fd_ori[3],
                  f.fd_orid[0], f.fd_orid[1], f.fd_orid[2], f.fd_orid[3], f.fd_ori_r[0], f.fd_ori_r[1], f.fd_ori_r[2],
                  f.fd_ori_r[3], f.fd_ori_s[0], f.fd_ori_s[1]);
}

// The short form of the line's tail. It joins the meter state's own record (m) with the values
// derived in the report (r); the fragments mix the two, so the prefix of an argument shows where
// it comes from.
void append_target_summary(const ae_algo_data* instance, const ae_target_report_v7_0& r) {
    // The tone values are the v7_s pipe information's and tone curve's own record of the frame.
    const ae_v7_0_meter_state& m = v7_0_state(instance)->meter;
    // Both flags come from the meter state, not from the report.
    ALGO_FRAGMENT("cust_en:%d,cntrl_en:%d,", m.cust_en, m.cntrl_en);
    ALGO_FRAGMENT("Face:%d,face_prob:%d/%d/%d/%d,", v7_0_state(instance)->face_track.face_en, r.face_prob[0], r.face_prob[1],
                  r.face_prob[2], r.face_prob[3]);
    // The tuning failed to load when the instance holds no records of its own.
    ALGO_FRAGMENT("fail_load_db:%d,meter_y:%d/%d/%d/%d/%d/%d,", has_db_param_v7_0(instance) ? 0 : 1, r.meter_y[0],
                  r.meter_y[1], r.meter_y[2], r.meter_y[3], r.meter_y[4], r.meter_y[5]);
    // The thresholds and the three dr values come from the report, as do the targets in the next
    // fragment.
    ALGO_FRAGMENT("thd:%d/%d/%d/%d/%d,dr:%d/%d/%d,", r.thd[0], r.thd[1], r.thd[2], r.thd[3], r.thd[4], r.dr[0], r.dr[1],
                  r.dr[2]);
    ALGO_FRAGMENT("target:%d/%d/%d/%d/%d,cae_cwr:%d,real_gain:%d,tnc_gain:%d/%d/%d,dark_gain:%d,evc:%d,", r.target[0],
                  r.target[1], r.target[2], r.target[3], r.target[4], r.cae_cwr, r.real_gain, r.tnc_gain[0],
                  r.tnc_gain[1], r.tnc_gain[2], r.dark_gain, r.evc);
    ALGO_FRAGMENT("isConverged:%d,ev_diff:%d/%d/%d,", r.is_converged, r.ev_diff[0], r.ev_diff[1], r.ev_diff[2]);
    ALGO_FRAGMENT("dgn:%d/%d/%d,smooth_weight:%d,ltm_gain:%d,", m.dgn[0], m.dgn[1], m.dgn[2], m.smooth_weight,
                  m.ltm_gain);
    // Same order as the exposure fields: EV, exposure time, sensor gain, ISP gain and ISO, here
    // from the meter state's ori_ values.
    ALGO_FRAGMENT("ori_exp:%d/%ld/%d/%d/%d,dgn_idx:%d,", m.ori_ev, static_cast<long>(m.ori_exp), m.ori_afe, m.ori_isp,
                  m.ori_iso, m.dgn_idx);
    // The last fragment has no trailing comma, since the caller adds the newline right after it.
    ALGO_FRAGMENT("anchor_tone:%d/%d/%d,anchor_th:%d/%d/%d,mid:%d,cae:%d/%d/%d/%d/%d,ltm:%d/%d/%d/%d/%d,"
                  "tnc:%d/%d/%d/%d/%d,max_x:%d,g1:%d",
                  m.anchor_tone[0], m.anchor_tone[1], m.anchor_tone[2], m.anchor_th[0], m.anchor_th[1], m.anchor_th[2],
                  m.mid, m.cae[0], m.cae[1], m.cae[2], m.cae[3], m.cae[4], m.ltm[0], m.ltm[1], m.ltm[2], m.ltm[3],
                  m.ltm[4], m.tnc[0], m.tnc[1], m.tnc[2], m.tnc[3], m.tnc[4], m.max_x, m.g1);
}

}  // namespace

// Leaves before the report is built when parameter lines are off, so a quiet build of the log
// costs one test. Otherwise the fragments are appended in a fixed order: the common part, then one
// of two tails, then the newline and the flush.
void print_ae_algo_info(ae_algo_data* instance) {
    if (!(ae_log_mask & AE_LOG_PARAM)) return;
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_v7_0_common_state& c = s.common;
    ae_target_report_v7_0 m;
    // Fills the local report, which has no initial values, so it has to run before the first
    // fragment that reads m.
    get_target_report_v7_0(s, &m);
    const ae_v7_0_flow_state& flow = s.flow;
    const ae_v7_0_hdr_state& h = s.hdr;
    const ae_stat_calc_result& st = s.metering.stat;
    // The line buffer is shared with other printers; flushing it first keeps their pending text
    // out of this line.
    flush_prefixed_log_line(&ae_prefixed_log_line);
    // The line carries its own head; a prefix left by another printer must not lead it.
    set_log_line_prefix(&ae_prefixed_log_line, "%s", "");

    // The key field is the instance's frame_key, which the test lines print as mag_num.
    ALGO_FRAGMENT("[AE_ALGO][%d]ver:%d,req:%d,key:%d,", instance->sensor_id, ae_kRevision, instance->req_num,
                  instance->frame_key);
    // The metering statistics: weighted Y, weighted L, L at the HDR ratio, L held to 16 bits.
    ALGO_FRAGMENT("cwv:%d/%d/%d/%d,", st.cwv_y, st.cwv_l, st.cwv_l_hdr, st.cwv_l_max);
    // The frame's CWR first (what the exposure step aimed at), then the targets' own ratios.
    ALGO_FRAGMENT("cwr:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d,", m.cwr[0], m.cwr[1], m.cwr[2], m.cwr[3],
                  m.cwr[4], m.cwr[5], m.cwr[6], m.cwr[7], m.cwr[8], m.cwr[9], m.cwr[10], m.cwr[11], m.cwr[12]);
    // Four sources meet here: the EV compensation index, the smoothing state, and the stability
    // flags, of which the last is the final one.
    ALGO_FRAGMENT("ev_idx:%d,delta:%d,smooth:%d,stable:%d/%d/%d/%d/%d/%d,", c.evc.cur.ev_idx, s.smooth.delta,
                  s.smooth.smooth, c.stable.is_stable, c.stable.stable_pair, c.stable.stable_cnt, c.stable.hdr_stable,
                  c.stable.face_stable, c.stable.final_stable);
    // The valid exposure count comes from the HDR state, while the target mode is the common
    // state's; bv is the BV x1000.
    ALGO_FRAGMENT("ev_comp:%d,tg_mode:%d,valid_num:%d,bv:%d,", c.evc.ev_comp, c.target_mode, h.valid_exp_num,
                  s.metering.bv.real_x1000);
    ALGO_FRAGMENT("touch:%d,fd_num:%d,", s.touch.touch, s.face.fd_num);
    // Plain means; L summed over the saturated blocks and their count; the blocks counted.
    ALGO_FRAGMENT("avgy:%d/%d/%d,stat_oe:%ld/%d,tol_cnt:%d/%d,", st.avg_y, st.avg_l, st.avg_l_hdr,
                  static_cast<long>(st.sat_l_sum), st.sat_cnt, st.blocks, st.blocks2);
    ALGO_FRAGMENT("tsfso:%d/%d/%d,", m.tsfso[0], m.tsfso[1], m.tsfso[2]);
    // The fifth value is the product of the two counts x 16 / 1000, formed in 64 bits so that it
    // cannot overflow 32 bits on the way: counts of 120 and 90 give 172800 / 1000 = 172.
    ALGO_FRAGMENT("hist:%d/%d/%d/%d/%d,", m.hist[0], m.hist[1], m.hist[2], m.hist[3],
                  static_cast<int32_t>(static_cast<uint64_t>(m.hist_cnt[0]) * m.hist_cnt[1] * 16u / 1000u));
    // The pairs join different owners: state is the vsync state and then the main state, and cycle
    // is the vsync cycle and then the common cycle count. The two lock values are both from vsync.
    ALGO_FRAGMENT("state:%d/%d,lock:%d/%d,cal:%d,cycle:%d/%d,is_af:%d,af_evd:%d,", c.vsync.state, c.state.main_state,
                  c.vsync.lock, c.vsync.lock2, c.vsync.cal, c.vsync.cycle, c.cycle_cnt, c.vsync.af_doing,
                  c.vsync.af_evd);
    // These are the inputs the flow worked with, except stt_full_rto, which belongs to the
    // exposure record of the statistics.
    ALGO_FRAGMENT("flk:%d,flk_ev:%d,min_fps:%d,iris:%d/%d/%d/%d,ir:%d,stt_full_rto:%d,", flow.inputs.flicker_hz,
                  flow.inputs.flicker_ev, flow.inputs.fps, flow.inputs.iris_state, flow.inputs.iris,
                  flow.inputs.iris_word, flow.inputs.iris_word2, flow.inputs.ir_en, flow.body.stat_exp.ratio.full_rto);
    // The exposure behind the statistics comes first (stt_), then the flow's result (alg_), so the
    // two can be compared within one line.
    append_exposures(flow.body.stat_exp, true);
    append_exposures(flow.body.result, false);
    // Words 0 and 1 of the zoom window are its offset and words 2 and 3 its size.
    ALGO_FRAGMENT("win_oft:%d/%d,win_size:%d/%d,", c.zoom_win[0], c.zoom_win[1], c.zoom_win[2], c.zoom_win[3]);
    // The metering window is stored as the x pair and then the y pair, unlike the zoom window
    // above.
    ALGO_FRAGMENT("aao_bx:%d/%d,aao_by:%d/%d,", s.stat.meter_win[0], s.stat.meter_win[1], s.stat.meter_win[2],
                  s.stat.meter_win[3]);
    // Touch window 0 is the one reported, as low and high edge on each axis.
    ALGO_FRAGMENT("toh_y:%d,toh_bx:%d/%d,toh_by:%d/%d,", s.touch.toh_y, s.touch.win[0].x_lo, s.touch.win[0].x_hi,
                  s.touch.win[0].y_lo, s.touch.win[0].y_hi);
    // The offset and the three maximum exposures are cast to long to match %ld, as in the exposure
    // fields.
    ALGO_FRAGMENT("stg_type:%d,rt_limit:%d/%d,vhdr_oe_rto:%d/%d/%d,oe0_thd:%d,oe1_tgt:%d,exp_ofs:%ld,"
                  "vhdr_max_exp:%ld/%ld/%ld,flk_state:%d,trig_limit:%d/%d,",
                  h.stg_type, h.rt_limit[0], h.rt_limit[1], h.vhdr_oe_rto[0], h.vhdr_oe_rto[1], h.vhdr_oe_rto[2],
                  h.oe0_thd, h.oe1_tgt, static_cast<long>(h.exp_ofs), static_cast<long>(h.vhdr_max_exp[0]),
                  static_cast<long>(h.vhdr_max_exp[1]), static_cast<long>(h.vhdr_max_exp[2]), h.flk_state,
                  h.trig_limit[0], h.trig_limit[1]);
    // The meter property picks the tail: non-zero prints the metering and face detail, zero the
    // target summary. A line never holds both, so a parser must accept either set of fields.
    if (instance->props[AE_PROP_METER_SWITCH].current != 0) {
        append_meter_detail(s, m);
    } else {
        append_target_summary(instance, m);
    }
    // The newline has to come before the flush, as the fragments themselves carry none.
    ALGO_FRAGMENT("\n");
    flush_prefixed_log_line(&ae_prefixed_log_line);
}

// Describes a calculated frame in complete lines. It does not test the parameter log bit, so these
// lines depend on the autotest property and not on the [AE_ALGO] line being enabled.
void print_cat_frame_info(ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_v7_0_common_state& c = s.common;
    // A frame on which vsync did not ask for a calculation prints nothing here, so the test lines
    // can skip frames.
    if (c.vsync.cal == 0) return;
    ae_target_report_v7_0 m;
    get_target_report_v7_0(s, &m);
    const uint32_t id = instance->sensor_id;
    if (autotest_on(instance)) {
        // The labels follow the index order of scene_prob, 0 for aet_prob up to 6 for face_prob;
        // reordering either side would mislabel the values.
        AE_LOG("[CAT][AE]sensor_index:%d delay_cnt:%d aet_prob:%d abl_prob:%d mt_prob:%d ns_prob:%d touch_prob:%d "
               "face_flt_prob:%d face_prob:%d\n",
               id, c.delay, m.scene_prob[0], m.scene_prob[1], m.scene_prob[2], m.scene_prob[3], m.scene_prob[4],
               m.scene_prob[5], m.scene_prob[6]);
    }
    if (autotest_on(instance)) {
        // The NE entry of the flow's result, the same record the [AE_ALGO] line prints as alg_exp.
        const ae_exp_entry& e = s.flow.body.result.entry[AE_EXP_IDX_NE].exp;
        // cwr is read from the target state here, while the [AE_ALGO] line takes its values from
        // the report.
        AE_LOG("[CAT][AE]sensor_index:%d is_stable:%d cwv:%d cwr:%d touch:%d face:%d is_cal:%d min_fps:%d ev_idx:%d "
               "exp_ns:%ld afe_gain:%d isp_gain:%d iso:%d aao_w:%d aao_h:%d\n",
               id, c.stable.is_stable, s.metering.stat.cwv_y, s.nb.target.cwr, s.touch.touch, s.face.fd_num,
               c.vsync.cal, s.flow.inputs.fps, c.evc.cur.ev_idx, static_cast<long>(e.exp), e.afe, e.isp, e.iso, c.aao_w, c.aao_h);
    }
    if (autotest_on(instance)) {
        // hdr_bv is the same BV x1000 that the [AE_ALGO] line prints as bv.
        AE_LOG("[CAT][AE]sensor_index:%d hdr_bv:%d target_mode:%d stg_valid_exp:%d\n", id, s.metering.bv.real_x1000,
               c.target_mode, s.hdr.stg_valid_exp);
    }
    if (autotest_on(instance)) {
        // Request number and frame_key lead the line, followed by the face count and the mag value
        // of each detector's own state.
        AE_LOG("[CAT][AE]sensor_index:%d req_num:%d mag_num:%d fd_cnt:%d fd_mag_num:%d sa_en:%d sa_mag_num:%d "
               "fa_cnt:%d fa_mag_num:%d\n",
               id, instance->req_num, instance->frame_key, s.face.fd_num, s.face.fd_mag, 0, s.aisa.sa_mag,
               s.aifa.fa_cnt, s.aifa.fa_mag);
    }
}

// Prints the tuning in use rather than frame results, so it has no test for a calculated frame.
// The tuning group is dereferenced before the property is looked at, so it must exist on each
// call.
void print_cat_param_info(ae_algo_data* instance) {
    const config::ae_group_Param* group = ae_tuning_group_v7_0(instance);
    const config::ae_ParamMap* map = instance->param_map;
    const ae_face_Param& face = group->face;
    const uint32_t id = instance->sensor_id;
    if (autotest_on(instance)) {
        // Without a parameter map both ids are printed as 0. The version of a tuning block is the
        // first element of its ver array.
        AE_LOG("[CAT][AE]sensor_index:%d ae_db_id:%d pline_db_id:%d flow_para_ver:%d meter_para_ver:%d "
               "face_para_ver:%d smooth_para_ver:%d sync_para_ver:%d hdr_para_ver:%d\n",
               id, map ? map->ae_group_ParamID : 0, map ? map->ae_grouppline_ParamID : 0, group->flow.ver[0],
               group->meter.ver[0], face.ver[0], group->smooth.ver[0], group->sync.ver[0], group->hdr.ver[0]);
    }
    if (autotest_on(instance)) {
        AE_LOG("[CAT][AE]sensor_index:%d fd_lce_maxgain_0:%d fd_lce_maxgain_1:%d fd_lce_maxgain_2:%d "
               "fd_lce_maxgain_3:%d fd_lce_maxgain_4:%d\n",
               id, face.fd_lce_maxgain[0], face.fd_lce_maxgain[1], face.fd_lce_maxgain[2], face.fd_lce_maxgain[3],
               face.fd_lce_maxgain[4]);
    }
    if (autotest_on(instance)) {
        AE_LOG("[CAT][AE]sensor_index:%d fd_tmp_smooth:%d fd_1st_stb_en:%d fd_smooth_fdy_en:%d fd_smooth_cwr_en:%d "
               "fd_tar_dr_en:%d fd_rbt_upd_en:%d fd_front_ot_en:%d fd_smooth_1stto2nd_en:%d\n",
               id, face.fd_tmp_smooth, face.fd_1st_stb_en, face.fd_smooth_fdy_en, face.fd_smooth_cwr_en,
               face.fd_tar_dr_en, face.fd_rbt_upd_en, face.fd_front_ot_en, face.fd_smooth_1stto2nd_en);
    }
    // face_en is a field of the flow tuning, not of the face tuning the lines above read.
    if (autotest_on(instance)) AE_LOG("[CAT][AE]sensor_index:%d face_en:%d\n", id, group->flow.face_en);
}
