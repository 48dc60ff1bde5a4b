// The PointLight module: point-light auto focus: detection of point light sources and their focus search.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
// Its parts by topic: the working buffer and tuning (af_pointlight_data.h), the per-frame interface
// (af_pointlight_frame.h), initialisation and tuning (af_pointlight_tuning.h), the per-sample
// decisions (af_pointlight_decide.h), the focus search (af_pointlight_search.h) and the core's table
// walk (af_pointlight_walk.h); the module's own files include the parts they use.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_search.h"
#include "af_pointlight_tuning.h"
#include "af_pointlight_walk.h"

int32_t AF_Create_PointLight(uint32_t device);
int32_t AF_Delete_PointLight(uint32_t device);
af_PointLight_Data* AF_GetBuf_PointLight(uint32_t device);
int32_t AF_GetState_PointLight(uint32_t device);
