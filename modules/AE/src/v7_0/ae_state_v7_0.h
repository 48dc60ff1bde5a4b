// The state of a v7_0 instance, kept inside ae_algo_data.
//
// The state is laid out in sections, one per stage, each of the size of the matching section of
// the debug block (ae_dump_data below): the debug block is an image of these sections, so a
// capture or restore is a copy per section (the FLOW section is assembled from the flow state,
// which holds the full scenario key where the block keeps its first nine ids). Fields are named
// as their stages come to read them; `rest` is the part of a section that no stage names yet.
// Units as everywhere in the platform: EV and BV x1000, exposures in ns, AFE and total gains
// 1024 = 1x, ISP gains 4096 = 1x, luminances 12-bit.
//
// Everything from `common` to `dump` is the working state: init item 0 clears it as a whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ae_ctrl_items.h"
#include "ae_frame_items.h"
#include "ae_neighbour_state_v7_0.h"
#include "ae_target_state.h"
#include "ae_pline_types.h"
#include "ae_stat_state_v7_0.h"
#include "smooth_frame.h"
#include "sync_frame.h"

#define AE_KEY_ID_COUNT AE_RUNTIME_KEY_IDS  // key ids of a scenario key
#define AE_RESULT_QUEUE_NODES 20  // nodes of the per-request result queue
#define AE_AISA_TABLE_SIZE AE_AI_TABLE_MAX  // bytes of the AI-scene and AI-face tables

// Main states and sub-states of the exposure state machine (the values the init sets).
#define AE_MAIN_STATE_PERFRAME 1
#define AE_SUB_STATE_ACTIVE 1

// An EV index in both forms: ev_idx includes the EV compensation (the algorithm works with it),
// ev_ext does not (the host sees it); ev_idx = ev_ext + ev_comp.
struct ae_ev_pair {
    int32_t ev_idx;
    int32_t ev_ext;
};

// The VSYNC information of the frame (its EV compensation is ae_v7_0_evc_state.ev_comp).
struct ae_v7_0_vsync_info {
    int32_t state;     // host VSYNC state: 1 preview, 2 precapture, 3 AF/AE, 4 postcapture, 5 strobe
    int32_t cycle;     // frames per exposure update
    int32_t lock;      // AE lock ("vendor.debug.ae.lock" overrides it when non-zero)
    int32_t lock2;     // a second lock word, set only by the v6_s controls
    int32_t cal;       // calibration flag
    int32_t af_doing;
    int32_t af_evd;
    int32_t sub;
    int32_t stat;      // non-zero: the statistics of this frame are not used for the BV
    int32_t calc;      // 1 when sub is not 2: the frame may compute
};

// The exposure state machine's record of what it saw last.
struct ae_v7_0_state_record {
    int32_t prev_vsync_state;
    int32_t prev_lock[2];
    int32_t prev_calc;
    int32_t main_state;
    int32_t sub_state;
};

// EV compensation: the two EV compensations, the three EV index pairs, and what the restore of
// the statistics and the convergence thresholds derive from them.
struct ae_v7_0_evc_state {
    int32_t ev_comp;       // asked for now (VSYNC information, init item 1)
    int32_t ev_comp_stat;  // under which the current statistics were taken
    ae_ev_pair cur;        // the current pair
    ae_ev_pair real;       // the real pair
    ae_ev_pair normal;     // the smoothing's target
    int32_t in_thd;        // added to the convergence threshold while the restore is in force
    int32_t out_thd;
    int32_t ev_base;       // the instance's EV base unit
    int32_t win_le_avg;    // metering-window LE average before the restore
    int32_t win_se_avg;    // metering-window SE average (x16 scale) before the restore
    int32_t frame_le_avg;  // frame LE average before the restore
    int32_t frame_sat_se_avg;  // frame average of the SE values of saturated blocks
    int32_t hist_total[4];     // after the rebuild: window LE, centre LE, window SE, centre SE
    int32_t gain;              // x1024; only get_ev_comp_gain_v7_0 reads it
};

