/*
 * Builds the log2 table at compile time and exposes it and the curve axis by reference; the gamma
 * lookup first scales its input to a table index.
 */
#include "ae_pipe_tables.h"

#include "ae_const_math.h"
#include "ae_pipe_arith.h"

namespace {

struct Log2Lut {
    uint32_t v[AE_PIPE_LOG2_LUT_SIZE];
};

constexpr Log2Lut build_log2_lut() {
    Log2Lut t{};
    // log2(1) is 0, so the loop's formula would merge level 1 with black.
    t.v[1] = 171;
    for (uint32_t x = 2; x < AE_PIPE_LOG2_LUT_SIZE; ++x) {
        // Powers of two give exact halves (4, 64, 1024), which round up.
        t.v[x] = static_cast<uint32_t>(AE_PIPE_LEVEL_MAX * ae_const_math::log2_u32(x) / 12.0 + 0.5);
    }
    return t;
}

constexpr Log2Lut kLog2Lut = build_log2_lut();

constexpr uint32_t kCurveAxis[17] = {0,    256,  512,  768,  1024, 1280, 1536, 1792, 2048,
                                     2304, 2560, 2816, 3072, 3328, 3584, 3840, 4095};

}  // namespace

const uint32_t (&ae_pipe_log2_lut)[AE_PIPE_LOG2_LUT_SIZE] = kLog2Lut.v;
const uint32_t (&ae_pipe_curve_axis)[17] = kCurveAxis;

uint32_t get_gamma22_value(uint32_t v, uint32_t m) {
    // For example, 1024 on a scale of 2047 reads entry 2048; v above m ends at full scale.
    const uint64_t index = pipe_div<uint64_t>(uint64_t{v} * AE_PIPE_LEVEL_MAX, m);
    return index > AE_PIPE_LEVEL_MAX - 1 ? AE_PIPE_LEVEL_MAX : static_cast<uint32_t>(ae_gamma22_lut[index]);
}
