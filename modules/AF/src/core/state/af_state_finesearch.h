// The hybrid fine search (state 11): after a hybrid move that needs confirming by contrast, the
// lens steps sample by sample from the hybrid target, in steps from the hybrid table, through the
// point-light fine search on a point-light scene, or through the contrast-search adapter.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_init_items.h"

// One frame's focus-value sample of the fine-search window.
struct af_FsSample {
    int64_t fv;        // of the window's FV type
    int64_t fv2;       // the window's FV item
    int64_t scnt;
    int64_t word3;     // the window's third statistics word
    int32_t sx, sy, ex, ey;
    int32_t info[32];  // the window information
    int64_t plfv;      // point-light FV
};

// The start of the fine search at lens position `position` (the tracking state's action 3):
// window, sub-windows, first sample, direction, the point-light permission. 100.
int32_t PDAF_pl_FS_HBTrackM2(const af_Device& dev, int32_t position);
// State 11, called by the dispatcher.
void AF_RunHybridFineSearch(const af_Device& dev);
// Fills `sample` from the statistics of the fine-search window. 100.
int32_t AF_FsCollectFv(const af_Device& dev, af_FsSample* sample);
// One fine-search step at frame counter u, lens position p, equivalent position q: the next
// position and the fine-search state. 100.
int32_t PDAF_pl_FS_HBTrackM3(const af_Device& dev, int32_t u, int32_t p, int32_t q, const af_FsSample* sample,
                             int32_t* next, int32_t* hb_state);
// Appends the sample at lens position p (equivalent q) to the fine-search record.
void AF_FsRecordSample(const af_Device& dev, int32_t p, int32_t q, const af_FsSample* sample);
