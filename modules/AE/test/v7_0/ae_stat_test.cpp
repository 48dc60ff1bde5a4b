#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_main_v7_0.h"
#include "ae_stat_v7_0.h"

namespace ae_stat_test {

namespace {

constexpr uint32_t kY = AE_AAO_PLANE_Y;
constexpr uint32_t kL = AE_AAO_PLANE_L;

ae_meter_window window(int32_t x_lo, int32_t x_hi, int32_t y_lo, int32_t y_hi) { return {x_lo, x_hi, y_lo, y_hi}; }

// The main check of a frame with the VSYNC request number and magic key.
int32_t ready_at(MeterInstance& inst, const ae_stat_desc& desc, int32_t req, int32_t key) {
    inst.d->req_num = req;
    inst.s().common.mag_num = key;
    return is_stat_ready_v7_0(inst.d, &desc);
}

}  // namespace

// A buffer is used only when the whole layout is there and its grid is 1..128 blocks per side; a
// buffer longer than the layout is used with a warning.
TEST(StatReady, RefusesBuffersItCannotRead) {
    struct Case {
        const char* name;
        uint32_t size;
        uint32_t w, h;
        bool null_data;
        int32_t want;
        const char* line;
    } cases[] = {
        {"null data", AE_STAT_BUFFER_SIZE, 8, 8, true, 0, "[is_stat_ready_v7_0] error, invalid null stat\n"},
        {"one byte short", AE_STAT_BUFFER_SIZE - 1, 8, 8, false, 0,
         "[is_stat_ready_v7_0] error, stat too small, size:1500167/1500168\n"},
        {"empty grid", AE_STAT_BUFFER_SIZE, 0, 8, false, 0, "[is_stat_ready_v7_0] error, invalid stat grid, w/h:0/8\n"},
        {"grid too wide", AE_STAT_BUFFER_SIZE, 129, 8, false, 0,
         "[is_stat_ready_v7_0] error, invalid stat grid, w/h:129/8\n"},
        {"longer than the layout", AE_STAT_BUFFER_SIZE + 1, 128, 128, false, 1,
         "[is_stat_ready_v7_0] warning, invalid stat size:1500169/1500168\n"},
    };
    for (const auto& c : cases) {
        MeterInstance inst;
        StatBuffer buf(c.w, c.h);
        // A longer buffer is read only within the layout: the vector holds the layout exactly.
        ae_stat_desc desc = buf.desc(c.size);
        if (c.null_data) desc.data = nullptr;
        std::string& log = capture_log(0);
        EXPECT_EQ(is_stat_ready_v7_0(inst.d, &desc), c.want) << c.name;
        EXPECT_EQ(log.substr(0, strlen(c.line)), c.line) << c.name;
        EXPECT_EQ(is_main_ready_v7_0(inst.d, &desc), c.want) << c.name;
    }
    MeterInstance inst;
    std::string& log = capture_log(0);
    EXPECT_EQ(is_stat_ready_v7_0(inst.d, nullptr), 0);
    EXPECT_EQ(is_main_ready_v7_0(inst.d, nullptr), 0);
    EXPECT_EQ(log, "[is_stat_ready_v7_0] error, invalid null stat\n[is_main_ready_v7_0] error, invalid null stat\n");
}

// The delay counts the keys skipped since the last statistics, unless the request is at most 100
// ahead of the key; a request older than its statistics is refused.
TEST(StatReady, FrameKeyGaps) {
    MeterInstance inst;
    StatBuffer buf(8, 8);
    ae_stat_desc desc = buf.desc();
    ae_v7_0_common_state& c = inst.s().common;
    std::string& log = capture_log(AE_LOG_INFO);

    EXPECT_EQ(ready_at(inst, desc, 110, 10), 1);
    EXPECT_EQ(c.delay, 0);
    EXPECT_EQ(log.find("delay:"), std::string::npos);

    log.clear();
    EXPECT_EQ(ready_at(inst, desc, 170, 20), 1);
    EXPECT_EQ(c.delay, 9);  // keys 11 to 19 never arrived
    EXPECT_NE(log.find("[is_stat_ready_v7_0][0] delay:9, req:170, mag:20/10\n"), std::string::npos);

    log.clear();
    EXPECT_EQ(ready_at(inst, desc, 5, 21), 0);
    EXPECT_EQ(log, "[is_stat_ready_v7_0] error, invalid frame, req:5, key:21\n");
}

// The first frame is taken as the checked pair; a later frame newer in both request and key
// replaces it; one that is not is a skip frame that clears the calculation flag.
TEST(StatReady, CheckedFrameBookkeeping) {
    MeterInstance inst;
    StatBuffer buf(8, 8);
    ae_stat_desc desc = buf.desc();
    ae_v7_0_common_state& c = inst.s().common;
    std::string& log = capture_log(AE_LOG_INFO);

    ASSERT_EQ(ready_at(inst, desc, 3, 2), 1);
    EXPECT_EQ(c.stat_key, 2);
    EXPECT_EQ(c.stat_req, 3);
    EXPECT_NE(log.find("[is_stat_ready_v7_0] initial frame, req:3, mag:2, key:-2147483648\n"), std::string::npos);

    ASSERT_EQ(ready_at(inst, desc, 4, 3), 1);
    EXPECT_EQ(c.stat_key, 3);
    EXPECT_NE(log.find("[is_stat_ready_v7_0] check frame, req:4, mag:3, req_ori:3, key:2, delay:0\n"),
              std::string::npos);

    inst.s().metering.check.calc = 1;
    ASSERT_EQ(ready_at(inst, desc, 5, 3), 1);  // the same statistics again
    EXPECT_EQ(c.stat_key, 3);
    EXPECT_EQ(c.stat_req, 5);
    EXPECT_EQ(inst.s().metering.check.calc, 0);
    EXPECT_NE(log.find("[is_stat_ready_v7_0] skip frame, req:5/4, key:3/3, cal:1\n"), std::string::npos);
}

// A histogram count of 0 is reported and marks the histograms invalid; the GET_PARA_INFO check
// reports it too but leaves the flag alone.
TEST(StatReady, ZeroHistogramCount) {
    MeterInstance inst;
    StatBuffer buf(8, 8);
    StatBuffer::put(buf.hist() + AE_HIST_COUNTS + 4 * 7, 0);  // g of the second set
    ae_stat_desc desc = buf.desc();
    std::string& log = capture_log(0);
    inst.s().metering.check.hist_valid = 1;
    ASSERT_EQ(is_main_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(inst.s().metering.check.hist_valid, 1);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(inst.s().metering.check.hist_valid, 0);
    EXPECT_EQ(inst.s().metering.check.hist_cnt[7], 0u);
    EXPECT_EQ(inst.s().metering.check.hist_cnt[0], 1000u);
    const std::string line = "warning, hist data with zero, r=1000/1000, g=1000/0, b=1000/1000, mix=1000/1000, "
                             "y=1000/1000, cen_y=1000/1000\n";
    EXPECT_EQ(log, "[is_main_ready_v7_0] " + line + "[is_stat_ready_v7_0] " + line);
}

// A metering map whose size differs from the grid is disabled for the frame, in the instance's
// copy: the host's buffer is not written.
TEST(StatReady, MismatchedMapDisabledInCopy) {
    MeterInstance inst;
    StatBuffer buf(8, 8);
    buf.set_map(16, 8, 1);
    ae_stat_desc desc = buf.desc();
    std::string& log = capture_log(0);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(log, "[is_stat_ready_v7_0] warning, invalid map w/h:16/8, stat w/h:8/8, en:1\n");
    const ae_stat_regions& r = inst.s().stat_links.main;
    EXPECT_EQ(r.map[AE_MAP_ENABLE], 0);
    EXPECT_EQ(buf.map()[AE_MAP_ENABLE], 1);
    EXPECT_EQ(r.aao, buf.aao());
    EXPECT_EQ(r.ext[0], buf.bytes.data() + AE_STAT_EXT0_OFFSET);
    EXPECT_EQ(r.ext[1], buf.raw());
    EXPECT_EQ(inst.s().links.aao_stat, buf.aao());

    // A matching map is used in place.
    buf.set_map(8, 8, 1);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(inst.s().stat_links.main.map, buf.map());
}

// Under EV-compensation restore the checks hand out copies, so the restore never rewrites the
// host's statistics.
TEST(StatReady, CopiesUnderEvCompensationRestore) {
    MeterInstance inst;
    inst.t().flowft.evc.en = 1;
    inst.s().common.evc.ev_comp_stat = 500;
    inst.s().face.fd_num = 1;
    StatBuffer buf(8, 8);
    buf.plane(kY, 1, 1, 1234);
    ae_stat_desc desc = buf.desc();
    std::string& log = capture_log(AE_LOG_INFO);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);
    ASSERT_EQ(is_face_ready_v7_0(inst.d, &desc), 1);
    const ae_stat_regions& r = inst.s().stat_links.main;
    EXPECT_EQ(r.aao, inst.s().stat_links.main_copy.aao);
    EXPECT_EQ(r.hist, inst.s().stat_links.main_copy.hist);
    EXPECT_EQ(r.map, inst.s().stat_links.main_copy.map);
    EXPECT_EQ(StatBuffer::get(r.aao + kY + 4 * 9), 1234u);
    EXPECT_EQ(inst.s().metering.fd.regions.aao, inst.s().stat_links.face_copy.aao);
    EXPECT_NE(log.find("[is_stat_ready_v7_0] backup stat for evc restore\n"), std::string::npos);
    EXPECT_NE(log.find("[is_face_ready_v7_0] backup stat for evc restore\n"), std::string::npos);
}

// The face, AI-face and AI-scene checks always let the frame go on; without faces or without a
// usable buffer their statistics are cleared.
TEST(StatReady, SideStatistics) {
    MeterInstance inst;
    StatBuffer buf(8, 8);
    ae_stat_desc desc = buf.desc();
    ae_stat_desc small = buf.desc(1000);
    std::string& log = capture_log(0);

    inst.s().metering.fd.regions.aao = buf.aao();
    EXPECT_EQ(is_face_ready_v7_0(inst.d, &desc), 1);  // no face: nothing to match
    EXPECT_EQ(inst.s().metering.fd.regions.aao, nullptr);
    EXPECT_EQ(log, "");

    inst.s().face.fd_num = 2;
    inst.s().aifa.fa_mag = 77;
    inst.s().aisa.sa_mag = 88;
    EXPECT_EQ(is_face_ready_v7_0(inst.d, nullptr), 1);
    EXPECT_EQ(is_aifa_ready_v7_0(inst.d, nullptr), 1);
    EXPECT_EQ(is_aisa_ready_v7_0(inst.d, nullptr), 1);
    EXPECT_EQ(log,
              "[is_face_ready_v7_0] warning, no match face aa, fd_num:2\n"
              "[is_aifa_ready_v7_0] warning, no match aifa aao, mag:77, fd_num:2\n"
              "[is_aisa_ready_v7_0] warning, no match aisa aao, mag:88\n");

    log.clear();
    EXPECT_EQ(is_face_ready_v7_0(inst.d, &small), 1);
    EXPECT_EQ(inst.s().metering.fd.regions.aao, nullptr);
    EXPECT_EQ(log, "[is_face_ready_v7_0] error, stat too small, size:1000/1500168\n");

    EXPECT_EQ(is_face_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(is_aifa_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(is_aisa_ready_v7_0(inst.d, &desc), 1);
    EXPECT_EQ(inst.s().metering.fd.regions.hist, buf.hist());
    EXPECT_EQ(inst.s().metering.aifa.regions.map, buf.map());
    EXPECT_EQ(inst.s().stat_links.aisa.aao, buf.aao());
}

// Gaussian weights: 64 x 64 = 4096 at the window's centre, mirrored sides, 0 outside; rebuilt only
// while the update flag is set; a window beyond the grid is held to it.
TEST(Weighting, GaussianOverTheWindow) {
    StatBuffer buf(16, 8);
    auto table = std::make_unique<ae_weighting_table>();
    capture_log(0);

    table->update = 1;
    ae_meter_window one = window(3, 3, 2, 2);
    get_weighting_table_v7_0(table.get(), &one, buf.aao());
    EXPECT_EQ(table->update, 0u);
    EXPECT_EQ(table->weight[2 * 16 + 3], 4096u);
    uint64_t sum = 0;
    for (uint32_t w : table->weight) sum += w;
    EXPECT_EQ(sum, 4096u);

    // Five columns: floor(64 exp(-d^2 / 4.5)) = 26, 51, 64, 51, 26; one row: 64.
    table->update = 1;
    ae_meter_window row = window(5, 9, 0, 0);
    get_weighting_table_v7_0(table.get(), &row, buf.aao());
    const uint32_t want[] = {26 * 64, 51 * 64, 64 * 64, 51 * 64, 26 * 64};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table->weight[5 + i], want[i]) << i;
    EXPECT_EQ(table->weight[4], 0u);
    EXPECT_EQ(table->weight[10], 0u);
    EXPECT_EQ(table->weight[2 * 16 + 3], 0u);

    // Without the flag the table stays.
    ae_meter_window other = window(0, 0, 0, 0);
    get_weighting_table_v7_0(table.get(), &other, buf.aao());
    EXPECT_EQ(table->weight[7], 4096u);

    // Columns 14 and 15 remain of 14..20; rows 6 and 7 of 6..30.
    table->update = 1;
    ae_meter_window beyond = window(14, 20, 6, 30);
    get_weighting_table_v7_0(table.get(), &beyond, buf.aao());
    EXPECT_EQ(table->weight[6 * 16 + 14], 64u * 64u);
    EXPECT_EQ(table->weight[7 * 16 + 15], 64u * 64u);
    EXPECT_EQ(table->weight[5 * 16 + 15], 0u);

    // Nothing of the window inside the grid: no weights, and the error line.
    std::string& log = capture_log(0);
    table->update = 1;
    ae_meter_window outside = window(20, 25, 0, 1);
    get_weighting_table_v7_0(table.get(), &outside, buf.aao());
    sum = 0;
    for (uint32_t w : table->weight) sum += w;
    EXPECT_EQ(sum, 0u);
    EXPECT_NE(log.find("[get_gau_table] error, invalid parameter, table:"), std::string::npos);
    EXPECT_NE(log.find(", offset x/y:20/0, w/h:6/2\n"), std::string::npos);
}

// Weighted and plain means round to nearest; a saturated block is counted with its second-plane
// value; an enabled map skips its zero blocks; the window is held to the grid.
TEST(MeteringStatistics, WeightedAndPlainMeans) {
    StatBuffer buf(4, 2);
    auto table = std::make_unique<ae_weighting_table>();
    auto result = std::make_unique<ae_stat_calc_result>();
    // Row 0: Y 100, 200, 300, 5000 (saturates at 4095); row 1 outside the window.
    const uint32_t ys[] = {100, 200, 300, 5000};
    const uint32_t ls[] = {10, 20, 5000, 30};  // L x16: 160, 320, 65535 (held), 480
    for (uint32_t x = 0; x < 4; ++x) {
        buf.plane(kY, x, 0, ys[x]);
        buf.plane(kL, x, 0, ls[x]);
        table->weight[x] = x + 1;  // weights 1, 2, 3, 4
    }
    buf.plane(kY, 0, 1, 4000);
    capture_log(0);
    ae_meter_window win = window(0, 7, 0, 0);
    get_stat_calc_7_0(result.get(), &win, table.get(), buf.aao(), nullptr, 2000);
    // Y: (100 + 400 + 900 + 16380 + 5) / 10 = 1778; plain (100 + 200 + 300 + 4095 + 2) / 4 = 1174.
    EXPECT_EQ(result->cwv_y, 1778u);
    EXPECT_EQ(result->avg_y, 1174u);
    // L: (160 + 640 + 196605 + 1920 + 5) / 10 = 19933; plain (160 + 320 + 65535 + 480 + 2) / 4 = 16624.
    EXPECT_EQ(result->cwv_l, 19933u);
    EXPECT_EQ(result->cwv_l_hdr, 39866u);
    EXPECT_EQ(result->avg_l, 16624u);
    EXPECT_EQ(result->avg_l_hdr, 33248u);
    EXPECT_EQ(result->cwv_l_max, 19933u);
    EXPECT_EQ(result->sat_cnt, 1u);
    EXPECT_EQ(result->sat_l_sum, 480u);
    EXPECT_EQ(result->blocks, 4u);
    EXPECT_EQ(result->hist_y[25], 1u);      // 100 >> 2
    EXPECT_EQ(result->hist_y[1023], 1u);    // 4095 >> 2
    EXPECT_EQ(result->hist_l[1023], 1u);    // 65535 >> 6
    EXPECT_EQ(result->hist_l[2], 1u);       // 160 >> 6

    // The map skips blocks 1 and 2.
    buf.set_map(4, 2, 1);
    buf.map()[AE_MAP_BLOCKS + 0] = 1;
    buf.map()[AE_MAP_BLOCKS + 3] = 1;
    std::string& log = capture_log(AE_LOG_INFO);
    get_stat_calc_7_0(result.get(), &win, table.get(), buf.aao(), buf.map(), 1000);
    EXPECT_EQ(result->blocks, 2u);
    EXPECT_EQ(result->cwv_y, (100u + 4 * 4095u + 2) / 5);
    EXPECT_EQ(result->hist_y[25], 1u);
    EXPECT_EQ(result->hist_y[50], 0u);  // the histograms start empty
    EXPECT_EQ(log, "[get_stat_calc_7_0] cwv_y:3296/416/416/416, avg_y:2098/320/320, map_mode:1, map_skip:2, "
                   "hdr_rto:1000/1000\n");
}

// Average metering replaces the weighted values by the plain ones.
TEST(MeteringStatistics, AverageMeteringMode) {
    MeterInstance inst;
    auto result = std::make_unique<ae_stat_calc_result>();
    result->cwv_y = 1;
    result->cwv_l = 2;
    result->cwv_l_hdr = 3;
    result->cwv_l_max = 2;
    result->avg_y = 10;
    result->avg_l = 70000;
    result->avg_l_hdr = 30;
    capture_log(0);
    check_meter_stat_v7_0(inst.d, result.get());
    EXPECT_EQ(result->cwv_y, 1u);
    inst.s().metering.in.avg_meter[1] = 1;
    check_meter_stat_v7_0(inst.d, result.get());
    EXPECT_EQ(result->cwv_y, 10u);
    EXPECT_EQ(result->cwv_l, 70000u);
    EXPECT_EQ(result->cwv_l_hdr, 30u);
    EXPECT_EQ(result->cwv_l_max, 65535u);
}

// Bins of 8 x 8 blocks: colour sums weighted by the pre-gains, means of 64 blocks, 4095 for a sum
// beyond 0x3ffff; all-zero pre-gains are replaced by 820/512/1290.
TEST(BinnedStatistics, MeansPerBin) {
    StatBuffer buf(16, 8);
    auto bin = std::make_unique<ae_bin_stat>();
    buf.fill(AE_AAO_PLANE_R, 100);
    buf.fill(AE_AAO_PLANE_G, 200);
    buf.fill(AE_AAO_PLANE_B, 300);
    buf.fill(kY, 1000);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 8; x < 16; ++x) buf.plane(kY, x, y, 5000);  // second bin: 64 x 5000 > 0x3ffff
    }
    std::string& log = capture_log(AE_LOG_INFO);
    calc_binning_map_idx(&bin->map, buf.aao());
    EXPECT_EQ(bin->map.bin_w, 2);
    EXPECT_EQ(bin->map.bin_h, 1);
    EXPECT_EQ(bin->map.idx[7 * 16 + 9], 1);
    EXPECT_EQ(log, "[calc_binning_map_idx] re-calc binning_map_idx , org aao w/h:0/0, org aao w/h:16/8\n");

