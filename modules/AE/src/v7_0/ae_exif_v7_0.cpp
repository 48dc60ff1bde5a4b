// EXIF information and data blocks, the debug summary, and the statistics snapshot they read.
#include "ae_exif_v7_0.h"

#include <string.h>

#include "ae_db_Schema.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_stat_layout.h"
#include "ae_target_report_v7_0.h"
#include "ae_tuning_check_v7_0.h"
#include "ae_version.h"

#define AE_LOG_EXIF 0x800u  // the AE information and EXIF lines

namespace {

constexpr uint32_t kFixedEntry0 = 0x000B0009u;
constexpr uint32_t kFixedEntry2 = 22142001u;
constexpr uint32_t kDataVersion = 0x0001000Au;  // 65,546
constexpr uint32_t kFdExifVersion = 393225u;
constexpr size_t kInfoZeroFrom = 24;            // entries 0 to 2 are rewritten, not cleared
constexpr uint32_t kHistSourceBins = 1024;
constexpr uint32_t kBinsPerExifBin = kHistSourceBins / AE_EXIF_HIST_BINS;
// The three 1,024-bin histograms: AE, window LE, window SE; in the ROI-map statistics (the first
// further block, where the scene measures read them) or the AAHO block.
constexpr size_t kRoiHist[3] = {AE_ROI_HIST_MIX, AE_ROI_HIST_Y, AE_ROI_HIST_SE_Y};
constexpr size_t kAahoHist[3] = {12288, 16384, 40960};
constexpr size_t kRoiMapEnableOffset = 7040;  // ROI-map switch of the metering tuning
// Record versions of the exposure-table, iris and prior tuning inside the pline tuning.
constexpr size_t kPlineVersionOffsets[3] = {0, 492, 740};
constexpr size_t kRsvExifOffset = 284;  // the 14 reserved-tuning words after the seamless-switch words

// Entry numbers of the information block.
constexpr uint32_t kEntryParamIds = 4;
constexpr uint32_t kEntryKeyIds = 6;
constexpr uint32_t kEntryVersions = 15;
constexpr uint32_t kEntryPlineVersions = 23;
constexpr uint32_t kEntryMeterWin = 50;
constexpr uint32_t kEntryIris = 58;
constexpr uint32_t kEntryFlowTuning = 63;
constexpr uint32_t kEntryFlowState = 83;
constexpr uint32_t kEntryCurResult = 93;
constexpr uint32_t kEntryLastResult = 153;
constexpr uint32_t kEntryFaceCount = 476;
constexpr uint32_t kEntryFaceTargetState = 77;
constexpr uint32_t kEntryFaceTarget = 675;  // the face target's state, kFaceTargetWords entries
constexpr uint32_t kEntryAaoGrid = 648;
constexpr uint32_t kEntryMeterResults = 744;  // groups of nine at 744, 753, 762, 771
constexpr uint32_t kMeterGroupSize = 9;
constexpr uint32_t kEntryTargetResults = 781;  // groups of nine at 781, 790, 799, 808
constexpr uint32_t kEntryFaceRecords = 477;    // seven entries per face
constexpr uint32_t kFaceExifFaces = 9;
constexpr uint32_t kFaceRecordStride = 7;
constexpr uint32_t kEntryFaceArea = 540;       // the low words of the faces' areas
constexpr uint32_t kEntryFaceRecv = 549;       // four words per face: the box as received
constexpr uint32_t kEntryFaceBox = 585;        // four words per face: the box of the frame
constexpr uint32_t kEntryTargetLink = 723;     // six results of the target that the metering reads
constexpr uint32_t kEntryFaceY = 817;          // sixteen face-luminance words
constexpr uint32_t kEntryDr = 941;             // the thirty dynamic-range words
constexpr uint32_t kEntryHdrState = 986;       // the HDR and staggered-exposure state, to 1057
constexpr uint32_t kEntryFa = 856;            // fa_cnt, then seven words of each of three fa windows
constexpr uint32_t kFaExifWindows = 3;
constexpr uint32_t kFaExifWords = 7;
constexpr size_t kFaWindowBytes = 56;
constexpr uint32_t kEntryStatWords = 902;
constexpr uint32_t kEntryReqMag = 972;
constexpr uint32_t kEntryHdrGains = 978;
constexpr uint32_t kEntryZeroFrom = 1058;
constexpr uint32_t kEntryZeroEnd = 1152;
constexpr uint32_t kEntryHdrWords = 1058;
constexpr uint32_t kHdrWordCount = 20;
constexpr uint32_t kEntryRsvWords = 1122;
constexpr uint32_t kRsvWordCount = 14;
constexpr uint32_t kEntryMshotVersion = 1561;
constexpr uint32_t kEntrySync = 1152;          // the sync state: current id, master, count, app, zoom
constexpr uint32_t kEntrySyncCurExp = 1157;    // seven entries per exposure of the current camera
constexpr uint32_t kEntrySyncCam = 1227;       // 98 entries per camera record
constexpr uint32_t kSyncCamEntries = 98;
constexpr uint32_t kSyncCamExp = 3;            // the camera's exposures from its fourth entry
constexpr uint32_t kSyncCamWords = 73;         // then its offsets and switches

int32_t word_at(const void* record, size_t offset) {
    int32_t v;
    memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

void put(ae_exif_info* info, uint32_t n, uint32_t value) {
    info->entry[n].tag = AE_EXIF_TAG_BASE + n;
    info->entry[n].value = value;
}
void put(ae_exif_info* info, uint32_t n, int32_t value) { put(info, n, static_cast<uint32_t>(value)); }

void put_run(ae_exif_info* info, uint32_t first, const int32_t* words, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) put(info, first + i, words[i]);
}

// The metering's own results, one group of nine entries each: luminance means, brightness values,
// convergence, raw colour means. The four groups from 781 on hold the metering targets' results.
void put_meter_results(ae_exif_info* info, const ae_v7_0_metering& m) {
    const ae_stat_calc_result& st = m.stat;
    const int32_t luma[kMeterGroupSize] = {
        static_cast<int32_t>(st.cwv_y),     static_cast<int32_t>(st.cwv_l),     static_cast<int32_t>(st.cwv_l_hdr),
        static_cast<int32_t>(st.cwv_l_max), static_cast<int32_t>(st.avg_y),     static_cast<int32_t>(st.avg_l),
        static_cast<int32_t>(st.avg_l_hdr), static_cast<int32_t>(m.bin.avg_y), static_cast<int32_t>(m.bin.avg_l)};
    const ae_v7_0_bv_state& bv = m.bv;
    const int32_t brightness[kMeterGroupSize] = {bv.real_x1000,   bv.real_x10,   bv.real_x10_rep,
                                                 bv.real_x10_dbg, bv.bv_x10,     bv.bv_x10_p50,
                                                 bv.sm_x1000,     bv.nits,       bv.history_cnt};
    const ae_v7_0_converge_state& cv = m.conv;
    const int32_t converge[kMeterGroupSize] = {cv.case_flag,    cv.status,     cv.status_case1,
                                               cv.soft_stable,  cv.soft_thd,   cv.soft_flk_stable,
                                               cv.soft_flk_thd, cv.stable_cwv, cv.remain_ev};
    // Three of nine: 774 to 779 stay unfilled.
    const int32_t raw[3] = {static_cast<int32_t>(m.raw.r), static_cast<int32_t>(m.raw.g),
                            static_cast<int32_t>(m.raw.b)};
    put_run(info, kEntryMeterResults, luma, kMeterGroupSize);
    put_run(info, kEntryMeterResults + kMeterGroupSize, brightness, kMeterGroupSize);
    put_run(info, kEntryMeterResults + 2 * kMeterGroupSize, converge, kMeterGroupSize);
    put_run(info, kEntryMeterResults + 3 * kMeterGroupSize, raw, 3);
}

// The AI-face state of the per-frame information: the window count and the first words of the
// first three windows, as the host sent them.
void put_fa(ae_exif_info* info, const ae_v7_0_state& s) {
    put(info, kEntryFa, s.aifa.fa_cnt);
    for (uint32_t w = 0; w < kFaExifWindows; ++w) {
        for (uint32_t i = 0; i < kFaExifWords; ++i) {
            put(info, kEntryFa + 1 + kFaExifWords * w + i, word_at(s.ctrl.fa_windows, kFaWindowBytes * w + 4 * i));
        }
    }
}

// The statistics bookkeeping of the frame (request, magic, checked and last keys, delay, the
// calculation and histogram-valid flags) and the saturation words of its metering statistics.
void put_stat_words(ae_exif_info* info, const ae_v7_0_state& s) {
    const ae_v7_0_metering& m = s.metering;
    const int32_t words[11] = {s.common.stat_req,
                               s.common.stat_mag,
                               s.common.stat_key,
                               m.check.last_key,
                               s.common.delay,
                               m.check.calc,
                               m.check.hist_valid,
                               static_cast<int32_t>(static_cast<uint32_t>(m.stat.sat_l_sum)),
                               static_cast<int32_t>(static_cast<uint32_t>(m.stat.sat_l_sum >> 32)),
                               static_cast<int32_t>(m.stat.sat_cnt),
                               static_cast<int32_t>(m.stat.blocks)};
    put_run(info, kEntryStatWords, words, 11);
}

// Six entries per valid exposure entry: time in us, AFE gain, ISP gain, ratio word 8, ratio x1000,
// ISO. An invalid entry's six stay zero.
void put_exposures(ae_exif_info* info, uint32_t first, const ae_exp_setting_info& x) {
    for (uint32_t k = 0; k < AE_EXP_ENTRY_MAX; ++k) {
        const ae_exp_entry& e = x.entry[k].exp;
        if (e.valid == 0) continue;
        const uint32_t n = first + 6 * k;
        put(info, n, static_cast<uint32_t>(e.exp / 1000u));
        put(info, n + 1, e.afe);
        put(info, n + 2, e.isp);
        put(info, n + 3, x.ratio.entry[k].dcg);
        put(info, n + 4, x.ratio.entry[k].ratio);
        put(info, n + 5, e.iso);
    }
}

// Seven entries per valid exposure entry: EV, then the six of put_exposures.
void put_sync_exposures(ae_exif_info* info, uint32_t first, const ae_exp_setting_info& x) {
    for (uint32_t k = 0; k < AE_EXP_ENTRY_MAX; ++k) {
        const ae_exp_entry& e = x.entry[k].exp;
        if (e.valid == 0) continue;
        const uint32_t n = first + 7 * k;
        put(info, n, e.ev);
        put(info, n + 1, static_cast<uint32_t>(e.exp / 1000u));
        put(info, n + 2, e.afe);
        put(info, n + 3, e.isp);
        put(info, n + 4, x.ratio.entry[k].dcg);
        put(info, n + 5, x.ratio.entry[k].ratio);
        put(info, n + 6, e.iso);
    }
}

// The record the sync left in a master's instance; nothing for an instance it never served.
void put_sync_record(ae_exif_info* info, const ae_sync_record& r) {
    if (r.written == 0) return;
    const int32_t head[5] = {r.cur_id, r.master_id, r.cam_num, r.app_type, r.zoom_ratio};
    put_run(info, kEntrySync, head, 5);
    for (const ae_sync_record_cam& c : r.cam) {
        if (c.cam_id == r.cur_id) {
            put_sync_exposures(info, kEntrySyncCurExp, c.out);
            break;
        }
    }
    for (uint32_t j = 0; j < AE_SYNC_RECORD_CAMS; ++j) {
        const ae_sync_record_cam& c = r.cam[j];
        if (c.cam_id == -1) continue;
        const uint32_t first = kEntrySyncCam + kSyncCamEntries * j;
        const int32_t ids[3] = {c.cam_id, c.unused, c.cam_type};
        put_run(info, first, ids, 3);
        put_sync_exposures(info, first + kSyncCamExp, c.out);
        const int32_t words[19] = {c.aao_valid, c.otp,   c.otp_y,      c.otp_exp,    c.otp_gain, c.total, c.aao,
                                   c.stable,    c.golden, c.otp_ofst,  c.manual,     c.cwv,      c.fov_cwv[0],
                                   c.fov_cwv[1], c.sync_en, c.zero,    c.shrink,     c.extend,   c.is_exp_align};
        put_run(info, first + kSyncCamWords, words, 19);
    }
}

// Each face of the face input (nine at most): five words of its entry, its block mean and its
// face luminance; the low word of its area; its box as received and as the frame uses it.
void put_faces(ae_exif_info* info, const ae_v7_0_face_track_state& f) {
    for (uint32_t i = 0; i < kFaceExifFaces; ++i) {
        const uint32_t n = kEntryFaceRecords + kFaceRecordStride * i;
        put_run(info, n, f.area.entry[i], 5);
        put(info, n + 5, f.fy.face[i].mean);
        put(info, n + 6, f.fy.face[i].fdy);
        put(info, kEntryFaceArea + i, static_cast<uint32_t>(f.area.area[i]));
        put_run(info, kEntryFaceRecv + 4 * i, f.area.recv[i], 4);
        put_run(info, kEntryFaceBox + 4 * i, f.area.cur[i], 4);
    }
}

// The face luminance of the frame and what it keeps between frames.
void put_face_y(ae_exif_info* info, const ae_face_y_state& fy) {
    const int32_t words[16] = {fy.meter_fdy,      fy.prev_meter_fdy, fy.crnt_fdy,  fy.prev_crnt_fdy,
                               fy.f,              fy.fe,             fy.k,         fy.ke,
                               fy.fd_dr,          fy.lmy,            fy.shrink,    fy.face_valid,
                               fy.lm_sum,         static_cast<int32_t>(fy.skin_counter), fy.multi_hold, fy.resv_flag};
    put_run(info, kEntryFaceY, words, 16);
}

// The metering targets' results: what the metering core reads of the target, the target's main
// steps, its main and stretch weights, the de-flicker summary and the frame target's CWRs.
void put_target_results(ae_exif_info* info, const ae_v7_0_state& s) {
    const ae_v7_0_target_link& tg = s.nb.target;
    const int32_t link[6] = {static_cast<int32_t>(tg.cwr), tg.dr, tg.deflicker, tg.oe, tg.hl_switch, tg.bt_sg_gain};
    put_run(info, kEntryTargetLink, link, 6);
    const ae_target_info& ti = tg.own.info;
    const ae_frame_target_state& fr = s.meter.frame;
    const int32_t main[kMeterGroupSize] = {ti.main_y,         ti.flags,          ti.t_ns,
                                           ti.t_mt,           ti.t_hs,           ti.ns_result,
                                           ti.prev_final_cwr, ti.prev_main_target, ti.prev_hs_target};
    const int32_t weights[kMeterGroupSize] = {ti.main_wet,       ti.main_thd,     ti.main_gain,
                                              ti.midinter_ratio, ti.main_thd_based, ti.main_thd_exp,
                                              ti.main_weight,    ti.hs_weight,    ti.wet_sum};
    const ae_deflk_summary& d = ti.deflk;
    const int32_t deflk[kMeterGroupSize] = {d.ratio,    d.cwr_before, d.gain,       d.cwr_after, d.lut_ev,
                                            d.delta_ev, d.ev_after,   d.flicker_ev, d.ev_predict};
    const int32_t cwrs[kMeterGroupSize] = {fr.normal_target, fr.color_target, fr.final_cw,
                                           fr.nor_cwr,       fr.exp_cwr,      fr.exp_cwr_stb,
                                           fr.face_cwr,      fr.face_cwr_stb, fr.link_target};
    put_run(info, kEntryTargetResults, main, kMeterGroupSize);
    put_run(info, kEntryTargetResults + kMeterGroupSize, weights, kMeterGroupSize);
    put_run(info, kEntryTargetResults + 2 * kMeterGroupSize, deflk, kMeterGroupSize);
    put_run(info, kEntryTargetResults + 3 * kMeterGroupSize, cwrs, kMeterGroupSize);
}

// The HDR ratio and its stability, the de-flicker range, the split's readout, the seamless switch
// and the reconfiguration, the automatic detection and its measures, the sensor's staggered-HDR
// information and the host's seamless words, then the ratio tuning they ran on.
void put_hdr_state(ae_exif_info* info, const ae_v7_0_state& s, const ae_hdr_Param& t) {
    const ae_v7_0_hdr_link& h = s.nb.hdr;
    const ae_hdr_detect_state& d = h.detect;
    const ae_hdr_detect_info& m = s.nb.target.own.hdrdt;
    const ae_v7_0_ctrl_state& c = s.ctrl;
    int32_t w[kEntryZeroFrom - kEntryHdrState];
    uint32_t n = 0;
    auto add = [&](int64_t v) {
        if (n < sizeof w / sizeof w[0]) w[n++] = static_cast<int32_t>(static_cast<uint32_t>(v));
    };
    for (const uint32_t r : s.common.hdr_ratio) add(r);
    add(h.stb_state);
    add(h.reach_bound);
    add(h.deflk_range);
    add(h.in_area);
    for (const uint32_t r : h.deflk_rt) add(r);
    for (const int32_t v : h.stb_copies) add(v);
    add(h.iso_recfg_div_rt);
    add(h.calc_exp_num);
    for (const uint64_t ns : {h.rd_ofs_ns, h.fll_ns}) {
        add(static_cast<int64_t>(ns & 0xFFFFFFFFu));
        add(static_cast<int64_t>(ns >> 32));
    }
    for (const int32_t v : {h.seamless_res, h.rtsm_frm_cnt, h.frm_cnt_2hdr}) add(v);
    for (const uint32_t v : {h.rcfg_cnt_h, h.rcfg_cnt_l}) add(v);
    add(h.rcfg_ret);
    for (const uint32_t v : {d.state, d.on_cnt, d.off_cnt}) add(v);
    for (const int32_t v : {d.decision, d.on_evd, d.off_evd, d.hlpcnt, m.dpy, m.bpy, m.evd, m.hlpcnt}) add(v);
    int32_t stg[sizeof c.stg_hdr / 4];
    memcpy(stg, &c.stg_hdr, sizeof stg);
    for (const int32_t v : stg) add(v);
    for (const int32_t v : c.seamless_next) add(v);
    add(c.seamless_cur3);
    add(c.seamless_trig);
    for (const int32_t v : {t.rtsm_en, t.rtsm_max, t.stb_frm, t.oe1_band[0], t.oe1_band[1], t.oe2_band[0],
                            t.oe2_band[1], t.auto_detect_en}) {
        add(v);
    }
    put_run(info, kEntryHdrState, w, n);
}

// The face target: the face state, its counters and flags, the case, lock and targets.
void put_face_target(ae_exif_info* info, const ae_v7_0_state& s) {
    const ae_v7_0_face_track_state& f = s.face_track;
    const ae_face_target_state& ft = f.target;
    put(info, kEntryFaceTargetState, f.fd_state);
    const int32_t words[] = {f.fd_state,   f.fd_cnt[0],       f.fd_cnt[1],     f.fd_cnt[2],  f.fd_rbt,
                             f.fd_rob,     f.fd_ot,           f.fd_case,       s.nb.target.face.lock,
                             ft.robust_target, ft.final_target, ft.thd,        ft.face_cwr,  ft.lower,
                             ft.upper,     ft.prob,           ft.size_prob,    ft.loc_prob};
    put_run(info, kEntryFaceTarget, words, sizeof words / sizeof words[0]);
}

void fill_info(ae_exif_info* info, const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    const config::ae_grouppline_Param* tp = ae_tuning_pline_v7_0(instance);
    memset(reinterpret_cast<uint8_t*>(info) + kInfoZeroFrom, 0, sizeof *info - kInfoZeroFrom);
    put(info, 0, kFixedEntry0);
    put(info, 1, static_cast<uint32_t>(ae_kRevision));
    put(info, 2, kFixedEntry2);
    if (instance->param_map != nullptr) {
        put(info, kEntryParamIds, instance->param_map->ae_group_ParamID);
        put(info, kEntryParamIds + 1, instance->param_map->ae_grouppline_ParamID);
    }
    for (uint32_t i = 0; i < 9; ++i) put(info, kEntryKeyIds + i, s.flow.key[i]);
    const int32_t versions[8] = {t->hw.ver[0], t->hist.ver[0],   t->flow.ver[0], t->meter.ver[0],
                                 t->face.ver[0], t->smooth.ver[0], t->hdr.ver[0],  t->sync.ver[0]};
    for (uint32_t i = 0; i < 8; ++i) put(info, kEntryVersions + i, versions[i]);
    for (uint32_t i = 0; i < 3; ++i) put(info, kEntryPlineVersions + i, word_at(tp, kPlineVersionOffsets[i]));
    for (uint32_t i = 0; i < 4; ++i) put(info, kEntryMeterWin + i, s.stat.meter_win[i]);
    put(info, 55, s.smooth.delta);
    put(info, 56, s.smooth.smooth);
    // The iris of the per-frame information: its state, the current iris and the device's default.
    put(info, kEntryIris, s.flow.inputs.iris_state);
    put(info, kEntryIris + 1, s.flow.inputs.iris);
    put(info, kEntryIris + 2, s.flow.inputs.iris_word);
    put(info, 61, s.metering.bv.real_x10);
    put(info, 62, s.metering.bv.real_x1000);
    put(info, kEntryFlowTuning, t->flow.face_en);  // the flow tuning's face-metering switch
    put(info, 65, s.common.evc.ev_comp);
    put(info, 66, s.common.evc.ev_comp_stat);
    put(info, 67, s.flow.inputs.flicker_hz);
    if (s.links.device != nullptr) {
        const ae_device_info& d = *s.links.device;
        const uint32_t words[5] = {d.min_gain, d.max_gain, d.iso_base, d.min_iso, d.exp_unit};
        for (uint32_t i = 0; i < 5; ++i) put(info, 70 + i, words[i]);
    }
    put(info, 79, s.common.vsync.calc);
    put(info, 80, s.common.vsync.cycle);
    // The exposure state machine: its record of what it saw last, the states, the lock hold.
    const ae_v7_0_state_record& sm = s.common.state;
    const int32_t flow_state[7] = {sm.prev_vsync_state, sm.prev_lock[0], sm.prev_lock[1], sm.prev_calc,
                                   sm.main_state,       sm.sub_state,    s.common.lock_held};
    put_run(info, kEntryFlowState, flow_state, 7);
    put(info, 90, s.common.evc.cur.ev_idx);
    put(info, 91, s.common.evc.cur.ev_ext);
    put(info, 92, s.metering.in.ev_idx_stat);
    put_exposures(info, kEntryCurResult, s.flow.body.result);
    put_exposures(info, kEntryLastResult, s.flow.body.last_result);
    put(info, kEntryFaceCount, s.face.fd_num);
    put_faces(info, s.face_track);
    put_face_target(info, s);
    put(info, kEntryAaoGrid, s.common.aao_w);
    put(info, kEntryAaoGrid + 1, s.common.aao_h);
    for (uint32_t i = 0; i < 4; ++i) put(info, kEntryAaoGrid + 2 + i, s.common.aao_win[i]);
    put_meter_results(info, s.metering);
    put_target_results(info, s);
    put_face_y(info, s.face_track.fy);
    put_fa(info, s);
    put_stat_words(info, s);
    ae_target_report_v7_0 report;
    get_target_report_v7_0(s, &report);
    put_run(info, kEntryDr, report.dr_words, AE_REPORT_DR_WORDS);
    put(info, kEntryReqMag, instance->req_num);
    put(info, kEntryReqMag + 1, instance->frame_key);
    for (uint32_t k = 0; k < 4; ++k) {
        const ae_exp_entry& e = s.flow.body.result.entry[4 + k].exp;
        put(info, kEntryHdrGains + 2 * k, e.afe);
        put(info, kEntryHdrGains + 2 * k + 1, e.isp);
    }
    put_hdr_state(info, s, t->hdr);
    for (uint32_t n = kEntryZeroFrom; n < kEntryZeroEnd; ++n) put(info, n, 0u);
    for (uint32_t i = 0; i < kHdrWordCount; ++i) put(info, kEntryHdrWords + i, word_at(&s.hdr, 4 * i));
    for (uint32_t i = 0; i < kRsvWordCount; ++i) put(info, kEntryRsvWords + i, word_at(&t->rsv, kRsvExifOffset + 4 * i));
    put(info, kEntryMshotVersion, t->mshot.ver);
    put_sync_record(info, s.sync);
}

void fill_data(ae_exif_data* data, const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    data->version = kDataVersion;
    data->size = sizeof(ae_exif_data);
    const ae_bin_stat& bin = s.metering.bin;
    const int32_t map_words[4] = {bin.map.aao_w, bin.map.aao_h, bin.map.bin_w, bin.map.bin_h};
    for (uint32_t i = 0; i < 4; ++i) data->bin_map[i] = static_cast<uint16_t>(map_words[i]);
    const uint32_t* arrays[4] = {bin.r, bin.g, bin.b, bin.y};
    for (uint32_t a = 0; a < 4; ++a) {
        for (uint32_t i = 0; i < 256; ++i) data->meter[a][i] = static_cast<uint16_t>(arrays[a][i]);
    }
    const int32_t roi_map_en = word_at(&t->meter, kRoiMapEnableOffset);
    const uint8_t* region = roi_map_en != 0 ? s.stat_links.main.ext[0] : s.links.aaho_stat;
    const size_t* offsets = roi_map_en != 0 ? kRoiHist : kAahoHist;
    memset(data->hist, 0, sizeof data->hist);
    for (uint32_t h = 0; h < 3; ++h) {
        if (region == nullptr) break;
        for (uint32_t i = 0; i < kHistSourceBins; ++i) {
            data->hist[h][i / kBinsPerExifBin] += static_cast<uint32_t>(word_at(region, offsets[h] + 4 * i));
        }
    }
    AE_LOG_IF(AE_LOG_EXIF, "[get_ae_exif_data][%d]exif_ver:%d,exif_size:%d,fd_exif_ver:%d,roi_map_en:%d\n",
              static_cast<int>(instance->sensor_id), static_cast<int>(kDataVersion), static_cast<int>(sizeof(ae_exif_data)),
              static_cast<int>(kFdExifVersion), roi_map_en);
}

// Copies into the instance's copy of a region the three histograms that the data half reads at
// offsets, and points at the copy, unless it already points there. Nothing else of the histogram
// block or the metering map is read after the call (the metering, targets, smoothing and
// EV-compensation restore read them only within the call that brought them, after its ready
// check has pointed at the new buffer), so the rest of the copy is left as it was: two 98 KB
// regions would cost a frame more than a tenth of its metering.
void keep_histograms(uint8_t** at, uint8_t* copy, const size_t (&offsets)[3]) {
    if (*at == nullptr || *at == copy) return;
    for (const size_t offset : offsets) memcpy(copy + offset, *at + offset, 4 * kHistSourceBins);
    *at = copy;
}

// Of the AAO data only the grid is kept: the block planes are read within the call that brought
// them (metering, the EV-compensation restore), never by the queries that follow, and copying
// their 1.2 MB region would cost a frame several times its metering.
void keep_aao(uint8_t** at, uint8_t* copy) {
    if (*at == nullptr || *at == copy) return;
    memcpy(copy, *at, AE_AAO_PLANE_R);
    *at = copy;
}

}  // namespace

