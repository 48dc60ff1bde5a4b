// The v7_0 controls through libmerrow's exports: refused calls and items, the metering window, the
// custom weighting, the device record, fatal items, and the items a careless host may send (null
// item lists, items without data, tables without a pointer, addresses that an item's size cuts).
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_ctrl_items.h"
#include "ae_host_capture.h"
#include "ae_init_items.h"
#include "ae_pline_types.h"
#include "ae_v7_0_tuning_db.h"

namespace ae_ctrl_v7_0_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 0;

class AeV7Ctrl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.build());
        key = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, db.files.map.c_str(), db.files.param.c_str(), 1, 1, 1, 1};
        // Information lines on.
        ASSERT_NO_FATAL_FAILURE(lib.start_v7_0(kSensor, "4", &stat, &exp, &key));
    }

    int ctrl_in(uint32_t id, std::vector<ae_algo_item> items) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        return lib.ctrl(id, kSensor, &group, sizeof group, nullptr, 0);
    }

    int vsync(std::vector<ae_algo_item> items) { return ctrl_in(AE_ALGO_CTRL_SET_VSYNC_INFO, std::move(items)); }
    int onchange(std::vector<ae_algo_item> items) { return ctrl_in(AE_ALGO_CTRL_SET_RUN_TIME_INFO, std::move(items)); }

    // Device record and a two-gain table for run-time item 2.
    struct DeviceItem {
        ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
        uint32_t gains[3] = {2, 1024, 16384};
        void* ptrs[2] = {&device, gains};
        ae_algo_item item() { return {2, sizeof ptrs, ptrs}; }
    };

    // The debug ring's descriptor, and the query through output item 2: the ring's size into a
    // descriptor without a buffer, the ring itself into a buffer large enough.
    struct DbgDescriptor {
        uint32_t size, unused;
        void* buffer;
    };
    int dbg_query(DbgDescriptor* d) {
        ae_algo_item get = {2, sizeof *d, d};
        ae_algo_item_group out = {1, &get};
        return lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out);
    }

    ae_v7_0_test::TuningFiles db;
    Merrow lib;
    ae_init_stat_info stat = {1, 120, 90};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {};
};

}  // namespace

TEST_F(AeV7Ctrl, RefusesBadGroupsAndNamesUnknownIds) {
    ae_algo_item_group group = {0, nullptr};
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, &group, 8, nullptr, 0), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][0] Error, invalid parameters").size(), 2u);

    host_lines().clear();
    EXPECT_EQ(lib.ctrl(5, kSensor, &group, sizeof group, nullptr, 0), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"), Lines{"[ae_algo_ctrl][0] warning, unknown ctrl item, type:5\n"});

    // A VSYNC call with only an output group has no input to read.
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, nullptr, 0, &group, sizeof group), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"), Lines{"[ae_algo_ctrl][Vsync][0] Error, invalid in parameters\n"});
}

