// The gain commands and the information queries through awb_algo_ctrl (built into the program),
// on a core initialised from the NVRAM tuning. What the estimation keeps is written into the core
// context as the estimation steps would leave it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_core_fixture.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "core/awb_core_data.h"
#include "log_capture.h"
#include "tindle.h"
#include "toolbox/awb_toolbox.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

// NVRAM offsets of the tuning words these commands read.
constexpr size_t kCalibrate = 192;  // awb_calibrate_Param
constexpr size_t kCct = 864;        // five colour temperatures, then their X knots
constexpr size_t kChip = 14040;     // normalisation minimum and limit
size_t calibrate_word(int32_t w) { return kCalibrate + 4 * static_cast<size_t>(w); }

class AwbGainQuery : public awb_test::AwbCoreTest {
protected:
    // The tuning these tests share; each test adds its own words, then sends it as the host does.
    awb_tuning::NvramBlock tuning() {
        awb_tuning::NvramBlock block;
        block.word(kChip, 512).word(kChip + 4, 4096);
        block.word(calibrate_word(57), 256).word(calibrate_word(58), 0);
        return block;
    }
    void apply(const awb_tuning::NvramBlock& block) {
        auto in = std::make_unique<awb_init_input_t>();
        block.into(in.get());
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_PARAM, in.get(), sizeof(*in), nullptr, 0), AWB_OK);
        HostLog::lines().clear();
        LoggerCapture::clear();
    }
    static Lines texts() {
        Lines out;
        for (const auto& line : HostLog::lines()) out.push_back(line.text);
        return out;
    }
    static awb_gain_t gain(int32_t r, int32_t g, int32_t b) { return {r, g, b}; }
};

void expect_gain(const awb_gain_t& got, const awb_gain_t& want, const std::string& what) {
    EXPECT_EQ(got.r, want.r) << what;
    EXPECT_EQ(got.g, want.g) << what;
    EXPECT_EQ(got.b, want.b) << what;
}

// The flash result blends the preview-with-flash gain and the pure-flash gain with its
// preference by the weight; the preference comes from the table entry of the scene LV (spaced
// 10 apart, the last entry beyond 180). A weight beyond 100 counts as 100.
TEST_F(AwbGainQuery, FlashResultGain) {
    auto cal = std::make_unique<awb_fwb_cal_t>();
    cal->preview_flash_gain = gain(700, 512, 300);
    cal->pure_flash_gain = gain(600, 512, 400);
    for (int i = 0; i < 19; ++i) cal->preference[i] = gain(512 + 10 * i, 512, 512 - 5 * i);
    struct Case {
        int32_t weight;
        int32_t lv;
        awb_gain_t want;
    } cases[] = {
        {0, 80, {700, 512, 300}},    // the preview-with-flash gain as it is
        {100, 250, {810, 512, 329}},  // pure x entry 18 {692, 512, 422} / 512, truncated
        {50, 85, {699, 512, 333}},    // entries 8 and 9 interpolated: {597, 512, 469}
        {150, 250, {810, 512, 329}},
    };
    for (const Case& c : cases) {
        cal->pure_flash_weight = c.weight;
        core->scene_lv[0] = c.lv;
        awb_gain_t out = {-1, -1, -1};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_CAL_FWB_GAIN, cal.get(), sizeof(*cal), &out, sizeof out), AWB_OK);
        expect_gain(out, c.want, std::to_string(c.weight) + "@" + std::to_string(c.lv));
        EXPECT_EQ(core->flash.state, 201);
        EXPECT_EQ(core->flash.version, 7521001);
        EXPECT_EQ(core->flash.result.r, c.want.r);
    }
    // The lines of the last call, in their order.
    const Lines want = {
        "p_cal_data->pure_flash_weight= 150\n",
        "pureFlash Rgain=600, Ggain=512, Bgain=400\n",
        "preview flash Rgain=700, Ggain=512, Bgain=300\n",
        "flash preference Rgain=692, Ggain=512, Bgain=422\n",
        "[fwb_cal_result_gain] pure awb gain after apply preference gain =810, Ggain=512, Bgain=329\n",
        "[fwb_cal_result_gain] flash result gain =810, Ggain=512, Bgain=329\n",
    };
    const Lines all = texts();
    ASSERT_GE(all.size(), want.size());
    EXPECT_EQ(Lines(all.end() - static_cast<long>(want.size()), all.end()), want);
}

