// Where the estimation core consults the AI-map assist: the frame's map, the block pass's cells
// and the extra colours' assist sources. Each leaves the core's values alone while the assist
// does not run. Used inside core/ only.
#ifndef AWB_AIMAP_HOOKS_H
#define AWB_AIMAP_HOOKS_H

#include <cstdint>

#include "core/awb_core_services.h"
#include "core/awb_core_types.h"

// Frame input: the host's map when the assist is switched on and the host sent a new one.
void awb_ma_frame_input(awb_core_data* core);
// Block pass, before the second cell pass, in one call: every cell of the rows x cols grid as the
// map sees it (colour, block count, class, XY) into out, and its weight reduction (0..32 as the
// block pass reads it; 0 when the map does not run) into reduction.
void awb_ma_cells(awb_core_data* core, const awb_cell_record cells[][AWB_PB_STORE_COLS], int32_t rows, int32_t cols,
                  awb_cell_record out[][AWB_PB_STORE_COLS], int32_t reduction[][AWB_PB_STORE_COLS]);
// Extra colours: the map's point and confidence as an assist source; false when the assist is
// switched off.
bool awb_ma_entry_source(const awb_core_data* core, awb_xy_point* point, int32_t* confidence);

#endif  // AWB_AIMAP_HOOKS_H
