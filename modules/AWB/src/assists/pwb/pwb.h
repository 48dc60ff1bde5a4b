// What the core calls in the preference white balance (PWB). Its context lives inside the core
// context; 0 is success.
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
// The two parameter words.
int32_t pwb_set_param(awb_pwb_ctx* ctx, const int32_t (&param)[2]);
// Does nothing.
int32_t pwb_set_input(awb_pwb_ctx* ctx);
int32_t pwb_notify(awb_pwb_ctx* ctx, int32_t event);
// No caller: 4.
int32_t pwb_stub();
// The controls; 1 without a context.
// The rotation pair and the XY bounds of the two light entries.
int32_t pwb_set_stat_ref(awb_pwb_ctx* ctx, const awb_pwb_stat_ref& ref);
// The target gain of the manual mode from the context's statistics, indexes, threshold and default
// gain.
int32_t pwb_manual_gain(awb_pwb_ctx* ctx);

#endif  // AWB_PWB_H
