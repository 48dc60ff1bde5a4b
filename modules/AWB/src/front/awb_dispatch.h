// The dispatch layer between the exports and a slot's platform functions, and the statistic-copy
// worker of awb_algo_get_stat_ext. The slot is never null when an export calls a dispatcher.
#ifndef AWB_DISPATCH_H
#define AWB_DISPATCH_H

#include <cstdint>

#include "base/awb_slot.h"

// Platform ids that run the v7 core; any other id installs no functions.
constexpr int32_t AWB_PLATFORM_650 = 650;
constexpr int32_t AWB_PLATFORM_700 = 700;
constexpr int32_t AWB_PLATFORM_750 = 750;

int32_t awb_inter_create(awb_algo_slot* slot, const void* in, uint32_t in_size);
int32_t awb_inter_destroy(awb_algo_slot* slot, const void* in, uint32_t in_size);
int32_t awb_inter_init(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t awb_inter_main(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t awb_inter_ctrl(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                       uint32_t out_size);

// A request of the statistic copy (48 bytes as passed).
constexpr int32_t AWB_STAT_EXT_REQUEST = 5;
struct awb_stat_ext_request {
    int32_t type;  // AWB_STAT_EXT_REQUEST
    int32_t width;
    int32_t height;
    const void* src;  // width x height records of 32 bytes
    int64_t src_size;
    void* dst;        // width x height records of 24 bytes
    int64_t dst_size;
};
static_assert(sizeof(void*) != 8 || sizeof(awb_stat_ext_request) == 48, "the copy request is 48 bytes");

// Copies the first 24 bytes of each source record to the next destination record; 0,
// AWB_E_BAD_ARGUMENT for a null request or negative dimensions, AWB_E_NOT_SUPPORTED for another type.
int32_t awb_inter_get_stat_ext(const awb_stat_ext_request* request, int32_t request_size);

#endif  // AWB_DISPATCH_H
