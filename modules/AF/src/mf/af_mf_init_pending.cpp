// Stands in for the MF module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_mf.h"

void MF_InitState(af_MF_Data*, int32_t) {}

void MF_SetMaxDac(af_MF_Data*, int32_t) {}

void MF_SetDebugHook(af_MF_Data*, af_DebugHook) {}