static_assert(AE_STAT_EXT0_SIZE >= AE_ROI_HIST_SE_Y + 4 * 1024, "the ROI-map histograms lie inside the first further block");
static_assert(AE_STAT_MAP_SIZE >= AE_ROI_HIST_SE_Y + 4 * 1024, "the map copy can keep them at their offsets");
static_assert(AE_STAT_HIST_SIZE >= 40960 + 4 * 1024, "the AAHO histograms lie inside the histogram block");

void save_stat_snapshot_v7_0(ae_algo_data* instance) {
    if (instance == nullptr) return;
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_stat_regions& r = s.stat_links.main;
    ae_stat_copy& c = s.stat_links.main_copy;
    keep_aao(&r.aao, c.aao);
    // Both sources of the data half are kept: the tuning that chooses between them may change
    // before the request. Of the first further block only the ROI-map histograms are read after
    // the call; they are kept at their own offsets in the map copy, whose other bytes no query
    // reads (the metering map itself is read only within the call that brought it).
    keep_histograms(&r.hist, c.hist, kAahoHist);
    if (r.map != nullptr) r.map = c.map;
    keep_histograms(&r.ext[0], c.map, kRoiHist);
    r.ext[1] = nullptr;
    memset(&s.stat_links.aisa, 0, sizeof s.stat_links.aisa);
    s.links.aao_stat = r.aao;
    s.links.aaho_stat = r.hist;
}

