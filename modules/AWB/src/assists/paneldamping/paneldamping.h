// What the core calls in the panel damping. Its context lives inside the core context; 0 is
// success.
#ifndef AWB_PANELDAMPING_H
#define AWB_PANELDAMPING_H

#include <cstdint>

#include "assists/paneldamping/awb_paneldamping_types.h"

// Stores the configuration; 5 without a context.
int32_t pdamp_constr(awb_pdamp_ctx* ctx, const awb_pdamp_config& config);
// Takes the configuration's sensor index, clears the luminance window and the probabilities; 4
// without a context.
int32_t pdamp_init(awb_pdamp_ctx* ctx);
int32_t pdamp_uninit(awb_pdamp_ctx* ctx);
// Up to 136 bytes of parameters, clamped into their ranges; 5 for a null record or a larger size.
int32_t pdamp_set_param(awb_pdamp_ctx* ctx, const awb_pdamp_param* param, int32_t size);
// Up to 16 bytes of per-frame input; 5 for a null record or a larger size.
int32_t pdamp_set_input(awb_pdamp_ctx* ctx, const awb_pdamp_input* input, int32_t size);
// Sets the enable word (up to 4 bytes); 5 for a null record or a larger size.
int32_t pdamp_set_enable(awb_pdamp_ctx* ctx, const int32_t* enable, int32_t size);
int32_t pdamp_notify(awb_pdamp_ctx* ctx, int32_t event);
// The controls; 4 without a context.
// The enable word.
int32_t pdamp_get_enable(const awb_pdamp_ctx* ctx, int32_t& enable);
// One damping step: 0 with a damped gain and speed, PDAMP_NOT_APPLIED while disabled (the default
// speed).
int32_t pdamp_step(awb_pdamp_ctx* ctx, const awb_pdamp_step_in& in, awb_pdamp_step_out& out);

#endif  // AWB_PANELDAMPING_H
