// Interim API dump until it is built: the context is allocated and freed with the core, and
// nothing is ever recorded.
#include <cstdlib>

#include "v7_0/awb_api_dump.h"

struct awb_api_dump_context {
    // Set to 1 by create and left alone by the other functions here, so the context still counts
    // as closed after set_enable.
    int32_t state;
    int32_t sensor;
};

int32_t awb_api_dump_create(awb_api_dump_context** ctx, int32_t sensor) {
    if (ctx == nullptr) return 1;
    *ctx = static_cast<awb_api_dump_context*>(std::calloc(1, sizeof(awb_api_dump_context)));
    // A failed allocation has already put null into *ctx, so the caller is not left with an old
    // address.
    if (*ctx == nullptr) return 2;
    (*ctx)->state = 1;
    (*ctx)->sensor = sensor;
    return 0;
}

int32_t awb_api_dump_destroy(awb_api_dump_context** ctx) {
    if (ctx == nullptr) return 1;
    // Freeing null is allowed, so a second destroy through the same cleared pointer still returns
    // 0.
    std::free(*ctx);
    *ctx = nullptr;
    return 0;
}

int32_t awb_api_dump_close(awb_api_dump_context* ctx) { return ctx == nullptr ? 1 : 0; }

int32_t awb_api_dump_set_enable(awb_api_dump_context* ctx, int32_t) { return ctx == nullptr ? 1 : 0; }

int32_t awb_api_dump_set_ext_func(awb_api_dump_context* ctx, const awb_api_dump_print* print, int32_t size) {
    if (ctx == nullptr || print == nullptr) return 1;
    // The size must match exactly; the loggers themselves are not kept.
    return size == static_cast<int32_t>(sizeof(awb_api_dump_print)) ? 0 : 6;
}

void awb_dump_init(int32_t, const awb_init_input_t*, const awb_init_output_t*, int32_t) {}
void awb_dump_ctrl(int32_t, uint32_t, const void*, uint32_t, const void*, uint32_t, int32_t) {}
void awb_dump_main(int32_t, const awb_input_t*, const awb_output_t*, int32_t) {}
