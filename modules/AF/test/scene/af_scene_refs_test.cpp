// The references: the requests the scene reset and the renewals raise for the statistics
// module's histories, handed out once, served by the AF core on the statistics module, and the
// anti-hunting arrays.
#include <gtest/gtest.h>
#include <string.h>

#include "af_frame_steps.h"
#include "af_scene_fixture.h"
#include "af_stats.h"

using af_scene_test::logged;
using af_scene_test::Rig;

// The scene reset asks for the FV histories to be cleared and the histogram histories too; the
// focusing renewal asks for the FV histories to be retaken. Each request is handed out once.
TEST(SceneRefs, RequestsHandedOutOnce) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    scd_resetSceneRef(d);
    EXPECT_TRUE(logged("SCD_C: reset scene data\n"));
    EXPECT_EQ(Scene_TakeHistRequest(d), kScdHistClear);
    EXPECT_EQ(Scene_TakeHistRequest(d), kScdHistNone);
    af_Scene_FvRequests fv{-1, -1};
    af_Scene_FrameOut rec{};
    EXPECT_EQ(Scene_StartFrame(d, &fv, &rec), 0);
    EXPECT_EQ(fv.reset, 0);
    EXPECT_EQ(fv.clear, 1);
    EXPECT_EQ(d->output.fvHistoryClear, 1);
    EXPECT_EQ(Scene_StartFrame(d, &fv, &rec), 0);
    EXPECT_EQ(fv.clear, 0);
    EXPECT_EQ(d->output.fvHistoryClear, 0);

    d->input.roiType = 2;
    d->input.object[0] = 1;
    d->input.object[3] = 120;
    scd_updateFocusingSceneRef(d);
    EXPECT_TRUE(logged("SCD_U: Focusing \n"));
    EXPECT_TRUE(logged("SCD_U: Object\n"));
    EXPECT_EQ(d->output.objectChangeRef[3], 120);
    EXPECT_EQ(Scene_StartFrame(d, &fv, &rec), 0);
    EXPECT_EQ(fv.reset, 1);
    EXPECT_EQ(fv.clear, 0);
    EXPECT_EQ(Scene_StartFrame(d, &fv, &rec), 0);
    EXPECT_EQ(fv.reset, 0);
    EXPECT_EQ(Scene_StartFrame(nullptr, &fv, &rec), 1);
}

// The anti-hunting renewal pushes the lens position and the scene words into the first place of
// their arrays; the histogram value goes in one place behind (the first place stays).
TEST(SceneRefs, AntiHuntingArraysShift) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    d->judge.anti_hist[0] = 77;
    rig.step(1u << kScdBitGmv, 0x7bdf);
    d->input.lensPos = 300;
    d->input.histogram[11] = 900;
    scd_updateAntiHuntingRef(d);
    EXPECT_EQ(Scene_TakeHistRequest(d), kScdHistCopy);
    d->input.lensPos = 420;
    d->input.histogram[11] = 850;
    rig.step(0, 0x7bdf);
    scd_updateAntiHuntingRef(d);
    const af_SceneJudges& j = d->judge;
    EXPECT_EQ(j.anti_pos[0], 420);
    EXPECT_EQ(j.anti_pos[1], 300);
    EXPECT_EQ(j.anti_chg[0], 0);
    EXPECT_EQ(j.anti_chg[1], 1 << kScdBitGmv);
    EXPECT_EQ(j.anti_stb[1], 0x7bdf);
    EXPECT_EQ(j.anti_hist[0], 77);
    EXPECT_EQ(j.anti_hist[1], 850);
    EXPECT_EQ(j.anti_hist[2], 900);
    EXPECT_TRUE(logged("SCD_U: Anti Pos 420 Chg 0 Stb 7bdf \n"));
    // The scene reset clears them all.
    scd_resetSceneRef(d);
    EXPECT_EQ(j.anti_pos[1], 0);
    EXPECT_EQ(j.anti_hist[2], 0);
    EXPECT_EQ(j.anti_hist[0], 0);
}

// The AF core serves the histogram request as the scene call returns: the statistics module's
// histories then equal those of the statistics operation called directly.
TEST(SceneRefs, CoreServesHistogramRequests) {
    constexpr uint32_t kDev = 3;
    g_af_log.active = cam3a_test::LoggerCapture::log;
    ASSERT_EQ(AF_Create_Scene(kDev), 0);
    ASSERT_EQ(AF_Create_Stats(kDev), 0);
    af_Scene_Data* d = AF_GetBuf_Scene(kDev);
    af_Stats_Data* stats = AF_GetBuf_Stats(kDev);
    af_scene0_View s0{};
    af_scene1_View s1{};
    af_scene2_View s2{};
    af_face_View face{};
    const af_Scene_Tuning t = {&s0, &s1, &s2, &face, nullptr, kDev};
    Scene_Init(d);
    ASSERT_EQ(Scene_SetParam(d, &t), 0);
    for (int32_t i = 0; i < 256; ++i) {
        stats->hist256[i] = static_cast<uint16_t>(i * 3);
        stats->hist_history[0][i] = static_cast<uint16_t>(i + 1);
        stats->hist_history[1][i] = static_cast<uint16_t>(500 - i);
    }
    std::unique_ptr<af_Stats_Data> direct(new af_Stats_Data(*stats));

    scd_updateAntiHuntingRef(d);
    AF_ServeSceneHistRequest(af_Device(kDev));
    Stats_ResetHistHistory(direct.get());
    EXPECT_EQ(memcmp(stats->hist_history, direct->hist_history, sizeof stats->hist_history), 0);
    EXPECT_EQ(stats->hist_history[1][10], 30);

    scd_resetSceneRef(d);
    AF_ServeSceneHistRequest(af_Device(kDev));
    Stats_ClearHistHistory(direct.get());
    EXPECT_EQ(memcmp(stats->hist_history, direct->hist_history, sizeof stats->hist_history), 0);
    // Served once: a later frame's histogram is not copied again.
    stats->hist256[10] = 7;
    AF_ServeSceneHistRequest(af_Device(kDev));
    EXPECT_EQ(stats->hist_history[0][10], 0);
    AF_Delete_Stats(kDev);
    AF_Delete_Scene(kDev);
}

