// The HDR ratio of a frame on a v7_0 instance with test-owned tuning: rescaling, the range by BV,
// de-flicker and device, the target from the SE histogram, smoothing, stability and the modes
// that do not search a ratio.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ae_exp_setting.h"
#include "ae_hdr_fixture.h"
#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_hdr_ratio_test {

namespace {

struct HdrInstance : MeterInstance {
    HdrSensor sensor;
    HdrInstance() {
        s().links.device = &sensor.dev;
        s().links.gains = sensor.gains();
        s().flow.inputs.iris = 200;
        // Ratios by BV: 2048 to 4096 at every BV (powers of two survive the log2 interpolation
        // exactly).
        t().hdr.max_rt.cnt = 1;
        t().hdr.max_rt.y[0] = 4096;
        t().hdr.min_rt.cnt = 1;
        t().hdr.min_rt.y[0] = 2048;
    }
    uint32_t* ratio() { return s().common.hdr_ratio; }
};

// An exposure with its EV and ISO (f/2, ISO 100 at 1x).
ae_exp_entry setting(uint64_t exp_ns, uint32_t afe) {
    ae_exp_entry e = {};
    e.valid = 1;
    e.exp = exp_ns;
    e.afe = afe;
    e.isp = 4096;
    ae_device_info dev = {};
    dev.iso_base = 100;
    get_valid_info_v7_0(&e, &e, &dev, 200, 1024);
    return e;
}

ae_exp_setting_info hdr_block(const ae_exp_entry& ne, uint32_t mode, uint32_t valid, uint32_t* calc) {
    ae_exp_setting_info info;
    memset(&info, 0, sizeof info);
    info.exp_cnt = 1;
    info.ratio.count = 1;
    info.entry[AE_EXP_IDX_NE].exp = ne;
    update_vhdr_exp_cnt_v7_0(mode, valid, &info, &info.ratio, calc, nullptr);
    return info;
}

}  // namespace

// The stored ratios follow a new NE: x C / P for target, current and previous, x C / R for real; a
// zero previous product leaves the three it would divide, with the error line.
TEST(HdrRatio, RescaleToTheNewNe) {
    HdrInstance m;
    uint32_t* r = m.ratio();
    const uint32_t start[4] = {4000, 3000, 2000, 1000};
    memcpy(r, start, sizeof start);
    const ae_exp_entry prev = setting(10000000, 1024), cur = setting(20000000, 1024), real = setting(5000000, 2048);
    capture_log(0);
    dbg_hdr_rtsm_recalc_rt(m.d, &prev, &cur, &real);
    EXPECT_EQ(r[0], 8000u);
    EXPECT_EQ(r[1], 6000u);
    EXPECT_EQ(r[2], 4000u);
    EXPECT_EQ(r[3], 2000u);

    memcpy(r, start, sizeof start);
    const ae_exp_entry zero = setting(0, 1024);
    std::string& log = capture_log(0);
    dbg_hdr_rtsm_recalc_rt(m.d, &zero, &cur, &real);
    EXPECT_EQ(log, "[dbg_hdr_rtsm_recalc_rt] err: divide 0\n");
    EXPECT_EQ(r[0], 4000u);
    EXPECT_EQ(r[2], 2000u);
    EXPECT_EQ(r[3], 2000u);
}

// De-flicker: an NE of half a flicker period leaves a largest ratio of 500, so both bounds collapse
// to 1000, and with both flicker uses off the scene counts as flickering (trigger 2). With the ALS
// use on but no ALS flicker the range is released towards its old value (release 1024: kept).
TEST(HdrRatio, DeflickerRange) {
    struct Case {
        int32_t als_en;
        uint32_t max;  // after de-flicker
        uint32_t min;  // of the frame
        int32_t trig;
    } cases[] = {{0, 1000, 1000, 2}, {1, 4096, 2048, 0}};
    for (const auto& c : cases) {
        HdrInstance m;
        m.t().hdr.deflk_en = 1;
        m.t().hdr.release_rt = 1024;
        m.t().hdr.als_flk_en = c.als_en;
        m.s().flow.inputs.flicker_hz = 50;
        const ae_exp_entry cur = setting(5000000, 1024);
        capture_log(0);
        const ae_hdr_range r = get_hdr_ratio_range_v7_0(m.d, 0, &cur, 1000, 2000, 1);
        EXPECT_EQ(m.s().nb.hdr.deflk_rt[1], c.max) << c.als_en;
        EXPECT_EQ(r.min, c.min) << c.als_en;
        EXPECT_EQ(r.max, c.min) << c.als_en;  // one exposure: the device gives no room above the minimum
        EXPECT_EQ(m.s().hdr.flk_state, c.trig) << c.als_en;
    }
}

