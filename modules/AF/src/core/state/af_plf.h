// The point-light contrast search: while a point-light scene is being focused the search state
// walks the published AF table entry by entry and stops on the point-light module's peak
// indices ("PLF"), reversing once at a boundary or on a ratio test without a peak.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_stats.h"

// The search state's point-light feed before each step: marks the point-light contrast search,
// hands the module the step's window statistics, runs its scene check.
void AF_PlFeed(const af_Device& dev);
// One walk step at step index i and lens position p: a stop, a direction change or a move to the
// next table entry (the full table without a peak ends the search).
void AF_PlfStep(const af_Device& dev, int32_t i, int32_t p);
// The search step's point-light branch: when point light is enabled and a point-light scene is
// active (or the point-light search mode is 1) runs the walk step and returns 1 (the adapter is
// skipped), else 0.
int32_t AF_PlfSearchStep(const af_Device& dev, int32_t i, int32_t p);
// 1 while the point-light module sees no point-light scene.
int32_t AF_IsNotPlScene(const af_Device& dev);
// The search end's point-light result: after a point-light contrast search on a point-light
// scene BestPos comes from the point-light module; 1 when it did.
int32_t AF_PlfSearchEndResult(const af_Device& dev);
// The search end's point-light clears: the contrast-search mark, the result (with its companions
// when `clear_result`), the scene and abnormal flags.
void AF_PlfSearchEndClear(const af_Device& dev, bool clear_result = false);
// The "[CurrPos]" line of the search end.
void AF_PlfLogCurrPos(const af_Device& dev);
// The frame record of the statistics window a point-light step reads (kStatsFrame*, full window
// `index`), handed to the point-light module: its corners, block counts, green-pixel count and
// green sum. Returns the record's window (zeros without the modules or a laid-out set-up).
af_Stats_FrameWindow AF_PlFrameWindow(const af_Device& dev, int32_t window, int32_t index);
