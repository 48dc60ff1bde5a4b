// The API dump of the v7 core: a per-sensor context that records each host call (its input and
// output items) for offline replay. What the core's lifecycle and controls call of it.
#ifndef AWB_API_DUMP_H
#define AWB_API_DUMP_H

#include <cstdint>

#include "tindle.h"
#include "v7_0/awb_v7_0_types.h"

// The dumper's loggers (16 bytes).
struct awb_api_dump_print {
    awb_log_flag_func log;
    awb_log_func err_log;
};

// Allocates a zeroed context for the sensor into *ctx; 1 for a null pointer, 2 without memory.
int32_t awb_api_dump_create(awb_api_dump_context** ctx, int32_t sensor);
// Frees the context and clears the pointer; 0 also when it is null already, 1 for a null pointer.
int32_t awb_api_dump_destroy(awb_api_dump_context** ctx);
// Frees the recording's buffers and closes its file; 8 when already closed.
int32_t awb_api_dump_close(awb_api_dump_context* ctx);
int32_t awb_api_dump_set_enable(awb_api_dump_context* ctx, int32_t value);
int32_t awb_api_dump_set_ext_func(awb_api_dump_context* ctx, const awb_api_dump_print* print, int32_t size);

// Call records of the platform functions: kind 1 before the call, 2 after it.
constexpr int32_t AWB_DUMP_BEFORE = 1;
constexpr int32_t AWB_DUMP_AFTER = 2;
void awb_dump_init(int32_t sensor, const awb_init_input_t* in, const awb_init_output_t* out, int32_t kind);
void awb_dump_ctrl(int32_t sensor, uint32_t command, const void* in, uint32_t in_size, const void* out,
                   uint32_t out_size, int32_t kind);
void awb_dump_main(int32_t sensor, const awb_input_t* in, const awb_output_t* out, int32_t kind);

#endif  // AWB_API_DUMP_H