// Stability flags of the per-frame core and the convergence.
struct ae_v7_0_stable_state {
    int32_t is_stable;
    int32_t stable_pair;  // the companion of is_stable
    int32_t stable_cnt;
    int32_t hdr_stable;
    int32_t face_stable;
    int32_t final_stable;
};

// COMMON: the scalar state. In the debug block it follows the request number and frame key of the
// instance head.
struct ae_v7_0_common_state {
    int32_t mag_num;        // frame magic number of the VSYNC information
    int32_t stat_req;       // request number of the frame's statistics
    int32_t stat_mag;       // magic number of the frame's statistics
    int32_t stat_key;       // key of the last checked statistics; INT_MIN: none checked yet
    int32_t delay;          // frames between request and statistics
    uint32_t main_items;    // main items received (bits by item type)
    uint32_t ctrl_items;    // control items received in the current control call
    int32_t pending_updates;  // result-queue nodes after the statistics' frame with a new exposure
    uint32_t aao_w;         // AAO grid in blocks (init item 0)
    uint32_t aao_h;
    ae_v7_0_vsync_info vsync;
    ae_v7_0_state_record state;
    int32_t lock_held;      // 1 while a lock holds the sub-state
    int32_t cycle_cnt;      // frames since the last exposure update
    ae_v7_0_evc_state evc;
    uint32_t hdr_ratio[4];  // x1000, at least 1000
    ae_v7_0_stable_state stable;
    int32_t face_info_pending;  // 1: the next per-frame core starts the face information over
    uint32_t highlight_gain;    // highlight switch gain, x1024
    int32_t target_mode;        // target mode of the scenario information
    int32_t aao_win[4];         // AAO window of the VSYNC information: x start, x end, y start, y end
    int32_t zoom_win[4];        // zoom window: x, y, w, h in pixels
    int32_t state_target_mode;  // the target mode the state machine saw at its last main-state change
    int32_t no_perframe;        // 1 after a change to NO_PERFRAME, else 0
    int32_t sub_skip;           // 1: sub-sampling left this frame's metering out
    int32_t oneshot_fd_in;      // one-shot event flags: a face came in, face AE started, AE can shoot
    int32_t oneshot_face_start;
    int32_t oneshot_can_shot;
    uint8_t rest[932];
};

#define AE_CACHE_REF_BLOCKS 256  // AAO block values the result cache compares (1,024 bytes)

// The result cache of the main: a stable flow whose statistics stay within the ratio threshold of
// the reference may reuse its result.
struct ae_v7_0_cache_state {
    int32_t hit;         // 1: this frame is a cache hit
    int32_t hit_cnt;
    int32_t frame_cnt;
    int32_t skip_cnt;    // hits since the last forced trigger
    int32_t stable_cnt;  // final-stable frames in a row
    uint32_t ref[AE_CACHE_REF_BLOCKS];  // Y values of the first blocks, as the reference took them
};

// STAT: the metering window and the AAO statistics state.
struct ae_v7_0_stat_state {
    int32_t meter_win[4];  // metering window in AAO blocks, inclusive: x start, x end, y start, y end
    ae_v7_0_cache_state cache;
    int32_t weight_win[4];  // the window the weighting table was last built for
    int32_t weight_built;   // 1 once the weighting table holds the weights of weight_win
    uint8_t rest[131156 - sizeof(ae_v7_0_cache_state) - 20];
};

struct ae_v7_0_sw_stat_state {
    uint8_t rest[8248];
};

struct ae_v7_0_bin_stat_state {
    uint8_t rest[70672];
};

struct ae_v7_0_raw_stat_state {
    uint8_t rest[4108];
};

// The inputs of the exposure table.
struct ae_v7_0_pline_inputs {
    uint32_t flicker_hz;
    uint32_t flicker_ev;  // the first EV of the table whose exposure exceeds a flicker period
    uint32_t fps;         // minimum frame rate
    uint32_t iris_state;  // 2: the iris can move
    uint32_t iris;        // current iris, f-number x100
    uint32_t iris_word;
    uint32_t iris_word2;
    uint32_t ir_en;
};

// One node of the result queue: what the flow decided for one request.
struct ae_v7_0_queue_node;
union ae_v7_0_queue_link {
    ae_v7_0_queue_node* node;
    uint64_t bits;  // the link takes 8 bytes whatever the pointer size
};

