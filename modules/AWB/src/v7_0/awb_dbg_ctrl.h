// The debug-control items of the v7 core (awb_algo_dbg_ctrl): debug images of the block maps,
// the AI-map debug area, the average XrYr points and the face debug information.
#ifndef AWB_DBG_CTRL_H
#define AWB_DBG_CTRL_H

#include <cstdint>

// Serves one item for a sensor whose slot holds a core; a result code.
int32_t awb_dbg_ctrl_v7_0(int32_t sensor, uint32_t item, void* in, uint32_t in_size, void* out, uint32_t out_size);

#endif  // AWB_DBG_CTRL_H
