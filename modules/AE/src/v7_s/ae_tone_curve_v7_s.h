// The tone curve of platform v7_s: once per frame it turns the control-point meter's luminances
// and targets, scaled by the exposure the smoothing has not applied yet, into a digital-gain
// target, a contrast curve, the LTM curve and the TNC curve that remains after LTM, two log2-gamma
// maps and the mid tone. Results stay in nb.v7_s.tone (ae_cntrl_state_v7_s.h).
#pragma once

#include <stdint.h>

#include "ae_cntrl_state_v7_s.h"

struct ae_algo_data;

// The whole tone step of a frame. The control version ("vendor.debug.ae.cntrlVer") picks the
// curve generation: 2, 3 and 4 their own, every other value generation 1.
void get_ae_tone_curve(ae_algo_data* instance);

// The digital-gain target (gain x1024 and its negated EV) of the frame.
void get_dgn_gain_target(ae_algo_data* instance);

// The tone anchors X0..X5, Y0..Y5 for the tone gain (x1024) before gamma; sets max_x to X5.
void get_unit_gama_CTC(uint32_t gain, ae_algo_data* instance, int32_t* x, int32_t* y);

// The log2-gamma map: entry x is the gamma-2.2 value of a 12-stop logarithmic axis,
// floor(4095 x (B^(x / 4095) / 4095)^(1 / 2.2) + 0.5) with B = 4095.478; entry 0 is 0.
extern const int32_t (&ae_log2_gamma_lut)[4096];
