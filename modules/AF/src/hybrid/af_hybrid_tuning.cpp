// The hybrid tuning: built-in defaults and the decoding of the PD, laser and HB records. Zero
// fields take defaults; several decoded values are written back so that later readers of a record
// see what the module uses.
#include <string.h>

#include "af_hybrid_param.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// The two tables hold the same five rows in opposite order, and each row sums to 100.
// Hybrid_ParamDefaults copies both. Hybrid_LoadPd then rebuilds the weight table from rows of the
// other, so these values stay in use only while no PD record is loaded or its selectors pick the
// same rows.
const int32_t kWTable[5][5] = {
    {25, 25, 20, 20, 10}, {40, 30, 20, 10, 0}, {50, 30, 20, 0, 0}, {70, 20, 10, 0, 0}, {100, 0, 0, 0, 0}};
const int32_t kRowTable[5][5] = {
    {100, 0, 0, 0, 0}, {70, 20, 10, 0, 0}, {50, 30, 20, 0, 0}, {40, 30, 20, 10, 0}, {25, 25, 20, 20, 10}};

// True when a value carries a second number in its thousands. Division and remainder keep the
// sign, so convPair splits 30020 into 20 and 30, and -2050 into -50 and -2. 45 is not packed and
// serves both ISO ranges.
bool packed(int32_t v) { return v >= 1000 || v <= -1000; }

// A convergence field: value mod 1000, and its thousands at high ISO (the same value below 1000).
void convPair(int32_t v, int32_t* normal, int32_t* high_iso) {
    *normal = v % 1000;
    *high_iso = packed(v) ? v / 1000 : v;
}

// Tracking convergence counts: mod 1000 at the first ISO (0: 5), the thousands at the last (0: the first).
void convCounts(int32_t v, af_PdThresholdSet* s) {
    // 8005 gives 5 at the first ISO and 8 at the last, 12 gives 12 at both, and 7000 gives the
    // default 5 and then 7.
    s->tracking_conv_count_first = af_OrDefault(v % 1000, 5);
    // The first count must be stored before this line because it is the fallback here. The second
    // remainder drops digits from the millions up.
    s->tracking_conv_count_last = af_OrDefault((v / 1000) % 1000, s->tracking_conv_count_first);
}

// ext2 and confW: an ext2 inf of 0 takes 50 while either move mode is 9; confW 0 takes 40.
void ext2ConfW(int32_t ext2_inf, int32_t ext2_mac, int32_t conf_w, af_PdThresholdSet* s) {
    // Reads the move modes from the set, so the caller must store them first. Either mode at 9 is
    // enough, but only the inf side gets the 50; a mac value of 0 stays 0.
    s->ext2_inf = ext2_inf == 0 && (s->mode_inf == 9 || s->mode_mac == 9) ? 50 : ext2_inf;
    s->ext2_mac = ext2_mac;
    s->conf_w = af_OrDefault(conf_w, 40);
}

void triggerCount(int32_t num, int32_t var, af_PdThresholdSet* s) {
    // The default goes in before the clamp: 0 becomes 3, 50 becomes 20, and only a negative number
    // ends as 0.
    s->trigger_count = af_ClampI32(af_OrDefault(num, 3), 0, 20);
    s->trigger_var = af_OrDefault(var, 100);
}

// Prints the record as int32 words, so it must be at least 4 * words bytes long. The loaders call
// it last, after their write-backs, so the printed words include the decoded values and defaults.
void rawDump(const char* head, const void* record, int32_t words) {
    if (g_af_log.level <= 0) return;
    af_log_print("%s", head);
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    for (int32_t i = 0; i < words; ++i) {
        // Copying the bytes out reads the word without any demand on the record's alignment or
        // type.
        int32_t v;
        memcpy(&v, bytes + 4 * i, sizeof v);
        af_log_print("%d,", v);
    }
    af_log_print("\n");
}

}  // namespace

// Rounds the base-2 logarithm down by counting halvings: 100 goes 50, 25, 12, 6, 3, 1 and gives 6.
// Values of 1 or less, negative ones included, give 0.
int32_t Hybrid_Log2(int32_t iso) {
    int32_t n = 0;
    while (iso > 1) {
        iso /= 2;
        ++n;
    }
    return n;
}

