// What platform v6_s calls of the HDR code: its mode predicates and flicker bases, the HDR EV
// setting (its output image and the queue of the last three), the HDR statistics, BV and target,
// the per-frame ratio, the exposure split and alignment, the AI-HDR EV choice and the smoothing
// across a sensor reconfiguration. Exposures in us (ns where marked), sensor gains x1024, ISP
// gains x1024 (the v6_s inside base), ratios x1000.
#pragma once

#include <stdint.h>

#include "ae_hdr_state_v6_s.h"
#include "ae_pline_types.h"
#include "ae_v6_s_records.h"

struct ae_algo_data;

#define AE_HDR_FLICKER_BASE_50HZ 0  // index of the 50 Hz base (10,000 us)
#define AE_HDR_FLICKER_BASE_60HZ 1  // index of the 60 Hz base (8,333 us)

// Exposures of an HDR EV setting, in this order.
#define AE_HDR_EXP_LE 0
#define AE_HDR_EXP_ME 1
#define AE_HDR_EXP_SE 2
#define AE_HDR_EXP_VSE 3
#define AE_HDR_EXP_COUNT 4
#define AE_HDR_QUEUE_SLOTS 3  // current, current-1, current-2

// Words of the v6_s HDR ratio record, in this order.
#define AE_V6_S_HDR_TARGET 0
#define AE_V6_S_HDR_CURRENT 1
#define AE_V6_S_HDR_PREVIOUS 2
#define AE_V6_S_HDR_REAL 3

// One exposure of an HDR EV setting.
struct ae_hdr_exp_v6_s {
    uint32_t exp;       // us
    uint32_t afe_gain;  // 1024 = 1x
    uint32_t isp_gain;  // 1024 = 1x
    uint32_t spare;
};

// The HDR part of the v6_s output image, and the queue's slot format.
struct ae_hdr_ev_setting_v6_s {
    uint32_t ratio;   // LE/SE, x1000
    uint32_t ratio2;  // second ratio word, x1000
    ae_hdr_exp_v6_s e[AE_HDR_EXP_COUNT];
};

// The last three HDR EV settings, newest first.
struct ae_hdr_ev_setting_queue_v6_s {
    ae_hdr_ev_setting_v6_s slot[AE_HDR_QUEUE_SLOTS];
};

// 1 for the mVHDR target modes (2 and 6), else 0.
int32_t is_mvhdr_mode_v6_s(int32_t target_mode);

// 1 for any non-zero target mode, else 0.
int32_t is_hdr_target_mode_v6_s(int32_t target_mode);

// The flicker half periods (10,000 us and 8,333 us) rounded to whole exposure units of exp_unit
// ns, in us: base[AE_HDR_FLICKER_BASE_50HZ] and base[AE_HDR_FLICKER_BASE_60HZ]. A unit longer
// than the period logs an error and gives 1024; a rounding to nothing gives the unit. A unit of 0
// counts as 1 ns.
void cal_hdr_flicker_base_v6_s(uint32_t exp_unit, uint32_t base[2]);

// Every ratio word of the queue becomes 1000 (the v6_s init; a zeroed queue holds 0).
void reset_hdr_ev_setting_queue_v6_s(ae_hdr_ev_setting_queue_v6_s* queue);

// Shifts the instance's queue by one and stores setting as current. With HDR off (target mode 0)
// the setting first becomes plain: both ratio words 1000, every exposure the current NE setting.
void update_hdr_ev_setting_queue_v6_s(ae_algo_data* instance, ae_hdr_ev_setting_v6_s* setting);

// (exp_o x afe_o x 1000 + d / 2) / d with d = exp_n x afe_n; 1000 when d is 0.
uint32_t ae_vhdr_cal_rto_from_exp_afe_v6_s(uint32_t exp_o, uint32_t afe_o, uint32_t exp_n, uint32_t afe_n);

