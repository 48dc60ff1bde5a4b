// Estimates over frames through the entry points: the host's cycle spreads the four steps, the
// statistic comes from an internal buffer, the host's HLS buffer or the host's pointer, and the
// output carries the numbers of the inputs the last complete estimate used.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_services.h"
#include "core/awb_front_services.h"

namespace awb_core_test {
namespace {

struct After {
    int32_t state;    // the core state after the frame
    int32_t stt_num;  // the statistic number of the last complete estimate, as the output has it
};

struct CycleCase {
    int32_t cycle;
    std::vector<After> frames;
};

class CoreCycles : public CoreFixture, public ::testing::WithParamInterface<CycleCase> {};

// The first frame runs a whole estimate (the cycle changed from none); after that a cycle of N
// spreads the steps over N frames, and the output keeps the numbers of the last complete
// estimate, whose step 0 read the frame that started it.
TEST_P(CoreCycles, SpreadTheStepsOverTheCycle) {
    const CycleCase& c = GetParam();
    const std::vector<uint8_t> stat = aao(300, 600, 400);
    for (size_t k = 0; k < c.frames.size(); ++k) {
        const int32_t number = static_cast<int32_t>(k) + 1;
        send_stat(stat, number);
        ASSERT_EQ(frame(c.cycle, number), AWB_OK) << "frame " << number;
        EXPECT_EQ(core->sub.core.core_state, c.frames[k].state) << "frame " << number;
        EXPECT_EQ(output->stt_num_awb, c.frames[k].stt_num) << "frame " << number;
        EXPECT_EQ(output->req_num_awb_main, c.frames[k].stt_num - 1000) << "frame " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Cycles, CoreCycles,
                         ::testing::Values(CycleCase{1, {{0, 1001}, {0, 1002}}},
                                           CycleCase{2, {{0, 1001}, {2, 1001}, {0, 1002}}},
                                           CycleCase{3, {{0, 1001}, {2, 1001}, {3, 1001}, {0, 1002}}},
                                           CycleCase{4, {{0, 1001}, {1, 1001}, {2, 1001}, {3, 1001}, {0, 1002}}},
                                           CycleCase{5, {{0, 1001}, {1, 1001}, {2, 1001}, {3, 1001}, {4, 1002},
                                                         {0, 1002}}}),
                         [](const ::testing::TestParamInfo<CycleCase>& info) {
                             return "cycle" + std::to_string(info.param.cycle);
                         });

using CoreFrames = CoreFixture;

// A change of cycle in the middle of an estimate starts a new one and completes it in that frame.
TEST_F(CoreFrames, ACycleChangeRunsAWholeEstimate) {
    const std::vector<uint8_t> stat = aao(300, 600, 400);
    for (int32_t number : {1, 2}) {
        send_stat(stat, number);
        ASSERT_EQ(frame(4, number), AWB_OK);
    }
    EXPECT_EQ(core->sub.core.core_state, 1);
    send_stat(stat, 3);
    ASSERT_EQ(frame(2, 3), AWB_OK);
    EXPECT_EQ(core->sub.core.core_state, 0);
    EXPECT_EQ(output->stt_num_awb, 1003);
}

// Without any statistic the frame fails with the statistic error and its line, and the next
// frame starts the estimate again.
TEST_F(CoreFrames, NoStatisticFailsTheFrame) {
    EXPECT_EQ(frame(1, 1), E_LIBTINDLE_STATISTIC_ERROR);
    EXPECT_EQ(core->sub.core.core_state, 0);
    const std::vector<std::string> want = {"[0][set_awb_input] Err:   619:, E_LIBTINDLE_STATISTIC_ERROR"};
    EXPECT_EQ(LoggerCapture::lines(), want);
}

// The host's HLS buffer is taken only when it holds a whole multi-exposure statistic.
TEST_F(CoreFrames, HlsBufferNeedsItsFullSize) {
    struct Case {
        int32_t size;
        int32_t want;
    } cases[] = {{1212423, E_LIBTINDLE_STATISTIC_ERROR}, {1212424, AWB_OK}};
    for (const Case& c : cases) {
        std::vector<uint8_t> hls(static_cast<size_t>(c.size));
        core->stat.aao = hls.data();
        core->stat.aao_size = c.size;
        const int32_t counter = core->sub.core.dump_counter;
        EXPECT_EQ(frame(1, 1), c.want) << c.size;
        EXPECT_EQ(core->sub.core.dump_counter, counter + (c.want == AWB_OK ? 1 : 0)) << c.size;
        core->stat.aao = nullptr;
        core->stat.aao_size = 0;
    }
}

// With smoothing off a host statistic is read in place of a filled internal buffer, which goes
// back unused.
TEST_F(CoreFrames, HostStatisticWinsWithSmoothingOff) {
    auto first_r = [this] {
        uint16_t r = 0;
        std::memcpy(&r, core->stat.opt_buf, sizeof(r));
        return r;
    };
    const std::vector<uint8_t> dim = aao(200, 400, 300);
    send_stat(dim, 1);
    ASSERT_EQ(frame(1, 1), AWB_OK);
    const uint16_t from_buffer = first_r();

    const std::vector<uint8_t> bright = aao(1000, 2000, 1500);
    send_stat(dim, 2);
    input.stat = bright.data();
    input.stat_line_size = kRowBytes;
    input.streaming = 0;
    input.magic = 2;
    ASSERT_EQ(awb_algo_main(0, &input, output.get()), AWB_OK);
    EXPECT_GT(first_r(), from_buffer);
    awb_stat_buf_desc desc = {};
    EXPECT_NE(bufmgr_get_latest_buf(0, &desc), 0) << "the internal buffer was given back";
}


// The host's LV is outside input: at the end of its range it is held where the frame's LV + 40
// and its way back stay in 32 bits, and the frame returns
// (fuzz/regressions/awb_exports/host_lv_at_range_end.bin).
TEST_F(CoreFrames, HostLvAtTheEndOfItsRange) {
    send_stat(aao(200, 400, 300), 1);
    input.streaming = 1;
    input.dynamic_cycle_enable = 1;
    input.dynamic_cycle = 1;
    input.magic = 1;
    input.lv = INT32_MAX;
    EXPECT_EQ(awb_algo_main(0, &input, output.get()), AWB_OK);
    EXPECT_EQ(core->scene_lv[1], INT32_MAX);
}

// The frame's LV is the scene LV of the whole core: the scene-LV query, the face input (LV and
// LV + 40), the panel damping's input and the shared information after the working buffers are
// freed all follow it, frame after frame (they stayed at 80 and 120 while only the estimation
// took the frame's value).
TEST_F(CoreFrames, TheFramesLvReachesEveryReader) {
    for (const int32_t lv : {100, 150}) {
        SCOPED_TRACE(lv);
        send_stat(aao(200, 400, 300), lv);
        input.streaming = 1;
        input.dynamic_cycle_enable = 1;
        input.dynamic_cycle = 1;
        input.magic = lv;
        input.lv = lv;
        ASSERT_EQ(awb_algo_main(0, &input, output.get()), AWB_OK);
        int32_t scene_lv = 0;
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_SCENE_LV, nullptr, 0, &scene_lv, sizeof scene_lv), AWB_OK);
        EXPECT_EQ(scene_lv, lv);
        EXPECT_EQ(core->sub.face.input.word[3], lv);
        EXPECT_EQ(core->sub.face.input.word[4], lv + 40);
        EXPECT_EQ(core->sub.pdamp.input.lv, lv);
        EXPECT_EQ(core->sub.pdamp.input.lv2, lv + 40);
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        EXPECT_EQ(core->shared_info.lv, lv);
        EXPECT_EQ(core->shared_info.lv2, lv + 40);
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
}

// Word 0 of the face input says whether the frame smooths over time: the host's smooth-enable
// flag, in the automatic mode and in a manual one alike (it followed the mode before).
TEST_F(CoreFrames, FaceInputWordZeroIsTheSmoothEnableFlag) {
    const struct {
        int32_t mode, streaming, want;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {2, 1, 1}, {2, 0, 0}};
    int32_t magic = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " streaming " << c.streaming);
        int32_t mode = c.mode;
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, sizeof mode, nullptr, 0), AWB_OK);
        const std::vector<uint8_t> stat = aao(200, 400, 300);
        send_stat(stat, magic);
        input.stat = stat.data();
        input.stat_line_size = kRowBytes;
        input.streaming = c.streaming;
        input.dynamic_cycle_enable = 1;
        input.dynamic_cycle = 1;
        input.magic = magic++;
        input.lv = 100;
        core->sub.face.input.word[0] = -1;
        ASSERT_EQ(awb_algo_main(0, &input, output.get()), AWB_OK);
        EXPECT_EQ(core->sub.face.input.word[0], c.want);
    }
}