// A gain moves from the stage of the post gain whose module mask holds the module bit (second
// 0x0018, third 0x0006 by default) to the first post gain's stage; any other bit copies it. The
// record is read and written in the input when the host gave it whole there, else in the output.
TEST_F(AwbGainQuery, InvCompGainByModuleBitWhereTheRecordLies) {
    core->post_gain[0] = {512, 512, 512};
    core->post_gain[1] = {1024, 1024, 1024};
    core->post_gain[2] = {256, 256, 256};
    struct Case {
        int32_t bit;
        awb_gain_t want;
    } bits[] = {
        {3, {500, 256, 400}},    // second stage: halved
        {4, {500, 256, 400}},
        {1, {2000, 1024, 1600}},  // third stage: doubled
        {0, {1000, 512, 800}},    // no stage: copied
        {5, {1000, 512, 800}},    // behind the first post gain itself
        {40, {1000, 512, 800}},   // beyond the masks
    };
    for (const Case& c : bits) {
        awb_inv_comp_gain_t out = {c.bit, {1000, 512, 800}, {}};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_INV_COMP_GAIN, nullptr, 0, &out, sizeof out), AWB_OK);
        expect_gain(out.out, c.want, "bit " + std::to_string(c.bit));
        expect_gain(out.in, {1000, 512, 800}, "input kept");
    }

    const awb_inv_comp_gain_t sentinel = {3, {7, 7, 7}, {9, 9, 9}};
    // Only the input holds the record: the output buffer is the switch's check only.
    awb_inv_comp_gain_t in = {3, {1000, 512, 800}, {}};
    awb_inv_comp_gain_t out = sentinel;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_INV_COMP_GAIN, &in, sizeof in, &out, sizeof out), AWB_OK);
    expect_gain(in.out, {500, 256, 400}, "in place in the input");
    EXPECT_EQ(std::memcmp(&out, &sentinel, sizeof out), 0);
    // An input shorter than the record is not read: the output's record is used.
    in = {3, {1, 1, 1}, {}};
    out = {3, {1000, 512, 800}, {}};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_INV_COMP_GAIN, &in, sizeof in - 1, &out, sizeof out), AWB_OK);
    expect_gain(out.out, {500, 256, 400}, "in place in the output");
    expect_gain(in.out, {0, 0, 0}, "short input untouched");
}

