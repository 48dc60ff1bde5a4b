// The state of a v6_s instance, kept inside ae_algo_data, in two records:
//
// - ae_v6_s_algo: values only (indices, BV, exposure setting, VSYNC words, skip lists, EV queue,
//   face and HDR words). It holds no address, so it may be copied whole: the freeze backup and
//   the real-time tuning save and restore it as a block.
// - ae_v6_s_res: the host's addresses (exposure tables, tuning record) and what the instance
//   owns (freeze backup, database handle). Never copied: a copy would free or follow them twice.
//
// Units: exposures in us as the host tables give them, sensor gains 1024 = 1x, ISP gains
// 1024 = 1x inside (4096 = 1x in host records, ae_units_v6_s.h), EV and BV x1000 unless marked
// x10, HDR ratios x1000, EV compensation x100.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ae_algo_data.h"
#include "ae_ev_queue_v6_s.h"
#include "ae_face_y_state_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "ae_pline_types.h"
#include "ae_smooth_state_v6_s.h"
#include "ae_target_state.h"
#include "ae_v6_s_records.h"

struct ae_db_DBHandle;

#define AE_V6_S_SKIP_SLOTS 5    // skip-frame and skip-statistic lists; -1 marks a free slot
#define AE_V6_S_RT_SAVE_SLOTS 5 // real-time tuning save area
#define AE_V6_S_HDR_EXPS 4      // long, middle, short, very short
#define AE_V6_S_HDR_RATIOS 4    // target, current, previous, real (as the v7 ratio record)

// Main state and sub state the init starts the flow with.
#define AE_V6_S_MAIN_PERFRAME 1
#define AE_V6_S_SUB_ACTIVE 1

// Face state byte with no face seen since a full init.
#define AE_V6_S_FD_STATE_NONE 3

// Indices: the metering pair (moved by the smoothing) and the output pair (what the host is told
// and the finer table is read at); they differ by the EV compensation's index offset.
struct ae_v6_s_pline_state {
    int32_t idx;        // metering pline index
    int32_t idx_f;      // metering finer index
    int32_t out_idx;    // output pline index = out_idx_f / finer_base
    int32_t out_idx_f;  // output finer index
    int32_t idx_min;
    int32_t idx_max;
    int32_t idx_f_min;
    int32_t idx_f_max;
    int32_t finer_base;  // finer steps per pline step, at least 1
    int32_t finer_step;  // 100 / finer_base: EV x1000 per finer index
    int32_t bv_max;      // BV x10 of the table's bright end
    int32_t bv_min;
    int32_t bv;          // current BV, EV x1000
    int32_t changed;     // 0; 1 set by ONCHANGE, 2 on the next VSYNC, then 0
};

// EV compensation (ae_ev_comp_v6_s.h).
struct ae_v6_s_evc_state {
    int32_t ev_code;  // the host's code
    int32_t ev_comp;  // EV x100
    int32_t ev_stat;  // EV x100 under which the statistics were taken
    int32_t gain;     // x1024; 1024 = none
    int32_t in_thd;   // convergence threshold additions while restore is active
    int32_t out_thd;
};

// VSYNC words and the host's settings of the flow.
struct ae_v6_s_flow_state {
    int32_t req_num;
    int32_t frame_key;
    int32_t ae_state;
    int32_t lock[2];   // lock words A and B
    int32_t calc;      // calculate flag
    int32_t cycle_cnt;
    int32_t slow;
    int32_t limiter;
    int32_t af_doing;
    int32_t af_evd;
    int32_t fps_min;   // 0.1 fps
    int32_t fps_max;
    int32_t real_iso;  // request, ISO in percent of the base ISO
    int32_t real_iso_mode;
    int32_t info_word;
    int32_t exif_words[2];
    uint32_t exp_unit;
    int32_t sensor_mode;
    int32_t finer_gain_exp;
    int32_t meter_mode;
    uint32_t flicker_mode;
    uint32_t flicker_auto;
    int32_t target_mode;
    int32_t main_state;
    int32_t sub_state;
    int32_t ae_stable;
    int32_t face_info_reset;  // the next frame resets the face information
    int32_t finer_gain;       // 1024 = none
    int32_t skip_frame[AE_V6_S_SKIP_SLOTS];
    int32_t skip_stat[AE_V6_S_SKIP_SLOTS];
    int32_t nvram_idx;
    uint32_t hist_total[12];  // the frame's twelve histogram totals
};

