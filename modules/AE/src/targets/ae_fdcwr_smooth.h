// Face CWR smoothing shared by the platforms: each operation is called with its platform's policy
// (log heads, and whether a multi-value line is built in the long log line or printed per value).
#pragma once

#include <stdint.h>

#include "ae_platform_policy.h"
#include "ae_target_state.h"

// What the smoothing reads besides its own state: the frame's face state, the flow's stable flag
// and the tuning.
struct ae_fdcwr_smooth_in {
    int32_t sensor_id;
    uint32_t face_count;
    uint32_t face_frame_counter;  // indexes the trimmed-mean ring
    int32_t stable;               // the flow's stable flag
    int32_t en;                   // smoothing switch, shared by both smoothings
    int32_t frames;               // trimmed-mean frames
    int32_t fir_frames;
    int32_t fir_frames2;          // second FIR window
    int32_t stable_only;          // 1: the FIR uses one frame while not stable
    int32_t iir_frames, iir_weight;
};

// Stores the face link CWR into the trimmed-mean ring (no face clears it; frames above the ring
// clear it and are logged).
void ae_fdcwr_smooth_store(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, int32_t frames,
                           const ae_platform_policy& p);
// The trimmed mean of the ring's first frames (0 when the switch is off or every slot is 0).
int32_t ae_fdcwr_smooth_mean(const ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in,
                             const ae_platform_policy& p);
// Stores into the FIR ring, or clears it (no face, reset), and updates the start-to-end difference.
void ae_fdcwr_fir_store(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, int32_t frames, int32_t reset,
                        const ae_platform_policy& p);
// The FIR mean; the second window's mean goes into st->avg2.
int32_t ae_fdcwr_fir_mean(ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, const ae_platform_policy& p);
// The IIR form over its own history (which no flow fills).
int32_t ae_fdcwr_iir_mean(const ae_fdcwr_smooth_state* st, const ae_fdcwr_smooth_in& in, const ae_platform_policy& p);
// The smoothing's tuning words.
struct ae_face_Param;
void fdcwr_smooth_tuning(const ae_face_Param& t, ae_fdcwr_smooth_in* in);