// After an estimate the camera-debug AWBParams items 4 to 35 carry the estimate's P, P0, P1 and
// P2 of the eight lights (as GET_LIGHT_PROB hands them out), and the first debug block carries
// the last flash calculation after the main's words.
TEST_F(CoreFrames, AnEstimatePublishesItsProbabilitiesAndTheFlashRecord) {
    auto cal = std::make_unique<awb_fwb_cal_t>();
    cal->pure_flash_weight = 40;
    cal->preview_flash_gain = {700, 512, 300};
    cal->pure_flash_gain = {600, 512, 400};
    for (awb_gain_t& g : cal->preference) g = {512, 512, 512};
    awb_gain_t flash = {};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_CAL_FWB_GAIN, cal.get(), sizeof *cal, &flash, sizeof flash), AWB_OK);

    send_stat(aao(200, 400, 300), 1);
    ASSERT_EQ(frame(1, 1), AWB_OK);
    int32_t rows[7][8] = {};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, rows, sizeof rows), AWB_OK);
    const int32_t* reported = core->sub.debug_control.reported;
    const struct {
        int32_t first_item, row;
    } sets[] = {{4, 3}, {12, 0}, {20, 1}, {28, 2}};  // P, P0, P1, P2
    int32_t published = 0;
    for (const auto& set : sets) {
        for (int32_t light = 0; light < 8; ++light) {
            EXPECT_EQ(reported[set.first_item + light], rows[set.row][light]) << set.first_item << " " << light;
            published += reported[set.first_item + light];
        }
    }
    EXPECT_GT(published, 0) << "the estimate found its light";

    std::vector<uint8_t> block1(sizeof(awb_dbg_info)), block2(sizeof(awb_dbg_info2));
    awb_dbg_info_dst_t dst = {block1.data(), block2.data()};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
    awb_dbg_main_words words;
    std::memcpy(&words, block1.data() + AWB_DBG_MAIN_WORDS_AT, sizeof words);
    EXPECT_EQ(words.flash.version, 7521001);
    EXPECT_EQ(words.flash.state, 201);
    EXPECT_EQ(words.flash.weight, 40);
    EXPECT_EQ(words.flash.preview.r, 700);
    EXPECT_EQ(words.flash.pure.b, 400);
    EXPECT_EQ(words.flash.result.r, flash.r);
    EXPECT_EQ(words.flash.result.g, flash.g);
    EXPECT_EQ(words.flash.result.b, flash.b);
    EXPECT_EQ(words.lv, 100);
}

}  // namespace
}  // namespace awb_core_test
