// Host addresses inside items that the item's declared size cuts: the bytes an item leaves out read
// as zeros, so a cut pointer would be a few of the host's bytes over zeros, an address the host
// never gave (the exports fuzzer crashed on a scene-table record of 12 bytes:
// fuzz/regressions/ae_exports/vsync_sa_table_pointer_cut.bin). Such a field reads
// as absent; a field the item covers whole is taken as it stands.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "ae_ctrl_items.h"
#include "ae_ctrl_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_item_rule_v7_0.h"

namespace ae_item_address_test {

namespace {

struct ScopedInstance {
    ae_algo_data* p = static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)));
    ~ScopedInstance() { free(p); }
};

const ae_frame_record_texts kTexts = {"fd %d\n", "sa size %d %d %d\n", "sa %d %d %d %d\n", "fa size %d %d %d\n",
                                      "fa %d %d %d %d %d %d %d\n", 0, "color %d\n"};

// One record kind that carries a table by address: where its size word and pointer lie, the
// size the reader takes for it, and the instance's copy of the table after the record is taken.
struct TableKind {
    const char* name;
    size_t record_size;
    size_t size_at;
    size_t pointer_at;
    int (*take)(ae_algo_data*, const ae_item_record&, const ae_frame_record_texts*);
    const uint8_t* (*table)(const ae_algo_data*);
};

const TableKind kTableKinds[] = {
    {"scene (sa)", sizeof(ae_vsync_sa_item), offsetof(ae_vsync_sa_item, table_size), offsetof(ae_vsync_sa_item, table),
     take_sa_record_v7_0, [](const ae_algo_data* d) -> const uint8_t* { return v7_0_state(d)->aisa.table; }},
    {"face (fa)", sizeof(ae_vsync_fa_item), offsetof(ae_vsync_fa_item, table_size), offsetof(ae_vsync_fa_item, table),
     take_fa_record_v7_0,
     [](const ae_algo_data* d) -> const uint8_t* { return v7_0_state(d)->ctrl.fa_table; }},
};

// Every declared size from none to one past the pointer's end: the table is taken only when the
// item holds the size word and the whole pointer; before, it is empty and nothing is read
// through a partial address.
TEST(ItemAddressRule, TableRecordsTakeTheTableOnlyThroughAWholePointer) {
    uint8_t host_table[64];
    for (size_t i = 0; i < sizeof host_table; ++i) host_table[i] = static_cast<uint8_t>(i + 1);
    for (const TableKind& kind : kTableKinds) {
        std::vector<uint8_t> host(kind.record_size, 0);
        const uint32_t table_size = sizeof host_table;
        const void* pointer = host_table;
        memcpy(host.data() + kind.size_at, &table_size, sizeof table_size);
        memcpy(host.data() + kind.pointer_at, &pointer, sizeof pointer);
        const size_t whole = kind.pointer_at + sizeof pointer;
        ScopedInstance instance;
        for (size_t size = 0; size <= whole + 1; ++size) {
            SCOPED_TRACE(std::string(kind.name) + ", item size " + std::to_string(size));
            memset(v7_0_state(instance.p)->aisa.table, 0xEE, sizeof v7_0_state(instance.p)->aisa.table);
            memset(v7_0_state(instance.p)->ctrl.fa_table, 0xEE, sizeof v7_0_state(instance.p)->ctrl.fa_table);
            ae_algo_item item = {0, static_cast<uint32_t>(size), host.data()};
            ae_item_record record;
            ae_read_item(&record, kind.record_size, item);
            ASSERT_EQ(kind.take(instance.p, record, &kTexts), 1);
            const uint8_t* table = kind.table(instance.p);
            if (size >= whole) {
                EXPECT_EQ(memcmp(table, host_table, sizeof host_table), 0);
            } else {
                const std::vector<uint8_t> zeros(sizeof host_table, 0);
                EXPECT_EQ(memcmp(table, zeros.data(), zeros.size()), 0);
            }
            EXPECT_EQ(table[sizeof host_table], 0) << "nothing past the host's table";
        }
    }
}

// Statistics descriptors {size, reserved, address}, alone (the main's items) and four end to end
// (the pipe query's input): each descriptor's fields are judged by where they lie in the item.
TEST(ItemAddressRule, StatisticsDescriptorsKeepOnlyWholeFields) {
    uint8_t buffer[16];
    ae_stat_desc host[4];
    for (uint32_t i = 0; i < 4; ++i) host[i] = {1000u + i, 7u, buffer};
    for (size_t count : {size_t{1}, size_t{4}}) {
        const size_t bytes = count * sizeof(ae_stat_desc);
        for (size_t size = 0; size <= bytes; ++size) {
            SCOPED_TRACE("descriptors " + std::to_string(count) + ", item size " + std::to_string(size));
            ae_stat_desc got[4];
            memset(got, 0xEE, sizeof got);
            ae_algo_item item = {0, static_cast<uint32_t>(size), host};
            ae_read_stat_descs(got, count, &item);
            for (size_t i = 0; i < count; ++i) {
                const size_t at = i * sizeof(ae_stat_desc);
                const size_t covered = item.size > at ? item.size - at : 0;
                EXPECT_EQ(got[i].size, covered >= 4 ? host[i].size : 0u) << "descriptor " << i;
                EXPECT_EQ(got[i].data, covered >= sizeof(ae_stat_desc) ? buffer : nullptr) << "descriptor " << i;
            }
        }
    }
    ae_stat_desc none[4];
    memset(none, 0xEE, sizeof none);
    ae_read_stat_descs(none, 4, nullptr);
    for (const ae_stat_desc& d : none) EXPECT_EQ(d.data, nullptr);
}

// An item that holds no data reads as absent whatever size it declares.
TEST(ItemAddressRule, AnItemWithoutDataCoversNothing) {
    ae_algo_item item = {0, 16, nullptr};
    ae_stat_desc got;
    memset(&got, 0xEE, sizeof got);
    ae_read_stat_descs(&got, 1, &item);
    EXPECT_EQ(got.size, 0u);
    EXPECT_EQ(got.data, nullptr);
}

}  // namespace

}  // namespace ae_item_address_test