// Face words the init sets (the face metering owns the rest of its state).
struct ae_v6_s_face_state {
    int32_t fd_state;   // AE_V6_S_FD_STATE_NONE after a full init
    int32_t fail_cnt;   // face fail count, 1024 after a full init
    int32_t found_cnt;  // frames in a row with a face luminance
    int32_t track_id;   // -1 after a full init
    int32_t face_case;
    int32_t stable;
    int32_t lock;
    int32_t counter;
    // Tuning copies.
    int32_t face_en;
    int32_t contrast_link_en;
    int32_t rbcnt_th;
    int32_t smooth_return_frm;
    int32_t trust_cnt;
    int32_t ot_timeout_lock;
    int32_t face_size;
    // The face target's words. side and strobe are inputs of the frame (the face luminance's
    // side-face word, the host's flash flag); the rest the face target and the target's face lock
    // keep.
    int32_t trust;     // trust count: frames spent on the lost path
    int32_t stable2;   // second face-stable flag (the face lock holds with it and the face's own)
    int32_t side;      // 1: a side face
    int32_t strobe;    // 1: a flash frame
    ae_face_target_state target;       // face threshold, face CWR, bounds, probability, robust target
    ae_fdcwr_smooth_state cwr_smooth;  // face CWR smoothing rings
};

// HDR words the init sets.
struct ae_v6_s_hdr_state {
    int32_t mvhdr;                         // is_mvhdr_mode_v6_s of the target mode
    uint32_t flicker_base[2];              // exposure of one flicker half period, us: 50 Hz, 60 Hz
    uint32_t ratio[AE_V6_S_HDR_RATIOS];    // x1000
    uint32_t exp[AE_V6_S_HDR_EXPS][3];     // exposure us, AFE gain, ISP gain (1024 = 1x)
    int32_t stable[2];                     // HDR stability words
    ae_hdr_ev_setting_v6_s out;            // the HDR part of the output image
    ae_hdr_ev_setting_queue_v6_s queue;    // the last three output images, newest first
    ae_hdr_run_v6_s run;                   // what the HDR steps keep and read
    ae_hdr_scene_v6_s scene;               // AI-HDR choice, automatic detection, tuning copy
};

#define AE_V6_S_BV_HISTORY 10  // real BVs kept, newest first
#define AE_V6_S_BV_SMOOTH 5     // the newest of them that the smoothed BV averages

// Words that the face and touch input and the flicker detection leave for the convergence test.
struct ae_v6_s_meter_inputs {
    int32_t touch_active;  // touch metering holds
    int32_t touch_y;       // touch luminance, 12-bit
    int32_t touch_stable_y;  // the touch luminance at which the exposure settled (0: none yet)
    int32_t face_num;      // faces of the frame
    int32_t flicker;       // flicker detected (1)
    int32_t face_track;    // the face is being tracked
    int32_t face_min;      // face words the face size is checked against: [min, max)
    int32_t face_max;
    int32_t face_pos[2];   // face position words
    int32_t face_frame;    // face result counter; a change is a new face result
    int32_t face_cwr[2];   // the two face CWRs the face distance compares
    int32_t dr;            // dynamic range the face stability tables are read at
};

// The metering words of the frame.
struct ae_v6_s_meter_state {
    int32_t stat_key;    // key of the last accepted statistics; -1 before the first
    int32_t stat_frame;
    int32_t stat_delay;  // keys skipped before the last accepted one
    int32_t real_bv;     // x1000
    int32_t real_bv_x10;
    int32_t bv_x10;      // at least the tuning's minimum
    int32_t lv_x10;      // bv_x10 + 50
    int32_t bv_hist[AE_V6_S_BV_HISTORY];
    int32_t bv_hist_cnt;
    int32_t bv_sm;       // mean of the newest AE_V6_S_BV_SMOOTH
    int32_t nits;
    int32_t frac;        // EV x1000 the finer gain carries; cleared when no finer gain is left
    int32_t fgain_off;   // the finer gain is switched off (1)
    uint32_t isp_gain_out;  // ISP gain after the finer gain, 1024 = 1x
    int32_t stable;      // second stable word (beside flow.ae_stable)
    int32_t soft_stable;
    int32_t conv_reason;
    int32_t conv_diff;   // log2 distance of target and luminance when stopped at a bound
    int32_t conv_idx;    // the index the flow converged at
    int32_t stable_thd;  // the frame's thresholds, EV x1000
    int32_t soft_thd;
    int32_t face_stable_cnt;
    int32_t face_frame_prev;
    ae_v6_s_meter_inputs in;
};

