// The PointLight module's per-sample statistics and its point-light decisions.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"

// Writes one sample's core values; an index outside 0..29 is refused with a log line (0 returned).
int32_t PointLight_SetSample(af_PointLight_Data* data, int32_t index, int32_t pos, int32_t eq_pos, int64_t fv,
                             int64_t gsum, int32_t scnt, int64_t plfv, int32_t pd_target, int32_t pd_conf);
// The sample statistics of the frame at the input's sample index.
void pl_stats(af_PointLight_Data* data, int32_t frame);
// 0 no point light, 1 abnormal, 2 enter point-light focusing.
int32_t PointLight_CheckEnter(af_PointLight_Data* data, uint32_t x, uint32_t y, uint32_t left, uint32_t right,
                              uint32_t top, uint32_t bottom, int32_t display);
int32_t PointLight_CalcNonSatGMean(const af_PointLight_Data* data);
void PointLight_CalcConfidence(af_PointLight_Data* data);
int32_t PointLight_CheckPLFV(const af_PointLight_Data* data);
int32_t PointLight_CheckPLFVDiff(const af_PointLight_Data* data);
int32_t PointLight_IsPlScene(const af_PointLight_Data* data);
int32_t PointLight_IsPlSceneByLV(const af_PointLight_Data* data);
int32_t PointLight_GetStopFlag(const af_PointLight_Data* data);
int32_t PointLight_GetExtFlag(const af_PointLight_Data* data);
