// The automatic HDR decision every platform keeps in its instance: a two-state hysteresis on the
// scene's EV difference and highlight share.
#pragma once

#include <stdint.h>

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
};
