// The parameter reload: every tuning block re-applied to every module after the parameter source
// changed (a new NVRAM block, another parameter set).
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_init_items.h"

// Chooses the parameter source again (a given `block` first replaces the kept NVRAM copy) and
// hands every module its tuning. Returns 0; nothing without a Main buffer.
int32_t afc_updateParameter(const af_Device& dev, const af_NvramData* block);

// AF_SET_PARAM_MAP_KEY_ORG: the scenario key's nine ids (the first min(size, 36) bytes of `key`,
// the rest zero) select the parameter set; a change of set re-applies the tuning, and the
// handle's row becomes the device's current row. Nothing for null data or a size below 1.
void afc_setParamMapKey(const af_Device& dev, const void* key, int32_t size);
