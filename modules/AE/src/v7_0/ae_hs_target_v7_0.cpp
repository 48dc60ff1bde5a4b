// The histogram-stretch target of a v7_0 frame: the shared stretch with the separate-structure
// bright tone, on the frame's histogram roles.
#include "ae_target_steps.h"
#include "ae_targets_v7_0.h"

namespace {

// v7_0 measures the separate-structure bright tone, counts each table's rows and columns on their
// own and has neither the LTM over-exposure blend nor the green-scene limit.
constexpr ae_hs_options kHsOptions = {true, false, -1, false, 0, 0, 0, 0};

}  // namespace

void check_histogram_stretch(ae_algo_data* instance, int32_t* hs_target, int32_t* hs_weight) {
    ae_scene_hists h;
    load_scene_hists(instance, &h);
    target_histogram_stretch(target_frame_v7_0(instance), h, kHsOptions, hs_target, hs_weight);
}

void get_hs_target(ae_algo_data* instance, int32_t* hs_target, const ae_scene_hists* h) {
    target_hs(target_frame_v7_0(instance), *h, kHsOptions, hs_target);
}
