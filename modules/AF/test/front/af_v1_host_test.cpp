// The first-generation commands AF_INIT and AF_HANDLE: a first-generation host gets what a
// second-generation host gets for the same records (through the exports), and the adaptor's
// conversions field by field (through the core with the test's own adaptor buffers).
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "af_core.h"
#include "af_front.h"
#include "af_host.h"
#include "af_tuning.h"
#include "af_v1_items.h"

using af_host::props;

namespace {

// The first-generation init record holding the fields of `in`, the block and the configuration.
af_V1InitInput v1_init(const af_InitInput& in, const af_NvramData& block, const af_HwConfig& hw) {
    af_V1InitInput v = {};
    v.otp_inf_pos = in.otp_inf_pos;
    v.otp_macro_pos = in.otp_macro_pos;
    v.otp_middle_pos = in.otp_middle_pos;
    memcpy(v.posture, in.posture, sizeof v.posture);
    v.iso = in.iso;
    v.stats_value = in.stats_value;
    v.stats_word = in.stats_word;
    v.focus_area = in.focus_area;
    v.focus_area_type = in.focus_area_type;
    v.zoom_crop = in.zoom_crop;
    v.zoom_crop_value = in.zoom_crop_value;
    v.lens_pos = in.lens_pos;
    v.lens_max = in.lens_max;
    v.lens_min = in.lens_min;
    v.camera_id = in.camera_id;
    v.ltc_curve_value = in.ltc_curve_value;
    v.zoom_pos = in.zoom_pos;
    memcpy(v.ozoom_otp, in.ozoom_otp, sizeof v.ozoom_otp);
    v.ozoom_otp_count = in.ozoom_otp_count;
    v.hw_config.request = af_tuning::v1Request(hw);
    v.nvram = block;
    return v;
}

// The first-generation frame input holding the fields of `in`.
af_V1HandleInput v1_frame(const af_HandleInput& in) {
    af_V1HandleInput v = {};
    v.frame_number = in.frame_number;
    v.enter_cam = in.enter_cam;
    v.pixel_in_line = in.pixel_in_line;
    v.pixel_clk = in.pixel_clk;
    v.sensor_width = in.sensor_width;
    v.sensor_height = in.sensor_height;
    v.stat_width = in.stat_width;
    v.stat_height = in.stat_height;
    v.focus_area = in.focus_area;
    v.focus_area_type = in.focus_area_type;
    v.cur_pos = in.cur_pos;
    v.lens_max = in.lens_max;
    v.lens_min = in.lens_min;
    v.iso = in.iso;
    v.lv = in.lv;
    v.exposure = in.exposure;
    v.ae_stable = in.ae_stable;
    v.ae_flag = in.ae_flag;
    v.bv_base = in.bv_base;
    v.bv_cur = in.bv_cur;
    v.laser_dist = in.laser_dist;
    v.laser_conf = in.laser_conf;
    v.laser_status = in.laser_status;
    v.zoom_crop = in.zoom_crop;
    v.zoom_factor = in.zoom_factor;
    v.ts_sec = in.ts_sec;
    v.ts_usec = in.ts_usec;
    return v;
}

void run(af_host::Corvin& lib, uint32_t device, uint32_t command, std::vector<af_ProcessItem> items) {
    af_ProcessParam param = {static_cast<int32_t>(items.size()), 0, items.data()};
    lib.process(device, command, &param, sizeof param);
}

struct Pair {
    af_host::Corvin lib;
    Pair() {
        props()["vendor.debug.af.log.enable"] = "0";
        lib.load();
        lib.init_with(0, nullptr, 0);
        lib.init_with(1, nullptr, 0);
    }
    ~Pair() {
        lib.finalize(0, nullptr, 0, nullptr, nullptr);
        lib.finalize(1, nullptr, 0, nullptr, nullptr);
    }
};

}  // namespace

