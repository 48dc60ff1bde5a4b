// The automatic HDR detection core through its own header: the on/off hysteresis with fixed
// thresholds and thresholds by BV, on the detection state alone.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "hdr_frame.h"

namespace ae_hdr_detect_test {

namespace {

struct Detector {
    std::unique_ptr<ae_hdr_Param> hdr{new ae_hdr_Param()};
    std::unique_ptr<ae_rsv_Param> rsv{new ae_rsv_Param()};
    ae_hdr_detect_state st = {};
    Detector(int32_t on_frm, int32_t off_frm) {
        hdr->hdrdt_on_evd = 3000;
        hdr->hdrdt_off_evd = 2000;
        hdr->hdrdt_hlpcnt_thd = 10;
        hdr->hdrdt_on_frm = on_frm;
        hdr->hdrdt_off_frm = off_frm;
    }
    uint32_t frame(int32_t evd, int32_t hlpcnt, int32_t bv = 0) {
        auto_hdr_detect({bv, evd, hlpcnt, &ae_policy_v7_0}, st, {hdr.get(), rsv.get()});
        EXPECT_EQ(st.decision, static_cast<int32_t>(st.state));
        return st.state;
    }
};

}  // namespace

// The hysteresis: the on count needs both measures at their on thresholds and restarts on any
// frame that misses one (a high EV difference with too few highlights among them); once on, a
// frame that misses the off EV difference or only the highlight share counts towards off.
TEST(HdrDetect, OnAndOffByFrameCounts) {
    struct Step {
        int32_t evd, hlpcnt;
        uint32_t state, on_cnt, off_cnt;
    } steps[] = {
        {3000, 10, 0, 1, 0}, {3500, 9, 0, 0, 0},  // too few highlights: the on count restarts
        {3000, 10, 0, 1, 0}, {4000, 50, 1, 0, 0},  // two frames in a row: on
        {2500, 10, 1, 0, 0},                       // between the thresholds: stays on
        {1999, 10, 1, 0, 1}, {5000, 20, 1, 0, 0},  // one low frame, then a good one restarts the off count
        {5000, 9, 1, 0, 1},  {1000, 0, 0, 0, 0},   // highlights alone count towards off
    };
    Detector d(2, 2);
    capture_log(0);
    int n = 0;
    for (const auto& s : steps) {
        EXPECT_EQ(d.frame(s.evd, s.hlpcnt), s.state) << "step " << n;
        EXPECT_EQ(d.st.on_cnt, s.on_cnt) << "step " << n;
        EXPECT_EQ(d.st.off_cnt, s.off_cnt) << "step " << n++;
    }

    Detector once(1, 1);
    EXPECT_EQ(once.frame(3000, 10), 1u);  // one qualifying frame is enough
    EXPECT_EQ(once.frame(0, 10), 0u);
}

// Thresholds by BV: interpolated over the table's points; with zero points every threshold is 0,
// so any frame with non-negative measures qualifies.
TEST(HdrDetect, ThresholdsByBv) {
    Detector d(1, 1);
    d.rsv->hdrdt_bv_en = 1;
    d.rsv->hdrdt_bv_points = 2;
    const int32_t axis[4] = {0, 4000, 0, 0}, on[4] = {2000, 4000, 0, 0}, off[4] = {1000, 3000, 0, 0},
                  hl[4] = {5, 15, 0, 0};
    memcpy(d.rsv->hdrdt_bv_axis, axis, sizeof axis);
    memcpy(d.rsv->hdrdt_on_evd, on, sizeof on);
    memcpy(d.rsv->hdrdt_off_evd, off, sizeof off);
    memcpy(d.rsv->hdrdt_hlpcnt_thd, hl, sizeof hl);
    std::string& log = capture_log(0x200);
    EXPECT_EQ(d.frame(2900, 10, 2000), 0u);  // on threshold 3000 at BV 2000
    EXPECT_EQ(d.st.on_evd, 3000);
    EXPECT_EQ(d.st.off_evd, 2000);
    EXPECT_EQ(d.st.hlpcnt, 10);
    EXPECT_EQ(d.frame(3000, 10, 2000), 1u);
    EXPECT_NE(log.find("[auto_hdr_detect_v7_0] hdrdt_state:1, bv:2000, evd:3000, on_evd:3000, off_evd:2000, hlpcnt:10, "
                       "hlpcnt_thd:10, on/off_stb_cnt:0/0, bvtbl_en:1\n"),
              std::string::npos)
        << log;

    Detector z(1, 1);
    z.rsv->hdrdt_bv_en = 1;
    z.rsv->hdrdt_bv_points = 0;
    capture_log(0);
    EXPECT_EQ(z.frame(0, 0), 1u);
    EXPECT_EQ(z.st.on_evd, 0);
    EXPECT_EQ(z.st.hlpcnt, 0);
}

// An unknown state is reported and kept; the v6_s member logs under its own name.
TEST(HdrDetect, UnknownStateAndTheV6sName) {
    Detector d(1, 1);
    d.st.state = 7;
    std::string& log = capture_log(0);
    d.frame(5000, 50);
    EXPECT_EQ(log, "[auto_hdr_detect_v7_0] Error, UNKNOWN HDR DETECT STATE:7\n");
    EXPECT_EQ(d.st.state, 7u);

    Detector v(1, 1);
    capture_log(0x200);
    auto_hdr_detect({0, 5000, 50, &ae_policy_v6_s}, v.st, {v.hdr.get(), v.rsv.get()});
    EXPECT_EQ(v.st.state, 1u);
    EXPECT_NE(log.find("[auto_hdr_detect_v6_s] hdrdt_state:1, "), std::string::npos) << log;
}

}  // namespace ae_hdr_detect_test