// What the host's control hands the target between frames (zero until it does).
#define AE_V6_S_MVHDR_BINS 256
struct ae_v6_s_target_inputs {
    int32_t meter_wt[25];   // the host's 5 x 5 metering weights (metering modes 1 and 2)
    int32_t transpose;      // 1: the main weighting table is read transposed (real-time tuning)
    int32_t flk_idx;        // flicker index of the exposure table (0: none)
    int32_t cus_ratio;      // customer EV ratio, x1024 (0: none)
    int32_t flk_score[2];   // image flicker scores, 50 Hz and 60 Hz
    int32_t flk_active;     // the image flicker detector ran on the frame
    int32_t vdo_mode;       // 2: video
    int32_t color_value;    // the colour value the main luminance's colour weight is read at
    int32_t man_target[2];  // manual target: switch and value
    int32_t mvhdr_bv;       // BV x1000 of the mVHDR statistics
    uint32_t mvhdr_hist[AE_V6_S_MVHDR_BINS];  // mVHDR luminance histogram
};

// The index-based de-flicker of the frame.
struct ae_v6_s_deflk {
    int32_t active;      // detected with a score of at least 1
    int32_t oe_prot;     // over-exposure protection, x1024
    int32_t ratio;       // x1024
    int32_t cwr_before, gain, cwr_after;
    int32_t lut_idx, delta_idx;
    int32_t idx_before, idx_after;  // the current index and the index the new CWR predicts
    int32_t mode;        // image-flicker mode (0 none, 1, or the tuning's mode after a long stable run)
    int32_t stable_run;  // consecutive stable frames without a score
};

// The face link threshold of the frame and what it reads of the face steps.
struct ae_v6_s_face_link {
    ae_face_link_state fig;  // its figures (debug output)
    int32_t sz_ra;           // size ratio factor, x1024 (accumulated frame by frame when switched on)
};

// The scene values and targets of the frame (EV x1000 differences, 12-bit luminances,
// probabilities x1024).
struct ae_v6_s_target_state {
    int32_t dark_ref;          // dark mean of the centre histogram
    int32_t ctype_bright[4];   // region means: the four sides ...
    int32_t ctype_dark[4];
    int32_t ctype_diff[4];
    int32_t corner_bright[4];  // ... and the four corners
    int32_t corner_dark[4];
    int32_t corner_diff[4];
    int32_t max_diff;          // largest difference, and largest magnitude
    int32_t max_mag;
    int32_t abl_diff;
    int32_t abl_diff_prob;
    int32_t abl_bv_prob;
    int32_t abl_p;
    int32_t abl_weight;
    int32_t coe_outer;
    int32_t coe_inner;
    int32_t coe_diff;
    int32_t hs_flat_low;
    int32_t hs_flat_high;
    int32_t hs_diff[2];
    int32_t hs_bv[2];          // BV and its ramp value
    int32_t ltm_oe_ratio;      // LTM over-exposed share, 1/100,000
    ae_hdr_detect_info hdrdt;  // HDR detection measures of the scene histogram
    int32_t hlpcnt_vhdr;       // the VHDR highlight share, per mille
    int32_t exp_cwr;           // the AE exposure CWR
    int32_t face_cwr;          // the face link CWR
    int32_t evc_cwr[2];        // the exposure CWR before and after the EV-compensation step
    int32_t evc_gain;          // 1024 when that step changed nothing, else its gain
    // The target-information block in the form the shared target steps read and write.
    ae_target_info info;
    int32_t mvhdr_flat[2];     // the flatness pair on the mVHDR histogram, and its difference
    int32_t mvhdr_diff;
    int32_t abl_target, abl_prev, abl_case;  // ABL case: 0 none, 1 capped by the centre, 2 by the strength
    int32_t gs_cwv;            // main luminance (with the green boost)
    int32_t org_cwv;           // ... without it
    int32_t bv_wt, color_wt;   // x1024
    int32_t green_cnt;         // green blocks of the 225
    int32_t normal_target;     // after the mix and the night scene
    int32_t cus_cwr;
    int32_t final_cw;
    int32_t ft_cwr;            // the touch or face target made from final_cw (final_cw without either)
    int32_t exp_cwr_stb;
    int32_t vdo_prev_target;
    ae_v6_s_deflk deflk;
    ae_v6_s_face_link fd_link;
    // The face steps after the scene target (face and touch metering, face link, face lock,
    // contrast link) work on this record; its exposure and face CWRs are handed over from and back
    // to exp_cwr, exp_cwr_stb and face_cwr around them.
    ae_frame_target_state face;
    ae_flicker_state_v7_0 flk;  // image-flicker scores, frame count and detection
    ae_v6_s_target_inputs in;
};

