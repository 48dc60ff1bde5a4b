// The frame's histogram roles from the v7_0 statistics.
#include "ae_targets_v7_0.h"

#include <stddef.h>
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"

namespace {

// Histogram k of the histogram block (r, g, b, mix, y, centre y of each exposure).
constexpr uint32_t kHistR = 0, kHistG = 1, kHistB = 2, kHistMix = 3, kHistY = 4, kHistSeY = 10;

uint32_t load_u32(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

uint32_t sum_of(const uint32_t* bins) {
    uint64_t n = 0;
    for (uint32_t i = 0; i < AE_HIST_BINS; ++i) n += bins[i];
    return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n);
}

}  // namespace

void load_scene_hists(const ae_algo_data* instance, ae_scene_hists* h) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const uint8_t* hist = s.stat_links.main.hist;
    // The three histograms are zeroed only when they are not copied whole below.
    if (hist != nullptr) {
        memset(&h->y_cnt, 0, sizeof *h - offsetof(ae_scene_hists, y_cnt));
    } else {
        memset(h, 0, sizeof *h);
    }
    const uint8_t* roi = s.stat_links.main.ext[0];
    h->restore = check_evc_restore_v7_0(instance);
    h->roi = ae_tuning_group_v7_0(instance)->meter.roi_map_en != 0 && roi != nullptr;
    if (hist != nullptr) {
        const size_t bytes = 4u * AE_HIST_BINS;
        memcpy(h->y, hist + bytes * kHistY, bytes);
        memcpy(h->rgb, hist + bytes * kHistMix, bytes);
        memcpy(h->se_y, hist + bytes * kHistSeY, bytes);
        h->y_cnt = load_u32(hist + AE_HIST_COUNTS + 4u * kHistY);
        h->rgb_cnt = load_u32(hist + AE_HIST_COUNTS + 4u * kHistMix);
        h->se_cnt = load_u32(hist + AE_HIST_COUNTS + 4u * kHistSeY);
        const size_t top = 4u * (AE_HIST_BINS - 1);
        h->top_r = load_u32(hist + bytes * kHistR + top);
        h->top_g = load_u32(hist + bytes * kHistG + top);
        h->top_b = load_u32(hist + bytes * kHistB + top);
    }
    if (h->roi) {
        const size_t bytes = 4u * AE_HIST_BINS;
        memcpy(h->y, roi + AE_ROI_HIST_Y, bytes);
        memcpy(h->rgb, roi + AE_ROI_HIST_MIX, bytes);
        memcpy(h->se_y, roi + AE_ROI_HIST_SE_Y, bytes);
        h->y_cnt = sum_of(h->y);
        h->rgb_cnt = sum_of(h->rgb);
        h->se_cnt = sum_of(h->se_y);
    }
}
