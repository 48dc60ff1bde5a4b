// The PointLight module's initialisation and tuning.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_pointlight_data.h"

void PointLight_Init(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetParam(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetSceneCheckParam(af_PointLight_Data* data, const af_pl_View* pl);
// The saturation threshold the statistics hardware takes (SatHWTH).
int32_t PointLight_GetSatHwTh(const af_PointLight_Data* data);
void PointLight_SetMaxDac(af_PointLight_Data* data, int32_t max_dac);
void PointLight_SetDebugHook(af_PointLight_Data* data, af_DebugHook hook, uint32_t device);
// Forwards to the installed debug-information adder (flag bit 0 only); 0 without one.
int32_t PointLight_AddDebugInfo(af_PointLight_Data* data, uint32_t id, uint32_t value, uint32_t flag);
