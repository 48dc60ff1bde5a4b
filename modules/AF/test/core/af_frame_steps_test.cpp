// The per-frame steps around the state machine, on a device the test prepares, with recording
// doubles for the modules not built yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_debug_list.h"
#include "af_fdaf_double.h"
#include "af_stats_double.h"
#include "af_table_double.h"
#include "af_frame_steps.h"
#include "af_hybrid_double.h"
#include "af_main.h"
#include "af_pointlight_data.h"
#include "af_mf_double.h"
#include "af_property.h"
#include "af_scene_double.h"
#include "af_state_history.h"
#include "af_syncaf_double.h"
#include "af_test_host.h"

namespace af_frame_steps_test {

using af_mf_double::mf;
using af_syncaf_double::syncaf;
using af_scene_double::scene;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 4;
af_common_View g_common;
af_coefs_View g_coefs;
af_opticalzoom_View g_zoom;

// A device with every module buffer, a common, coefs and optical-zoom block, the focus range
// 0..1023 and the lens at 400.
af_Main_Data* made(int32_t log_level = 1) {
    af_core_CreateModules(kDev, 0);
    af_test::install(log_level);
    LoggerCapture::clear();
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    g_common = {};
    g_coefs = {};
    g_zoom = {};
    main->tuning.common = &g_common;
    main->tuning.coefs = &g_coefs;
    main->tuning.opticalzoom = &g_zoom;
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    main->flow.lens_pos = 400;
    main->flow.frame_number = 10;
    return main;
}

// A fresh Main buffer for the next case of a table.
af_Main_Data* remade(int32_t log_level = 1) {
    af_core_DeleteModules(kDev);
    af_core_DeleteLastModules(kDev);
    mf() = af_mf_double::MFDouble{};
    syncaf() = af_syncaf_double::SyncAFDouble{};
    scene() = af_scene_double::SceneDouble{};
    af_table_double::table() = af_table_double::Table{};
    af_fdaf_double::face() = af_fdaf_double::Face{};
    af_hybrid_double::hybrid() = af_hybrid_double::Hybrid{};
    af_stats_double::stats() = af_stats_double::Stats{};
    return made(log_level);
}

// The statistics record's scene windows: `count` windows, window k's FV (the value of type 7,
// set 1), G, R and B numbered by item and window, and the scene items.
void scene_record(int32_t count) {
    af_Stats_FrameOut& out = af_stats_double::stats().record;
    af_Stats_FrameScene& sc = out.scene;
    sc.count = count;
    for (int32_t k = 0; k < kStatsSceneMax; ++k) {
        sc.fv[k] = 701000 + k;
        sc.g[k] = static_cast<uint64_t>(45000 + k);
        sc.r[k] = static_cast<uint64_t>(46000 + k);
        sc.b[k] = static_cast<uint64_t>(47000 + k);
    }
    sc.sat_ratio = 8000;
    out.items.scene_sat = 7000;
}

}  // namespace

