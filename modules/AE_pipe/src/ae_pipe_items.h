// The host's item lists as the pipe reads them. Every item is untrusted: a null group or a null
// item array reads as no items, and an item is read over a zeroed record of its type's size, so
// nothing past the host's declared size is read and a short item's tail reads as zeros.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ae_item_address.h"
#include "sallow.h"

// The items of a group: none for a null group or a null item array.
inline uint32_t pipe_item_count(const ae_algo_item_group* group) {
    return group && group->items ? group->count : 0;
}

// Copies what the item covers of a record of record_size bytes over the zeroed record; returns
// the bytes covered (0 for null data).
inline size_t pipe_read_item(const ae_algo_item& item, void* record, size_t record_size) {
    memset(record, 0, record_size);
    const size_t covered = ae_item_covered(item, record_size);
    if (covered) memcpy(record, item.data, covered);
    return covered;
}

// Word `index` of a little-endian record of int32 words, read by offset.
inline int32_t pipe_word(const uint8_t* record, size_t index) {
    int32_t value;
    memcpy(&value, record + index * sizeof value, sizeof value);
    return value;
}