struct ae_v7_0_queue_node {
    int32_t frame;   // INT_MIN while free
    int32_t in_use;
    int32_t ev_idx;
    int32_t ev_comp;
    int32_t ev_ext;
    int32_t reserved0;
    int32_t update;       // a new exposure was issued for this frame
    int32_t sub_sample;
    int32_t manual_skip;
    int32_t skip_stat;
    int32_t hdr_ratio;
    int32_t reserved1;
    uint32_t exp_cnt;     // the frame's exposures: the head of its ae_exp_setting_info
    uint32_t exp_reserved;
    ae_exp_setting_entry entry[AE_EXP_ENTRY_MAX];
    uint8_t payload[808];  // further per-frame values
    ae_v7_0_queue_link next;
};

struct ae_v7_0_result_queue {
    ae_v7_0_queue_link head;
    ae_v7_0_queue_node node[AE_RESULT_QUEUE_NODES];
};

// The part of the flow state that the FLOW section images as one piece, from its byte 72 on.
struct ae_v7_0_flow_body {
    ae_exp_setting_info init_exp;    // the exposure the sensor ran at init (init item 1)
    ae_exp_setting_info stat_exp;    // the exposure of the current statistics
    ae_exp_setting_info manual_exp;  // the manual exposure of the scenario information
    ae_exp_setting_info result;      // the current exposure result
    ae_v7_0_result_queue queue;
    ae_pline_anchor_table anchors;   // the tuning anchors, filled by load_db_pline
    ae_pline_info pline;             // the real-time exposure table
    ae_exp_setting_info last_result; // the applied exposure the host reported last
    int32_t words[4];
};

// FLOW: the exposure-table inputs, the scenario key, and the flow body.
struct ae_v7_0_flow_state {
    ae_v7_0_pline_inputs inputs;
    int32_t key[AE_KEY_ID_COUNT];  // the current scenario key, ae_ParamMap order
    uint32_t reserved;
    ae_v7_0_flow_body body;
};

// METER: the base target, the frame target's state and the v7_s tone and digital-gain words, in
// the section's layout. The metering statistics and the BV of a frame live in `metering`
// (ae_v7_0_metering), the targets' results in their own state (nb.target.own, the face
// sections); the reports gather those from their owners (ae_target_report_v7_0.h). The words of
// the same labels here (bv, cwv, the target rows and probabilities) keep the section's layout and
// are not written.
struct ae_v7_0_meter_state {
    int32_t base_target;   // from the meter tuning at init
    int32_t bv;
    int32_t cwv[4];        // centre-weighted values
    int32_t cwr[13];       // centre-weighted ratios of the targets
    int32_t avgy[3];
    int32_t stat_oe;
    int32_t stat_oe_cnt;
    int32_t tol_cnt[2];
    int32_t tsfso[3];
    int32_t hist[4];
    uint32_t hist_cnt[2];  // two statistics counts; the log prints their product x 16 / 1000
    int32_t scene_prob[7];  // aet, abl, mt, ns, touch, face_flt, face
    int32_t prob[9];
    int32_t hs_prob[3];
    int32_t ns_prob[7];
    int32_t toh_prob[3];
    int32_t fd_prob;
    int32_t mt_tg, mt_gn, mt_thd, mt_y;
    int32_t hs_tg[4], hs_gn[4], hs_thd[3], hs_fy[3], hs_y[3], oe_rto[5], hs_flat, hs_dry[3], hs_dro[2], hs_drc;
    int32_t ns_tg[3], ns_thd[4], ns_y[3];
    int32_t cust_en, cntrl_en;
    int32_t face_prob[4];
    int32_t meter_y[6];
    int32_t thd[5], dr[3];
    int32_t target[5], cae_cwr, real_gain, tnc_gain[3], dark_gain, evc;
    int32_t is_converged, ev_diff[3];
    int32_t dgn[3], smooth_weight, ltm_gain;
    int32_t ori_ev;        // the exposure before the digital gain: ev, exposure (low 32 bits), gains, iso
    uint32_t ori_exp, ori_afe, ori_isp, ori_iso;
    int32_t dgn_idx;
    int32_t anchor_tone[3], anchor_th[3], mid, cae[5], ltm[5], tnc[5], max_x, g1;
    ae_frame_target_state frame;  // the frame target's face, touch, video and link steps
    uint8_t rest[304 - sizeof(ae_frame_target_state)];
};

