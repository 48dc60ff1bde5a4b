#include "core/awb_aimap_hooks.h"

#include "assists/awb_assist_services.h"
#include "core/awb_core_data.h"
#include "core/awb_submodule_calls.h"

void awb_ma_frame_input(awb_core_data* core) {
    awb_ma_info& info = core->assist_info.ma;
    // The manager's switch, not the frame's state: the frame's state comes from this very input.
    if (core->sub.moonast.ma_enable != 1 || info.update != 1) return;
    awb_moonast_set_input(core->sensor);
    info.update = 0;
}

int32_t awb_ma_cell(awb_core_data* core, int32_t row, int32_t col, awb_cell_record* cell) {
    const moonast_block in = {cell->r, cell->g, cell->b, cell->count, cell->cls, cell->x, cell->y};
    moonast_block out = in;
    int32_t extra = 0;
    awb_moonast_get_block_weight(core->sensor, col, row, &in, &out, &extra);
    *cell = {out.r, out.g, out.b, out.v, out.light, out.x, out.y};
    return extra;
}

bool awb_ma_entry_source(const awb_core_data* core, awb_xy_point* point, int32_t* confidence) {
    if (core->sub.moonast.ma_enable == 0) return false;
    moonast_weight_config wc;
    moonast_get_weight_config(&core->sub.moonast, &wc);
    *point = wc.xy;
    *confidence = wc.confidence;
    return true;
}
