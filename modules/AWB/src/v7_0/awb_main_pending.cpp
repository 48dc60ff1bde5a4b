// Interim per-frame main until it is built: each call completes an estimate at once, without
// running the estimation, and leaves the host's output as it is.
#include "base/awb_slot.h"
#include "v7_0/awb_v7_0.h"

int32_t awb_algo_main_v7_0(awb_algo_slot* slot, const void*, uint32_t, void*, uint32_t) {
    slot->state = AWB_SLOT_ESTIMATE_DONE;
    return 0;
}
