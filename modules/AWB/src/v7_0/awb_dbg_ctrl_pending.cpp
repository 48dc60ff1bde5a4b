// Interim debug-control items until they are built: every item is unsupported.
#include "tindle.h"
#include "v7_0/awb_dbg_ctrl.h"

int32_t awb_dbg_ctrl_v7_0(int32_t, uint32_t, void*, uint32_t, void*, uint32_t) { return AWB_E_NOT_SUPPORTED; }