TEST_F(AeV7Ctrl, OversizedItemsAreRefusedAndTheWalkGoesOn) {
    struct Case {
        uint32_t ctrl;
        uint32_t type;
        uint32_t max;
    };
    const Case cases[] = {{AE_ALGO_CTRL_SET_VSYNC_INFO, 0, 8},     {AE_ALGO_CTRL_SET_VSYNC_INFO, 3, 1344},
                          {AE_ALGO_CTRL_SET_VSYNC_INFO, 6, 1684},  {AE_ALGO_CTRL_SET_VSYNC_INFO, 13, 2096},
                          {AE_ALGO_CTRL_SET_VSYNC_INFO, 14, 52},   {AE_ALGO_CTRL_SET_RUN_TIME_INFO, 2, 16},
                          {AE_ALGO_CTRL_SET_RUN_TIME_INFO, 3, 1936}, {AE_ALGO_CTRL_SET_RUN_TIME_INFO, 11, 8},
                          {AE_ALGO_CTRL_SET_LAST_RESULT, 0, 1352}};
    std::vector<uint8_t> big(4096, 0xff);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " type " << c.type);
        host_lines().clear();
        int32_t req[2] = {7, 9};
        EXPECT_EQ(ctrl_in(c.ctrl, {{c.type, c.max + 1, big.data()}, {0, sizeof req, req}}), 1);
        const std::string refused = "[ae_algo_ctrl][0] Error, item mismatch, type:" + std::to_string(c.type) +
                                    ", size:" + std::to_string(c.max + 1) + "/" + std::to_string(c.max) + "\n";
        EXPECT_EQ(host_lines_with("[ae_algo_ctrl][0] Error"), Lines{refused});
    }
    // The item after the refused one is read.
    host_lines().clear();
    int32_t req[2] = {7, 9};
    EXPECT_EQ(vsync({{0, 9, big.data()}, {0, sizeof req, req}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] req"), Lines{"[ae_algo_ctrl][Vsync][0] req:7, mag:9\n"});
    // Types the control does not list.
    host_lines().clear();
    EXPECT_EQ(vsync({{15, 4, big.data()}}), 1);
    EXPECT_EQ(onchange({{12, 4, big.data()}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              (Lines{"[ae_algo_ctrl][Vsync][0] warning, unknown ctrl item, idx:0, type:15\n",
                     "[ae_algo_ctrl][OnChange][0] warning, unknown ctrl item, idx:0, type:12\n"}));
}

TEST_F(AeV7Ctrl, NullListsAndNullDataAreEmpty) {
    ae_algo_item_group group = {3, nullptr};
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, &group, sizeof group, nullptr, 0), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ctrl]").empty());

    // An item without data reads as zeros; a short item as zeros in its tail.
    int32_t req_only = 5;
    EXPECT_EQ(vsync({{0, 8, nullptr}, {0, 4, &req_only}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] req"),
              (Lines{"[ae_algo_ctrl][Vsync][0] req:0, mag:0\n", "[ae_algo_ctrl][Vsync][0] req:5, mag:0\n"}));

    // An AI-scene record whose table pointer is null: an empty table.
    uint32_t sa[8] = {11, 4096, 0, 0, 300, 2000, 1, 0};
    host_lines().clear();
    EXPECT_EQ(vsync({{12, sizeof sa, sa}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"), Lines{"[ae_algo_ctrl][Vsync][0] sa mag:11, ev_idx:2000, ev_comp:300\n"});
}

TEST_F(AeV7Ctrl, OversizedTablesAndMissingDeviceEndTheCall) {
    uint32_t sa[8] = {11, 32769, 0, 0, 0, 0, 0, 0};
    int32_t req[2] = {7, 9};
    EXPECT_EQ(vsync({{12, sizeof sa, sa}, {0, sizeof req, req}}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][Vsync][0] error, sa table size mismatch, size:32769/32768\n"});

    std::vector<uint8_t> fa(2096, 0);
    const uint32_t fa_size = 40000;
    memcpy(fa.data() + 2064, &fa_size, sizeof fa_size);
    host_lines().clear();
    EXPECT_EQ(vsync({{13, static_cast<uint32_t>(fa.size()), fa.data()}}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][Vsync][0] error, fa table size mismatch, size:40000/32768\n"});

    void* ptrs[2] = {nullptr, nullptr};
    uint32_t modes[8] = {0, 0, 0, 0, 0, 50, 0, 0};
    host_lines().clear();
    EXPECT_EQ(onchange({{0, sizeof modes, modes}, {2, sizeof ptrs, ptrs}}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][OnChange][0] Error"),
              Lines{"[ae_algo_ctrl][OnChange][0] Error, invalid para, device:0, gain:0\n"});
    // Nothing was rebuilt.
    EXPECT_TRUE(host_lines_with("[ae_algo_ctrl][OnChange][0] updated pline").empty());
}

TEST_F(AeV7Ctrl, ExposureTableWaitsForTheDeviceAndIrisZeroTakesItsFNumber) {
    uint32_t modes[8] = {0, 0, 0, 0, 0, 50, 0, 0};
    uint32_t iris[2] = {2, 0};
    EXPECT_EQ(onchange({{0, sizeof modes, modes}}), 1);
    EXPECT_EQ(vsync({{11, sizeof iris, iris}}), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ctrl][OnChange][0] updated pline").empty());
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] iris"), Lines{"[ae_algo_ctrl][Vsync][0] iris state:2, num:0\n"});

    DeviceItem dev;
    host_lines().clear();
    EXPECT_EQ(onchange({dev.item()}), 1);
    // The host's record is fixed in place: the shortest exposure from microseconds, DCG at least 1x.
    EXPECT_EQ(dev.device.min_time_ns, 10000u);
    EXPECT_EQ(dev.device.dcg, 1024u);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][OnChange][0]"),
              (Lines{"[ae_algo_ctrl][OnChange][0] gain:1024/16384, exp_unit:10000, iso:100/100, iris:200/200, dcg:1024\n",
                     "[ae_algo_ctrl][OnChange][0] gain_cnt:2, tbl[0]:1024, tbl[1]:16384\n",
                     "[ae_algo_ctrl][OnChange][0] updated pline info, ctrl:4, flk:50, iris:200, fps:0, gain_mode:0\n"}));
    host_lines().clear();
    EXPECT_EQ(vsync({{11, sizeof iris, iris}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] iris"), Lines{"[ae_algo_ctrl][Vsync][0] iris state:2, num:200\n"});
}

// The shortest exposure from the legacy microseconds word when the record gives none: a word past
// 4,294,967 us (4.29 s) is held at the largest nanoseconds the field holds instead of wrapping to a
// short exposure; a shortest exposure of the record's own stays.
TEST_F(AeV7Ctrl, LegacyShortestExposureAtTheWordsEnd) {
    const struct { uint32_t us, ns, want; } cases[] = {
        {10, 0, 10000u},         {4294967u, 0, 4294967000u}, {4294968u, 0, UINT32_MAX},
        {UINT32_MAX, 0, UINT32_MAX}, {UINT32_MAX, 7, 7u},
    };
    for (const auto& c : cases) {
        DeviceItem dev;
        dev.device.min_exp_us = c.us;
        dev.device.min_time_ns = c.ns;
        EXPECT_EQ(onchange({dev.item()}), 1);
        EXPECT_EQ(dev.device.min_time_ns, c.want) << c.us << " us";
    }
}

TEST_F(AeV7Ctrl, CentreMeteringWindowOnA120By90GridAndTheCustomWeights) {
    uint32_t modes[8] = {0, 1, 0, 0, 0, 50, 0, 0};
    EXPECT_EQ(onchange({{0, sizeof modes, modes}}), 1);
    int32_t win[8] = {0, 119, 0, 89, 0, 0, 4000, 3000};
    host_lines().clear();
    EXPECT_EQ(vsync({{4, sizeof win, win}}), 1);
    EXPECT_EQ(host_lines_with("[check_meter_win]"),
              Lines{"[check_meter_win] zoom:3, min:5, wh:40/30, win x:39/78, y:29/58, ori x:0/119, y:0/89\n"});

    // Weights must cover the metering window exactly.
    std::vector<int32_t> weights(40 * 30, 3);
    struct {
        int32_t speed, w, h, unused;
        const int32_t* table;
    } cust = {0, 40, 30, 0, weights.data()};
    host_lines().clear();
    EXPECT_EQ(onchange({{8, sizeof cust, &cust}}), 1);
    ASSERT_EQ(host_lines_with("[ae_algo_ctrl][OnChange][0] cust weight W/H:40/30").size(), 1u);
    cust.w = 120;
    cust.h = 90;
    host_lines().clear();
    EXPECT_EQ(onchange({{8, sizeof cust, &cust}}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][OnChange][0] warning invalid cust table, weight W/H:120/90, zoom W/H:40/30\n"});

    // Whole-frame metering: the window is the AAO window.
    modes[1] = 0;
    host_lines().clear();
    EXPECT_EQ(onchange({{0, sizeof modes, modes}}), 1);
    EXPECT_EQ(host_lines_with("[check_meter_win]"),
              Lines{"[check_meter_win] zoom:3, min:5, wh:120/90, win x:0/119, y:0/89, ori x:0/119, y:0/89\n"});
}

// Window ends as far apart as a host may send them: the size wraps as unsigned arithmetic does,
// never as a signed overflow. The exports fuzzer's reproducer: fuzz/regressions/ae_exports/meter_window_far_ends.bin.
TEST_F(AeV7Ctrl, MeteringWindowOfFarApartEndsWraps) {
    int32_t win[8] = {INT32_MIN, 1684956534, 0, 89, 0, 0, 4000, 3000};
    host_lines().clear();
    EXPECT_EQ(vsync({{4, sizeof win, win}}), 1);
    EXPECT_EQ(host_lines_with("[check_meter_win]"),
              Lines{"[check_meter_win] zoom:3, min:5, wh:-462527113/90, win x:-2147483648/1684956534, y:0/89, "
                    "ori x:-2147483648/1684956534, y:0/89\n"});
    // A custom weight table against such a window: its sides are taken in 64 bits (the 32-bit
    // difference overflowed) and no table matches them.
    int32_t weights[4] = {1, 1, 1, 1};
    struct {
        int32_t speed, w, h, unused;
        const int32_t* table;
    } cust = {0, 2, 2, 0, weights};
    host_lines().clear();
    EXPECT_EQ(onchange({{8, sizeof cust, &cust}}), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][OnChange][0] warning invalid cust table, weight W/H:2/2, zoom W/H:2147483647/90\n"});
}

TEST_F(AeV7Ctrl, QueriesFillWholeRecordsAndTheHeadOfShortOnes) {
    // Information: a short item gets the head of the record; an oversized one is refused.
    std::vector<uint8_t> info(100, 0xee);
    std::vector<uint8_t> big(2000, 0xee);
    ae_algo_item items[] = {{0, 4, nullptr}, {1, static_cast<uint32_t>(info.size()), info.data()},
                            {1, static_cast<uint32_t>(big.size()), big.data()}, {5, 4, info.data()}};
    ae_algo_item_group out = {4, items};
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              (Lines{"[ae_algo_ctrl][GetInfo][0] warning, info size mismatch, size:100/1936\n",
                     "[ae_algo_ctrl][0] Error, item mismatch, type:1, size:2000/1936\n",
                     "[ae_algo_ctrl][GetInfo][0] warning, unknown ctrl item, idx:3, type:5\n"}));
    EXPECT_EQ(big, std::vector<uint8_t>(2000, 0xee));

    // EXIF: a short buffer is left as it was.
    std::vector<uint8_t> exif(28679, 0xee);
    ae_algo_item exif_item = {1, static_cast<uint32_t>(exif.size()), exif.data()};
    ae_algo_item_group exif_out = {1, &exif_item};
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &exif_out, sizeof exif_out), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][GetExif][0] warning, exif size mismatch, size:28679/28680\n"});
    EXPECT_EQ(exif, std::vector<uint8_t>(28679, 0xee));
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, &out, sizeof out, nullptr, 0), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"), Lines{"[ae_algo_ctrl][GetExif][0] Error, invalid out parameters\n"});
}

TEST_F(AeV7Ctrl, DebugStateGoesOutAndComesBack) {
    DbgDescriptor d = {0, 0, nullptr};
    // First the size to allocate.
    EXPECT_EQ(dbg_query(&d), 1);
    ASSERT_GT(d.size, 515624u);
    std::vector<uint8_t> ring(d.size);
    d.buffer = ring.data();
    host_lines().clear();
    EXPECT_EQ(dbg_query(&d), 1);
    ASSERT_EQ(host_lines_with("[ae_algo_ctrl][GetDBG][0] query data done").size(), 1u);

    // The captured state restored; a damaged image is refused before it is read.
    ae_algo_item set = {1, sizeof d, &d};
    ae_algo_item_group in = {1, &set};
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, &in, sizeof in, nullptr, 0), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][SetDBG][0] reset data done").size(), 1u);
    const uint32_t frames = 1000;
    memcpy(ring.data() + 8, &frames, sizeof frames);
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, &in, sizeof in, nullptr, 0), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][SetDBG][0] error, invalid para").size(), 1u);

    // A short summary item receives the head of the record.
    std::vector<uint8_t> summary(10, 0xee);
    ae_algo_item sum = {3, static_cast<uint32_t>(summary.size()), summary.data()};
    ae_algo_item_group sum_out = {1, &sum};
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &sum_out, sizeof sum_out), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][GetDBG][0] warning, info size mismatch, size:10/412\n"});
}

