// Automatic flicker detection through libmerrow's exports (loaded with dlopen), with the camera
// stand-in of tools/camera under 50 Hz mains: a scene whose exposure settles below one half period
// (10 ms) with room in its tones to rise. Once a detector holds, de-flicker 2.0 raises the target
// and the exposures the host applies move to whole half periods and stay there; without a
// detection they stay below 10 ms.
#include "ae_log2_table.h"
#include "ae_loop_host.h"

namespace {

constexpr uint64_t kHalfPeriodNs = 10000000;  // 50 Hz mains

enum class Source { none, image, als };

class FlickerHost : public ::testing::TestWithParam<Source>, protected LoopHost {
protected:
    void SetUp() override {
        // The scene and flicker lines only (0x20).
        ASSERT_NO_FATAL_FAILURE(start(
            "32",
            [](config::ae_group_Param& g) {
                g.meter.deflk_en_b = 2;  // de-flicker 2.0
                g.flowft.img_flk_en = 1;
                g.meter.img_flk_window = 5;
                g.meter.img_flk_thd = 10;
                g.meter.img_flk_value = 5;
                g.hdr.als_flk_en = 1;
                g.hdr.als_flk_enter = 4;
                g.hdr.als_flk_leave = 100;
                // Soft-stable for flicker holds through the de-flicker raise (3 EV while held, 0.3 to
                // enter).
                g.flowft.soft_flk_en = 1;
                g.flowft.soft_flk_thd[0] = 300;
                g.flowft.soft_flk_thd[1] = 30;
                g.meter.dt_pct = 200;
                g.meter.mt_pct[0] = 200;
                g.meter.mt_pct[1] = 880;
                g.meter.bt_pct = 40;
                g.meter.y_hist_tones = 1;
            },
            [](cam3a_camera::Host& h) {
                h.sensor_model.scene = 150.0;  // about 3 ms at the target
                h.sensor_model.histograms = true;
            }));
    }
};

}  // namespace

TEST_P(FlickerHost, DetectionMovesTheExposureToWholeHalfPeriods) {
    for (int i = 0; i < 20; ++i) ASSERT_EQ(host.run_frame(), 1);
    ASSERT_LT(host.sensor_model.exp_ns, kHalfPeriodNs);
    ASSERT_GT(host.sensor_model.exp_ns, kHalfPeriodNs / 5);

    // From now on the host reports flicker (or nothing, for the comparison).
    ae_vsync_flicker_item flicker = {};
    if (GetParam() == Source::image) flicker = {{6, 1}, 1, 0};
    if (GetParam() == Source::als) flicker = {{0, 0}, 0, 1};
    host.extra_vsync[0] = {AE_VSYNC_ITEM_FLICKER, sizeof flicker, &flicker};
    host.extra_count = 1;
    host_lines().clear();
    std::vector<uint64_t> applied;
    uint32_t base = 0;
    for (int i = 0; i < 30; ++i) {
        host.begin_frame();
        base = host.sensor_model.luminance();
        ASSERT_EQ(host.finish_frame(), 1);
        applied.push_back(host.sensor_model.exp_ns);
    }
    const std::vector<uint64_t> last(applied.end() - 15, applied.end());
    if (GetParam() == Source::none) {
        for (uint64_t e : last) EXPECT_LT(e, kHalfPeriodNs);
        EXPECT_EQ(host_lines_with("[img_flk_detect_ctrl_v7_0]").back().find(",detect:1,"), std::string::npos);
    } else {
        // Settled on whole half periods, and not moving between frames (no oscillation).
        for (uint64_t e : last) {
            EXPECT_GE(e, kHalfPeriodNs);
            EXPECT_EQ(e % kHalfPeriodNs, 0u) << e;
            EXPECT_EQ(e, last.back());
        }
    }
    if (GetParam() == Source::image) {
        EXPECT_NE(host_lines_with("[img_flk_detect_ctrl_v7_0]").back().find(",detect:1,"), std::string::npos);
    }
    if (GetParam() == Source::als) {
        EXPECT_FALSE(host_lines_with("[als_flk_detect_ctrl_v7_0] flk_state_ori/new :0/1,").empty());
    }

    // The AE information of the last frame: its dynamic range is that of the frame's tones (the
    // dark and mid tone the flat part, repaired by 2 codes; the bright tone the brighter centre),
    // and the de-flicker word says whether the correction ran.
    const ae_info_record info = this->info();
    const uint32_t centre = base + base / 4 > 4095 ? 4095 : base + base / 4;
    EXPECT_EQ(info.dr, ae_log2_table[centre / 4 * 4] - ae_log2_table[base / 4 * 4]);
    EXPECT_EQ(info.de_flk, GetParam() == Source::none ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, FlickerHost, ::testing::Values(Source::none, Source::image, Source::als),
                         [](const ::testing::TestParamInfo<Source>& p) {
                             return p.param == Source::none ? std::string("NoFlicker")
                                    : p.param == Source::image ? std::string("ImageDetector")
                                                               : std::string("AmbientLightSensor");
                         });
