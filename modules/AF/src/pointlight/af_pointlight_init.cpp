// The PointLight module's device slots, initialisation and tuning: the slot operations with their
// texts, the parameter load from the "pl" record with its fallbacks and clamps, the scene-check
// thresholds, the histogram weights.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_pointlight.h"
#include "af_pointlight_tuning.h"
#include "af_slot.h"

namespace {

// Value when the stored word is 0, else clamped into lo..hi.
int32_t orClamp(int32_t v, int32_t fallback, int32_t lo, int32_t hi) { return v == 0 ? fallback : af_ClampI32(v, lo, hi); }

// The words of the record kept for the core whose rule is "the value when its min with a cap
// exceeds a floor, else the floor".
int32_t minAbove(int32_t v, int32_t cap, int32_t floor) {
    // The cap takes part in the test alone, and the value comes back uncapped: with cap 1000 and
    // floor 110, a stored 1500 gives m = 1000, which passes, and 1500 is returned, while 90 gives
    // 110.
    const int32_t m = v < cap ? v : cap;
    return v != 0 && m > floor ? v : floor;
}

// A curve's two values packed as thousands and units (each 1..200 with its fallback when 0).
void unpackValues(int32_t word, int32_t* hi, int32_t fb_hi, int32_t* lo, int32_t fb_lo, bool clamp) {
    // The lowest three digits are one value and the next three the other, so 120050 gives l = 50
    // and h = 120. Digits from the millions up are dropped by the second modulo. A negative word
    // gives negative parts, which become 1 when clamp is set.
    const int32_t l = word % 1000;
    const int32_t h = (word / 1000) % 1000;
    *lo = clamp ? orClamp(l, fb_lo, 1, 200) : af_OrDefault(l, fb_lo);
    *hi = clamp ? orClamp(h, fb_hi, 1, 200) : af_OrDefault(h, fb_hi);
}

// A curve's two points packed as /100000 and mod 100000.
void unpackPoints(int32_t word, int32_t* first, int32_t fb_first, int32_t* second, int32_t fb_second,
                  bool at_least_1) {
    // 500015000 splits into 5000 and 15000, and a plain 15000 leaves the first point at its
    // fallback. Each part falls back by itself: 500000000 keeps 5000 and takes fb_second for the
    // other.
    int32_t l = word % 100000;
    l = l == 0 ? fb_second : l;
    int32_t h = (word >= 100000 || word <= -100000) ? word / 100000 : fb_first;
    // Applied after the fallbacks, so it also lifts a negative part, or a negative fallback, to 1.
    if (at_least_1) {
        if (l < 1) l = 1;
        if (h < 1) h = 1;
    }
    *first = h;
    *second = l;
}

// Copies the raw words first, then repairs them against each other. The order counts: rmax and
// amax must be settled before qr and qa stand in for them, br before the sr check, and sr and rmin
// before the rtop check. An all-zero record ends as rmax 120, qr 120, br 120, amax 50000000, ba
// 8000000, sr 300, sa 10000 and rtop 2500.
void loadRatiosAndAreas(af_PointLight_Param& p, const af_pl_View& r) {
    p.rtop = r.rtop;
    p.sa = r.sa;
    p.sr = r.sr;
    p.ba = r.ba;
    p.br = r.br;
    p.blimit = r.blimit;
    const int32_t amin = r.amin_x100 / 100;
    // The word carries two values, the quotient by 100 and the last two digits: 200003 gives amin
    // 2000 and spare 3. A word too small to have a quotient gives 1000.
    p.amin = (r.amin_x100 < 100 && r.amin_x100 > -100) ? 1000 : amin;
    // No remainder gives 2 and a negative one gives 1, so spare stays within 1..99.
    p.spare = r.amin_x100 % 100 == 0 ? 2 : (r.amin_x100 % 100 < 1 ? 1 : r.amin_x100 % 100);
    p.rmin = af_OrDefault(r.rmin_x100 / 100, 4000);
    // The last two digits of rmin_x100 are a separate setting that PDAF_pl_FS compares with 1.
    // Since 0 means unset and turns into 1, 400001 and 400000 load the same: rmin 4000 and
    // infpd_check 1.
    p.infpd_check = orClamp(r.rmin_x100 % 100, 1, 0, 10);
    p.amax = af_OrDefault(r.amax_x100 / 100, 50000000);
    p.infpd_dif_th = orClamp(r.amax_x100 % 100, 30, 0, INT32_MAX);
    p.rmax = af_OrDefault(r.rmax_x100 / 100, 120);
    p.infpd_conf_th = orClamp(r.rmax_x100 % 100, 70, 0, INT32_MAX);
    // Ratio rules.
    p.qr = r.qr;
    if (p.qr != 0) {
        if (p.qr < p.rmax) p.qr = p.rmax;
        if (p.br <= p.qr) p.br = 200;
    } else {
        // Without a qr of its own the record gets rmax here, and br is lifted to at least that
        // value, so br never ends below qr on this path.
        p.qr = p.rmax;
        if (p.br < p.rmax) p.br = p.rmax;
    }
    // Area rules.
    p.qa = r.qa;
    if (p.qa != 0) {
        if (p.ba <= p.sa || p.ba > p.qr) p.ba = 8000000;
        if (p.qa <= p.ba || p.qa > p.amax) p.ba = 30000000;
    } else {
        // With no qa stored, amax takes its place, and ba must lie above sa and not above amax,
        // else it becomes 8000000.
        p.qa = p.amax;
        if (p.ba <= p.sa || p.ba > p.amax) p.ba = 8000000;
    }
    if (p.sr <= p.br) p.sr = 300;
    if (p.sa < 10000) p.sa = 10000;
    // Compares with the final sr and the final rmin, so it has to stay behind both. A stored rtop
    // survives if it is above sr and at most rmin.
    if (p.rtop <= p.sr || p.rtop > p.rmin) p.rtop = 2500;
}

// Splits one word into switches and four-bit numbers. The fallback replaces the whole word, not
// single fields, so a nonzero word must carry every bit it wants set. The default 212018 is
// 0x33C32: core_pct 200 and 300, core_bit10 and max_enable on, boost 3, scene_limit -30, and all
// the scene switches off.
void loadControlWord(af_PointLight_Param& p, const af_pl_View& r) {
    const int32_t c = af_OrDefault(r.ctrl_bit, 212018);
    // Shifting the unsigned copy brings in zeros from the left, whatever the sign of the stored
    // word.
    const uint32_t u = static_cast<uint32_t>(c);
    p.ctrl_bit = c;
    p.core_pct[0] = static_cast<int32_t>(u & 0xFu) * 100;
    p.core_pct[1] = static_cast<int32_t>((u >> 4) & 0xFu) * 100;
    p.ext_enable = (u >> 8) & 1u;
    p.inf_enable = (u >> 9) & 1u;
    p.core_bit10 = (u >> 10) & 1u;
    p.max_enable = (u >> 11) & 1u;
    p.boost = static_cast<int32_t>((u >> 12) & 0xFu);
    // Four bits times -10 give 0 to -150 in steps of ten.
    p.scene_limit = static_cast<int32_t>((u >> 16) & 0xFu) * -10;
    p.scene_cen_check = (u >> 20) & 1u;
    p.scene_ap_check = (u >> 21) & 1u;
    // PointLight_SetSceneCheckParam reads this switch to choose between the record's thresholds
    // and its own defaults, so this word must be loaded before that call.
    p.scene_checkparam_enable = (u >> 22) & 1u;
    p.scene_check_enable = (u >> 23) & 1u;
    p.core_bit24 = (u >> 24) & 1u;
}

// Most words go through orClamp, where 0 means unset. Even where the range begins at 0, a stored 0
// gives the fallback, while a negative word is clamped to the lower bound. Fallbacks are returned
// without clamping. The pairs are put in order after both members are loaded.
void loadSearch(af_PointLight_Param& p, const af_pl_View& r, int32_t max_dac) {
    p.abnormal_warea_th = orClamp(r.abnormal_warea_th, 300, 100, 1000);
    p.abnormal_tarea_th = orClamp(r.abnormal_tarea_th, 300, 100, 1000);
    p.pos_frac_low = orClamp(r.pos_frac_low, 10, 1, 100);
    p.pos_frac_high = orClamp(r.pos_frac_high, 6, 1, 100);
    p.core_56 = minAbove(r.core_56, 1000, 110);
    p.core_60 = orClamp(r.core_60, 4, 1, 6);
    p.core_64 = orClamp(r.core_64, 80, 50, 100);
    p.ext_check_pct = orClamp(r.ext_check_pct, 10, 1, 100);
    p.core_72 = minAbove(r.core_72, 255, 240);
    p.iso_high = orClamp(r.iso_high, 800, 0, 1600);
    p.iso_low = orClamp(r.iso_low, 100, 0, 1600);
    // Keeps iso_low strictly below iso_high, by raising the high one: 400 and 400 become 400 and
    // 401. With iso_low at 1600 the high one goes to 1601, one past its own clamp.
    if (p.iso_low >= p.iso_high) p.iso_high = p.iso_low + 1;
    p.area_low = orClamp(r.area_low, 1000, 100, 2000);
    p.area_high = orClamp(r.area_high, 500, 100, 2000);
    // Here the "high" member is the smaller area, 500 against 1000 by default, and it is cut down
    // to area_low when the record has them the other way round.
    if (p.area_high > p.area_low) p.area_high = p.area_low;
    // No fallback here: a stored 0 stays 0. The same holds for step_mod below, where 0 is a mode
    // of its own in PDAF_pl_FS.
    p.outlier_cnt = af_ClampI32(r.outlier_cnt, 0, 10);
    // Two stages of fallback: a 0 is first replaced by the record's second word, then a result of
    // 0 after the clamp becomes 150. A negative word also ends at 150, because the clamp turns it
    // into 0.
    p.core_100 = af_ClampI32(r.core_100 == 0 ? r.core_100_fallback : r.core_100, 0, 200);
    if (p.core_100 == 0) p.core_100 = 150;
    p.core_104 = af_ClampI32(r.core_104 == 0 ? r.core_104_fallback : r.core_104, 0, 200);
    if (p.core_104 == 0) p.core_104 = 150;
    p.search_range_pd = orClamp(r.search_range_pd, 40, 0, 200);
    p.search_range_inf = orClamp(r.search_range_inf, 50, 0, 200);
    p.pd_conf_th = orClamp(r.pd_conf_th, 50, 0, 200);
    p.pd_cnt_th = orClamp(r.pd_cnt_th, 2, 0, 30);
    p.lv_th = orClamp(r.lv_th, 150, 0, 500);
    p.pd_win = orClamp(r.pd_win, 1, 0, 10);
    p.core_132 = orClamp(r.core_132, 50, 0, 100000);
    p.fs_step_rto = orClamp(r.fs_step_rto, 15, 1, 100);
    p.timeout = orClamp(r.timeout, 12, 0, 30);
    // The units digit goes to p and the tens digit to fs_range_mode: 21 gives p 1 and mode 2. A
    // digit of 0 means 1, and a negative digit means 0, so 0 is reached through a negative word
    // alone. In PDAF_pl_FS a p of 0 switches off the end of the scan by timeout.
    const int32_t pv = r.p_range % 10;
    const int32_t mode = (r.p_range / 10) % 10;
    p.p = pv == 0 ? 1 : (pv < 0 ? 0 : pv);
    p.fs_range_mode = mode == 0 ? 1 : (mode < 0 ? 0 : mode);
    p.step_mod = af_ClampI32(r.step_mod, 0, 10);
    p.size = orClamp(r.size, 25, 1, 100);
    p.range_div = orClamp(r.range_div, 2, 1, 100);
    // Each curve has four points spread over two words, one for the inner points 1 and 2 and one
    // for the outer points 0 and 3. The higher digits go to the lower index.
    unpackValues(r.scnt_val_12, &p.scnt_val[1], 100, &p.scnt_val[2], 100, true);
    unpackPoints(r.scnt_pt_12, &p.scnt_pt[1], 5000, &p.scnt_pt[2], 15000, true);
    unpackValues(r.scnt_val_03, &p.scnt_val[0], 120, &p.scnt_val[3], 50, true);
    unpackPoints(r.scnt_pt_03, &p.scnt_pt[0], 2500, &p.scnt_pt[3], 30000, false);
    unpackValues(r.gsum_val_12, &p.gsum_val[1], 100, &p.gsum_val[2], 100, false);
    unpackPoints(r.gsum_pt_12, &p.gsum_pt[1], 20000, &p.gsum_pt[2], 0, false);
    // 80000000 does not fit the five digits of a packed point, so this default is set here and
    // applies when the whole word is 0.
    if (r.gsum_pt_12 == 0) p.gsum_pt[2] = 80000000;
    unpackValues(r.gsum_val_03, &p.gsum_val[0], 120, &p.gsum_val[3], 50, false);
    unpackPoints(r.gsum_pt_03, &p.gsum_pt[0], 10000, &p.gsum_pt[3], 0, false);
    if (r.gsum_pt_03 == 0) p.gsum_pt[3] = 100000000;
    // Keeps the range 1..lens_max from turning upside down when the lens maximum is 0 or negative.
    const int32_t lens_max = max_dac < 1 ? 1 : max_dac;
    p.span_val[0] = orClamp(r.span_val_low, 50, 1, 200);
    p.span_pt[0] = orClamp(r.span_pt_low, 24, 1, lens_max);
    p.span_val[1] = orClamp(r.span_val_high, 100, 1, 200);
    p.span_pt[1] = orClamp(r.span_pt_high, 48, 1, lens_max);
    p.target_mode = orClamp(r.target_mode, 1, 0, 100);
    p.small_pos_iso = orClamp(r.small_pos_iso % 10000, 1200, 0, INT32_MAX);
    // Three words of three 3-digit parts, lowest digits first: 300200100 in the first word gives
    // step_iso[0..2] = 100, 200, 300. Nine parts meet eight entries, so the bound on w * 3 + k
    // drops the top part of the third word. A part of 0 becomes 100.
    for (int32_t w = 0; w < 3; ++w) {
        const int32_t word = r.step_iso[w];
        const int32_t parts[3] = {word % 1000, (word / 1000) % 1000, (word / 1000000) % 1000};
        for (int32_t k = 0; k < 3 && w * 3 + k < 8; ++k) p.step_iso[w * 3 + k] = orClamp(parts[k], 100, 0, 500);
    }
    p.core_252 = orClamp(r.core_252, 1200, 0, 100000);
    p.core_256 = orClamp(r.core_256, 20, 1, 100000);
    p.taf_nonsat_th = orClamp(r.taf_nonsat_th, 70, 1, 100);
    p.caf_nonsat_th = orClamp(r.caf_nonsat_th, 55, 1, 100);
}

void loadGateAndRest(af_PointLight_Param& p, const af_pl_View& r) {
    // PD gate: the upper confidence and its NonSat threshold in the units, the lower ones in the hundreds.
    const int32_t up = af_OrDefault(r.pd_gate_conf % 100, 90);
    p.pd_gate_conf[1] = up;
    // With hundreds present they give the lower confidence: 7090 loads 70 and 90. Without them it
    // is derived from the upper one.
    if (r.pd_gate_conf >= 100 || r.pd_gate_conf <= -100) {
        p.pd_gate_conf[0] = af_ClampI32(r.pd_gate_conf / 100, 1, 100);
    } else {
        // Twenty below the upper confidence, but not under 1: 90 gives 70 and 15 gives 1.
        p.pd_gate_conf[0] = up < 21 ? 1 : up - 20;
    }
    const int32_t up_ns = af_OrDefault(r.pd_gate_nonsat % 100, 60);
    p.pd_gate_nonsat[1] = up_ns;
    if (r.pd_gate_nonsat >= 100 || r.pd_gate_nonsat <= -100) {
        p.pd_gate_nonsat[0] = af_ClampI32(r.pd_gate_nonsat / 100, 1, 100);
    } else {
        // Here the derived value lies ten above the units' one and stops at 100: 60 gives 70 and
        // 95 gives 100.
        p.pd_gate_nonsat[0] = (up_ns < 90 ? up_ns : 90) + 10;
    }
    p.sat_scene_nonsat = orClamp(r.sat_scene_nonsat, 65, 1, 100);
    p.core_280 = orClamp(r.core_280, 12, 1, 255);
    p.huge_sat_pct = orClamp(r.huge_sat_pct, 75, 1, 100);
    p.pl_fs = r.pl_fs;
    p.pl_caf = r.pl_caf;
    // These are read only when a point-light search is enabled; else they keep their defaults.
    const bool on = p.pl_fs != 0 || p.pl_caf != 0;
    p.gsum_th = on ? af_OrDefault(r.gsum_th, 100) : 100;
    p.scnt_th = on ? af_OrDefault(r.scnt_th, 150) : 150;
    p.scnt_min = on ? af_OrDefault(r.scnt_min, 200) : 200;
    p.abnormal_gsum_th = on ? af_OrDefault(r.abnormal_gsum_th, 80) : 80;
    p.abnormal_scnt_th = on ? af_OrDefault(r.abnormal_scnt_th, 80) : 80;
    p.sample = on ? af_OrDefault(r.sample, 3) : 3;
    // Loaded whether or not a search is enabled, unlike the words above, since
    // PointLight_GetSatHwTh hands it out without looking at pl_fs or pl_caf.
    p.sat_hw_th = af_OrDefault(r.sat_hw_th, 210);
    // Three values of three digits each, without fallback: 60070150 gives track_lv 150, conf_caf
    // 70 and conf_taf 60.
    p.track_lv = r.track_lv_conf % 1000;
    p.conf_caf = (r.track_lv_conf / 1000) % 1000;
    p.conf_taf = (r.track_lv_conf / 1000000) % 1000;
    p.wrong_peak_enable = r.wrong_peak_enable != 0;
    p.wrong_peak_dist = af_ClampI32(r.wrong_peak_dist, 0, 50);
    p.abnormal_ratio_th = orClamp(r.abnormal_ratio_th, 1000, 100, 10000);
    p.lv_scene_scnt_th = af_OrDefault(r.lv_scene_scnt_th, 200);
    const int32_t ratio_fb[2] = {30, 60};
    const int32_t peak_fb[2] = {62, 50};
    for (int32_t k = 0; k < 2; ++k) {
        p.plfv_ratio_th[k] = orClamp(r.plfv_ratio_th[k], ratio_fb[k], 0, 100);
        p.plfv_peak_ratio_th[k] = orClamp(r.plfv_peak_ratio_th[k], peak_fb[k], 0, 100);
    }
    p.plfv_peak_th = orClamp(r.plfv_peak_th, 150, 0, 1000);
}

// Only reads the state. Several formats have no newline and are continued by the next call, so the
// calls must keep their order.
void logParam(const af_PointLight_State& s) {
    const af_PointLight_Param& p = s.param;
    af_log_print("[AFParam][PLAF] get NVRAM size %d / %d\n", s.param_size[0], s.param_size[1]);
    af_log_print("[AFParam][PLAF] v4.0 (%d) AMin(%d) RMin(%d) Rtop(%d) Sa(%d) Sr(%d) ", p.v40, p.amin, p.rmin, p.rtop,
                 p.sa, p.sr);
    af_log_print("[Ba(%d) Br(%d) AMax(%d) RMax(%d) BLimit(%d)\n", p.ba, p.br, p.amax, p.rmax, p.blimit);
    af_log_print("[AFParam][PLAF] Qa(%d) Qr(%d)\n", p.qa, p.qr);
    af_log_print("[AFParam][PLAF] plData->pl_caf_control_bit=0x%x plData->pl_scene_cen_check=%d "
                 "plData->pl_scene_ap_check=%d plData->plscene_checkparam_enable= %d "
                 "plData->is_pl_scene_check_enable= %d\n",
                 static_cast<uint32_t>(p.ctrl_bit), p.scene_cen_check, p.scene_ap_check, p.scene_checkparam_enable,
                 p.scene_check_enable);
    for (int32_t k = 0; k < 8; ++k) af_log_print("[AFParam][PLAF] StepISO[%d]:(%d) \n", k, p.step_iso[k]);
    af_log_print("[AFParam][PLAF] plfvcheckratio_th1(%d) plfvcheckratio_th2(%d) plfvcheckpeakratio_th1(%d) "
                 "plfvcheckpeakratio_th2(%d) pl_caf_plfv_peak_th(%d)\n",
                 p.plfv_ratio_th[0], p.plfv_ratio_th[1], p.plfv_peak_ratio_th[0], p.plfv_peak_ratio_th[1],
                 p.plfv_peak_th);
    af_log_print("[AFParam][PLAF] CTRL(0x%x) ISO(%d/%d) Area(%d/%d) Outlier(%d) Abnormal WArea(%d) TArea(%d)",
                 static_cast<uint32_t>(p.ctrl_bit), p.iso_high, p.iso_low, p.area_high, p.area_low, p.outlier_cnt,
                 p.abnormal_warea_th, p.abnormal_tarea_th);
    af_log_print("[AFParam][PLAF] IsoHigh(%d) IsoLow(%d) AreaHigh(%d) AreaLow(%d) OutlierCnt(%d) SearchRange_PD(%d) "
                 "SearchRange_Inf(%d)",
                 p.iso_high, p.iso_low, p.area_high, p.area_low, p.outlier_cnt, p.search_range_pd, p.search_range_inf);
    af_log_print("[AFParam][PLAF] PDconfTH (%d) PDCntTH(%d) LVTH (%d) PDWin(%d) FsStepRto(%d) Timeout(%d)  P=%d "
                 "FsRangeMode(%d) StepMod(%d) Size(%d) \n",
                 p.pd_conf_th, p.pd_cnt_th, p.lv_th, p.pd_win, p.fs_step_rto, p.timeout, p.p, p.fs_range_mode,
                 p.step_mod, p.size);
    af_log_print("[AFParam][PLAF] pl_fs %d, pl_caf %d, SatHWTH(%d), GSumTH(%d), SCntTH(%d), ", p.pl_fs, p.pl_caf,
                 p.sat_hw_th, p.gsum_th, p.scnt_th);
    af_log_print("SCntMin(%d), AbnormalGSumTH(%d), AbnormalSCntTH(%d), Sample(%d)\n", p.scnt_min, p.abnormal_gsum_th,
                 p.abnormal_scnt_th, p.sample);
    af_log_print("[AFParam][PLAF] pl track lv %d, conf CAF %d TAF %d\n", p.track_lv, p.conf_caf, p.conf_taf);
}

}  // namespace