// The customer gain goes where the frame's own gain would: capture, preview with strobe or
// preview, with the raw gain behind the first post gain; debug option bit 3 bypasses it and a
// manual mode refuses it, each with its line and nothing written.
TEST_F(AwbGainQuery, CustomerGainFollowsTheFrame) {
    apply(tuning());
    core->post_gain[0] = {1024, 512, 512};
    const awb_gain_t g = {800, 512, 600};
    const awb_gain_t raw = {400, 512, 600};
    const awb_gain_t mark = {-7, -7, -7};
    core->cust_lv[0] = 95;
    core->cust_lv[1] = 60;
    struct Case {
        const char* name;
        int32_t mode, frame_mode, strobe;
        uint32_t option;
        awb_gain_t pv, pv_raw, pv_stb, pv_stb_raw, cp;
        const char* line;
    } cases[] = {
        {"preview", 1, 0, 0, 0, g, raw, mark, mark, mark,
         "[0][Cust PV AWB Gain] LV = 95, Rgain = 800, Ggain = 512, Bgain = 600\n"},
        {"strobe", 1, 1, 1, 0, mark, mark, g, raw, mark,
         "[0][Cust PV STB AWB Gain] LV = 95, Rgain = 800, Ggain = 512, Bgain = 600\n"},
        {"capture", 1, 3, 1, 0, mark, mark, mark, mark, g,
         "[0][Cust CAP AWB Gain] LV = 60, Rgain = 800, Ggain = 512, Bgain = 600\n"},
        {"bypass", 1, 0, 0, 8 | 2, mark, mark, mark, mark, mark, "[0][Cust AWB Gain] Bypass AWB Cust Gain\n"},
        {"manual", 3, 0, 0, 0, mark, mark, mark, mark, mark, "[0][Cust AWB Gain] Cust only support Auto AWB\n"},
    };
    for (const Case& c : cases) {
        core->awb_mode = c.mode;
        core->main.frame_mode = c.frame_mode;
        core->main.strobe = c.strobe;
        core->main.option = c.option;
        auto out = std::make_unique<awb_output_t>();
        out->pv_awb_gain = out->pv_raw_pregain2 = out->pv_strobe_awb_gain = out->pv_strobe_raw_pregain2 =
            out->cp_awb_gain = mark;
        HostLog::lines().clear();
        awb_gain_t in = g;
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_UPDATE_CUST_GAIN, &in, sizeof in, out.get(), sizeof(*out)), AWB_OK) << c.name;
        expect_gain(out->pv_awb_gain, c.pv, c.name);
        expect_gain(out->pv_raw_pregain2, c.pv_raw, c.name);
        expect_gain(out->pv_strobe_awb_gain, c.pv_stb, c.name);
        expect_gain(out->pv_strobe_raw_pregain2, c.pv_stb_raw, c.name);
        expect_gain(out->cp_awb_gain, c.cp, c.name);
        EXPECT_EQ(texts(), Lines{c.line}) << c.name;
    }
}

// The colour temperature of a gain in mireds between the five X knots, the first and last
// colour temperature beyond them, and the two light-area confidences of its Y; only those fields
// of the host's record are written.
TEST_F(AwbGainQuery, CalAwbInfoColourTemperatureAndConfidences) {
    core->stat.conf.rotation[0] = 256;
    core->stat.conf.rotation[1] = 0;
    const awb_gain_t unit = {512, 512, 512};
    int32_t x = 1, y = 1;
    awb_gain_to_xy(&x, &y, unit.r, unit.g, unit.b, 256, 0);
    ASSERT_EQ(x, 0);
    ASSERT_EQ(y, 0);
    struct Case {
        int32_t knot_x[5];
        int32_t want_cct;
    } cases[] = {
        {{100, 200, 300, 400, 500}, 7500},       // X below the first knot
        {{-500, -400, -300, -200, -100}, 3000},  // above the last
        {{-200, -100, 100, 200, 300}, 5681},     // between 6500 K and 5000 K: 1e6 / (153 + 100 x 47 / 200)
    };
    for (const Case& c : cases) {
        auto block = tuning();
        const int32_t kelvin[5] = {7500, 6500, 5000, 4000, 3000};
        for (int k = 0; k < 5; ++k) block.word(kCct + 4 * k, kelvin[k]).word(kCct + 20 + 4 * k, c.knot_x[k]);
        // Bound words 7, 9, 13, 15: d1 200, d2 -200 (m1 0), d3 -100 (m2 -49).
        block.word(calibrate_word(16 + 7), 200).word(calibrate_word(16 + 9), -200);
        block.word(calibrate_word(16 + 13), 0).word(calibrate_word(16 + 15), -100);
        apply(block);
        core->stat.conf.rotation[0] = 256;
        core->stat.conf.rotation[1] = 0;
        auto info = std::make_unique<awb_info_t>();
        std::memset(info.get(), 0xAB, sizeof(*info));
        awb_gain_t in = unit;
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_CAL_AWB_INFO, &in, sizeof in, info.get(), sizeof(*info)), AWB_OK);
        EXPECT_EQ(info->cct, c.want_cct);
        EXPECT_EQ(info->f_index, 0);    // P1 at Y 0: m1 -> 0
        EXPECT_EQ(info->df_index, 100);  // P2 at Y 0: the upper knot 0 -> 100
        for (const awb_gain_t* g : {&info->awb_gain, &info->full_wb_gain, &info->raw_pregain2, &info->second_gain}) {
            expect_gain(*g, unit, "gain field");
        }
        EXPECT_EQ(static_cast<uint32_t>(info->lv), 0xABABABABu);
        EXPECT_EQ(info->estimate[0], 0xAB);
    }
}

