// Point-light detection through the PointLight interface: parameters from the "pl" record, the
// per-sample statistics of a scan, the entering decision and the confidence.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "af_log.h"
#include "af_pointlight.h"
#include "af_test_host.h"

namespace {

using cam3a_test::LoggerCapture;

struct Pl {
    std::unique_ptr<af_PointLight_Data> data{new af_PointLight_Data()};
    af_PointLight_State& s() { return data->s; }
    af_PointLight_Param& p() { return data->s.param; }
    explicit Pl(const af_pl_View& r = af_pl_View{}) {
        PointLight_SetMaxDac(data.get(), 1023);
        PointLight_Init(data.get(), &r);
    }
    // One sample of the scan at the current sample index, one block, ISO above IsoHigh.
    void sample(int32_t index, int32_t bin, int32_t count, int32_t scnt, int32_t iso = 1000) {
        af_PointLight_Input& in = s().in;
        in.xnum = in.ynum = 1;
        in.gpixel = 1000;
        in.iso = iso;
        for (int32_t& h : in.hist) h = 0;
        in.hist[bin] = count;
        in.scnt = scnt;
        in.sample_index = index;
        pl_stats(data.get(), 7);
    }
};

// The frame's input bytes come back with the words the frame's steps read of the tuning; the
// search's end clears the result and the abnormal flag and says whether the flag was set.
TEST(PointLightFrame, FrameWordsAndSearchEnd) {
    Pl pl;
    pl.p().lv_scene_scnt_th = 321;
    pl.p().track_lv = 5;
    pl.p().conf_caf = 6;
    pl.p().conf_taf = 7;
    pl.p().scene_cen_check = 8;
    pl.p().scene_ap_check = 9;
    pl.p().scene_check_enable = 10;
    pl.p().scene_conf_th = 11;
    pl.p().scene_video_iso = 12;
    pl.p().scene_cap_iso = 13;
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    af_PointLight_FrameWords w{};
    PointLight_TakeFrameInput(pl.data.get(), bytes, &w);
    EXPECT_EQ(w.scnt_limit, PointLight_GetScntLimit(pl.data.get()));
    EXPECT_EQ(std::vector<int32_t>({w.scnt_limit, w.track_lv, w.conf_caf, w.conf_taf, w.scene_check[0],
                                    w.scene_check[1], w.scene_check[2], w.scene_conf_th, w.scene_video_iso,
                                    w.scene_cap_iso}),
              std::vector<int32_t>({321, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(pl.s().in.host_word, 0x0807060504030201LL);
    PointLight_TakeFrameInput(nullptr, bytes, &w);
    EXPECT_EQ(w.scnt_limit, 0);

    for (const int32_t abnormal : {0, 1}) {
        pl.s().abnormal_scene = abnormal;
        pl.s().target_pos = 500;
        PointLight_SetResult(pl.data.get(), 3);
        af_PointLight_SearchEnd end{};
        PointLight_EndSearch(pl.data.get(), 1, &end);
        EXPECT_EQ(end.abnormal_cleared, abnormal);
        EXPECT_EQ(PointLight_GetAbnormal(pl.data.get()), 0);
        EXPECT_EQ(PointLight_GetResult(pl.data.get()), 0);
        EXPECT_EQ(pl.s().target_pos, 0);  // the result's companions go with it
    }
}

// A run's start keeps the focus range and restarts the scan only while point-light AF is enabled;
// the reset of a run answers the table divisor.
TEST(PointLightFrame, RunStartAndReset) {
    for (const int32_t enabled : {0, 1}) {
        SCOPED_TRACE(enabled);
        Pl pl;
        pl.p().pl_fs = enabled;
        pl.p().pl_caf = 0;
        pl.p().range_div = 4;
        pl.s().in.sample_index = 5;
        const af_PointLight_RunRange range{100, 900};
        EXPECT_EQ(PointLight_StartRun(pl.data.get(), &range), enabled);
        EXPECT_EQ(pl.s().in.sample_index, enabled ? 0 : 5);
        EXPECT_EQ(pl.s().in.reset_pos[0], enabled ? 100 : 0);
        EXPECT_EQ(pl.s().in.reset_pos[1], enabled ? 900 : 0);
        pl.s().prepare_kind = kAfPointLightPrepareHybrid;
        pl.s().target_pos = 500;
        EXPECT_EQ(PointLight_ResetForRun(pl.data.get()), 4);
        EXPECT_EQ(pl.s().prepare_kind, 0);
        EXPECT_EQ(pl.s().target_pos, 0);
    }
    const af_PointLight_RunRange range{100, 900};
    EXPECT_EQ(PointLight_StartRun(nullptr, &range), 0);
    EXPECT_EQ(PointLight_ResetForRun(nullptr), 0);
}

// A Prepare state marks its kind of search while point-light AF is enabled, restarts the scan when
// asked, and clears a standing point-light result, answering that it stood.
TEST(PointLightFrame, PrepareMarksRestartsAndClearsAStandingResult) {
    struct Case {
        const char* name;
        int32_t enabled, state, reset;
        int32_t answer, kind, sample_index, target_pos;
    };
    const Case cases[] = {{"disabled", 0, 3, 1, 0, 0, 5, 500},
                          {"no result", 1, 0, 0, 0, kAfPointLightPrepareContrast, 5, 500},
                          {"restart", 1, 0, 1, 0, kAfPointLightPrepareContrast, 0, 500},
                          {"result stands", 1, 3, 0, 1, kAfPointLightPrepareContrast, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pl pl;
        pl.p().pl_fs = c.enabled;
        pl.p().pl_caf = 0;
        pl.s().state = c.state;
        pl.s().in.sample_index = 5;
        pl.s().target_pos = 500;
        const af_PointLight_PrepareIn in{kAfPointLightPrepareContrast, c.reset, {100, 900}};
        EXPECT_EQ(PointLight_Prepare(pl.data.get(), &in), c.answer);
        EXPECT_EQ(pl.s().prepare_kind, c.kind);
        EXPECT_EQ(pl.s().in.sample_index, c.sample_index);
        EXPECT_EQ(pl.s().target_pos, c.target_pos);
    }
}

// The fine search's start, permission and step answer what the single calls they stand for
// answered, leave the module's buffer byte for byte as those calls did and log the same lines: two
// twins of the module, one driven call by call, one through the records.
struct FineTwins {
    Pl single, record;
    explicit FineTwins(const std::function<void(af_PointLight_State&)>& setup) {
        for (Pl* pl : {&single, &record}) setup(pl->s());
    }
    void same_buffers() const {
        EXPECT_EQ(memcmp(single.data.get(), record.data.get(), sizeof(af_PointLight_Data)), 0);
    }
};

std::vector<std::string> logged_by(const std::function<void()>& run) {
    LoggerCapture::clear();
    run();
    return LoggerCapture::lines();
}

TEST(PointLightFineSearch, StartAndPermitAnswerAsTheSingleCalls) {
    af_test::install(1);
    struct Case {
        const char* name;
        int32_t check_plfv, drop, state;
    };
    const Case cases[] = {{"plain", 0, 0, 3}, {"plfv asked", 1, 0, 0}, {"drop a fine-search result", 0, 1, 3},
                          {"another result stays", 1, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FineTwins t([&](af_PointLight_State& s) {
            s.param.range_div = 4;
            s.param.core_64 = 70;
            s.param.core_56 = 300;
            s.param.scene_video_iso = 5000;
            s.param.scene_cap_iso = 900;
            s.param.lv_th = 10;
            s.in.lv = 5;
            s.in.scnt = 40;
            s.in.sample_index = 6;
            s.state = c.state;
        });
        af_PointLight_Data* a = t.single.data.get();
        af_PointLight_Data* b = t.record.data.get();
        af_PointLight_FineStart start{};
        const af_PointLight_RunRange range{20, 800};
        const auto lines_a = logged_by([&] { PointLight_ResetStat(a, 20, 800); });
        const auto lines_b = logged_by([&] { PointLight_StartFineSearch(b, &range, &start); });
        EXPECT_EQ(lines_a, lines_b);
        EXPECT_EQ(start.table_divisor, PointLight_GetTableDivisor(a));
        EXPECT_EQ(std::vector<int32_t>({start.centre_pct, start.angle_limit, start.scene_video_iso, start.scene_cap_iso}),
                  std::vector<int32_t>({70, 300, 5000, 900}));
        t.same_buffers();

        int32_t plfv_a = 0;
        const auto permit_a = logged_by([&] {
            PointLight_SetDirection(a, -1);
            if (c.check_plfv) plfv_a = PointLight_CheckPLFV(a);
            if (c.drop && PointLight_GetResult(a) == 3) PointLight_SetResult(a, 0);
        });
        const af_PointLight_FinePermitIn in{-1, c.check_plfv, c.drop};
        int32_t plfv_b = 0;
        const auto permit_b = logged_by([&] { plfv_b = PointLight_PermitFineSearch(b, &in); });
        EXPECT_EQ(permit_a, permit_b);
        EXPECT_EQ(plfv_b, plfv_a);
        t.same_buffers();
    }
    af_PointLight_FineStart start{1, 1, 1, 1, 1};
    PointLight_StartFineSearch(nullptr, nullptr, &start);
    EXPECT_EQ(start.table_divisor, 0);
    EXPECT_EQ(PointLight_PermitFineSearch(nullptr, nullptr), 0);
}

// A scan of eight steps: the step as the single calls made it (the module's sample, step sample
// and statistics, the StepISO level, the scene, the entry into a point-light fine search and its
// step) against the step record, field by field, with the buffers and log lines compared after
// every step. The cases reach the default step, the entry and the point-light search's fit.
TEST(PointLightFineSearch, StepAnswersAsTheSingleCalls) {
    af_test::install(1);
    struct Case {
        const char* name;
        int32_t pl_fs, permit, state, face, axis;
    };
    const Case cases[] = {{"no point light", 0, 1, 0, 0, 1},
                          {"enters and fits", 1, 1, 0, 0, 0},
                          {"not permitted", 1, 0, 0, 0, 1},
                          {"a scene standing", 0, 0, 2, 0, 1},
                          {"face clears the result", 1, 1, 3, 1, 0}};
    bool entered = false, searched = false, fitted = false, defaulted = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FineTwins t([&](af_PointLight_State& s) {
            s.param.pl_fs = c.pl_fs;
            s.param.scnt_min = 0;
            s.param.taf_nonsat_th = 1000;
            s.param.p = 1;
            s.param.timeout = 4;
            for (int32_t k = 0; k < 8; ++k) s.param.step_iso[k] = 50 + 10 * k;
            s.in.af_type = 1;
            s.state = c.state;
        });
        af_PointLight_Data* a = t.single.data.get();
        af_PointLight_Data* b = t.record.data.get();
        for (Pl* pl : {&t.single, &t.record}) PointLight_ResetStat(pl->data.get(), 0, 1023);
        for (int32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            af_PointLight_FineStepIn in{};
            af_PointLight_StepSample& smp = in.sample;
            smp.index = i;
            smp.iso = 400 + 100 * i;
            smp.lv = 3;
            smp.pos = 600 - 40 * i;
            smp.scnt = 30 + (i - 3) * (i - 3);
            smp.fv = 1000 + 100 * i - 15 * i * i;
            smp.spot_plfv = 500 + 7 * i;
            smp.xe = smp.ye = 64;
            smp.hist[31] = 5 + i;
            smp.af_type = 1;
            in.eq_pos = smp.pos + 3;
            in.pd_target = 420;
            in.pd_conf = 10;
            in.frame_number = 50 + i;
            in.clear_result = c.face;
            in.permit = c.permit;
            in.frames = i + 1;
            in.table_step = 37;
            in.has_iso_axis = c.axis;
            const int32_t axis[8] = {100, 200, 400, 800, 1600, 3200, 6400, 12800};
            for (int32_t k = 0; k < 8; ++k) in.iso_axis[k] = axis[k];
            in.inf_pos = 150;
            in.table_start = 0;
            in.table_end = 1023;
            in.eq_flag = 0;
            in.sample_limit = 30;
            in.pd_min_init = 1023;
            const af_PointLight_FrameIn frame{in.frame_number, smp.pos, 0, 0, 64, 64, 1, 1, 1, 1000, 4000 + 10 * i};
            for (Pl* pl : {&t.single, &t.record}) PointLight_RunFrame(pl->data.get(), &frame, nullptr);

            // As the core made the step call by call.
            int32_t level = 100, scene = 0, step = 0, fit = 0, result = 0, timeout = 0;
            bool pl_search = false;
            const auto lines_a = logged_by([&] {
                af_PointLight_Scan& sc = a->s.scan;
                if (in.eq_pos > sc.pos_max) sc.pos_max = in.eq_pos;
                if (in.eq_pos < sc.pos_min) sc.pos_min = in.eq_pos;
                if (c.face) PointLight_SetResult(a, 0);
                PointLight_SetSample(a, i, smp.pos, in.eq_pos, smp.fv, 0, smp.scnt, smp.spot_plfv, in.pd_target, in.pd_conf);
                PointLight_SetStepSample(a, &smp);
                pl_stats(a, in.frame_number);
                if (c.axis) level = PointLight_GetLevel(a, in.iso_axis);
                step = in.table_step * level / 100;
                scene = PointLight_IsPlScene(a);
                if (i >= 1 && PointLight_GetResult(a) == 0 && a->s.param.pl_fs != 0 && c.permit && FsOnPL(a)) {
                    PointLight_SetResult(a, 3);
                    AF_LOG("HBTrackM2 fs__pl__ %d FineSearch on PL.\n", in.frames);
                }
                if (i > 1 && PointLight_IsPlScene(a)) {
                    int32_t pl_step = step;
                    PDAF_pl_FS(a, smp.pos, in.eq_pos, step, in.inf_pos, in.table_start, in.table_end, &pl_step, &fit,
                               in.eq_flag, in.sample_limit, in.pd_min_init);
                    step = pl_step;
                    pl_search = true;
                }
                result = PointLight_GetResult(a);
                timeout = a->s.param.timeout;
            });
            af_PointLight_FineStepOut out{};
            const auto lines_b = logged_by([&] { PointLight_FineStep(b, &in, &out); });
            EXPECT_EQ(lines_a, lines_b);
            EXPECT_EQ(out.level, level);
            EXPECT_EQ(out.scene, scene);
            EXPECT_EQ(out.result, result);
            EXPECT_EQ(out.searched, pl_search ? 1 : 0);
            EXPECT_EQ(out.step, step);
            EXPECT_EQ(out.fit, fit);
            EXPECT_EQ(out.timeout, timeout);
            t.same_buffers();
            for (const std::string& l : lines_b) entered = entered || l.find("FineSearch on PL.") != std::string::npos;
            searched = searched || out.searched;
            fitted = fitted || out.fit == 4;
            defaulted = defaulted || !out.searched;
        }
    }
    EXPECT_TRUE(entered);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(defaulted);
    af_PointLight_FineStepOut out{};
    af_PointLight_FineStepIn in{};
    in.table_step = 9;
    PointLight_FineStep(nullptr, &in, &out);
    EXPECT_EQ(std::vector<int32_t>({out.level, out.searched, out.step}), std::vector<int32_t>({100, 0, 9}));
}

// The fine search's step carries the AF type of its focus region: a touch area (RoiSel 1) takes
// the TAF NonSat rule, the centre (RoiSel 4) the CAF rule; a tracked object (2) and a face (3)
// neither, and their steps go on to the GSum and Scnt thresholds. The lamps' window is wholly
// saturated (non-saturated 0 %), below both rules' thresholds.
TEST(PointLightFineSearch, NonSatRuleFollowsTheRoi) {
    af_test::install(1);
    struct Case {
        int32_t roi;
        const char* line;  // the rule's line, or null for neither
    } cases[] = {{1, "[FsOnPL]Is TAF PL NonSat:"}, {4, "[FsOnPL]Is CAF PL NonSat:"}, {2, nullptr}, {3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roi);
        af_pl_View r{};
        r.pl_fs = 1;
        Pl pl(r);
        af_PointLight_Data* d = pl.data.get();
        PointLight_ResetStat(d, 0, 1023);
        std::vector<std::string> lines;
        for (int32_t i = 0; i < 2; ++i) {
            af_PointLight_FineStepIn in{};
            af_PointLight_StepSample& smp = in.sample;
            smp.index = i;
            smp.iso = 1600;
            smp.pos = 500 + 20 * i;
            smp.scnt = 400;
            smp.fv = 1000;
            smp.xe = smp.ye = 1;
            smp.hist[31] = 4;
            smp.af_type = PointLight_AfTypeOfRoi(c.roi);
            in.eq_pos = smp.pos;
            in.frame_number = 10 + i;
            in.permit = 1;
            in.frames = i + 1;
            in.table_step = 20;
            in.table_end = 1023;
            in.sample_limit = 30;
            af_PointLight_FineStepOut out{};
            const std::vector<std::string> got = logged_by([&] { PointLight_FineStep(d, &in, &out); });
            lines.insert(lines.end(), got.begin(), got.end());
        }
        // The case's rule is heard, the other never.
        for (const char* rule : {"[FsOnPL]Is TAF PL NonSat:", "[FsOnPL]Is CAF PL NonSat:"}) {
            bool heard = false;
            for (const std::string& l : lines) heard = heard || l.find(rule) == 0;
            EXPECT_EQ(heard, c.line != nullptr && strcmp(c.line, rule) == 0) << rule;
        }
        if (c.line) {
            EXPECT_EQ(PointLight_GetResult(d), 3);
        }
    }
}

// The contrast search's feed to the walk answers what the single calls answered, with the same
// buffer and log lines: the entering test above the ISO limit (a centre outside the region, one
// inside), a standing result that skips it, the flash, and a Scnt below the minimum.
TEST(PointLightFineSearch, FeedAnswersAsTheSingleCalls) {
    af_test::install(1);
    struct Case {
        const char* name;
        int32_t state, may_enter, video, iso, cx, flash, scnt;
        int32_t result;  // after the first step
    };
    const Case cases[] = {{"enters", 0, 1, 0, 2000, 320, 0, 40, 2},
                          {"outside the centre", 0, 1, 1, 20000, 20, 0, 40, 0},
                          {"result stands", 2, 1, 0, 2000, 320, 0, 40, 2},
                          {"not the first pass", 0, 0, 0, 2000, 320, 0, 40, 0},
                          {"below the ISO limit", 0, 1, 0, 800, 320, 0, 40, 0},
                          {"flash", 2, 0, 0, 2000, 320, 1, 40, 0},
                          {"low Scnt", 2, 1, 0, 2000, 320, 0, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FineTwins t([&](af_PointLight_State& s) {
            s.param.scene_cap_iso = 1200;
            s.param.scene_video_iso = 10000;
            s.param.core_64 = 50;
            s.param.core_bit10 = 1;
            s.param.scnt_min = 10;
            s.param.scene_conf_th = -1;
            // Any weighted area enters: no minimum area, any ratio above 0.
            s.param.area_low = s.param.area_high = 0;
            s.param.iso_low = 0;
            s.param.iso_high = 1500;
            s.param.outlier_cnt = 0;
            s.param.lv_th = 10;
            s.param.rmin = 0;
            s.state = c.state;
            s.in.scnt = 77;
        });
        af_PointLight_Data* a = t.single.data.get();
        af_PointLight_Data* b = t.record.data.get();
        for (Pl* pl : {&t.single, &t.record}) PointLight_ResetStat(pl->data.get(), 0, 1023);
        af_PointLight_FeedIn in{};
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            af_PointLight_StepSample& smp = in.sample;
            smp.index = i;
            smp.iso = c.iso;
            smp.lv = 2;
            smp.pos = 300 + 20 * i;
            smp.scnt = c.scnt + i;
            smp.fv = 9000 - 100 * i;
            smp.spot_plfv = 700 + i;
            smp.xe = smp.ye = 64;
            smp.hist[30] = 2000 + 10 * i;
            in.frame_number = 9 + i;
            in.video_mode = c.video;
            in.may_enter = c.may_enter;
            in.cx = c.cx;
            in.cy = 240;
            in.image_w = 640;
            in.image_h = 480;
            in.display = smp.pos;
            in.flash = c.flash;
            // The frame's window comes with the feed.
            in.frame = af_PointLight_FrameIn{in.frame_number, smp.pos, 0, 0, 64, 64, 1, 1, 1, 1000, 90000 - 500 * i};
            in.has_frame = 1;

            af_PointLight_FeedOut want{};
            const auto lines_a = logged_by([&] {
                want.prev_scnt = a->s.in.scnt;
                af_PointLight_FrameOut frame_out{};
                PointLight_RunFrame(a, &in.frame, &frame_out);
                PointLight_SetStepSample(a, &smp);
                pl_stats(a, in.frame_number);
                const af_PointLight_Param& p = a->s.param;
                const int32_t limit = c.video ? p.scene_video_iso : p.scene_cap_iso;
                if (PointLight_GetResult(a) == 0 && c.may_enter && limit < c.iso) {
                    const uint32_t l = (100 - 50) * 640 / 200, r = (100 + 50) * 640 / 200;
                    const uint32_t top = (100 - 50) * 480 / 200, bottom = (100 + 50) * 480 / 200;
                    PointLight_SetResult(a, PointLight_CheckEnter(a, c.cx, 240, l, r, top, bottom, smp.pos));
                    PointLight_CalcConfidence(a);
                    want.checked = 1;
                    want.at_start = PointLight_IsPlScene(a);
                    want.confident = PointLight_GetConfidence(a) > p.scene_conf_th && PointLight_IsPlScene(a) &&
                                     PointLight_GetAbnormal(a) != 1;
                }
                if (c.flash && p.core_bit10) PointLight_SetResult(a, 0);
                want.scnt_min = p.scnt_min;
                if (smp.scnt < p.scnt_min) {
                    PointLight_SetResult(a, 0);
                    want.low_scnt = 1;
                }
            });
            af_PointLight_FeedOut out{};
            const auto lines_b = logged_by([&] { PointLight_FeedStep(b, &in, &out); });
            EXPECT_EQ(lines_a, lines_b);
            EXPECT_EQ(std::vector<int32_t>({out.prev_scnt, out.checked, out.at_start, out.confident, out.low_scnt,
                                            out.scnt_min}),
                      std::vector<int32_t>({want.prev_scnt, want.checked, want.at_start, want.confident, want.low_scnt,
                                            want.scnt_min}));
            EXPECT_EQ(PointLight_GetResult(b), PointLight_GetResult(a));
            if (i == 0) {
                EXPECT_EQ(PointLight_GetResult(b), c.result);
            }
            t.same_buffers();
        }
    }
    af_PointLight_FeedOut out{1, 1, 1, 1, 1, 1};
    PointLight_FeedStep(nullptr, nullptr, &out);
    EXPECT_EQ(out.checked, 0);
}

// The walk's record answers whether the walk runs as the single queries did.
TEST(PointLightFineSearch, WalkValuesSayWhetherTheWalkRuns) {
    struct Case {
        int32_t pl_fs, pl_caf, state, inf_enable;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 2, 1}, {0, 1, 3, 0}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        Pl pl;
        pl.p().pl_fs = c.pl_fs;
        pl.p().pl_caf = c.pl_caf;
        pl.p().inf_enable = c.inf_enable;
        pl.s().state = c.state;
        af_PointLight_WalkValues v{};
        PointLight_GetWalkValues(pl.data.get(), &v);
        EXPECT_EQ(std::vector<int32_t>({v.enabled, v.scene, v.stop}),
                  std::vector<int32_t>({PointLight_IsEnabled(pl.data.get()), PointLight_IsPlScene(pl.data.get()),
                                        PointLight_GetStopFlag(pl.data.get())}))
            << c.pl_fs << c.pl_caf << c.state << c.inf_enable;
    }
}

// The walk's search end chooses the scan's position as the single calls did, when a point-light
// scene stands or the core kept the walk's scene flag, and leaves the scan alone otherwise.
TEST(PointLightFineSearch, ScanEndAnswersAsTheSingleCalls) {
    struct Case {
        const char* name;
        int32_t state, scene_flag, plfv_valid, inf_enable;
        int32_t selected;
    };
    const Case cases[] = {{"no scene", 0, 0, 1, 0, 0},        {"scene, PLFV", 2, 0, 1, 0, 1},
                          {"flag only, areas", 0, 1, 0, 0, 1}, {"scene, falls back", 3, 0, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FineTwins t([&](af_PointLight_State& s) {
            s.state = c.state;
            s.plfv_valid = c.plfv_valid;
            s.param.inf_enable = c.inf_enable;
            for (int32_t k = 0; k < 5; ++k) {
                s.samples.pos[k] = s.samples.eq_pos[k] = 200 + 50 * k;
                s.samples.spot_plfv[k] = 1000 - (k - 2) * (k - 2) * 100;
                s.samples.weight_area[k] = s.samples.total_area[k] = 500 + (k - 3) * (k - 3) * 40;
            }
            s.scan.plfv_max_index = 2;
            s.scan.weight_area_min_index = s.scan.total_area_min_index = 3;
            s.in.sample_index = 4;
        });
        af_PointLight_Data* a = t.single.data.get();
        af_PointLight_Data* b = t.record.data.get();
        af_PointLight_ScanEnd want{};
        want.result = PointLight_GetResult(a);
        if (PointLight_IsPlScene(a) || c.scene_flag == 1) {
            want.selected = 1;
            want.best_pos = PointLight_SelectPos(a, 150, &want.curve, 100, 900);
            want.fallback_inf = a->s.fallback_inf;
            want.result = PointLight_GetResult(a);
        }
        const af_PointLight_ScanEndIn in{c.scene_flag, 150, 100, 900};
        af_PointLight_ScanEnd out{};
        PointLight_EndScan(b, &in, &out);
        EXPECT_EQ(out.selected, c.selected);
        EXPECT_EQ(std::vector<int32_t>({out.selected, out.best_pos, out.curve, out.fallback_inf, out.result}),
                  std::vector<int32_t>({want.selected, want.best_pos, want.curve, want.fallback_inf, want.result}));
        t.same_buffers();
    }
}

// The move step's end takes the scene decision (a negative result keeps the state word) and
// answers the PLFV check: dark enough with enough saturated pixels, and a wide enough Scnt spread.
TEST(PointLightFrame, MoveStepEndTakesTheSceneAndAnswersThePlfvCheck) {
    struct Case {
        const char* name;
        int32_t lv, scnt, scnt_max, scnt_min;
        int32_t result;
        int32_t check, state;
    };
    // LV limit 10, Scnt minimum 20, spread threshold 500 per mille.
    const Case cases[] = {{"passes", 5, 30, 100, 40, 3, 1, 3},
                          {"too bright", 10, 30, 100, 40, 0, 0, 0},
                          {"too few saturated", 5, 20, 100, 40, 3, 0, 3},
                          {"spread too small", 5, 30, 100, 50, -1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pl pl;
        pl.p().lv_th = 10;
        pl.p().scnt_min = 20;
        pl.p().scnt_th = 500;
        pl.s().state = 2;
        pl.s().in.lv = c.lv;
        pl.s().in.scnt = c.scnt;
        pl.s().scan.scnt_max = c.scnt_max;
        pl.s().scan.scnt_min = c.scnt_min;
        const af_PointLight_MoveScene scene{700, c.result};
        EXPECT_EQ(PointLight_EndMoveStep(pl.data.get(), &scene), c.check);
        EXPECT_EQ(pl.s().scene_iso, 700);
        EXPECT_EQ(pl.s().state, c.state);
    }
    const af_PointLight_MoveScene scene{700, 3};
    EXPECT_EQ(PointLight_EndMoveStep(nullptr, &scene), 0);
}

TEST(PointLightParam, AllZeroRecordGivesTheDefaults) {
    Pl pl;
    const af_PointLight_Param& p = pl.p();
    EXPECT_EQ(p.ctrl_bit, 212018);
    EXPECT_EQ(p.core_pct[0], 200);
    EXPECT_EQ(p.core_pct[1], 300);
    EXPECT_EQ(p.ext_enable, 0);
    EXPECT_EQ(p.inf_enable, 0);
    EXPECT_EQ(p.core_bit10, 1);
    EXPECT_EQ(p.max_enable, 1);
    EXPECT_EQ(p.boost, 3);
    EXPECT_EQ(p.scene_limit, -30);
    EXPECT_EQ(p.scene_cen_check + p.scene_ap_check + p.scene_checkparam_enable + p.scene_check_enable + p.core_bit24, 0);
    EXPECT_EQ(p.amin, 1000);
    EXPECT_EQ(p.rmin, 4000);
    EXPECT_EQ(p.amax, 50000000);
    EXPECT_EQ(p.rmax, 120);
    EXPECT_EQ(p.sa, 10000);
    EXPECT_EQ(p.sr, 300);
    EXPECT_EQ(p.rtop, 2500);
    EXPECT_EQ(p.qa, p.amax);
    EXPECT_EQ(p.qr, p.rmax);
    EXPECT_EQ(p.br, 120);
    EXPECT_EQ(p.ba, 8000000);
    EXPECT_EQ(p.version_level, 7);
    EXPECT_EQ(p.v40, 0);
    EXPECT_EQ(PointLight_GetSatHwTh(pl.data.get()), 210);
    EXPECT_EQ(pl.s().core_word, 5);
    // Histogram weights: 3,000,000 at bin 31, x 0.6 per bin below.
    EXPECT_EQ(pl.s().hist_weight[31], 3000000);
    EXPECT_EQ(pl.s().hist_weight[30], 1800000);
    EXPECT_EQ(pl.s().hist_weight[29], 1080000);
    EXPECT_EQ(pl.s().hist_weight[0], 0);  // 0.4, truncated
    // Scene-check defaults while its enable bit is clear.
    EXPECT_EQ(p.conf_th[0], 2);
    EXPECT_EQ(p.conf_th[1], 40);
    EXPECT_EQ(p.scene_conf_th, 33);
    EXPECT_EQ(p.scene_video_iso, 10000);
}

TEST(PointLightParam, QaNotAboveBaAndIsoLowAboveIsoHigh) {
    af_pl_View r{};
    r.qa = 5000000;
    r.iso_low = 900;
    r.iso_high = 800;
    Pl pl(r);
    EXPECT_EQ(pl.p().ba, 30000000);
    EXPECT_EQ(pl.p().qa, 5000000);
    EXPECT_EQ(pl.p().iso_low, 900);
    EXPECT_EQ(pl.p().iso_high, 901);
}

TEST(PointLightParam, FallbacksAndClampsAtZeroMinusOneAndBeyond) {
    struct Case {
        const char* name;
        std::function<void(af_pl_View&, int32_t)> set;
        std::function<int32_t(const af_PointLight_Param&)> get;
        int32_t at0, atm1, beyond_in, beyond_out;
    };
    const Case cases[] = {
        {"abnormal warea", [](af_pl_View& r, int32_t v) { r.abnormal_warea_th = v; },
         [](const af_PointLight_Param& p) { return p.abnormal_warea_th; }, 300, 100, 5000, 1000},
        {"pos frac low", [](af_pl_View& r, int32_t v) { r.pos_frac_low = v; },
         [](const af_PointLight_Param& p) { return p.pos_frac_low; }, 10, 1, 500, 100},
        {"core 60", [](af_pl_View& r, int32_t v) { r.core_60 = v; }, [](const af_PointLight_Param& p) { return p.core_60; },
         4, 1, 9, 6},
        {"core 56", [](af_pl_View& r, int32_t v) { r.core_56 = v; }, [](const af_PointLight_Param& p) { return p.core_56; },
         110, 110, 5000, 5000},
        {"iso high", [](af_pl_View& r, int32_t v) { r.iso_high = v; },
         [](const af_PointLight_Param& p) { return p.iso_high; }, 800, 101, 9999, 1600},
        {"area low", [](af_pl_View& r, int32_t v) { r.area_low = v; },
         [](const af_PointLight_Param& p) { return p.area_low; }, 1000, 100, 3000, 2000},
        {"outlier", [](af_pl_View& r, int32_t v) { r.outlier_cnt = v; },
         [](const af_PointLight_Param& p) { return p.outlier_cnt; }, 0, 0, 11, 10},
        {"core 100", [](af_pl_View& r, int32_t v) { r.core_100 = v; }, [](const af_PointLight_Param& p) { return p.core_100; },
         150, 150, 300, 200},
        {"timeout", [](af_pl_View& r, int32_t v) { r.timeout = v; }, [](const af_PointLight_Param& p) { return p.timeout; },
         12, 0, 31, 30},
        {"P", [](af_pl_View& r, int32_t v) { r.p_range = v; }, [](const af_PointLight_Param& p) { return p.p; }, 1, 0, 17, 7},
        {"FsRangeMode", [](af_pl_View& r, int32_t v) { r.p_range = v; },
         [](const af_PointLight_Param& p) { return p.fs_range_mode; }, 1, 1, 123, 2},
        {"step mod", [](af_pl_View& r, int32_t v) { r.step_mod = v; },
         [](const af_PointLight_Param& p) { return p.step_mod; }, 0, 0, 11, 10},
        {"scnt value 2", [](af_pl_View& r, int32_t v) { r.scnt_val_12 = v; },
         [](const af_PointLight_Param& p) { return p.scnt_val[2]; }, 100, 1, 250, 200},
        {"scnt point 1", [](af_pl_View& r, int32_t v) { r.scnt_pt_12 = v; },
         [](const af_PointLight_Param& p) { return p.scnt_pt[1]; }, 5000, 5000, 700000, 7},
        {"span point high", [](af_pl_View& r, int32_t v) { r.span_pt_high = v; },
         [](const af_PointLight_Param& p) { return p.span_pt[1]; }, 48, 1, 5000, 1023},
        {"InfPD check", [](af_pl_View& r, int32_t v) { r.rmin_x100 = v; },
         [](const af_PointLight_Param& p) { return p.infpd_check; }, 1, 0, 40055, 10},
        {"step ISO 1", [](af_pl_View& r, int32_t v) { r.step_iso[0] = v; },
         [](const af_PointLight_Param& p) { return p.step_iso[1]; }, 100, 100, 900000, 500},
        {"step ISO 0", [](af_pl_View& r, int32_t v) { r.step_iso[0] = v; },
         [](const af_PointLight_Param& p) { return p.step_iso[0]; }, 100, 0, 999, 500},
        {"pd gate lower conf", [](af_pl_View& r, int32_t v) { r.pd_gate_conf = v; },
         [](const af_PointLight_Param& p) { return p.pd_gate_conf[0]; }, 70, 1, 20010, 100},
        {"pd gate nonsat lower", [](af_pl_View& r, int32_t v) { r.pd_gate_nonsat = v; },
         [](const af_PointLight_Param& p) { return p.pd_gate_nonsat[0]; }, 70, 9, 99, 100},
        {"plfv peak th", [](af_pl_View& r, int32_t v) { r.plfv_peak_th = v; },
         [](const af_PointLight_Param& p) { return p.plfv_peak_th; }, 150, 0, 2000, 1000},
        {"abnormal ratio", [](af_pl_View& r, int32_t v) { r.abnormal_ratio_th = v; },
         [](const af_PointLight_Param& p) { return p.abnormal_ratio_th; }, 1000, 100, 20000, 10000},
    };
    for (const Case& c : cases) {
        const int32_t inputs[3] = {0, -1, c.beyond_in};
        const int32_t expected[3] = {c.at0, c.atm1, c.beyond_out};
        for (int32_t k = 0; k < 3; ++k) {
            af_pl_View r{};
            c.set(r, inputs[k]);
            Pl pl(r);
            EXPECT_EQ(c.get(pl.p()), expected[k]) << c.name << " at " << inputs[k];
        }
    }
}

TEST(PointLightStats, WeightedAreaBelowIsoLowIsScaled) {
    Pl pl;  // IsoLow 100, IsoHigh 800
    pl.sample(0, 31, 1, 10, 1000);
    EXPECT_EQ(pl.s().samples.weight_area[0], 3000000LL * 324);
    PointLight_ResetStat(pl.data.get(), 0, 0);
    pl.sample(0, 31, 1, 10, 50);
    EXPECT_EQ(pl.s().samples.weight_area[0], 3000000LL * 324 / 700);
    EXPECT_EQ(pl.s().scan.warea_ratio, pl.s().samples.weight_area[0] * 100 / (pl.s().samples.weight_area[0] + 1));
}

TEST(PointLightStats, GPixelZeroGivesRatio100AndLeavesTheTrackers) {
    Pl pl;
    pl.sample(0, 31, 1, 10);
    const af_PointLight_Scan before = pl.s().scan;
    pl.s().in.gpixel = 0;
    pl.s().in.sample_index = 1;
    pl.s().in.scnt = 500;
    pl_stats(pl.data.get(), 8);
    EXPECT_EQ(pl.s().scan.warea_ratio, 100);
    EXPECT_EQ(pl.s().scan.warea_max, before.warea_max);
    EXPECT_EQ(pl.s().scan.tarea_max, before.tarea_max);
    EXPECT_EQ(pl.s().scan.sample_count, 1);
}

TEST(PointLightStats, BrightBinsAtTheFirstSampleAreCleared) {
    af_pl_View r{};
    r.outlier_cnt = 5;
    Pl pl(r);
    pl.s().in.hist[5] = 1;
    pl.s().in.xnum = pl.s().in.ynum = 1;
    pl.s().in.gpixel = 1000;
    pl.s().in.iso = 1000;
    pl.s().in.hist[25] = 3;
    pl_stats(pl.data.get(), 1);
    EXPECT_EQ(pl.s().bright_bins, 1);
    EXPECT_EQ(pl.s().in.hist[25], 0);
    EXPECT_EQ(pl.s().samples.weight_area[0], pl.s().hist_weight[5] * 324);
}

TEST(PointLightStats, AbnormalAreaChangeRestartsTheExtremes) {
    Pl pl;
    pl.sample(0, 20, 1, 10);
    pl.sample(1, 31, 1, 1000);
    const af_PointLight_Scan& c = pl.s().scan;
    const int64_t wa1 = 3000000LL * 324;
    EXPECT_EQ(c.warea_min, wa1);
    EXPECT_EQ(c.warea_max, wa1);
    EXPECT_EQ(c.weight_area_min_index, 1);
    EXPECT_EQ(c.total_area_min_index, 1);
    EXPECT_EQ(c.tarea_min, 1000 * 210);
    EXPECT_EQ(c.warea_ratio, wa1 * 100 / (wa1 + 1));
    EXPECT_EQ(c.sample_count, 2);
}

// An area drop judged abnormal logs the denominators it was judged by, the scan's largest areas
// before the extremes restart at the sample (not the restarted ones, the sample's own).
TEST(PointLightStats, AbnormalAreaDropLogsTheDenominatorsItJudged) {
    af_test::install(1);
    Pl pl;
    pl.p().abnormal_ratio_th = 10000;  // the ratio rule stays out of it
    pl.sample(0, 31, 1, 1000);
    LoggerCapture::clear();
    pl.sample(1, 20, 1, 10);
    const int64_t wa0 = 3000000LL * 324;
    const std::string want = "[pl_stats]  abnormal area/satcnt change. scnt_deno=" + std::to_string(1000 * 210) +
                             ", area_deno=" + std::to_string(wa0) + ",";
    EXPECT_EQ(LoggerCapture::linesWith(want.c_str()).size(), 1u) << ::testing::PrintToString(LoggerCapture::lines());
    EXPECT_EQ(pl.s().scan.tarea_max, 10 * 210);  // the extremes restarted at the sample
}

// A weighted-area ratio jump restarts the scan over the run's focus range: the lens-position
// trackers start empty (maximum at the range's minimum, minimum at its maximum) and take the
// sample's position, as every other restart of a run does.
TEST(PointLightStats, AbnormalRatioRestartsOverTheRunsRange) {
    Pl pl;
    pl.p().pl_fs = 1;
    pl.p().abnormal_warea_th = 1000;  // the area rule stays out of it
    pl.p().abnormal_tarea_th = 1000;
    pl.p().abnormal_ratio_th = 100;
    const af_PointLight_RunRange range{100, 900};
    ASSERT_EQ(PointLight_StartRun(pl.data.get(), &range), 1);
    pl.s().in.cur_pos = 300;
    pl.sample(0, 31, 1, 1000);
    pl.s().in.cur_pos = 340;
    pl.sample(1, 20, 1, 1000);  // the weighted area falls: the ratio leaps from 99 to far above
    EXPECT_EQ(pl.s().in.sample_index, 0);  // the scan restarted
    EXPECT_EQ(pl.s().scan.pos_max, 100);
    EXPECT_EQ(pl.s().scan.pos_min, 900);
}

TEST(PointLightStats, StateDropsToOneWhenTheSaturatedAreaVanishes) {
    Pl pl;
    pl.s().state = 3;
    pl.sample(0, 31, 1, 0);
    EXPECT_EQ(pl.s().state, 1);
    EXPECT_EQ(PointLight_IsPlScene(pl.data.get()), 0);
}

TEST(PointLightStats, SampleThirtyIsRefusedAndTheScanKept) {
    af_test::install(1);  // the lines asserted below print from level 1 on
    Pl pl;
    pl.sample(0, 31, 1, 10);
    const af_PointLight_Scan before = pl.s().scan;
    pl.sample(30, 20, 1, 99);
    EXPECT_EQ(pl.s().scan.sample_count, before.sample_count);
    EXPECT_EQ(pl.s().scan.warea_min, before.warea_min);
    EXPECT_EQ(PointLight_SetSample(pl.data.get(), 30, 1, 1, 1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(PointLight_SetSample(pl.data.get(), -1, 1, 1, 1, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(PointLight_SetSample(pl.data.get(), 29, 5, 6, 7, 8, 9, 10, 11, 12), 1);
    EXPECT_EQ(pl.s().samples.pos[29], 5);
    EXPECT_EQ(LoggerCapture::linesWith("[pl_stats] sample 30").size(), 1u);
}

// The entering record: Sr 1000 > Br 500, Qr 200, Qa 20,000,000 separate the six conditions.
af_pl_View enterRecord() {
    af_pl_View r{};
    r.sr = 1000;
    r.br = 500;
    r.qr = 200;
    r.qa = 20000000;
    return r;
}

void setArea(Pl& pl, int64_t wamin, int64_t ratio) {
    pl.s().in.iso = 1000;
    pl.s().in.lv = 0;
    pl.s().scan.warea_min = wamin;
    pl.s().scan.warea_max = wamin;
    pl.s().scan.warea_ratio = ratio;
}

TEST(PointLightEnter, EachConditionAlone) {
    af_test::install(1);  // the lines asserted below print from level 1 on
    struct Case {
        int64_t wamin, ratio;
        const char* flags;
    };
    const Case cases[] = {
        {50000000, 150, "(Max)1 (BrBa)0 (SrSa)0 (QrQa)0 (SsrMin)0 (Min)0"},
        {8000000, 600, "(Max)0 (BrBa)1 (SrSa)0 (QrQa)0 (SsrMin)0 (Min)0"},
        {10000, 1001, "(Max)0 (BrBa)0 (SrSa)1 (QrQa)0 (SsrMin)0 (Min)0"},
        {20000000, 300, "(Max)0 (BrBa)0 (SrSa)0 (QrQa)1 (SsrMin)0 (Min)0"},
        {1000, 2501, "(Max)0 (BrBa)0 (SrSa)0 (QrQa)0 (SsrMin)1 (Min)0"},
        {500, 4001, "(Max)0 (BrBa)0 (SrSa)0 (QrQa)0 (SsrMin)0 (Min)1"},
        {500, 3999, "(Max)0 (BrBa)0 (SrSa)0 (QrQa)0 (SsrMin)0 (Min)0"},
    };
    for (const Case& c : cases) {
        Pl pl(enterRecord());
        setArea(pl, c.wamin, c.ratio);
        LoggerCapture::clear();
        const int32_t ret = PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0);
        EXPECT_EQ(ret, std::string(c.flags).find(")1") != std::string::npos ? 2 : 0) << c.flags;
        const auto lines = LoggerCapture::linesWith("[PLF] Enter PL?");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.flags), std::string::npos) << lines[0];
    }
}

TEST(PointLightEnter, PointOutsideTheWindowIsNotPointLight) {
    Pl pl;
    setArea(pl, 50000000, 5000);
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 11, 5, 0, 10, 0, 10, 0), 0);
    EXPECT_EQ(pl.s().abnormal_scene, 1);
}

TEST(PointLightEnter, AbnormalAreaAndHighLv) {
    Pl pl;
    setArea(pl, 99, 5000);
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0), 1);
    setArea(pl, 5000, 5000);
    pl.s().in.lv = 151;
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0), 1);
}

TEST(PointLightEnter, SceneLimitBoostsTheRatios) {
    Pl pl;  // Sr 300; boost 3 gives x 1.3; scene limit -30
    setArea(pl, 10000, 350);
    pl.s().scan.weight_area_min_index = 1;
    pl.s().in.scene_value = 0;
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0), 2);
    pl.s().in.scene_value = -40;
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0), 0);
    EXPECT_EQ(pl.s().abnormal_scene, 0);
    // No minimum found yet in the scan: an abnormal scene.
    pl.s().scan.weight_area_min_index = 0;
    EXPECT_EQ(PointLight_CheckEnter(pl.data.get(), 5, 5, 0, 10, 0, 10, 0), 0);
    EXPECT_EQ(pl.s().abnormal_scene, 1);
}