// LE/ME, ME/SE and SE/VSE ratios (x1000) of a setting.
void cal_vhdr_setting_ratios_v6_s(const ae_hdr_ev_setting_v6_s* setting, uint32_t ratios[3]);

// ISO of the four exposures of setting into iso (when HDR is on); returns the HDR ISO (0 when off).
uint32_t get_hdr_real_iso_value_v6_s(ae_algo_data* instance, const ae_hdr_ev_setting_v6_s* setting,
                                     uint32_t iso[AE_HDR_EXP_COUNT]);

// ISO of the four exposures of setting into iso; returns the HDR ISO (SE ISO x the ratio word).
uint32_t seamless_get_hdr_real_iso_v6_s(ae_algo_data* instance, const ae_hdr_ev_setting_v6_s* setting,
                                        uint32_t iso[AE_HDR_EXP_COUNT]);

// The setting `in` (ISP gain 1024 = 1x) as the sensor mode of the binning ratio (x1000) gives it,
// into out (ISP gain 1024 = 1x). out keeps in when the exposure program cannot solve the EV.
void binning_trans_v6_s(ae_ev_setting_v6_s* out, const ae_ev_setting_v6_s* in, const ae_device_block_v6_s* device,
                        const ae_gain_table* gains, uint32_t bin_ratio, uint32_t flicker_hz, int32_t sensor_mode);

// --- The HDR AE step: statistics, BV, target, ratio.

// The frame's HDR histograms and measures from the host's mHDR statistics record (null: logged,
// nothing read).
void update_mhdr_statistic_v6_s(ae_algo_data* instance, const ae_mhdr_stat_v6_s* stat);

// BV, statistics gain, AOE count and real ratio of the frame into the HDR state.
void update_hdr_stat_info_v6_s(ae_algo_data* instance);

// The HDR BV of the frame (with the AOE compensation) and the BV the target reads.
void update_hdr_bv_v6_s(ae_algo_data* instance);

// The HDR target of the frame into the CWR recommendation.
void get_hdr_target_v6_s(ae_algo_data* instance);

// The contrast-linked CWR (face link in mVHDR).
void get_hdr_contrast_link_cwr_v6_s(ae_algo_data* instance);

// The face BV value of the HDR BV (x10): index 0 below -59, 18 from 140, else (BV + 50) / 10,
// interpolated over the tuning's 5-point face table.
void interpo_face_bv_tbl_v6_s(ae_algo_data* instance);

// The tuning words the HDR steps read, copied into the HDR state.
void load_hdr_param_v6_s(ae_algo_data* instance);

// The per-frame HDR ratio and the LE/ME/SE exposures of the HDR output image.
void update_hdr_ratio_v6_s(ae_algo_data* instance);

// --- The HDR steps of the per-frame flow.

// AI-HDR: the LE/NE and NE/SE EV differences of the frame.
void aihdr_ev_select_v6_s(ae_algo_data* instance);

// The EV setting for a sensor reconfiguration (target mode 8 or an active reconfiguration).
void get_recfg_ev_setting_v6_s(ae_algo_data* instance);

// Smooths the exposure across a sensor reconfiguration (target mode 8 or one valid exposure).
void recfg_smooth_ctrl_v6_s(ae_algo_data* instance);

// The seamless HDR switch result of the frame.
void vhdr_update_seamless_result_v6_s(ae_algo_data* instance);

// Splits the NE setting ne (ISP gain 1024 = 1x) into the HDR setting out at ratio, held within
// [ratio_min, ratio_max]; the achieved LE/SE ratio becomes the instance's current and previous
// ratio and out's ratio word.
void dbg_hdr_ev_set_v6_s(ae_algo_data* instance, const ae_ev_setting_v6_s* ne, uint32_t ratio, uint32_t ratio_min,
                         uint32_t ratio_max, ae_hdr_ev_setting_v6_s* out);