// The soft-AE-stable rule: |target difference| within t gives 1 unless the AE needs to
// converge; t from the product rule (unsigned, so never negative), from the alternative source
// (which may go negative, then the AE words are taken raw), and the clamps of the plain path.
TEST(AfFrameSteps, AeInputs) {
    struct Case {
        const char* name;
        int32_t thr, alt, base, bv, diff, diff_alt, need_conv, stable, flag;
        int32_t want_t, want_soft, want_base, want_bv, want_diff, want_flag;
    } cases[] = {
        // thr 10 x base 10 x 8 / 10 = 80: a difference of 50 lies within it.
        {"within t", 10, 0, 10, 500, -50, 0, 0, 0, 1, 80, 1, 10, 500, -50, 1},
        {"beyond t", 10, 0, 10, 500, -81, 0, 0, 0, 1, 80, 0, 10, 500, -81, 1},
        {"beyond t, AE stable", 10, 0, 10, 500, 81, 0, 0, 1, 1, 80, 1, 10, 500, 81, 1},
        {"needs convergence", 10, 0, 10, 500, 0, 0, 1, 1, 1, 80, 0, 10, 500, 0, 1},
        {"clamps", 10, 0, 200, 20000, 0, 0, 0, 0, 7, 1600, 1, 100, 10000, 0, 1},
        // The product of a negative base read unsigned: (2^32 - 400) / 10.
        {"base below 1", 10, 0, -5, -3, 0, 0, 0, 0, -2, 429496689, 1, 1, 0, 0, 0},
        // 100000 x 10000 x 8 wraps in 32 bits: 3,705,032,704 / 10.
        {"product wraps", 100000, 0, 10000, 0, 5, 0, 0, 0, 0, 370503270, 1, 100, 0, 5, 0},
        {"alternative source", 8, 1, 50, 500, -500, -70, 0, 0, 0, 80, 1, -1, 1, -70, 0},
        {"t below 0: raw", -1, 3, 200, 20000, -5, -70, 1, 1, 7, -10, 1, 200, 10000, -5, 7},
        {"t below 0: raw, not stable", -1, 3, 200, 500, 0, 0, 0, 0, 0, -10, 0, 200, 500, 0, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade();
        main->tuning_words.soft_ev_diff_thr = c.thr;
        af_HandleInput in{};
        in.ae_alt_source = c.alt;
        in.bv_base = c.base;
        in.bv_cur = c.bv;
        in.ae_target_diff = c.diff;
        in.ae_target_diff_alt = c.diff_alt;
        in.ae_need_conv = c.need_conv;
        in.ae_stable = c.stable;
        in.ae_flag = c.flag;
        in.lv_diff_large = 1;
        AF_UpdateAeInputs(af_Device(kDev), &in);
        const af_MainAeInputs& ae = main->control.ae;
        EXPECT_EQ(ae.threshold, c.want_t) << c.name;
        EXPECT_EQ(ae.soft_ae_stable, c.want_soft) << c.name;
        EXPECT_EQ(ae.bv_base, c.want_base) << c.name;
        EXPECT_EQ(ae.bv, c.want_bv) << c.name;
        EXPECT_EQ(ae.target_diff, c.want_diff) << c.name;
        EXPECT_EQ(ae.ae_flag, c.want_flag) << c.name;
        EXPECT_EQ(ae.ae_stable, c.stable) << c.name;
        EXPECT_EQ(ae.lv_diff_large, 1) << c.name;
    }
}

// The zoom ratio of a new crop (100 for a crop as wide as the sensor output), and the zoom-ROI
// flag for the centre ROI: the zoom must exceed the ROI's own ratio and the ISO stay below the
// limit (256,000 for a check word below 16, else the word).
TEST(AfFrameSteps, ZoomChange) {
    struct Case {
        const char* name;
        int32_t crop_w, crop_h, dzoom_check, dzoom_ratio, roi_sel, iso;
        int32_t want_ratio, want_check;
    } cases[] = {
        {"crop as wide as the sensor", 4000, 3000, 0, 0, 0, 100, 100, 0},
        {"two times", 2000, 1500, 0, 0, 0, 100, 200, 0},
        {"no crop height", 2000, 0, 1, 0, 0, 100, 0, 0},
        {"roi check on", 2000, 1500, 1, 150, 4, 100, 200, 1},
        {"roi check, iso at the limit", 2000, 1500, 1, 150, 4, 256000, 200, 0},
        {"roi check, the word as limit", 2000, 1500, 500, 150, 0, 499, 200, 1},
        {"roi check, zoom not beyond the roi", 2000, 1500, 1, 200, 0, 100, 200, 0},
        // The ROI ratio from the focus area: 4000 x 100 / 1000 = 400 > 200.
        {"roi ratio from the area", 2000, 1500, 1, 0, 0, 100, 200, 0},
        {"touch roi: no check", 2000, 1500, 1, 150, 1, 100, 200, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade();
        main->flow.image_w = 4000;
        main->flow.af_area = {0, 0, 1000, 800};
        main->tuning_words.dzoom_check = c.dzoom_check;
        main->tuning_words.dzoom_ratio = c.dzoom_ratio;
        main->results.output.roi_sel = c.roi_sel;
        af_HandleInput in{};
        in.zoom_crop = {10, 20, c.crop_w, c.crop_h};
        in.zoom_crop_value = 7;
        AF_CheckZoomChange(af_Device(kDev), &in, c.iso);
        EXPECT_EQ(main->zoom.ratio, c.want_ratio) << c.name;
        EXPECT_EQ(main->zoom.roi_check, c.want_check) << c.name;
        EXPECT_EQ(main->zoom.crop_value, c.want_ratio ? 7 : 0) << c.name;
    }
    // The same crop again changes nothing.
    af_Main_Data* main = remade();
    main->flow.image_w = 4000;
    af_HandleInput in{};
    in.zoom_crop = {0, 0, 2000, 1500};
    AF_CheckZoomChange(af_Device(kDev), &in, 0);
    main->zoom.ratio = 5;
    LoggerCapture::clear();
    AF_CheckZoomChange(af_Device(kDev), &in, 0);
    EXPECT_EQ(main->zoom.ratio, 5);
    EXPECT_TRUE(LoggerCapture::lines().empty());
}

// The frame interval: the N slot, else 10, else in single AF a focus area wider than the
// large-aperture share of the sensor output.
TEST(AfFrameSteps, FrameInterval) {
    struct Case {
        const char* name;
        int32_t n, ten, mode, sensor_w, area_w, ratio, frames;
        int32_t want;
    } cases[] = {
        {"N", 7, 1, 1, 4000, 4000, 0, 0, 7},
        {"10", 0, 1, 1, 4000, 4000, 0, 0, 10},
        {"large aperture, default ratio and count", 0, 0, 1, 1000, 901, 0, 0, 2},
        {"at the ratio", 0, 0, 1, 1000, 900, 0, 0, 0},
        {"own ratio and count", 0, 0, 1, 1000, 501, 50, 4, 4},
        {"not single AF", 0, 0, 2, 1000, 1000, 0, 0, 0},
        {"no sensor width", 0, 0, 1, 0, 1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade();
        main->slots.interval_n = c.n;
        main->slots.interval10 = c.ten;
        main->mode.mode = c.mode;
        main->flow.image_w = c.sensor_w;
        main->control.large_ap_ratio = c.ratio;
        main->control.large_ap_frames = c.frames;
        main->flow.af_area.w = c.area_w;
        AF_UpdateFrameInterval(af_Device(kDev));
        EXPECT_EQ(main->control.frame_interval, c.want) << c.name;
    }
}

// Frame times: the first frame takes the default; one frame above 600 ms, or a timestamp that
// goes backwards, takes the previous entry; an hour's gap does not wrap.
TEST(AfFrameSteps, CalFrameTime) {
    af_Main_Data* main = remade();
    main->tuning_words.default_frame_time = 33;
    int32_t sec = 100, usec = 0;
    int32_t got = 0;
    main->flow.frame_number = 1;
    got = CalFrameTime(af_Device(kDev), sec, usec);
    EXPECT_EQ(main->control.frame_times[1], 33);
    EXPECT_EQ(got, 33 >> 4);  // one entry of the 16 filled
    for (int32_t n = 2; n <= 17; ++n) {
        main->flow.frame_number = n;
        usec += 33000;
        got = CalFrameTime(af_Device(kDev), sec, usec);
    }
    EXPECT_EQ(got, 33);
    main->flow.frame_number = 18;
    usec += 700000;
    LoggerCapture::clear();
    EXPECT_EQ(CalFrameTime(af_Device(kDev), sec, usec), 33);
    EXPECT_EQ(main->control.frame_times[2], 33);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"[CalFrameTime] abnormal ftime 700, use previous ftime 33\n"});
    // Backwards: the previous entry, not a negative time.
    main->flow.frame_number = 19;
    EXPECT_EQ(CalFrameTime(af_Device(kDev), sec - 5, usec), 33);
    EXPECT_EQ(main->control.frame_times[3], 33);
    // An hour later: 3,600,000 ms is no frame time either.
    main->flow.frame_number = 20;
    LoggerCapture::clear();
    EXPECT_EQ(CalFrameTime(af_Device(kDev), sec - 5 + 3600, usec), 33);
    EXPECT_EQ(LoggerCapture::lines(),
              std::vector<std::string>{"[CalFrameTime] abnormal ftime 3600000, use previous ftime 33\n"});
    // Then 50 ms frames move the mean.
    main->flow.frame_number = 21;
    EXPECT_EQ(CalFrameTime(af_Device(kDev), sec - 5 + 3600, usec + 50000), (33 * 15 + 50) >> 4);
}

// The first call without a default frame time and an empty ring answers 33.
TEST(AfFrameSteps, CalFrameTimeEmpty) {
    af_Main_Data* main = remade();
    main->flow.frame_number = 3;
    EXPECT_EQ(CalFrameTime(af_Device(kDev), 1, 0), 33);
    EXPECT_EQ(main->control.frame_times[3], 0);
}

// After a capture request the one-shot flag lasts 11 idle or Monitor frames (count 10 down to
// -1); NoNeedFs counts down in every state and goes when its count was already 0.
TEST(AfFrameSteps, OneShot) {
    af_Main_Data* main = remade(0);
    main->control.capture_intent = 1;
    AFOneShot(af_Device(kDev));
    EXPECT_EQ(main->control.one_shot_flag, 1);
    EXPECT_EQ(main->control.one_shot_count, 10);
    main->control.capture_intent = 0;
    AF_state(af_Device(kDev), AF_STATE_MONITOR);
    int32_t frames = 0;
    while (main->control.one_shot_flag == 1 && frames < 20) {
        AFOneShot(af_Device(kDev));
        ++frames;
    }
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(main->control.no_need_fs, 0);
    // A search holds the one-shot count.
    main->control.capture_intent = 1;
    AFOneShot(af_Device(kDev));
    main->control.capture_intent = 0;
    AF_state(af_Device(kDev), AF_STATE_SEARCH);
    for (int32_t i = 0; i < 30; ++i) AFOneShot(af_Device(kDev));
    EXPECT_EQ(main->control.one_shot_flag, 1);
    EXPECT_EQ(main->control.one_shot_count, 10);
    EXPECT_EQ(main->control.no_need_fs, 0);
}

// The bracket shift: the lens target is the current position plus the push DAC in a frame of a
// rising push trigger and the current position in every other frame.
TEST(AfFrameSteps, BracketPush) {
    af_Main_Data* main = remade(0);
    main->slots.bracket_shift[0] = 30;
    const int32_t triggers[] = {0, 1, 1, 0, 1, 0};
    const int32_t positions[] = {400, 400, 430, 430, 430, 460};
    const int32_t want[] = {400, 430, 430, 430, 460, 460};
    for (int32_t f = 0; f < 6; ++f) {
        main->flow.lens_pos = positions[f];
        main->slots.bracket_shift[1] = triggers[f];
        af_lens_control(af_Device(kDev));
        EXPECT_EQ(main->results.output.focus_pos, want[f]) << "frame " << f;
    }
}

// Lens-control precedence: the multi-camera words (master bit 0, slave bit 1, negative words
// none), else the global disable; the convergence override; the zoom-effect calibration outside
// a trigger; the bracket last; then the zoom-tracking manual words.
TEST(AfFrameSteps, LensControlPrecedence) {
    struct Case {
        const char* name;
        int32_t multi[3], phase, global[2], convg, trigger, zec, push_dac, manual_af, manual_zoom;
        int32_t want_focus, want_zoom, want_state;
    } cases[] = {
        {"nothing", {0, 0, 0}, 0, {0, 0}, 0, 0, 0, 0, 0, 0, 333, 0, 7},
        {"master", {1, 500, 600}, 0, {1, 700}, 0, 0, 0, 0, 0, 0, 500, 0, 7},
        {"master bit on a slave", {1, 500, 600}, 2, {1, 700}, 0, 0, 0, 0, 0, 0, 333, 0, 7},
        {"slave", {2, 500, 600}, 2, {0, 0}, 0, 0, 0, 0, 0, 0, 600, 0, 7},
        {"master word negative", {1, -5, 600}, 0, {0, 0}, 0, 0, 0, 0, 0, 0, 333, 0, 7},
        {"global disable", {0, 0, 0}, 0, {1, 700}, 0, 0, 0, 0, 0, 0, 700, 0, 7},
        {"global out of range", {0, 0, 0}, 0, {1, 2000}, 0, 0, 0, 0, 0, 0, 333, 0, 7},
        {"convergence override", {0, 0, 0}, 0, {1, 700}, 1, 0, 0, 0, 0, 0, 250, 0, 7},
        {"ZEC calibration 1", {0, 0, 0}, 0, {1, 700}, 1, 0, 1, 0, 0, 0, 0, 0, 7},
        {"ZEC calibration 2, clamped", {0, 0, 0}, 0, {0, 0}, 0, 0, 2, 0, 0, 0, 1023, 0, 7},
        {"ZEC calibration in a trigger", {0, 0, 0}, 0, {0, 0}, 0, 1, 2, 0, 0, 0, 333, 0, 7},
        {"bracket over all", {1, 500, 600}, 0, {0, 0}, 1, 0, 1, 25, 0, 0, 400, 0, 7},
        {"manual focus", {1, 500, 600}, 0, {0, 0}, 0, 0, 0, 0, 800, 0, 800, 0, 0},
        {"manual zoom", {0, 0, 0}, 0, {0, 0}, 0, 0, 0, 0, 0, 40, 333, 40, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        g_zoom.enable = 1;
        g_zoom.focus_speed_max = 300;
        g_zoom.focus_speed_min = 50;
        g_zoom.zoom_speed_max = 80;
        g_zoom.zoom_speed_min = 10;
        g_zoom.zoom_pos_min = 0;
        g_zoom.zoom_pos_max = 100;
        main->results.output.focus_pos = 333;
        main->tuning_words.hyperfocal_pos = 250;
        main->tuning_words.trigger_flag = c.trigger;
        af_table_double::table().words.boundary[0] = -20;
        af_table_double::table().words.boundary[1] = 1500;
        af_table_double::put_record(AF_GetBuf_Main(kDev));
        main->flow.sync_record.words.sync_phase = c.phase;
        for (int32_t i = 0; i < 3; ++i) main->slots.multi_cam_ctrl[i] = c.multi[i];
        main->slots.global_ctrl[0] = c.global[0];
        main->slots.global_ctrl[1] = c.global[1];
        main->slots.set_convg_pos[0] = c.convg;
        main->slots.zec_cali = c.zec;
        main->slots.bracket_shift[0] = c.push_dac;
        main->slots.zoom_track_dac_info[0] = c.manual_zoom;
        main->slots.zoom_track_dac_info[1] = c.manual_af;
        AF_state(af_Device(kDev), AF_STATE_MONITOR);
        af_lens_control(af_Device(kDev));
        const af_HandleOutput& out = main->results.output;
        EXPECT_EQ(out.focus_pos, c.want_focus) << c.name;
        EXPECT_EQ(out.zoom_pos, c.want_zoom) << c.name;
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), c.want_state) << c.name;
        // The manual words drive at 100 pps at least, within the motor range.
        EXPECT_EQ(out.focus_motor_speed, c.manual_af > 0 ? 300 : 0) << c.name;
        EXPECT_EQ(out.focus_update, c.manual_af > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(out.zoom_motor_speed, 0) << c.name;  // 100 is beyond the zoom motor's 80
        EXPECT_EQ(out.zoom_update, c.manual_zoom > 0 ? 1 : 0) << c.name;
    }
}

// A new target is recorded once in the debug information under tag 223.
TEST(AfFrameSteps, LensControlDebugTag) {
    af_Main_Data* main = remade(1);
    afc_initDebugBlock(af_Device(kDev));
    main->slots.global_ctrl[0] = 1;
    main->slots.global_ctrl[1] = 512;
    af_lens_control(af_Device(kDev));
    af_lens_control(af_Device(kDev));
    int32_t tagged = 0;
    for (int32_t i = 0; i < main->debug.list.count; ++i) {
        if (main->debug.list.entries[i].tag == af_debugTag(223, 0)) {
            ++tagged;
            EXPECT_EQ(main->debug.list.entries[i].value, 512u);
        }
    }
    EXPECT_EQ(tagged, 1);
    const auto lines = LoggerCapture::lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("af_lens_control Set 512\n")), 2);
}

