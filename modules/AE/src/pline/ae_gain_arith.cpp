/*
 * Snaps a requested gain to the table or step grid and then to the device limits; the exposure
 * lookup derives ISP gain from the result.
 */
#include "ae_gain_arith.h"

uint32_t quantize_gain_v7_0(const ae_device_info* device, const ae_gain_table* gains, uint32_t gain) {
    uint32_t q;
    if (gains != nullptr && gains->count != 0) {
        const int32_t count = static_cast<int32_t>(gains->count);  // a negative count walks nothing
        // For gain 2000 this is 6000 >> 10 = 5, so an entry of 2004 is taken although it exceeds
        // the request.
        const uint64_t tolerance = (static_cast<uint64_t>(gain) * 3) >> 10;
        q = 1024;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t e = gains->gain[i];
            const uint64_t distance = e > gain ? e - gain : gain - e;
            if (!((e <= gain && e >= q) || distance <= tolerance)) break;
            q = e;
        }
    } else {
        q = device->gain_step == 0 ? 0 : gain / device->gain_step * device->gain_step;
    }
    if (q > device->max_gain) q = device->max_gain;
    // Runs last, so min_gain wins if the limits conflict.
    if (q < device->min_gain) q = device->min_gain;
    return q;
}
