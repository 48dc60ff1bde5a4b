// The gamma-2.2 curve on 12-bit levels, one table for both auto-exposure libraries.
#pragma once

#include <stdint.h>

#define AE_GAMMA22_LUT_SIZE 4096

// Entry x is 4095 x (x / 4095)^(1/2.2) rounded to the nearest integer (1 -> 93, 256 -> 1161,
// 4095 -> 4095). Constant data: loading a library runs no code to build it.
extern const int32_t (&ae_gamma22_lut)[AE_GAMMA22_LUT_SIZE];