void flatScene(Pl& pl, bool flat) {
    af_PointLight_Input& in = pl.s().in;
    in.gpixel = 1000;
    in.gsum = 100100;  // mean 100, nothing saturated: NonSat 99 %, score3 0
    in.scnt = 0;
    in.scnt_ref = 0;
    for (int32_t& h : in.hist) h = 0;
    if (flat) {
        in.hist[10] = 50;
        in.hist[11] = 50;
    } else {
        in.hist[0] = 100;
    }
    pl.s().scan.scnt_max = 50;
    pl.s().scan.scnt_min = 10;
    pl.s().scan.scnt_max_pos = 100;
    pl.s().scan.scnt_min_pos = 200;
}

TEST(PointLightConfidence, FlatLightWithScoreThreeZero) {
    Pl pl;
    flatScene(pl, true);
    PointLight_CalcConfidence(pl.data.get());
    EXPECT_EQ(pl.s().confidence, 16);
    flatScene(pl, false);
    PointLight_CalcConfidence(pl.data.get());
    EXPECT_EQ(pl.s().confidence, 0);
}

TEST(PointLightConfidence, LargeChangeRestartsTheScntExtremes) {
    Pl pl;
    flatScene(pl, false);
    pl.s().in.scnt = 100;
    pl.s().in.scnt_ref = 10;
    PointLight_CalcConfidence(pl.data.get());
    EXPECT_EQ(pl.s().scan.scnt_max, 0);
    EXPECT_EQ(pl.s().scan.scnt_min, -1);
    // GPixel 0 counts as 1: no division by zero, a bounded confidence.
    pl.s().in.gpixel = 0;
    PointLight_CalcConfidence(pl.data.get());
    EXPECT_GE(pl.s().confidence, 0);
    EXPECT_LE(pl.s().confidence, 100);
}

