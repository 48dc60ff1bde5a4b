/*
 * Judges host items against per-type maximum sizes and copies accepted ones over zero-filled
 * storage, keeping count of the bytes that really came from the item. That covered count then
 * decides whether a size or address field may be used, so a pointer cut short by a small item
 * reads as none.
 */
#include "ae_item_rule_v7_0.h"

ae_item_verdict ae_check_item(const ae_algo_item& item, const uint32_t* max_size, uint32_t types) {
    // The bounds test must come first, since the type is then used as an index.
    if (item.type >= types || max_size[item.type] == 0) return AE_ITEM_UNLISTED;
    return item.size > max_size[item.type] ? AE_ITEM_OVERSIZED : AE_ITEM_ACCEPTED;
}

uint32_t ae_item_count(const ae_algo_item_group* group) { return group && group->items ? group->count : 0; }

size_t ae_read_item(void* record, size_t record_size, const ae_algo_item& item) {
    memset(record, 0, record_size);
    const size_t covered = ae_item_covered(item, record_size);
    if (covered) memcpy(record, item.data, covered);
    return covered;
}

void ae_read_item(ae_item_record* record, size_t record_size, const ae_algo_item& item) {
    record->covered = ae_read_item(record->bytes, record_size, item);
}

void ae_read_stat_descs(ae_stat_desc* descs, size_t count, const ae_algo_item* item) {
    const size_t bytes = count * sizeof *descs;
    if (!item) {
        memset(descs, 0, bytes);
        return;
    }
    const size_t covered = ae_read_item(descs, bytes, *item);
    const uint8_t* first = reinterpret_cast<const uint8_t*>(descs);
    for (size_t i = 0; i < count; ++i) {
        // Each descriptor's fields are judged by where they lie in the item.
        const size_t at = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&descs[i]) - first);
        // With 24 bytes covered, a descriptor at offset 16 owns 8 of them, and one at offset 32
        // owns none.
        const size_t own = covered > at ? covered - at : 0;
        ae_item_keep_address(descs[i], descs[i].size, own);
        ae_item_keep_address(descs[i], descs[i].data, own);
    }
}

void ae_copy_item_table(uint8_t* dest, size_t table_max, const ae_item_record& r, size_t size_offset,
                        size_t ptr_offset) {
    const uint32_t size = ae_item_address_size(r, size_offset);
    const void* table = ae_item_address<const void>(r, ptr_offset);
    memset(dest, 0, table_max);
    // The clamp keeps the copy inside dest.
    if (table && size) memcpy(dest, table, size < table_max ? size : table_max);
}