void get_ae_exif_info(ae_exif_info* info, ae_exif_data* data, const ae_algo_data* instance, uint32_t size) {
    (void)size;
    if (instance == nullptr) {
        AE_LOG("[get_ae_exif_info] Debug info buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(info), 0u);
        if (data != nullptr) {
            AE_LOG("[get_ae_exif_data] Debug data buff invalid, info:0x%08x, algo:0x%08x\n", ae_log_ptr32(data), 0u);
        }
        return;
    }
    const ae_v7_0_state& s = *v7_0_state(instance);
    const bool have_stat = s.links.aao_stat != nullptr && s.links.aaho_stat != nullptr;
    if (info != nullptr) {
        if (!have_stat) {
            AE_LOG("[get_ae_exif_info] AE stat buff invalid, aao:0x%08x, aaho:0x%08x\n", ae_log_ptr32(s.links.aao_stat),
                   ae_log_ptr32(s.links.aaho_stat));
        } else if (has_db_param_v7_0(instance) == 0) {
            AE_LOG("[get_ae_exif_info] DB is not ready\n");
        } else {
            fill_info(info, instance);
            AE_LOG_IF(AE_LOG_EXIF, "[get_ae_exif_info][%d]ev_idx:%d,ev_ext:%d,ev_real_ext:%d,ev_stat:%d,cwv:%d,cwr:%d\n",
                      static_cast<int>(instance->sensor_id), s.common.evc.cur.ev_idx, s.common.evc.cur.ev_ext,
                      s.common.evc.real.ev_ext, s.metering.in.ev_idx_stat, static_cast<int>(s.metering.stat.cwv_y),
                      static_cast<int>(s.nb.target.cwr));
        }
    }
    if (data == nullptr) return;
    if (!have_stat) {
        AE_LOG("[get_ae_info] AE stat buff invalid, aao:0x%08x, aaho:0x%08x\n", ae_log_ptr32(s.links.aao_stat),
               ae_log_ptr32(s.links.aaho_stat));
        return;
    }
    fill_data(data, instance);
}

void get_ae_dbg_summary(ae_dbg_summary* summary, const ae_algo_data* instance) {
    if (summary == nullptr || instance == nullptr) return;
    const ae_v7_0_state& s = *v7_0_state(instance);
    ae_target_report_v7_0 m;
    get_target_report_v7_0(s, &m);
    const int32_t target[8] = {m.target[0], m.target[1], m.target[2], m.target[3],
                               m.target[4], m.cae_cwr,  m.real_gain, m.dark_gain};
    memcpy(summary->target, target, sizeof target);
    // Five three-word rows of histogram-stretch targets and gains; group j holds word j of each row.
    const int32_t* rows[5] = {m.hs_tg, m.hs_gn, m.hs_thd, m.hs_fy, m.hs_y};
    for (uint32_t j = 0; j < 3; ++j) {
        for (uint32_t r = 0; r < 5; ++r) summary->hs[5 * j + r] = rows[r][j];
    }
    summary->bv = s.metering.bv.real_x1000;
    // Thirteen words, then three pairs: the mid ratios, the stretch's dark and bright tones, and
    // the face CWR with its stable copy, that pair stored stable copy first.
    const ae_frame_target_state& fr = s.meter.frame;
    const ae_target_info& ti = s.nb.target.own.info;
    const int32_t target2[19] = {m.mt_tg,     m.mt_gn,       m.mt_thd,   m.mt_y,     m.ns_tg[0],
                                 m.ns_tg[1],  m.ns_tg[2],    m.ns_y[0],  m.ns_y[1],  m.ns_y[2],
                                 m.hs_flat,   m.hs_drc,      m.evc,      m.hs_dro[0], m.hs_dro[1],
                                 ti.hs_dr_y[0], ti.hs_dr_y[1], fr.face_cwr_stb, fr.face_cwr};
    memcpy(summary->target2, target2, sizeof target2);
    memcpy(summary->dr, m.dr_words, sizeof summary->dr);
    static_assert(sizeof summary->dr == sizeof m.dr_words, "thirty dynamic-range words");
    memset(summary->face, 0, sizeof summary->face);
    const ae_v7_0_face_track_state& f = s.face_track;
    const int32_t face[13] = {f.fd_state, f.fd_gain, f.track_id, f.fd_y[0], f.fd_y[1], f.fd_cnt[0], f.fd_cnt[1],
                              f.fd_cnt[2], s.nb.target.face.y, s.nb.target.face.target_y, s.nb.target.face.lock,
                              s.face.fd_num, s.nb.target.face.stable};
    memcpy(summary->face, face, sizeof face);
    // Bytes 344 and 348: the metering result's second and first CWR.
    summary->face[(344 - 292) / 4] = m.cwr[1];
    summary->face[(348 - 292) / 4] = m.cwr[0];
}