// Has to run before the loaders: Hybrid_LoadPd copies rows out of the row table filled here, and
// the HB pointer set by Hybrid_LoadHb would be cleared again by a later call. The two ISO limits
// must already be in the parameter block, since their logarithms are taken from it.
void Hybrid_ParamDefaults(af_HybridParam* p) {
    p->corner_conf_thr = 100;
    p->centre_conf_thr = 100;
    memcpy(p->wtable, kWTable, sizeof p->wtable);
    memcpy(p->row_table, kRowTable, sizeof p->row_table);
    // Stays null when Hybrid_LoadHb finds no record, because that function returns before setting
    // it.
    p->hb = nullptr;
    p->ap2_enable = 0;
    p->log2_iso_first = Hybrid_Log2(p->iso_first);
    p->log2_iso_last = Hybrid_Log2(p->iso_last);
}

// Fills the PD threshold set and writes the resolved source2, merge and smooth fields back into
// the record. Without a record the pointer becomes null and the set keeps its earlier contents. It
// belongs before Hybrid_LoadHb, which takes fallbacks from both the set and the record.
void Hybrid_LoadPd(af_HybridParam* p) {
    af_pd_View* r = p->in_pd;
    p->pd = r;
    if (!r) return;
    af_PdThresholdSet& s = p->pd_set;
    // The CAF pair is decoded first because the TAF, FD, OT and source2 thresholds below fall back
    // on it. It is also the pair in use at the start.
    s.caf_weak = s.weak_in_use = r->caf_weak % 1000;
    s.caf_strong = s.strong_in_use = r->caf_strong;
    s.taf_weak = af_OrDefault(r->taf_weak, s.caf_weak);
    // Only the low three digits are the threshold; the thousands are just logged as the "no track
    // S cnt". 3060 gives a threshold of 60 and a count of 3, while 3000 falls back to the CAF
    // value.
    s.taf_strong = af_OrDefault(r->taf_strong % 1000, s.caf_strong);
    s.fd_weak = af_OrDefault(r->fd_weak, s.caf_weak);
    s.fd_strong = af_OrDefault(r->fd_strong, s.caf_strong);
    s.ot_weak = af_OrDefault(r->ot_weak, s.caf_weak);
    s.ot_strong = af_OrDefault(r->ot_strong, s.caf_strong);
    s.wait_max = r->wait_max;
    convPair(r->conv_thr_inf, &s.conv_thr_inf, &s.hiso_conv_thr_inf);
    convPair(r->conv_thr_mac, &s.conv_thr_mac, &s.hiso_conv_thr_mac);
    s.move_speed_inf = r->mov_speed_inf;
    s.move_speed_mac = r->mov_speed_mac;
    s.mode_inf = r->mode_inf;
    s.mode_mac = r->mode_mac;
    s.ext_inf = r->ext_inf;
    s.ext_mac = r->ext_mac;
    // 60030 means speed 30 with confidence 60. A plain 30 keeps speed 30 and takes the strong CAF
    // threshold as confidence, and 60000 gives the default speed 25 with confidence 60.
    s.track_speed = af_OrDefault(r->track_speed % 1000, 25);
    s.tracking_conf = packed(r->track_speed) ? r->track_speed / 1000 : s.caf_strong;
    // The source2 values are resolved in the record itself, not in the set. Hybrid_LoadHb later
    // uses the CAF pair as the fallback for its own PL thresholds.
    r->source2_caf_weak = af_OrDefault(r->source2_caf_weak, s.caf_weak);
    r->source2_caf_strong = af_OrDefault(r->source2_caf_strong, s.caf_strong);
    r->source2_conv_thr_inf = af_OrDefault(r->source2_conv_thr_inf, s.conv_thr_inf);
    r->source2_conv_thr_mac = af_OrDefault(r->source2_conv_thr_mac, s.conv_thr_mac);
    s.taf_move_speed_inf = af_OrDefault(r->taf_mov_speed_inf, s.move_speed_inf);
    s.taf_move_speed_mac = af_OrDefault(r->taf_mov_speed_mac, s.move_speed_mac);
    AF_LOG("[AFParam][PDAF] mov speed (inf,mac) (%d,%d) TAF (%d,%d), mode (%d %d), ext (%d %d) track speed %d conf %d "
           "no track S cnt %d, wait max %d\n",
           s.move_speed_inf, s.move_speed_mac, s.taf_move_speed_inf, s.taf_move_speed_mac, s.mode_inf, s.mode_mac,
           s.ext_inf, s.ext_mac, s.track_speed, s.tracking_conf, r->taf_strong / 1000, s.wait_max);
    // A zero trigger threshold follows the normal-ISO convergence threshold, never the high-ISO
    // one, so convPair has to run first.
    s.trigger_thr_inf = af_OrDefault(r->trigger_thr_inf, s.conv_thr_inf);
    s.trigger_thr_mac = af_OrDefault(r->trigger_thr_mac, s.conv_thr_mac);
    p->centre_weight = r->center_weight;
    r->merge_select = af_OrDefault(r->merge_select, 2);
    convCounts(r->tracking_conv_num, &s);
    s.tracking_var = af_OrDefault(r->tracking_var, 10);
    s.tracking_dac = af_OrDefault(r->tracking_dac, 10);
    r->smooth = af_ClampI32(r->smooth, 0, 100);
    AF_LOG("[AFParam][PDAF] Merge/Select %d, center weight %d, merge fv roi %d merge saturation w %d Select sp(%d) "
           "dist(%d) conf(%d) saturation(%d) smooth(%d) farlimit(%d)\n",
           r->merge_select, r->center_weight, r->merge_fv_roi, r->merge_saturation_w, r->select_sp, r->select_dist,
           r->select_conf, r->select_saturation, r->smooth, r->farlimit);
    triggerCount(r->trig_num, r->trig_var, &s);
    AF_LOG("[AFParam][PDAF] conv Thr (inf,mac) (%d %d) H ISO(%d,%d) source 2 (%d,%d) tracking conv num "
           "%d,%d(iso0,iso7) var %d dac %d. trigger thr %d,%d(inf,mac)  trig var %d num %d\n",
           s.conv_thr_inf, s.conv_thr_mac, s.hiso_conv_thr_inf, s.hiso_conv_thr_mac, r->source2_conv_thr_inf,
           r->source2_conv_thr_mac, s.tracking_conv_count_first, s.tracking_conv_count_last, s.tracking_var,
           s.tracking_dac, s.trigger_thr_inf, s.trigger_thr_mac, s.trigger_var, s.trigger_count);
    // The selector at 200 fills row 0, the one at 184 row 4; a selector of 0 takes its place (1..5).
    for (int32_t k = 0; k < 5; ++k) {
        // Out-of-range selectors go to the nearest end: 9 acts as 5 and -1 as 1.
        const int32_t sel = af_ClampI32(af_OrDefault(r->wtable_sel[k], k + 1), 1, 5);
        // The target rows run backwards. A second selector of 5 puts {25, 25, 20, 20, 10} into row
        // 3. With all selectors 0 the loop rebuilds exactly the built-in weight table.
        memcpy(p->wtable[4 - k], p->row_table[sel - 1], sizeof p->wtable[0]);
    }
    if (g_af_log.level > 0) {
        af_log_print("[AFParam][PDAF] wTable:");
        for (int32_t i = 0; i < 5; ++i)
            for (int32_t j = 0; j < 5; ++j) af_log_print("%d,", p->wtable[i][j]);
        af_log_print("\n");
    }
    AF_LOG("[AFParam][PDAF] Weak by LV, LV def %d %d %d Conf def %d %d %d\n", r->weak_lv_points[0],
           r->weak_lv_points[1], r->weak_lv_points[2], r->conf_def_weak[0], r->conf_def_weak[1], r->conf_def_weak[2]);
    // This is a two-step fallback: a zero takes the FD threshold, which itself took the CAF one if
    // its field was zero.
    r->source2_fd_weak = af_OrDefault(r->source2_fd_weak, s.fd_weak);
    r->source2_fd_strong = af_OrDefault(r->source2_fd_strong, s.fd_strong);
    AF_LOG("[AFParam][PDAF] weak strong (CAF,%d,%d) (TAF,%d,%d) (FD,%d,%d) (OT,%d,%d) (Source,%d,%d) (Source2,%d,%d) "
           "(Source2_fd,%d,%d) source2 delay (%d,%d)\n",
           s.caf_weak, s.caf_strong, s.taf_weak, s.taf_strong, s.fd_weak, s.fd_strong, s.ot_weak, s.ot_strong,
           r->source_weak, r->source_strong, r->source2_caf_weak, r->source2_caf_strong, r->source2_fd_weak,
           r->source2_fd_strong, r->source2_delay[0], r->source2_delay[1]);
    // Must come after the modes are stored in the set, since a mode of 9 changes the inf result.
    ext2ConfW(r->mov_speed_ext2_inf, r->mov_speed_ext2_mac, r->conf_w, &s);
    AF_LOG("[AFParam][PDAF] mov speed ext2 (%d,%d), confW (%d)\n", s.ext2_inf, s.ext2_mac, s.conf_w);
    rawDump("[AFParam][PDAF]raw param:", r, 64);
}