    const uint32_t gains[3] = {1024, 512, 256};
    get_bin_calc_v7_0(bin.get(), buf.aao(), gains);
    EXPECT_EQ(bin->r[0], 200u);
    EXPECT_EQ(bin->g[0], 200u);
    EXPECT_EQ(bin->b[0], 150u);
    EXPECT_EQ(bin->y[0], 1000u);
    EXPECT_EQ(bin->y[1], 4095u);
    EXPECT_EQ(bin->avg_y, 3000u);

    log = capture_log(0);
    const uint32_t none[3] = {0, 512, 0};
    get_bin_calc_v7_0(bin.get(), buf.aao(), none);
    EXPECT_EQ(bin->r[0], 100u * 820 / 512);
    EXPECT_EQ(bin->b[0], 300u * 1290 / 512);
    EXPECT_EQ(captured_log(), "[get_bin_calc_v7_0] awb pregain error, replace to R/G/B =820/512/1290 \n");
}

namespace {

uint32_t word(const uint8_t* aao, uint32_t plane, uint32_t i) { return StatBuffer::get(aao + plane + 4 * i); }

// The window statistics as a plain block-by-block loop: the meaning the metering kernel keeps.
void reference_stat_calc(ae_stat_calc_result* r, const ae_meter_window& in, const uint32_t* weight,
                         const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio) {
    const uint32_t w = aao[AE_AAO_GRID_W], h = aao[AE_AAO_GRID_H];
    const int32_t x_lo = in.x_lo < 0 ? 0 : in.x_lo, y_lo = in.y_lo < 0 ? 0 : in.y_lo;
    const int32_t x_hi = in.x_hi > int32_t(w) - 1 ? int32_t(w) - 1 : in.x_hi;
    const int32_t y_hi = in.y_hi > int32_t(h) - 1 ? int32_t(h) - 1 : in.y_hi;
    const bool map_on = map && map[AE_MAP_ENABLE];
    memset(r->hist_y, 0, sizeof r->hist_y);
    memset(r->hist_l, 0, sizeof r->hist_l);
    uint64_t sum_w = 0, sum_y = 0, sum_l = 0, tot_y = 0, tot_l = 0, sat_l = 0;
    uint32_t blocks = 0, sat = 0;
    for (int32_t y = y_lo; y <= y_hi; ++y) {
        for (int32_t x = x_lo; x <= x_hi; ++x) {
            const uint32_t i = uint32_t(y) * w + uint32_t(x);
            if (map_on && map[AE_MAP_BLOCKS + i] == 0) continue;
            const uint32_t vy = std::min(word(aao, kY, i), 4095u);
            const uint32_t vl = uint32_t(std::min<uint64_t>(uint64_t(word(aao, kL, i)) * 16, 65535));
            sum_w += weight[i];
            sum_y += uint64_t(weight[i]) * vy;
            sum_l += uint64_t(weight[i]) * vl;
            tot_y += vy;
            tot_l += vl;
            ++blocks;
            if (vy == 4095) {
                ++sat;
                sat_l += vl;
            }
            ++r->hist_y[vy >> 2];
            ++r->hist_l[vl >> 6];
        }
    }
    const uint64_t wd = sum_w ? sum_w : 1, n = blocks ? blocks : 1;
    r->cwv_y = uint32_t((sum_y + sum_w / 2) / wd);
    r->cwv_l = uint32_t((sum_l + sum_w / 2) / wd);
    r->cwv_l_hdr = uint32_t((uint64_t(hdr_ratio) * r->cwv_l + 500) / 1000);
    r->avg_y = uint32_t((tot_y + n / 2) / n);
    r->avg_l = uint32_t((tot_l + n / 2) / n);
    r->avg_l_hdr = uint32_t((uint64_t(hdr_ratio) * r->avg_l + 500) / 1000);
    r->cwv_l_max = std::min(r->cwv_l, 65535u);
    r->sat_l_sum = sat_l;
    r->sat_cnt = sat;
    r->blocks = r->blocks2 = blocks;
}

// The binned statistics as a plain loop over the map.
void reference_bin_calc(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* gain) {
    const uint32_t blocks = uint32_t(aao[AE_AAO_GRID_W]) * aao[AE_AAO_GRID_H];
    std::vector<uint64_t> sum(5 * AE_BIN_MAX, 0);
    uint64_t tot_y = 0, tot_l = 0;
    const uint32_t planes[5] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, kY, kL};
    for (uint32_t b = 0; b < blocks; ++b) {
        const uint32_t k = std::min(uint32_t(bin->map.idx[b]), AE_BIN_MAX - 1);
        for (uint32_t p = 0; p < 5; ++p) {
            const uint64_t v = word(aao, planes[p], b);
            sum[p * AE_BIN_MAX + k] += p < 3 ? gain[p] * v / 512 : v;
        }
        tot_y += word(aao, kY, b);
        tot_l += word(aao, kL, b);
    }
    uint32_t* out[5] = {bin->r, bin->g, bin->b, bin->y, bin->l};
    for (uint32_t p = 0; p < 5; ++p) {
        for (uint32_t k = 0; k < AE_BIN_MAX; ++k) {
            const uint64_t v = sum[p * AE_BIN_MAX + k];
            out[p][k] = v > 0x3ffff ? 4095u : uint32_t(v / 64);
        }
    }
    const uint64_t n = blocks ? blocks : 1;
    bin->avg_y = uint32_t(std::min<uint64_t>(tot_y / n, 4095));
    bin->avg_l = uint32_t(std::min<uint64_t>(tot_l / n, 4095));
}

