// Stands in for the statistics module's initialisation and tuning until its own code comes: nothing kept, filter type 1.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_stats.h"

int32_t Stats_Init(af_Stats_Data*, const af_InitInput*, const af_HwConfig*, const af_hwthres_View*) { return 1; }

void Stats_SetParam(af_Stats_Data*, const af_hwthres_View*) {}

void Stats_OutputHwConfig(af_Stats_Data*, af_HwConfig*) {}

int32_t Stats_GetFilterType(const af_Stats_Data*) { return 1; }