// Fills the laser set independently of the PD set. The TAF thresholds are taken as given, with no
// fallback to CAF, and the FD, OT, TAF speed and tracking confidence members are not written here.
// Without a record the set is left as it was.
void Hybrid_LoadLd(af_HybridParam* p) {
    af_ld_View* r = p->in_ld;
    p->ld = r;
    if (!r) return;
    af_PdThresholdSet& s = p->ld_set;
    s.caf_weak = s.weak_in_use = r->caf_weak;
    s.caf_strong = s.strong_in_use = r->caf_strong;
    s.taf_weak = r->taf_weak;
    s.taf_strong = r->taf_strong;
    s.wait_max = r->wait_max;
    AF_LOG("[AFParam][LDAF] (weakT,strongT)(%d,%d)(CAF) (%d,%d)(TAF) (%d,%d)(Source) waitMax %d\n", s.caf_weak,
           s.caf_strong, s.taf_weak, s.taf_strong, r->source_weak, r->source_strong, s.wait_max);
    s.move_speed_inf = r->track_speed_inf;
    s.move_speed_mac = r->track_speed_mac;
    s.mode_inf = r->mode_inf;
    s.mode_mac = r->mode_mac;
    s.ext_inf = r->ext_inf;
    s.ext_mac = r->ext_mac;
    convPair(r->conv_thr_inf, &s.conv_thr_inf, &s.hiso_conv_thr_inf);
    convPair(r->conv_thr_mac, &s.conv_thr_mac, &s.hiso_conv_thr_mac);
    // The whole field is the speed here; unlike the PD record's, it carries no confidence in its
    // thousands.
    s.track_speed = af_OrDefault(r->tracking, 25);
    s.trigger_thr_inf = af_OrDefault(r->thr_inf, s.conv_thr_inf);
    s.trigger_thr_mac = af_OrDefault(r->thr_mac, s.conv_thr_mac);
    convCounts(r->tracking_conv_num, &s);
    s.tracking_var = af_OrDefault(r->tracking_var, 10);
    s.tracking_dac = af_OrDefault(r->tracking_dac, 10);
    triggerCount(r->trig_num, r->trig_var, &s);
    AF_LOG("[AFParam][LDAF] conv Thr (inf,mac) H ISO(%d,%d), (%d %d),trig var %d num %d thr (%d,%d). tracking conv "
           "num %d,%d(iso0,iso7) var %d dac %d\n",
           s.hiso_conv_thr_inf, s.hiso_conv_thr_mac, s.conv_thr_inf, s.conv_thr_mac, s.trigger_var, s.trigger_count,
           s.trigger_thr_inf, s.trigger_thr_mac, s.tracking_conv_count_first, s.tracking_conv_count_last,
           s.tracking_var, s.tracking_dac);
    ext2ConfW(r->ext2_inf, r->ext2_mac, r->conf_w, &s);
    AF_LOG("[AFParam][LDAF] track speed (inf,mac) (%d,%d), mode (%d %d), ext (%d %d), ext2 (%d,%d), confW (%d), "
           "tracking (%d)\n",
           s.move_speed_inf, s.move_speed_mac, s.mode_inf, s.mode_mac, s.ext_inf, s.ext_mac, s.ext2_inf, s.ext2_mac,
           s.conf_w, s.track_speed);
    r->inf_guard = af_ClampI32(r->inf_guard, 0, 1000000);
    rawDump("[AFParam][LDAF]raw db:", r, 64);
}

