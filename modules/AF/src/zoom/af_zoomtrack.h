// The ZoomTrack module: zoom tracking: the focus lens following the zoom lens.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// The working buffer (132 bytes, allocated zeroed at af_Init). "In" fields are the ones the core
// copies from the frame's record before a step; the rest is the module's own. Positions are motor
// steps (DAC), speeds pulses per second (pps).
struct af_ZoomTrack_Data {
    int32_t new_zoom_pos;           // the step's zoom-motor position
    int32_t new_af_pos;             // the step's focus position
    int32_t new_zoom_pps;           // and the two motor speeds for the move
    int32_t new_af_pps;
    int32_t zoomtracking_mov_state; // 0 new target, 1 tracking, 2 done (stable), 3 focus pulled back into range
    int32_t zoom_cur_pos;           // in: current and target zoom (compared as unsigned)
    int32_t zoom_target_pos;
    int32_t af_cur_pos;             // in: current focus
    int32_t af_target_pos;          // in: the focus that keeps the subject sharp at the target zoom
    int32_t frame_length;           // in: frame time, ms
    int32_t zoom_max_pps;           // in: motor speed maxima
    int32_t af_max_pps;
    int32_t inf_pos;                // in: the focus range at the current zoom
    int32_t mac_pos;
    int32_t stable_to_seek;         // in: the scene is stable
    int32_t SmoothLevel;            // in: zoom divide part; 0 tracks frame by frame
    int32_t zoom_track_mode;        // in: 0 zooms without moving the focus
    int32_t zoom_status;            // in: 1 while the zoom motor still moves
    int32_t focus_status;           // in: 1 while the focus motor still moves
    int32_t af_max_step;            // focus and zoom steps per frame at full speed
    int32_t zoom_max_step;
    int32_t last_frame_length;      // frame time the two steps were computed for
    int32_t expec_zoom_pos;         // the arrival point being moved to
    int32_t expec_af_pos;
    int32_t frame_rate;             // ceil(1000 / frame_length)
    int32_t zoom_movingstep;        // SmoothLevel x 80 (at least 80): zoom steps per arrival point at focus slope 1
    float zoom_ms_per_step;         // ms per motor step at full speed
    float af_ms_per_step;
    int32_t zoom_dir;               // 1 zoom decreasing, 0 increasing, -1 no zoom move
    int32_t track_done;             // in: both lenses at their targets
    int32_t last_target_zoom;       // target zoom of the previous step
    int32_t isdone_zoommoving;      // arrival phase: -1 none, 0 zoom moving, 1 focus moving
    int32_t reserved_128;
};
static_assert(sizeof(af_ZoomTrack_Data) == 132, "af_ZoomTrack_Data size");

int32_t AF_Create_ZoomTrack(uint32_t device);
int32_t AF_Delete_ZoomTrack(uint32_t device);
af_ZoomTrack_Data* AF_GetBuf_ZoomTrack(uint32_t device);
int32_t AF_GetState_ZoomTrack(uint32_t device);

// Converts a focus position at one zoom position to the one that focuses the same distance at
// another; the zoom-tracking step calls it with the context it was installed with.
typedef int32_t (*af_ZoomPosConverter)(void* context, int32_t zoom, int32_t focus, int32_t target_zoom);
// Installs the process-wide converter the zoom-tracking step uses (each step installs its
// record's; this serves the step's parts run on their own).
void ZoomTrack_SetConverter(af_ZoomPosConverter converter, void* context);

// One frame of zoom tracking: what the core fills, then what the module decides.
struct af_ZoomTrack_Record {
    // filled by the core
    int32_t current_zoom;
    int32_t target_zoom;
    int32_t current_focus;
    int32_t target_focus;
    int32_t frame_time;         // ms, at least 1
    int32_t zoom_speed_limit;   // pps, at least 100
    int32_t focus_speed_limit;  // pps, at least 100
    int32_t inf_pos;
    int32_t macro_pos;
    int32_t stable_to_seek;     // the scene is stable enough to search
    int32_t smooth_level;
    int32_t zoom_track_mode;
    int32_t zoom_not_ready;
    int32_t focus_not_ready;
    int32_t track_done;         // both lenses at their targets
    af_ZoomPosConverter converter;  // the focus table's conversion between zoom positions, and
    void* converter_context;        // what it is called with (installed for the step)
    // decided by the module
    int32_t mov_state;          // 2: tracking finished
    int32_t expected_zoom;      // where the zoom and focus motors go this frame
    int32_t expected_focus;
    int32_t zoom_speed;         // and how fast, pps
    int32_t focus_speed;
    int32_t isdone_zoommoving;
    int32_t zoom_status;        // the not-ready flags as the step saw them
    int32_t focus_status;
};
// Runs one step of zoom tracking on the record: installs its converter, takes its inputs into the
// buffer, steps, and writes the decision back. Without a converter a focus keeps its position.
void ZoomTrack_Run(af_ZoomTrack_Data* data, af_ZoomTrack_Record* record);

// The parts of a step, on the inputs already in the buffer.
// One direct step toward the targets (the step with no smooth level): the zoom by at most
// zoom_max_step, the focus converted for it; a focus faster than its motor makes the zoom step
// smaller (ozoomGetRightZpDac).
void ZoomTrack_CalcZoomAndFocusInfo(af_ZoomTrack_Data* data);
// The next arrival point of smooth tracking: a zoom move of zoom_movingstep over the focus slope,
// at least the smallest move the focus motor can follow, not past the target.
void ozoomCalarrivalpos(af_ZoomTrack_Data* data);
// Walks from the expected zoom back toward the current one until the focus move for it fits the
// focus motor; writes the zoom, focus and both speeds found (or the fallback).
void ozoomGetRightZpDac(af_ZoomTrack_Data* data, int32_t* zoom, int32_t* focus, int32_t* zoom_pps, int32_t* af_pps);
// zoom_movingstep = max(divide_part, 1) x 80.
void ozoomCalmovingstep(af_ZoomTrack_Data* data, int32_t divide_part);
