// What the statistics set-up reads of the module: the FV sub-window grid of the last centre
// request, the source of the last PD result (256: list A, whose windows carry the depth map),
// whether a depth-map source is configured, and the second AP window's size and switch.
#include "af_hybrid.h"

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
