// State of a v7_0 instance that the metering targets (face, touch, flicker, target) and the HDR and
// smoothing code own, and that the metering core reads or updates: the words that the debug-block
// sections of those subsystems (ae_state_v7_0.h) do not name yet. Their owners write them; until
// they are built the words keep the values the interim providers leave (no face, no touch, no
// flicker).
#pragma once

#include <stdint.h>

#include "ae_cntrl_state_v7_s.h"
#include "ae_pline_types.h"
#include "ae_target_state.h"
#include "hdr_frame.h"

// Face metering as the convergence test and the stability flags see it.
struct ae_v7_0_face_link {
    int32_t present;      // non-zero: a face is present
    int32_t frame;        // face frame word
    int32_t count;        // face count word
    int32_t size[2];      // face box size words; their product is non-zero when a box is known
    int32_t meter_mode;   // face metering mode (2 and 3 matter here)
    int32_t lock;         // face lock
    int32_t y;            // face luminance (12-bit)
    int32_t target_y;     // face target luminance
    int32_t stable;       // the face metering's own stable flag (set by the face convergence case)
    int32_t stable_cnt;   // frames the face case has held the stable threshold
    int32_t prev_count;   // count word at the previous threshold computation
    int32_t book[2];      // two bookkeeping words; the counter grows only while they differ
    int32_t out;          // 1: the face-out threshold applies
};

// Touch metering beside the TOUCH section's state and luminance.
struct ae_v7_0_touch_link {
    int32_t stable_en;    // 1: touch metering may report stable on its own thresholds
    int32_t stable_y;     // touch luminance when the flow became stable; 0: none yet
    int32_t meter_word;   // touch-meter state word that the stable step clears
};

// The face results that the pipe information carries to the pipe library.
struct ae_v7_0_face_pipe_link {
    int32_t fdy_word;   // a word of the face-luminance state (cal_fd_y_v7_0)
    int32_t loc_prob;   // the face weighting's location probability
    int32_t tone[48];   // the face-tone result (cal_face_tnc_data): fdy_v at words 0..2, fdy_lv at
                        // 16..18, fdy_hv at 32..34
};

// The target's results and inputs that the metering core reads.
struct ae_v7_0_target_link {
    uint32_t cwr;         // the frame's target luminance (12-bit), written by get_ae_target_v7_0
    int32_t dr;           // dynamic range of the frame (DR_B2D of the scene measures)
    int32_t deflicker;    // 1: a flicker detector holds and the de-flicker correction ran
    // The highlight switch gain's inputs, taken from the metering tuning by the target code.
    int32_t hl_switch;    // 1: the highlight switch applies
    int32_t hl_x[2];      // the two over-exposure points
    int32_t hl_gain;      // gain at the second point, x1024; 0 reads as 1024
    int32_t bt_sg_gain;   // bright-target switch gain, x1024
    int32_t oe;           // the frame's over-exposure value
    ae_v7_0_face_link face;
    ae_v7_0_touch_link touch;
    ae_v7_0_face_pipe_link face_pipe;
    ae_v7_0_target_state own;  // the targets' own state
};

// The HDR state that the stability flags read.
#define AE_MSHOT_WORK_SIZE 2944

struct ae_v7_0_hdr_link {
    int32_t stb_state;    // HDR ratio stability: 0 searching, 1 converged (held)
    uint8_t mshot_work[AE_MSHOT_WORK_SIZE];  // the multi-shot plan's work area, zeroed by every request
    // The HDR ratio beside the ratio words of the common state; ratios x1000, bin ratios per mille.
    uint32_t reach_bound;     // 0 inside the range, 1 at its upper bound, 2 at its lower bound
    uint32_t deflk_range;     // de-flicker range code 0, 1, 2 and in-area code 0, 2, 3
    uint32_t in_area;
    uint32_t deflk_rt[2];     // largest ratio after de-flicker before the range check, and the result
    int32_t stb_copies[6];    // oe1 target, oe0 threshold and the four band widths of the stability step
    uint32_t iso_recfg_div_rt;
    uint32_t calc_exp_num;    // exposures the last split calculated (1..3)
    // The sensor readout of the previous split; ns.
    uint64_t rd_ofs_ns;
    uint64_t fll_ns;
    // Seamless switch of the sensor's HDR mode.
    int32_t seamless_res;     // 0 waiting, 1 done, 2 no switch
    int32_t rtsm_frm_cnt;     // frames of ratio smoothing towards the new mode
    int32_t frm_cnt_2hdr;     // frames since the host signalled the switch
    // Sensor reconfiguration by the EV product of the exposure.
    uint32_t rcfg_cnt_h;
    uint32_t rcfg_cnt_l;
    int32_t rcfg_ret;         // 0 none, 1, 2
    // The host's reconfiguration setting; no host item of this platform carries one, so it stays
    // invalid and the reconfiguration EV step leaves the exposure alone.
    ae_exp_entry recfg;
    ae_hdr_detect_state detect;  // automatic HDR detection
};

// Words that only the v7_s flow uses on this state.
struct ae_v7_s_link {
    int32_t face_hold_cnt;  // frames the target preprocess keeps a face after it left; 0 at init
    int32_t reserved;
    ae_cntrl_meter_v7_s cntrl;  // the control-point meter
    ae_tone_state_v7_s tone;    // the tone result and the LTM anchors
    ae_dgn_state_v7_s dgn;
    // The final-stable latch.
    uint32_t ne_stable;         // 1 while the stable values are latched
    uint32_t latch_cwv, latch_cwr;
    int32_t cwv_diff, cwr_diff;
    uint32_t cwv_unstable, cwr_unstable, cwr_unstable_cnt, unstable;
    // Host words of the v7_s controls.
    uint32_t evc_changed;       // 1 when the frame's EV compensation differs from the stored one
    uint32_t ltms_interval;     // LTM statistics interval
};

struct ae_v7_0_neighbours {
    ae_v7_0_target_link target;
    ae_v7_0_hdr_link hdr;
    ae_v7_s_link v7_s;
};
