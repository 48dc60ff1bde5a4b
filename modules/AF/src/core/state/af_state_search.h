// The contrast-search states of the state machine: search (3), search end (5) and move (6).
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_search_Adapter.h"

void AF_RunSearch(const af_Device& dev);     // state 3: the configuration check, then one step
void AF_RunSearchEnd(const af_Device& dev);  // state 5 (CurrPos)
void AF_RunMove(const af_Device& dev);       // state 6

// With the optical zoom's motor limits on, the lens moving time the timing compensation reads
// becomes the focus motor's time for the move from `current` to `target`: 1,000,000 / speed us
// per DAC (0 for a speed that is not positive or no move).
void AF_UpdateLensMoveTime(const af_Device& dev, int32_t target, int32_t current);

// One step of the contrast search: the step's records and debug information, the adapter's run
// and the next lens position.
void AF_SearchStep(const af_Device& dev);
// The adapter's run record of a search step, with the request fields the contrast search and the
// fine search share (the caller has the device's Main buffer): the handle, the tuning, the step
// count, reference, type, ISO, valid range, fail position, hold, face flag, step limit and zoom
// ratio; every other request field 0. The tuning and the step count are those of start, the
// adapter's answer the step took before it.

AFSearch_Run& AF_PrepareSearchRun(const af_Device& dev, const af_AFSearch_StepStart& start, int32_t type,
                                  int32_t valid_min, int32_t valid_max);
// Hands the adapter the focus range and the search configuration of a new search.
void AF_SearchFeed(const af_Device& dev);

// The next position toward the final target: a weighted jump, a speed move or a back jump.
int32_t AF_BackJumpNextPos(const af_Device& dev);
// The back-jump index 0..4 of a move from current to target (stored for state 6).
int32_t AF_BackJumpIndex(const af_Device& dev, int32_t current, int32_t target);
// How many of the thresholds T1 < T2 < T3 < T4 the distance exceeds.
int32_t AF_BackJumpIndexOf(const int32_t t[4], int32_t distance);
// [AppAF][M]: the first step 1..last whose FV is strictly above every earlier one; 0 if none.
int32_t AF_BestStepIndex(const int64_t* fv, int32_t last);

// A failed search's position: hyperfocal when the table's fail position is enabled, the macro
// end for a macro target beyond its threshold, the macro end less the offset in AF mode 4.
int32_t AF_FailPosition(const af_Device& dev);
// A failed touch search with the hybrid on: `*best` becomes the PD near cluster's position when its
// windows are confident on average, else the median of the confident windows, else stays.
void AF_PdFailPosition(const af_Device& dev, int32_t* best);
// The final target by the convergence-position slot: hyperfocal, a table entry, a fixed
// position, or `best`.
int32_t AF_FinalTarget(const af_Device& dev, int32_t best);
// 1 when the statistics "opt active" flag may be set at search end.
int32_t AF_IsOptActiveAllowed(const af_Device& dev);
