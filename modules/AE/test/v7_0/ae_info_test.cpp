#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_info_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_info_test {

namespace {

// An instance after a frame with statistics: both statistics addresses set.
struct InfoInstance : MeterInstance {
    uint8_t stat_bytes[2] = {};
    InfoInstance() {
        s().links.aao_stat = &stat_bytes[0];
        s().links.aaho_stat = &stat_bytes[1];
    }
};

std::vector<uint8_t> bytes_of(const ae_info_record& r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

}  // namespace

// Before the first statistics only the EV fields are written; every other byte stays the host's.
TEST(AeInfo, BeforeStatisticsWritesOnlyTheEvFields) {
    MeterInstance inst;
    inst.d->sensor_id = 2;
    inst.d->platform_id = 1;
    inst.d->req_num = 7;
    inst.d->frame_key = 8;
    ae_v7_0_evc_state& e = inst.s().common.evc;
    e.ev_comp = 500;
    e.cur = {1500, 1000};
    e.real = {1600, 1100};
    e.normal = {1700, 1200};
    ae_info_record r;
    memset(&r, 0xAB, sizeof r);
    std::vector<uint8_t> want = bytes_of(r);
    std::string& log = capture_log(0);
    get_ae_info(&r, inst.d);
    EXPECT_EQ(log,
              "[get_ae_info][2] AE stat buff invalid,aao:0x00000000,aaho:0x00000000,platform:1,req:7,mag:8,"
              "ev_idx:1000/1100/1200,ev_comp:500/500\n");
    const struct { size_t at; int32_t v; } written[] = {
        {0, 7}, {4, 8}, {20, 1000}, {40, 500}, {1844, 1100}, {1884, 1200}, {1900, 500},
    };
    for (const auto& w : written) memcpy(&want[w.at], &w.v, 4);
    EXPECT_EQ(bytes_of(r), want);

    log.clear();
    get_ae_info(&r, nullptr);
    char line[120];
    snprintf(line, sizeof line, "[get_ae_info] AE info buff invalid, info:0x%08x, algo:0x00000000\n", ae_log_ptr32(&r));
    EXPECT_EQ(log, line);
}

// The applied compensation is ev_comp itself while the index is the host's, else what the table
// clamp leaves of the index.
TEST(AeInfo, AppliedEvCompensation) {
    struct Case { int32_t ev_idx, ev_ext, ev_comp, want; } cases[] = {
        {3000, 3000, 1000, 1000},   // equal pair: ev_comp even though non-zero
        {4000, 3000, 1000, 1000},
        {21000, 25000, 0, 1000},    // ev_ext above the table's 20,000 clamps to it
        // Differences past the i32 range are held at its ends (the exports fuzzer's reproducer:
        // fuzz/regressions/ae_exports/info_applied_ev_comp_range.bin).
        {INT32_MIN, 25000, 0, INT32_MIN},
        {INT32_MAX, -6000, 0, INT32_MAX},
        {INT32_MAX - 1, 20000, 0, INT32_MAX - 1 - 20000},
    };
    for (const auto& c : cases) {
        InfoInstance inst;
        inst.s().common.evc.cur = {c.ev_idx, c.ev_ext};
        inst.s().common.evc.ev_comp = c.ev_comp;
        ae_info_record r = {};
        get_ae_info(&r, inst.d);
        EXPECT_EQ(r.ev_comp_applied, c.want) << c.ev_idx << "/" << c.ev_ext;
        EXPECT_EQ(r.ev_comp, c.ev_comp);
    }
}

// Face luminances follow the compensation (x 2^(ev_comp / 1000)) and stay 12-bit; the host's
// lowest compensation darkens to 0. (fuzz/regressions/ae_exports/info_face_ev_comp_min.bin found
// INT32_MIN negated.)
TEST(AeInfo, FaceLuminanceFollowsTheCompensation) {
    struct Case { int32_t ev_comp, y, want; } cases[] = {
        {1000, 3000, 4095}, {-1000, 3000, 1500}, {0, 3000, 3000}, {INT32_MIN, 3000, 0}};
    for (const auto& c : cases) {
        InfoInstance inst;
        inst.s().common.evc.ev_comp = c.ev_comp;
        inst.s().nb.target.face.y = c.y;
        inst.s().nb.target.face_pipe.tone[0] = c.y;
        ae_info_record r = {};
        get_ae_info(&r, inst.d);
        EXPECT_EQ(r.face_y, c.want) << c.ev_comp;
        EXPECT_EQ(r.fdy_v[0], c.want) << c.ev_comp;
    }
}

// The face tone data are stored V, L, H and reported V, H, L: distinct values catch a swap.
TEST(AeInfo, FaceToneOrder) {
    InfoInstance inst;
    int32_t* tone = inst.s().nb.target.face_pipe.tone;
    for (int i = 0; i < 3; ++i) {
        tone[i] = 2000 + i;       // V
        tone[16 + i] = 1000 + i;  // L
        tone[32 + i] = 3000 + i;  // H
    }
    ae_info_record r = {};
    get_ae_info(&r, inst.d);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.fdy_v[i], 2000 + i);
        EXPECT_EQ(r.fdy_hv[i], 3000 + i);
        EXPECT_EQ(r.fdy_lv[i], 1000 + i);
    }
}