// Type 0 converts a colour temperature through the calibration's five reference gains: at each
// knot temperature the knot's gain comes back, up to the XY round trip; type 1 writes nothing.
TEST_F(AwbGainQuery, InfoConvertAtTheKnots) {
    auto block = tuning();
    const int32_t kelvin[5] = {2300, 2800, 4000, 5000, 6500};
    const awb_gain_t ref[5] = {{380, 512, 1000}, {430, 512, 900}, {560, 512, 760}, {640, 512, 640}, {720, 512, 560}};
    const int32_t first_word[5] = {35, 38, 41, 47, 50};
    for (int k = 0; k < 5; ++k) {
        block.word(kCct + 4 * k, kelvin[k]);
        block.gain(calibrate_word(first_word[k]), ref[k].r, ref[k].g, ref[k].b);
    }
    apply(block);
    for (int k = 0; k < 5; ++k) {
        awb_info_convert_t in = {0, kelvin[k]};
        awb_gain_t out = {};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_DO_INFO_CONVERT, &in, sizeof in, &out, sizeof out), AWB_OK);
        EXPECT_NEAR(out.r, ref[k].r, 4) << kelvin[k];
        EXPECT_EQ(out.g, 512);
        EXPECT_NEAR(out.b, ref[k].b, 4) << kelvin[k];
    }
    awb_info_convert_t in = {1, 5000};
    awb_gain_t out = {-3, -3, -3};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_DO_INFO_CONVERT, &in, sizeof in, &out, sizeof out), AWB_OK);
    expect_gain(out, {-3, -3, -3}, "type 1");
}

// The host's speed is clamped into 0..100 and replaces the face speed while enabled; disabled,
// the face speed is the low byte of the tuning's face speed word.
TEST_F(AwbGainQuery, SpeedControl) {
    const int32_t face_word = 0x1234;
    awb_facecmn_View face = awb_view_of<awb_facecmn_View>(core->sub.tuning.facecmn);
    face.speed_word = face_word;
    awb_view_store(&core->sub.tuning.facecmn, face);
    struct Case {
        awb_speed_ctrl_t in;
        int8_t flag;
        int32_t speed, face;
    } cases[] = {{{1, 150}, 1, 100, 100}, {{1, 40}, 1, 40, 40}, {{0, -5}, 0, 0, 0x34}};
    for (const Case& c : cases) {
        awb_speed_ctrl_t in = c.in;
        HostLog::lines().clear();
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_SPEED_CTRL, &in, sizeof in, nullptr, 0), AWB_OK);
        EXPECT_EQ(core->main.host_speed_override, c.flag);
        EXPECT_EQ(core->main.host_speed, c.speed);
        EXPECT_EQ(core->main.face_speed, c.face);
    }
    EXPECT_EQ(texts(), Lines{"[set_speed_ctrl_info] speed_ctrl 0, mgr speed 0(nvram 0), face speed 52(nvram 4660)\n"});
}

// The default setting: the tuning's temporal gain, the current colour temperature, 0, 100, and
// zeros to the record's end.
TEST_F(AwbGainQuery, DefaultSetting) {
    apply(tuning().gain(460, 630, 512, 610));
    std::vector<uint8_t> out(184, 0xEE);
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_DEFAULT_SETTING, nullptr, 0, out.data(), 184), AWB_OK);
    int32_t head[6];
    std::memcpy(head, out.data(), sizeof head);
    EXPECT_EQ(std::vector<int32_t>(head, head + 6), (std::vector<int32_t>{630, 512, 610, 5000, 0, 100}));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 24, out.end()), std::vector<uint8_t>(160, 0));
}

