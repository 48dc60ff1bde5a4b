// What the core calls in the preference white balance (PWB). Its context lives inside the core
// context. A ctrl operation takes (context, type, input, input size, output, output size); 0 is
// success.
#ifndef AWB_PWB_H
#define AWB_PWB_H

#include <cstdint>

#include "assists/pwb/awb_pwb_types.h"

// Stores the two callbacks and the sensor index; 4 without a context.
int32_t pwb_constr(awb_pwb_ctx* ctx, const awb_pwb_config& config);
// Clears all but the configuration; the temperature gain becomes the unit gain. 1 without a
// context.
int32_t pwb_init(awb_pwb_ctx* ctx);
int32_t pwb_uninit(awb_pwb_ctx* ctx);
// Up to two parameter words (8 bytes).
int32_t pwb_set_param(awb_pwb_ctx* ctx, const int32_t* param, int32_t size);
// Does nothing.
int32_t pwb_set_input(awb_pwb_ctx* ctx, const void* input, int32_t size);
int32_t pwb_notify(awb_pwb_ctx* ctx, int32_t event);
// No caller: 4.
int32_t pwb_stub();
// 1 without a context. PWB_CTRL_SET_STAT_REF: 3 for a null record or one above 40 bytes (a
// shorter one reads as zero-padded). PWB_CTRL_MANUAL_GAIN: the target gain of the manual mode from
// the context's statistics, indexes, threshold and default gain. Other types do nothing.
int32_t pwb_ctrl(awb_pwb_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);
constexpr int32_t PWB_CTRL_SET_STAT_REF = 1;  // in: awb_pwb_stat_ref
constexpr int32_t PWB_CTRL_MANUAL_GAIN = 2;   // no records

#endif  // AWB_PWB_H
