// The debug information's per-frame part: the frame record (item 13) gathered from the core and
// the modules, the AF information summary's per-frame words and the AF-dynamics history line.
// Everything here only records: nothing changes how the device focuses.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_debug_history.h"
#include "af_frame_items.h"
#include "af_hw_items.h"

struct af_Hybrid_RoiDebug;

// What the per-frame flow hands the debug information at the end of a frame.
struct afc_FrameContext {
    int32_t state;                // the current AF state
    int32_t af_mode;              // af_AlgoModeEnum
    int32_t lens_pos;             // the core's current position
    int32_t iso;                  // the frame's ISO
    const af_HandleInput* input;  // the host's frame input; null: none
    const af_HandleOutput* output;
    const af_WinStatBuf* list_a;  // window statistics 1 and 2 of the frame's set-up; null: none
    const af_WinStatBuf* list_b;
};

// Frame record +51 .. +55 from list A's window `index`: when the index is below the list's count
// and 36, bit 0 of +51 is set for a non-zero valid word and bit 1 for a non-zero confidence, +52
// is the target DAC, +54 the confidence (at most 127) and +55 the kind; otherwise all five are 0
// (also without a list). The other bits of +51 keep their value.
void af_debugFramePd(const af_WinStatBuf* list_a, int32_t index, af_DebugFrame* frame);

// Frame record +4, +6, +25 and +27 by ROI selection: for 1, 3 and 4 the hybrid group of that kind
// (dac, confidence, wait count, source; +4 is 0 while the group's enable word is 0, all four 0
// without the group); for any other selection +6 is `other_conf` and the rest 0.
void af_debugFrameHybrid(int32_t roi_sel, const af_Hybrid_RoiDebug* group, int32_t other_conf, af_DebugFrame* frame);

// The window statistic of frame record +20: item 43 for FV window kind 6, item 40 of the
// sub-window for kind 5, item 13 of the sub-window for a point-light scene in AF state 11, else
// item 9 (window 0 where no sub-window is named).
struct af_DebugStatChoice {
    int32_t item;
    int32_t index;
};
af_DebugStatChoice af_debugFvWindowStat(int32_t kind, int32_t point_light_scene, int32_t state, int32_t sub_window);

// Fills `frame` for the current frame from the modules, the core's state words and `ctx`;
// the fields it does not write (the other bits of +51, and +69) keep the device's item 13.
// Nothing without a Main buffer.
void afc_fillDebugFrame(const af_Device& dev, const afc_FrameContext* ctx, af_DebugFrame* frame);

// The end of a frame: in AF modes 1 to 4 the frame record is filled and recorded (search frame,
// monitor frame, histories without a source emptied); in every mode the summary's per-frame
// words are written; and with the AF-dynamics gate on the history line is logged and its record
// cleared.
void afc_debugFrameEnd(const af_Device& dev, const afc_FrameContext* ctx);
