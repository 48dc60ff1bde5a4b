// The ZoomTrack module: zoom tracking: the focus lens following the zoom lens.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_ZoomTrack_Tuning {
    const af_opticalzoom_View* opticalzoom;
};

// The working buffer (132 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_ZoomTrack_Data {
    uint8_t reserved_0[132];
};
static_assert(sizeof(af_ZoomTrack_Data) == 132, "af_ZoomTrack_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_ZoomTrack_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_ZoomTrack_FrameOut {
    int32_t done;  // 1: the focus follows the zoom
    int32_t target_pos;  // focus target, DAC
};

int32_t AF_Create_ZoomTrack(uint32_t device);
int32_t AF_Delete_ZoomTrack(uint32_t device);
af_ZoomTrack_Data* AF_GetBuf_ZoomTrack(uint32_t device);
int32_t AF_GetState_ZoomTrack(uint32_t device);

// One frame of the module.
void ZoomTrack_RunFrame(af_ZoomTrack_Data* data, const af_ZoomTrack_FrameIn* in, af_ZoomTrack_FrameOut* out);

// Converts a focus position at one zoom position to the one that focuses the same distance at
// another; the zoom-tracking step calls it with the context it was installed with.
typedef int32_t (*af_ZoomPosConverter)(void* context, int32_t zoom, int32_t focus, int32_t target_zoom);
// Installs the process-wide converter the zoom-tracking step uses.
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
    // decided by the module
    int32_t mov_state;          // 2: tracking finished
    int32_t expected_zoom;
    int32_t expected_focus;
    int32_t zoom_speed;
    int32_t focus_speed;
    int32_t isdone_zoommoving;
    int32_t zoom_status;
    int32_t focus_status;
};
// Runs one step of zoom tracking on the record.
void ZoomTrack_Run(af_ZoomTrack_Data* data, af_ZoomTrack_Record* record);