// Real-time tuning save area: per item number the descriptor of the write (0: slot empty) and the
// bytes it replaced.
struct ae_v6_s_rt_save {
    int32_t count;  // 0..AE_V6_S_RT_SAVE_SLOTS
    uint32_t desc[AE_V6_S_RT_SAVE_SLOTS];
    uint32_t value[AE_V6_S_RT_SAVE_SLOTS];
};

// The delayed-result queue: the settings decided for a frame, each leaving the queue when its
// frame comes. Nodes are linked by index in push order; frame 0 marks a free node.
#define AE_V6_S_RESULT_NODES 5
struct ae_v6_s_result_node {
    int32_t frame;  // 0: free
    int32_t bv;     // x1000
    ae_ev_setting_v6_s setting;
    int32_t next;   // -1: last
};
struct ae_v6_s_result_queue {
    int32_t head;  // -1: empty
    int32_t tail;
    ae_v6_s_result_node node[AE_V6_S_RESULT_NODES];
};

// Main states and sub states of the flow.
enum {
    AE_V6_S_MAIN_INIT = 0,
    AE_V6_S_MAIN_NO_PERFRAME = 2,
    AE_V6_S_MAIN_CAL_INFO = 3,
    AE_V6_S_MAIN_CAL_STROBE = 4,
};
enum {
    AE_V6_S_SUB_INIT = 0,
    AE_V6_S_SUB_SKIP = 2,
    AE_V6_S_SUB_STABLE = 3,
    AE_V6_S_SUB_MONITOR = 4,
    AE_V6_S_SUB_LOCK = 5,
};

// What the host's controls hand the flow beside the VSYNC words of the flow state.
struct ae_v6_s_host_words {
    ae_touch_info_v6_s touch;
    ae_fd_face faces[AE_V6_S_FD_FACES];  // the face record as the face input left it; zero from its count on
    int32_t acc[3];            // the VSYNC record's first triplet
    int32_t gyro[3];
    int32_t kept_words[2];     // stored, read by no step
    int32_t kept_flag;
    int32_t manual_hdr;        // 0 automatic, 1..3 manual HDR
    uint32_t manual_exp[AE_V6_S_HDR_EXPS][3];  // long from VSYNC, the rest from SetVSyncInfo_V2; ISP 1024 = 1x
    uint32_t manual_ratio;     // per mille
    // SetRuntimeInfo_V2.
    int32_t valid_exp;
    int32_t stg_type;
    int32_t readout_ns;
    int64_t timing[5];         // exposure offset, maximum ME and SE time, readout time, margin
    int32_t cur_mode[2];       // target mode and valid exposures, for the seamless switch
    int32_t bin_on;
    int32_t bin_ratio;         // 1/1000
    // SetVSyncInfo_V2.
    int32_t flk_score[2];
    int32_t flk_active;
    int32_t als_flk_det;
    int32_t ev_stat_flag;
    int32_t next_mode[2];
    int32_t next_bv[2];
    int32_t next_idx[5];       // finer max, finer min, pline max, pline min, total
    int32_t bound_ra[8];
    int32_t cus_ev;
    int32_t seamless_trig;
    uint64_t next_table;       // the next finer table's host address, kept as a number only
};

// The exposure state machine and the flow's output.
struct ae_v6_s_flow_sm {
    int32_t vsync_state_seen;  // the last VSYNC AE state check_ae_state acted on
    int32_t saved_lock[2];
    int32_t saved_calc;
    int32_t non_perframe;      // 1 in NO_PERFRAME
    int32_t lock_flag;         // 1 in LOCK
    int32_t pending;           // N: results still in the queue
    int32_t stable_cnt;        // consecutive frames the metering reported stable
    int32_t fd_stable;
    int32_t ae_stable;         // what the output reports
    int32_t fps;               // 0.1 fps of the current setting
    int32_t real_iso;
    ae_ev_setting_v6_s applied;  // the setting the queue says is in force now
    ae_v6_s_result_queue queue;
    ae_main_out_v6_s image;    // the output the steps fill: ISP gains 1024 = 1x, ratios per mille
    int32_t strobe_face[2];    // face link and target words of the strobe recalculation
    int32_t face_wt[2];        // face weights of the frozen metering step
    int32_t one_shot_marks[3]; // edge marks of the one-shot log: fired (1) or re-armed (0)
    int32_t touch_cnt;         // frames the touch exposure sat at a bound before its stable Y was taken
};

