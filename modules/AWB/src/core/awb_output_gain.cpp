// The conversion of an estimate's gains into the output gains of the per-frame main, the same for
// the LE and the SE outputs: through the non-Bayer matrices when the sensor needs them, times the
// raw pregain and normalised to the chip's smallest channel.
#include <cstring>

#include "core/awb_core_services.h"
#include "core/awb_platform_types.h"

namespace {

constexpr int32_t kNonbayerWords = 19;  // the enable word, then the two matrices

}  // namespace

void awb_convert_output_gains(const awb_core_data* core, bool rwb, const awb_gain_triple in[4], awb_gain_triple out[6],
                              awb_gain_triple back[3]) {
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    const awb_chip_norm chip = awb_chip_norm_of(nv.chip);
    const awb_gain_triple pre = core->raw_pregain[0];
    auto norm = [&](awb_gain_triple g) {
        awb_gain_triple o;
        awb_gain_multiply(&o, g, pre);
        awb_gain_normalize_to_min(&o, chip.min, chip.max);
        return o;
    };
    awb_gain_triple g[4] = {in[0], in[1], in[2], in[3]};
    if (rwb) {
        int32_t matrix[kNonbayerWords];
        std::memcpy(matrix, nv.nonbayer.raw, sizeof(matrix));
        for (awb_gain_triple& v : g) {
            const awb_gain_triple before = v;
            awb_transform_gain_second_matrix(before.r, before.b, &v, matrix);
        }
        // What the first matrix makes of them again, for the debug information.
        for (int i = 0; i < 3; ++i) awb_transform_gain_first_matrix(g[i].r, g[i].b, &back[i], matrix);
    }
    out[0] = norm(g[0]);
    awb_gain_divide(&out[1], out[0], pre);
    out[2] = g[1];
    out[3] = norm(g[2]);
    out[4] = g[3];
    out[5] = norm(g[3]);
}
