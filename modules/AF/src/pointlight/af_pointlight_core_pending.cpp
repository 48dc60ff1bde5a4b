// Stands in for the point-light module's queries of the state machine until its own code comes:
// point-light AF off. Nothing may rely on these values; the module's issue replaces this file.
#include "af_pointlight.h"

int32_t PointLight_GetScntLimit(const af_PointLight_Data*) { return 0; }

void PointLight_ResetForRun(af_PointLight_Data*) {}

int32_t PointLight_GetTableDivisor(const af_PointLight_Data*) { return 0; }

int32_t PointLight_IsEnabled(const af_PointLight_Data*) { return 0; }

int32_t PointLight_IsActive(const af_PointLight_Data*) { return 0; }

void PointLight_ResetStat(af_PointLight_Data*, int32_t, int32_t) {}

void PointLight_SetFocusRange(af_PointLight_Data*, int32_t, int32_t) {}

void PointLight_MarkPrepare(af_PointLight_Data*, int32_t) {}

void PointLight_ClearResult(af_PointLight_Data*) {}