struct ae_v6_s_algo {
    ae_v6_s_pline_state pline;
    ae_v6_s_evc_state evc;
    ae_v6_s_flow_state flow;
    ae_ev_setting_v6_s cur;    // current setting, ISP gain 1024 = 1x
    ae_ev_setting_v6_s cur_f;  // the finer-table entry of the output index, as the host wrote it
    ae_device_block_v6_s device;
    ae_v6_s_face_state face;
    ae_v6_s_meter_state meter;
    ae_v6_s_target_state target;
    ae_touch_state touch;  // the touch windows, their luminances and the touch luminance
    ae_v6_s_hdr_state hdr;
    ae_ev_queue_v6_s ev_queue;
    ae_v6_s_rt_save rt_save;
    // --- Face luminance and convergence smoothing (ae_face_y_state_v6_s.h, ae_smooth_state_v6_s.h).
    ae_v6_s_face_y_state face_y;
    ae_v6_s_smooth_state smooth;
    // --- end of face luminance and convergence smoothing.
    // --- Per-frame flow and controls.
    ae_v6_s_host_words host;
    ae_v6_s_flow_sm sm;
};

// Real-time tuning reaches these bytes of ae_v6_s_algo alone (see ae_ctrl_v6_s.cpp): the EV
// compensation, the VSYNC and flow words and the two current settings. Values only: no queue head,
// ring slot, list count, table index or divisor (the indices and the finer base before them, the
// device block and the face, metering and target words after them stay out).
#define AE_V6_S_RTT_REGION_BEGIN offsetof(ae_v6_s_algo, evc)
#define AE_V6_S_RTT_REGION_END offsetof(ae_v6_s_algo, device)

struct ae_v6_s_res {
    const ae_ev_setting_v6_s* preview_table;  // by pline index
    const ae_ev_setting_v6_s* finer_table;    // by finer index
    const ae_gain_table* gain_list;           // the third table: the sensor's gains
    config::ae_group_Param* nvram;            // the host's tuning record (also instance->group_param)
    ae_v6_s_algo* backup;                     // owned: the freeze backup, while freeze is on
    ae_v6_s_algo* scratch;                    // owned: the strobe recalculation's saved state
    ae_db_DBHandle* db_handle;                // owned: allocated at init, freed at reset
    // Statistics of the frame (host buffers, or the instance's private copies under restore).
    uint8_t* stat_raw;
    uint8_t* stat_block;
    uint8_t* stat_calc;
    const ae_ltm_stat_v6_s* stat_ltm;
    ae_mhdr_stat_v6_s* stat_mhdr;
};

// The instance's own copies of a frame's statistics, which the EV-compensation restore rescales in
// place of the host's buffers.
struct ae_v6_s_stat_copy {
    uint8_t raw[AE_V6_S_RAW_STAT_SIZE];
    uint8_t block[AE_V6_S_BLOCK_STAT_SIZE];
    uint8_t calc[AE_V6_S_CALC_STAT_SIZE];
};

struct ae_v6_s_state {
    ae_v6_s_algo algo;
    ae_v6_s_res res;
    ae_v6_s_stat_copy stat_copy;
};

// A host address word as a pointer.
template <typename T>
T* host_address(uint64_t word) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

static_assert(sizeof(ae_v6_s_state) <= AE_PLATFORM_STATE_BYTES, "the v6_s state fits the slot's platform storage");
static_assert(alignof(ae_v6_s_state) <= AE_PLATFORM_STATE_ALIGN, "the slot's platform storage is aligned for it");

// The block is zeroed memory that only the v6_s code reads or writes while v6_s is installed, and
// only as this type.
inline ae_v6_s_state* v6_s_state(ae_algo_data* instance) {
    return reinterpret_cast<ae_v6_s_state*>(instance->platform_state);
}
inline const ae_v6_s_state* v6_s_state(const ae_algo_data* instance) {
    return reinterpret_cast<const ae_v6_s_state*>(instance->platform_state);
}
