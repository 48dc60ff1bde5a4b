// The v7_s per-frame core through libmerrow's exports (loaded with dlopen) on the camera stand-in
// with the library's built-in tuning and the host logger recording the information, tone and
// smoothing lines: run by the v7_0 state machine while "vendor.debug.ae.meter_switch" is set.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_host_capture.h"

namespace {

constexpr uint32_t kSensor = 0;

struct Loop {
    Merrow lib;
    cam3a_camera::Host host;

    void start(uint32_t platform, int delay) {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level", "vendor.debug.ae.cache.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "292", 1);  // information, tone and smoothing lines
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
        ASSERT_EQ(lib.select_platform(kSensor, platform), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = kSensor;
        host.delay = delay;
        host.sensor_model.histograms = true;
        ASSERT_EQ(host.init("/nonexistent/ParameterDB.db", "/nonexistent/ParameterDB_ae.db"), 1);
        host_lines().clear();
    }
};

}  // namespace

// With the meter switch set, every computing frame of the v7_0 flow runs the v7_s core: the face
// check, the v7_s smoothing and the tone curve, and never the v7_0 smoothing.
TEST(V7sCoreHost, MeterSwitchRunsTheV7sCoreInTheV7_0Flow) {
    setenv("vendor.debug.ae.meter_switch", "1", 1);
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_0, 2));
    constexpr int kFrames = 6;
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(l.host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[init_cae_info]").size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(host_lines_with("[get_ae_tone_curve] gama cnt y:").size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(host_lines_with("[get_ae_smooth_v7_s]isConverged:").size(), static_cast<size_t>(kFrames));
    EXPECT_TRUE(host_lines_with("[get_ae_smooth_idx_v7_0]").empty());
    unsetenv("vendor.debug.ae.meter_switch");
}
