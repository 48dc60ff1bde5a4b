// Stands in for the statistics module's queries of the state machine until its own code comes:
// no statistics. Nothing may rely on these values; the module's issue replaces this file.
#include "af_stats.h"

uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t, int32_t) { return 0; }

void Stats_SetFilter(af_Stats_Data*, int32_t) {}

void Stats_UpdateHwConfig(af_Stats_Data*, int32_t, const af_Rect*, af_HwConfig*) {}

void Stats_RequestConfigUpdate(af_Stats_Data*) {}
