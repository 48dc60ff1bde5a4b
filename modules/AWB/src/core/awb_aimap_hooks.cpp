/*
 * Carries data between the estimation core and the AI-map assist. The frame input passes a new
 * host map on, the block pass sends its cell grid through the assist and back, and the extra
 * colours read the resulting point and confidence. The core's grids have a fixed column stride
 * while the assist takes packed arrays, so cells are repacked both ways.
 */
#include "core/awb_aimap_hooks.h"

#include "assists/aimap/aimap.h"
#include "core/awb_core_data.h"
#include "core/awb_submodule_calls.h"

void awb_ma_frame_input(awb_core_data* core) {
    awb_ma_info& info = core->assist_info.ma;
    // The manager's switch, not the frame's state: the frame's state comes from this very input.
    if (core->sub.moonast.ma_enable != 1 || info.update != 1) return;
    awb_moonast_set_input(core);
    // Cleared after the hand-over, so one host map is taken once.
    info.update = 0;
}

void awb_ma_cells(awb_core_data* core, const awb_cell_record cells[][AWB_PB_STORE_COLS], int32_t rows, int32_t cols,
                  awb_cell_record out[][AWB_PB_STORE_COLS], int32_t reduction[][AWB_PB_STORE_COLS]) {
    // The local arrays have this size, so rows x cols must not exceed it.
    constexpr int32_t kCells = AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS;
    moonast_block in[kCells] = {};  // zeroed: the compiler cannot see that the grid fills what is read
    moonast_block seen[kCells];
    int32_t extra[kCells];
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            const awb_cell_record& c = cells[i][j];
            // Packed by the columns in use, not the stored stride: with cols 5, cell (2, 3) lands
            // at 13.
            in[i * cols + j] = {c.r, c.g, c.b, c.count, c.cls, c.x, c.y};
        }
    }
    awb_moonast_grid_weights(core, in, rows, cols, seen, extra);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            const moonast_block& m = seen[i * cols + j];
            out[i][j] = {m.r, m.g, m.b, m.v, m.light, m.x, m.y};
            reduction[i][j] = extra[i * cols + j];
        }
    }
}

bool awb_ma_entry_source(const awb_core_data* core, awb_xy_point* point, int32_t* confidence) {
    // Returns before writing, so the caller's point and confidence stay as they were.
    if (core->sub.moonast.ma_enable == 0) return false;
    moonast_weight_config wc;
    moonast_get_weight_config(&core->sub.moonast, &wc);
    *point = wc.xy;
    *confidence = wc.confidence;
    return true;
}