uint32_t next(std::mt19937& rng) { return static_cast<uint32_t>(rng()); }

// A block word: mostly the ISP's range, sometimes at the limits the kernels clamp or wrap at.
uint32_t random_word(std::mt19937& rng, uint32_t typical) {
    switch (next(rng) % 8) {
        case 0: return next(rng);                 // anything a host may send
        case 1: return 4095 + next(rng) % 3 - 1;  // around the saturation of Y and of L x 16
        case 2: return 0;
        default: return next(rng) % typical;
    }
}

}  // namespace

// The metering kernels give the statistics of the plain block-by-block loops, to the bit, on
// grids of every width and every height from 1 to 128, random block words, weights, maps and
// windows (partly outside the grid), and on a map whose bins are not the grid's. The windows'
// histograms are counted both ways: up to 2,048 blocks straight into the result, beyond through
// the interleaved partial histograms (which a small window must leave zero for the next).
TEST(MeteringStatistics, KernelsMatchThePlainLoops) {
    std::mt19937 rng(20261214);
    std::vector<std::pair<uint32_t, uint32_t>> grids = {{1, 1}, {128, 128}, {120, 90}, {32, 24}};
    for (uint32_t side = 1; side <= AE_AAO_GRID_MAX; ++side) {
        grids.push_back({side, 1 + next(rng) % AE_AAO_GRID_MAX});
        grids.push_back({1 + next(rng) % AE_AAO_GRID_MAX, side});
    }
    auto table = std::make_unique<ae_weighting_table>();
    auto got = std::make_unique<ae_stat_calc_result>();
    auto want = std::make_unique<ae_stat_calc_result>();
    auto bin = std::make_unique<ae_bin_stat>();
    auto ref = std::make_unique<ae_bin_stat>();
    capture_log(0);
    for (const auto& g : grids) {
        const uint32_t w = g.first, h = g.second;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        StatBuffer buf(w, h);
        const uint32_t planes[5] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, kY, kL};
        for (uint32_t i = 0; i < w * h; ++i) {
            for (uint32_t p : planes) StatBuffer::put(buf.aao() + p + 4 * i, random_word(rng, p == kL ? 400 : 5000));
            table->weight[i] = next(rng) % 4 == 0 ? next(rng) : next(rng) % 4097;
            buf.map()[AE_MAP_BLOCKS + i] = static_cast<uint8_t>(next(rng) % 3 == 0 ? 0 : next(rng));
        }
        buf.set_map(int32_t(w), int32_t(h), static_cast<uint8_t>(next(rng) % 2));
        const int32_t x0 = int32_t(next(rng) % (w + 2)) - 1, y0 = int32_t(next(rng) % (h + 2)) - 1;
        const ae_meter_window win = window(x0, x0 + int32_t(next(rng) % (w + 1)), y0, y0 + int32_t(next(rng) % (h + 1)));
        const uint32_t hdr_ratio = 1000 + next(rng) % 4000;
        // The vector form of the kernels where the build has one, and their plain loops.
        const auto check_stat = [&](const char* what) {
            for (bool plain : {false, true}) {
                ae_stat_plain_kernels = plain;
                memset(got.get(), 0xa5, sizeof *got);
                memset(want.get(), 0xa5, sizeof *want);
                get_stat_calc_7_0(got.get(), &win, table.get(), buf.aao(), buf.map(), hdr_ratio);
                reference_stat_calc(want.get(), win, table->weight, buf.aao(), buf.map(), hdr_ratio);
                EXPECT_EQ(memcmp(got.get(), want.get(), sizeof *got), 0)
                    << what << (plain ? ", plain loops" : "") << ": cwv_y " << got->cwv_y << "/" << want->cwv_y
                    << ", cwv_l " << got->cwv_l << "/" << want->cwv_l;
            }
            ae_stat_plain_kernels = false;
        };
        check_stat("any weights");

        // Weights small enough for 32-bit weighted row sums, up to the largest such weight, and
        // sometimes one row holding the first weight beyond it.
        for (uint32_t i = 0; i < w * h; ++i) table->weight[i] = next(rng) % 3 == 0 ? 8191 : next(rng) % 8192;
        if (next(rng) % 2) table->weight[(next(rng) % h) * w + next(rng) % w] = 8192;
        check_stat("small weights");

        // Y below 4095 and L below 4096, the words of most blocks of a scene, with now and then a
        // word of one block at or beyond those limits (or one a 16-bit lane cannot hold) in a row.
        {
            static const uint32_t kEdgeY[] = {4094, 4095, 4096, 0x7fff, 0x8000, 0xffff, 0x10000, 0x7fffffff,
                                              0x80000000, 0xffff0000, 0xffff8000, 0xffffffff};
            static const uint32_t kEdgeL[] = {4095, 4096, 0x7fff, 0x8000, 0xffff, 0x10000, 0x80000000, 0xffffffff};
            std::vector<uint8_t> saved_y(buf.aao() + kY, buf.aao() + kY + 4 * w * h);
            std::vector<uint8_t> saved_l(buf.aao() + kL, buf.aao() + kL + 4 * w * h);
            // Any such words, or bright ones (the largest sums a row can reach).
            const uint32_t floor = next(rng) % 2 ? 3500 : 0;
            for (uint32_t i = 0; i < w * h; ++i) {
                const uint32_t r = next(rng);
                StatBuffer::put(buf.aao() + kY + 4 * i, r % 8 == 0 ? 4094 : floor + r % (4095 - floor));
                StatBuffer::put(buf.aao() + kL + 4 * i, r % 8 == 1 ? 4095 : floor + next(rng) % (4096 - floor));
            }
            for (uint32_t y = 0; y < h; ++y) {
                if (next(rng) % 3 != 0) continue;
                const uint32_t i = y * w + next(rng) % w;
                if (next(rng) % 2) {
                    StatBuffer::put(buf.aao() + kY + 4 * i, kEdgeY[next(rng) % (sizeof kEdgeY / sizeof kEdgeY[0])]);
                } else {
                    StatBuffer::put(buf.aao() + kL + 4 * i, kEdgeL[next(rng) % (sizeof kEdgeL / sizeof kEdgeL[0])]);
                }
            }
            check_stat("words in range, small weights");
            for (uint32_t i = 0; i < w * h; ++i) table->weight[i] = next(rng) % 8 == 0 ? 0 : next(rng) % 4097;
            check_stat("words in range, Gaussian-sized weights");
            std::copy(saved_y.begin(), saved_y.end(), buf.aao() + kY);
            std::copy(saved_l.begin(), saved_l.end(), buf.aao() + kL);
        }

        const uint32_t gains[3] = {1 + next(rng) % 2048, next(rng) % 2 ? next(rng) | 1u : 512u, 1 + next(rng) % 2048};
        memset(bin.get(), 0, sizeof *bin);
        calc_binning_map_idx(&bin->map, buf.aao());
        memcpy(ref.get(), bin.get(), sizeof *ref);
        get_bin_calc_v7_0(bin.get(), buf.aao(), gains);
        reference_bin_calc(ref.get(), buf.aao(), gains);
        EXPECT_EQ(memcmp(bin.get(), ref.get(), sizeof *bin), 0) << "bin avg_y " << bin->avg_y << "/" << ref->avg_y;

        // A map that is not the grid's (its bins anywhere, some beyond the last bin).
        bin->map.aao_w = int32_t(w) + 1;
        for (uint32_t i = 0; i < w * h; ++i) bin->map.idx[i] = int32_t(next(rng) % (AE_BIN_MAX + 8));
        memcpy(ref.get(), bin.get(), sizeof *ref);
        get_bin_calc_v7_0(bin.get(), buf.aao(), gains);
        reference_bin_calc(ref.get(), buf.aao(), gains);
        EXPECT_EQ(memcmp(bin.get(), ref.get(), sizeof *bin), 0) << "mapped bin avg_y " << bin->avg_y;
    }
}