TEST(PointLightParam, LogLinesAtLevelOne) {
    af_test::install(1);
    af_pl_View r{};
    r.version = 41;
    r.ctrl_bit = 0x300;
    Pl pl(r);
    const auto v40 = LoggerCapture::linesWith("[AFParam][PLAF] v4.0 (1) AMin(1000) RMin(4000) Rtop(2500) Sa(10000) Sr(300) ");
    EXPECT_EQ(v40.size(), 1u);
    const auto ctrl = LoggerCapture::linesWith("[AFParam][PLAF] CTRL(0x300) ISO(800/100)");
    EXPECT_EQ(ctrl.size(), 1u);
    EXPECT_EQ(pl.p().version_level, 4);
    EXPECT_EQ(PointLight_GetStopFlag(pl.data.get()), 1);
    EXPECT_EQ(PointLight_GetExtFlag(pl.data.get()), 1);
    EXPECT_EQ(PointLight_GetMaxFlag(pl.data.get()), 0);
}

}  // namespace

namespace {

TEST(PointLightSearch, FittingErrorRejectsEqualAndUnorderedPositions) {
    af_test::install(1);  // the lines asserted below print from level 1 on
    struct Case {
        int32_t pos[3];
        int64_t v[3];
        int32_t expected;
    };
    const Case cases[] = {
        {{100, 100, 120}, {1, 5, 1}, 0},   // the lens did not move
        {{100, 130, 120}, {1, 5, 1}, 0},   // middle outside
        {{0, 110, 120}, {1, 5, 1}, 0},     // a zero position
        {{100, 110, 120}, {1, 2, 3}, 0},   // rising: no interior maximum
        {{100, 110, 120}, {1, 5, 1}, 110}, // symmetric peak
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fitting_error(c.pos, c.pos, c.v, 0), c.expected) << c.pos[0] << "," << c.pos[1] << "," << c.pos[2];
    }
    EXPECT_EQ(LoggerCapture::linesWith("[Fitting_error]  Same lens position").size(), 1u);
    // The flag picks the equivalent positions.
    const int32_t pos[3] = {100, 100, 100};
    const int32_t eq[3] = {100, 110, 120};
    const int64_t v[3] = {1, 5, 1};
    EXPECT_EQ(Fitting_error(pos, eq, v, 1), 110);
}