// Loads all of the tuning. A given record is copied into the state, so a later call with a null pl
// reloads the last one; if none was ever given, a zeroed record lets every field take its
// fallback.
void PointLight_SetParam(af_PointLight_Data* data, const af_pl_View* pl) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    if (pl) {
        s.record = *pl;
        s.has_record = 1;
    }
    const af_pl_View r = s.has_record ? s.record : af_pl_View{};
    af_PointLight_Param& p = s.param;
    // Resets the whole structure, including conf_th and the scene thresholds that
    // PointLight_SetSceneCheckParam fills, so that function has to run again after this one.
    p = af_PointLight_Param{};
    // Must come before loadSearch, which clamps the span points with this value.
    s.max_dac = af_LargestDac(s.max_dac);
    s.param_size[0] = static_cast<int32_t>(sizeof(af_pl_View));
    s.param_size[1] = static_cast<int32_t>(sizeof(af_pl_View));
    p.v40 = r.version % 10 != 0;
    // The tens and up are the level and the units set v40: 71 gives level 7 with v40 set. A word
    // with no tens also counts as level 7.
    p.version_level = (r.version >= 10 || r.version <= -10) ? r.version / 10 : 7;
    loadRatiosAndAreas(p, r);
    loadControlWord(p, r);
    loadSearch(p, r, s.max_dac);
    loadGateAndRest(p, r);
    if (g_af_log.level >= 1) logParam(s);
}