// Every frame call answers the record as the module stands after it: the frame words, the debug
// words, the stable word and the two flags.
TEST(SceneRefs, FrameCallsAnswerTheRecord) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    rig.s1.fv_chg_num = 2;
    rig.s1.fv_stb_num = 3;
    d->input.object[1] = 11;
    d->input.acceY = -40;
    rig.step(1u << kScdBitGmv, 0x7bdf);
    af_Scene_MonitorOut mon{};
    af_Scene_FrameOut rec{};
    EXPECT_EQ(Scene_RunFrame(d, &mon, &rec), 0);
    af_Scene_FrameWords words{};
    af_Scene_DebugWords debug{};
    Scene_GetFrameWords(d, &words);
    Scene_GetDebugWords(d, &debug);
    EXPECT_EQ(memcmp(&rec.words, &words, sizeof words), 0);
    EXPECT_EQ(memcmp(&rec.debug, &debug, sizeof debug), 0);
    EXPECT_EQ(rec.words.object_win[0], 11);
    EXPECT_EQ(rec.debug.acce[1], -40);
    EXPECT_EQ(rec.status_bits, static_cast<uint32_t>(d->output.sceneStableWord));
    EXPECT_NE(rec.status_bits, 0u);
    EXPECT_EQ(rec.param_enable, 1);
    EXPECT_EQ(rec.filter_flag, 0);

    // A command between two frames: the next frame's start answers its result.
    Scene_ResetOnCommand(d);
    af_Scene_FvRequests fv{};
    EXPECT_EQ(Scene_StartFrame(d, &fv, &rec), 0);
    EXPECT_EQ(rec.words.face_status, 0);
    EXPECT_EQ(rec.status_bits, static_cast<uint32_t>(d->output.sceneStableWord));

    // Without buffer: 1, a zero record and zero monitor words.
    rec.status_bits = 5;
    mon.crp = 9;
    EXPECT_EQ(Scene_RunFrame(nullptr, &mon, &rec), 1);
    EXPECT_EQ(rec.status_bits, 0u);
    EXPECT_EQ(mon.crp, 0);
}

// The renewals of one call run in their order; only those that raise a histogram request hand
// one out, so a request raised elsewhere waits for whoever raised it.
TEST(SceneRefs, RenewalsInOneCall) {
    Rig rig;
    af_Scene_Data* d = rig.d();
    af_Scene_RefIn in{};
    in.reset_scene = in.reset_face = in.set_mtrig = 1;
    af_Scene_RefOut out{};
    Scene_RenewRefs(d, &in, &out);
    EXPECT_TRUE(logged("SCD_C: reset scene data\n"));
    EXPECT_EQ(out.hist_request, kScdHistClear);
    EXPECT_EQ(d->judge.object_mtrig, 1);
    EXPECT_EQ(d->judge.face_mtrig, 1);

    const int32_t roi[5] = {10, 20, 300, 200, 4};
    memcpy(d->input.focusRoi, roi, sizeof roi);
    d->enter_cam_latch = 1;
    in = af_Scene_RefIn{};
    in.anti_hunting = in.save_monitor = in.clear_mtrig = 1;
    Scene_RenewRefs(d, &in, &out);
    EXPECT_EQ(out.hist_request, kScdHistCopy);
    EXPECT_EQ(memcmp(d->monitor_roi, roi, sizeof roi), 0);
    EXPECT_EQ(d->enter_cam_latch, 0);
    EXPECT_EQ(d->judge.object_mtrig, 0);
    EXPECT_EQ(d->judge.face_mtrig, 0);

    scd_updateAntiHuntingRef(d);
    in = af_Scene_RefIn{};
    in.save_af_mode = 1;
    d->input.afMode = 3;
    d->output.sceneStableWord = 0x1234;
    Scene_RenewRefs(d, &in, &out);
    EXPECT_EQ(out.hist_request, kScdHistNone);
    EXPECT_EQ(d->last_af_mode, 3);
    EXPECT_EQ(out.frame.status_bits, 0x1234u);
    EXPECT_EQ(Scene_TakeHistRequest(d), kScdHistCopy);

    Scene_RenewRefs(nullptr, &in, &out);
    EXPECT_EQ(out.hist_request, kScdHistNone);
    EXPECT_EQ(out.frame.status_bits, 0u);
}