// The same init record through AF_INIT (device 0) and AF_INIT_V2 (device 1): the same results,
// at their first-generation places; an init record's infinity and macro come back at bytes 28
// and 32 whatever they are.
TEST(AfV1Host, InitGivesTheSecondGenerationResults) {
    struct Case {
        int32_t inf, macro;
    } cases[] = {{100, 500}, {200, 800}};
    for (const Case& c : cases) {
        Pair p;
        af_tuning::NvramBlock block;
        af_InitInput in = af_tuning::initInput();
        in.otp_inf_pos = c.inf;
        in.otp_macro_pos = c.macro;
        const af_HwConfig hw = af_tuning::hwConfig();
        af_V1InitInput v1 = v1_init(in, block.data(), hw);
        std::vector<uint8_t> out1(sizeof(af_V1InitOutput), 0xEE);
        run(p.lib, 0, AF_INIT, {{0, 0, &v1, sizeof v1, 0}, {0, 0, out1.data(), 36, 0}});

        af_HwConfig hw2 = hw;
        af_InitOutput out2 = {};
        run(p.lib, 1, AF_INIT_V2,
            {{0, 0, &in, sizeof in, 0}, {0, 0, &hw2, sizeof hw2, 0}, {0, 0, block.get(), 6408, 0}, {0, 0, &out2, sizeof out2, 0}});
        af_V1InitOutput got;
        memcpy(&got, out1.data(), sizeof got);
        EXPECT_EQ(got.inf_pos, c.inf);
        EXPECT_EQ(got.macro_pos, c.macro);
        EXPECT_EQ(got.inf_pos, out2.inf_pos);
        EXPECT_EQ(got.macro_pos, out2.macro_pos);
        EXPECT_EQ(got.lens_pos, out2.lens_pos);
        EXPECT_EQ(got.boundary[0], out2.boundary[0]);
        EXPECT_EQ(got.boundary[1], out2.boundary[1]);
        // Bytes 12..27 are not written.
        for (size_t i = 12; i < 28; ++i) EXPECT_EQ(out1[i], 0xEE) << i;
    }
}

// Frames through AF_HANDLE and AF_HANDLE_V2 with the same inputs, after a trigger: the same lens
// positions and search results frame by frame; the first-generation output item of 1,000 bytes
// gets the first 1,000 bytes of the output and nothing beyond.
TEST(AfV1Host, FramesFollowTheSecondGeneration) {
    Pair p;
    af_tuning::NvramBlock block;
    const af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = af_tuning::hwConfig();
    af_V1InitInput v1 = v1_init(in, block.data(), hw);
    v1.hw_config.request.sat_threshold = 77;
    v1.hw_config.request.word_468 = 5;
    af_V1InitOutput init_out = {};
    run(p.lib, 0, AF_INIT, {{0, 0, &v1, sizeof v1, 0}, {0, 0, &init_out, sizeof init_out, 0}});
    af_InitInput in2 = in;
    af_InitOutput out2 = {};
    run(p.lib, 1, AF_INIT_V2,
        {{0, 0, &in2, sizeof in2, 0}, {0, 0, &hw, sizeof hw, 0}, {0, 0, block.get(), 6408, 0}, {0, 0, &out2, sizeof out2, 0}});
    for (uint32_t d = 0; d < 2; ++d) {
        uint32_t mode = 1;
        run(p.lib, d, AF_SET_MODE, {{0, 0, &mode, sizeof mode, 0}});
        p.lib.process(d, AF_TRIGGER, nullptr, 0);
    }
    af_HandleInput frame = af_tuning::frameInput();
    int32_t moved = 0, best_reported = 0;
    for (int i = 0; i < 12; ++i) {
        ++frame.frame_number;
        af_V1HandleInput v1_in = v1_frame(frame);
        std::vector<uint8_t> short_out(1000 + 16, 0xA5);
        af_V1FrameOutput full = {};
        // The short output item on every other frame.
        if (i % 2) {
            run(p.lib, 0, AF_HANDLE, {{0, 0, &v1_in, sizeof v1_in, 0}, {0, 0, short_out.data(), 1000, 0}});
        } else {
            run(p.lib, 0, AF_HANDLE, {{0, 0, &v1_in, sizeof v1_in, 0}, {0, 0, &full, sizeof full, 0}});
        }
        af_HandleInput in_v2 = frame;
        af_HandleOutput out = {};
        af_HwConfig hw_out = {};
        run(p.lib, 1, AF_HANDLE_V2, {{0, 0, &in_v2, sizeof in_v2, 0}, {0, 0, &out, sizeof out, 0}, {0, 0, &hw_out, sizeof hw_out, 0}});
        if (i % 2) {
            for (size_t k = 1000; k < short_out.size(); ++k) ASSERT_EQ(short_out[k], 0xA5) << k;
            memcpy(&full, short_out.data(), 1000);
            EXPECT_EQ(full.focus_pos, out.focus_pos) << i;
            EXPECT_EQ(full.is_af_search, out.is_af_search) << i;
            EXPECT_EQ(full.fv, out.fv) << i;
            continue;
        }
        EXPECT_EQ(full.focus_pos, out.focus_pos) << i;
        EXPECT_EQ(full.best_pos, out.best_pos) << i;
        EXPECT_EQ(full.is_af_search, out.is_af_search) << i;
        EXPECT_EQ(full.roi_sel, out.roi_sel) << i;
        EXPECT_EQ(full.search_min, out.search_min) << i;
        EXPECT_EQ(full.search_max, out.search_max) << i;
        EXPECT_EQ(full.macro_pos, out.macro_pos) << i;
        EXPECT_EQ(full.updating_lens, out.updating_lens) << i;
        EXPECT_EQ(memcmp(full.state_results, out.state_results, sizeof out.state_results), 0) << i;
        EXPECT_EQ(full.hw_config.request.blk_num_x, hw_out.blk_num_x) << i;
        EXPECT_EQ(full.hw_config.request.blk_num_y, hw_out.blk_num_y) << i;
        EXPECT_EQ(full.filter_type, hw_out.filter_type_328) << i;
        // The init configuration's saturation threshold went to words 468 and 472; the frames'
        // conversions leave them.
        EXPECT_EQ(full.hw_config.request.word_468, 77) << i;
        EXPECT_EQ(full.hw_config.request.word_472, 77) << i;
        if (full.focus_pos != in.lens_pos) ++moved;
        if (full.best_pos != 0) ++best_reported;
    }
    EXPECT_GT(moved, 0);          // the search moved the lens
    EXPECT_GT(best_reported, 0);  // and byte 24 carried its best position
}

