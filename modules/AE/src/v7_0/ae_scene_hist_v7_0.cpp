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

// Where this frame's roles come from: the histogram block, or the ROI-map statistics when the
// tuning's switch is on and the frame has them.
struct role_sources {
    const uint8_t* hist;
    const uint8_t* roi;  // null unless the ROI map supplies the roles
};

role_sources sources_of(const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const uint8_t* roi = s.stat_links.main.ext[0];
    const bool use_roi = ae_tuning_group_v7_0(instance)->meter.roi_map_en != 0 && roi != nullptr;
    return {s.stat_links.main.hist, use_roi ? roi : nullptr};
}

// One role: histogram `kind` of the block with its count, or the ROI map's at roi_offset with the
// sum of its bins; zero without either.
void load_role(const role_sources& src, uint32_t kind, size_t roi_offset, uint32_t* bins, uint32_t* count) {
    const size_t bytes = 4u * AE_HIST_BINS;
    if (src.roi != nullptr) {
        memcpy(bins, src.roi + roi_offset, bytes);
        *count = sum_of(bins);
    } else if (src.hist != nullptr) {
        memcpy(bins, src.hist + bytes * kind, bytes);
        *count = load_u32(src.hist + AE_HIST_COUNTS + 4u * kind);
    } else {
        memset(bins, 0, bytes);
        *count = 0;
    }
}

}  // namespace

void load_scene_hists(const ae_algo_data* instance, ae_scene_hists* h) {
    const role_sources src = sources_of(instance);
    // Every field but the three histograms and their counts, which load_role writes whole.
    memset(&h->top_r, 0, sizeof *h - offsetof(ae_scene_hists, top_r));
    h->restore = check_evc_restore_v7_0(instance);
    h->roi = src.roi != nullptr;
    load_role(src, kHistY, AE_ROI_HIST_Y, h->y, &h->y_cnt);
    load_role(src, kHistMix, AE_ROI_HIST_MIX, h->rgb, &h->rgb_cnt);
    load_role(src, kHistSeY, AE_ROI_HIST_SE_Y, h->se_y, &h->se_cnt);
    if (src.hist != nullptr) {
        const size_t top = 4u * (AE_HIST_BINS - 1);
        h->top_r = load_u32(src.hist + 4u * AE_HIST_BINS * kHistR + top);
        h->top_g = load_u32(src.hist + 4u * AE_HIST_BINS * kHistG + top);
        h->top_b = load_u32(src.hist + 4u * AE_HIST_BINS * kHistB + top);
    }
}

ae_hist_ref load_scene_y_role(const ae_algo_data* instance, uint32_t* bins) {
    uint32_t count = 0;
    load_role(sources_of(instance), kHistY, AE_ROI_HIST_Y, bins, &count);
    return {bins, count};
}