// The bin sums keep 32-bit column sums while the pre-gains and the words allow: on words up to the
// largest such word (colour planes below 2^15, Y and L below 2^29), pre-gains up to the largest
// such gain or sometimes beyond it, and sometimes one word beyond its limit somewhere in the grid,
// they give the plain loop's bins to the bit, in their vector form and as plain loops, on grids of
// every width and every height from 1 to 128.
TEST(BinnedStatistics, NarrowSumsMatchThePlainLoop) {
    std::mt19937 rng(20261215);
    std::vector<std::pair<uint32_t, uint32_t>> grids = {{128, 128}, {120, 90}};
    for (uint32_t side = 1; side <= AE_AAO_GRID_MAX; ++side) {
        grids.push_back({side, 1 + next(rng) % AE_AAO_GRID_MAX});
        grids.push_back({1 + next(rng) % AE_AAO_GRID_MAX, side});
    }
    auto bin = std::make_unique<ae_bin_stat>();
    auto ref = std::make_unique<ae_bin_stat>();
    capture_log(0);
    const uint32_t planes[5] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, kY, kL};
    for (const auto& g : grids) {
        const uint32_t w = g.first, h = g.second;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        StatBuffer buf(w, h);
        // Per plane: small words (bin means mostly below saturation), a few words at the limit
        // among small ones, or any narrow words.
        for (uint32_t p = 0; p < 5; ++p) {
            const uint32_t limit = p < 3 ? 1u << 15 : 1u << 29;
            const uint32_t mode = next(rng) % 3;
            for (uint32_t i = 0; i < w * h; ++i) {
                const uint32_t small = next(rng) % 1024;
                const uint32_t v = mode == 0 ? small : mode == 1 ? (next(rng) % 16 == 0 ? limit - 1 : small)
                                                                 : next(rng) % limit;
                StatBuffer::put(buf.aao() + planes[p] + 4 * i, v);
            }
            if (next(rng) % 4 == 0) StatBuffer::put(buf.aao() + planes[p] + 4 * (next(rng) % (w * h)), limit);
        }
        const auto gain = [&rng]() {
            const uint32_t r = next(rng) % 8;
            return r == 0 ? 32767u : r == 1 ? 32768u : r == 2 ? 32769u + next(rng) % 100000u : 1 + next(rng) % 1024;
        };
        const uint32_t gains[3] = {gain(), gain(), gain()};
        for (bool plain : {false, true}) {
            ae_stat_plain_kernels = plain;
            memset(bin.get(), 0, sizeof *bin);
            calc_binning_map_idx(&bin->map, buf.aao());
            memcpy(ref.get(), bin.get(), sizeof *ref);
            get_bin_calc_v7_0(bin.get(), buf.aao(), gains);
            reference_bin_calc(ref.get(), buf.aao(), gains);
            EXPECT_EQ(memcmp(bin.get(), ref.get(), sizeof *bin), 0)
                << (plain ? "plain loops, " : "") << "gains " << gains[0] << "/" << gains[1] << "/" << gains[2];
        }
        ae_stat_plain_kernels = false;
    }
}

