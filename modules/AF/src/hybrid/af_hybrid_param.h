// The Hybrid module's parameter block: built-in defaults, then the PD, laser and HB tuning
// records decoded into it at every hybrid initialisation.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// One source's confidence thresholds, speeds and tracking values ("inf"/"mac": used when the lens
// moves toward infinity or toward macro). The laser set leaves its FD, OT, TAF move-speed and
// tracking-confidence fields at 0.
struct af_PdThresholdSet {
    int32_t weak_in_use, caf_weak, taf_weak;
    int32_t strong_in_use, caf_strong, taf_strong;
    int32_t fd_weak, fd_strong, ot_weak, ot_strong;
    int32_t conv_thr_inf, conv_thr_mac;
    int32_t hiso_conv_thr_inf, hiso_conv_thr_mac;
    int32_t move_speed_inf, move_speed_mac;
    int32_t mode_inf, mode_mac;
    int32_t ext_inf, ext_mac;
    int32_t ext2_inf, ext2_mac;
    int32_t taf_move_speed_inf, taf_move_speed_mac;
    int32_t conf_w;
    int32_t wait_max;
    int32_t trigger_var, trigger_count;
    int32_t trigger_thr_inf, trigger_thr_mac;
    int32_t track_speed;
    int32_t tracking_conf;
    int32_t tracking_conv_count_first, tracking_conv_count_last;
    int32_t tracking_var;
    int32_t tracking_dac;
};
static_assert(sizeof(af_PdThresholdSet) == 36 * 4, "af_PdThresholdSet size");

inline constexpr int32_t kHybridTableMax = 30;
inline constexpr int32_t kHybridLowLightBinMax = 30;

struct af_HybridParam {
    int32_t device;
    // Inputs set by the core's hybrid initialisation.
    int32_t in_table_offset;
    int32_t in_table_count;
    const int32_t* in_table_pos;  // relative to the offset
    int32_t copy_size;            // bytes of positions to copy (120)
    int32_t prop_assist_roi;
    int32_t prop_scalable_pd;
    int32_t prop_nxn_roi;
    int32_t prop_md3x3;           // -1 when unset
    af_pd_View* in_pd;
    af_ld_View* in_ld;
    af_hb_View* in_hb;
    int32_t iso_first;            // statistics ISO of the first and of the last level
    int32_t iso_last;
    int32_t table_range;          // span of the focus table, DAC
    // Records in use (hb stays null without an HB record).
    af_pd_View* pd;
    af_ld_View* ld;
    af_hb_View* hb;
    af_PdThresholdSet pd_set;
    af_PdThresholdSet ld_set;
    int32_t centre_weight;
    int32_t multi_prio[3][3];     // [High, Mid, Low][LD, SD, PD]
    int32_t frame_period;
    int32_t centre_grid[2];       // columns, rows
    int32_t corner_conf_thr;
    int32_t centre_conf_thr;
    int32_t corner_full_offset;
    int32_t source_modes[4];      // centre, AP, face, corner
    int32_t levels[6];            // centre lv1, lv2, AP lv1, lv2, face lv1, lv2
    int32_t wtable[5][5];
    int32_t row_table[5][5];
    int32_t hb_table_offset;
    int32_t hb_table_count;
    int32_t hb_table_pos[kHybridTableMax];
    int32_t low_light_flag;
    int32_t low_light_hold;
    int32_t low_light_bin_size;
    int32_t low_light_bin_count;
    int32_t ap2_enable;
    int32_t ap2_w_pct;
    int32_t ap2_h_pct;
    int32_t face_reset_lower;
    int32_t face_reset_upper;
    int32_t no_fs_switch;
    int32_t log2_iso_first;
    int32_t log2_iso_last;
    int32_t md_single_enable;
    int32_t md_sub_enable;
    int32_t md3x3;
};

// Halvings until `iso` is 1 or less.
int32_t Hybrid_Log2(int32_t iso);
// The built-in values before the loads.
void Hybrid_ParamDefaults(af_HybridParam* p);
// The three record loads; each writes its normalised values back into its record and ends with a
// raw dump. The HB load returns -999 without an HB record, else 0.
void Hybrid_LoadPd(af_HybridParam* p);
void Hybrid_LoadLd(af_HybridParam* p);
int32_t Hybrid_LoadHb(af_HybridParam* p, const int32_t sensor_mode[3]);
