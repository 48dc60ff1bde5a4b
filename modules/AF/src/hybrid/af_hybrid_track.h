// The hybrid tracking move's records: the state it keeps from frame to frame, the input the AF
// core fills before each step and the output the core reads after it.
#pragma once

#include <stdint.h>

#include "af_hybrid_frame.h"

struct af_PdThresholdSet;

inline constexpr int32_t kHybridTrackHistory = 30;  // lens positions and FVs kept by the move
inline constexpr int32_t kHybridHuntRing = 60;      // direction entries of the hunting check

// Move states of the one-shot step; 4 is the spread-move run of the move itself.
enum {
    kTrackKeepMoving = 1,
    kTrackStepConverged = 2,
    kTrackLowConf = 3,
    kTrackSpreadRun = 4,
    kTrackStableTimeout = 5,
    kTrackDone = 6,
    kTrackSourceTimeout = 7,
    kTrackHunting = 8,
};
// Results of a move, as the state machine acts on them.
enum {
    kTrackResultMove = 1,
    kTrackResultStop = 2,
    kTrackResultFineSearch = 3,
    kTrackResultContrast = 4,
};

struct af_HybridTrackState {
    int32_t device;
    int32_t move_state;                        // 0..8
    int32_t hist_index;                        // 0..29
    int32_t hist_pos[kHybridTrackHistory];     // lens positions of the last frames
    int32_t reserved_132;
    int64_t hist_fv[kHybridTrackHistory];      // their FVs
    const af_PdThresholdSet* thr;              // the threshold set in use
    int32_t weighted_target;                   // the table-weighted history target
    af_HybridSourceResult multi;               // the frame's multi-source result
    int32_t spread_n, spread_half;             // history spreads over n and n / 2 entries, per mille of the table
    int32_t dyn_pending;                       // the window choice is about to switch
    int32_t source_id;                         // DafIO source id: 256, 512, 513 (0 none)
    int32_t pd_window_count;
    int32_t dafio_mode;
    int32_t abnormal_count;
    int32_t source_timeout;
    int32_t age_b, age_a;                      // frames since list B and list A were valid
    int32_t conv_count;                        // n: frames the tracking needs to converge
    af_HybridSourceResult one_shot;            // the one-shot target (target, value, confidence, source)
    int32_t next_pos;
    int32_t return_state;                      // the move state a spread run returns to
    int32_t spread_step, spread_target;
    int32_t frame_counter;
    int32_t low_conf_count;
    int32_t conf_offset;                       // target minus lens compensation at the last confident frame
    int32_t move_frames;
    int32_t last_move_frame;
    int32_t one_shot_result;                   // 101 fine search needed, 102 not needed, 104 not checked
    int32_t source2_count, iso_count, source0_count;
    int32_t wait_stable_count;
    int32_t hunt_dir;                          // +1, -1 or 0
    int32_t hunt_ring[kHybridHuntRing];
    int32_t hunt_index;
};

// Filled by the AF core's hybrid move state before each step.
struct af_HybridTrackInput {
    int32_t frame_number;
    int32_t lens_pos;
    int32_t lens_comp;
    int32_t taf_flag;
    int32_t inf, mac;              // the hybrid table's ends
    int32_t ap_target;             // the touch target may take the far position
    int32_t flat_sky;
    int32_t face_roll;             // "fdROP"
    int32_t far_pos;               // the far-side reference position
    int32_t roi_kind;              // 1 AP, 2 OT, 3 FD, 4 centre
    int32_t ext_speed_switch;      // AE stable
    int32_t speed_divisor;         // the AE target difference
    int32_t iso;
    int32_t stat_iso_first, stat_iso_last;
    int32_t hw_not_ready;
    int32_t custom_thr_flag;
    int32_t custom_thr[2];         // inf, mac
    int32_t image_width;           // filled by the core; the step does not read it
    int64_t fv;
    int64_t sat_ratio;             // "Spct", per mille
    int32_t one_shot_enable;
    int32_t fs_veto;
    int32_t caf_far[2];            // CAF far-target flags
    int32_t flat;
    uint8_t stb[8];                // stability bytes s0..s7 (s6 unused)
    int32_t flash;
    int32_t spot_forced;
    int32_t pl_flag;               // point light
    int32_t var_override;
    int32_t var_override_on;
};

struct af_HybridTrackOutput {
    int32_t frame_counter;
    int32_t next_pos;
    int32_t result;                // kTrackResult*
    int32_t move_state;
    int32_t sub_index;             // the chosen PD sub-window
    int32_t conv_thr;
    int32_t abort;                 // the abnormal check failed or hunting was detected
    uint32_t check_bits;           // the fine-search check's bits
    int32_t can_fs;
    // The weak threshold of the set in use (0 without one): a hand-over to the contrast search
    // starts just below it, so the core needs no second question to the module.
    int32_t conf_threshold;
};