// Raw colour means round to nearest; a count beyond the planes is held to them; the log shows the
// means without the map's digital gain.
TEST(RawStatistics, MeansHeldToThePlanes) {
    StatBuffer buf(8, 8);
    uint8_t* raw = buf.raw();
    const int32_t rows = 2, cols = 3;
    memcpy(raw + AE_RAW_ROWS, &rows, 4);
    memcpy(raw + AE_RAW_COLS, &cols, 4);
    for (uint32_t i = 0; i < 6; ++i) {
        StatBuffer::put(raw + AE_RAW_PLANE_R + 4 * i, 10 * (i + 1));  // mean 35
        StatBuffer::put(raw + AE_RAW_PLANE_G + 4 * i, 1);
        StatBuffer::put(raw + AE_RAW_PLANE_B + 4 * i, i == 0 ? 4 : 0);  // 4 / 6 rounds to 1
    }
    StatBuffer::put(buf.map() + AE_MAP_DGN, 8192);
    ae_raw_stat_result r;
    std::string& log = capture_log(AE_LOG_INFO);
    get_raw_stat_v7_0(&r, raw, buf.map());
    EXPECT_EQ(r.r, 35u);
    EXPECT_EQ(r.g, 1u);
    EXPECT_EQ(r.b, 1u);
    EXPECT_EQ(log, "[get_raw_stat_v7_0] raw_avg_r/g/b:17/0/0, dgn_avg_r/g/b:35/1/1, stat w/h/sum:3/2/6 \n");

    // 100 x 100 blocks claimed: only the 1,200 values of each plane are read.
    const int32_t big = 100;
    memcpy(raw + AE_RAW_ROWS, &big, 4);
    memcpy(raw + AE_RAW_COLS, &big, 4);
    for (uint32_t i = 0; i < AE_RAW_STAT_MAX; ++i) StatBuffer::put(raw + AE_RAW_PLANE_R + 4 * i, 7);
    get_raw_stat_v7_0(&r, raw, buf.map());
    EXPECT_EQ(r.r, 7u);
}