TEST(PointLightSearch, ModifyPosMaxWithEqualPositionsKeepsTheSample) {
    Pl pl;
    af_PointLight_Samples& sm = pl.s().samples;
    const int32_t pos[4] = {100, 110, 110, 130};
    for (int32_t k = 0; k < 4; ++k) sm.pos[k] = pos[k];
    const int64_t v[4] = {1, 5, 5, 1};
    pl.s().in.sample_index = 3;
    EXPECT_EQ(PointLight_ModifyPosMax(pl.data.get(), 1, v, 0, 0, 1023), 110);
    EXPECT_EQ(pl.s().fit_rejected, 1);
    // Distinct positions: the vertex, raised to the infinity position when below it.
    sm.pos[2] = 120;
    const int64_t peak[4] = {1, 5, 1, 0};
    EXPECT_EQ(PointLight_ModifyPosMax(pl.data.get(), 1, peak, 0, 0, 1023), 110);
    EXPECT_EQ(pl.s().fit_rejected, 0);
    EXPECT_EQ(PointLight_ModifyPosMax(pl.data.get(), 1, peak, 115, 0, 1023), 115);
    // A minimum curve: mirrored before the fit.
    const int64_t dip[4] = {9, 2, 9, 9};
    EXPECT_EQ(PointLight_ModifyPosMin(pl.data.get(), 1, dip, 0, 0, 1023), 110);
    // At the current sample: its lens position, rejected at a range end.
    EXPECT_EQ(PointLight_ModifyPosMax(pl.data.get(), 3, peak, 0, 0, 130), 130);
    EXPECT_EQ(pl.s().fit_rejected, 1);
}

