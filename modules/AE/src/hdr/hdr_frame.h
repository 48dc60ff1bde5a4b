// The HDR cores: the steps of the HDR ratio and of the exposure split, the seamless switch, the
// reconfiguration gains and the automatic HDR detection, over plain inputs and a platform policy.
// Each platform's HDR adapter gathers a frame's inputs from its own state, calls a core with the
// words it keeps (ratio record, stability words, readout and detection state) and the HDR tuning
// view (ae_hdr_Param, ae_rsv_Param), and writes the result back. No core here knows a platform.
// Ratios x1000 (1000 = 1x), exposures in ns, gains x1024 (ISP x4096).
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_platform_policy.h"
#include "ae_pline_types.h"

struct ae_hdr_Param;
struct ae_hdr_table_Param;
struct ae_rsv_Param;

// The automatic HDR decision every platform keeps in its instance: a two-state hysteresis on the
// scene's EV difference and highlight share.
struct ae_hdr_detect_state {
    uint32_t state;     // 0 off, 1 on
    uint32_t on_cnt;    // frames in a row that qualified to switch on
    uint32_t off_cnt;   // frames in a row that qualified to switch off
    int32_t decision;   // the reported copy of the state
    int32_t on_evd;     // thresholds of the last frame: on and off EV difference (x1000), highlight share
    int32_t off_evd;
    int32_t hlpcnt;
};

// What a frame measured: the scene BV (x1000), the EV difference of its bright and dark ends
// (x1000) and its highlight share (per mille).
struct ae_hdr_detect_in {
    int32_t bv;
    int32_t evd;
    int32_t hlpcnt;
    const ae_platform_policy* policy;  // names the platform in the log lines
};

// What the detection reads of the tuning: the HDR record's fixed thresholds and frame counts, the
// reserved record's thresholds by BV.
struct ae_hdr_detect_tuning {
    const ae_hdr_Param* hdr;
    const ae_rsv_Param* rsv;
};

// Words of the HDR ratio record, in this order.
#define AE_HDR_RATIO_TARGET 0
#define AE_HDR_RATIO_CURRENT 1
#define AE_HDR_RATIO_PREVIOUS 2
#define AE_HDR_RATIO_REAL 3
#define AE_HDR_RATIO_WORDS 4
#define AE_HDR_RATIO_UNITY 1000u

// The ratio range of a frame: [min, max].
struct ae_hdr_range {
    uint32_t max;
    uint32_t min;
};

// What the split needs of the sensor and the frame beside the exposure block.
struct ae_hdr_split_in {
    const ae_device_info* device;
    const ae_gain_table* gains;
    const ae_stg_hdr_info* stg;  // DCG gains at least 1024 or not, as the host sent them
    uint32_t flicker_hz;
    uint32_t iris;
    int32_t target_mode;
    uint32_t stg_type;
    uint32_t calc_exp_num;
    uint32_t dcg_mode;
    int64_t max_total_ns;  // longest total exposure of the frame
};

// The readout state the split carries from frame to frame.
struct ae_hdr_readout {
    uint64_t rd_ofs_ns;
    uint64_t fll_ns;
    int32_t trig_ne_limit;
};

constexpr int64_t kHdrTotalExpDefaultNs = 33333000;  // one 30 fps frame

// Longest total exposure of the tuning at the BV; 33,333,000 ns when the table gives 0.
int64_t hdr_max_total_exp_ns(const ae_hdr_Param* t, int32_t bv);

// Margin (exp_offset_us x 1000, 10,000 when 0) and readout time (10,000,000 when 0) of the sensor's
// staggered information, in ns; NE shares its lines with exposure `other` (AE_STG_DCG_* order).
int64_t hdr_margin_ns(const ae_stg_hdr_info* stg);
int64_t hdr_readout_ns(const ae_stg_hdr_info* stg);
bool hdr_grouped(const ae_stg_hdr_info* stg, int other);

// Longest ME and SE exposure for the NE exposure: what the limits read (all ns) and what the
// platforms differ in.
struct ae_hdr_limit_in {
    const ae_stg_hdr_info* stg;  // margin, readout, device ME/SE limits, exposure groups
    int64_t max_total_ns;
    int64_t min_ns;     // shortest exposure of the sensor
    int64_t period_ns;  // flicker period the three-exposure split keeps to
    int32_t target_mode;
    uint32_t stg_type;
    uint32_t calc_exp_num;
    bool readout_mode9;  // the readout-based limits serve target mode 9 as well as 10
    const char* head;    // log head
    int64_t ne;
};
struct ae_hdr_me_se {
    int64_t me;
    int64_t se;
};
ae_hdr_me_se hdr_me_se_max_exp(const ae_hdr_limit_in& in);