// A raw rectangle maps to the blocks it covers; the whole image to the whole grid; a rectangle
// reaching past the image stays inside the grid.
TEST(RegionMapping, RawToBlocks) {
    struct Case {
        int32_t x0, x1, y0, y1, raw_w, raw_h;
        ae_meter_window want;
    } cases[] = {
        {0, 3999, 0, 2999, 4000, 3000, {0, 63, 0, 47}},
        {1000, 1999, 750, 1499, 4000, 3000, {15, 31, 11, 23}},
        {3000, 5999, 0, 2999, 4000, 3000, {47, 63, 0, 47}},
        {0, 3999, 0, 2999, 0, 3000, {0, 63, 0, 47}},  // no raw width: the whole row of blocks
    };
    capture_log(0);
    for (const auto& c : cases) {
        ae_raw_region region;
        init_aao_block(&region, c.x0, c.x1, c.y0, c.y1, c.raw_w, c.raw_h);
        ae_meter_window got;
        raw2aao_trans_v7_0(&got, &region, 64, 48);
        EXPECT_EQ(got.x_lo, c.want.x_lo) << c.x0;
        EXPECT_EQ(got.x_hi, c.want.x_hi) << c.x0;
        EXPECT_EQ(got.y_lo, c.want.y_lo) << c.x0;
        EXPECT_EQ(got.y_hi, c.want.y_hi) << c.x0;
    }
    ae_raw_region dot;
    init_aao_block(&dot, 5, 5, 7, 6, 100, 100);
    EXPECT_EQ(dot.w, 0);
    EXPECT_EQ(dot.h, 0);
}