// The version text with its terminating zero, in an output of 21 bytes; 20 are refused.
TEST_F(AwbGainQuery, Version) {
    std::vector<char> out(21, 'x');
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, out.data(), 21), AWB_OK);
    EXPECT_STREQ(out.data(), "6.1.0");
    EXPECT_EQ(out[6], 'x');
    EXPECT_EQ(texts(), Lines{"[get_version_info] --> 6.1.0\n"});
    std::vector<char> short_out(20, 'x');
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, short_out.data(), 20), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(short_out, std::vector<char>(20, 'x'));
}

// The ASD record: the frame's, the D65 and the CWF R and B gains in Q7 (an arithmetic shift),
// then the frame's status.
TEST_F(AwbGainQuery, AsdGains) {
    apply(tuning().gain(awb_tuning::kD65Gain, 1000, 512, 600));
    core->shared_info.asd_frame = {-600, 512, 803};
    core->shared_info.asd_status = 3;
    int32_t out[7] = {};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_ASD_INFO, nullptr, 0, out, sizeof out), AWB_OK);
    EXPECT_EQ(out[0], -150);
    EXPECT_EQ(out[1], 200);
    EXPECT_EQ(out[2], 250);
    EXPECT_EQ(out[3], 150);
    EXPECT_EQ(out[4], core->common.asd_cwf.r >> 2);
    EXPECT_EQ(out[6], 3);
}

// The customer information per light: averages normalised by the first post gain, their
// statistic gain, the preference, spatial and equivalent gains; a light without blocks logs
// nothing and keeps zeros. With the three-illuminant calibration on gain set 2 the calibrated
// sums are averaged instead.
TEST_F(AwbGainQuery, CustomerInformationPerLight) {
    apply(tuning());
    uint8_t pb[6] = {6, 0, 5, 0, 4, 4};  // a 6 x 5 PB grid
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, pb, sizeof pb, nullptr, 0), AWB_OK);
    core->post_gain[0] = {1024, 512, 512};
    core->common.output_cal = {512, 512, 512};
    awb_estimate_records& e = core->estimate;
    awb_core_state& cs = core->sub.core;
    cs.light.pb[2] = 4;
    cs.light.sum_r[2] = 2000;
    cs.light.sum_g[2] = 4000;
    cs.light.sum_b[2] = 3000;
    cs.cal_illum.comp_r[2] = 4000;
    cs.cal_illum.comp_g[2] = 4000;
    cs.cal_illum.comp_b[2] = 4000;
    e.pref_gain[2] = {530, 512, 490};
    e.pref[2].spat_gain = {600, 512, 700};
    e.pref[2].eqv_gain = {611, 512, 622};
    e.pref_gain[3] = {777, 512, 777};  // light 3 has no blocks
    struct Case {
        int32_t cal_enable, otp_word;
        int32_t avg[3];
        int32_t stat[3];
    } cases[] = {
        {0, 2, {250, 1000, 750}, {2048, 512, 683}},
        {1, 3, {500, 1000, 1000}, {1024, 512, 512}},
        {1, 1, {250, 1000, 750}, {2048, 512, 683}},  // gain set 1 does not calibrate
    };
    for (const Case& c : cases) {
        core->pregain.cal_illum_enable = c.cal_enable;
        core->common.otp_word = c.otp_word;
        HostLog::lines().clear();
        int32_t w[129];
        std::memset(w, 0x5A, sizeof w);
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_AWB_INFO, nullptr, 0, w, sizeof w), AWB_OK);
        EXPECT_EQ(w[0], 6 * 5);
        EXPECT_EQ(w[1 + 2], 4);
        EXPECT_EQ((std::vector<int32_t>{w[9 + 2], w[17 + 2], w[25 + 2]}), std::vector<int32_t>(c.avg, c.avg + 3));
        EXPECT_EQ(std::vector<int32_t>(w + 33 + 6, w + 36 + 6), std::vector<int32_t>(c.stat, c.stat + 3));
        EXPECT_EQ(std::vector<int32_t>(w + 57 + 6, w + 60 + 6), (std::vector<int32_t>{530, 512, 490}));
        EXPECT_EQ(std::vector<int32_t>(w + 81 + 6, w + 84 + 6), (std::vector<int32_t>{600, 512, 700}));
        EXPECT_EQ(std::vector<int32_t>(w + 105 + 6, w + 108 + 6), (std::vector<int32_t>{611, 512, 622}));
        for (int32_t at : {1 + 3, 9 + 3, 17 + 3, 25 + 3, 33 + 9, 57 + 9, 81 + 9, 105 + 9}) {
            EXPECT_EQ(w[at], 0) << at;
        }
        char avg_line[128];
        snprintf(avg_line, sizeof avg_line, "[CustInfo] Light 2  PB    4  RGB Average %4d, %4d, %4d", c.avg[0],
                 c.avg[1], c.avg[2]);
        char gain_line[160];
        snprintf(gain_line, sizeof gain_line,
                 "[CustInfo] Stat %4d, %4d, %4d  Spat  600,  512,  700  Pref  530,  512,  490", c.stat[0], c.stat[1],
                 c.stat[2]);
        EXPECT_EQ(texts(), (Lines{avg_line, gain_line}));
    }
}