// EVs at the ends of the int32 range (host and tuning words) are held there, not wrapped: far below
// the flicker EV is the de-flicker's "below" band, far above it is outside every band.
TEST(HdrRatio, DeflickerEvsAtTheInt32Ends) {
    struct Case {
        int32_t ev;  // the real and target EV
        int32_t flicker_ev;
        int32_t pred_en;
        uint32_t range;
    } cases[] = {{INT32_MIN, 5000, 0, 1u}, {INT32_MAX, -5000, 0, 0u}, {INT32_MIN, 5000, 1, 1u}};
    for (const auto& c : cases) {
        HdrInstance m;
        m.t().hdr.deflk_en = 1;
        m.t().hdr.pred_en = c.pred_en;
        m.s().common.stable.is_stable = 1;
        m.s().common.evc.real.ev_ext = c.ev;
        m.s().flow.inputs.flicker_hz = 50;
        const ae_exp_entry cur = setting(5000000, 1024);
        capture_log(0);
        get_hdr_ratio_range_v7_0(m.d, 0, &cur, c.ev, c.flicker_ev, 1);
        EXPECT_EQ(m.s().nb.hdr.deflk_range, c.range) << c.ev << " " << c.pred_en;
    }
}

// The device limits the range (SE from its longest at the largest gain to the shortest exposure at
// the smallest); a range above the DCG mode's cap (11: 4000) is reported and kept.
TEST(HdrRatio, DeviceLimitAndDcgCap) {
    HdrInstance m;
    m.s().hdr.stg_type = 1;
    m.s().common.target_mode = 10;
    const ae_exp_entry cur = setting(20000000, 1024);
    std::string& log = capture_log(0);
    ae_hdr_range r = get_hdr_ratio_range_v7_0(m.d, 0, &cur, 0, 0, 3);
    EXPECT_EQ(r.max, 4096u);
    EXPECT_EQ(r.min, 2048u);
    EXPECT_EQ(log, "");
    r = get_hdr_ratio_range_v7_0(m.d, 11, &cur, 0, 0, 3);
    EXPECT_EQ(r.max, 4096u);
    EXPECT_EQ(log, "[get_hdr_ratio_v7_0] device limit:1000000/63 and hard ratio(or DCG limit):4000/1000 conflict\n");
    // An NE so short that the device cannot go beyond 1.5x: the range collapses to its minimum.
    const ae_exp_entry short_ne = setting(30000, 1024);
    r = get_hdr_ratio_range_v7_0(m.d, 0, &short_ne, 0, 0, 3);
    EXPECT_EQ(r.max, 2048u);
    EXPECT_EQ(r.min, 2048u);
}

// The target from the SE histogram: over-exposure (oe0 above its threshold) raises the real ratio
// by the increase table; an empty histogram (bin ratios 0, error line) lowers it by the decrease.
TEST(HdrRatio, TargetFromTheSeHistogram) {
    HdrInstance m;
    ae_hdr_Param& t = m.t().hdr;
    t.oe1_tgt = 50;
    t.oe1_band[0] = 900;
    t.oe1_band[1] = 1023;
    t.inc.cnt = 1;
    t.inc.y[0] = 200;
    t.dec.cnt = 1;
    t.dec.y[0] = 100;
    t.oe_wt.cnt = 1;
    t.oe_wt.y[0] = 1024;
    const ae_exp_entry real = setting(10000000, 1024);
    const ae_hdr_range range = {64000, 1000};
    uint32_t hist[AE_HIST_BINS] = {};
    hist[10] = 900;   // level 160
    hist[70] = 100;   // beyond the top: oe0 (and level 1023, oe1)
    m.ratio()[AE_HDR_RATIO_REAL] = 4000;
    capture_log(0);
    ae_vhdr_cal_bin_ratio(m.d, &real, hist, range);
    EXPECT_EQ(m.s().hdr.vhdr_oe_rto[0], 100);
    EXPECT_EQ(m.s().hdr.vhdr_oe_rto[1], 100);
    EXPECT_EQ(m.ratio()[AE_HDR_RATIO_TARGET], 4800u);
    EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], 4800u);

    const uint32_t empty[AE_HIST_BINS] = {};
    std::string& log = capture_log(0);
    ae_vhdr_cal_bin_ratio(m.d, &real, empty, range);
    EXPECT_EQ(log, "[dbg_hdr_rt] error, hist_y_se total count:0\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.s().hdr.vhdr_oe_rto[i], 0);
    EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], 3600u);
}

