// Interim: the search steps are not built yet. These bodies leave the state as they find it, so
// a process call answers with the output init cleared (or the last one).
#include "af_search_Step.h"

void af_search_stepSearch(af_search_Handle*) {}

void af_search_stepOneShot(af_search_Handle*) {}
