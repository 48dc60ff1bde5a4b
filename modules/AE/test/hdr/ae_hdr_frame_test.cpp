// The HDR cores through their own header alone: input records, the words a platform keeps for
// them and the HDR tuning view, with a policy of the test's own where a core asks for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "hdr_frame.h"

namespace ae_hdr_frame_test {

namespace {

const ae_hdr_ratio_policy kPolicy = {2, 4096u, 979u, 1069u, true, "bin", "divide 0\n"};

// A sensor whose gains are steps of 64 (rounded down), as a gain table quantises them.
uint32_t step64(uint32_t gain) { return gain / 64 * 64; }

}  // namespace

// A new NE moves target, current and previous by c / p and real by c / q; a zero divisor leaves
// the words it would divide (and says so whatever the mask); products beyond 32 bits saturate.
TEST(HdrRatioCore, RecalcByNewNe) {
    struct Case {
        uint64_t p, c, q;
        uint32_t want[4];
        bool logged;
    } cases[] = {
        {1000, 2000, 3000, {6000, 8000, 10000, 4000}, false},
        {0, 2000, 1000, {3000, 4000, 5000, 12000}, true},
        {1000, 2000, 0, {6000, 8000, 10000, 6000}, true},
        {1, 4000000000u, 1, {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX}, false},
    };
    for (const Case& c : cases) {
        uint32_t r[AE_HDR_RATIO_WORDS] = {3000, 4000, 5000, 6000};
        std::string& log = capture_log(0);
        hdr_recalc_ratio({c.p, c.c, c.q, &kPolicy}, r);
        for (int i = 0; i < AE_HDR_RATIO_WORDS; ++i) EXPECT_EQ(r[i], c.want[i]) << c.p << "/" << c.q << " word " << i;
        EXPECT_EQ(log == "divide 0\n", c.logged) << log;
    }
}

// The de-flickered range never raises the maximum before it; a maximum that falls below the
// minimum pulls the minimum down to it, or, below 1x, sets both to 1x.
TEST(HdrRatioCore, DeflickerMerge) {
    struct Case {
        uint32_t old_max, new_max, new_min;
        uint32_t want_max, want_min;
    } cases[] = {
        {8000, 6000, 2000, 6000, 2000},
        {4000, 6000, 2000, 4000, 2000},  // the earlier maximum holds
        {4000, 6000, 5000, 4000, 4000},  // below the minimum: the minimum comes down
        {900, 6000, 2000, 1000, 1000},   // below 1x: both 1x
    };
    for (const Case& c : cases) {
        const ae_hdr_range r = hdr_deflicker_merge(c.old_max, c.new_max, c.new_min);
        EXPECT_EQ(r.max, c.want_max) << c.old_max << " " << c.new_max << " " << c.new_min;
        EXPECT_EQ(r.min, c.want_min) << c.old_max << " " << c.new_max << " " << c.new_min;
    }
}

// The reconfiguration gains keep the setting's exposure x gain at NE's exposure: when the sensor
// gain that needs is below NE's, NE takes it and the ISP gain takes the rest up to its threshold,
// beyond which the sensor gain takes more; otherwise NE's gains stay. The sensor's gains are
// asked of the platform: the wanted one, then the raised one past the ISP threshold.
TEST(HdrSplitCore, ReconfigurationGains) {
    struct Case {
        const char* name;
        uint64_t ne_exp, product;
        uint32_t afe, isp, isp_thd, isp_floor;
        bool changed;
        uint32_t want_c, want_afe, want_isp;
        std::vector<uint32_t> want_asks;
    } cases[] = {
        // 2100 wanted, 2048 the sensor's.
        {"half the gain", 10000, 10000 * 2100, 4096, 4096, 65536, 0, true, 2048, 2048, 8192, {2100}},
        // ISP 32768 past 16384: the sensor takes 4096 and the ISP the threshold.
        {"ISP past its threshold", 10000, 10000 * 2048, 8192, 8192, 16384, 0, true, 2048, 4096, 16384, {2048, 4096}},
        {"no lower sensor gain", 10000, 10000 * 4096, 4096, 4096, 65536, 0, false, 4096, 4096, 4096, {4096}},
        {"zero NE exposure", 0, 10000 * 2048, 4096, 4096, 65536, 0, false, 0, 4096, 4096, {}},
        {"ISP floor", 10000, 10000 * 2048, 4096, 100, 65536, 4096, true, 2048, 2048, 4096, {2048}},
    };
    for (const Case& c : cases) {
        ae_hdr_gains ne = {c.afe, c.isp};
        const ae_hdr_recfg_in in = {c.ne_exp, c.product, c.isp_thd, c.isp_floor};
        std::vector<uint32_t> asks;
        ae_hdr_recfg_run run = hdr_recfg_start(in, ne);
        while (run.ask != 0) {
            asks.push_back(run.ask);
            hdr_recfg_answer(in, ne, run, step64(run.ask));
        }
        const ae_hdr_recfg_out& out = run.out;
        EXPECT_EQ(asks, c.want_asks) << c.name;
        EXPECT_EQ(out.changed, c.changed) << c.name;
        EXPECT_EQ(out.c, c.want_c) << c.name;
        EXPECT_EQ(ne.afe, c.want_afe) << c.name;
        EXPECT_EQ(ne.isp, c.want_isp) << c.name;
    }
}

// The seamless switch: no trigger is "no switch" and clears the counts; a single-exposure frame
// waits out the tuned frame count; a staggered one is done once the ratio is within the tolerance
// of the divide ratio (x1024), the policy's tolerance standing in for a tuned one below 1.
TEST(HdrSharedCore, SeamlessResult) {
    struct Case {
        const char* name;
        int32_t tol_default, trig, mode, valid;
        int64_t ratio;
        int32_t want_res, want_rtsm, want_frm;
    } cases[] = {
        {"no trigger", 30, 0, 9, 2, 1025, 2, 0, 0},
        {"staggered, within 30", 30, 1, 9, 2, 1025, 1, 4, 6},
        {"staggered, beyond 20", 20, 1, 9, 2, 1025, 0, 4, 6},
        {"single exposure", 30, 1, 9, 1, 5000, 0, 0, 6},
    };
    ae_hdr_Param t = {};
    t.seamless_frm = 10;
    for (const Case& c : cases) {
        int32_t res = -1, rtsm = 3, frm = 5;
        ae_seamless_words w = {&res, &rtsm, &frm};
        capture_log(0);
        vhdr_update_seamless_result({{c.tol_default, true}, c.trig, c.mode, c.valid, 0, 0, 1000, c.ratio}, w, t);
        EXPECT_EQ(res, c.want_res) << c.name;
        EXPECT_EQ(rtsm, c.want_rtsm) << c.name;
        EXPECT_EQ(frm, c.want_frm) << c.name;
    }
}

}  // namespace ae_hdr_frame_test