// Smoothing from the previous ratio: a target within about 0.5 % is taken in one step; otherwise
// a weighted step, capped per frame (414/1024 of the previous; 50/1024 in the slow BV band).
TEST(HdrRatio, SmoothingSteps) {
    struct Case {
        uint32_t target, prev;
        int32_t slow_en;
        uint32_t cur;
    } cases[] = {
        {4010, 4000, 0, 4010},   // within the one-step band
        {5000, 4000, 0, 4500},   // half way
        {64000, 4000, 0, 5617},  // capped up
        {1000, 4000, 0, 2500},   // half way down: 37.5 % is within 414/1024
        {64000, 4000, 1, 4195},  // slow band
    };
    for (const auto& c : cases) {
        HdrInstance m;
        m.t().hdr.rtsm_en = 1;
        m.t().hdr.rtsm_wt.cnt = 1;
        m.t().hdr.rtsm_wt.y[0] = 512;
        m.t().hdr.slow_en = c.slow_en;
        m.t().hdr.slow_bv[0] = -1000;
        m.t().hdr.slow_bv[1] = 1000;
        m.ratio()[AE_HDR_RATIO_TARGET] = c.target;
        m.ratio()[AE_HDR_RATIO_PREVIOUS] = c.prev;
        capture_log(0);
        dbg_hdr_rtsm(m.d, {64000, 1000});
        EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], c.cur) << c.target << "/" << c.slow_en;
    }
}

// Stability: frames inside the enter band count up to the stable frame count and hold the previous
// ratio; one frame outside drops the state; an unknown state gives 1000 with its error line.
TEST(HdrRatio, StabilityHoldsThePreviousRatio) {
    HdrInstance m;
    ae_hdr_Param& t = m.t().hdr;
    t.oe1_tgt = 50;
    t.stb_in_up = t.stb_in_dn = 5;
    t.stb_out_up = t.stb_out_dn = 20;
    t.stb_frm = 2;
    const ae_hdr_range range = {8000, 1000};
    const ae_hdr_range smooth = {64000, 1000};
    struct Step {
        int32_t oe1;
        uint32_t cur_in;
        int32_t state;
        uint32_t cur_out;
    } steps[] = {{50, 4100, 0, 4000}, {50, 4100, 1, 4000}, {65, 4200, 1, 4000}, {80, 4300, 0, 4300}};
    int n = 0;
    capture_log(0);
    for (const auto& st : steps) {
        m.s().hdr.vhdr_oe_rto[1] = st.oe1;
        m.ratio()[AE_HDR_RATIO_PREVIOUS] = 4000;
        m.ratio()[AE_HDR_RATIO_CURRENT] = st.cur_in;
        dbg_hdr_rtsm_stb(m.d, range, smooth);
        EXPECT_EQ(m.s().nb.hdr.stb_state, st.state) << "step " << n;
        EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], st.cur_out) << "step " << n++;
    }
    // The band below the target reaches down to the oe0 threshold (2): 48 wide.
    EXPECT_EQ(m.s().nb.hdr.stb_copies[5], 48);
    m.ratio()[AE_HDR_RATIO_CURRENT] = 8000;
    dbg_hdr_rtsm_stb(m.d, range, smooth);
    EXPECT_EQ(m.s().nb.hdr.reach_bound, 1u);

    m.s().nb.hdr.stb_state = 5;
    std::string& log = capture_log(0);
    dbg_hdr_rtsm_stb(m.d, range, smooth);
    EXPECT_EQ(log, "[dbg_hdr_rtsm_stb] error, UNKNOWN HDR STATE:5\n");
    EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], 1000u);
}

