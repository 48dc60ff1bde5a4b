/*
 * Owns the slot table; the core lookup goes through the bounds-checked slot lookup.
 */
#include "base/awb_slot.h"

awb_algo_slot awb_algo_slot_table[AWB_SLOT_COUNT];

awb_algo_slot* awb_get_slot(int32_t sensor) {
    // A negative index wraps to a huge value, so one comparison rejects both ends.
    const uint32_t index = static_cast<uint32_t>(sensor);
    return index < static_cast<uint32_t>(AWB_SLOT_COUNT) ? &awb_algo_slot_table[index] : nullptr;
}

awb_core_data* awb_get_core_data(int32_t sensor) {
    awb_algo_slot* slot = awb_get_slot(sensor);
    return slot != nullptr ? slot->core : nullptr;
}
