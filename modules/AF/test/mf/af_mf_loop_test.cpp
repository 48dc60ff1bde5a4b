// A full scan through libcorvin's exports, loaded as a camera host loads it, on AFO statistics
// rendered from a photograph: AF_SET_MODE 7 and AF_TRIGGER with the dump requested, then every
// frame the host hands over the buffer of the scene seen at the lens's position and commands
// output word 0 to a lens that follows late at a limited speed.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_afo_camera.h"
#include "af_frame_items.h"

using namespace cam3a_camera::af_lens;

namespace {

constexpr uint32_t kDev = 0;

void show(AfoHostFrame& host, AfoCamera& cam, int32_t at) {
    std::vector<uint8_t> afo = cam.frame(at);
    host.frame(at, afo);
}
constexpr int32_t kStep = 32;

// The DAC of a "Fullscan_check [DAC]" line, or -1.
int32_t dac_of(const std::string& line) {
    const std::string head = "Fullscan_check [DAC]\t";
    if (line.rfind(head, 0) != 0) return -1;
    return atoi(line.c_str() + head.size());
}

TEST(AfMfLoop, FullScanFindsTheSharpestRenderedPosition) {
    AfoCamera cam;
    cam.scene.image = camera_photo();
    ASSERT_GT(cam.scene.image.width, 0);
    cam.scene.sharpest = 520;
    af_host::props()["vendor.debug.af.log.enable"] = "1";
    af_host::props()["vendor.debug.af.dumpdata"] = "1";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    loop_search_tuning(block.get());
    lib.init_v2(kDev, &block);
    std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, kDev, cam.config()));
    host->in.full_scan_step = kStep;
    Lens lens;
    lens.lag = 2;
    lens.max_speed = 40;
    lens.place(0);
    // The dump is asked for by a single-AF trigger; the scan itself by the trigger in mode 7.
    host->set_mode(1);
    host->command(AF_TRIGGER);
    show(*host, cam, lens.position());
    host->set_mode(7);
    host->command(AF_TRIGGER);
    cam3a_test::LoggerCapture::clear();
    int32_t reversals = 0, last_dir = 0, prev = lens.position();
    bool peak_seen = false;
    for (int32_t n = 0; n < 3000 && !peak_seen; ++n) {
        const int32_t at = lens.position();
        show(*host, cam, at);
        peak_seen = !cam3a_test::LoggerCapture::linesWith("Fullscan_check [Peak]").empty();
        lens.command(host->out.focus_pos);
        lens.step();
        const int32_t dd = lens.position() - prev;
        if (dd != 0 && !peak_seen) {
            const int32_t dir = dd > 0 ? 1 : -1;
            if (last_dir != 0 && dir != last_dir) ++reversals;
            last_dir = dir;
        }
        prev = lens.position();
    }
    std::vector<int32_t> dacs;
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        if (dac_of(line) >= 0) dacs.push_back(dac_of(line));
    }
    ASSERT_GT(dacs.size(), 10u);
    for (size_t i = 1; i < dacs.size(); ++i) EXPECT_EQ(dacs[i], dacs[0] + static_cast<int32_t>(i) * kStep) << i;
    const auto peaks = cam3a_test::LoggerCapture::linesWith("Fullscan_check [Peak]");
    ASSERT_EQ(peaks.size(), 1u);
    const int32_t peak = atoi(peaks[0].c_str() + strlen("Fullscan_check [Peak]\t"));
    EXPECT_LE(std::abs(peak - cam.scene.sharpest), kStep) << peak;
    EXPECT_EQ(reversals, 0) << "the scan never turns back";
    for (int32_t n = 0; n < 30; ++n) {
        const int32_t at = lens.position();
        show(*host, cam, at);
        lens.command(host->out.focus_pos);
        lens.step();
    }
    EXPECT_EQ(lens.position(), peak) << "the lens rests at the peak";
    if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
}

}  // namespace