// The modes that search no ratio: 2 and 6 are logged and change nothing; 8, and 9 with a single
// exposure, split at 1000 and hold the state.
TEST(HdrRatio, ModesWithoutASearch) {
    struct Case {
        int32_t mode;
        int32_t valid;
        const char* line;  // an unconditional line, or nullptr
        uint32_t current;
    } cases[] = {
        {6, 3, "[get_hdr_ratio_v7_0] 4CELL_MVHDR(6) is not supported\n", 3000},
        {2, 3, "[get_hdr_ratio_v7_0] MVHDR(2) is not supported\n", 3000},
        {8, 1, nullptr, 1000},
        {9, 1, nullptr, 1000},
    };
    for (const auto& c : cases) {
        HdrInstance m;
        m.s().common.target_mode = c.mode;
        m.s().hdr.stg_valid_exp = c.valid;
        for (uint32_t& w : m.s().common.hdr_ratio) w = 3000;
        const ae_exp_entry ne = setting(10000000, 1024);
        uint32_t calc = 0;
        ae_exp_setting_info exp = hdr_block(ne, static_cast<uint32_t>(c.mode), static_cast<uint32_t>(c.valid), &calc);
        ae_exp_setting_info prev = exp;
        std::string& log = capture_log(0x200);
        EXPECT_EQ(get_hdr_ratio_v7_0(m.d, 0, &exp, &exp.ratio, &ne, &prev, &ne, 0, 0, calc), 0);
        EXPECT_EQ(m.ratio()[AE_HDR_RATIO_CURRENT], c.current) << c.mode;
        if (c.line) {
            EXPECT_EQ(log, c.line);
        } else {
            EXPECT_EQ(calc, 1u);
            EXPECT_EQ(m.s().nb.hdr.stb_state, 1);
            EXPECT_EQ(log.find("[dbg_hdr_rt] stg iso reconfig\n") != std::string::npos, c.mode == 9) << log;
        }
    }
    EXPECT_EQ(is_mvhdr_mode_v7_0(2) + is_mvhdr_mode_v7_0(6), 2);
    EXPECT_EQ(is_mvhdr_mode_v7_0(7), 0);
}

// A whole frame in mode 10: the range, the target, the split and the closing line; the achieved
// ratio lies inside the range.
TEST(HdrRatio, FrameOfModeTen) {
    HdrInstance m;
    m.s().common.target_mode = 10;
    m.s().hdr.stg_valid_exp = 3;
    m.s().hdr.stg_type = 1;
    m.ratio()[AE_HDR_RATIO_REAL] = 4000;
    m.ratio()[AE_HDR_RATIO_PREVIOUS] = 4000;
    const ae_exp_entry ne = setting(20000000, 1024);
    uint32_t calc = 0;
    ae_exp_setting_info exp = hdr_block(ne, 10, 3, &calc);
    ae_exp_setting_info prev = exp;
    std::string& log = capture_log(0x200);
    get_hdr_ratio_v7_0(m.d, 0, &exp, &exp.ratio, &ne, &prev, &ne, 0, 0, calc);
    const uint32_t cur = m.ratio()[AE_HDR_RATIO_CURRENT];
    EXPECT_GE(cur, 2048u * 99 / 100);
    EXPECT_LE(cur, 4096u * 101 / 100);
    EXPECT_EQ(m.s().hdr.rt_limit[0], 4096);
    EXPECT_EQ(m.s().hdr.rt_limit[1], 2048);
    EXPECT_NE(log.find("[dbg_hdr_ev_set] NE:"), std::string::npos);
    EXPECT_NE(log.find("[dbg_hdr_rt] HDRMode:10, calc_exp_num:3, cur_hdr_ratio:" + std::to_string(cur) + ", "),
              std::string::npos)
        << log;
}

}  // namespace ae_hdr_ratio_test
