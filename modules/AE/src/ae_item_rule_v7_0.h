// The item rule of the v7 controls and extended queries: an item above its type's maximum is
// refused whole; an accepted item is read over a zeroed record of the maximum size, so a short item
// reads as zeros in its tail and an item without data as zeros throughout. A group whose item list
// is missing holds no items, whatever its count.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ae_algo_interface.h"

#define AE_ITEM_RECORD_MAX 2096u  // the largest input record of the controls and queries (the AI-face record)

// An accepted item's bytes over zeros.
struct ae_item_record {
    alignas(8) uint8_t bytes[AE_ITEM_RECORD_MAX];
};

template <typename T>
T ae_item_word(const ae_item_record& r, size_t offset) {
    T value;
    memcpy(&value, r.bytes + offset, sizeof value);
    return value;
}

// What the rule makes of an item, given the maxima of the types an id lists (0: not listed).
enum ae_item_verdict { AE_ITEM_ACCEPTED, AE_ITEM_UNLISTED, AE_ITEM_OVERSIZED };
ae_item_verdict ae_check_item(const ae_algo_item& item, const uint32_t* max_size, uint32_t types);

// Items of a group: none when the group or its list is missing.
uint32_t ae_item_count(const ae_algo_item_group* group);

// The item's bytes over a zeroed record of record_size bytes; at most record_size bytes are read
// and nothing when the item has no data.
void ae_read_item(void* record, size_t record_size, const ae_algo_item& item);

// A table the host hands by pointer inside a record (size word, pointer): the first size bytes of
// it over a zeroed table of table_max bytes; a null pointer is an empty table. The caller has
// checked the size against table_max.
void ae_copy_item_table(uint8_t* dest, size_t table_max, const ae_item_record& r, size_t size_offset,
                        size_t ptr_offset);
