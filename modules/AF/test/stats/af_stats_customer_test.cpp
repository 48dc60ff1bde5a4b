// The customer statistics: the block mapping of both AFO formats, the 40-byte block field, row
// starts, the record limit, a buffer shorter than its banks, and the customer hardware
// configuration against the second-generation one.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "af_stats_fixture.h"
#include "af_stats_hw.h"

using namespace af_stats_test;

namespace {

// A buffer whose every byte tells its place: byte i = (i * 7 + 3) mod 251.
std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
    return v;
}

uint32_t u32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
uint16_t u16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

af_CusStatsInput input(const af_AfoConfig& c, const void* afo) {
    af_CusStatsInput in{};
    in.config = c;
    in.afo.ptr = afo;
    return in;
}

std::unique_ptr<af_CusStatsOutput> new_output() {
    std::unique_ptr<af_CusStatsOutput> out(new af_CusStatsOutput);
    memset(out.get(), 0xEE, sizeof *out);
    return out;
}

}  // namespace

// Each record field against the block bytes it comes from, for the 48-byte format and for AFO
// version 3 (colours unscaled); a block-size field of 0 takes the format's size.
TEST(StatsCustomer, BlockMapping) {
    struct Case {
        int32_t version, field, unit;
    };
    const Case cases[] = {{2, 48, 48}, {2, 0, 48}, {2, 40, 48}, {3, 32, 32}, {3, 0, 32}};
    for (const Case& c : cases) {
        auto s = new_stats();
        s->afo_version = c.version;
        const af_AfoConfig geo = geometry(4, 2, 8, 8, c.field);
        const std::vector<uint8_t> afo = pattern(4 * 2 * c.unit);
        const af_CusStatsInput in = input(geo, afo.data());
        auto out = new_output();
        ParseCustomerAFO(s.get(), &in, out.get(), static_cast<int64_t>(afo.size()));
        SCOPED_TRACE(c.version * 100 + c.field);
        EXPECT_EQ(out->blk_num_x, 4);
        EXPECT_EQ(out->blk_num_y, 2);
        for (int32_t k = 0; k < 8; ++k) {
            const uint8_t* p = afo.data() + k * c.unit;
            const af_CustomerAfoBlock& o = out->blocks[k];
            if (c.version == 3) {
                const int32_t want[10] = {int32_t(u32(p + 12)), int32_t(u32(p + 16)), int32_t(u32(p + 20)), int32_t(u32(p + 8)),
                                          u16(p + 2), u16(p), u16(p + 4), 0, u16(p + 6), 0};
                EXPECT_EQ(0, memcmp(&o, want, sizeof want)) << k;
            } else {
                const int32_t want[10] = {int32_t(u32(p + 4)),  int32_t(u32(p + 8)),  int32_t(u32(p + 12)), int32_t(u32(p)),
                                          int32_t(u32(p + 20)), int32_t(u32(p + 16)), int32_t(u32(p + 24)), u16(p + 28),
                                          u16(p + 32),          u16(p + 30)};
                EXPECT_EQ(0, memcmp(&o, want, sizeof want)) << k;
            }
        }
        EXPECT_EQ(out->blocks[8].h0, int32_t(0xEEEEEEEE));  // nothing past the grid
    }
}

// A version-3 green word of 100 is 100 in the record; a 16 x 16 grid with a stride of 20 blocks
// puts the second row's first block (input bank 1 at 20 x 48 bytes) at record 16.
TEST(StatsCustomer, GreenUnscaledAndRowStarts) {
    auto s = new_stats();
    s->afo_version = 3;
    std::vector<uint8_t> v3(32, 0);
    v3[0] = 100;
    af_AfoConfig one = geometry(1, 1, 8, 8, 32);
    af_CusStatsInput in = input(one, v3.data());
    auto out = new_output();
    ParseCustomerAFO(s.get(), &in, out.get(), 32);
    EXPECT_EQ(out->blocks[0].g, 100);

    s->afo_version = 2;
    af_AfoConfig grid = geometry(16, 16);
    grid.afo_stride = 20;
    std::vector<uint8_t> afo(16 * 20 * 48, 0);
    for (int32_t b = 0; b < 16; ++b)
        for (int32_t k = 0; k < 16; ++k) {
            const uint32_t tag = static_cast<uint32_t>(b * 1000 + k);
            memcpy(&afo[(b * 20 + k) * 48 + 4], &tag, 4);  // H0
        }
    in = input(grid, afo.data());
    ParseCustomerAFO(s.get(), &in, out.get(), static_cast<int64_t>(afo.size()));
    for (int32_t b = 0; b < 16; ++b)
        for (int32_t k = 0; k < 16; ++k) ASSERT_EQ(out->blocks[b * 16 + k].h0, b * 1000 + k) << b << "," << k;
    EXPECT_EQ(out->blocks[256].h0, int32_t(0xEEEEEEEE));
}

