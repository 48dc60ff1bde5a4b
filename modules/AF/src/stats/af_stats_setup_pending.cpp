// Stands in for the depth map's PD window until its own code comes: no PD window. Nothing may
// rely on this value; its issue replaces this file.
#include "af_stats.h"

void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = af_Rect{}; }
