// What the MF module's files share: the logged state change and the debug entries.
#pragma once

#include <stdint.h>

#include "af_mf.h"

// Sets the MF state, logging the change.
void mf_setState(af_MF_Data& d, int32_t state);
// Appends a debug entry through the hook, only while one is set.
void mf_debug(const af_MF_Data& d, int32_t id, int32_t value, uint32_t flag);
