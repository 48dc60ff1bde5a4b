// What the statistics hardware configuration reads of the threshold calibration.
#include "af_stats_hw.h"

bool stats_ThresholdsOff(const af_Stats_Data* s) { return s && s->calib.thresholds_off == 1; }