// Converged within 0.4 EV of the target: cg_stat 1 and the dynamic-range ratio reported, else -1.
TEST(AeInfo, ConvergedStateAndRatio) {
    struct Case { uint32_t cwr; int32_t cg_stat, dr_ra; } cases[] = {{2400, 1, 33}, {3000, 0, -1}};
    for (const auto& c : cases) {
        InfoInstance inst;
        inst.s().metering.stat.cwv_y = 2048;
        inst.s().nb.target.cwr = c.cwr;
        inst.s().nb.target.dr = 33;
        ae_info_record r = {};
        get_ae_info(&r, inst.d);
        EXPECT_EQ(r.cg_stat, c.cg_stat) << c.cwr;
        EXPECT_EQ(r.dr_ra, c.dr_ra) << c.cwr;
    }
}

// Brightness in its three forms, the HDR ratios in hundredths, the exposure count.
TEST(AeInfo, BrightnessRatiosAndExposureCount) {
    InfoInstance inst;
    ae_v7_0_state& s = inst.s();
    s.metering.bv.real_x1000 = 8000;
    s.metering.bv.real_x10 = 80;
    s.metering.bv.bv_x10 = 100;  // the BV floor of 100 holds the reported value
    s.metering.bv.bv_x10_p50 = 150;
    // NE to ME 4019, ME to SE 1000 (nothing follows SE).
    s.flow.body.result.ratio.entry[AE_EXP_IDX_NE] = {1, 4019, 1024, {}};
    s.flow.body.result.ratio.entry[AE_EXP_IDX_ME] = {1, 1000, 1024, {}};
    s.flow.body.result.entry[4].exp.exp = 0x100000005ull;
    s.flow.body.result.entry[4].exp.iso = 400;
    struct Case { int32_t stg, mode, want; } cases[] = {{3, 0, 3}, {2, 7, 2}, {1, 7, 2}, {1, 0, 1}};
    for (const auto& c : cases) {
        s.hdr.stg_valid_exp = c.stg;
        s.common.target_mode = c.mode;
        ae_info_record r;
        memset(&r, 0x5A, sizeof r);
        get_ae_info(&r, inst.d);
        EXPECT_EQ(r.cur_exp_num, c.want) << c.stg << "/" << c.mode;
        EXPECT_EQ(r.seam_para[(320 - 240) / 4], c.want);
        EXPECT_EQ(r.bv, 8000);
        EXPECT_EQ(r.bv_x10, 80);
        EXPECT_EQ(r.lv, 150);
        EXPECT_EQ(r.lv_real, 130);
        EXPECT_EQ(r.rt_le_me, 401);
        EXPECT_EQ(r.rt_me_se, 100);
        EXPECT_EQ(r.exp[3].exp_ns_lo, 5u);
        EXPECT_EQ(r.exp[3].iso, 400u);
        EXPECT_EQ(r.reserved0[0], 0x5A);
        EXPECT_EQ(r.reserved0[1335], 0x5A);
        EXPECT_EQ(r.reserved2[11], 0x5A);
    }
}

// Under the 0x800 category the fill logs its three lines; the first carries the EV and BV fields.
TEST(AeInfo, LogsItsThreeLinesUnderTheCategory) {
    InfoInstance inst;
    inst.d->sensor_id = 1;
    inst.d->req_num = 3;
    inst.d->frame_key = 4;
    inst.s().common.evc.cur = {2000, 2000};
    inst.s().common.evc.normal = {0, 1990};
    inst.s().metering.bv.real_x1000 = 5000;
    ae_info_record r = {};
    std::string& log = capture_log(AE_LOG_INFO);
    get_ae_info(&r, inst.d);
    EXPECT_EQ(log, "");
    capture_log(0x800);
    get_ae_info(&r, inst.d);
    const size_t first_end = log.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    EXPECT_EQ(log.substr(0, first_end + 1),
              "[get_ae_info][1]req:3,mag:4,cwv:0,avg:0/0,cwr:0/0,ev:2000/0/1990,ev_comp:0,delta_ev:0/0,bv:5000/0,"
              "lv:0/50,cache:0,subsample:0,stat_rto:0,algo_rto:0,stable:0/0,dr:0,reach_bound:0\n");
    const size_t second_end = log.find('\n', first_end + 1);
    ASSERT_NE(second_end, std::string::npos);
    const std::string second = "[get_ae_info][1]req:3,mag:4,touch:0,face:0,";
    const std::string third = "[get_ae_info][1]req:3,mag:4,rt_le_me:";
    EXPECT_EQ(log.compare(first_end + 1, second.size(), second), 0) << log;
    EXPECT_EQ(log.compare(second_end + 1, third.size(), third), 0) << log;
    EXPECT_EQ(log.find('\n', second_end + 1), log.size() - 1);
}

}  // namespace ae_info_test
