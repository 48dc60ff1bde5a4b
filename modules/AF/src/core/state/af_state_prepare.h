// The Prepare states, between INIT and the focus run they prepare.
#pragma once

#include "af_device.h"

void AF_RunPrepare(const af_Device& dev);        // states 9 (touch area) and 13 (face or object)
void AF_RunPrepareLatest(const af_Device& dev);  // state 14
void AF_RunCafPrepare(const af_Device& dev);     // state 8
