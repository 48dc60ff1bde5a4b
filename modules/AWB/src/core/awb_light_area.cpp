// The light-area blocks of the set-up: cleared with the core, refreshed from the working tuning
// whenever the common variables are derived again.
#include <cstring>

#include "core/awb_core_data.h"
#include "core/awb_core_services.h"

namespace {

// Light 0 (strobe) has no box of its own in the block of seven.
constexpr int32_t kFirstBoxedLight = 1;

int16_t to_int16(int32_t v) { return static_cast<int16_t>(awb_clamp(v, INT16_MIN, INT16_MAX)); }

}  // namespace

int32_t awb_clear_light_area(awb_submodule_area* area) {
    if (area != nullptr) std::memset(&area->core.light_area, 0, sizeof(area->core.light_area));
    return 0;
}

// Two entries per light box, its lower corner then its upper one; a box the tuning leaves empty
// (all four bounds 0) takes no entries.
int32_t awb_setup_light_area(awb_submodule_area* area, int32_t) {
    if (area == nullptr) return -1;
    awb_light_area_blocks& la = area->core.light_area;
    const awb_box_set boxes = awb_view_of<awb_box_set>(area->tuning.nvram.awbarea);
    for (int32_t k = 0; k < 7; ++k) la.boxes[k] = boxes.box[kFirstBoxedLight + k];
    std::memset(la.table, 0, sizeof(la.table));
    la.count = 0;
    for (int32_t light = 0; light < AWB_LIGHT_COUNT; ++light) {
        const awb_xy_box& b = boxes.box[light];
        if (b.x_upper == 0 && b.x_lower == 0 && b.y_upper == 0 && b.y_lower == 0) continue;
        la.table[la.count++] = {static_cast<int16_t>(light), to_int16(b.x_lower), to_int16(b.y_lower)};
        la.table[la.count++] = {static_cast<int16_t>(light), to_int16(b.x_upper), to_int16(b.y_upper)};
    }
    return 0;
}

int32_t awb_copy_light_area_param(awb_submodule_area* area, int32_t) {
    if (area == nullptr) return 0;
    static_assert(sizeof(area->core.light_area.param) <= sizeof(area->tuning.nvram.statlimit),
                  "the light-area parameters are the head of the statistic-limit record");
    std::memcpy(area->core.light_area.param, area->tuning.nvram.statlimit.raw, sizeof(area->core.light_area.param));
    return 0;
}