// Items that hand the host's buffers by address, cut inside the address (the exports fuzzer's
// 12-byte scene record: fuzz/regressions/ae_exports/vsync_sa_table_pointer_cut.bin): the address
// reads as absent, as though the host had left it out, never as its low bytes over zeros; what
// the item covers whole is taken as it stands.
TEST_F(AeV7Ctrl, AnAddressTheItemCutsReadsAsAbsent) {
    // Custom weights that fit the centre metering window of the 120 x 90 grid (40 x 30), so that
    // only the address decides whether they are taken.
    uint32_t modes[8] = {0, 1, 0, 0, 0, 50, 0, 0};
    int32_t win[8] = {0, 119, 0, 89, 0, 0, 4000, 3000};
    ASSERT_EQ(onchange({{0, sizeof modes, modes}}), 1);
    ASSERT_EQ(vsync({{4, sizeof win, win}}), 1);
    // The debug ring's size, which a restore descriptor names.
    DbgDescriptor ring = {0, 0, nullptr};
    ASSERT_EQ(dbg_query(&ring), 1);
    ASSERT_GT(ring.size, 0u);
    std::vector<uint8_t> ring_image(ring.size);

    uint8_t table[64];
    memset(table, 0x5a, sizeof table);
    ae_vsync_sa_item sa = {11, sizeof table, table, 300, 2000, 1};
    ae_vsync_fa_item fa;
    memset(&fa, 0, sizeof fa);
    fa.mag = 7;
    fa.table_size = sizeof table;
    fa.table = table;
    fa.ev_comp = 300;
    fa.ev_idx = 2000;
    DeviceItem dev;
    std::vector<int32_t> weights(40 * 30, 3);
    ae_runtime_weight_item weight = {0, 40, 30, 0, weights.data()};
    DbgDescriptor restore = {ring.size, 0, ring_image.data()};
    char device_line[96];
    snprintf(device_line, sizeof device_line, "[ae_algo_ctrl][OnChange][0] Error, invalid para, device:%x, gain:0\n",
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&dev.device)));
    const std::string ring_size = std::to_string(ring.size);

    // The item's size ends in the middle of the address.
    constexpr size_t kHalf = sizeof(void*) / 2;
    struct Case {
        const char* name;
        uint32_t ctrl;
        ae_algo_item item;
        int result;
        const char* head;
        Lines lines;
    };
    const Case cases[] = {
        {"scene table", AE_ALGO_CTRL_SET_VSYNC_INFO,
         {12, static_cast<uint32_t>(offsetof(ae_vsync_sa_item, table) + kHalf), &sa}, 1, "[ae_algo_ctrl][Vsync][0] sa",
         {"[ae_algo_ctrl][Vsync][0] sa mag:11, ev_idx:0, ev_comp:0\n"}},
        {"face table", AE_ALGO_CTRL_SET_VSYNC_INFO,
         {13, static_cast<uint32_t>(offsetof(ae_vsync_fa_item, table) + kHalf), &fa}, 1, "[ae_algo_ctrl][Vsync][0] fa",
         // The long log line: the text, no windows, its closing newline.
         {"[ae_algo_ctrl][Vsync][0] fa mag:7, ev_idx:0, ev_comp:0, fa_cnt:0, fd_cnt:0, fa_valid:1\n\n"}},
        {"gain table", AE_ALGO_CTRL_SET_RUN_TIME_INFO,
         {2, static_cast<uint32_t>(offsetof(ae_runtime_device_item, gains) + kHalf), dev.ptrs}, 0,
         "[ae_algo_ctrl][OnChange][0] Error", {device_line}},
        {"custom weights", AE_ALGO_CTRL_SET_RUN_TIME_INFO,
         {8, static_cast<uint32_t>(offsetof(ae_runtime_weight_item, table) + kHalf), &weight}, 1,
         "[ae_algo_ctrl][OnChange][0] cust",
         {"[ae_algo_ctrl][OnChange][0] cust weight disable, reset table, W/H:40/30, tbl:(nil)\n"}},
        {"debug restore", AE_ALGO_CTRL_DBG_INFO,
         {1, static_cast<uint32_t>(offsetof(DbgDescriptor, buffer) + kHalf), &restore}, 1, "[ae_algo_ctrl][SetDBG][0]",
         {"[ae_algo_ctrl][SetDBG][0] error, invalid para, size:" + ring_size + "/" + ring_size + ", ptr:(nil)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_lines().clear();
        EXPECT_EQ(ctrl_in(c.ctrl, {c.item}), c.result);
        EXPECT_EQ(host_lines_with(c.head), c.lines);
    }
}

}  // namespace ae_ctrl_v7_0_test
