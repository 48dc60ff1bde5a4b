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

// The same scan with phase detection on (PD enabled by tuning, the host's lists of 2 x 2 centre
// windows and the touch area each frame, all aimed at the sharpest position): every step's line carries the frame's
// PD value and confidence, and the end reports for each scan window where its PD crossed zero
// against its FV peak.
TEST(AfMfLoop, FullScanWithPdListsReportsThePdWords) {
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = 520;
    af_host::props()["vendor.debug.af.log.enable"] = "1";
    af_host::props()["vendor.debug.af.dumpdata"] = "1";
    af_host::props()["vendor.debug.af.enable"] = "1";
    af_host::props()["vendor.debug.af.localfullscan.width"] = "2";
    af_host::props()["vendor.debug.af.localfullscan.height"] = "2";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    loop_search_tuning(block.get());
    pd_hybrid_tuning(block.get());
    lib.init_v2(kDev, &block);
    std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, kDev, cam.config()));
    host->in.full_scan_step = kStep;
    host->setup.setup_mode = 2;  // phase detection as the hybrid's source
    PdScene pd;
    pd.sharpest = cam.scene.sharpest;
    pd.confidence = 90;
    uint64_t rng = 3;
    Lens lens;
    lens.lag = 1;
    lens.max_speed = 40;
    lens.place(0);
    auto frame = [&](int32_t at) {
        host->list_a = pd_list(pd, at, 2, 2, &rng);
        // The trigger's touch area (kind 1, the ROI the scan runs with), measured like the centre.
        af_WinStatBuf& l = host->list_a;
        const int32_t i = l.count++;
        l.kind[i] = 1;
        l.target_dac[i] = l.target_dac[0];
        l.confidence[i] = l.confidence[0];
        l.pd_value[i] = l.pd_value[0];
        l.windows[i] = af_WinStatWindow{1500, 1000, 1000, 1000, i};
        show(*host, cam, at);
    };
    host->set_mode(1);
    host->command(AF_TRIGGER);
    frame(lens.position());
    host->set_mode(7);
    host->command(AF_TRIGGER);
    // The host asks for the touch area's PD window, as before its PD library measures it.
    af_PdBlockRequest request = {};
    request.windows[request.count++] = af_PdWindow{1, 1500, 1000, 1000, 1000, 0};
    af_PdBlockAnswer answer = {};
    af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam param = {2, 0, items};
    lib.process(kDev, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    cam3a_test::LoggerCapture::clear();
    bool peak_seen = false;
    for (int32_t n = 0; n < 3000 && !peak_seen; ++n) {
        frame(lens.position());
        peak_seen = !cam3a_test::LoggerCapture::linesWith("Fullscan_check [Peak]").empty();
        lens.command(host->out.focus_pos);
        lens.step();
    }
    ASSERT_TRUE(peak_seen);
    int32_t steps = 0, with_pd = 0;
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        if (dac_of(line) < 0) continue;
        ++steps;
        const size_t v = line.find("[PD value]\t"), c = line.find("[CONF]\t");
        ASSERT_NE(v, std::string::npos) << line;
        ASSERT_NE(c, std::string::npos) << line;
        const int32_t value = atoi(line.c_str() + v + strlen("[PD value]\t"));
        const int32_t conf = atoi(line.c_str() + c + strlen("[CONF]\t"));
        if (value != 0 && conf == 90) ++with_pd;
    }
    ASSERT_GT(steps, 10);
    // Away from the sharpest position every step measures a phase difference.
    EXPECT_GE(with_pd, steps - 2) << with_pd << " of " << steps;
    const auto windows = cam3a_test::LoggerCapture::linesWith("[PDCAF]");
    EXPECT_FALSE(windows.empty());
    if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
}

}  // namespace
