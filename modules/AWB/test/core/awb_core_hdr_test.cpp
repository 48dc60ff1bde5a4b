// HDR white balance: the exposure-ratio LV index, the SE brightness nodes from the SE histograms,
// the smoothing, AI-mode rescaling and protection of the SE gain, and the SE output through the
// entry points.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "awb_core_test_fixture.h"
#include "core/awb_core_services.h"

namespace awb_core_test {
namespace awb_core_hdr_test {
namespace {

// The SE histogram buffer: histograms A, B and C of 1024 bins.
constexpr int32_t kHistWords = 7168 + 1024;
constexpr int32_t kHistB = 1024;
constexpr int32_t kHistC = 7168;

std::vector<int32_t> v(const awb_gain_triple& g) { return {g.r, g.g, g.b}; }

bool logged(const std::string& part) {
    for (const auto& line : HostLog::lines()) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

class CoreHdr : public CoreFixture {
protected:
    awb_hdr_state& hdr() { return core->sub.core.hdr; }
    template <typename Edit>
    void config(Edit e) {
        awb_view_edit<awb_hdrconfig_View>(&core->sub.tuning.hdr.hdrconfig, e);
    }
    std::vector<uint32_t> hist = std::vector<uint32_t>(kHistWords, 0);
    int32_t hist_bytes() const { return static_cast<int32_t>(hist.size() * sizeof(uint32_t)); }
};

TEST(HdrRatioIndex, EndsAndBetween) {
    struct Case {
        int32_t a, b, index;
    } cases[] = {
        {100, 100, 0},  {200, 300, 10},       {1600, 1600, 40}, {25600, 30000, 80},
        {150, 150, 6},  {30000, 30000, 80},   {0, 100, 0},      {400, 401, 20},
        {401, 500, 21}, {12000, 12800, 70},
    };
    for (const Case& c : cases) EXPECT_EQ(hdr_wb_ratio_to_lv_index(c.a, c.b), c.index) << c.a << " " << c.b;
}

// The stop node: an empty histogram C at ratio 200 stops at the top; at ratio 100 a node N1 below 4
// searches histogram B down to bin 1 only, never below bin 0.
TEST_F(CoreHdr, StopNode) {
    hdr().se_hdr_en = 1;
    core->sub.core.input.window[0][0] = 200;
    core->sub.core.input.aao_value = 4096;
    hdr_wb_search_se_stop_point(core, hist.data(), hist_bytes(), 1024);
    EXPECT_EQ(hdr().n2, 4096);

    hist[kHistC + 700] = 10;  // f = 8: the first lit bin at or after 4096 / 8 gives the node
    hdr().n2 = 0;
    hdr_wb_search_se_stop_point(core, hist.data(), hist_bytes(), 1024);
    EXPECT_EQ(hdr().n2, 8 * 701);
    EXPECT_EQ(hdr().aaho_ratio, (8 + 8 * 323) * 100 / 4096);

    core->sub.core.input.window[0][0] = 100;
    for (int32_t n1 : {0, 3}) {
        std::fill(hist.begin(), hist.end(), 0);
        hist[kHistB + 1] = 5;
        hdr().n1 = n1;
        hdr().n2 = 0;
        hdr_wb_search_se_stop_point(core, hist.data(), hist_bytes(), 1024);
        EXPECT_EQ(hdr().n2, 4) << n1;
    }
    // A buffer too short for histogram C is not read.
    hdr().n2 = 77;
    hdr_wb_search_se_stop_point(core, hist.data(), hist_bytes() - 4, 1024);
    EXPECT_EQ(hdr().n2, 77);
    // The ratio and mid-tone gain below their minimums are logged.
    core->sub.core.input.window[0][0] = 50;
    hdr_wb_search_se_stop_point(core, hist.data(), hist_bytes(), 512);
    EXPECT_TRUE(logged("[hdr_wb_search_se_stop_point] u4HdrRatio = 50!!"));
    EXPECT_TRUE(logged("[hdr_wb_search_se_stop_point] ae_mid_tone_gain = 512!!"));
}

// The turning point of a histogram B lit in one bin is that bin's brightness; the whole share lies
// below it, which the low-share line reports. Node smoothing moves 90% of the way.
TEST_F(CoreHdr, TurningPoint) {
    hist[kHistB + 512] = 1000;
    hdr_wb_get_global_turning_point(core, hist.data(), hist_bytes());
    EXPECT_EQ(hdr().tp_h, 2048);
    EXPECT_EQ(hdr().tp_g, 2048);
    EXPECT_EQ(hdr().n1, 2048);
    EXPECT_TRUE(logged("[hdr_wb_get_global_turning_point] incorrect low_perc result!!"));

    config([](awb_hdrconfig_View& v) { v.node_smooth = 1; });
    std::fill(hist.begin(), hist.end(), 0);
    hist[kHistB + 112] = 1000;
    hdr_wb_get_global_turning_point(core, hist.data(), hist_bytes());
    EXPECT_EQ(hdr().n1, 2048 + (448 - 2048) * 90 / 100);

    hdr().n1 = 5;
    hdr_wb_get_global_turning_point(core, nullptr, hist_bytes());
    EXPECT_EQ(hdr().n1, 5);
}

// Smooth mode: speed 0 keeps the previous gain but for the one-unit minimum step, speed 100 takes
// the target. One-shot mode: at or below LV low the previous gain stays, at or above LV high the
// target is taken.
TEST_F(CoreHdr, Smoothing) {
    const awb_gain_triple prev = {500, 512, 700};
    const awb_gain_triple target = {600, 512, 650};
    awb_view_edit<awb_convergency_View>(&core->sub.tuning.nvram.convergency, [](awb_convergency_View& v) {
        v.stable_thr = 0;
        v.min_step = 1;
    });
    // One-shot smoothing over LV 50..150.
    awb_view_store(&core->sub.tuning.nvram.oneshot, awb_oneshot_View{1, 50, 150});
    struct Case {
        int32_t streaming, speed, lv;
        awb_gain_triple final_gain;
    } cases[] = {
        {1, 0, 100, {501, 512, 699}}, {1, 100, 100, target}, {0, 0, 50, prev},
        {0, 0, 20, prev},             {0, 0, 150, target},   {0, 0, 200, target},
        {0, 0, 100, {550, 512, 675}},
    };
    for (const Case& c : cases) {
        hdr().se_valid = 1;
        hdr().blended.target = target;
        hdr().blended.target_no_pref = target;
        hdr().se_out[0][0] = prev;
        hdr().se_out[0][1] = prev;
        core->main.frame_mode = 0;
        core->main.speed = c.speed;
        core->main.lv = c.lv;
        core->main.strobe = 0;
        core->mode_changed = 0;
        core->sub.core.input.smooth_enable = c.streaming;
        hdr_wb_smooth_se_gain(core);
        EXPECT_EQ(v(hdr().se_out[0][0]), v(c.final_gain)) << c.streaming << " " << c.speed << " " << c.lv;
        EXPECT_EQ(v(hdr().se_out[0][1]), v(c.final_gain));
    }
}

// In the AI modes the nodes are rescaled by 1600 / ratio.
TEST_F(CoreHdr, AiShift) {
    struct Case {
        int32_t mode, ratio, shift, n1, n2;
    } cases[] = {{100, 1600, 100, 300, 900}, {100, 800, 200, 600, 1800}, {101, 800, 200, 600, 1800},
                 {0, 800, 0, 300, 900}};
    for (const Case& c : cases) {
        hdr().n1 = 300;
        hdr().n2 = 900;
        hdr().ai_shift_ratio = 0;
        core->sub.core.input.window[0][0] = c.ratio;
        core->sub.core.input.window[0][1] = c.mode;
        hdr_wb_print_mode(core);
        EXPECT_EQ(hdr().ai_shift_ratio, c.shift);
        EXPECT_EQ(hdr().n1, c.n1);
        EXPECT_EQ(hdr().n2, c.n2);
    }
}

// The host's HDR ratio at the int32 ends: the AI-mode rescaling holds the nodes to int32, and the
// protection that follows forms its node span and gain differences wide, whatever nodes and SE
// gains it meets; nodes that fit rescale as ever.
TEST_F(CoreHdr, HostRatioAtTheEnds) {
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 4095, INT32_MAX - 1, INT32_MAX};
    const awb_gain_triple le = {512, 512, 512};
    for (int32_t ratio : {INT32_MIN, -160000, -1, 1, 100, INT32_MAX}) {
        for (int32_t n1 : ends) {
            for (int32_t n2 : ends) {
                SCOPED_TRACE(testing::Message() << ratio << " " << n1 << " " << n2);
                hdr().n1 = n1;
                hdr().n2 = n2;
                core->sub.core.input.window[0][0] = ratio;
                core->sub.core.input.window[0][1] = 100;
                hdr_wb_print_mode(core);
                const int64_t shift = hdr().ai_shift_ratio;
                auto held = [](int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v; };
                EXPECT_EQ(hdr().n1, held(shift * n1 / 100));
                EXPECT_EQ(hdr().n2, held(shift * n2 / 100));
                const int32_t rescaled[2] = {hdr().n1, hdr().n2};
                for (int16_t mode : {1, 2}) {
                    for (int32_t g : {INT32_MIN, 0, INT32_MAX}) {
                        config([mode](awb_hdrconfig_View& v) {
                            v.protect_mode = mode;
                            v.protect_limit = 1;
                        });
                        hdr().n1 = rescaled[0];
                        hdr().n2 = rescaled[1];
                        awb_gain_triple se = {g, 512, g / -2};
                        int32_t slope[3] = {};
                        hdr_wb_protect(core, &le, &se, slope);
                        EXPECT_GE(hdr().n1, std::min(0, rescaled[0]));
                    }
                }
            }
        }
    }
}

// The SE estimate's LV index moves the scene LV, which the host's LV holds within 40 of the int32
// ends: the sum is held to int32, and the eqv probability stays a percentage.
TEST_F(CoreHdr, SeLvIndexAtTheLvEnds) {
    for (int32_t lv : {INT32_MAX - 40, INT32_MIN + 40}) {
        core->scene_lv[0] = lv;
        core->scene_lv[1] = lv + 40;
        hdr().se_lv_offset = 80;  // the largest index
        for (int32_t light = 0; light < AWB_LIGHT_COUNT; ++light) {
            SCOPED_TRACE(testing::Message() << lv << " " << light);
            hdr_wb_calc_se_eqv_prob(core, light);
            const int32_t p = core->sub.core.hdr_se.light[light].pref.eqv_prob;
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 100);
        }
        hdr_wb_calc_prefer_color_v20(core);
    }
}

// Protection against the LE gain (512, 512, 512).
TEST_F(CoreHdr, Protect) {
    struct Case {
        int16_t mode, limit;
        int32_t n1, n2;
        awb_gain_triple se;
        awb_gain_triple se_after;
        int32_t n1_after, slope_r, flag;
        const char* line;
    } cases[] = {
        // Within the limit nothing changes.
        {2, 400, 1000, 2024, {612, 512, 512}, {612, 512, 512}, 1000, 400, 0, nullptr},
        // Beyond it the SE gain is pulled in to the limit.
        {2, 200, 1000, 2024, {612, 512, 512}, {562, 512, 512}, 1000, 200, 1,
         "HDR protect_2 limiit in positive maximum,new SE gain 562 512 512"},
        {2, 200, 1000, 2024, {412, 512, 512}, {462, 512, 512}, 1000, -200, 1,
         "HDR protect_2 limiit in positive minimum,new SE gain 462 512 512"},
        // Mode 1 moves the start node down instead.
        {1, 1, 1000, 1100, {2512, 512, 512}, {2512, 512, 512}, 0, 0, 1,
         "HDR protect_1 limiit in positive maximum,original start = 1000 new start = 0"},
        {1, 1, 1000, 1100, {512, 512, 300}, {512, 512, 300}, 888, 0, 1,
         "HDR protect_1 limiit in negative minimum,original start = 1000 new start = 888"},
        // A zero limit divides by nothing: the span reads as 0.
        {1, 0, 1000, 2024, {612, 512, 512}, {612, 512, 512}, 1000, 400, 1,
         "original start = 1000 new start = 1000"},
        // Equal nodes: no slope, the error line.
        {2, 0, 700, 700, {612, 512, 512}, {612, 512, 512}, 700, 0, 0, "HDR  start node = stop node"},
    };
    const awb_gain_triple le = {512, 512, 512};
    for (const Case& c : cases) {
        HostLog::lines().clear();
        config([&c](awb_hdrconfig_View& v) {
            v.protect_mode = static_cast<int16_t>(c.mode);
            v.protect_limit = static_cast<uint16_t>(c.limit);
        });
        hdr().n1 = c.n1;
        hdr().n2 = c.n2;
        awb_gain_triple se = c.se;
        int32_t slope[3] = {-1, -1, -1};
        hdr_wb_protect(core, &le, &se, slope);
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.limit << " " << c.n1 << " " << c.se.r);
        EXPECT_EQ(v(se), v(c.se_after));
        EXPECT_EQ(hdr().n1, c.n1_after);
        EXPECT_EQ(hdr().protect_flag, c.flag);
        if (c.mode == 2) {
            EXPECT_EQ(slope[0], c.slope_r);
        }
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

// Through the entry points: an SE method requested by the HDR mode (2) with the tuning word that
// lets such a frame take the SE path logs the SE output every frame; with the SE estimate
// following the LE estimate, the SE output gain is the LE output gain.
TEST_F(CoreHdr, SeOutputThroughTheEntryPoints) {
    int32_t mode = 2;
    const int32_t copy_word = 1;
    std::memcpy(reinterpret_cast<uint8_t*>(&core->sub.tuning) + 14508, &copy_word, sizeof copy_word);
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_HDR_MODE, &mode, 4, nullptr, 0), AWB_OK);
    for (int32_t n = 1; n <= 6; ++n) {
        send_stat(aao(300, 400, 350), n);
        ASSERT_EQ(frame(1, n), AWB_OK);
    }
    EXPECT_TRUE(logged("HDR SE Output"));
    EXPECT_TRUE(logged("[SMOOTH]HDR State"));
    const awb_gain_triple se = hdr().debug_out[0];
    EXPECT_EQ(v(se), v(core->main.awb_gain));
}


// The SE estimate on a 4 x 3 cell grid of 2 x 2 child blocks, written straight into an SE buffer.
constexpr int32_t kSeCols = 8;
constexpr int32_t kSeRows = 6;

template <typename Edit>
void block_weight(awb_core_data* core, Edit e) {
    awb_view_edit<awb_hdrblockweight_View>(&core->sub.tuning.hdr.hdrblockweight, e);
}

class CoreHdrSe : public CoreHdr {
protected:
    CoreHdrSe() {
        win[0] = kSeCols;
        win[1] = kSeRows;
        filter = 2;
    }
    void SetUp() override {
        CoreHdr::SetUp();
        ASSERT_EQ(core->sensor_setup.pb.pb_width, kSeCols / 2);
        ASSERT_EQ(core->sensor_setup.pb.pb_height, kSeRows / 2);
        core->sub.core.input.mode_word = 1;
        core->sub.core.input.window[0][0] = 400;  // exposure ratio 4
        core->sub.core.light.blocks = kSeCols * kSeRows;
        hdr().vhdr_en = 1;
        se().buf = se_buf.data();
        se().buf_bytes = static_cast<int32_t>(se_buf.size() * sizeof(uint16_t));
    }
    awb_hdr_se_estimate& se() { return core->sub.core.hdr_se; }
    void block(int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b, uint16_t flag) {
        const uint16_t v[4] = {r, g, b, flag};
        std::memcpy(&se_buf[4 * static_cast<size_t>(y * kSeCols + x)], v, sizeof(v));
    }
    std::vector<uint16_t> se_buf = std::vector<uint16_t>(4 * kSeCols * kSeRows, 0);
};

// Blocks of the SE buffer summed per light (weight mode 1: R + G + B + 1): a block below
// N1 x 100 / ratio does not count, an error block does not count, a block above the saturation
// level 409500 / ratio counts and is counted as saturated; the sums are kept / 16.
TEST_F(CoreHdrSe, ChildBlocksCombined) {
    block_weight(core, [](awb_hdrblockweight_View& v) { v.mode = 1; });
    hdr().n1 = 400;  // minimum G 100 at ratio 4; saturation 1023
    block(0, 0, 200, 300, 250, 5);
    block(1, 0, 50, 99, 60, 5);
    block(2, 1, 1100, 900, 800, 3);
    block(3, 2, 300, 300, 300, 14);
    ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
    EXPECT_EQ(se().skip, 0);
    const awb_hdr_se_sums& s = se().sums;
    EXPECT_EQ(s.cb[5], 1);
    EXPECT_EQ(s.wcb[5], 751);
    EXPECT_EQ(s.wcb2[5], 751);
    EXPECT_EQ(s.r[5], 200 * 751 / 16);
    EXPECT_EQ(s.g[5], 300 * 751 / 16);
    EXPECT_EQ(s.saturated[5], 0);
    EXPECT_EQ(s.cb[3], 1);
    EXPECT_EQ(s.saturated[3], 1);
    EXPECT_EQ(s.b[3], 800 * 2801 / 16);
    int32_t counted = 0;
    for (int32_t c : s.cb) counted += c;
    EXPECT_EQ(counted, 2);

    // Table weights: the brightest channel mapped onto the level N1 at saturation, the level's
    // entry of the light's table (mode 2) or of the LV-dependent default table.
    block_weight(core, [](awb_hdrblockweight_View& v) {
        v.mode = 2;
        for (int32_t k = 0; k < 17; ++k) v.table[1][k] = 100 + k;  // lights 3 and 4
    });
    ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
    // 1100 above 1023 maps to about 492 between N1 and 4095: entry 1.
    EXPECT_EQ(se().sums.wcb[3], 101);
    EXPECT_EQ(se().sums.wcb[5], 0);  // the untuned table of the other lights
    EXPECT_EQ(se().sums.cb[5], 1);
}

// With the strobe fired only the child blocks inside the border cells are read.
TEST_F(CoreHdrSe, StrobeBorderLimitsTheBlocks) {
    block_weight(core, [](awb_hdrblockweight_View& v) { v.mode = 1; });
    awb_view_edit<awb_misc_View>(&core->sub.tuning.misc, [](awb_misc_View& v) {
        v.border_cols = 1;  // one cell left and right
        v.border_rows = 1;  // one cell top and bottom
    });
    block(1, 1, 200, 300, 250, 5);        // in the border cells
    block(2, 2, 200, 300, 250, 5);        // inside: columns 2..5, rows 2..3
    block(6, 3, 200, 300, 250, 5);        // in the right border
    struct Case {
        int32_t strobe, counted;
    } cases[] = {{0, 3}, {1, 1}};
    for (const Case& c : cases) {
        core->sub.core.input.strobe = c.strobe;
        hdr().n1 = 400;
        ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
        EXPECT_EQ(se().sums.cb[5], c.counted) << c.strobe;
    }
    // Borders at the int32 ends: the largest leaves no block, the most negative all of them; the
    // extended Y windows' margins wrap on box words at the int32 ends.
    core->sub.core.input.strobe = 1;
    for (int32_t border : {INT32_MAX, INT32_MIN}) {
        awb_view_edit<awb_misc_View>(&core->sub.tuning.misc, [border](awb_misc_View& v) {
            v.border_cols = border;
            v.border_rows = border;
        });
        awb_view_edit<awb_box_set>(&core->sub.tuning.nvram.awbarea, [border](awb_box_set& b) {
            for (awb_xy_box& box : b.box) box.y_lower = box.y_upper = border;
        });
        awb_view_edit<awb_hdrextendywin_View>(&core->sub.tuning.hdr.hdrextendywin, [](awb_hdrextendywin_View& v) {
            for (uint16_t& m : v.margin) m = 65535;
        });
        hdr().n1 = 400;
        ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
        EXPECT_EQ(se().sums.cb[5], border == INT32_MAX ? 0 : 3) << border;
    }
}

// An SE path asked for without a whole SE buffer skips the SE estimate of the frame with one line;
// the LE estimate stands.
TEST_F(CoreHdrSe, MissingOrShortBufferSkips) {
    struct Case {
        bool present;
        int32_t bytes;
    } cases[] = {{false, 0}, {true, kSeCols * kSeRows * 8 - 1}};
    for (const Case& c : cases) {
        HostLog::lines().clear();
        se().buf = c.present ? se_buf.data() : nullptr;
        se().buf_bytes = c.bytes;
        ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
        EXPECT_EQ(se().skip, 1);
        EXPECT_TRUE(logged("SE estimate skipped"));
        hdr().se_valid = 1;
        hdr_wb_se_state3(core);
        EXPECT_EQ(hdr().se_valid, 0);
    }
}

// Tunes Conf1..Conf3 flat at 1.0, so that with the others untuned ConfTotal is 256.
void full_confidence(awb_core_data* core) {
    awb_view_edit<awb_hdrconfidence_View>(&core->sub.tuning.hdr.hdrconfidence, [](awb_hdrconfidence_View& v) {
        for (awb_hdr_knots* k : {&v.blocks, &v.distance, &v.run_gap}) *k = {0, 100, 256, 256};
    });
}

// Without any SE evidence (all WCB2 zero) the mask is empty and the SE target is the LE target,
// which the blend then takes even at full confidence.
TEST_F(CoreHdrSe, NoEvidenceKeepsTheLeTarget) {
    full_confidence(core);
    core->sub.core.target.target = {700, 512, 400};
    core->sub.core.target.target_no_pref = {700, 512, 400};
    core->sub.core.target.stat_gain = {690, 512, 410};
    ASSERT_EQ(hdr_wb_get_child_blk_stat_combine(core), 0);
    hdr_wb_se_state3(core);
    EXPECT_EQ(se().mask, 0u);
    EXPECT_EQ(se().state, 2);
    EXPECT_EQ(se().conf[0], 256);
    EXPECT_EQ(v(hdr().blended.target), v({700, 512, 400}));
    EXPECT_EQ(v(hdr().blended.stat_gain), v({700, 512, 400}));
    // Every block is counted (N1 0) but weighs nothing under the untuned default table.
    EXPECT_TRUE(logged("HDR SE: NoAnyReliable  CB Num 48"));
    EXPECT_EQ(hdr().se_valid, 1);
}

// ConfTotal 0 keeps the LE record, 256 takes the SE record, between them the blend is linear.
TEST_F(CoreHdrSe, BlendByConfTotal) {
    core->sub.core.target = {{400, 512, 800}, {410, 512, 790}, {420, 512, 780}};
    se().se = {{600, 512, 600}, {610, 512, 590}, {620, 512, 580}};
    struct Case {
        int32_t conf;
        awb_gain_triple target, stat;
    } cases[] = {{0, {400, 512, 800}, {420, 512, 780}},
                 {256, {600, 512, 600}, {620, 512, 580}},
                 {128, {500, 512, 700}, {520, 512, 680}}};
    for (const Case& c : cases) {
        se().conf[0] = c.conf;
        hdr_wb_blend_se_gains(core);
        EXPECT_EQ(v(hdr().blended.target), v(c.target)) << c.conf;
        EXPECT_EQ(v(hdr().blended.stat_gain), v(c.stat)) << c.conf;
    }
}

// The confidences with Conf1..Conf3 tuned flat at 1.0 and the others untuned: ConfTotal 256.
// Conf7 stays neutral whatever its three tuning words hold, so tuning them cannot switch the SE
// blend off (a ConfTotal of 0 would keep the LE target).
TEST_F(CoreHdrSe, Conf7WordsKeepTheTotal) {
    full_confidence(core);
    struct Case {
        int32_t word;
        int32_t value;
    } cases[] = {{1, 5}, {0, 1}, {2, -7}, {1, 0}};
    for (const Case& c : cases) {
        awb_view_edit<awb_hdrconfidence2_View>(&core->sub.tuning.hdr.hdrconfidence2,
                                               [&c](awb_hdrconfidence2_View& v) { v.conf7_word[c.word] = c.value; });
        hdr_wb_calc_se_confidence(core);
        EXPECT_EQ(se().conf[7], 256) << c.word << " " << c.value;
        EXPECT_EQ(se().conf[0], 256) << c.word << " " << c.value;
    }
    EXPECT_TRUE(logged("Conf7 256, ConfTotal 256"));
}

// The block pass's SE weight runs from the weight at N1 to the weight at 4095, held beyond.
TEST_F(CoreHdrSe, BlockSeWeight) {
    block_weight(core, [](awb_hdrblockweight_View& v) {
        v.weight_at_n1 = 8;
        v.weight_at_top = 32;
    });
    hdr().n1 = 1000;
    struct Case {
        int32_t brightness, weight;
    } cases[] = {{0, 8}, {1000, 8}, {2547, 20}, {4095, 32}, {9000, 32}};
    for (const Case& c : cases) {
        int32_t out = -1;
        hdr_wb_get_block_se_weight(core, c.brightness, &out);
        EXPECT_EQ(out, c.weight) << c.brightness;
    }
}

// The mode flags: video HDR needs method 2 and an HDR mode other than bit 3, the single-exposure
// path its switch and mode 0; both need the sun/sky assist. The single-exposure path estimates on
// the main statistic.
TEST_F(CoreHdrSe, ModeFlagsAndSingleExposureBuffer) {
    struct Case {
        int32_t method, single, mode, sa_on;
        int32_t vhdr, se_en;
    } cases[] = {{2, 0, 1, 1, 1, 0}, {2, 0, 8, 1, 0, 0}, {2, 0, 1, 0, 0, 0},
                 {0, 1, 0, 1, 0, 1}, {0, 1, 1, 1, 0, 0}, {0, 1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        core->stat.hdr_wb_method = c.method;
        core->stat.se_hdr_config = c.single;
        core->sub.core.input.window[0][1] = c.mode;
        core->sub.sunast.enabled = c.sa_on;
        core->sub.sunast.support_code = 0;
        hdr_wb_update_mode(core);
        EXPECT_EQ(hdr().vhdr_en, c.vhdr) << c.method << c.single << c.mode << c.sa_on;
        EXPECT_EQ(hdr().se_hdr_en, c.se_en) << c.method << c.single << c.mode << c.sa_on;
        EXPECT_EQ(core->stat.se_hdr_enable, c.se_en);
    }
    EXPECT_TRUE(logged("HDR SE hdr_wb_method:0 hdrMode:0 hdrRatio:400  single hdr en:1  aisa en:0"));
    hdr().se_hdr_en = 1;
    se().buf = se_buf.data();
    hdr_wb_update_se_buffer(core);
    EXPECT_EQ(se().buf, core->stat.opt_buf);
    EXPECT_EQ(se().buf_bytes, core->stat.opt_size);
}

}  // namespace
}  // namespace awb_core_hdr_test
}  // namespace awb_core_test