// The AAI table spreads the tuning table over the grid; an index past the tuning table reads its
// last value.
TEST(AaiTable, SpreadOverTheGrid) {
    MeterInstance inst;
    ae_meter_Param& m = inst.t().meter;
    m.aai_en = 1;
    m.aai_w = 2;
    m.aai_h = 2;
    for (int i = 0; i < 4; ++i) m.aai[i] = 10 + i;
    m.aai[255] = 99;
    uint8_t table[AE_AAO_BLOCK_MAX] = {0};
    std::string& log = capture_log(AE_LOG_INFO);
    get_aai_table_v7_0(inst.d, table, 4, 4);
    const uint8_t want[16] = {10, 10, 11, 11, 10, 10, 11, 11, 12, 12, 13, 13, 12, 12, 13, 13};
    EXPECT_EQ(memcmp(table, want, 16), 0);
    EXPECT_EQ(log, "[get_aai_table_v7_0] update aai table, aao x/y:4/4\n");

    // A 1000-wide tuning table on a 3 x 2 grid: row 1 would index 1000 and more.
    m.aai_w = 1000;
    m.aai_h = 2;
    log.clear();
    get_aai_table_v7_0(inst.d, table, 3, 2);
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[3], 99);
    EXPECT_NE(log.find("[get_aai_tbl] table can't divide aao_w/h:3/2, ftbl_w/h:1000/2\n"), std::string::npos);

    // Switched off: the table is not touched.
    m.aai_en = 0;
    table[0] = 1;
    get_aai_table_v7_0(inst.d, table, 3, 2);
    EXPECT_EQ(table[0], 1);
}