// Relies on scene_checkparam_enable as PointLight_SetParam left it, so it must be called second.
// The defaults are written first and stay when the switch is off.
void PointLight_SetSceneCheckParam(af_PointLight_Data* data, const af_pl_View* pl) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    if (pl) {
        s.record = *pl;
        s.has_record = 1;
    }
    const af_pl_View r = s.has_record ? s.record : af_pl_View{};
    af_PointLight_Param& p = s.param;
    static const int32_t kDefaults[6] = {2, 40, 1, 20, 37, 50};
    for (int32_t k = 0; k < 6; ++k) p.conf_th[k] = kDefaults[k];
    p.scene_conf_th = 33;
    p.scene_cap_iso = 1200;
    p.scene_video_iso = 10000;
    if (p.scene_checkparam_enable) {
        // th3's floor is 2 (below it gives 1); every other threshold's is 1.
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t floor = k == 2 ? 2 : 1;
            p.conf_th[k] = r.conf_th[k] < floor ? kDefaults[k] : r.conf_th[k];
        }
        p.scene_conf_th = r.scene_conf_th < 1 ? 33 : r.scene_conf_th;
        // One stored word feeds both limits. Only when it is below 1 do they differ, at 1200 and
        // 10000.
        p.scene_cap_iso = r.scene_iso < 1 ? 1200 : r.scene_iso;
        p.scene_video_iso = r.scene_iso < 1 ? 10000 : r.scene_iso;
    }
    if (g_af_log.level >= 1) {
        af_log_print("[AFParam][PLAF] plData->plscene_checkparam_enable(%d) plData->pl_scene_conf_th(%d) "
                     "plData->pl_conf_th1(%d) plData->pl_conf_th2(%d) plData->pl_conf_th3(%d) plData->pl_conf_th4(%d) "
                     "plData->pl_conf_th5(%d) plData->pl_conf_th6(%d) plData->pl_scene_iso(%d) "
                     "plData->pl_scene_cap_iso(%d) plData->pl_scene_video_iso(%d)\n",
                     p.scene_checkparam_enable, p.scene_conf_th, p.conf_th[0], p.conf_th[1], p.conf_th[2],
                     p.conf_th[3], p.conf_th[4], p.conf_th[5], s.scene_iso, p.scene_cap_iso, p.scene_video_iso);
    }
}

