/*
 * Rescales unsigned values in place, the gain pair in double and the percent pair in float: an
 * inside ISP gain of 2048 becomes 2048 x 4096 / 1024 = 8192 for the host.
 */
#include "ae_units_v6_s.h"

#include "ae_fixed_point.h"

void mul_ratio_1024(uint32_t* value, uint32_t ratio) {
    *value = ae_trunc_u32(static_cast<double>(*value) * ratio / 1024.0);
}

void div_ratio_1024(uint32_t* value, uint32_t ratio) {
    *value = ratio == 0 ? 0 : ae_trunc_u32(static_cast<double>(*value) / ratio * 1024.0);
}

void scale_to_percent(uint32_t* value, uint32_t base) {
    *value = base == 0 ? 0 : ae_trunc_u32(static_cast<float>(*value) * 100.0f / static_cast<float>(base));
}

void scale_from_percent(uint32_t* value, uint32_t base) {
    *value = ae_trunc_u32(static_cast<float>(*value) * static_cast<float>(base) / 100.0f);
}
