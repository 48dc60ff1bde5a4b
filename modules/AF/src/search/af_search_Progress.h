// The bookkeeping both search steps share: where the lens has been, the point list with its rank
// lists and the current run, and the closing of a frame's answer.
#pragma once

#include <cstdint>

#include "af_search_Function.h"
#include "af_search_Move.h"

// Counts the call and widens the visited range; the first point inside the search range starts
// the search (with the initial direction). The frontier flag says the point widened the range.
void af_search_trackProgress(af_search_Handle* handle, const af_search_StepSizes& steps);

// Stores the frame's point (dropped when the list is full), enters it into the rank lists when it
// is on the frontier, and extends or restarts the run.
void af_search_addPoint(af_search_Handle* handle);

// The best point: the highest FV, the lowest in trough mode (modeFlag 0x1). Empty: position 0.
const af_search_Rank& af_search_bestPoint(const af_search_Handle* handle);

// The answer's closing fields: the call count, the direction of the move asked for, the return
// positions; the frame's dacCurr becomes the previous one.
void af_search_closeFrame(af_search_Handle* handle);