// NORMAL: the normal metering beside the frame's target.
struct ae_v7_0_normal_state {
    uint8_t rest[24];
};

// The face-metering state (the V6_S_FACE section).
struct ae_v7_0_face_track_state {
    int32_t fd_state;  // 3: no face; 0: a face is tracked
    int32_t fd_gain;   // x1024
    int32_t track_id;  // -1: no face tracked
    // Tuning copied at init.
    int32_t face_en;
    int32_t contrast_link_en;
    int32_t fd_rbcnt_th;
    int32_t smooth_return_frm;
    int32_t trust_cnt;  // the trust count of the face state at init
    int32_t ot_timeout_lock;
    int32_t lock_max_cnt;
    // Face metering as the algorithm log prints it.
    int32_t fd_y[2], fd_id, fd_type, fd_rop, fd_bx[2], fd_by[2], fd_lcv, fd_lrp, fd_motion[2];
    int32_t fd_1stbl, fd_2stbl, fd_rob, fd_side, fd_ot, fd_case;
    int32_t fd_cnt[3];  // face found count, fail count, trust count
    int32_t fd_rbt, fd_w, fd_avg, fd_rsv[2];
    int32_t fd_y1, fd_th, fd_thro;
    int32_t fd_scbx[2], fd_scby[2], fd_obx[2], fd_oby[2], fd_sbx[2], fd_sby[2];
    int32_t fd_pre[4], fd_ori[4], fd_orid[4], fd_ori_r[4], fd_ori_s[2];
    int32_t flash_lce[2];  // flash LCE pair of the frame result; a strobe frame keeps the pair it began with
    ae_face_area_state area;  // the face input of the frame
    ae_face_stb_state stb;    // the face stability checks
    ae_face_y_state fy;       // face luminance
    ae_face_tone_state tone;  // face tone data
    ae_fdcwr_smooth_state cwr_smooth;  // face CWR smoothing
    ae_face_target_state target;       // face target
    ae_face_link_state link;           // face link threshold
    ae_face_weighting_state weighting; // v7_s face weighting
    uint8_t rest[100568 - sizeof(ae_face_area_state) - sizeof(ae_face_stb_state) - sizeof(ae_face_y_state) -
                 sizeof(ae_face_tone_state) - sizeof(ae_fdcwr_smooth_state) - sizeof(ae_face_target_state) -
                 sizeof(ae_face_link_state) - sizeof(ae_face_weighting_state)];
};

// FACE: the face statistics and one face word.
struct ae_v7_0_face_state {
    int32_t fd_num;   // faces of the frame
    uint32_t fd_mag;  // magic number of the face statistics
    uint8_t rest[168];
    int32_t word[2];
};

// AIFA: the AI-face state (magic, windows, table).
struct ae_v7_0_aifa_state {
    uint32_t fa_mag;
    uint32_t fa_word;
    int32_t fa_cnt;
    uint8_t rest[100916];
};

// AISA: the AI-scene state.
struct ae_v7_0_aisa_state {
    uint32_t sa_mag;
    int32_t sa_ev_comp;
    int32_t sa_ev_idx;
    uint32_t sa_value;
    uint8_t table[AE_AISA_TABLE_SIZE];
};

// What the v7_s smoothing leaves of a frame besides the shared work: for the frame log and, the
// last two, for the v7_s tone curve, which makes up for the exposure not yet applied.
struct ae_smooth_out_v7_s {
    int32_t converged;    // is_converged_v7_s of the frame
    int32_t target_diff;  // L[CWV] - L[CWR]
    int32_t diff_cc;      // target_diff - cycle sum
    int32_t neg_step;     // the frame's step, negated
    int32_t prev_ev_sum;  // the cycle sum, negated
};