TEST(PointLightSearch, GetLevelInterpolatesTheStepIso) {
    af_pl_View r{};
    r.step_iso[0] = 300200100;  // StepISO 0..2 = 100, 200, 300
    r.step_iso[1] = 400400400;
    r.step_iso[2] = 400400;
    Pl pl(r);
    const int32_t axis[8] = {100, 200, 400, 800, 1600, 3200, 6400, 12800};
    struct Case {
        int32_t iso, expected;
    };
    const Case cases[] = {{100, 100}, {150, 150}, {300, 250}, {400, 300}, {20000, 400}};
    for (const Case& c : cases) {
        pl.s().in.iso = c.iso;
        EXPECT_EQ(PointLight_GetLevel(pl.data.get(), axis), c.expected) << c.iso;
    }
}

TEST(PointLightSearch, FsOnPLByGSumSpreadAndScntMinimumGate) {
    af_test::install(1);  // the lines asserted below print from level 1 on
    af_pl_View r{};
    r.pl_fs = 1;
    Pl pl(r);
    af_PointLight_Scan& c = pl.s().scan;
    c.sample_count = 5;
    c.gsum_max = 1000000;
    c.gsum_min = 100000;
    c.scnt_max64 = 1000;
    c.scnt_min64 = 900;
    pl.s().in.sample_index = 4;
    pl.s().in.gpixel = 1000;
    pl.s().in.gsum = 200000;
    pl.s().in.scnt = 900;  // a huge point light: NonSat 0
    EXPECT_EQ(FsOnPL(pl.data.get()), 1);
    // Below SCntMin (200): not a point light.
    c.scnt_min64 = 150;
    EXPECT_EQ(FsOnPL(pl.data.get()), 0);
    EXPECT_EQ(LoggerCapture::linesWith("[FsOnPL]: 4 SCnt 150").size(), 1u);
}

}  // namespace

