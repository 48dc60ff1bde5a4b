// The core's own pieces of the frame statistic and block pass: the extra-colour steps that the
// block pass runs, and the adjusted sums of one cell. Used inside core/ only.
#ifndef AWB_CORE_FRAME_H
#define AWB_CORE_FRAME_H

#include <cstdint>

#include "core/awb_core_services.h"
#include "submodules/awb_assist_services.h"

// The entries active at the frame's LV (mode 1 or -1 and an LV weight of at least 1).
void awb_extra_active_list(awb_core_data* core);
// Matches one cell (its XY point and mean G) against the active entries.
void awb_extra_match_cell(awb_core_data* core, int32_t row, int32_t col, int32_t x, int32_t y, int32_t mean_g);
// The frame's weight of every active entry, its history and its four outputs.
void awb_extra_entry_weights(awb_core_data* core);
// The largest extra-colour reduction of a cell (G sum g over n blocks).
int32_t awb_extra_cell_reduction(const awb_core_data* core, int32_t row, int32_t col, int32_t g, int32_t n);
// Adds one cell (weight, scale Q10) to the adjusted sums of a light; statlimit mode 2 only.
void awb_block_adjust_sums(awb_core_data* core, int32_t light, int32_t weight, int32_t scale,
                           const awb_cell_record& cell);
// Masks the statistic blocks of a face list (the 1,796-byte record of the face sub-module): each
// window clipped to the statistic grid, at most 16 items.
void awb_mask_face_list(awb_core_data* core, const uint8_t* list);
// The light-area class (0..7, or 15) of an XY point against the core's light boxes.
int32_t awb_classify_light_area(int32_t sensor, int32_t x, int32_t y);

#endif  // AWB_CORE_FRAME_H