// 128 x 300 blocks: the records stop at 32,768 (256 rows); a buffer of known size shorter than
// its declared banks has the banks past it skipped with a line and nothing read beyond it.
TEST(StatsCustomer, RecordLimitAndShortBuffer) {
    auto s = new_stats();
    const af_AfoConfig big = geometry(128, 300);
    const std::vector<uint8_t> afo = pattern(static_cast<size_t>(128) * 300 * 48);
    af_CusStatsInput in = input(big, afo.data());
    auto out = new_output();
    ParseCustomerAFO(s.get(), &in, out.get(), static_cast<int64_t>(afo.size()));
    EXPECT_EQ(out->blk_num_y, 300);
    const uint8_t* last = afo.data() + (255 * 128 + 127) * 48;
    EXPECT_EQ(out->blocks[AF_CUSTOMER_MAX_BLOCKS - 1].v, int32_t(u32(last)));

    // Ten banks declared, three and a half given (on the heap, so the sanitizer sees any overrun).
    const af_AfoConfig ten = geometry(16, 10);
    const size_t given = 16 * 48 * 3 + 16 * 24;
    std::unique_ptr<uint8_t[]> heap(new uint8_t[given]);
    memset(heap.get(), 0x11, given);
    in = input(ten, heap.get());
    out = new_output();
    cam3a_test::LoggerCapture::clear();
    ParseCustomerAFO(s.get(), &in, out.get(), static_cast<int64_t>(given));
    EXPECT_EQ(out->blocks[47].v, 0x11111111);
    EXPECT_EQ(out->blocks[48].v, int32_t(0xEEEEEEEE));
    EXPECT_EQ(out->blocks[159].v, int32_t(0xEEEEEEEE));
    EXPECT_TRUE(logged("[ParseCustomerAFO] bank 3 at byte 2304 beyond the buffer of 2688 bytes: skipped"));
}

namespace {

af_hwthres_View levels() {
    af_hwthres_View t{};
    t.iso_num = 4;
    for (int32_t i = 0; i < 8; ++i) {
        t.iso[i] = 100 << i;
        for (int32_t k = 0; k < 6; ++k) t.th[k][i] = 10 * (k + 1) + 8 * i;
        for (int32_t k = 0; k < 7; ++k) t.sgg[k][i] = 20 * k + 2 * i;
    }
    return t;
}

}  // namespace

// updateHwConfig_Customer and updateHwConfig for the same region, ISO and filter type: the same
// grid, thresholds, tables and SGG values, at the first-generation places; the face filter copies
// the region with its fifth word.
TEST(StatsCustomer, FirstGenerationUpdateMatchesSecond) {
    for (int32_t filter = 0; filter < 4; ++filter) {
        auto s = new_stats();
        af_hwthres_View t = levels();
        af_HwConfig initial{};
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t j = 0; j < 12; ++j) initial.filter[k][j] = 100 * (k + 1) + j;
        Stats_Init(s.get(), nullptr, &initial, &t);
        Stats_SetFilter(s.get(), filter);
        const int32_t region[5] = {300, 200, 2600, 1800, 9};
        const af_Rect area = {300, 200, 2600, 1800};
        af_HwConfig two{};
        two.wide_grid = 1;
        two.grid_mode = 3;
        Stats_UpdateHwConfig(s.get(), 350, &area, 0, &two, nullptr);
        std::unique_ptr<af_V1HwConfigOut> rec(new af_V1HwConfigOut());
        rec->body.request.wide_grid = 1;
        rec->body.request.grid_mode = 3;
        int32_t copy[5] = {-1, -1, -1, -1, -1};
        updateHwConfig_Customer(s.get(), 350, region, 0, rec.get(), copy);
        const af_V1HwRequest& q = rec->body.request;
        SCOPED_TRACE(filter);
        EXPECT_EQ(q.blk_num_x, two.blk_num_x);
        EXPECT_EQ(q.blk_num_y, two.blk_num_y);
        EXPECT_EQ(q.blk_sz_x, two.blk_sz_x);
        EXPECT_EQ(q.blk_sz_y, two.blk_sz_y);
        EXPECT_EQ(q.blk_num_x, 32);  // wide grid in grid mode 3
        EXPECT_EQ(0, memcmp(q.region, two.region, sizeof q.region));
        EXPECT_EQ(q.region_word, 9);
        EXPECT_EQ(0, memcmp(q.filter, two.filter, sizeof q.filter));
        const int32_t th2[4] = {two.th_h0, two.th_h1, two.th_h2, two.th_v};
        EXPECT_EQ(0, memcmp(q.th, th2, sizeof th2));
        EXPECT_NE(q.th[0], 0);
        EXPECT_EQ(0, memcmp(q.sgg, two.sgg, sizeof q.sgg));
        EXPECT_EQ(q.ctrl_332, 1);
        EXPECT_EQ(q.ctrl_340, 3);
        EXPECT_EQ(q.ctrl_336, 7);
        EXPECT_EQ(q.apply, 1);
        if (filter == 3) {
            const int32_t want[5] = {300, 200, 2600, 1800, 9};
            EXPECT_EQ(0, memcmp(copy, want, sizeof want));
        } else {
            EXPECT_EQ(copy[0], -1);
        }
    }
}