namespace {

// A scan of n samples written as the core writes them; the current sample is the last.
struct ScanSample {
    int32_t pos;
    int64_t fv;
    int32_t scnt;
    int64_t plfv;
    int32_t pd_target, pd_conf;
};
template <size_t N>
void writeScan(Pl& pl, const ScanSample (&samples)[N]) {
    for (size_t k = 0; k < N; ++k) {
        const ScanSample& m = samples[k];
        PointLight_SetSample(pl.data.get(), static_cast<int32_t>(k), m.pos, m.pos, m.fv, 1000, m.scnt, m.plfv,
                             m.pd_target, m.pd_conf);
    }
    pl.s().in.sample_index = static_cast<int32_t>(N) - 1;
    pl.s().scan.sample_count = static_cast<int32_t>(N);
}

// The window's green: a dim spot (NonSat near 100 %) or a huge saturated light (NonSat 0).
void dimSpot(Pl& pl) {
    pl.s().in.gpixel = 1000;
    pl.s().in.gsum = 100000;
    pl.s().in.scnt = 0;
}
void hugeLight(Pl& pl) {
    pl.s().in.gpixel = 1000;
    pl.s().in.gsum = 210000;
    pl.s().in.scnt = 900;
}

struct DebugEntry {
    uint32_t id, value, flag;
};
std::vector<DebugEntry>& debugEntries() {
    static std::vector<DebugEntry> entries;
    return entries;
}
int32_t recordDebug(uint32_t, uint32_t id, uint32_t value, uint32_t flag) {
    debugEntries().push_back({id, value, flag});
    return 0;
}

// Two confident PD samples at 270 and 280 aiming at 300, the lens at 280 heading for `next`.
struct FsRun {
    int32_t step = -7, fit = -7;
};
FsRun fsAt(Pl& pl, int32_t next, int32_t fs_step = 20, int32_t inf = 0) {
    const ScanSample scan[] = {{270, 10, 0, 0, 300, 80}, {280, 12, 0, 0, 300, 80}};
    writeScan(pl, scan);
    FsRun r;
    PDAF_pl_FS(pl.data.get(), 280, next, fs_step, inf, 0, 1023, &r.step, &r.fit, 0, 30, 1023);
    return r;
}

TEST(PointLightPdFs, StepSizeByStepMod) {
    af_test::install(0);
    struct Case {
        int32_t step_mod, rto, size, expected;
    };
    // StepMod 0 scales the FS step by FsStepRto / 10, 1 takes Size, any other the FS step itself.
    const Case cases[] = {{0, 15, 0, 30}, {1, 0, 40, 40}, {1, 0, 0, 25}, {2, 15, 40, 20}};
    for (const Case& c : cases) {
        af_pl_View r{};
        r.step_mod = c.step_mod;
        r.fs_step_rto = c.rto;
        r.size = c.size;
        Pl pl(r);
        const FsRun run = fsAt(pl, 290);
        EXPECT_EQ(run.step, c.expected) << c.step_mod;
        EXPECT_EQ(run.fit, -7) << "the scan goes on: the fit flag is not written";
        EXPECT_EQ(pl.s().target_pos, 300);
        EXPECT_EQ(pl.s().dir, 1);
        EXPECT_EQ(pl.s().peak_found, 0);
    }
}

TEST(PointLightPdFs, RangeLimitTurnsTheScan) {
    af_test::install(0);
    struct Case {
        int32_t range_mode_word, next, step, dir, peak_found;
    };
    // PD target 300, SearchRange_PD 40, divisor 2: mode 1 limits at 320, mode 2 at min(300, next),
    // mode 0 (a negative word) at 340. Beyond the limit the scan turns back and marks its peak.
    const Case cases[] = {{10, 320, 30, 1, 0}, {10, 321, -30, -1, 1}, {20, 299, 30, 1, 0}, {20, 301, -30, -1, 1},
                          {-10, 340, 30, 1, 0}, {-10, 341, -30, -1, 1}};
    for (const Case& c : cases) {
        af_pl_View r{};
        r.p_range = c.range_mode_word;
        Pl pl(r);
        const FsRun run = fsAt(pl, c.next);
        EXPECT_EQ(run.step, c.step) << c.range_mode_word << " " << c.next;
        EXPECT_EQ(pl.s().dir, c.dir);
        EXPECT_EQ(pl.s().peak_found, c.peak_found);
        EXPECT_EQ(pl.s().peak_index, c.peak_found ? 1 : 0);
    }
}

TEST(PointLightPdFs, DirectionTurnsBelowTheRangeAndPeakIsMarkedOnce) {
    af_test::install(0);
    Pl pl;
    pl.s().dir = -1;
    // Below w - r (300 - 40): the scan turns towards macro and marks the peak at this sample.
    FsRun run = fsAt(pl, 250);
    EXPECT_EQ(run.step, 30);
    EXPECT_EQ(pl.s().dir, 1);
    EXPECT_EQ(pl.s().peak_found, 1);
    EXPECT_EQ(pl.s().peak_index, 1);
    // Going on towards infinity while the positions fall: the first peak stays.
    pl.s().dir = -1;
    const ScanSample scan[] = {{290, 10, 0, 0, 300, 80}, {280, 12, 0, 0, 300, 80}, {270, 11, 0, 0, 300, 80}};
    writeScan(pl, scan);
    PDAF_pl_FS(pl.data.get(), 270, 250, 20, 0, 0, 1023, &run.step, &run.fit, 0, 30, 1023);
    EXPECT_EQ(run.step, 30);
    EXPECT_EQ(pl.s().peak_index, 1);
}

TEST(PointLightPdFs, TooFewConfidentPdSamplesAimAtInfinity) {
    af_test::install(0);
    af_pl_View r{};
    r.target_mode = 2;  // the target is the range's centre, not the smallest PD target
    Pl pl(r);
    const ScanSample scan[] = {{270, 10, 0, 0, 300, 80}, {280, 12, 0, 0, 300, 10}};
    writeScan(pl, scan);
    int32_t step = 0, fit = -7;
    // One confident sample of the two PDCntTH asks for: SearchRange_Inf (50) around infinity (200).
    PDAF_pl_FS(pl.data.get(), 280, 290, 20, 200, 0, 1023, &step, &fit, 0, 30, 1023);
    EXPECT_EQ(pl.s().inf_target, 1);
    EXPECT_EQ(pl.s().target_pos, 200);
    EXPECT_EQ(step, -30);  // beyond 200 + 50 / 2
    EXPECT_EQ(fit, -7);
}

TEST(PointLightPdFs, InfinityCheckEndsTheScanWithinTheTable) {
    af_test::install(0);
    struct Case {
        int32_t ctrl_bit, inf, table_start, conf, step, fit;
    };
    const Case cases[] = {
        {0, 310, 0, 80, 30, 4},        // InfPD: |310 - 300| within 30 at confidence 80 of 70
        {0, 310, 0, 60, 30, -7},       // confidence below the InfPD threshold: the scan goes on
        {0, 340, 0, 80, 30, -7},       // 40 from the target
        {0x200, 50, 100, 80, -180, 4}, // inf enable: infinity held to the table's start
    };
    for (const Case& c : cases) {
        af_pl_View r{};
        r.ctrl_bit = c.ctrl_bit;
        Pl pl(r);
        const ScanSample scan[] = {{270, 10, 0, 0, 300, 80}, {280, 12, 0, 0, 300, c.conf}};
        writeScan(pl, scan);
        int32_t step = 0, fit = -7;
        PDAF_pl_FS(pl.data.get(), 280, 290, 20, c.inf, c.table_start, 1023, &step, &fit, 0, 30, 1023);
        EXPECT_EQ(step, c.step) << c.inf << " " << c.conf;
        EXPECT_EQ(fit, c.fit) << c.inf << " " << c.conf;
    }
}

// A scan from 200 to 340 whose FV peaks at 260; the PD target 270 is passed on both sides.
const ScanSample kPassedScan[] = {{200, 10, 0, 0, 270, 80},  {220, 30, 0, 0, 270, 80}, {240, 60, 0, 0, 270, 80},
                                  {260, 80, 0, 0, 270, 80},  {280, 60, 0, 0, 270, 80}, {300, 30, 0, 0, 270, 80},
                                  {320, 10, 0, 0, 270, 80},  {340, 5, 0, 0, 270, 80}};

TEST(PointLightPdFs, PassedScanEndsAtThePeakOfTheCurves) {
    af_test::install(0);
    Pl pl;
    dimSpot(pl);
    writeScan(pl, kPassedScan);
    pl.s().peak_found = 1;
    pl.s().peak_index = 7;
    int32_t step = 0, fit = 0;
    PDAF_pl_FS(pl.data.get(), 340, 360, 20, 0, 0, 1023, &step, &fit, 0, 30, 1023);
    EXPECT_EQ(fit, 4);
    EXPECT_EQ(step, 260 - 340);
    // A smallest PD target of 240 (the initial minimum) puts the scan's low end inside the range:
    // only the time-out (P 1, more samples than Timeout 12) ends it.
    for (int32_t count : {8, 13}) {
        Pl late;
        dimSpot(late);
        writeScan(late, kPassedScan);
        late.s().peak_index = 7;
        late.s().scan.sample_count = count;
        step = 0;
        fit = 0;
        PDAF_pl_FS(late.data.get(), 300, 250, 20, 0, 0, 1023, &step, &fit, 0, 30, 240);
        EXPECT_EQ(fit, count > 12 ? 4 : 0) << count;
        EXPECT_EQ(step, count > 12 ? 260 - 300 : 30) << count;
    }
}

// Five samples with the FV strictly rising and the saturated count dipping at 140.
const ScanSample kRisingFv[] = {{100, 10, 50, 20, 0, 0}, {120, 20, 30, 40, 0, 0}, {140, 30, 10, 60, 0, 0},
                                {160, 40, 30, 80, 0, 0}, {180, 50, 50, 100, 0, 0}};

TEST(PointLightPeak, RisingFvMovesTheChoiceToTheNextCurve) {
    af_test::install(0);
    Pl pl;
    dimSpot(pl);  // FV, SCnt, PLFV, weighted area
    writeScan(pl, kRisingFv);
    pl.s().peak_index = 4;
    debugEntries().clear();
    PointLight_SetDebugHook(pl.data.get(), recordDebug, 3);
    EXPECT_EQ(PDAF_pl_peak(pl.data.get(), 0, 0, 30), 140);
    // Debug entries: FV and PLFV under 77, SCnt 78, weighted area 79, GSum 81; second pass + first x 10,000.
    ASSERT_EQ(debugEntries().size(), 5u);
    const uint32_t ids[5] = {77, 77, 78, 79, 81};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(debugEntries()[k].id, ids[k]);
        EXPECT_EQ(debugEntries()[k].flag, 1u);
    }
    EXPECT_EQ(debugEntries()[0].value, 0u);          // no FV fit in either pass
    EXPECT_EQ(debugEntries()[2].value, 1400000u);    // SCnt: 140 in the first pass
}

