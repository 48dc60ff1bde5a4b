// The first-generation adaptor buffers of the IF buffer: the second-generation records that
// AF_INIT and AF_HANDLE are converted into.
#pragma once

#include "af_core.h"
#include "af_if.h"

// Makes the nine buffers zeroed on first need (kept until the IF buffer goes) and points `a` at
// them. False, with one error line, when any cannot be made.
bool afc_allocAdaptorBuffers(af_IF_Data* iface, afc_V1Adaptor* a);