// Loads the tuning in its required order, then clears the results of the last search. The debug
// hook and its device are left as they were.
void PointLight_Init(af_PointLight_Data* data, const af_pl_View* pl) {
    if (!data) return;
    PointLight_SetParam(data, pl);
    PointLight_SetSceneCheckParam(data, pl);
    af_PointLight_State& s = data->s;
    s.peak_found = 0;
    s.inf_target = 0;
    s.fallback_inf = 0;
    s.target_pos = 0;
    s.peak_index = 0;
    s.core_word = 5;
    // Bin 31 weighs 3,000,000; each lower bin 0.6 of the next, in single precision, truncated.
    s.hist_weight[31] = 3000000;
    // Runs downwards because each weight is taken from the one above it, already truncated:
    // 3000000, 1800000, 1080000, 648000 and so on. Truncation brings the series to 1 at bin 3, so
    // bins 2, 1 and 0 weigh nothing.
    for (int32_t k = 30; k >= 0; --k) {
        s.hist_weight[k] = static_cast<int64_t>(static_cast<float>(s.hist_weight[k + 1]) * 0.6f);
    }
}

int32_t PointLight_GetSatHwTh(const af_PointLight_Data* data) {
    // A threshold of 0 means the tuning has not been loaded, and the answer is then the loader's
    // own default.
    if (!data || data->s.param.sat_hw_th == 0) return 210;
    return data->s.param.sat_hw_th;
}

