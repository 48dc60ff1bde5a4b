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
// Block pass, second cell pass: the cell as the map sees it (colour, block count, class, XY) and
// its weight reduction (0..32 as the block pass reads it; 0 when the map does not run).
int32_t awb_ma_cell(awb_core_data* core, int32_t row, int32_t col, awb_cell_record* cell);
// Extra colours: the map's point and confidence as an assist source; false when the assist is
// switched off.
bool awb_ma_entry_source(const awb_core_data* core, awb_xy_point* point, int32_t* confidence);

#endif  // AWB_AIMAP_HOOKS_H
