// One frame of a search on the handle's state: af_search_process has checked the handle and put
// the frame's input into state.input; a step updates the state and leaves its answer in
// state.output and state.curve.
#pragma once

#include "af_search_Function.h"

// The search step: collects points, fits, decides the sides and proposes the next position.
void af_search_stepSearch(af_search_Handle* handle);
// The one-shot step (modeFlag 0x2): brackets the peak by its side minima.
void af_search_stepOneShot(af_search_Handle* handle);