// Mode forcing: the dump property with a trigger, the full-scan step slot, the full-scan modes
// 1, 2 and 3 and the continuous fine search.
TEST(AfFrameSteps, ModeForcing) {
    struct Case {
        const char* name;
        const char* dumpdata;
        int32_t trigger, mode, step_slot, fs_mode, fs_param[4], conti, mf_state, input_step, interval;
        int32_t want_mode, want_step, want_dump, want_state, want_win_w, want_win_h, want_pre_run;
    } cases[] = {
        {"nothing", "", 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 5, 0, 1, 5, 0, 0, 0, 0, 0},
        {"step clamped to 1", "", 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, -3, 1, 1, 1, 0, 0, 0, 0, 0},
        {"step clamped to the maximum", "", 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 5000, 3, 1, 1023, 0, 0, 0, 0, 2},
        {"dumpdata with a trigger", "1", 1, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 5, 0, 8, 5, 1, 0, 0, 0, 0},
        {"dumpdata without a trigger", "1", 0, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 5, 0, 1, 5, 0, 0, 0, 0, 0},
        {"full-scan step slot", "", 0, 1, 40, 0, {0, 0, 0, 0}, 0, 0, 5, 0, 1, 40, 0, 0, 0, 0, 0},
        {"full-scan step beyond the maximum", "", 0, 1, 4000, 0, {0, 0, 0, 0}, 0, 0, 5, 0, 1, 1023, 0, 0, 0, 0, 0},
        {"mode 3", "", 0, 2, 0, 3, {0, 4, 3, 0}, 0, 0, 5, 0, 8, 5, 0, 0, 4, 3, 0},
        {"mode 3 auto start", "", 0, 2, 0, 3, {0, 4, 3, 1}, 0, 0, 5, 0, 8, 5, 0, 1, 4, 3, 0},
        {"mode 3 auto, running", "", 0, 2, 0, 3, {0, 4, 3, 1}, 0, 2, 5, 0, 8, 5, 0, 2, 4, 3, 0},
        {"mode 2", "", 0, 1, 0, 2, {0, 0, 0, 0}, 0, 0, 5, 0, 10, 5, 0, 0, 0, 0, 0},
        {"mode 1 in single AF", "", 0, 1, 0, 1, {0, 0, 0, 0}, 0, 0, 5, 0, 11, 5, 0, 1, 0, 0, 0},
        {"mode 1 in CAF", "", 0, 2, 0, 1, {0, 0, 0, 0}, 0, 0, 5, 0, 2, 5, 0, 0, 0, 0, 0},
        {"ContiFsEn", "", 0, 2, 0, 0, {0, 0, 0, 0}, 1, 0, 5, 20000, 10, 5, 0, 0, 0, 0, 18000},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        af_test::props()["vendor.debug.af.dumpdata"] = c.dumpdata;
        af_ResetPropertyCache();
        main->tuning_words.trigger_flag = c.trigger;
        main->mode.mode = c.mode;
        main->slots.full_scan_step = c.step_slot;
        main->slots.full_scan_mode = c.fs_mode;
        for (int32_t i = 0; i < 4; ++i) main->slots.full_scan_param[i] = c.fs_param[i];
        main->slots.conti_fs_en = c.conti;
        main->slots.local_scan_range = 2;
        main->control.frame_interval = c.interval;
        mf().scan.state = c.mf_state;
        mf().scan.last_result = 321;
        AF_ApplyModeForcing(af_Device(kDev), c.input_step);
        const af_MF_ScanControl& sc = mf().scan;
        // The frame's later steps read the control as it was set.
        EXPECT_EQ(main->flow.mf_record.state, sc.state) << c.name;
        EXPECT_EQ(main->flow.mf_record.scan_step, sc.scan_step) << c.name;
        EXPECT_EQ(main->mode.mode, c.want_mode) << c.name;
        EXPECT_EQ(sc.scan_step, c.want_step) << c.name;
        EXPECT_EQ(sc.dump_flag, c.want_dump) << c.name;
        EXPECT_EQ(sc.state, c.want_state) << c.name;
        EXPECT_EQ(sc.win_w, c.want_win_w) << c.name;
        EXPECT_EQ(sc.win_h, c.want_win_h) << c.name;
        EXPECT_EQ(sc.pre_run_tar, c.want_pre_run) << c.name;
        if (c.want_mode == 11) {
            EXPECT_EQ(sc.local_center, 321) << c.name;
            EXPECT_EQ(sc.local_range, 5) << c.name;
        }
        EXPECT_EQ(main->control.cali_start, c.fs_mode == 2 ? 1 : 0) << c.name;
    }
}

