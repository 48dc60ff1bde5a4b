/*
 * Judges an item against its type's maximum, and copies item bytes, or a table they point to, over
 * zeros.
 */
#include "ae_item_rule_v7_0.h"

ae_item_verdict ae_check_item(const ae_algo_item& item, const uint32_t* max_size, uint32_t types) {
    // The range test comes first because it guards the index into max_size.
    if (item.type >= types || max_size[item.type] == 0) return AE_ITEM_UNLISTED;
    return item.size > max_size[item.type] ? AE_ITEM_OVERSIZED : AE_ITEM_ACCEPTED;
}

uint32_t ae_item_count(const ae_algo_item_group* group) { return group && group->items ? group->count : 0; }

void ae_read_item(void* record, size_t record_size, const ae_algo_item& item) {
    memset(record, 0, record_size);
    if (item.data) memcpy(record, item.data, item.size < record_size ? item.size : record_size);
}

void ae_copy_item_table(uint8_t* dest, size_t table_max, const ae_item_record& r, size_t size_offset,
                        size_t ptr_offset) {
    const uint32_t size = ae_item_word<uint32_t>(r, size_offset);
    const void* table = ae_item_word<const void*>(r, ptr_offset);
    memset(dest, 0, table_max);
    // The copy is bounded here too: size 300 with table_max 256 copies 256 bytes.
    if (table && size) memcpy(dest, table, size < table_max ? size : table_max);
}