// The frame information: the error rate of the statistic blocks, the averages over the blocks
// of all lights and their gain.
TEST_F(AwbGainQuery, CustomerInformationPerFrame) {
    core->post_gain[0] = {1024, 512, 512};
    awb_light_stat& light = core->sub.core.light;
    light.pb[2] = 4;
    light.sum_r[2] = 2000;
    light.sum_g[2] = 4000;
    light.sum_b[2] = 3000;
    light.pb[5] = 4;
    light.sum_r[5] = 1000;
    light.sum_g[5] = 2000;
    light.sum_b[5] = 1000;
    light.error_blocks = 3;
    light.blocks = 8;
    int32_t w[7] = {};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_AWB_FRM_INFO, nullptr, 0, w, sizeof w), AWB_OK);
    EXPECT_EQ(std::vector<int32_t>(w, w + 7), (std::vector<int32_t>{38, 188, 750, 500, 2043, 512, 768}));
    EXPECT_EQ(texts(), Lines{"[Cust Frame Info] Error Rate  38   RGB Average  188,  750,  500  Gain 2043,  512,  768"});
    // No blocks at all: zeros and unit gains, no division by zero.
    std::memset(&light, 0, sizeof light);
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_AWB_FRM_INFO, nullptr, 0, w, sizeof w), AWB_OK);
    EXPECT_EQ(std::vector<int32_t>(w, w + 7), (std::vector<int32_t>{0, 0, 0, 0, 512, 512, 512}));
}

// Copies of what the estimation and the main keep: the probability rows, the two debug blocks
// (a destination left out gets nothing) and the real-time record around its kept word 27.
TEST_F(AwbGainQuery, CopiesOfTheEstimate) {
    for (int i = 0; i < 8; ++i) {
        core->sub.core.prob_out.row[0][i] = 10 + i;  // P0
        core->sub.core.prob_out.row[6][i] = 70 + i;  // Pface
        core->sub.core.prob_out.row[3][i] = 40 + i;  // P
    }
    int32_t prob[56] = {};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, prob, sizeof prob), AWB_OK);
    EXPECT_EQ(prob[0], 10);
    EXPECT_EQ(prob[55], 77);

    core->dbg_info.rest[0] = 0x11;
    core->dbg_info2.raw[6235] = 0x22;
    std::vector<uint8_t> block1(7960), block2(6236);
    awb_dbg_info_dst_t dst = {block1.data(), block2.data()};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
    EXPECT_EQ(std::memcmp(block1.data(), &core->dbg_info, 7960), 0);
    EXPECT_EQ(block2[6235], 0x22);
    dst = {nullptr, block2.data()};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);

    core->sub.core.core_state = 3;
    int32_t rt[55];
    for (int32_t& v : rt) v = -9;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_RTDBG_INFO, nullptr, 0, rt, sizeof rt), AWB_OK);
    EXPECT_EQ(rt[0], 3);
    EXPECT_EQ(rt[27], -9);
    EXPECT_EQ(rt[28], 41);  // the combined probability of light 1
    EXPECT_EQ(rt[34], 47);
}

}  // namespace
