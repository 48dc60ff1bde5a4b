// Stands in for the hardware calibration and the depth map's PD window until their own code
// comes: no calibration, no PD window. Nothing may rely on these values; their issues replace
// this file.
#include "af_stats.h"

void Stats_RunHwCalib(af_Stats_Data*, const int32_t[3], int32_t) {}

void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = af_Rect{}; }