// SMOOTH: the smoothing state.
struct ae_v7_0_smooth_state {
    int32_t delta;   // delta EV index of the frame
    int32_t smooth;  // smoothing word
    int32_t gyro;    // gyro rotation of the frame: the integer length of the gyro vector
    ae_gyro_state motion;
    ae_smooth_work work;
    int32_t one_shot;  // AE one-shot: the next step takes the whole difference (no flow sets it yet)
    ae_smooth_out_v7_s v7_s;
    uint8_t rest[260 - sizeof(ae_gyro_state) - sizeof(ae_smooth_work) - sizeof(int32_t) - sizeof(ae_smooth_out_v7_s)];
};

// HDR: the HDR state.
struct ae_v7_0_hdr_state {
    int32_t valid_exp_num;   // exposures of the current result
    int32_t stg_valid_exp;   // staggered valid exposures of the sensor
    int32_t stg_type;
    int32_t rt_limit[2];
    int32_t vhdr_oe_rto[3];
    int32_t oe0_thd;
    int32_t oe1_tgt;
    int32_t exp_ofs;
    uint32_t vhdr_max_exp[3];
    int32_t flk_state;
    int32_t trig_limit[2];
    // What the HDR ratio reads of an exposure that a lock holds (written by every hold).
    int32_t hold_bv[2];        // BV x1000: the smoothed real BV, then the real BV
    uint32_t hold_meter[2];    // CWV and CWR of the held frame
    int32_t ratio_stb_cnt;     // frames in a row the HDR ratio met its stable conditions; a hold restarts it
    int32_t ae_lock;           // 1: a lock holds the exposure
    // The host's manual HDR exposure: 0 automatic; 1 the manual long exposure and 2 the computed one,
    // each split at the manual ratio; 3 every exposure manual (the manual exposure record).
    int32_t manual_ae;
    uint32_t manual_ratio;     // x1000
    uint8_t rest[3556];
};

// The FLOW section as the debug block holds it.
struct ae_v7_0_flow_image {
    ae_v7_0_pline_inputs inputs;
    int32_t key[9];  // the first nine ids of the scenario key
    uint32_t unused;
    ae_v7_0_flow_body body;
};

// The debug block: an image of the working state, sixteen sections end to end.
struct ae_dump_data {
    int32_t req_num;  // COMMON: the request number and frame key of the instance head, then the
    int32_t frame_key;  // common state
    ae_v7_0_common_state common;
    ae_v7_0_stat_state stat;
    uint8_t gap0[4];
    ae_v7_0_sw_stat_state sw_stat;
    ae_v7_0_bin_stat_state bin_stat;
    ae_v7_0_raw_stat_state raw_stat;
    ae_color_state color;
    uint8_t gap1[4];
    ae_v7_0_flow_image flow;
    ae_v7_0_meter_state meter;
    ae_v7_0_normal_state normal;
    ae_touch_state touch;
    ae_v7_0_face_track_state face_track;
    ae_v7_0_face_state face;
    ae_v7_0_aifa_state aifa;
    ae_v7_0_aisa_state aisa;
    ae_v7_0_smooth_state smooth;
    ae_v7_0_hdr_state hdr;
};

// Records the instance keeps by address (not part of the debug block).
struct ae_v7_0_links {
    const ae_device_info* device;  // the host's device information (scenario information)
    const ae_gain_table* gains;    // the host's gain table
    uint8_t* aao_stat;   // the frame's AAO block statistics: byte 0 columns, byte 1 rows, planes
    uint8_t* aaho_stat;  // the frame's AAHO histogram statistics
};

// A frame-dump buffer the instance allocated.
struct ae_v7_0_dump_buffer {
    uint32_t frames;
    uint32_t bytes;
    void* data;
};

