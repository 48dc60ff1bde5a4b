/*
 * Evaluates the power curve at compile time, as exp2 of a scaled log2, and binds the public
 * reference to the finished table.
 */
#include "ae_gamma22_lut.h"

#include "ae_const_math.h"

namespace {

struct GammaTable {
    int32_t v[AE_GAMMA22_LUT_SIZE];
};

constexpr GammaTable build_gamma22() {
    GammaTable t{};  // entry 0 stays 0
    const double log2_full = ae_const_math::log2_u32(AE_GAMMA22_LUT_SIZE - 1);
    // Starts at 1 because log2 of 0 has no finite value.
    for (uint32_t i = 1; i < AE_GAMMA22_LUT_SIZE; ++i) {
        const double v =
            (AE_GAMMA22_LUT_SIZE - 1) * ae_const_math::exp2((ae_const_math::log2_u32(i) - log2_full) / 2.2);
        t.v[i] = static_cast<int32_t>(v + 0.5);
    }
    return t;
}

constexpr GammaTable kGamma22 = build_gamma22();

}  // namespace

const int32_t (&ae_gamma22_lut)[AE_GAMMA22_LUT_SIZE] = kGamma22.v;
