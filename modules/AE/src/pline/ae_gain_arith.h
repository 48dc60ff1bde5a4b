// Gain arithmetic shared by the exposure table and its lookups. AFE (sensor) and total gains have
// 1024 = 1x, ISP gains 4096 = 1x, so (AFE x ISP) >> 12 is a total gain and (total << 12) / AFE an
// ISP gain.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

// An ISP gain kept inside 1x..511x.
inline uint32_t ae_clamp_isp(uint64_t isp) {
    return isp < AE_ISP_GAIN_MIN ? AE_ISP_GAIN_MIN : (isp > AE_ISP_GAIN_MAX ? AE_ISP_GAIN_MAX : static_cast<uint32_t>(isp));
}

// The gain that beside `other` makes the total gain: (total << 12) / other, held at UINT32_MAX. A
// zero gain carries nothing, so the result is as large as a gain can be and the caller's limits
// apply.
inline uint32_t ae_gain_beside(uint32_t total, uint32_t other) {
    if (other == 0) return UINT32_MAX;
    const uint64_t g = (static_cast<uint64_t>(total) << 12) / other;
    return g > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(g);
}

// Total gain of separate AFE and ISP gains, taken as 32 bits.
inline uint32_t ae_total_gain(uint32_t afe, uint32_t isp) {
    return static_cast<uint32_t>((static_cast<uint64_t>(afe) * isp) >> 12);
}

// The least total gain of the sensor, (min_iso << 10) / iso_base; 0 when iso_base is 0.
inline uint32_t ae_min_total_gain(const ae_device_info* device) {
    return device->iso_base == 0 ? 0 : (device->min_iso << 10) / device->iso_base;
}

// Log lines print exposures with %d: their low 32 bits, converted on purpose.
inline int32_t ae_lo32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The AFE gain that the sensor can take nearest below a gain: with a non-empty gain table the last
// entry taken on a walk from 1024 (an entry is taken when it lies between the last taken one and
// the gain, or within (gain x 3) >> 10 of the gain; the walk stops at the first that is neither);
// with an empty table the gain rounded down to a multiple of gain_step (0 for a zero step). Then
// at most max_gain, at least min_gain.
uint32_t quantize_gain_v7_0(const ae_device_info* device, const ae_gain_table* gains, uint32_t gain);