// Resolves the window layout, source priorities and limits, writing most of them back into the
// record. Returns 0, or -999 with nothing changed when there is no record. All three sensor mode
// words may be read, and the PD record should be loaded first because several defaults come from
// it.
int32_t Hybrid_LoadHb(af_HybridParam* p, const int32_t sensor_mode[3]) {
    af_hb_View* r = p->in_hb;
    if (!r) {
        AF_LOG("No Configuration Source. address %p\n", static_cast<void*>(r));
        return -999;
    }
    p->hb = r;
    // Clamping first turns a negative percentage into 0, which then takes the default of 37 or 38.
    int32_t tw = af_ClampI32(r->caf_win_pct[0], 0, 100), th = af_ClampI32(r->caf_win_pct[1], 0, 100);
    if (tw == 0) tw = 37;
    if (th == 0) th = 38;
    int32_t sc = af_ClampI32(r->sub_win_cols, 0, 100), sr = af_ClampI32(r->sub_win_rows, 0, 100);
    // This sensor mode replaces the tuned window and grid. The scalable-PD caps come afterwards
    // and still apply, cutting 50 to 25 and 4 to 2.
    if (sensor_mode[0] == 3 && sensor_mode[1] == 4 && sensor_mode[2] == 4) {
        tw = th = 50;
        sc = sr = 4;
    }
    if (p->prop_scalable_pd == 3) {
        if (tw > 25) tw = 25;
        if (th > 25) th = 25;
        if (sc > 2) sc = 2;
        if (sr > 2) sr = 2;
    }
    const int32_t ex = af_ClampI32(r->sub_win_ext_x_pct, 0, 200), ey = af_ClampI32(r->sub_win_ext_y_pct, 0, 200);
    int32_t fc, fr;
    // The FV windows have a grid of their own only while the PD window is undivided; otherwise
    // they follow the PD grid.
    if (sc == 1 && sr == 1) {
        fc = af_OrDefault(af_ClampI32(r->fv_sub_win_cols, 0, 100), 1);
        fr = af_OrDefault(af_ClampI32(r->fv_sub_win_rows, 0, 100), 1);
    } else {
        fc = sc;
        fr = sr;
    }
    // Applied last, so a positive property overrides the tuning, the sensor mode and the caps for
    // both grids. It is limited to 5: a value of 7 gives 5x5.
    if (p->prop_nxn_roi > 0) {
        const int32_t n = p->prop_nxn_roi < 5 ? p->prop_nxn_roi : 5;
        sc = sr = fc = fr = n;
    }
    r->caf_win_pct[0] = tw;
    r->caf_win_pct[1] = th;
    r->sub_win_cols = sc;
    r->sub_win_rows = sr;
    r->sub_win_ext_x_pct = ex;
    r->sub_win_ext_y_pct = ey;
    r->fv_sub_win_cols = fc;
    r->fv_sub_win_rows = fr;
    const bool md = (r->depth_map_bits & 0x11) != 0;
    // Decides which of the two flags below may be set, so they are never both 1. A 3x3 grid
    // enables the sub-window one, a 1x1 grid the single one.
    const bool grid = sc * sr > 1;
    p->md_single_enable = md && !grid ? 1 : 0;
    p->md_sub_enable = md && grid ? 1 : 0;
    // A property of 0 or more wins, so 0 forces it off; a negative one leaves the choice to bit 24
    // of the record.
    p->md3x3 = p->prop_md3x3 >= 0 ? p->prop_md3x3 : (r->depth_map_bits >> 24) & 1;
    AF_LOG("[AFParam][HBAF] Track Win %dx%d, Sub Win %dx%d, Sub Win extend %dx%d, Single PD, FV sub win %dx%d dbg %d "
           "md_en %d,%d md3x3 %d\n",
           tw, th, sc, sr, ex, ey, fc, fr, p->prop_nxn_roi, p->md_single_enable, p->md_sub_enable, p->md3x3);
    r->mov_low_conf_count = af_ClampI32(r->mov_low_conf_count, 1, 1000);
    r->mov_stable_timeout = af_ClampI32(r->mov_stable_timeout, 1, 1000);
    AF_LOG("[AFParam][HBAF] Sub Win Fs %d, Mov low conf count %d, mov stable timeout %d\n", r->sub_win_fs,
           r->mov_low_conf_count, r->mov_stable_timeout);
    r->frame_ctrl_mov = af_ClampI32(r->frame_ctrl_mov, 0, 100);
    AF_LOG("[AFParam][HBAF] fs timeout do CAF %d, mov timeout do fs %d, (undef)%d, limit mov inf %d, Frame control "
           "Mov %d\n",
           (r->flags >> 4) & 1, (r->flags >> 7) & 1, (r->flags >> 8) & 1, (r->flags >> 9) & 1, r->frame_ctrl_mov);
    for (int32_t i = 0; i < 3; ++i) {
        // Three decimal digits, one per source in the order LD, SD, PD: 213 gives 2, 1, 3. Higher
        // digits are dropped.
        const int32_t v = r->multi_source[i];
        p->multi_prio[i][0] = (v / 100) % 10;
        p->multi_prio[i][1] = (v / 10) % 10;
        p->multi_prio[i][2] = v % 10;
    }
    AF_LOG("[AFParam][HBAF] Multi Source High (%d,%d,%d) (LD,SD,PD) Mid  (%d,%d,%d) Low  (%d,%d,%d)\n",
           p->multi_prio[0][0], p->multi_prio[0][1], p->multi_prio[0][2], p->multi_prio[1][0], p->multi_prio[1][1],
           p->multi_prio[1][2], p->multi_prio[2][0], p->multi_prio[2][1], p->multi_prio[2][2]);
    r->fs_stb_mask[1] = af_OrDefault(r->fs_stb_mask[1], 88);
    // Falls back on the PD set's already defaulted values, one reason for loading PD first.
    r->flash_track_num = af_OrDefault(r->flash_track_num, p->pd_set.tracking_conv_count_first);
    r->flash_var = af_OrDefault(r->flash_var, p->pd_set.tracking_var);
    int32_t digits = r->source2_select_mode;
    int32_t d[8];
    // Peels digits from the units upwards, working on a copy so the record keeps its packed value.
    // 21034321 gives 1, 2, 3, 4, 3, 0, 1, 2.
    for (int32_t i = 0; i < 8; ++i) {
        d[i] = digits % 10;
        digits /= 10;
    }
    for (int32_t i = 0; i < 4; ++i) p->source_modes[i] = d[i];
    p->levels[0] = af_ClampI32(r->cen_priority_lv[0], 0, 2);
    p->levels[1] = af_ClampI32(r->cen_priority_lv[1], 0, 2);
    // The upper four digits fill levels 2 to 5, with 0 meaning the default level 1, 2 staying 2
    // and any other digit giving 0. In the example above, 3, 0, 1, 2 become 0, 1, 0, 2.
    for (int32_t i = 4; i < 8; ++i) p->levels[i - 2] = d[i] == 0 ? 1 : (d[i] == 2 ? 2 : 0);
    AF_LOG("[AFParam][HBAF] fs stb mask (%d,%d) flash on hybrid %d, flash track num %d var %d, source2 select mode %d "
           "source select mode %d, hysteresis %d, cen priority lv1 %d,lv2 %d\n",
           r->fs_stb_mask[0], r->fs_stb_mask[1], r->flash_on_hybrid, r->flash_track_num, r->flash_var,
           r->source2_select_mode, r->source_select_mode, r->hysteresis, p->levels[0], p->levels[1]);
    AF_LOG("[AFParam][HBAF] ap lv1 %d lv2 %d, fd lv1 %d lv2 %d\n", p->levels[2], p->levels[3], p->levels[4],
           p->levels[5]);
    const af_pd_View* pd = p->pd;
    // Lets the fallbacks and the log read PD fields without a null test; the PL thresholds then
    // stay 0 if the record leaves them 0.
    const af_pd_View zero_pd = {};
    if (!pd) pd = &zero_pd;
    r->pl_weak = af_OrDefault(r->pl_weak, pd->source2_caf_weak);
    r->pl_strong = af_OrDefault(r->pl_strong, pd->source2_caf_strong);
    AF_LOG("[AFParam][HBAF] weak strong Source2 (CAF,%d,%d) (FD,%d,%d) (PL,%d,%d,%d) source2 delay (%d,%d) source0 "
           "delay (%d,%d)\n",
           pd->source2_caf_weak, pd->source2_caf_strong, pd->source2_fd_weak, pd->source2_fd_strong, r->pl_thr,
           r->pl_weak, r->pl_strong, pd->source2_delay[0], pd->source2_delay[1], r->source0_delay[0],
           r->source0_delay[1]);
    // Ends in 2 to 5: anything below 3 becomes 2 and anything above 5 becomes 5.
    r->pd_classify_num = r->pd_classify_num > 5 ? 5 : (r->pd_classify_num < 3 ? 2 : r->pd_classify_num);
    r->ext_fs_roi[0] = af_ClampI32(r->ext_fs_roi[0], 0, 200);
    r->ext_fs_roi[1] = af_ClampI32(r->ext_fs_roi[1], 0, 200);
    AF_LOG("[AFParam][HBAF] hunt itv %d delta %d count %d, extend fs ROI %dx%d if ISO %d. PD classify Num %d\n",
           r->hunt_itv, r->hunt_delta, r->hunt_count, r->ext_fs_roi[0], r->ext_fs_roi[1], r->ext_fs_roi_iso,
           r->pd_classify_num);
    AF_LOG("[AFParam][HBAF] dynamic merged/select ISO %d Dist %d(mac/inf) smooth %d n dist %d\n", r->dyn_merge_iso,
           r->dist, r->smooth, r->n_dist);
    r->zoom_spot_w_pct = af_OrDefault(r->zoom_spot_w_pct, 12);
    r->zoom_spot_h_pct = af_OrDefault(r->zoom_spot_h_pct, 16);
    r->spot_roi_w_pct = af_OrDefault(r->spot_roi_w_pct, 18);
    r->spot_roi_h_pct = af_OrDefault(r->spot_roi_h_pct, 24);
    p->ap2_enable = r->second_ap_roi_pct >= 1 && r->second_ap_roi_pct <= 100 ? 1 : 0;
    // Only the width is scaled, and only by a factor above 100: 40 with a scale of 150 gives 60
    // wide and 40 high. The product is formed in 64 bits and saturated below, so it cannot
    // overflow.
    const int64_t ap2_w = r->second_ap_scale > 100
                              ? static_cast<int64_t>(r->second_ap_roi_pct) * r->second_ap_scale / 100
                              : r->second_ap_roi_pct;
    p->ap2_w_pct = ap2_w > INT32_MAX ? INT32_MAX : (ap2_w < INT32_MIN ? INT32_MIN : static_cast<int32_t>(ap2_w));
    p->ap2_h_pct = r->second_ap_roi_pct;
    // The hundreds are the lower value and the last two digits the upper: 1220 gives 12 and 20,
    // 1200 gives 12 and 15, and 0 gives 10 and 15.
    p->face_reset_lower = af_OrDefault(r->face_reset_window / 100, 10);
    p->face_reset_upper = af_OrDefault(r->face_reset_window % 100, 15);
    p->no_fs_switch = r->no_fs_switch != 0 ? 1 : 0;
    r->fd_rop_thr = af_OrDefault(r->fd_rop_thr, 100);
    AF_LOG("[AFParam][HBAF] Spot PD %d ROI %dx%d zoom spot %dx%d. 2nd AP ROI %d (*%d). no fs iso (%d-%d) sat %d mac "
           "%d fd %d FDROPThr %d\n",
           r->spot_pd, r->spot_roi_w_pct, r->spot_roi_h_pct, r->zoom_spot_w_pct, r->zoom_spot_h_pct,
           r->second_ap_roi_pct, r->second_ap_scale, r->no_fs_iso[0], r->no_fs_iso[1], r->no_fs_sat, r->no_fs_mac,
           r->no_fs_fd, r->fd_rop_thr);
    // Sensor mode 3 or a scalable-PD property of 2 or more forces type 0. Otherwise the last two
    // digits are kept, so 304 becomes 4.
    r->corner_roi_type = sensor_mode[0] == 3 || p->prop_scalable_pd >= 2 ? 0 : r->corner_roi_type % 100;
    p->corner_full_offset = -5;
    AF_LOG("[AFParam][HBAF] corner ROI type %d active %d ROI %dx%d offset %d conf thr %d tar limit %d BNNtoFull %d. "
           "abnormal conf %d %d\n",
           r->corner_roi_type, 1, r->corner_roi_w_pct, r->corner_roi_h_pct, r->corner_offset_pct, r->corner_conf_thr,
           r->tar_limit_pct, p->corner_full_offset, r->abnormal_conf % 1000, r->abnormal_conf / 1000);
    AF_LOG("\n");
    rawDump("[AFParam][HBAF]raw parameter:", r, 128);
    return 0;
}