// The readout limit of NE against the previous frame (all ns): lower when NE must come down to
// limit. The readout state rd moves on to this frame (not for NDOL).
struct ae_hdr_readout_in {
    int64_t ne, me, se;
    int64_t p_ne, p_me, p_se;
    int64_t margin;
    int64_t readout;
    uint32_t stg_type;
    bool three;       // the three-exposure form: offset and frame length count the previous ME and SE
    bool other_se;    // the one other exposure is the SE (else the ME)
    bool dol_full;    // the DOL frame length counts all three previous exposures in every form
    int32_t calc_limit;  // printed at the head of the lines; -1: lines without it
};
struct ae_hdr_readout_out {
    bool lower;
    int64_t limit;
};
ae_hdr_readout_out hdr_readout_limit(const ae_hdr_readout_in& in, ae_hdr_readout& rd);

// What the platforms' twins of the ratio steps differ in; each platform's step is the shared core
// below with its policy.
struct ae_hdr_ratio_policy {
    int32_t oe0_default;      // oe0 threshold (per mille) when the tuned one is below 1
    uint32_t isp_unity;       // 1x of the ISP gain the histogram mapping divides by (and its floor)
    uint64_t near_max;        // reach-bound bands: P from max x near_max / 1024 up to max ...
    uint64_t near_min;        // ... or from min up to min x near_min / 1024
    bool bound_outside;       // also a current ratio at or beyond a range end has reached it
    const char* bin_head;     // head of the histogram lines
    const char* divide_zero;  // the line of a zero divisor in the rescaling
};

// The ratio steps below work on the state of the HDR ratio record, its four words r (target,
// current, previous, real, AE_HDR_RATIO_*), read the HDR tuning and take their platform's policy
// with the frame's input.

// Target, current and previous become value x c / p, real becomes value x c / q (64-bit products,
// truncated); a zero divisor is logged and leaves the values it would divide.
struct ae_hdr_recalc_in {
    uint64_t p;
    uint64_t c;
    uint64_t q;
    const ae_hdr_ratio_policy* pol;
};
void hdr_recalc_ratio(const ae_hdr_recalc_in& in, uint32_t* r);

// The bin ratio's inputs: the SE histogram (null: empty) of bins bins, the ISP gain of the real
// setting, the BV of the oe1 target and the ratio range.
struct ae_hdr_bin_in {
    const ae_hdr_ratio_policy* pol;
    const uint32_t* hist;
    uint32_t bins;
    uint32_t isp;
    int32_t bv;
    ae_hdr_range range;
};
// Target = current = the real ratio moved by the over-exposure of the histogram, within the
// range; returns the three bin ratios.
struct ae_hdr_bin_out {
    int32_t oe[3];
};
ae_hdr_bin_out hdr_bin_ratio(const ae_hdr_bin_in& in, uint32_t* r, const ae_hdr_Param& t);

// The smoothing's inputs: the frame's EV change (x1000), AE stable, the BV of the slow smoothing,
// CWR and CW value (logged) and the smoothing range.
struct ae_hdr_rtsm_in {
    int32_t ev_change;
    int32_t stable;
    int32_t bv;
    int32_t cwr;
    int32_t cwv;
    ae_hdr_range smooth;
};
// current = the target smoothed from the previous ratio, within the smoothing range.
void hdr_rtsm(const ae_hdr_rtsm_in& in, uint32_t* r, const ae_hdr_Param& t);

// The stability hold's inputs and the words it keeps.
struct ae_hdr_stb_in {
    const ae_hdr_ratio_policy* pol;
    ae_hdr_range range;
    ae_hdr_range smooth;
    int32_t oe0;  // bin ratios of the frame
    int32_t oe1;
    int32_t bv;   // of the oe1 target
};
// The words the hold keeps: the ratio record and the hold's state, count and reach-bound flag.
struct ae_hdr_stb_words {
    uint32_t* r;
    int32_t* state;
    int32_t* cnt;
    uint32_t* reach_bound;
};
// Returns the oe1 target, oe0 threshold, stay band up/down and enter band up/down it used.
struct ae_hdr_stb_out {
    int32_t copies[6];
};
ae_hdr_stb_out hdr_rtsm_stb(const ae_hdr_stb_in& in, ae_hdr_stb_words& w, const ae_hdr_Param& t);