// The customer init takes the built-in thresholds (a copy the calibration may write), the scaling
// and the request tables; the customer's thresholds go to the record; a missing pointer gives 7.
TEST(StatsCustomer, InitAndCustomerThresholds) {
    auto s = new_stats();
    std::unique_ptr<af_V1HwConfigOut> rec(new af_V1HwConfigOut());
    af_V1HwRequest& q = rec->body.request;
    q.coord_w = 1000;
    q.coord_h = 750;
    q.image_w = 4000;
    q.image_h = 3000;
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t j = 0; j < 12; ++j) q.filter[k][j] = 100 * (k + 1) + j;
    Stats_InitCustomerHwConfig(s.get(), nullptr, rec.get());
    EXPECT_EQ(s->hw.hwthres, &s->own_hwthres);
    EXPECT_EQ(0, memcmp(s->hw.hwthres, &kStatsBuiltinHwThres, sizeof kStatsBuiltinHwThres));
    EXPECT_EQ(s->hw.tables[0][0], 100);
    EXPECT_EQ(s->hw.tables[2][0], 200);
    EXPECT_EQ(s->hw.tables[4][0], 300);
    EXPECT_EQ(s->hw.tables[1][0], 400);
    EXPECT_EQ(s->hw.tables[3][0], kStatsTableT3[0]);
    // A 250 x 250 region in coordinates is 1,000 x 1,000 image pixels: 16 blocks of 62.
    Stats_SetFilter(s.get(), 1);
    const int32_t region[5] = {100, 100, 250, 250, 0};
    updateHwConfig_Customer(s.get(), 100, region, 0, rec.get(), nullptr);
    EXPECT_EQ(q.blk_sz_x, 62);
    EXPECT_EQ(q.th[0], kStatsBuiltinHwThres.th[kStatsThPrvH0][0]);

    af_CusHwConfig c{};
    c.config_frame = 42;
    c.sat_r = 1;
    c.sat_g = 2;
    c.sat_b = 3;
    c.th_h0 = 17;
    c.th_v = 19;
    EXPECT_EQ(updateCustomerHwConfig(s.get(), &c, rec.get()), 0);
    EXPECT_EQ(q.coord_w, 1000);
    EXPECT_EQ(q.coord_h, 750);
    EXPECT_EQ(q.th[0], 17);
    EXPECT_EQ(q.th[3], 19);
    EXPECT_EQ(q.sat_threshold, 2);
    EXPECT_EQ(q.word_468, 3);
    EXPECT_EQ(q.word_472, 1);
    EXPECT_EQ(q.frame_number, 42);
    cam3a_test::LoggerCapture::clear();
    EXPECT_EQ(updateCustomerHwConfig(s.get(), nullptr, rec.get()), 7);
    EXPECT_EQ(updateCustomerHwConfig(s.get(), &c, nullptr), 7);
    EXPECT_TRUE(logged("hw input is null pointer"));
}