// Face statistics: the face result's own frame when its statistics arrived, else the current
// frame's; EV indexes include the compensation of the statistics.
TEST(FaceStatistics, MatchOrCurrentFrame) {
    MeterInstance inst;
    StatBuffer cur(8, 8), old(8, 8);
    ae_v7_0_state& s = inst.s();
    s.metering.in.ev_idx_stat = 5000;
    s.common.evc.ev_comp_stat = -300;
    s.face.fd_mag = 42;
    s.face.fd_num = 1;
    ae_stat_desc desc = cur.desc();
    capture_log(0);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);

    std::string& log = capture_log(0);
    get_fd_stat_v7_0(inst.d, &s.metering.fd);
    EXPECT_EQ(s.metering.fd.match, 0);
    EXPECT_EQ(s.metering.fd.cur_idx, 4700);
    EXPECT_EQ(s.metering.fd.fd_idx, 4700);
    EXPECT_EQ(s.metering.fd.regions.aao, cur.aao());
    EXPECT_EQ(log, "[get_fd_stat_v7_0] warning, no match fd aao, use curr-aao, mag:42\n");

    ae_stat_desc old_desc = old.desc();
    ASSERT_EQ(is_face_ready_v7_0(inst.d, &old_desc), 1);
    s.metering.fd.fd_ev_idx = 4100;
    log = capture_log(AE_LOG_INFO);
    get_fd_stat_v7_0(inst.d, &s.metering.fd);
    EXPECT_EQ(s.metering.fd.match, 1);
    EXPECT_EQ(s.metering.fd.cur_idx, 4700);
    EXPECT_EQ(s.metering.fd.fd_idx, 4100);
    EXPECT_EQ(s.metering.fd.regions.aao, old.aao());
    EXPECT_EQ(captured_log(), "[get_fd_stat_v7_0] match fd aao, mag:42\n"
                              "[get_fd_stat_v7_0] mag:42, stat_match:1, fd_win_cnt:1, curr idx:4700, fd idx:4100 \n");
}

// AI-face statistics: with a face, the two packed masks land in the working planes (without one
// they keep the last face frame's); skin boxes outside the grid lose their valid flag; a count
// beyond the boxes is held to them.
TEST(FaceStatistics, AiFaceMasksAndSkinBoxes) {
    MeterInstance inst;
    StatBuffer cur(4, 2);
    ae_v7_0_state& s = inst.s();
    ae_stat_desc desc = cur.desc();
    capture_log(0);
    ASSERT_EQ(is_stat_ready_v7_0(inst.d, &desc), 1);
    ae_aifa_stat& a = s.metering.aifa;
    s.face.fd_num = 1;
    for (int i = 0; i < 16; ++i) a.mask_in[i] = static_cast<uint8_t>(i + 1);
    a.skin_cnt = 1000;
    for (auto& b : a.skin) b = {1, 0, 0, 4, 2};
    a.skin[1] = {1, 0, 0, 5, 2};  // past the grid's width
    a.skin[2] = {1, 2, 1, 2, 2};  // empty in x
    get_aifa_stat_v7_0(inst.d, &a);
    EXPECT_EQ(a.mask[0][0], 1);
    EXPECT_EQ(a.mask[0][7], 8);
    EXPECT_EQ(a.mask[1][0], 9);
    EXPECT_EQ(a.mask[1][7], 16);
    EXPECT_EQ(a.skin[0].valid, 1);
    EXPECT_EQ(a.skin[1].valid, 0);
    EXPECT_EQ(a.skin[2].valid, 0);
    EXPECT_EQ(a.skin[15].valid, 1);

    s.face.fd_num = 0;
    memset(a.mask_in, 0, sizeof a.mask_in);
    get_aifa_stat_v7_0(inst.d, &a);
    EXPECT_EQ(a.mask[0][0], 1);
    EXPECT_EQ(a.mask[1][7], 16);
}

// The result cache's change test equals the division it stands for (a block moved when the floor
// of |value - reference| x 100 / reference exceeds the threshold; a reference of 0 never counts),
// on random blocks at and around the threshold: narrow words, now and then a word of 2^15 or more,
// references of 0, any number of blocks up to 256, thresholds negative, small, at the edge of the
// narrow form and beyond it.
TEST(ResultCache, ChangeTestMatchesTheDivision) {
    std::mt19937 rng(20261216);
    const int32_t thresholds[] = {-5, -1, 0, 1, 10, 37, 32766, 32767, 100000};
    uint32_t ref[256];
    uint32_t plane[256];
    for (int round = 0; round < 4000; ++round) {
        const int32_t thd = thresholds[rng() % 9];
        const uint32_t blocks = rng() % 257;
        const bool wide = rng() % 4 == 0;
        for (uint32_t i = 0; i < 256; ++i) {
            ref[i] = rng() % 8 == 0 ? 0 : 1 + rng() % 4095;
            // Mostly just inside the threshold: the division's floor at or just below it.
            const int64_t limit = thd < 0 ? 0 : std::min<int64_t>(int64_t(ref[i]) * thd / 100, 4095);
            const int64_t step = std::min<int64_t>(limit, 4095 - int64_t(ref[i]));
            plane[i] = uint32_t(std::max<int64_t>(0, rng() % 2 ? int64_t(ref[i]) + step : int64_t(ref[i]) - limit));
            if (wide && rng() % 64 == 0) (rng() % 2 ? ref[i] : plane[i]) = (1u << 15) + rng() % (1u << 17);
        }
        // One block, at times, just past the threshold.
        if (blocks > 0 && rng() % 3 == 0) {
            const uint32_t k = rng() % blocks;
            if (ref[k] != 0 && thd >= 0 && thd < 1000) {
                plane[k] = ref[k] + uint32_t((int64_t(ref[k]) * (thd + 1) + 99) / 100);
            }
        }
        bool want = false;
        for (uint32_t i = 0; i < blocks; ++i) {
            if (ref[i] == 0) continue;
            const int64_t diff = std::abs(int64_t(plane[i]) - int64_t(ref[i]));
            if (diff * 100 / ref[i] > thd) want = true;
        }
        uint8_t bytes[sizeof plane];
        memcpy(bytes, plane, sizeof plane);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(ae_cache_blocks_moved(ref, bytes, blocks, thd), want);
    }
}

}  // namespace ae_stat_test