// A ratio of a BV table interpolated in log2: 2^(v / 1000), at least 1000, 64000 from 64000 on.
uint32_t hdr_ratio_by_bv(const ae_hdr_table_Param& t, int32_t bv, const int32_t* log2_table);

// The de-flickered range against the maximum before it: the maximum never above it, the minimum
// as de-flickered; a maximum below the minimum pulls the minimum down to it, or both to 1000.
ae_hdr_range hdr_deflicker_merge(uint32_t old_max, uint32_t new_max, uint32_t new_min);

// Sensor gain limits and the step that stands for an empty gain table.
struct ae_hdr_gain_limits {
    uint32_t min;
    uint32_t max;
    uint32_t step;
};

// The neighbouring sensor gains of gain (the platforms' members log under their own tag): out
// (rounded), up and down, each within the limits.
void hdr_neighbour_gains(const char* tag, uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down,
                         const ae_gain_table* gains, const ae_hdr_gain_limits& lim);

// The seamless switch result, one code for the platforms: each passes the words of its state and
// its policy (the tolerance below 1 counts as tol_default; v7_0 logs the frame counts too).
struct ae_seamless_policy {
    int32_t tol_default;
    bool frame_counts_logged;
};
struct ae_seamless_in {
    ae_seamless_policy policy;
    int32_t trig;
    int32_t mode;
    int32_t valid;
    int32_t next_mode;
    int32_t next_valid;
    uint32_t div_rt;   // ISO-reconfiguration divide ratio, x1000
    int64_t ratio;     // the frame's HDR ratio, x1000
};
// The words of the platform's state the switch keeps.
struct ae_seamless_words {
    int32_t* res;      // 0 waiting, 1 done, 2 no switch
    int32_t* rtsm_frm_cnt;
    int32_t* frm_cnt_2hdr;
};
void vhdr_update_seamless_result(const ae_seamless_in& in, ae_seamless_words& w, const ae_hdr_Param& t);

// A tuning table of the HDR record at x (its points in use held to 0..8).
int32_t hdr_table_at(const ae_hdr_table_Param& t, int32_t x);

// The oe1 target, per mille: the tuned one, or its BV form when that is on and gives non-zero.
int32_t hdr_oe1_target(const ae_hdr_Param& t, int32_t bv);

// The sensor and ISP gain of NE that keep a reconfiguration setting's brightness (its exposure x
// gain, recfg_product) at the NE exposure; what the platforms differ in is the ISP floor and the
// sensor's gain table, which the platform holds. The core runs in steps and, between them, asks
// the platform for the sensor's gain for a wanted one:
//     ae_hdr_recfg_run r = hdr_recfg_start(in, ne);
//     while (r.ask != 0) hdr_recfg_answer(in, ne, r, sensor_gain_for(r.ask));
// after which r.out holds the result and ne the gains.
struct ae_hdr_recfg_in {
    uint64_t ne_exp;
    uint64_t recfg_product;
    uint32_t isp_thd;    // the ISP gain above which the sensor gain takes the rest
    uint32_t isp_floor;  // the ISP gain is raised to this (0: not raised)
};
// NE's gains, changed in place.
struct ae_hdr_gains {
    uint32_t afe;
    uint32_t isp;
};
// changed when the NE gains changed; c is the sensor gain for the setting (0 for a zero NE
// exposure) and want the gain wanted before the sensor's rounding.
struct ae_hdr_recfg_out {
    bool changed;
    uint32_t c;
    uint64_t want;
};
struct ae_hdr_recfg_run {
    uint32_t ask;  // the wanted gain the platform answers with the sensor's (0: the run is over)
    int32_t step;  // which answer the run waits for
    uint64_t isp;  // NE's ISP gain at the sensor gain c
    uint64_t m;    // the sensor gain wanted when that ISP gain passes its threshold
    ae_hdr_recfg_out out;
};
ae_hdr_recfg_run hdr_recfg_start(const ae_hdr_recfg_in& in, ae_hdr_gains& ne);
void hdr_recfg_answer(const ae_hdr_recfg_in& in, ae_hdr_gains& ne, ae_hdr_recfg_run& r, uint32_t sensor_gain);

// Automatic HDR detection: one frame's thresholds, fixed or by BV, then the on/off hysteresis on
// the detection state.
void auto_hdr_detect(const ae_hdr_detect_in& in, ae_hdr_detect_state& st, const ae_hdr_detect_tuning& t);