void PointLight_SetMaxDac(af_PointLight_Data* data, int32_t max_dac) {
    // Just stores the value. The span limits change at the next PointLight_SetParam, so set this
    // before loading the tuning.
    if (data) data->s.max_dac = max_dac;
}

void PointLight_SetDebugHook(af_PointLight_Data* data, af_DebugHook hook, uint32_t device) {
    if (!data) return;
    data->s.debug_hook = hook;
    data->s.device = device;
}

int32_t PointLight_AddDebugInfo(af_PointLight_Data* data, uint32_t id, uint32_t value, uint32_t flag) {
    // Without a hook the call does nothing and returns 0, so callers need no check of their own.
    if (!data || !data->s.debug_hook) return 0;
    return data->s.debug_hook(data->s.device, id, value, flag & 1u);
}

// The PointLight module's device slots and texts.
namespace {

// Filled by position: five texts for creation, then four for deletion. Their placeholders must
// keep matching the arguments the slot code passes.
const af_SlotTexts kTexts = {
    "[AF_Create][PointLight] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][PointLight] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_PointLight_Data), &kTexts, nullptr, nullptr};
// The one table behind the four functions below, which all have to use it to agree on a device's
// state.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_PointLight(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_PointLight(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The cast holds because kKind creates the buffers with the size of af_PointLight_Data.
af_PointLight_Data* AF_GetBuf_PointLight(uint32_t device) { return static_cast<af_PointLight_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_PointLight(uint32_t device) { return af_slot_state(g_slots, device); }
