// Stands in for the hardware threshold calibration's state until its own code comes: thresholds
// never held off. Nothing may rely on this value; the calibration's issue replaces this file.
#include "af_stats_hw.h"

bool stats_ThresholdsOff(const af_Stats_Data*) { return false; }
