// Stands in for the LTC module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_ltc.h"

int32_t LTC_Init(af_LTC_Data*, const af_InitInput*, const af_temperr_View*) { return 0; }

int32_t LTC_SetParam(af_LTC_Data*, const af_temperr_View*) { return 0; }

void LTC_InitCurve(af_LTC_Data*, int64_t) {}

void LTC_SetMaxDac(af_LTC_Data*, int32_t) {}

void LTC_SetDebugHook(af_LTC_Data*, af_DebugHook) {}
