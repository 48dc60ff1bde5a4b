// The item rule of the v7 controls and extended queries: an item above its type's maximum is
// refused whole; an accepted item is read over a zeroed record of the maximum size, so a short item
// reads as zeros in its tail and an item without data as zeros throughout. A group whose item list
// is missing holds no items, whatever its count.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ae_algo_interface.h"
#include "ae_item_address.h"
#include "ae_stat_layout.h"

// Bytes of an item group as the host hands it (count, padding, list address): the size argument
// beside a group must equal it.
#define AE_ITEM_GROUP_SIZE 16u

#define AE_ITEM_RECORD_MAX 2096u  // the largest input record of the controls and queries (the AI-face record)

// An accepted item's bytes over zeros, and how many of them the item covered.
struct ae_item_record {
    alignas(8) uint8_t bytes[AE_ITEM_RECORD_MAX];
    size_t covered;
};

template <typename T>
T ae_item_word(const ae_item_record& r, size_t offset) {
    T value;
    memcpy(&value, r.bytes + offset, sizeof value);
    return value;
}

// The host address at offset: null unless the item covered the whole pointer.
template <typename T>
T* ae_item_address(const ae_item_record& r, size_t offset) {
    return ae_item_covers(r.covered, offset, sizeof(T*)) ? ae_item_word<T*>(r, offset) : nullptr;
}

// A size word that goes with a host address: 0 unless the item covered it whole.
inline uint32_t ae_item_address_size(const ae_item_record& r, size_t offset) {
    return ae_item_covers(r.covered, offset, sizeof(uint32_t)) ? ae_item_word<uint32_t>(r, offset) : 0;
}

// What the rule makes of an item, given the maxima of the types an id lists (0: not listed).
enum ae_item_verdict { AE_ITEM_ACCEPTED, AE_ITEM_UNLISTED, AE_ITEM_OVERSIZED };
ae_item_verdict ae_check_item(const ae_algo_item& item, const uint32_t* max_size, uint32_t types);

// Items of a group: none when the group or its list is missing.
uint32_t ae_item_count(const ae_algo_item_group* group);

// The item's bytes over a zeroed record of record_size bytes; at most record_size bytes are read
// and nothing when the item has no data. Returns the bytes covered, for the address rule.
size_t ae_read_item(void* record, size_t record_size, const ae_algo_item& item);
void ae_read_item(ae_item_record* record, size_t record_size, const ae_algo_item& item);

// count statistics descriptors laid end to end in the item (all empty without one); a buffer
// size or address the item does not cover whole is absent.
void ae_read_stat_descs(ae_stat_desc* descs, size_t count, const ae_algo_item* item);

// A table the host hands by pointer inside a record (size word, pointer): the first size bytes of
// it over a zeroed table of table_max bytes; a null pointer, or a size or pointer the item did not
// cover whole, is an empty table. The caller has checked the size against table_max.
void ae_copy_item_table(uint8_t* dest, size_t table_max, const ae_item_record& r, size_t size_offset,
                        size_t ptr_offset);
