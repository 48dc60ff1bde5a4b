// The scene tuning load: the four records of the parameter set decoded into the values the
// monitor, the detectors and the judges use. Tuning words pack two values (thousands and the
// rest) and use 0 for "the default"; the load writes the normalised words of scene1, scene2 and
// face back into the records, so that the tuning tools read what the module uses and a second
// load of the same records decodes to the same values.
#include <algorithm>
#include <string.h>

#include "af_log.h"
#include "af_property.h"
#include "af_scene.h"

namespace {

// A word packing two values as high x 1000 + low; up to 1000 it packs nothing and both
// defaults hold. Division and remainder keep the word's sign.
void unpack(int32_t x, int32_t def_high, int32_t def_low, int32_t* high, int32_t* low) {
    // 30015 gives 30 and 15, while 1000, 0 and any negative word give both defaults. 2000 gives 2
    // and 0: a zero remainder is not replaced by its default.
    if (x <= 1000) {
        *high = def_high;
        *low = def_low;
    } else {
        *high = x / 1000;
        *low = x % 1000;
    }
}

// Tells whether x / limit is non-zero for either sign, which is how the decoders recognise a
// packed high part: with limit 1000, -1500 passes and 999 does not. Comparing with -limit avoids
// negating x, which would overflow for INT32_MIN.
bool at_least_abs(int32_t x, int32_t limit) { return x >= limit || x <= -limit; }

// Frames the hybrid judges need before each detector counts as stable, by tuning row.
constexpr int32_t kHbStableRows[6][5] = {
    {2, 2, 1, 2, 2}, {3, 2, 2, 3, 3}, {5, 4, 4, 5, 5}, {2, 3, 3, 8, 8}, {3, 3, 4, 12, 12}, {5, 5, 6, 17, 17},
};

// A value the one-shot properties give, or the default when they give 0.
int32_t prop_or(uint32_t device, uint32_t index, int32_t def) {
    // A property therefore cannot select the value 0 itself, while a negative one is passed on as
    // it is.
    const int32_t v = af_GetProperty(device, index, 0);
    return v != 0 ? v : def;
}

// Each word holds the change value in the thousands and the stable value in the rest: gmv_num 3008
// means 3 for change and 8 for stable. The scene0 record is only read, so defaults end up in p
// alone.
void decode_motion(const af_scene0_View& s0, af_SceneParam& p) {
    unpack(s0.gmv_thr, 30, 15, &p.gmv_chg_thr, &p.gmv_stb_thr);
    unpack(s0.gmv_num, 2, 5, &p.gmv_chg_num, &p.gmv_stb_num);
    unpack(s0.gmv_conf, 40, 40, &p.gmv_chg_conf, &p.gmv_stb_conf);
    AF_LOG("[AFParam][GMV_PARA] SCD_P: [%d %d %d %d] ", p.gmv_chg_thr, p.gmv_chg_num, p.gmv_stb_thr, p.gmv_stb_num);
    AF_LOG("conf (%d,%d)(chg,stb), \n", p.gmv_chg_conf, p.gmv_stb_conf);
}

void decode_pd(const af_scene0_View& s0, af_SceneParam& p) {
    p.pd_chg_num = s0.pd_num;
    // The stable count is one above the change count; the test keeps the addition from overflowing
    // at INT32_MAX.
    p.pd_stb_num = s0.pd_num == INT32_MAX ? INT32_MAX : s0.pd_num + 1;
    // No default applies here: 40250 gives 40 and 250, but 250 gives 0 and 250. Both parts must be
    // set before the target thresholds below, which fall back on them.
    p.pd_chg_thr_high = s0.pd_chg_thr / 1000;
    p.pd_chg_thr_low = s0.pd_chg_thr % 1000;
    p.pd_stb_thr = 100;
    p.pd_chg_conf = s0.pd_conf % 100;
    // Limiting the remainder to -10..90 before adding 10 keeps the stable confidence within
    // 0..100: 45 gives 55, 95 gives 100 and -30 gives 0.
    p.pd_stb_conf = std::max(std::min(s0.pd_conf % 100, 90), -10) + 10;
    AF_LOG("[AFParam][PDAF] SCD_P: SCENE_PD (chgN/stbN) %d %d ", p.pd_chg_num, p.pd_stb_num);
    AF_LOG("(chgThr /stbThr) %d %d / %d ", p.pd_chg_thr_high, p.pd_chg_thr_low, p.pd_stb_thr);
    AF_LOG("conf (%d,%d)(chg,stb) ", p.pd_chg_conf, p.pd_stb_conf);
    const int32_t tc = s0.tgt_chg_thr, tf = s0.tgt_fix_thr, w = s0.conf_weight_chg;
    // The high and low parts fall back separately: 2000 gives 2 with the PD low part, 150 gives
    // the PD high part with 150, and 0 takes both from PD.
    p.tgt_chg_thr_high = at_least_abs(tc, 1000) ? tc / 1000 : p.pd_chg_thr_high;
    p.tgt_chg_thr_low = tc % 1000 != 0 ? tc % 1000 : p.pd_chg_thr_low;
    AF_LOG("TgtChgThr %d/%d, Num %d Conf %d ", p.tgt_chg_thr_high, p.tgt_chg_thr_low, s0.tgt_chg_num, s0.tgt_conf);
    // Same split as above, but a missing part becomes 100 instead of the PD threshold.
    p.tgt_fix_thr_high = at_least_abs(tf, 1000) ? tf / 1000 : 100;
    p.tgt_fix_thr_low = tf % 1000 != 0 ? tf % 1000 : 100;
    AF_LOG("TgtFixThr %d/%d, Num %d Conf %d ", p.tgt_fix_thr_high, p.tgt_fix_thr_low, s0.tgt_fix_num, s0.tgt_conf);
    // The packing is reversed for this word, with Hi in the rest and Lo in the thousands: 80120
    // gives Hi 120 and Lo 80. A missing part means 100.
    p.conf_weight_chg_hi = w % 1000 != 0 ? w % 1000 : 100;
    p.conf_weight_chg_lo = at_least_abs(w, 1000) ? w / 1000 : 100;
    p.conf_weight_stb_hi = 100;
    p.conf_weight_stb_lo = 100;
    AF_LOG("ConfWeight ChgHi %d, ChgLo %d StbHi %d StbLo %d ", p.conf_weight_chg_hi, p.conf_weight_chg_lo,
           p.conf_weight_stb_hi, p.conf_weight_stb_lo);
    for (int32_t& t : p.tgt_weight) t = 100;
    AF_LOG("ConfWeight TarChgHi %d, TarChgLo %d TarFixHi %d TarFixLo %d ", p.tgt_weight[0], p.tgt_weight[1],
           p.tgt_weight[2], p.tgt_weight[3]);
    AF_LOG("pd_abnormal_cnt %d, VarianceNum %d Thr %d ChkErr %d, \n", s0.pd_abnormal_cnt, s0.variance_num,
           s0.variance_thr, s0.chk_err);
    // No tuning word feeds these five values; they are the same for every parameter set.
    p.cus_stb_num = 30;
    p.cus_gyro_stb_thr = 5;
    p.cus_acce_stb_thr = 25;
    p.cus_gmv_stb_thr = 30;
    p.cus_enter_cam_stb_num = 30;
    AF_LOG("[AFParam][cusStable] SCD_P: cusStbNum %d cusGyroStbThr %d cusAcceStbThr %d cusGMVStbThr %d \n", p.cus_stb_num,
           p.cus_gyro_stb_thr, p.cus_acce_stb_thr, p.cus_gmv_stb_thr);
}

// The record is changed in place, hence the non-const reference. Taking the same remainder twice
// changes nothing, so a second load finds settled words. Words that pack two values, like
// gsum_stb, are split into p and left whole, or their high part would be lost to the next load.
void decode_image(af_scene1_View& s1, af_SceneParam& p) {
    s1.gsum_chg_thr %= 10000;
    s1.gsum_chg_cnt %= 1000;
    s1.gsum_chg_area %= 1000;
    // The default is tested after the remainder, so a word of 2000 also ends up as 35.
    if (s1.gsum_chg_area == 0) s1.gsum_chg_area = 35;
    s1.gsum_stb_cnt %= 1000;
    p.gsum_stb_thr = s1.gsum_stb % 1000;
    p.gsum_stb_vlu = s1.gsum_stb / 1000;
    AF_LOG("[AFParam][ADV] SCD_P: [chgT/chgN/stbT/stbN]: ");
    AF_LOG("M_GSUM[chgThr %d chgCnt %d stbThr %d stbCnt %d ", s1.gsum_chg_thr, s1.gsum_chg_cnt, p.gsum_stb_thr,
           s1.gsum_stb_cnt);
    AF_LOG("chgArea %d stbVlu %d] ", s1.gsum_chg_area, p.gsum_stb_vlu);
    AF_LOG("M_FV[%d/%d %d %d %d ]", s1.fv_chg_drop, s1.fv_chg_rise, s1.fv_stb_thr, s1.fv_chg_num, s1.fv_stb_num);
    s1.hist_chg_num %= 1000;
    s1.hist_stb_num %= 1000;
    // This word is split at 10000, not 1000: 31500 gives threshold 1500 and limit 3, while 1500
    // alone leaves the limit at its default of 6.
    p.hist_stb_thr = s1.hist_stb % 10000;
    p.hist_flat_limit = at_least_abs(s1.hist_stb, 10000) ? s1.hist_stb / 10000 : 6;
    AF_LOG(" G_HIST[%d %d %d %d ", s1.hist_chg_thr, s1.hist_chg_num, p.hist_stb_thr, s1.hist_stb_num);
    const int32_t f = s1.hist_flat_thr;
    // Three groups of three digits, lowest first: 8005004 gives 4, 5 and 8. Entry 0 must be set
    // first because the others fall back on it, so a word of 4 gives 4 three times. The default 6
    // applies only if the whole word is 0: 5000 gives 0, 5 and 0.
    p.hist_flat[0] = f == 0 ? 6 : f % 1000;
    p.hist_flat[1] = (f / 1000) % 1000 != 0 ? (f / 1000) % 1000 : p.hist_flat[0];
    p.hist_flat[2] = at_least_abs(f, 1000000) ? f / 1000000 : p.hist_flat[0];
    AF_LOG("f %d %d %d %d] \n", p.hist_flat_limit, p.hist_flat[0], p.hist_flat[1], p.hist_flat[2]);
}

void decode_hybrid(af_scene1_View& s1, int32_t hb_scene_disable, af_SceneParam& p) {
    s1.infocus_judge_num %= 1000;
    unpack(s1.focus_tbl, 100, 100, &p.focus_tbl_high, &p.focus_tbl_low);
    unpack(s1.focus_conf, 100, 100, &p.focus_conf_high, &p.focus_conf_low);
    AF_LOG("[AFParam][HB_SCENE] SCD_P: infocusJudgeNum %d StbNum %d FocusTbl(%d %d) ", s1.infocus_judge_num, 4,
           p.focus_tbl_high, p.focus_tbl_low);
    AF_LOG("FocusConf(%d %d) ", p.focus_conf_high, p.focus_conf_low);
    // Just the value 1 disables it. The switch comes from the frame input as it stood at the load,
    // so a later change of that input reaches p only with the next load.
    p.hb_scene_enable = hb_scene_disable != 1 ? 1 : 0;
    AF_LOG("Offset(%d %d) Vari %d Ena %d \n", s1.focus_offset_low, s1.focus_offset_high, s1.focus_vari,
           p.hb_scene_enable);
    // The three lowest bits are independent switches: 5 turns on the first and the third.
    p.hb_focus_in_conv = s1.hb_flags & 1;
    p.hb_low_conf_to_caf = (s1.hb_flags >> 1) & 1;
    p.hb_chk_err = (s1.hb_flags >> 2) & 1;
    AF_LOG("[AFParam][HB_SCENE] SCD_P: hbFocusInConv %d, hbLowConfToCAF %d,hbChk Err %d ,hbPriorityCnt %d \n",
           p.hb_focus_in_conv, p.hb_low_conf_to_caf, p.hb_chk_err, s1.hb_priority_cnt);
    // A negative level takes its non-negative remainder, so every tuning word names a row.
    const int32_t* row = kHbStableRows[((s1.hb_stb_level % 6) + 6) % 6];
    // The column order of kHbStableRows must match these assignments. Level 1 gives 3, 2, 2, 3, 3;
    // level -1 becomes ((-1) + 6) % 6 = 5 and gives 5, 5, 6, 17, 17.
    p.hb_stb_fv = row[0];
    p.hb_stb_gs = row[1];
    p.hb_stb_ghist = row[2];
    p.hb_stb_acce = row[3];
    p.hb_stb_gyro = row[4];
    AF_LOG("[AFParam][HBAF] SCD_P: stb count %d(FV) %d(GS) %d(GHist) %d(ACCE) ", p.hb_stb_fv, p.hb_stb_gs,
           p.hb_stb_ghist, p.hb_stb_acce);
    AF_LOG("%d(GYRO) \n", p.hb_stb_gyro);
    // Unsigned, so that the shift by 16 brings in no copies of the sign bit.
    const uint32_t bits = static_cast<uint32_t>(s1.anti_bits);
    p.anti_active = bits & 0xffffu & kScdMaskAnti;
    // The low half holds the active bits, the high half the stable ones. If no active bit survives
    // the mask, the high half is ignored too and both use the full mask. With active bits present,
    // an empty high half is taken literally as 0.
    p.anti_stable = p.anti_active == 0 ? kScdMaskAnti : (bits >> 16) & kScdMaskAnti;
    // Must follow the line above, which still needs to see the 0 to know that the word gave no
    // active bits.
    if (p.anti_active == 0) p.anti_active = kScdMaskAnti;
    AF_LOG("[AFParam][ANTI] SCD_P: ChkNum %d iPosTblThr %d HistCoefs %d ", s1.anti_chk_num, s1.anti_pos_tbl_thr,
           s1.anti_hist_coef);
    AF_LOG("ActiveChgBits %x StbBit %x Exclude %x \n", p.anti_active, p.anti_stable,
           static_cast<uint32_t>(s1.anti_exclude));
}

// The default is stored in the record as well as returned, so the next load finds a non-zero mask
// and keeps it.
uint32_t mask_or(uint32_t* word, uint32_t def) {
    if (*word == 0) *word = def;
    return *word;
}

void decode_operation(af_scene2_View& s2, af_SceneParam& p) {
    // The AP and zoom masks are fixed and only the CD pair is tunable. The monitor's aggregate
    // picks one of the three pairs each frame, with CD as the normal case.
    p.ap_chg = kScdMaskAp;
    p.ap_stb = kScdMaskAp;
    p.zoom_chg = kScdMaskZoom;
    p.zoom_stb = kScdMaskZoom;
    p.cd_chg = mask_or(&s2.cd_chg_bits, kScdMaskCdChg);
    p.cd_stb = mask_or(&s2.cd_stb_bits, kScdMaskCdStb);
    p.hb_chg = mask_or(&s2.hb_chg_bits, kScdMaskHbChg);
    p.focusing_chg = mask_or(&s2.focusing_chg_bits, kScdMaskFocusingChg);
    AF_LOG("[AFParam][SCD][Operation][Bit] AP chg %x, stb %x / Focusing chg %x \n", p.ap_chg, p.ap_stb, p.focusing_chg);
    AF_LOG("[AFParam][SCD][Operation][Bit] CD chg %x, stb %x / HB chg %x, stb %x ", p.cd_chg, p.cd_stb, p.hb_chg, 0u);
    p.apsel_timeout = 30;
    p.enter_cam_timeout = 9;
    p.flash_timeout = 3;
    p.ready_limit = 2;
    AF_LOG("[AFParam][APSel][Timeout] APSel %d enterCam %d flash %d contrast %d\n", p.apsel_timeout,
           p.enter_cam_timeout, p.flash_timeout, p.ready_limit);
    // The centre, face and AP searches share one stable mask here, while their period, variance,
    // confidence and peak values come separately from the record.
    for (uint32_t& m : p.search_stb) m = kScdMaskSearchChange;
    AF_LOG("[AFParam][SerachChange] SCD_P: SearchChange[cen/fd/ap] Period %d, %d, %d, ", s2.search_period_cen,
           s2.search_period_fd, s2.search_period_ap);
    AF_LOG("TarVari %d, %d, %d, ", s2.search_tar_vari_cen, s2.search_tar_vari_fd, s2.search_tar_vari_ap);
    AF_LOG("ConfThr %d, %d, %d, ", s2.search_conf_thr_cen, s2.search_conf_thr_fd, s2.search_conf_thr_ap);
    AF_LOG("OffPeak %d, %d, %d, ", s2.search_off_peak_cen, s2.search_off_peak_fd, s2.search_off_peak_ap);
    AF_LOG("StbBit %x, %x, %x, \n", p.search_stb[0], p.search_stb[1], p.search_stb[2]);
    // The probability or confidence sits in the thousands and the area in the rest: 60025 gives 60
    // and 25. These words have no default, so 0 yields 0 for both.
    p.ai_sky_roi_prob = s2.ai_sky_roi / 1000;
    p.ai_sky_roi_area = s2.ai_sky_roi % 1000;
    p.ai_sky_scene_prob = s2.ai_sky_scene / 1000;
    p.ai_sky_scene_area = s2.ai_sky_scene % 1000;
    p.ai_sky_margin = 15;
    p.ai_screen_roi_conf = s2.ai_screen_roi / 1000;
    p.ai_screen_roi_area = s2.ai_screen_roi % 1000;
    p.ai_screen_scene_conf = s2.ai_screen_scene / 1000;
    p.ai_screen_scene_area = s2.ai_screen_scene % 1000;
    AF_LOG("[AFParam][AI SCENE] SCD_P: AI IDEN SKY, Roi prob %d/area %d Scene prob %d/area %d \n", p.ai_sky_roi_prob,
           p.ai_sky_roi_area, p.ai_sky_scene_prob, p.ai_sky_scene_area);
    AF_LOG("[AFParam][AI SCENE] SCD_P: AI IDEN Screen, Roi conf %d/Area %d Scene conf %d/Area %d \n",
           p.ai_screen_roi_conf, p.ai_screen_roi_area, p.ai_screen_scene_conf, p.ai_screen_scene_area);
    AF_LOG("[AFParam][AI SCENE] AI Sky lowConfSkyAct %d InfDacThr %d, AI Screen PD check %d Hybrid Check %d \n",
           s2.low_conf_sky_act, s2.inf_dac_thr, s2.ai_screen_pd_check, s2.ai_hybrid_check);
}

void decode_face(af_face_View& f, uint32_t device, af_SceneParam& p) {
    if (f.off_input_num <= 0) f.off_input_num = 10;
    AF_LOG("[AFParam][FaceParam] SCD_P: offInputNum%d ", f.off_input_num);
    // The range is raised to at least the required number and written back: range 2 with number 3
    // becomes 3.
    f.fd_af_chg_range = std::max(f.fd_af_chg_range, f.fd_af_chg_num);
    AF_LOG("fdAfChgMode %d fdAfChgThr %d fdAfChgRange %d fdAfChgNum %d ", f.fd_af_chg_mode, f.fd_af_chg_thr,
           f.fd_af_chg_range, f.fd_af_chg_num);
    // The word is read by decimal digits: 101 sets both fd_enable and fd_one_shot to 1. The tens
    // digit is not used here.
    p.fd_enable = f.fd_enable % 10;
    p.fd_one_shot = (f.fd_enable / 100) % 10;
    const int32_t stb = f.fd_af_stb;
    p.fd_af_stb_thr = stb % 1000 < 1 ? 80 : stb % 1000;
    // Capped by the threshold just decoded, which must therefore come first: 90070 gives 70 and
    // min(90, 70) = 70, while 60 gives 60 and min(80, 60) = 60.
    p.fd_af_fs_stb_thr = std::min(stb < 1000 ? 80 : stb / 1000, p.fd_af_stb_thr);
    f.fd_af_stb_range = std::max(f.fd_af_stb_range, f.fd_af_stb_num);
    AF_LOG("fdEnable %d fdAfStbThr %d fdAfStbRange %d fdAfStbNum %d ", p.fd_enable, p.fd_af_stb_thr, f.fd_af_stb_range,
           f.fd_af_stb_num);
    const int32_t tn = f.fd_trig_num;
    // The fast count is the rest and the hybrid count the thousands: 3004 gives 4 and 3, and plain
    // 4 gives 4 and 2. A negative part becomes 1, not the default 2.
    p.fd_fast_trig_num = tn % 1000 == 0 ? 2 : std::max(tn % 1000, 1);
    p.fd_hb_trig_num = at_least_abs(tn, 1000) ? std::max(std::min(tn / 1000, 1000), 1) : 2;
    AF_LOG("fdAfFsStbThr %d fdAfBrkNum %d fdFastTrigNum %d fdHbTrigNum %d ", p.fd_af_fs_stb_thr, f.fd_af_brk_num,
           p.fd_fast_trig_num, p.fd_hb_trig_num);
    AF_LOG("fdAFTrkStb %x fdAFMovStb %x fdAFFsStb Bit %x \n", static_cast<uint32_t>(f.fd_af_trk_stb),
           static_cast<uint32_t>(f.fd_af_mov_stb), static_cast<uint32_t>(f.fd_af_fs_stb));
    // Either the tuning digit or the property turns this on. With neither, the fields keep the
    // zeros from the memset in Scene_SetParam.
    if (p.fd_one_shot != 0 || af_GetProperty(device, AF_PROP_ONESHOT_EN, 0) != 0) {
        p.one_shot_enable = 1;
        const int32_t num = af_GetProperty(device, AF_PROP_ONESHOT_NUM, 0);
        // The number must be positive or it becomes 3, whereas the three values below replace only
        // 0.
        p.one_shot_num = num > 0 ? num : 3;
        p.one_shot_overlap = prop_or(device, AF_PROP_ONESHOT_OVERLAP, 95);
        p.one_shot_gyro = prop_or(device, AF_PROP_ONESHOT_GYRO, 3);
        p.one_shot_acce = prop_or(device, AF_PROP_ONESHOT_ACCE, 15);
    }
    AF_LOG("[AFParam][FaceParam][One shot] Ena %d, Num %d, overlap %d, gyro %d, acce %d \n", p.one_shot_enable,
           p.one_shot_num, p.one_shot_overlap, p.one_shot_gyro, p.one_shot_acce);
    // Only a mode ending in 2 carries a confidence: 352 gives 35. Other modes leave the field
    // alone, which is why Scene_SetParam carries it across its memset.
    if (f.fd_trig_mode % 10 == 2) p.fd_fast_trig_conf_thr = (f.fd_trig_mode / 10) % 100;
    const int32_t tv = f.fd_trig_vari;
    // The halves are swapped compared with fd_trig_num, with fast in the thousands and hybrid in
    // the rest: 200120 gives 200 and 120. A missing part means 150.
    p.fd_fast_trig_vari_thr = at_least_abs(tv, 1000) ? std::max(std::min(tv / 1000, 1000), 1) : 150;
    p.fd_hb_trig_vari_thr = tv % 1000 == 0 ? 150 : std::max(tv % 1000, 1);
    // The 0 goes into the record itself, so a later load of the same record with another mode
    // still finds 0 unless the word is filled in again.
    if (f.fd_trig_mode % 10 == 0) f.fd_hb_priority_num = 0;
    if (f.fd_target_diff_thr == 0) f.fd_target_diff_thr = 100;
    AF_LOG("[AFParam][FaceParam] SCD_P");
    AF_LOG("fdFastTrigConfThr %d fdFastTrigVariThr %d fdHbTrigVariThr %d fdHbPriorityNum %d ", p.fd_fast_trig_conf_thr,
           p.fd_fast_trig_vari_thr, p.fd_hb_trig_vari_thr, f.fd_hb_priority_num);
    AF_LOG("fdTargetDiffThr %d  fd_priority_chk_num %d lmcv thr %d, posture thr %d\n", f.fd_target_diff_thr,
           f.fd_priority_chk_num, f.lmcv_thr, f.posture_thr);
    p.fd_manual_trig_num = 3;
}

// Writes a complete set of built-in values first, then lets the record replace part of it if
// ot_reserved is non-zero. What the second step does not name, such as ot_hb_trig_num, stays built
// in. The record is not written back.
void decode_object(const af_scene2_View& s2, af_SceneParam& p) {
    p.ot_enable = 1;
    p.ot_fast_trig_conf_thr = 35;
    p.ot_off_input_num = 30;
    p.ot_af_chg_mode = 1;
    p.ot_af_chg_thr = 70;
    p.ot_af_chg_range = 2;
    p.ot_af_chg_num = 2;
    p.ot_af_lost_chg_num = 2;
    p.ot_af_stb_thr = 80;
    p.ot_af_fs_stb_thr = 80;
    p.ot_af_stb_range = 4;
    p.ot_af_stb_num = 2;
    p.ot_af_brk_num = 30;
    p.ot_af_fs_stb = 0x118;
    p.ot_af_mov_stb = 0;
    p.ot_af_trk_stb = 0;
    p.ot_fast_trig_num = 2;
    p.ot_hb_trig_num = 2;
    p.ot_fast_trig_vari_thr = 150;
    p.ot_hb_trig_vari_thr = 150;
    p.ot_hb_priority_num = 4;
    p.ot_target_diff_thr = 100;
    p.ot_priority_chk_num = 1;
    p.ot_manual_trig_num = 1;
    p.ot_search_stb = kScdMaskSearchChange;
    // Without object tuning, the object search borrows the face search's four values.
    p.ot_search[0] = s2.search_period_fd;
    p.ot_search[1] = s2.search_tar_vari_fd;
    p.ot_search[2] = s2.search_conf_thr_fd;
    p.ot_search[3] = s2.search_off_peak_fd;
    if (s2.ot_reserved != 0) {
        // These words are taken as they are: unlike in the other decoders, a 0 here means 0 and
        // not a default.
        p.ot_fast_trig_conf_thr = s2.ot_fast_trig_conf_thr;
        p.ot_fast_trig_num = s2.ot_fast_trig_num;
        p.ot_af_chg_mode = s2.ot_af_chg_mode;
        p.ot_af_chg_thr = s2.ot_af_chg_thr;
        p.ot_af_chg_num = s2.ot_af_chg_num;
        p.ot_af_lost_chg_num = s2.ot_af_lost_chg_num;
        p.ot_af_stb_thr = s2.ot_af_stb_thr;
        // At least 2, and never below either change count: counts 2 and 5 give 5, counts 4 and 3
        // give 4.
        p.ot_af_chg_range = std::max(s2.ot_af_chg_num < 3 ? 2 : s2.ot_af_chg_num, s2.ot_af_lost_chg_num);
        // The stable count is raised to the larger change count, and the range below is built from
        // the result, so the order matters: stable 1, change 3 and lost 2 give count 3 and range
        // 4.
        p.ot_af_stb_num = std::max(std::max(s2.ot_af_stb_num, s2.ot_af_chg_num), s2.ot_af_lost_chg_num);
        p.ot_af_stb_range = std::max(p.ot_af_stb_num, 4);
        p.ot_search[0] = s2.ot_search_period;
        p.ot_search[1] = s2.ot_search_tar_vari;
        p.ot_search[2] = s2.ot_search_conf_thr;
        p.ot_search[3] = s2.ot_search_off_peak;
    }
    AF_LOG("[AFParam][ObjectParam] SCD_P: OT Reserved param %d offInputNum%d ", s2.ot_reserved, p.ot_off_input_num);
    AF_LOG("otAfChgMode %d otAfChgThr %d otAfChgRange %d otAfChgNum %d ", p.ot_af_chg_mode, p.ot_af_chg_thr,
           p.ot_af_chg_range, p.ot_af_chg_num);
    AF_LOG("otAfStbThr %d otAfStbRange %d otAfStbNum %d ", p.ot_af_stb_thr, p.ot_af_stb_range, p.ot_af_stb_num);
    AF_LOG("otAfFsStbThr %d otAfBrkNum %d otFastTrigNum %d otHbTrigNum %d ", p.ot_af_fs_stb_thr, p.ot_af_brk_num,
           p.ot_fast_trig_num, p.ot_hb_trig_num);
    AF_LOG("otAFTrkStb %x otAFMovStb %x otAFFsStb Bit %x \n", p.ot_af_trk_stb, p.ot_af_mov_stb, p.ot_af_fs_stb);
    AF_LOG("[AFParam][ObjectParam] SCD_P: otFastTrigConfThr %d otFastTrigVariThr %d otHbTrigVariThr %d otHbPriorityNum %d ",
           p.ot_fast_trig_conf_thr, p.ot_fast_trig_vari_thr, p.ot_hb_trig_vari_thr, p.ot_hb_priority_num);
    AF_LOG("otTargetDiffThr %d  ot_priority_chk_num %d \n", p.ot_target_diff_thr, p.ot_priority_chk_num);
}

// The monitor's reconvergence uses these values. A weight of 59 leaves 41 for the settled part,
// and four equal weights of 100 make that part a plain average.
void decode_reconvergence(af_SceneParam& p) {
    p.crp_weight_object = 59;
    p.crp_weight_face = 59;
    p.crp_weight_scene = 59;
    for (int32_t& w : p.crp_stb_weight) w = 100;
    AF_LOG("[AFParam][ReconvProb] SCD_P: cal_reconv_frm %d quant_frm_num %d ", 4, 2);
    AF_LOG("ghist_weight %d gyro_weight %d gyro_weight %d ", p.crp_weight_object, p.crp_weight_face,
           p.crp_weight_scene);
    AF_LOG("quant_gyro_vlu %d quant_gmv_vlu %d quant_ghist_vlu %d \n", 150, 150, 1500);
}

// The judges' histories hold 30 frames and the DSS history 16: a longer tuned range or period
// uses all of them. Said once per load, where the tuning is read.
void log_limit(const char* name, int32_t value, int32_t limit) {
    // Only reports and changes no value: 40 against a limit of 30 is logged, exactly 30 is not.
    if (value > limit) AF_LOG("[AFParam][SCD] SCD_P: %s %d limited to %d\n", name, value, limit);
}

void log_limits(const af_scene2_View& s2, const af_face_View& f, const af_SceneParam& p) {
    log_limit("otAfChgRange", p.ot_af_chg_range, 30);
    log_limit("otAfStbRange", p.ot_af_stb_range, 30);
    log_limit("fdAfChgRange", f.fd_af_chg_range, 30);
    log_limit("fdAfStbRange", f.fd_af_stb_range, 30);
    log_limit("searchPeriod cen", s2.search_period_cen, 16);
    log_limit("searchPeriod fd", s2.search_period_fd, 16);
    log_limit("searchPeriod ap", s2.search_period_ap, 16);
    // Read from p and not from the record, because decode_object may have taken the period from
    // either the face or the object words.
    log_limit("otSearchPeriod", p.ot_search[0], 16);
}

}  // namespace