// What the controls keep that no section of the debug block holds: per-frame host values, the
// scenario information, the AI-face record and the custom weighting.
struct ae_v7_0_ctrl_state {
    int32_t man_target[2];      // manual target pair (VSYNC)
    uint32_t fd_bound[16];      // the face record's bound block
    int32_t fd_ev_idx;          // EV index of the frame the faces were found on
    int32_t flk_als;            // ambient-light flicker flag
    int32_t group8[6];          // two groups of three host words (reported by the EXIF fill)
    int32_t group9[10];         // two groups of five host words
    int32_t group10[4];
    int32_t color[13];          // r, g, b, cct, ccm[9]
    int32_t modes[4];           // scenario modes 0, meter, 2 and 3
    int32_t tg_size[2];         // target-size width and height
    int32_t subsample;
    int32_t subsample_cnt;
    int32_t slow;
    int32_t limit;
    uint32_t pline_change;      // 1 after a new anchor table, 2 on the next VSYNC, then 0
    uint32_t gain_mode;
    ae_stg_hdr_info stg_hdr;
    int32_t seamless_next[3];   // target mode, valid exposure count, third value
    int32_t seamless_cur3;      // the current third value (the per-frame flow keeps it)
    int32_t seamless_trig;
    int32_t converge_speed;
    int32_t cust_en;
    int32_t manual_ev_idx;
    int32_t manual_hdr[3][3];   // ME, SE, VSE: exposure (low 32 bits), AFE gain, ISP gain
    int32_t iris_en;
    int32_t iris_manual;
    uint32_t manual_exp;        // manual-exposure flag of the last applied result
    int32_t manual_word;        // the flow word kept with it
    int32_t hdr_exp[4][3];      // LE, ME, SE, VSE of the applied result: exposure, AFE, ISP
    int32_t fa_valid;           // 1 only after a VSYNC call that carried the AI-face record
    int32_t fa_ev_comp;
    int32_t fa_ev_idx;
    uint32_t fa_value;
    uint8_t fa_windows[452];    // 8 windows of 56 bytes and the window count
    uint8_t fd_windows[1604];   // 16 faces of 100 bytes and the face count
    uint8_t fa_table[AE_AISA_TABLE_SIZE];
    int32_t cust_weight[AE_AAO_BLOCK_MAX];  // custom weights, metering-window rows
};

struct ae_v7_0_state {
    ae_v7_0_common_state common;
    ae_v7_0_stat_state stat;
    ae_v7_0_sw_stat_state sw_stat;
    ae_v7_0_bin_stat_state bin_stat;
    ae_v7_0_raw_stat_state raw_stat;
    ae_color_state color;
    ae_v7_0_flow_state flow;
    ae_v7_0_meter_state meter;
    ae_v7_0_normal_state normal;
    ae_touch_state touch;
    ae_v7_0_face_track_state face_track;
    ae_v7_0_face_state face;
    ae_v7_0_aifa_state aifa;
    ae_v7_0_aisa_state aisa;
    ae_v7_0_smooth_state smooth;
    ae_v7_0_hdr_state hdr;
    ae_v7_0_metering metering;  // statistics, brightness, convergence, iris choice
    ae_v7_0_neighbours nb;      // target and HDR words no section names yet
    ae_v7_0_links links;
    ae_v7_0_stat_links stat_links;  // statistics addresses of the call and their copies
    ae_dump_data dump;  // the instance's copy of the debug block
    ae_color_marks color_marks;  // the colour histograms' bins that may be non-zero
    // Kept across init item 0.
    uint32_t init_items;             // init items received (bits by item type) until the init completes
    uint32_t reserved;
    ae_v7_0_dump_buffer ctrl_dump;   // one-frame buffer of the debug control
    ae_v7_0_dump_buffer main_dump;   // 300-frame debug-data buffer of the main
    ae_v7_0_ctrl_state ctrl;         // kept by the controls
    ae_sync_record sync;             // written by the multi-camera sync on its master
};

