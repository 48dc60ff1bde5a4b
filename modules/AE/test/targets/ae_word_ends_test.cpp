// The metering targets' cores on tuning and host words at the int32 ends: the face windows scaled
// by the tuning's percentages, the mixed weighting's shares and the touch probability. Each row
// holds a result that does not fit the 32 or 64 bits its sum or product was formed in before (the
// sanitizer build reported the overflow), next to a row within range that keeps its result.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ae_face_y_steps.h"
#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "ae_target_steps.h"
#include "targets_frame.h"

namespace {

struct RoiCase {
    int32_t box[4];  // x low, x high, y low, y high (blocks)
    int32_t shape, gau, gau_min;
    int32_t scaled[4], crop[4], gau_roi[4];
};

}  // namespace

// A face window scaled by percentages far out spans the whole int32 range: its span (2^32 - 1) is
// taken in 64 bits for the crop and the Gaussian-crop minimum, and the log's centre is held.
TEST(WordEnds, FaceWindowsScaledByPercentagesFarOut) {
    const RoiCase cases[] = {
        {{4, 10, 2, 6}, 100, 50, 0, {4, 10, 2, 6}, {4, 10, 2, 6}, {6, 8, 2, 6}},  // y below its minimum
        // x: the high edge at the int32 top, both sides pushed outward by -2^31 %: the low side
        // lands at the top, the high side at the bottom.
        {{0, INT32_MAX, 0, 0}, INT32_MIN, 100, INT32_MAX, {INT32_MAX, INT32_MIN, 0, 0}, {31, 0, 0, 0},
         {INT32_MAX, INT32_MIN, 0, 0}},
        {{0, INT32_MAX, 0, 0}, INT32_MAX, 100, 5, {0, 31, 0, 0}, {0, 31, 0, 0}, {0, 30, 0, 0}},  // inward: held
    };
    for (const auto& c : cases) {
        for (uint32_t mask : {0u, AE_LOG_FACE}) {
            capture_log(mask);
            std::unique_ptr<ae_face_Param> t(new ae_face_Param());
            for (int k = 0; k < 4; ++k) {
                t->shape_pct[k] = c.shape;
                t->gau_pct[k] = c.gau;
            }
            t->crop_pct[0] = t->crop_pct[1] = 100;
            t->gau_en = 1;
            t->gau_min[0] = c.gau_min;
            t->gau_min[1] = 5;
            std::unique_ptr<ae_face_area_state> area(new ae_face_area_state());
            std::unique_ptr<ae_face_y_state> fy(new ae_face_y_state());
            int32_t* e = area->entry[0];
            e[AE_FE_X_LO] = c.box[0];
            e[AE_FE_X_HI] = c.box[1];
            e[AE_FE_Y_LO] = c.box[2];
            e[AE_FE_Y_HI] = c.box[3];
            ae_face_y_in in = {};
            in.head = "cal_fdy_test";
            in.fy = fy.get();
            in.area = area.get();
            in.t = t.get();
            in.count = 1;
            in.w = 32;
            in.h = 24;
            ae_face_y_rois(in);
            const ae_face_y_face& f = fy->face[0];
            const std::string what = std::to_string(c.box[1]) + " at " + std::to_string(c.shape) + "%";
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(f.scaled[k], c.scaled[k]) << what << " scaled " << k;
                EXPECT_EQ(f.crop[k], c.crop[k]) << what << " crop " << k;
                EXPECT_EQ(f.gau[k], c.gau_roi[k]) << what << " gau " << k;
            }
        }
    }
}

// The mixed weighting's four weights are the tuning's: over a sum of 1 each share reaches the
// int32 ends, and the shares' sum and the main share are formed in 64 bits and held.
TEST(WordEnds, MixedWeightingShares) {
    const struct {
        int32_t w[4];
        int32_t dt, mt, bt, sum, main;
    } cases[] = {
        {{1, 1, 1, 1}, 25, 25, 25, 75, 25},
        {{0, 1, 1, -1}, 100, 100, -100, 100, 0},
        {{-2147483647, 2147483647, 2147483647, -2147483646}, INT32_MAX, INT32_MAX, INT32_MIN, 2147483646, -2147483546},
        {{-2147483647, 2147483647, 2147483647, 2147483647}, 50, 50, 50, 150, -50},
        {{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN + 3}, INT32_MAX, INT32_MAX, INT32_MIN, 2147483646, -2147483546},
    };
    for (const auto& c : cases) {
        capture_log(AE_LOG_TARGET);
        std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
        ae_meter_Param& m = g->meter;
        m.mix_points[0] = m.mix_points[1] = m.mix_points[2] = 1;
        for (int k = 0; k < 4; ++k) m.mix_wt[k] = c.w[k];
        ae_target_info ti = {};
        ae_target_frame tf = {};
        tf.tuning = g.get();
        tf.ti = &ti;
        target_mixed_weighting(tf);
        const std::string what = std::to_string(c.w[0]) + "/" + std::to_string(c.w[1]) + "/" + std::to_string(c.w[2]) +
                                 "/" + std::to_string(c.w[3]);
        EXPECT_EQ(ti.dt_wet, c.dt) << what;
        EXPECT_EQ(ti.mt_wet, c.mt) << what;
        EXPECT_EQ(ti.bt_wt, c.bt) << what;
        EXPECT_EQ(ti.wet_sum, c.sum) << what;
        EXPECT_EQ(ti.main_wet, c.main) << what;
    }
}

// The touch probability is a tuning word: its complement 1024 - p scales the other entries, formed
// in 64 bits and held (p = INT32_MIN overflowed it). Outside 1..1023 the touch CWR is the limited
// CWR itself.
TEST(WordEnds, TouchProbabilityAtTheEnds) {
    const struct {
        int32_t p, cwr;
    } cases[] = {
        {512, (512 * 1200 + 512 * 800 + 512) >> 10},
        {0, 1200},
        {INT32_MIN, 1200},  // complement 2^31 + 1024, held at INT32_MAX
        {INT32_MAX, 1200},
    };
    for (const auto& c : cases) {
        capture_log(AE_LOG_TOUCH);
        std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
        g->flow.touch_thd[0] = g->flow.touch_thd[1] = 1200;
        g->flow.touch_ratio[0] = 0;
        g->flow.touch_ratio[1] = 1 << 20;
        g->flow.touch_prob = c.p;
        ae_touch_state touch = {};
        touch.toh_y = 1000;
        ae_target_prob_info record = {};
        record.prob[0] = 1024;
        int32_t cwr = 0;
        touch_target(*g, touch, &record, "check_touch_target_test", 1024, 0, 1000, 800, &cwr);
        EXPECT_EQ(cwr, c.cwr) << c.p;
        EXPECT_EQ(record.prob[23], c.p);
        // Entry 0 scaled by the complement in the 32-bit scaling: (1024 x r + 512) / 1024.
        const int32_t r = c.p == INT32_MIN ? INT32_MAX : static_cast<int32_t>(1024 - static_cast<int64_t>(c.p));
        const int32_t want0 = static_cast<int32_t>(static_cast<uint32_t>(1024u * static_cast<uint32_t>(r) + 512u)) / 1024;
        EXPECT_EQ(record.prob[0], want0) << c.p;
    }
}