// The module keeps the record pointers and copies nothing, so the records must outlive its use of
// them, and scene1, scene2 and face must be writable. Returns 1 at the first missing record and 0
// after a full load.
int32_t Scene_SetParam(af_Scene_Data* d, const af_Scene_Tuning* t) {
    if (!d) {
        AF_LOG("Error : SCD algo is null pointer \n");
        return 1;
    }
    // All four are cleared first and then set one by one. If scene2 is missing, scene0 and scene1
    // are set, scene2 and face stay null, and d->param still holds the previous load's values.
    d->scene0 = nullptr;
    d->scene1 = nullptr;
    d->scene2 = nullptr;
    d->face = nullptr;
    AF_LOG("[AFParam][SCD] load parameter ");
    // A null tuning is replaced by an empty one and so fails at the scene0 check. The object must
    // live as long as the reference below, which may be bound to it.
    const af_Scene_Tuning none{};
    const af_Scene_Tuning& in = t ? *t : none;
    if (!in.scene0) {
        AF_LOG("Error : scene0 is null pointer \n");
        return 1;
    }
    d->scene0 = in.scene0;
    AF_LOG("s0 from %p ", static_cast<const void*>(in.scene0));
    if (!in.scene1) {
        AF_LOG("Error : scene1 is null pointer\n");
        return 1;
    }
    d->scene1 = in.scene1;
    AF_LOG("param_s1 from %p ", static_cast<const void*>(in.scene1));
    if (!in.scene2) {
        AF_LOG("Error : scene2 is null pointer\n");
        return 1;
    }
    d->scene2 = in.scene2;
    AF_LOG("param_s2 from %p ", static_cast<const void*>(in.scene2));
    if (!in.face) {
        AF_LOG("Error : face is null pointer\n");
        return 1;
    }
    d->face = in.face;
    AF_LOG("param_face from %p \n", static_cast<const void*>(in.face));

    d->frame_id = d->input.frameId;
    AF_LOG("[AFParam] SCD_P: FrmID %d \n", d->frame_id);
    const af_scene0_View& s0 = *d->scene0;
    AF_LOG("[AFParam][GYRO_PARA] SCD_P: [%d %d %d %d] ", s0.gyro_chg_thr, s0.gyro_chg_num, s0.gyro_stb_thr,
           s0.gyro_stb_num);
    AF_LOG("[AFParam][ACCE_PARA] SCD_P: [%d %d %d %d] ", s0.acce_chg_thr, s0.acce_chg_num, s0.acce_stb_thr,
           s0.acce_stb_num);
    // Every other value is decoded anew from the records.
    af_SceneParam& p = d->param;
    // The face fast-trigger confidence is the one value a load may leave as it was.
    const int32_t fast_conf = p.fd_fast_trig_conf_thr;
    // The decoders do not write every field on each load, so old values must be cleared first.
    // Clearing by bytes requires af_SceneParam to remain a plain data struct.
    memset(&p, 0, sizeof p);
    p.fd_fast_trig_conf_thr = fast_conf;
    decode_motion(s0, p);
    decode_pd(s0, p);
    decode_image(*d->scene1, p);
    decode_hybrid(*d->scene1, d->input.hbSceneDisable, p);
    decode_operation(*d->scene2, p);
    AF_LOG("[AFParam][LDAF] SCD_P: ld_param(chgN/chgT/stbN/stbT) %d %d %d %d ", s0.ld_chg_num, s0.ld_chg_thr,
           s0.ld_stb_num, s0.ld_stb_thr);
    AF_LOG("conf %d, dist %d\n", s0.ld_conf, s0.ld_dist);
    decode_face(*d->face, in.device, p);
    decode_object(*d->scene2, p);
    decode_reconvergence(p);
    // Must come last: it reads ranges that decode_face has raised in the record and values that
    // decode_object has chosen in p.
    log_limits(*d->scene2, *d->face, p);
    return 0;
}
