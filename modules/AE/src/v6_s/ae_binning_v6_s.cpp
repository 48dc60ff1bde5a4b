// The binning conversion of platform v6_s: an exposure setting moved to another sensor mode by the
// binning ratio. The setting's EV is shifted by log2 of the ratio (a binned mode gathers that much
// more light per pixel) and solved back into exposure, sensor and ISP gain on a small exposure
// program around the setting: less light takes the ISP gain first, then the sensor gain, then the
// exposure; more light takes the sensor gain, then the ISP gain, the exposure never growing.
#include <math.h>
#include <stdint.h>

#include "ae_hdr_v6_s.h"
#include "ae_log.h"
#include "ae_pline_v6_s.h"
#include "ae_units_v6_s.h"

namespace {

constexpr uint32_t kRatioUnity = 1000;
constexpr uint32_t kIspGainRoom = 16;  // the ISP gain may add up to 16x beyond the sensor's maximum

uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

}  // namespace

void binning_trans_v6_s(ae_ev_setting_v6_s* out, const ae_ev_setting_v6_s* in, const ae_device_block_v6_s* device,
                        const ae_gain_table* gains, uint32_t bin_ratio, uint32_t flicker_hz, int32_t sensor_mode) {
    if (!out || !in || !device) return;
    const ae_ev_setting_v6_s src = *in;  // out may be in
    *out = src;
    const uint64_t exp_ns = uint64_t{src.exp} * 1000u;
    if (exp_ns == 0 || device->iso_base == 0) {
        AE_LOG("[aehdr_get_ev] input is wrong, exp_ns:%d, gain_base:%d\n", sat32(exp_ns), device->iso_base);
        return;
    }
    uint32_t isp4096 = src.isp_gain;
    mul_ratio_1024(&isp4096, AE_V6_S_HOST_ISP_UNITY);
    const uint32_t total = sat32((uint64_t{src.afe_gain} * isp4096) >> 12);
    const int32_t cur_ev = get_ev_v6_s(exp_ns, total, device->iso_base, device->fno_x10);
    // 1000 x log2(ratio / 1000): a ratio of 0 (none given) shifts nothing.
    const uint32_t r = bin_ratio == 0 ? kRatioUnity : bin_ratio;
    const int32_t evd = static_cast<int32_t>(lround(1000.0 * log2(static_cast<double>(r)) - 9965.784));
    // A zero gain or F-number holds the EV at an end of int32: the shift saturates there.
    const int64_t shifted = int64_t{cur_ev} + evd;
    const int32_t tg_ev = shifted > INT32_MAX ? INT32_MAX : shifted < INT32_MIN ? INT32_MIN : static_cast<int32_t>(shifted);
    const uint32_t unit = ae_vhdr_get_exp_unit(device, sensor_mode);
    uint64_t min_ns = uint64_t{ae_vhdr_get_min_exp_us(device, sensor_mode)} * 1000u;
    if (min_ns < unit) min_ns = unit;
    // Bright side, nearest the start last: exposure, sensor gain, ISP gain. Dark side: sensor gain,
    // ISP gain.
    const ae_pline_prog_v6_s prog[2] = {{3, {AE_PLINE_SEG_EXP_V6_S, AE_PLINE_SEG_SENSOR_V6_S, AE_PLINE_SEG_ISP_V6_S}},
                                        {2, {AE_PLINE_SEG_SENSOR_V6_S, AE_PLINE_SEG_ISP_V6_S, 0}}};
    const ae_ev_setting_v6_s start = {src.exp, src.afe_gain, isp4096, src.extra};
    ae_pline_table_v6_s table;
    gen_pline_table_v6_s(&table, prog, &start, device, exp_ns < min_ns ? min_ns : exp_ns, min_ns,
                         sat32(uint64_t{device->max_gain} * kIspGainRoom));
    ae_ev_setting_v6_s res = start;
    if (get_exp_setting_v6_s(&res, &table, device, gains, tg_ev, flicker_hz, device->fno_x10, min_ns, unit) == 1) {
        div_ratio_1024(&res.isp_gain, AE_V6_S_HOST_ISP_UNITY);
        *out = {res.exp, res.afe_gain, res.isp_gain, src.extra};
    }
    AE_LOG("[binning_trans_v6_s] in_evs:%d/%d/%d, out_evs:%d/%d/%d, bin_rto:%d, flicker:%d, sensor_mode:%d, cur_ev:%d, "
           "tg_ev:%d, evd:%d, exp_unit:%d, exp_min:%d\n",
           src.exp, src.afe_gain, src.isp_gain, out->exp, out->afe_gain, out->isp_gain, r, flicker_hz, sensor_mode,
           cur_ev, tg_ev, evd, unit, sat32(min_ns));
}
