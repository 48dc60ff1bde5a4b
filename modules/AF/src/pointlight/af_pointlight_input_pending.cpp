// Stands in for the point-light module's frame inputs until its own code comes: nothing kept.
// The module's issue replaces this file.
#include "af_pointlight.h"

void PointLight_SetFrameInput(af_PointLight_Data*, const uint8_t[8]) {}

void PointLight_SetStatWords(af_PointLight_Data*, const int32_t[2]) {}
