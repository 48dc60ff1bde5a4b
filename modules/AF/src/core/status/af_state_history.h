// The AF state of a device: the states the state machine moves through, the history of its
// changes, and the search type that tells the rest of the frame what kind of focus run is on.
#pragma once

#include <stdint.h>
#include "af_device.h"

// The AF state. 2, 4 and 12 have no name: only a forced state puts a device there.
enum af_StateEnum : int32_t {
    AF_STATE_IDLE = 0,                // focus done or stopped; posture compensation only
    AF_STATE_INIT = 1,                // start of a focus run: pick the source and the next state
    AF_STATE_SEARCH = 3,              // contrast search, one step per frame
    AF_STATE_SEARCH_END = 5,          // final position, move to it, then Monitor or idle
    AF_STATE_MOVE = 6,                // stepwise move to the target position
    AF_STATE_MONITOR = 7,             // watch for scene changes that re-trigger focus
    AF_STATE_CAF_PREPARE = 8,         // prepare a contrast search
    AF_STATE_PREPARE_TAF = 9,         // wait for the hybrid target of the touch area
    AF_STATE_HYBRID_TRACK = 10,       // phase-detection and laser tracking
    AF_STATE_HYBRID_FINE_SEARCH = 11, // contrast fine search around the hybrid target
    AF_STATE_PREPARE_FD = 13,         // wait for the hybrid target of a face or tracked object
    AF_STATE_PREPARE_LATEST = 14,     // take the latest hybrid target of the centre window
    AF_STATE_ZOOM_TRACK = 15,         // video AF while an optical zoom moves
};

// The frame counter runs 1 .. kAfLastFrameNumber, then 1 again.
inline constexpr int32_t kAfLastFrameNumber = 9998;

// Sets the device's state: a new history entry {frame number, state} unless the state is the
// newest entry's already; either way the state is mirrored to the SyncAF module. Nothing
// without a Main buffer.
void AF_state(const af_Device& dev, int32_t state);

// The current state: the history entry at the (clamped) index. 0 without a Main buffer.
int32_t AF_GetCurState(const af_Device& dev);

// The state in force before the current frame: the first history entry, walking back from the
// newest, of a frame older than the previous one. When the walk finds none, an even `mode` takes
// the newest entry of the previous frame (else entry 0), an odd `mode` the oldest entry of the
// previous frame it saw (else the newest entry). 0 without a Main buffer.
int32_t AF_GetPrevFrameState(const af_Device& dev, int32_t mode);

// The search type: 0 idle or Monitor, 1 hybrid Prepare, 2 hybrid fine search, 3 contrast
// search, 4 INIT. Types 2 and 3 keep the LV difference when its enable word is 1; the others
// clear it.
void AF_SetSearchType(const af_Device& dev, int32_t type);
int32_t AF_GetSearchType(const af_Device& dev);
// 1 when no search runs (type 0) and the last one found its peak, else 0.
int32_t AF_IsSearchDone(const af_Device& dev);