// The full scan's window grid comes from a slot: at most the MF module's 16 windows, negative
// sizes as 0; dual PD splits each window's word into millions and thousands.
TEST(AfFrameSteps, FullScanGrid) {
    struct Case {
        const char* name;
        int32_t dual, cols, rows;
        int32_t want_windows;
    } cases[] = {
        {"2 x 3", 0, 2, 3, 6}, {"5 x 5", 0, 5, 5, 16}, {"negative", 0, -4, 3, 0},
        {"huge", 1, 100000, 100000, 16}, {"dual 1 x 2", 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        main->mode.mode = 8;
        main->slots.full_scan_param[0] = c.dual;
        main->slots.full_scan_param[1] = c.cols;
        main->slots.full_scan_param[2] = c.rows;
        // The hybrid frame's words as the exchange keeps them.
        af_HybridFrameWords& hw = main->flow.hybrid_words;
        const int32_t win_pd[] = {12345678, -7, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        for (size_t i = 0; i < sizeof win_pd / sizeof win_pd[0]; ++i) hw.win_pd[i] = win_pd[i];
        hw.scan[0] = 11;
        mf().scan_result = {700, 1, 0};
        AF_RunFullScanStep(af_Device(kDev));
        ASSERT_EQ(mf().full_scans.size(), 1u) << c.name;
        const af_MF_FullScanInput& in = mf().full_scans[0];
        EXPECT_EQ(in.windows, c.want_windows) << c.name;
        EXPECT_EQ(in.dual_pd, c.dual) << c.name;
        EXPECT_EQ(in.pd_val, 11) << c.name;
        EXPECT_EQ(in.scan[0], 400) << c.name;
        EXPECT_EQ(in.scan[1], 1023) << c.name;
        if (c.want_windows > 0 && c.dual) {
            EXPECT_EQ(in.win_pd[0][0], 12) << c.name;
            EXPECT_EQ(in.win_pd[0][1], 345) << c.name;
        } else if (c.want_windows > 1) {
            EXPECT_EQ(in.win_pd[1][0], -7) << c.name;
        }
        EXPECT_EQ(main->results.output.focus_pos, 700) << c.name;
        EXPECT_EQ(main->flow.search_success, 1) << c.name;
    }
}

// The full scan's result: a peak the lens is sent to is the search's success; a peak outside the
// focus range, or one given while the lens is not ready, is not sent and is no success; a scan that
// starts clears the flag.
TEST(AfFrameSteps, FullScanPeakSucceedsOnlyWhenTheLensIsSentThere) {
    struct Case {
        const char* name;
        int32_t target, status, not_ready;
        int32_t want_success, want_pos;
    } cases[] = {
        {"peak in range", 700, 1, 0, 1, 700},
        {"peak at the range's start", 0, 1, 0, 1, 0},
        {"peak below the range", -24, 1, 0, 0, 400},
        {"peak above the range", 1100, 1, 0, 0, 400},
        {"peak while the lens is not ready", 700, 1, 1, 0, 400},
        {"scan start", 0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        main->mode.mode = 8;
        main->flow.search_success = 1;
        main->flow.lens_not_ready = c.not_ready;
        main->results.output.focus_pos = 400;
        mf().scan_result = {c.target, c.status, 0};
        AF_RunFullScanStep(af_Device(kDev));
        EXPECT_EQ(main->flow.search_success, c.want_success) << c.name;
        EXPECT_EQ(main->results.output.focus_pos, c.want_pos) << c.name;
    }
}

// The debug laser input, frame 7: distance 300 - 7, confidence 50 - 7, from the reference window
// at half the count; a claimed count of 200 stays within the 36 windows.
TEST(AfFrameSteps, DebugLaserInput) {
    struct Case { int32_t frame, count, ref_index, dist, conf, lens_max, want_dist, want_conf; } cases[] = {
        {7, 10, 5, 300, 50, 1023, 293, 43},
        {12, 10, 5, 300, 50, 1023, 312, 52},
        {38, 10, 5, 1020, 99, 1023, 1023, 100},
        {9, 200, 18, 5, 3, 1023, 0, 0},
        {9, -4, 0, 5, 3, 1023, 0, 0},
    };
    for (const Case& c : cases) {
        af_HandleInput in{};
        af_WinStatBuf list{};
        in.frame_number = c.frame;
        in.lens_max = c.lens_max;
        in.laser_status = 9;
        list.count = c.count;
        list.target_dac[c.ref_index] = static_cast<uint16_t>(c.dist);
        list.confidence[c.ref_index] = static_cast<uint16_t>(c.conf);
        AF_DebugLaserInput(&in, &list);
        EXPECT_EQ(in.laser_dist, c.want_dist) << c.frame << " " << c.count;
        EXPECT_EQ(in.laser_conf, c.want_conf) << c.frame << " " << c.count;
        EXPECT_EQ(in.laser_status, 0);

        af_V1FrameInput v1{};
        v1.frame_number = c.frame;
        v1.lens_max = c.lens_max;
        v1.pd_win_count = c.count;
        v1.pd_windows[c.ref_index].ref_dist = static_cast<uint16_t>(c.dist);
        v1.pd_windows[c.ref_index].ref_conf = static_cast<uint16_t>(c.conf);
        AF_DebugLaserInputV1(&v1);
        EXPECT_EQ(v1.laser_dist, c.want_dist) << "V1 " << c.frame << " " << c.count;
        EXPECT_EQ(v1.laser_conf, c.want_conf) << "V1 " << c.frame << " " << c.count;
    }
}

// The flat-sky test: sky or night with the lens at or short of the flat-FV table position and
// the camera tilted beyond the angle; or the scene ROI 16 alone.
TEST(AfFrameSteps, FlatSky) {
    struct Case {
        const char* name;
        int32_t sky_lv, night_lv, lv, sky, night, show_pos, angle, tilt, roi;
        int32_t want;
    } cases[] = {
        {"sky", 50, 0, 80, 1, 0, 500, 10, 20, 0, 1},
        {"sky, LV at the threshold", 80, 0, 80, 1, 0, 500, 10, 20, 0, 0},
        {"sky without the scene flag", 50, 0, 80, 0, 0, 500, 10, 20, 0, 0},
        {"night", 0, 30, 20, 0, 1, 500, 10, 20, 0, 1},
        {"night, LV too high", 0, 30, 30, 0, 1, 500, 10, 20, 0, 0},
        {"lens beyond the position", 50, 0, 80, 1, 0, 399, 10, 20, 0, 0},
        {"lens at the position", 50, 0, 80, 1, 0, 400, 10, 20, 0, 1},
        {"angle not exceeded", 50, 0, 80, 1, 0, 500, 20, 20, 0, 0},
        {"ROI 16", 0, 0, 0, 0, 0, 0, 90, 0, 16, 1},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        g_coefs.sky_scene_lv = c.sky_lv;
        g_coefs.night_scene_lv = c.night_lv;
        g_coefs.sky_scene_angle = c.angle;
        main->control.lv = c.lv;
        main->control.tilt = c.tilt;
        main->tuning_words.flat_fv_active_idx = 30;  // limited to the table's last entry
        af_table_double::table().words.show.pos[29] = c.show_pos;
        af_table_double::put_record(AF_GetBuf_Main(kDev));
        scene().frame.words.sky = c.sky;
        scene().frame.words.night = c.night;
        scene().frame.words.roi_word = c.roi;
        AF_SceneStatStep(af_Device(kDev));
        EXPECT_EQ(flatSky(af_Device(kDev)), c.want) << c.name;
    }
}

// The scene input with and without the frame's input: table ends with the posture (the hybrid
// table's where the table reports 0xFFFF), the OTP words, at most 25 windows.
TEST(AfFrameSteps, SceneInput) {
    struct Case {
        const char* name;
        bool with_input;
        int32_t inf, macro, win_num;
        int32_t want_inf, want_macro, want_otp_inf, want_otp_macro, want_win;
    } cases[] = {
        {"with input", true, 100, 900, 3, 110, 910, 5, 1000, 3},
        {"no input: OTP from the table", false, 100, 900, 3, 110, 910, 110, 910, 3},
        {"0xFFFF ends", true, 0xFFFF, 0xFFFF, 0, 20, 980, 5, 1000, 0},
        {"more than 25 windows", false, 100, 900, 40, 110, 910, 110, 910, 25},
        {"negative window count", false, 100, 900, -2, 110, 910, 110, 910, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        af_table_double::table().words.inf_pos = c.inf;
        af_table_double::table().words.macro_pos = c.macro;
        af_table_double::table().words.posture.post_comp = 10;
        af_table_double::table().words.hb_boundary[0] = 20;
        af_table_double::table().words.hb_boundary[1] = 980;
        af_table_double::table().words.index_words = {2, 20, 3};
        af_table_double::put_record(AF_GetBuf_Main(kDev));
        scene_record(c.win_num);
        g_common.scenario = 6;
        main->flow.frame_time = 0;
        main->tuning_words.default_frame_time = 40;
        main->control.ae.bv = 321;
        main->control.one_shot_flag = 1;
        af_Scene_Data* scene = AF_GetBuf_Scene(kDev);
        scene->input.reserved_7 = 77;
        scene->input.winFv[24] = 5;
        af_HandleInput in{};
        in.lens_min = 5;
        in.lens_max = 1000;
        in.exposure = 123;
        in.sensor_zoom = 9;
        in.gyro[1] = -4;
        in.gravity[2] = 17;
        main->control.object_words[3] = 64;
        AF_TakeStatsRecord(af_Device(kDev));
        EXPECT_EQ(AF_FillScdInput(af_Device(kDev), c.with_input ? &in : nullptr), 0) << c.name;
        const af_SceneInput& r = scene->input;
        EXPECT_EQ(r.stamp, 8371001) << c.name;
        EXPECT_EQ(r.infPos, c.want_inf) << c.name;
        EXPECT_EQ(r.macroPos, c.want_macro) << c.name;
        EXPECT_EQ(r.otpInf, c.want_otp_inf) << c.name;
        EXPECT_EQ(r.otpMacro, c.want_otp_macro) << c.name;
        EXPECT_EQ(r.tableStart, 2) << c.name;
        EXPECT_EQ(r.tableEnd, 16) << c.name;
        EXPECT_EQ(r.winNum, c.want_win) << c.name;
        if (c.want_win < 25) {
            EXPECT_EQ(r.winFv[24], 0) << c.name;  // every window word is cleared first
        }
        if (c.want_win > 0) {
            EXPECT_EQ(r.winFv[c.want_win - 1], 701000 + c.want_win - 1) << c.name;
            EXPECT_EQ(r.winB[c.want_win - 1], 47000 + c.want_win - 1) << c.name;
        }
        EXPECT_EQ(r.frameTime, 33) << c.name;
        EXPECT_EQ(r.baseFrameTime, 40) << c.name;
        EXPECT_EQ(r.bv, 321) << c.name;
        EXPECT_EQ(r.exposure, c.with_input ? 123 : 0) << c.name;
        EXPECT_EQ(r.sensorZoom, c.with_input ? 9 : 0) << c.name;
        EXPECT_EQ(r.gyroY, c.with_input ? -4 : 0) << c.name;
        EXPECT_EQ(r.reserved_7, 77) << c.name;  // left untouched
        EXPECT_EQ(r.scenario, 6) << c.name;
        EXPECT_EQ(r.oneShotConfirm, 1) << c.name;
        EXPECT_EQ(r.hybridAllowed, 1) << c.name;
        EXPECT_EQ(r.satPct, 8000) << c.name;
        EXPECT_EQ(r.scene0, main->tuning.scene0) << c.name;
        EXPECT_EQ(r.antiHuntUpdate, nullptr) << c.name;
        // The kept scene record follows the input words it echoes, for a frame without a
        // scene-change step.
        EXPECT_EQ(main->flow.scene_record.debug.acce[2], c.with_input ? 17 : 0) << c.name;
        EXPECT_EQ(main->flow.scene_record.words.object_win[2], 64) << c.name;
    }
}

// With the hybrid on, its words and the flash rule for hybridAllowed.
TEST(AfFrameSteps, SceneInputHybrid) {
    struct Case { int32_t flash_on_hybrid, flash, want_allowed; } cases[] = {
        {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, {2, 0, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        af_hb_View hb{};
        hb.flash_on_hybrid = c.flash_on_hybrid;
        main->tuning.hb = &hb;
        main->flow.flash = c.flash;
        main->flow.trigger_type = 1;
        af_hybrid_double::set_enabled(kDev, 1);
        main->debug.state_words.source_mode = 2;
        af_Hybrid_SceneOut& answer = af_hybrid_double::hybrid().scene_answer;
        answer.source_waiting = c.flash;  // the source of the ROI still waits: no new PD result
        // The parameter set in use and the frame's kept words.
        af_PdThresholdSet set{};
        set.weak_in_use = 33;
        set.ot_weak = 44;
        set.strong_in_use = 81;
        set.fd_strong = 82;
        answer.set = set;
        main->flow.latest_target[2] = 66;
        main->flow.ld_target[1] = 55;
        main->flow.pd_target[0] = 512;
        main->flow.pd_target[2] = 77;
        main->flow.hybrid_words.object_target = 600;
        main->flow.hybrid_words.ap_conf = 70;
        main->flow.hybrid_words.abnormal = 3;
        EXPECT_EQ(AF_FillScdInput(af_Device(kDev), nullptr), 0);
        const af_SceneInput& r = AF_GetBuf_Scene(kDev)->input;
        EXPECT_EQ(r.hybridAllowed, c.want_allowed) << c.flash_on_hybrid << " " << c.flash;
        EXPECT_EQ(r.customTuning, c.flash_on_hybrid);
        EXPECT_EQ(r.hybridBits, 2);
        EXPECT_EQ(r.objectPdThr, 44);
        EXPECT_EQ(r.laserDist, 55);
        EXPECT_EQ(r.holdLastTarget, 1);
        EXPECT_EQ(r.pdUpdate, c.flash == 1 ? 0 : 1);
        EXPECT_EQ(r.pdThr1, 33);
        EXPECT_EQ(r.pdConf1, 66);
        EXPECT_EQ(r.confUpper, 81);
        EXPECT_EQ(r.faceFastConf, 82);
        EXPECT_EQ(r.pdTargetPos, 512);
        EXPECT_EQ(r.pdConfidence, 77);
        EXPECT_EQ(r.objectPdTarget, 600);
        EXPECT_EQ(r.pdConf2, 70);
        EXPECT_EQ(r.pdAbnormal, 3);
    }
}

// Without the scene buffer the input is reported missing.
TEST(AfFrameSteps, SceneInputWithoutSceneBuffer) {
    remade(1);
    AF_Delete_Scene(kDev);
    LoggerCapture::clear();
    EXPECT_EQ(AF_FillScdInput(af_Device(kDev), nullptr), 1);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"SCD algo is null pointer"});
}

// The common block: defaults for zero words, the properties over the tuning, the full-frame
// mode, the write-back of word 176 and the coefs words with their limits.
TEST(AfFrameSteps, ApplyCommonParam) {
    af_Main_Data* main = remade(0);
    g_common.frame_delays = 0x0305;
    g_common.frame_time = 30;
    g_common.stat_gain = 7;
    g_common.inf_pos = 120;
    g_common.posture_comp = -2005;
    g_common.mf_step[0] = 1;
    g_common.mf_step[3] = 4;
    g_common.full_frame_w = 2;
    g_common.full_frame_h = 1;
    g_coefs.flat_fv_active_idx = 40;
    afc_applyCommonParam(af_Device(kDev), &g_common, &g_coefs);
    const af_MainTuningWords& t = main->tuning_words;
    EXPECT_EQ(t.af_done_delay, 5);
    EXPECT_EQ(t.fsc_frame_delay, 3);
    EXPECT_EQ(t.default_frame_time, 30);
    EXPECT_EQ(t.spot_roi_w, 18);
    EXPECT_EQ(t.spot_roi_h, 24);
    EXPECT_EQ(t.soft_ev_diff_thr, 10);
    EXPECT_EQ(t.lock_ev_range, 100);
    EXPECT_EQ(t.full_frame_mode, 3);
    EXPECT_EQ(g_common.word_176, 12);
    EXPECT_EQ(t.flat_fv_active_idx, 30);
    EXPECT_EQ(main->flow.caf_ext_pct[0], 18);
    EXPECT_EQ(main->flow.caf_ext_pct[1], 24);
    EXPECT_EQ(t.coefs_word_72, 30);
    EXPECT_EQ(af_stats_double::stats().stat_gain, 7);
    EXPECT_EQ(af_table_double::table().common, (std::vector<std::vector<int32_t>>{{120, -2005}}));
    EXPECT_EQ(mf().lens_group, (std::vector<int32_t>{0, 1, 0, 0, 4}));
    EXPECT_EQ(t.lens_group[1], 1);
    EXPECT_EQ(t.lens_group[4], 4);

    // A second device reads its properties: they replace the tuning's values.
    main = remade(0);
    af_test::props()["vendor.debug.af.softEvDiffThr"] = "25";
    af_test::props()["vendor.debug.af.stat.area"] = "1";
    af_ResetPropertyCache();
    g_common.spot_roi_w = 30;
    g_common.soft_ev_diff_thr = 40;
    g_common.word_176 = 5;
    g_coefs.caf_win_fv_ext_w = 50;
    g_coefs.main_word_72 = 3;
    g_coefs.flat_fv_active_idx = -1;
    afc_applyCommonParam(af_Device(kDev), &g_common, &g_coefs);
    EXPECT_EQ(main->tuning_words.soft_ev_diff_thr, 25);
    EXPECT_EQ(main->tuning_words.full_frame_w, 1);
    EXPECT_EQ(main->tuning_words.full_frame_mode, 0);
    EXPECT_EQ(main->tuning_words.spot_roi_w, 30);
    EXPECT_EQ(g_common.word_176, 5);
    EXPECT_EQ(main->flow.caf_ext_pct[0], 50);
    EXPECT_EQ(main->tuning_words.coefs_word_72, 3);
    EXPECT_EQ(main->tuning_words.flat_fv_active_idx, 0);
    // Without blocks nothing changes.
    afc_applyCommonParam(af_Device(kDev), nullptr, nullptr);
    EXPECT_EQ(main->tuning_words.spot_roi_w, 30);
}

// The focus area is kept (with its type) only when x, y, w or h changed.
TEST(AfFrameSteps, SetFocusAreas) {
    af_Main_Data* main = remade(1);
    const af_Rect a = {10, 20, 300, 200};
    SetFocusAreas(af_Device(kDev), &a, 3);
    EXPECT_EQ(main->flow.af_area.w, 300);
    EXPECT_EQ(main->flow.af_area_type, 3);
    EXPECT_EQ(LoggerCapture::lines(),
              (std::vector<std::string>{"SetFocusAreas in 10 20 300 200\n",
                                        "[CAT][AF]sensor_index:4 image_width:0 image_height:0 ROI_x_start:10 "
                                        "ROI_y_start:20 ROI_width:300 ROI_height:200\n"}));
    LoggerCapture::clear();
    SetFocusAreas(af_Device(kDev), &a, 5);
    EXPECT_EQ(main->flow.af_area_type, 3);
    EXPECT_TRUE(LoggerCapture::lines().empty());
}

// The CAF EV words: a running search asks for the AE's base x 8 and the lock range, or the wide
// values while the LV difference is kept; any other state the quiet values.
TEST(AfFrameSteps, CafEvOutputs) {
    struct Case {
        const char* name;
        int32_t state, threshold, lv_diff_large, keep;
        int32_t want_searching, want_req, want_x1000, want_keep;
    } cases[] = {
        {"monitor", 7, 80, 1, 0, 0, 1000, 100000, 0},
        {"search", 3, 80, 0, 0, 1, 56, 250, 0},
        {"search, LV difference", 3, 80, 1, 0, 1, 16000, 100000, 1},
        {"search, t below 0", 8, -1, 0, 0, 1, 16000, 100000, 0},
        {"zoom track, kept", 15, 80, 0, 1, 1, 16000, 100000, 1},
        {"search end after contrast", 5, 80, 0, 0, 1, 56, 250, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        main->tuning_words.lock_ev_range = 250;
        main->control.ae.threshold = c.threshold;
        main->control.ae.lv_diff_large = c.lv_diff_large;
        main->control.ae.bv_base_in = 7;
        main->flow.keep_lv_diff = c.keep;
        main->flow.frame_number = 10;
        AF_state(af_Device(kDev), c.state);
        const af_HandleOutput& out = main->results.output;
        AF_UpdateCafEvOutputs(af_Device(kDev));
        EXPECT_EQ(out.caf_searching, c.want_searching) << c.name;
        EXPECT_EQ(out.caf_ev_diff_req, c.want_req) << c.name;
        EXPECT_EQ(out.caf_evdiff_x1000, c.want_x1000) << c.name;
        EXPECT_EQ(main->flow.keep_lv_diff, c.want_keep) << c.name;
    }
}

// The sync step: a slave's hold, the first-launch wait with its time-out and the search start
// and end it follows, the master's face status.
TEST(AfFrameSteps, GetSync) {
    // The words as the frame's sync input step kept them.
    af_Main_Data* main = remade(0);
    af_SyncAF_FrameWords& w = main->flow.sync_record.words;
    w = {2, 1, 2, 0, 0};
    GetSync(af_Device(kDev));
    ASSERT_EQ(syncaf().frame_ends.size(), 1u);
    EXPECT_EQ(syncaf().frame_ends[0].slave_held, 1);
    EXPECT_EQ(syncaf().frame_ends[0].master, 0);
    EXPECT_EQ(main->flow.search_type, 4);
    EXPECT_EQ(af_stats_double::stats().opt_active, std::vector<int32_t>{1});
    w.slave_countdown = 0;
    GetSync(af_Device(kDev));
    EXPECT_EQ(main->flow.search_type, 0);
    EXPECT_EQ(syncaf().frame_ends.size(), 1u);  // nothing to hand over

    // A master waiting for the first launch: a search starting in this frame gives 3.
    main = remade(0);
    main->results.output.fd_status = 1;
    main->flow.sync_record.words = {0, 0, 0, 1, 5};
    main->flow.frame_number = 20;
    AF_state(af_Device(kDev), AF_STATE_MONITOR);
    main->flow.frame_number = 21;
    AF_state(af_Device(kDev), AF_STATE_SEARCH);
    GetSync(af_Device(kDev));
    EXPECT_EQ(main->control.sync_wait, 3);
    ASSERT_EQ(syncaf().frame_ends.size(), 1u);
    EXPECT_EQ(syncaf().frame_ends[0].master, 1);
    EXPECT_EQ(syncaf().frame_ends[0].fd_status, 1);
    EXPECT_EQ(syncaf().frame_ends[0].slave_held, 0);
    EXPECT_EQ(syncaf().frame_ends[0].launch_timed_out, 0);
    main->flow.frame_number = 40;  // the search goes on: the wait word is 1 again
    GetSync(af_Device(kDev));
    EXPECT_EQ(main->control.sync_wait, 1);
    // 101 frames after the launch it gives up.
    main->flow.frame_number = 106;
    GetSync(af_Device(kDev));
    EXPECT_EQ(main->control.sync_wait, 0);
    ASSERT_EQ(syncaf().frame_ends.size(), 3u);
    EXPECT_EQ(syncaf().frame_ends[2].launch_timed_out, 1);
}

// The update flags from a mode word, only with optical zoom on; the word 2 follows the search.
TEST(AfFrameSteps, UpdateFlags) {
    af_Main_Data* main = remade(0);
    AF_SetZoomUpdateFlag(af_Device(kDev), 1);
    EXPECT_EQ(main->results.output.zoom_update, 0);
    g_zoom.enable = 1;
    AF_SetZoomUpdateFlag(af_Device(kDev), 1);
    EXPECT_EQ(main->results.output.zoom_update, 1);
    AF_state(af_Device(kDev), AF_STATE_MONITOR);
    AF_SetFocusUpdateFlag(af_Device(kDev), 2);
    EXPECT_EQ(main->results.output.focus_update, 0);
    AF_state(af_Device(kDev), AF_STATE_SEARCH);
    AF_SetFocusUpdateFlag(af_Device(kDev), 2);
    EXPECT_EQ(main->results.output.focus_update, 1);
    AF_SetZoomUpdateFlag(af_Device(kDev), 0);
    EXPECT_EQ(main->results.output.zoom_update, 0);
}

// The history queries: a state entered in a frame, and the frame before frame 1.
TEST(AfFrameSteps, HistoryQueries) {
    af_Main_Data* main = remade(0);
    main->flow.frame_number = 9998;
    AF_state(af_Device(kDev), AF_STATE_SEARCH);
    main->flow.frame_number = 1;
    AF_state(af_Device(kDev), AF_STATE_SEARCH_END);
    EXPECT_EQ(AF_IsStateEnteredInFrame(af_Device(kDev), AF_STATE_SEARCH, AF_PrevFrameNumber(1)), 1);
    EXPECT_EQ(AF_IsStateEnteredInFrame(af_Device(kDev), AF_STATE_SEARCH_END, 1), 1);
    EXPECT_EQ(AF_IsStateEnteredInFrame(af_Device(kDev), AF_STATE_SEARCH, 1), 0);
    EXPECT_EQ(AF_PrevFrameNumber(0), 9998);
    EXPECT_EQ(AF_PrevFrameNumber(2), 1);
}

// The scene statistics step serves the module's FV-history requests, keeps the record the frame's
// start answers and copies the histogram.
TEST(AfFrameSteps, SceneStatStep) {
    af_Main_Data* main = remade(0);
    scene().fv.reset = 1;
    scene().frame.words.hist_flat = 3;
    af_stats_double::stats().histogram[11] = 999;
    AF_SceneStatStep(af_Device(kDev));
    EXPECT_EQ(scene().frame_starts, 1);
    EXPECT_EQ(main->flow.scene_record.words.hist_flat, 3);
    EXPECT_EQ(af_stats_double::stats().fv_resets, 1);
    EXPECT_EQ(af_stats_double::stats().fv_clears, 0);
    EXPECT_EQ(main->control.histogram[11], 999);
}

// The face FV: the face FV while the statistics are locked; else with a landmark the landmark
// FV (extended: plus the extension, only the extension when forced), without one the face or
// its extension; the force flag from a searching state and a low histogram unless held.
TEST(AfFrameSteps, FaceFvSelection) {
    struct Case {
        const char* name;
        int32_t lock, hold, held_force, lm, ext, hist, state;
        int64_t want_fv;
        int32_t want_force;
    } cases[] = {
        {"locked", 1, 0, 0, 1, 1, 0, 3, 10, 0},
        {"landmark", 0, 0, 0, 1, 0, 50, 3, 30, 0},
        {"landmark extended", 0, 0, 0, 1, 1, 50, 3, 70, 0},
        {"landmark extended, forced", 0, 0, 0, 1, 1, 10, 3, 40, 1},
        {"low histogram outside a search", 0, 0, 0, 1, 1, 10, 7, 70, 0},
        {"held force", 0, 1, 1, 1, 1, 50, 7, 40, 1},
        {"face extended", 0, 0, 0, 0, 1, 50, 3, 20, 0},
        {"face", 0, 0, 0, 0, 0, 50, 3, 10, 0},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(0);
        main->control.face_hist_thr[0] = 20;
        main->control.face_hist_thr[1] = 15;
        const int64_t fvs[4] = {10, 20, 30, 40};
        for (int32_t k = 0; k < 4; ++k) af_stats_double::stats().record.face_fv[k] = fvs[k];
        af_FDAF_FvWords& w = main->flow.fdaf_record.fv_words;
        w.lock_stat = c.lock;
        w.hold_force = c.hold;
        w.force_lm_ext = c.held_force;
        w.lm_valid = c.lm;
        w.extendable = c.ext;
        w.hist_word = c.hist;
        AF_state(af_Device(kDev), c.state);
        AF_TakeStatsRecord(af_Device(kDev));
        EXPECT_EQ(AF_SelectFaceFv(af_Device(kDev)), 0) << c.name;
        EXPECT_EQ(af_fdaf_double::face().face_fv, c.want_fv) << c.name;
        EXPECT_EQ(af_fdaf_double::face().force_lm_ext, c.want_force) << c.name;
        EXPECT_EQ(w.force_lm_ext, c.want_force) << c.name;
    }
    remade(1);
    AF_Delete_FDAF(kDev);
    LoggerCapture::clear();
    EXPECT_EQ(AF_SelectFaceFv(af_Device(kDev)), 7);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"FD algo is null pointer"});
}

// Object tracking without an external tracker: "updated" holds its last value while the gap
// since the last valid frame stays below the limit (revs, else the face tuning); the depth-map
// slots from the set-up's record, at most 8 whatever the count; the object block's count and
// stable permission from the depth map's object tracking.
TEST(AfFrameSteps, ObjectTrackingInput) {
    af_Main_Data* main = remade(0);
    af_revs_View revs{};
    af_face_View face{};
    face.off_input_num = 3;
    main->tuning.revs = &revs;
    main->tuning.face = &face;
    af_HandleInput in{};
    in.ot_rect = {10, 20, 30, 40};
    struct Frame { int32_t number, valid, want_updated; } frames[] = {
        {100, 2, 2}, {101, 0, 2}, {102, 0, 2}, {103, 0, 0}, {104, 0, 0}, {105, 5, 5},
    };
    for (const Frame& f : frames) {
        in.frame_number = f.number;
        in.ot_valid = f.valid;
        HandleObjectTrackingInput(af_Device(kDev), &in, nullptr, nullptr);
        EXPECT_EQ(main->control.md_input.updated, f.want_updated) << f.number;
        EXPECT_EQ(main->control.object_words[0], f.want_updated) << f.number;
        // The object count and the stable permission the scene judges read.
        EXPECT_EQ(main->control.object_words[6], f.want_updated != 0 ? 1 : 0) << f.number;
        EXPECT_EQ(main->control.object_words[7], 1) << f.number;
    }
    EXPECT_EQ(main->control.md_input.rect_valid, 1);
    EXPECT_EQ(main->control.md_input.rect[2], 30);

    // An external tracker gives its own words; a slot count of 40 fills 8 slots.
    af_WinStatBuf list{};
    list.r_words[3] = 77;
    af_AfoFrameRecord rec{};
    rec.slot_count = 40;
    for (int32_t k = 0; k < 8; ++k) rec.slot_pd_index[k] = 100 + k;
    rec.fg[1][0] = 555;
    in.ext_track_source = 1;
    in.ext_track_valid = 0;
    in.ext_track_words[1] = 640;
    main->results.output.roi_sel = 2;
    // The AI segmentation's record of the frame, as its per-frame step answered it.
    AISEG_GetFrameOut(AF_GetBuf_AISEG(kDev), &main->flow.aiseg_record);
    HandleObjectTrackingInput(af_Device(kDev), &in, &list, &rec);
    const af_md_Input& r = main->control.md_input;
    EXPECT_EQ(r.updated, 5);
    EXPECT_EQ(r.rect_valid, 0);
    EXPECT_EQ(r.input_type, 1);
    EXPECT_EQ(r.track_pos, 640);
    EXPECT_EQ(r.last_decision, 1);
    EXPECT_EQ(r.slot_count, 40);
    EXPECT_EQ(r.slot_pd_index[7], 7);
    EXPECT_EQ(r.fg[4], 555);
    EXPECT_EQ(r.r_words[3], 77);
    EXPECT_EQ(r.ai_frame, AISEG_GetFrameRecord(AF_GetBuf_AISEG(kDev)));
    EXPECT_NE(r.ai_frame, nullptr);
    // An external tracker's input without a valid list is not used: no object this frame.
    EXPECT_EQ(main->control.object_words[6], 0);
}

// A new synchronised result moves the lens there; a synchronised slave in mode 1 follows as
// manual focus and takes the master's soft-AE-stable word; a master hands its own over. The
// module's answer is kept for the frame's later steps, and the references follow the lens.
TEST(AfFrameSteps, SyncInput) {
    af_Main_Data* main = remade(0);
    af_SyncAF_FrameOut& a = syncaf().answer;
    a.new_result = 1;
    a.new_dac = 620;
    a.peer_ref = 0;
    a.words = {1, 1, 0, 1, 0};
    a.master_soft_ae_stable = 1;
    af_HandleInput in{};
    in.lens_min = 0;
    in.lens_max = 1023;
    AF_SyncInput(af_Device(kDev), &in);
    EXPECT_EQ(main->results.output.focus_pos, 620);
    EXPECT_EQ(main->flow.sync_record.words.first_launch, 1);
    EXPECT_EQ(main->flow.sync_record.words.sync_phase, 1);
    EXPECT_EQ(main->mode.mode, 6);
    EXPECT_EQ(main->flow.lens_pos, 620);
    EXPECT_EQ(main->control.ae.soft_ae_stable, 1);
    ASSERT_EQ(syncaf().frame_ins.size(), 1u);
    EXPECT_EQ(syncaf().frame_ins[0].lens_pos, 620);
    EXPECT_EQ(syncaf().frame_ins[0].master_words, 0);

    main = remade(0);
    syncaf().answer.words = {0, 0, 0, 0, 0};
    main->control.ae.soft_ae_stable = 1;
    main->flow.af_area = {10, 20, 30, 40};
    main->mode.mode = 2;
    AF_SyncInput(af_Device(kDev), &in);
    ASSERT_EQ(syncaf().frame_ins.size(), 1u);
    const af_SyncAF_FrameIn& given = syncaf().frame_ins[0];
    EXPECT_EQ(given.master_words, 1);
    EXPECT_EQ(given.soft_ae_stable, 1);
    EXPECT_EQ(given.area.w, 30);
    EXPECT_EQ(given.range_max, 1023);
    EXPECT_EQ(given.lens_pos, 400);
    EXPECT_EQ(main->mode.mode, 2);
    EXPECT_EQ(main->results.output.focus_pos, 0);
}

// The local full scan: when the MF state returns to 0 the mode becomes continuous AF.
TEST(AfFrameSteps, LocalFullScan) {
    af_Main_Data* main = remade(0);
    main->mode.mode = 11;
    main->flow.mf_record.state = 1;  // as the mode forcing kept it
    mf().scan_result = {450, 0, 0};
    mf().state_after = 2;
    AF_RunLocalFullScanStep(af_Device(kDev));
    EXPECT_EQ(main->mode.mode, 11);
    EXPECT_EQ(main->results.output.focus_pos, 450);
    EXPECT_EQ(af_stats_double::stats().hw_updates.size(), 1u);
    EXPECT_EQ(main->flow.mf_record.state, 2);  // the run's answer, for the frame's later steps
    mf().state_after = 0;
    mf().scan_result = {2000, 0, 0};
    main->results.output.focus_pos = 451;
    AF_RunLocalFullScanStep(af_Device(kDev));
    EXPECT_EQ(main->mode.mode, 2);
    EXPECT_EQ(main->results.output.focus_pos, 451);  // out of range: not written
    EXPECT_EQ(af_stats_double::stats().opt_active, (std::vector<int32_t>{0, 0}));  // cleared every frame
}

// The scene summary: crop sizes below 1 count as 1, the face area is the product of the two
// percentages.
TEST(AfFrameSteps, IsdData) {
    af_Main_Data* main = remade(1);
    main->slots.inf_scn_data_en = 1;
    main->zoom.crop = {0, 0, 0, 400};
    main->zoom.crop_value = 3;
    main->mode.mode = 2;
    main->control.lv = 90;
    main->flow.fdaf_record.fv_words.face_rect = {0, 0, 1, 100};
    scene().frame.words.face_status = 1;
    scene().frame.words.hist_flat = 4;
    AF_SceneStatStep(af_Device(kDev));
    main->flow.hybrid_words.pd_words[0] = 7;
    LoggerCapture::clear();
    collect_isd_data(af_Device(kDev));
    EXPECT_EQ(main->zoom.crop.w, 1);
    const std::vector<int32_t> isd(main->control.isd, main->control.isd + 10);
    EXPECT_EQ(isd, (std::vector<int32_t>{1, 2500, 0, 90, 7, 0, 0, 4, 3, 2}));
    EXPECT_EQ(LoggerCapture::lines(),
              std::vector<std::string>{
                  "[collect_isd_data0/4]Face(1,2500), A(0), Lv(90), pd(7,0), PL(0), flat(4), zr(3), afm(2)\n"});
}

// The depth-map window: the ROI's result window in the depth map's output while its flag is set
// (and the index names a result with an area), else the window the set-up stored.
TEST(AfFrameSteps, DepthMapWindow) {
    struct Case { int32_t flag, index, w; int32_t want_x; } cases[] = {
        {0, 2, 50, 11}, {1, 2, 50, 300}, {1, 40, 50, 11}, {1, -1, 50, 11}, {1, 2, 0, 11},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = remade(1);
        af_MainFrameControl& fc = main->control;
        const int32_t stored[4] = {11, 12, 13, 14};
        for (int32_t k = 0; k < 4; ++k) fc.md_input.stat_window[k] = stored[k];
        fc.md_flag = c.flag;
        fc.md_output.roi_pd_index = c.index;
        fc.md_output.results[2].x = 300;
        fc.md_output.results[2].y = 200;
        fc.md_output.results[2].w = c.w;
        fc.md_output.results[2].h = 40;
        const af_Rect r = AF_DepthMapWindow(*main);
        EXPECT_EQ(r.x, c.want_x) << c.flag << " " << c.index << " " << c.w;
        EXPECT_EQ(r.w, c.want_x == 300 ? 50 : 13) << c.flag << " " << c.index << " " << c.w;
    }
}

// The AI-segmentation callback needs a window.
TEST(AfFrameSteps, RoiCallback) {
    remade(1);
    LoggerCapture::clear();
    EXPECT_EQ(AF_RoiCallback(kDev, nullptr, nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"input roi is null\n"});
    const int32_t roi[5] = {0, 0, 10, 10, 16};
    EXPECT_EQ(AF_RoiCallback(99, roi, nullptr, nullptr, nullptr, nullptr), 3);
}

// The detailed frame log: two lines only with "vendor.debug.af_alg.log.level" above 0, whatever
// the AF log level.
TEST(AfFrameSteps, DetailedFrameLog) {
    af_Main_Data* main = remade(0);
    main->flow.image_w = 4000;
    main->mode.mode = 1;
    main->flow.latest_target[0] = 520;
    main->flow.latest_target[2] = 90;
    main->flow.hybrid_words.centre_target = 510;
    main->flow.hybrid_words.centre_conf = 80;
    main->flow.hybrid_words.ap_target = 530;
    main->flow.hybrid_words.ap_conf = 70;
    // Words the modules keep, printed under their labels.
    main->results.hw_config.apply = 1;
    const int32_t pd6[5] = {1, 100, 200, 300, 400};
    memcpy(main->flow.fdaf_record.output_windows[2], pd6, sizeof pd6);
    const int32_t fdext[5] = {11, 12, 13, 14, 0};
    memcpy(main->flow.fdaf_record.stat_windows.win[1], fdext, sizeof fdext);
    main->control.md_output.vote = af_md_Vote{2, 610, 600, 40, 30, 1, 1};
    main->flow.scene_record.debug.gyro_mag = 17;
    main->flow.stats_record.items.scene_g = 123456;
    main->control.ae.lv_diff_large = 1;
    af_Scene_DebugWords& sd = main->flow.scene_record.debug;
    sd.face_out_change = 1;
    sd.face_out_stable = 0;
    sd.face_trk = 2;
    sd.face_brk = 3;
    sd.face_state = 4;
    sd.face_priority = 5;
    sd.object_priority = 6;
    const int32_t face_ref[4] = {21, 22, 23, 24}, object_ref[4] = {31, 32, 33, 34};
    memcpy(sd.face_ref, face_ref, sizeof face_ref);
    memcpy(sd.object_ref, object_ref, sizeof object_ref);
    af_Device dev(kDev);
    ASSERT_NE(dev.pointlight, nullptr);
    af_PointLight_State& pl = dev.pointlight->s;
    pl.state = 3;
    pl.in.scnt = 41;
    pl.in.gsum = 42;
    pl.in.gpixel = 43;
    pl.scan.cur_warea = 44;
    ASSERT_NE(dev.hybrid, nullptr);
    dev.hybrid->pd_active = 1;
    dev.hybrid->track_out.can_fs = 1;
    dev.hybrid->track_out.check_bits = 27;
    af_HandleInput in{};
    in.frame_number = 7;
    in.ts_afo_done = 5000000000ull;
    in.focus_area_type = 3;
    main->flow.af_area_type = 2;
    main->flow.roi_sel_changed = 1;
    handleAF_log(af_Device(kDev), &in);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    g_af_log.alg_level = 1;
    handleAF_log(af_Device(kDev), &in);
    const auto lines = LoggerCapture::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[handleAF] tg:4000 dev:4 frame:10,7 mode:1 status:0,0 mTrig:0 enterCam:0 pos:400,0 ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[0].back(), ' ');
    EXPECT_NE(lines[1].find(" tsAFO:5000000000 tsLens:0 "), std::string::npos) << lines[1];
    // The hybrid's latest target and the frame's PD results by window.
    EXPECT_NE(lines[0].find(" pdTar:520 pdConf:90 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" cen:510,80 FD:0,0 AP:530,70 "), std::string::npos) << lines[1];
    for (const char* want : {" isSelROI:0,1 ", " focusRoi:2,3 ", " updateHwConfig:1 ",
                             " [0]:0,0,0,0,0 [2]:1,100,200,300,400 [3]:0,0,0,0,0 ", " fdext:11,12,13,14 ",
                             " isMultiCnt:2 mdPos:610 refPos:600 mdThr:30 range:40 overlap:1 isPdJudge:0 ",
                             " gyro:17 ", " gsum:123456 ", " aer:1 ", " FDchg:1 FDstb:0 trk:2 brk:3 st:4 ",
                             " plType:3 plScnt:41 plWarea:44 plGsum:42 plGpixel:43 "}) {
        EXPECT_NE(lines[0].find(want), std::string::npos) << want << " in " << lines[0];
    }
    EXPECT_NE(lines[0].find(" pdVaild:1 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" canFs:1,27 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("fdRef:21,22,23,24 fdPri:5 otRef:31,32,33,34 otPri:6"), std::string::npos) << lines[1];
}

}  // namespace af_frame_steps_test