// Section sizes and places in the debug block.
static_assert(offsetof(ae_dump_data, stat) - offsetof(ae_dump_data, req_num) == 1240, "COMMON is 1,240 bytes");
static_assert(offsetof(ae_dump_data, stat) == 1240, "STAT at 1,240");
static_assert(sizeof(ae_v7_0_stat_state) == 131172, "STAT is 131,172 bytes");
static_assert(offsetof(ae_dump_data, sw_stat) == 132416, "SW_STAT at 132,416");
static_assert(sizeof(ae_v7_0_sw_stat_state) == 8248, "SW_STAT is 8,248 bytes");
static_assert(offsetof(ae_dump_data, bin_stat) == 140664, "BIN_STAT at 140,664");
static_assert(sizeof(ae_v7_0_bin_stat_state) == 70672, "BIN_STAT is 70,672 bytes");
static_assert(offsetof(ae_dump_data, raw_stat) == 211336, "RAW_STAT at 211,336");
static_assert(sizeof(ae_v7_0_raw_stat_state) == 4108, "RAW_STAT is 4,108 bytes");
static_assert(offsetof(ae_dump_data, color) == 215444, "COLOR at 215,444");
static_assert(sizeof(ae_color_state) == 16432, "COLOR is 16,432 bytes");
static_assert(offsetof(ae_dump_data, flow) == 231880, "FLOW at 231,880");
static_assert(sizeof(ae_v7_0_flow_image) == 43600, "FLOW is 43,600 bytes");
static_assert(offsetof(ae_v7_0_flow_image, key) == 32, "FLOW key at 32");
static_assert(offsetof(ae_v7_0_flow_image, body) == 72, "FLOW body at 72");
static_assert(offsetof(ae_v7_0_flow_body, queue) == 5344, "queue at FLOW byte 5,416");
static_assert(sizeof(ae_v7_0_result_queue) == 33448, "result queue is 33,448 bytes");
static_assert(sizeof(ae_v7_0_queue_node) == 1672, "queue node is 1,672 bytes");
static_assert(offsetof(ae_v7_0_queue_node, exp_cnt) == 48, "queue node entries at 48");
static_assert(offsetof(ae_v7_0_flow_body, anchors) == 38792, "anchors at FLOW byte 38,864");
static_assert(offsetof(ae_v7_0_flow_body, pline) == 40720, "exposure table at FLOW byte 40,792");
static_assert(offsetof(ae_v7_0_flow_body, last_result) == 42176, "last result at FLOW byte 42,248");
static_assert(offsetof(ae_v7_0_flow_body, words) == 43512, "flow words at FLOW byte 43,584");
static_assert(offsetof(ae_dump_data, meter) == 275480, "METER at 275,480");
static_assert(sizeof(ae_v7_0_meter_state) == 1020, "METER is 1,020 bytes");
static_assert(offsetof(ae_dump_data, normal) == 276500, "NORMAL at 276,500");
static_assert(sizeof(ae_v7_0_normal_state) == 24, "NORMAL is 24 bytes");
static_assert(offsetof(ae_dump_data, touch) == 276524, "TOUCH at 276,524");
static_assert(sizeof(ae_touch_state) == 420, "TOUCH is 420 bytes");
static_assert(offsetof(ae_dump_data, face_track) == 276944, "V6_S_FACE at 276,944");
static_assert(sizeof(ae_v7_0_face_track_state) == 100856, "V6_S_FACE is 100,856 bytes");
static_assert(offsetof(ae_dump_data, face) == 377800, "FACE at 377,800");
static_assert(sizeof(ae_v7_0_face_state) == 184, "FACE is 184 bytes");
static_assert(offsetof(ae_dump_data, aifa) == 377984, "AIFA at 377,984");
static_assert(sizeof(ae_v7_0_aifa_state) == 100928, "AIFA is 100,928 bytes");
static_assert(offsetof(ae_dump_data, aisa) == 478912, "AISA at 478,912");
static_assert(sizeof(ae_v7_0_aisa_state) == 32784, "AISA is 32,784 bytes");
static_assert(offsetof(ae_dump_data, smooth) == 511696, "SMOOTH at 511,696");
static_assert(sizeof(ae_v7_0_smooth_state) == 272, "SMOOTH is 272 bytes");
static_assert(offsetof(ae_dump_data, hdr) == 511968, "HDR at 511,968");
static_assert(sizeof(ae_v7_0_hdr_state) == 3656, "HDR is 3,656 bytes");
static_assert(sizeof(ae_dump_data) == 515624, "the debug block is 515,624 bytes");
static_assert(offsetof(ae_v7_0_state, common) == 0, "the working state begins the state");
