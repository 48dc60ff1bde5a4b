// The Scene module through libcorvin's exports as a camera host drives it: the tuning load's
// write-backs into the NVRAM face record, and the scene words of AF_HANDLE_V2.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include "../front/af_host.h"
#include "af_frame_items.h"
#include "af_process_items.h"

using af_host::lines_containing;
using af_host::props;

namespace {

constexpr uint32_t kDev = 2;

int32_t word_at(const void* block, size_t byte) {
    int32_t v = 0;
    memcpy(&v, static_cast<const uint8_t*>(block) + byte, sizeof v);
    return v;
}

// A device initialised with the builders' records (or this block) in an AF mode; frames with
// the builders' still frame input.
struct Host {
    af_host::Corvin lib;
    af_HandleInput in = af_tuning::frameInput();
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    explicit Host(uint32_t mode, af_tuning::NvramBlock* block = nullptr) {
        props()["vendor.debug.af.log.enable"] = "1";
        lib.load();
        lib.init_with(kDev, nullptr, 0);
        cam3a_test::LoggerCapture::clear();
        lib.init_v2(kDev, block);
        if (mode == 0) return;
        af_ProcessItem mode_item = {0, 0, &mode, sizeof mode, 0};
        af_ProcessParam mode_param = {1, 0, &mode_item};
        lib.process(kDev, AF_SET_MODE, &mode_param, sizeof mode_param);
    }
    ~Host() { lib.finalize(kDev, nullptr, 0, nullptr, nullptr); }

    void frame() {
        ++in.frame_number;
        af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        lib.process(kDev, AF_HANDLE_V2, &param, sizeof param);
    }
};

}  // namespace

// The face words the scene load normalises, read back through AF_GET_TUNING_PARAM type 4.
TEST(SceneHost, FaceWriteBacksReadBack) {
    af_tuning::NvramBlock block;
    af_tuning::edit_block<af_face_View>(block.get()->face, [](af_face_View& v) {
        v.off_input_num = 0;  // loaded as 10
        v.fd_af_chg_range = 1;  // below fd_af_chg_num
        v.fd_af_chg_num = 4;
        v.fd_target_diff_thr = 0;  // loaded as 100
    });
    // Loaded as 35.
    af_tuning::edit_block<af_scene1_View>(block.get()->scene1, [](af_scene1_View& v) { v.gsum_chg_area = 0; });
    // A tuned stable mask stays.
    af_tuning::edit_block<af_scene2_View>(block.get()->scene2, [](af_scene2_View& v) { v.cd_stb_bits = 0x0300; });
    Host host(0, &block);
    EXPECT_EQ(lines_containing("[AFParam][SCD] load parameter ").size(), 1u);
    EXPECT_EQ(lines_containing("[AFParam][SCD][Operation][Bit] CD chg 4bdf, stb 300 / HB chg 4adf, stb 0 ").size(), 1u);

    af_TuningQuery query = {};
    query.type = AF_TUNING_FACE;
    af_ProcessItem items[1] = {{0, 0, &query, sizeof query, 0}};
    af_ProcessParam param = {1, 0, items};
    host.lib.process(kDev, AF_GET_TUNING_PARAM, &param, sizeof param);
    ASSERT_NE(query.data, nullptr);
    EXPECT_EQ(query.size, 64);
    EXPECT_EQ(word_at(query.data, 20), 10);
    EXPECT_EQ(word_at(query.data, 52), 4);
    EXPECT_EQ(word_at(query.data, 116), 100);
}

// Continuous AF: the output's sceneChange (+144) and sceneStable (+148) follow the monitor's
// aggregation every frame; AE leaving its stable state is a change and an unsettled scene.
TEST(SceneHost, HandleOutputFollowsTheScene) {
    Host host(2);
    struct Step {
        int32_t ae_stable, change, stable;
        const char* line;
    } steps[] = {{1, 0, 1, "SCD_D: chg/stb[0/1] "}, {0, 1, 0, "SCD_D: chg/stb[1/0] "}, {1, 0, 1, "SCD_D: chg/stb[0/1] "}};
    for (const Step& s : steps) {
        cam3a_test::LoggerCapture::clear();
        host.in.ae_stable = s.ae_stable;
        memset(&host.out, 0x5a, sizeof host.out);
        host.frame();
        EXPECT_EQ(word_at(&host.out, 144), s.change) << s.line;
        EXPECT_EQ(word_at(&host.out, 148), s.stable) << s.line;
        EXPECT_EQ(lines_containing(s.line).size(), 1u) << s.line;
        EXPECT_EQ(lines_containing("AE[").size(), 1u) << s.line;
    }
}

// Gyro words off the reference for the tuned count latch the GYRO change: sceneChange (+144)
// turns 1 on the second frame.
TEST(SceneHost, GyroChangeThroughTheExports) {
    af_tuning::NvramBlock block;
    af_tuning::edit_block<af_scene0_View>(block.get()->scene0, [](af_scene0_View& v) {
        v.gyro_chg_thr = 100;
        v.gyro_chg_num = 2;
    });
    Host host(2, &block);
    host.in.gyro[0] = 300;
    host.in.gyro[1] = 400;
    host.in.gyro_valid = 1;
    const int32_t want[2] = {0, 1};
    for (int32_t f = 0; f < 2; ++f) {
        cam3a_test::LoggerCapture::clear();
        host.frame();
        EXPECT_EQ(word_at(&host.out, 144), want[f]) << f;
        EXPECT_EQ(lines_containing("SCD_D: GYRO(ref,cur,stb) (0,500,").size(), 1u) << f;
    }
}

// During a search an ISO doubling in the handle input (+160) is a whole stop: the Refocus
// detector latches its change.
TEST(SceneHost, IsoDoublingDuringSearchLatchesRefocus) {
    Host host(1);
    host.frame();
    host.lib.process(kDev, AF_TRIGGER, nullptr, 0);
    int32_t n = 0;
    while (host.out.is_af_search != 3 && n++ < 10) host.frame();
    ASSERT_EQ(host.out.is_af_search, 3);
    host.frame();  // a first frame in the search at the same ISO
    cam3a_test::LoggerCapture::clear();
    host.in.iso = 2 * host.in.iso;
    host.frame();
    EXPECT_EQ(lines_containing("ISODiff 100(30) ").size(), 1u);
    EXPECT_EQ(lines_containing("chg 1 stb 0\n").size(), 1u);
}
