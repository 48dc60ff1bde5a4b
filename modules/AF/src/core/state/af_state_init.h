// INIT (state 1): the start of a focus run.
#pragma once

#include "af_device.h"

void AF_RunInit(const af_Device& dev);
