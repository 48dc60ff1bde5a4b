// What the core calls in the panel damping. Its context lives inside the core context. A ctrl
// operation takes (context, type, input, input size, output, output size); 0 is success.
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
// 4 without a context, 5 for an unknown type. PDAMP_CTRL_GET_ENABLE: 6 unless out holds 4 bytes.
// PDAMP_CTRL_STEP: 0 with a damped gain and speed, PDAMP_NOT_APPLIED while disabled (the default
// speed), 6 for a null record or a size other than 60 in, 28 out.
int32_t pdamp_ctrl(awb_pdamp_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size);
constexpr int32_t PDAMP_CTRL_GET_ENABLE = 1;  // out: one int32
constexpr int32_t PDAMP_CTRL_STEP = 2;        // in: awb_pdamp_step_in; out: awb_pdamp_step_out

#endif  // AWB_PANELDAMPING_H