// What the initial HDR exposures of a mode are computed from (the GetExp control).
struct ae_hdr_init_ev_info_v6_s {
    const ae_device_block_v6_s* device;
    const ae_gain_table* gains;  // null: logged, nothing computed
    uint32_t flicker_hz;
    int32_t sensor_mode;
    int32_t target_mode;
    uint32_t valid_exp_num;   // 0: 2 for mode 9, 3 for mode 10
    uint32_t stg_type;
    uint32_t ratio_pct;       // LE/SE, percent
    uint32_t exp_offset_us;
    uint32_t readout_ns;
    uint32_t bin_sum_en;      // binning summation on (1)
    uint32_t bin_sum_ratio;   // x1000
    int32_t exp_trans;        // alignment: 1 gain first, else shutter first
};
struct ae_hdr_init_ev_req_v6_s {
    const ae_ev_setting_v6_s* input;  // NE, ISP gain 1024 = 1x
    ae_hdr_ev_setting_v6_s* output;
    uint32_t* iso_out;                // AE_HDR_EXP_COUNT words, may be null
    const ae_hdr_init_ev_info_v6_s* pline_info;
};

// --- Alignment of a shorter exposure to the sensor's grid and gain table (exposures ns).

// The neighbouring sensor gains of gain: out (nearest), up and down, within the device's limits.
void ae_vhdr_get_afe_gain_v6_s(uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down, const ae_gain_table* gains,
                               const ae_device_block_v6_s* device);

// The exposure grid min + n x unit around exp (taken down to whole flicker bases first when the
// base lies below it and below max): nearest, next up and next down, none below min.
void ae_vhdr_get_exposure(uint64_t exp, uint64_t min, uint64_t max, uint64_t unit, uint64_t flk_base,
                          uint64_t* nearest, uint64_t* up, uint64_t* down);

// One exposure of an alignment: ns and sensor gain.
struct ae_hdr_align_exp_v6_s {
    uint64_t exp;
    uint32_t afe_gain;
};
// What an alignment works within.
struct ae_hdr_align_in_v6_s {
    uint32_t ratio_min;
    uint32_t ratio_max;
    uint64_t flk_base;  // ns
    uint64_t min_exp;   // ns
    uint64_t max_exp;   // ns: the longest the shorter exposure may take
    uint64_t unit;      // ns, at least 1
    int32_t method;     // 1: gain first, else shutter first
    const ae_gain_table* gains;
    const ae_device_block_v6_s* device;
};

// The shorter exposure *out at ratio (x1000) to the long one; returns the ratio achieved.
uint32_t dbg_hdr_ev_set_align_gain(const ae_hdr_align_exp_v6_s& lng, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                   const ae_hdr_align_in_v6_s& in);
uint32_t dbg_hdr_ev_set_align_shutter(const ae_hdr_align_exp_v6_s& lng, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                      const ae_hdr_align_in_v6_s& in);
// Either of the two by in.method; a ratio above 8000 is aligned as 8000, one of at most 1000
// gives the long exposure. Returns the ratio achieved.
uint32_t dbg_hdr_ev_set_align_v6_s(const ae_hdr_align_exp_v6_s& lng, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                   const ae_hdr_align_in_v6_s& in);

// Exposure unit (ns) and shortest exposure (us) of a sensor mode of the device block.
uint32_t ae_vhdr_get_exp_unit(const ae_device_block_v6_s* device, int32_t sensor_mode);
uint32_t ae_vhdr_get_min_exp_us(const ae_device_block_v6_s* device, int32_t sensor_mode);

// The initial HDR exposures of a request (no instance). Returns 1, or 0 (logged) when a part of
// the request is missing.
int32_t vhdr_get_init_ev_v6_s(const ae_hdr_init_ev_req_v6_s* req);

// Automatic HDR detection of the frame on a v6_s instance (its scene measures and decision).
void auto_hdr_detect_v6_s(ae_algo_data* instance);
