// Host addresses inside items. An item is read over a zeroed record, so a short item reads as
// zeros in its tail; a field that holds a host address (a pointer, or the size that goes with it)
// and that the item's declared size cuts would read as a few of the host's bytes over zeros: an
// address the host never gave. Such a field reads as absent (null, size 0), exactly like a field
// the host left out; a field the item covers whole is taken as it stands.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "ae_algo_interface.h"

// The bytes of a record of record_size bytes that the item covers: its declared size, at most the
// record, and nothing when it has no data.
inline size_t ae_item_covered(const ae_algo_item& item, size_t record_size) {
    if (!item.data) return 0;
    return item.size < record_size ? item.size : record_size;
}

// Whether the covered bytes hold the whole field [offset, offset + bytes).
inline bool ae_item_covers(size_t covered, size_t offset, size_t bytes) {
    return bytes <= covered && offset <= covered - bytes;
}

// The same for a field of a record read from an item.
template <typename Record, typename Field>
bool ae_item_covers_field(const Record& record, const Field& field, size_t covered) {
    const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&field) -
                                              reinterpret_cast<const uint8_t*>(&record));
    return ae_item_covers(covered, offset, sizeof field);
}

// A field of a record read from an item that holds a host address, or the size that goes with
// one: cleared (null, 0) unless the item covered it whole.
template <typename Record, typename Field>
void ae_item_keep_address(const Record& record, Field& field, size_t covered) {
    if (!ae_item_covers_field(record, field, covered)) field = Field();
}
