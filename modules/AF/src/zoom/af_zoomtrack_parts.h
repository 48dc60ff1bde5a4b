// What the ZoomTrack module's files share: the installed position converter and the two small
// position rules every step uses.
#pragma once

#include <stdint.h>

#include "af_numeric.h"
#include "af_zoomtrack.h"

// The focus at zoom `zoom` carried to `target_zoom` through the installed converter; `focus`
// itself when none is installed.
int32_t zt_convert(int32_t zoom, int32_t focus, int32_t target_zoom);
void zt_install_converter(af_ZoomPosConverter converter, void* context);

// One step of `b` from `a` in the zoom direction: |a + b| increasing, |a - b| decreasing, `a`
// without a zoom move.
int32_t zt_step_dir(int64_t a, int64_t b, int32_t dir);
// Candidate `c` reached from the focus `f` by at most one step `s`.
int32_t zt_limit_step(int64_t c, int64_t f, int64_t s);
// Writes the step's four outputs.
void zt_set_outputs(af_ZoomTrack_Data* data, int64_t zoom, int64_t focus, int64_t zoom_pps, int64_t af_pps);
