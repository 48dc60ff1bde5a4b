// The pipe's constant tables (built into the library as data: loading it runs no table code) and
// the gamma-2.2 lookup of a scaled level.
#pragma once

#include <stdint.h>

#include "ae_gamma22_lut.h"

#define AE_PIPE_LEVEL_MAX 4095u  // 12-bit levels
#define AE_PIPE_LOG2_LUT_SIZE 4096

// A 12-bit linear level to a 12-bit log2 level: entry x (2..4095) is 4095 x log2(x) / 12 rounded
// to the nearest integer, halves up (4 -> 683); entry 0 is 0 and entry 1 is 171, one step above
// black.
extern const uint32_t (&ae_pipe_log2_lut)[AE_PIPE_LOG2_LUT_SIZE];

// The 17 levels the tone curves are sampled at: 0, 256, ..., 3840, then 4095.
extern const uint32_t (&ae_pipe_curve_axis)[17];

// The gamma-2.2 value of v on a scale whose full level is m: index v x 4095 / m (64-bit product,
// 0 for m = 0), 4095 for an index above 4094.
uint32_t get_gamma22_value(uint32_t v, uint32_t m);
