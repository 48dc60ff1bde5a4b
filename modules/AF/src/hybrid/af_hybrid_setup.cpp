// The source mode of the statistics set-up, the trigger's reset of the assist window, and the
// end-of-frame lens-at-target check.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"

void Hybrid_ResetOnTrigger(af_Hybrid_Data* data) {
    if (data) memset(data->ap_window, 0, sizeof data->ap_window);
}

void Hybrid_SetDafIOMode(af_Hybrid_Data* data, int32_t requested, int32_t manual, int32_t frame_number) {
    if (!data) return;
    // The mode and stack lines only while the stream starts; the manual line on every call.
    const bool early = frame_number <= 19;
    int32_t mode = requested;
    if (mode & 8) {
        mode &= ~8;
        if (early) AF_LOG("set stack mode to normal PD mode %d\n", mode);
    }
    if (manual < 1) {
        if (!data->pd_enabled) mode &= ~0xa;
        if (!data->ld_enabled) mode &= ~4;
    } else {
        mode = manual == 9999 ? 0 : manual;
        AF_LOG("[HB][DafIO] manual set to mode %d\n", mode);
    }
    data->mode_word = mode;
    data->pd_active = (mode >> 1) & 1;
    data->ld_active = (mode >> 2) & 1;
    if (early) {
        AF_LOG("[HB][DafIO] mode %d(in:%d), (PD,LD) cus(%d,%d) ", mode, requested, data->pd_enabled, data->ld_enabled);
        AF_LOG("input(%d,%d)\n", data->pd_active, data->ld_active);
    }
}

void Hybrid_CheckLensMove(const af_Hybrid_Data* data, int32_t position, int32_t af_state, int32_t threshold,
                          int32_t min_conf, int32_t* flag, int32_t range_a, int32_t range_b) {
    if (!data || !flag || min_conf <= 0 || (af_state != 10 && af_state != 5)) return;
    int64_t h = llabs(static_cast<int64_t>(range_a) - range_b);
    h = h < 1 ? 1 : (h > 1000 ? 1000 : h);
    const af_HybridSourceResult& pd = data->frame_out.pd;
    const double ratio = fabs(static_cast<double>(position) - pd.target) / static_cast<double>(h) * 1000.0;
    // Far beyond int32 reads as not near; the truncation is taken only within range.
    const bool near = ratio < 2147483647.0 && static_cast<int64_t>(ratio) < threshold;
    if (near && min_conf < pd.confidence) *flag = 1;
}

// What the statistics set-up reads of the module: the FV sub-window grid of the last centre
// request, the source of the last PD result (256: list A, whose windows carry the depth map),
// whether a depth-map source is configured, and the second AP window's size and switch.
void Hybrid_GetSetupWords(const af_Hybrid_Data* data, af_Hybrid_SetupWords* out) {
    if (!out) return;
    *out = af_Hybrid_SetupWords{};
    if (!data) return;
    const af_HybridParam& p = data->param;
    out->grid[0] = data->fv_grid[0];
    out->grid[1] = data->fv_grid[1];
    out->window_mode = data->frame_out.pd_source_id;
    out->md_source_active = p.md_single_enable || p.md_sub_enable ? 1 : 0;
    out->ap2_size[0] = p.ap2_w_pct;
    out->ap2_size[1] = p.ap2_h_pct;
    out->ap2_flag = p.ap2_enable;
}