TEST(PointLightPeak, SaturatedSceneFarFromInfinityIsAWrongPeak) {
    af_test::install(0);
    struct Case {
        int32_t enable, dist, inf, expected;
    };
    const Case cases[] = {{1, 20, 200, 200}, {1, 20, 150, 140}, {0, 20, 200, 140}, {1, 0, 141, 141}};
    for (const Case& c : cases) {
        af_pl_View r{};
        r.wrong_peak_enable = c.enable;
        r.wrong_peak_dist = c.dist;
        Pl pl(r);
        hugeLight(pl);  // SCnt, weighted area, FV, PLFV
        writeScan(pl, kRisingFv);
        pl.s().peak_index = 4;
        EXPECT_EQ(PDAF_pl_peak(pl.data.get(), c.inf, 0, 30), c.expected) << c.enable << " " << c.inf;
    }
}

TEST(PointLightPeak, EveryFitFailingTakesInfinityOrTheLowerPeakSample) {
    af_test::install(0);
    // Every curve monotonic: no interior extreme in either pass.
    const ScanSample rising[] = {{100, 10, 10, 20, 0, 0}, {120, 20, 20, 40, 0, 0}, {140, 30, 30, 60, 0, 0},
                                 {160, 40, 40, 80, 0, 0}, {180, 50, 50, 100, 0, 0}};
    struct Case {
        int32_t p_word, expected;
    };
    // P 2: the lower of the two passes' FV maximum samples (140 ends pass one, 180 pass two).
    const Case cases[] = {{1, 333}, {2, 140}};
    for (const Case& c : cases) {
        af_pl_View r{};
        r.p_range = c.p_word;
        Pl pl(r);
        dimSpot(pl);
        writeScan(pl, rising);
        pl.s().peak_index = 2;
        EXPECT_EQ(PDAF_pl_peak(pl.data.get(), 333, 0, 30), c.expected) << c.p_word;
    }
}

TEST(PointLightPeak, HostileIndicesStayInsideTheSamples) {
    af_test::install(2);
    Pl pl;
    writeScan(pl, kRisingFv);
    // A current sample beyond the tables, a peak index beyond and below the scan, limits of 0 and beyond.
    const int32_t indices[] = {-3, 29, 30, 1000, INT32_MAX};
    for (int32_t index : indices) {
        for (int32_t peak : {-5, 0, 40, INT32_MAX}) {
            pl.s().in.sample_index = index;
            pl.s().peak_index = peak;
            EXPECT_GE(PDAF_pl_peak(pl.data.get(), 100, 1, 0), 0);
            EXPECT_GE(PDAF_pl_peak(pl.data.get(), 100, 0, 1000), 0);
            int32_t step = 0, fit = 0;
            pl.s().in.sample_index = index;
            EXPECT_EQ(PDAF_pl_FS(pl.data.get(), INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, &step,
                                 &fit, 0, -1, INT32_MIN),
                      0);
        }
    }
    EXPECT_EQ(PDAF_pl_FS(nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(PDAF_pl_peak(nullptr, 77, 0, 0), 77);
}

}  // namespace