// The scene-change flag number: the seven low bits of the hybrid change word as decimal digits,
// times ten; one more when the stable word holds every bit of 0xb1f.
TEST(AfV1Adaptor, SceneFlagNumber) {
    struct Case {
        int32_t change, stable, want;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 10},
        {0x40, 0, 10000000},
        {0x7f, 0xb1f, 11111111},
        {0xff, 0, 11111110},          // bit 7 is not a digit
        {0x05, 0xb1e, 1010},          // bit 0 of the mask missing
        {0x05, 0x7fffffff, 1011},     // more bits than the mask
        {0, static_cast<int32_t>(0xfffff4e0u), 0},  // every bit but the mask's
    };
    for (const Case& c : cases) EXPECT_EQ(afc_v1SceneFlags(c.change, c.stable), c.want) << c.change << " " << c.stable;
}

// The per-frame conversion field by field: every word of the first-generation input holds its own
// byte offset, so each converted field names where it came from; windows 0 and 35 of both result
// sets, the curve ranges only into the first.
TEST(AfV1Adaptor, FrameInputMapping) {
    props()["vendor.debug.af.log.enable"] = "0";
    uint32_t out_size = 0;
    af_front_init(0, nullptr, 0, nullptr, &out_size);
    static af_V1HandleInput v;
    int32_t words[sizeof v / 4];
    for (size_t i = 0; i < sizeof v / 4; ++i) words[i] = static_cast<int32_t>(i * 4);
    memcpy(&v, words, sizeof v);
    // The u16 pairs: distance and confidence apart.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 36; ++i) {
            v.win_stats[s].windows[i].target_dac = static_cast<uint16_t>(1000 * s + i);
            v.win_stats[s].windows[i].confidence = static_cast<uint16_t>(2000 + 1000 * s + i);
        }
    }
    static af_InitInput init_in;
    static af_InitOutput init_out;
    static af_HwConfig init_hw, handle_hw;
    static af_HandleInput handle_in;
    static af_WinStatBuf lists[2];
    static af_HandleOutput handle_out;
    static af_V1HwConfigOut config;
    static af_V1FrameOutput out;
    const afc_V1Adaptor a = {&init_in, &init_out, &init_hw, &handle_in, {&lists[0], &lists[1]}, &handle_out, &handle_hw, &config};
    afc_handleV1(af_Device(0), &v, &out, &a);

    const af_HandleInput& h = handle_in;
    struct Field {
        const char* name;
        int64_t got, want;
    } fields[] = {
        {"ts_afo_done", static_cast<int64_t>(h.ts_afo_done & 0xffffffffu), 0},
        {"ts_lens_move", static_cast<int64_t>(h.ts_lens_move & 0xffffffffu), 8},
        {"pixel_in_line", h.pixel_in_line, 60},   {"stat_height", h.stat_height, 80},
        {"frame_number", h.frame_number, 24},
        {"enter_cam", h.enter_cam, 36},           {"flash_frame", h.flash_frame, 40},
        {"full_scan_step", h.full_scan_step, 48}, {"lens_temp", h.lens_temp, 52},
        {"ts_sec", h.ts_sec, 3520},               {"ts_usec", h.ts_usec, 3524},
        {"pass_120", h.pass_120, 3528},           {"focus_area.x", h.focus_area.x, 108},
        {"focus_area_type", h.focus_area_type, 124}, {"cur_pos", h.cur_pos, 128},
        {"lens_min", h.lens_min, 136},            {"main_word_156", h.main_word_156, 144},
        {"iso", h.iso, 256},                      {"ae_stable", h.ae_stable, 268},
        {"lv_diff_large", h.lv_diff_large, 276},  {"ae_target_diff", h.ae_target_diff, 284},
        {"bv_cur", h.bv_cur, 300},                {"ae_target_diff_alt", h.ae_target_diff_alt, 3612},
        {"ae_alt_source", h.ae_alt_source, 3616}, {"gravity[3]", h.gravity[3], 316},
        {"gyro[0]", h.gyro[0], 320},              {"gyro_valid", h.gyro_valid, 332},
        {"gmv[0]", h.gmv[0], 340},                {"gmv_max", h.gmv_max, 356},
        {"pass_260", h.pass_260, 32},             {"laser_dist", h.laser_dist, 3276},
        {"laser_conf", h.laser_conf, 3272},       {"laser_status", h.laser_status, 3280},
        {"ai_words[0]", h.ai_words[0], 3424},     {"ai_map_size", h.ai_map_size, 3436},
        {"zoom_crop.x", h.zoom_crop.x, 84},       {"zoom_crop_value", h.zoom_crop_value, 100},
        {"zoom_factor", h.zoom_factor, 3532},     {"zoom_pos", h.zoom_pos, 3540},
        {"zoom_not_ready", h.zoom_not_ready, 3544}, {"focus_not_ready", h.focus_not_ready, 3608},
        {"ot_valid", h.ot_valid, 3484},           {"ot_rect.h", h.ot_rect.h, 3500},
        {"ot_words[1]", h.ot_words[1], 3508},     {"ext_track_source", h.ext_track_source, 3548},
        {"ext_track_words[2]", h.ext_track_words[2], 3560}, {"ext_track_valid", h.ext_track_valid, 3564},
        {"pass_392", h.pass_392, 3620},           {"re_config", h.re_config, 3768},
        {"sensor_zoom", h.sensor_zoom, 3772},     {"reserved_404", h.reserved_404, 0},
        {"state_word", h.state_word, 0},
    };
    for (const Field& f : fields) EXPECT_EQ(f.got, f.want) << f.name;
    int32_t w;
    memcpy(&w, h.face_ai_input, 4);
    EXPECT_EQ(w, 3448);
    memcpy(&w, h.face_ai_input + 28, 4);
    EXPECT_EQ(w, 3476);
    memcpy(&w, h.pass_72, 4);
    EXPECT_EQ(w, 3480);
    memcpy(&w, h.pass_72 + 4, 4);
    EXPECT_EQ(w, 3484);
    memcpy(&w, h.pl_input, 4);
    EXPECT_EQ(w, 16);

    struct Win {
        int set, index, header_base, window_base;
    } wins[] = {{0, 0, 360, 376}, {0, 35, 360, 376 + 35 * 40}, {1, 0, 1816, 1832}, {1, 35, 1816, 1832 + 35 * 40}};
    for (const Win& c : wins) {
        const af_WinStatBuf& l = lists[c.set];
        EXPECT_EQ(l.valid, c.header_base) << c.set;
        EXPECT_EQ(l.count, c.header_base + 8) << c.set;
        EXPECT_EQ(l.source_id, c.header_base + 12) << c.set;
        const int i = c.index;
        EXPECT_EQ(l.kind[i], c.window_base) << c.set << " " << i;
        EXPECT_EQ(l.windows[i].x, c.window_base + 4) << c.set << " " << i;
        EXPECT_EQ(l.windows[i].h, c.window_base + 16) << c.set << " " << i;
        EXPECT_EQ(l.windows[i].tag, c.window_base + 20) << c.set << " " << i;
        EXPECT_EQ(l.target_dac[i], 1000 * c.set + i) << c.set << " " << i;
        EXPECT_EQ(l.confidence[i], 2000 + 1000 * c.set + i) << c.set << " " << i;
        EXPECT_EQ(l.pd_value[i], c.window_base + 28) << c.set << " " << i;
        EXPECT_EQ(l.saturation[i], c.window_base + 32) << c.set << " " << i;
        EXPECT_EQ(l.ext_curve_range[i], c.window_base + 36) << c.set << " " << i;
        EXPECT_EQ(l.curve_range[i], c.set == 0 ? 3624 + 4 * i : 0) << c.set << " " << i;
        EXPECT_EQ(l.r_words[i], 0) << c.set << " " << i;
    }
    // The output from the adaptor's output record.
    EXPECT_EQ(out.focus_pos, handle_out.focus_pos);
    EXPECT_EQ(out.fv, handle_out.fv);
    EXPECT_EQ(out.face_words[0], handle_out.face_count);
    EXPECT_EQ(out.face_words[5], handle_out.face_word);
    EXPECT_EQ(out.filter_type, handle_hw.filter_type_328);
    EXPECT_EQ(out.word_1784, 0);
    af_front_finalize(0, nullptr, 0, nullptr, nullptr);
}
