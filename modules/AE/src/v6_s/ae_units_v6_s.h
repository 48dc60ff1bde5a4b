// The unit conversions between the host's records and the instance, in one place: ISP gains are
// 4096 = 1x in host records and 1024 = 1x inside; HDR ratios are percent in host records and per
// mille inside. Each conversion computes in floating point from the 32-bit values and stores the
// truncated result back, as the host's own tools do.
#pragma once

#include <stdint.h>

#define AE_V6_S_HOST_ISP_UNITY 4096u  // ISP gain 1x in host records
#define AE_V6_S_PERMILLE 1000u        // HDR ratio 1x inside

// value := value x ratio / 1024 (with ratio 4096: an inside ISP gain to a host one).
void mul_ratio_1024(uint32_t* value, uint32_t ratio);

// value := value / ratio x 1024 (with ratio 4096: a host ISP gain to an inside one); a zero ratio
// gives 0.
void div_ratio_1024(uint32_t* value, uint32_t ratio);

// value := value x 100 / base (with base 1000: an inside HDR ratio to percent); a zero base gives 0.
void scale_to_percent(uint32_t* value, uint32_t base);

// value := value x base / 100 (with base 1000: a percent ratio to per mille).
void scale_from_percent(uint32_t* value, uint32_t base);

// A host ISP gain (4096 = 1x) as the instance keeps it (1024 = 1x), and back.
inline uint32_t isp_gain_from_host_v6_s(uint32_t host_gain) {
    div_ratio_1024(&host_gain, AE_V6_S_HOST_ISP_UNITY);
    return host_gain;
}
inline uint32_t isp_gain_to_host_v6_s(uint32_t gain) {
    mul_ratio_1024(&gain, AE_V6_S_HOST_ISP_UNITY);
    return gain;
}
