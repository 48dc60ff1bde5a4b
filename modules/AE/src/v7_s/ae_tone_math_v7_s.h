// The arithmetic of the v7_s tone path that the tone curve and the LTM anchors share: the tone
// curve axis, gamma 2.2 on a scaled range, Bezier sampling with its fixed precision, and the
// resampling of a polyline. Results must be the same integers on every target, so each step keeps
// the precision stated beside it.
#pragma once

#include <stdint.h>

#include "ae_cntrl_state_v7_s.h"

// The 17 abscissae of every tone curve: 0, 256, ..., 3840, then 4095.
extern const int32_t ae_tone_axis[AE_TONE_POINTS];

// G(v, r): the gamma-2.2 value of v on the range 0..r (index v x 4095 / r, unsigned 64-bit; a
// range of 0 reads index 0; an index above 4094, negative values included, gives 4095).
int32_t ae_gamma_on(int32_t v, int32_t range);

// n samples of the Bezier curve of the m control values (m 3..6; other m write nothing) at
// u = i / (n - 1), the last sample then set to 4095. u and its powers are single precision, the
// control values single precision widened to double, the binomial factors and the sum double, the
// result truncated toward zero. n below 1 writes nothing; n of 1 samples u = 0.
void gen_bezier_curve(const int32_t* control, int32_t m, int32_t* out, int32_t n);

// The polyline (x[i], y[i]), i < n, resampled at count ascending abscissae: y[0] at or before x[0],
// y[n - 1] at or beyond x[n - 1], else linear on the first segment whose end reaches the abscissa
// (its start y when the segment has no width), rounded as interpo_one_seg_lin rounds. The search
// goes on from the previous abscissa's segment.
void ae_resample_polyline(const int32_t* x, const int32_t* y, int32_t n, const int32_t* at, int32_t count, int32_t* out);
