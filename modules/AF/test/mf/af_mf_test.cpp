// The MF module's runs frame by frame, as the AF core drives them.
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "af_lens.h"
#include "af_mf.h"
#include "af_test_host.h"

namespace {

struct DebugEntry {
    uint32_t device, id, value, flag;
};
std::vector<DebugEntry>& entries() {
    static std::vector<DebugEntry> list;
    return list;
}
int32_t capture_entry(uint32_t device, uint32_t id, uint32_t value, uint32_t flag) {
    entries().push_back({device, id, value, flag});
    return 0;
}

// A zeroed buffer as af_Init makes it, initialised at lens position 0 with approach steps
// (0, 20, 50, 100, 200).
std::unique_ptr<af_MF_Data> make_mf(int32_t max_dac = 1023) {
    std::unique_ptr<af_MF_Data> d(new af_MF_Data{});
    MF_SetMaxDac(d.get(), max_dac);
    MF_SetDebugHook(d.get(), capture_entry, 3);
    MF_InitState(d.get(), 0);
    const int32_t steps[4] = {0, 20, 50, 100};
    MF_SetLensGroup(d.get(), steps, 200);
    return d;
}

void set_scan(af_MF_Data* d, int32_t state, int32_t step, int32_t settle, int32_t dump, int32_t w = 1, int32_t h = 1) {
    af_MF_ScanControl sc{};
    MF_GetScanControl(d, &sc);
    sc.state = state;
    sc.scan_step = step;
    sc.pre_run_tar = settle;
    sc.dump_flag = dump;
    sc.win_w = w;
    sc.win_h = h;
    MF_SetScanControl(d, &sc);
}

// One manual-focus frame: the target sent, or -1 for none.
int32_t mf_frame(af_MF_Data* d, int32_t cur, int64_t fv = 0, int32_t not_ready = 0) {
    af_MF_RunInput in{};
    in.mode = 0;
    in.cur_pos = cur;
    in.fv = fv;
    in.lens_not_ready = not_ready;
    af_MF_ScanResult r{};
    const bool drive = runMF(d, &in, &r);
    EXPECT_EQ(r.state, MF_GetState(d));  // the state after the frame, for the core's later steps
    return drive ? r.target : -1;
}

// The approach stops short of the target by each level's step, from the side the lens comes
// from; a target within the first step is reached at once.
TEST(AfMfManual, ApproachesInShrinkingSteps) {
    af_test::install(1);
    struct Case {
        int32_t cur, target;
        std::vector<int32_t> sent;  // one per frame until the report
    } cases[] = {
        {500, 510, {510}},
        {0, 1000, {800, 900, 950, 980, 1000}},
        {1000, 0, {200, 100, 50, 20, 0}},
        {500, 560, {510, 540, 560}},
    };
    for (const Case& c : cases) {
        auto d = make_mf();
        MF_SetTargetPos(d.get(), c.target);
        MF_SetState(d.get(), 1);
        std::vector<int32_t> sent;
        for (size_t i = 0; i < c.sent.size(); ++i) sent.push_back(mf_frame(d.get(), c.cur));
        EXPECT_EQ(sent, c.sent) << c.cur << " -> " << c.target;
        EXPECT_EQ(MF_GetState(d.get()), 5);
        entries().clear();
        EXPECT_EQ(mf_frame(d.get(), c.cur, (int64_t{7} << 32) | 9), -1) << "the report sends nothing";
        EXPECT_EQ(MF_GetState(d.get()), 0);
        ASSERT_EQ(entries().size(), 3u);
        EXPECT_EQ(entries()[0].id, 223u);
        EXPECT_EQ(entries()[0].value, static_cast<uint32_t>(c.cur));
        EXPECT_EQ(entries()[1].value, 7u);
        EXPECT_EQ(entries()[2].value, 9u);
        EXPECT_EQ(entries()[2].device, 3u);
    }
}

// After a full scan the delay state waits ten frames, then seeks at level 0: one move.
TEST(AfMfManual, DelayThenSeekAtLevelZero) {
    af_test::install(0);
    auto d = make_mf();
    MF_SetTargetPos(d.get(), 700);
    MF_SetState(d.get(), 6);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(mf_frame(d.get(), 100), -1) << i;
    EXPECT_EQ(MF_GetState(d.get()), 3);
    EXPECT_EQ(mf_frame(d.get(), 100), 700);
    EXPECT_EQ(MF_GetState(d.get()), 5);
}

// While the host reports the lens not ready the run takes no step: the start, each approach and
// the report wait for a ready frame, in which they run as on a lens that is always ready.
TEST(AfMfManual, WaitsForTheLensAtEveryStep) {
    af_test::install(0);
    auto d = make_mf();
    MF_SetTargetPos(d.get(), 1000);
    MF_SetState(d.get(), 1);
    const struct {
        int32_t cur, not_ready, sent, state;
    } frames[] = {
        {0, 1, -1, 1},      {0, 0, 800, 3},     {400, 1, -1, 3},   {800, 0, 900, 3},  {850, 1, -1, 3},
        {900, 0, 950, 3},   {950, 0, 980, 3},   {980, 0, 1000, 5}, {990, 1, -1, 5},   {1000, 0, -1, 0},
    };
    for (size_t i = 0; i < sizeof frames / sizeof frames[0]; ++i) {
        entries().clear();
        EXPECT_EQ(mf_frame(d.get(), frames[i].cur, 5, frames[i].not_ready), frames[i].sent) << i;
        EXPECT_EQ(MF_GetState(d.get()), frames[i].state) << i;
        if (frames[i].not_ready) {
            EXPECT_TRUE(entries().empty()) << i;
        }
    }
    // The report came in the ready frame, at the target.
    ASSERT_EQ(entries().size(), 3u);
    EXPECT_EQ(entries()[0].id, 223u);
    EXPECT_EQ(entries()[0].value, 1000u);
}

TEST(AfMfManual, StepLevels) {
    auto d = make_mf();
    const struct {
        int32_t a, b, level;
    } cases[] = {{0, 0, 0}, {0, 20, 0}, {21, 0, 1}, {0, 51, 2}, {100, 0, 2}, {0, 101, 3}, {0, 201, 4},
                 {INT32_MIN, INT32_MAX, 4}};
    for (const auto& c : cases) EXPECT_EQ(MF_GetStepLevel(d.get(), c.a, c.b), c.level) << c.a << " " << c.b;
}

// A full-scan frame on an ideal lens: the input the core would build.
af_MF_FullScanInput scan_in(int32_t cur, int32_t end, int32_t start, int64_t fv) {
    af_MF_FullScanInput in{};
    in.mode = 8;
    in.scan[0] = cur;
    in.scan[1] = end;
    in.scan[2] = start;
    in.frame_fv = fv;
    return in;
}

struct ScanRun {
    std::vector<int32_t> measured;  // positions measured, in order
    int32_t peak = -1;
    int32_t peak_call = -1;         // call that sent the peak
    int32_t idle_call = -1;         // first call back in state 0
};

// Runs a scan on a lens that is where it was sent at the next frame.
ScanRun run_scan(af_MF_Data* d, int32_t end, int32_t start, int64_t (*fv_of)(int32_t), int32_t max_calls = 5000) {
    ScanRun run;
    int32_t cur = 0;
    for (int32_t call = 0; call < max_calls; ++call) {
        const int32_t state = MF_GetState(d);
        af_MF_FullScanInput in = scan_in(cur, end, start, fv_of(cur));
        in.win_fv[0] = fv_of(cur);
        af_MF_ScanResult r{};
        runAFFullScan(d, &in, &r);
        EXPECT_EQ(r.state, MF_GetState(d));
        if (state == 3) run.measured.push_back(cur);
        if (r.status == 1) {
            run.peak = r.target;
            run.peak_call = call;
        }
        if (MF_GetState(d) == 0) {
            run.idle_call = call;
            break;
        }
        if (r.target >= 0) cur = r.target;
    }
    return run;
}

// End 0 scans to the largest DAC; the peak is sent in the call of the last step and the state is
// idle on the third call after it.
TEST(AfMfFullScan, ScansToTheLargestDacAndSendsThePeak) {
    af_test::install(1);
    auto d = make_mf(100);
    set_scan(d.get(), 1, 10, 0, 0);
    auto fv = [](int32_t p) { return int64_t{100000} - int64_t{(p - 42) * (p - 42)}; };
    const ScanRun run = run_scan(d.get(), 0, 0, fv);
    std::vector<int32_t> want;
    for (int32_t p = 0; p <= 100; p += 10) want.push_back(p);
    EXPECT_EQ(run.measured, want);
    EXPECT_NEAR(run.peak, 42, 1);
    EXPECT_EQ(run.idle_call, run.peak_call + 3);
    af_MF_ScanControl sc{};
    MF_GetScanControl(d.get(), &sc);
    EXPECT_EQ(sc.last_result, run.peak);
}

// 0..1023 with step 2: the curve scale is 100, so the curve index is the position itself; the
// dump holds every measured point and the peak.
TEST(AfMfFullScan, DumpCurveIndexedByPosition) {
    af_test::install(1);
    auto d = make_mf();
    set_scan(d.get(), 1, 2, 0, 1);
    auto fv = [](int32_t p) { return int64_t{1000 + p}; };
    cam3a_test::LoggerCapture::clear();
    const ScanRun run = run_scan(d.get(), 1023, 0, fv);
    ASSERT_EQ(run.measured.size(), 512u);
    for (int32_t p : {0, 2, 500, 1022}) EXPECT_EQ(d->m_i8FvCurve[p], 1000 + p) << p;
    EXPECT_EQ(d->m_i8FvCurve[1], 0);
    EXPECT_EQ(d->m_rDump[0].pos, 0);
    EXPECT_EQ(d->m_rDump[511].pos, 1022);
    EXPECT_EQ(d->m_rDump[512].pos, run.peak);
    EXPECT_EQ(d->m_u4DumpIdx, 513u);
    EXPECT_EQ(d->m_i4DumpFlag, -1) << "a dumped scan clears the request";
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("Fullscan_check [DAC]").size(), 512u);
    const auto peaks = cam3a_test::LoggerCapture::linesWith("Fullscan_check [Peak]");
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0], "Fullscan_check [Peak]\t" + std::to_string(run.peak) + "\t \n");
}

// The first maximum wins: an equal FV never moves the kept peak, an equal |PD| never moves the
// kept minimum, and no PD minimum sits at 50 or below.
TEST(AfMfFullScan, FirstMaximumWinsAndNearPdIgnored) {
    af_test::install(0);
    auto d = make_mf();
    set_scan(d.get(), 1, 10, 0, 0);
    // FV: a plateau from 300 to 500. |PD|: 0 at 40, then 5 from 60 to 200, larger elsewhere.
    auto fv = [](int32_t p) { return int64_t{p >= 300 && p <= 500 ? 900 : 100}; };
    auto pd = [](int32_t p) { return p == 40 ? 0 : (p >= 60 && p <= 200 ? -5 : 80); };
    int32_t cur = 0;
    for (int32_t call = 0; call < 1000 && !(call > 0 && MF_GetState(d.get()) == 0); ++call) {
        af_MF_FullScanInput in = scan_in(cur, 1000, 0, fv(cur));
        in.win_fv[0] = fv(cur);
        in.win_pd[0][0] = pd(cur);
        af_MF_ScanResult r{};
        runAFFullScan(d.get(), &in, &r);
        if (r.target >= 0) cur = r.target;
    }
    EXPECT_EQ(d->m_i4PeakPos[1], 300);
    EXPECT_EQ(d->m_rWin[0].peak_pos[1], 300);
    EXPECT_EQ(d->m_rWin[0].p1.min_pos[1], 60);
    EXPECT_EQ(d->m_rWin[0].p1.min_val[1], -5) << "negated for the zero crossing";
}

// The frame FV, a window's FV and its |PD| all at their best on the scan's first sample (200),
// with the range's start lowered to 150 after the first frames: the scan's peak, the window's FV
// peak and its PD zero are that sample, and the dump's curve keeps its first sample at index 0,
// where the peak's entry reads it. Through the cleared history's point (0) the vertex fell at 186
// and the PD zero halfway to the next sample, 205; the peak's entry read index 50, never written.
TEST(AfMfFullScan, BestAtTheFirstSampleWhateverTheRangeDoesLater) {
    af_test::install(0);
    auto d = make_mf();
    set_scan(d.get(), 1, 10, 0, 1);
    auto fv = [](int32_t p) { return int64_t{100000} - int64_t{(p - 150) * (p - 150)}; };
    auto pd = [](int32_t p) { return 200 - p - 3; };
    int32_t cur = 0, peak = -1;
    for (int32_t call = 0; call < 1000 && !(call > 0 && MF_GetState(d.get()) == 0); ++call) {
        af_MF_FullScanInput in = scan_in(cur, 300, call < 4 ? 200 : 150, fv(cur));
        in.win_fv[0] = fv(cur);
        in.win_pd[0][0] = pd(cur);
        af_MF_ScanResult r{};
        runAFFullScan(d.get(), &in, &r);
        if (r.status == 1) peak = r.target;
        if (r.target >= 0) cur = r.target;
    }
    EXPECT_EQ(peak, 200);
    EXPECT_EQ(d->m_rWin[0].fv_peak, 200);
    EXPECT_EQ(d->m_rWin[0].p1.zero_pos, 200);
    EXPECT_EQ(d->m_i8FvCurve[0], fv(200));
    EXPECT_EQ(d->m_i8FvCurve[100], fv(300));
    ASSERT_GE(d->m_u4DumpIdx, 1u);
    EXPECT_EQ(d->m_rDump[d->m_u4DumpIdx - 1].pos, 200);
    EXPECT_EQ(d->m_rDump[d->m_u4DumpIdx - 1].fv, fv(200));
}

// Bad ranges change nothing; an oversized step is cut to a tenth of the range, and a range under
// ten codes is scanned code by code; a grid beyond 16 windows scans the first 16.
TEST(AfMfFullScan, RangeStepAndGridChecks) {
    af_test::install(1);
    const struct {
        int32_t end, start, step, first_move;  // -1: refused
    } cases[] = {
        {100, 100, 2, -1}, {50, 100, 2, -1}, {100, 0, 0, -1}, {100, -5, 2, -1}, {100, 0, 65536, -1},
        {100, 0, 50, 10},  {105, 100, 4, 101}, {100, 0, 65536 + 3, 3},
    };
    for (const auto& c : cases) {
        auto d = make_mf();
        set_scan(d.get(), 1, c.step, 0, 0, 100, 100);
        af_MF_FullScanInput in = scan_in(c.start, c.end, c.start, 5);
        for (int32_t w = 0; w < kAfFullScanWinMax; ++w) in.win_pd[w][0] = INT32_MIN;
        af_MF_ScanResult r{};
        runAFFullScan(d.get(), &in, &r);
        if (c.first_move < 0) {
            EXPECT_EQ(MF_GetState(d.get()), 1) << c.end << " " << c.start << " " << c.step;
            EXPECT_EQ(r.target, -1);
            continue;
        }
        EXPECT_EQ(r.status, 2);
        in.scan[0] = c.start;
        for (int32_t i = 0; i < 5 && MF_GetState(d.get()) == 2; ++i) runAFFullScan(d.get(), &in, &r);
        runAFFullScan(d.get(), &in, &r);  // measure and step
        EXPECT_EQ(r.target, c.first_move) << c.end << " " << c.start << " " << c.step;
        EXPECT_EQ(d->m_rWin[15].pd1, INT32_MAX) << "the most negative PD made absolute";
    }
}

// A scan does not start while the host reports the lens not ready: its first position would be
// refused. Once the lens is ready it starts as usual; later states go on whatever the word.
TEST(AfMfFullScan, StartWaitsForAReadyLens) {
    af_test::install(0);
    auto d = make_mf();
    set_scan(d.get(), 1, 10, 0, 0);
    af_MF_FullScanInput in = scan_in(400, 100, 0, 5);
    in.lens_not_ready = 1;
    af_MF_ScanResult r{};
    for (int32_t i = 0; i < 3; ++i) {
        runAFFullScan(d.get(), &in, &r);
        EXPECT_EQ(r.target, -1) << i;
        EXPECT_EQ(r.status, 0) << i;
        EXPECT_EQ(MF_GetState(d.get()), 1) << i;
    }
    in.lens_not_ready = 0;
    runAFFullScan(d.get(), &in, &r);
    EXPECT_EQ(r.target, 0);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(MF_GetState(d.get()), 2);
    in.lens_not_ready = 1;
    in.scan[0] = 0;
    for (int32_t i = 0; i < 2; ++i) {
        runAFFullScan(d.get(), &in, &r);
        EXPECT_EQ(r.target, -1) << "the settle sends nothing";
    }
    EXPECT_EQ(MF_GetState(d.get()), 3) << "settled at the position: measured next";
}

// The local scan moves one code a frame with no settle frames; with no FV above 0 it returns
// the position left from before.
TEST(AfMfLocalScan, OneCodePerFrameAndNoFv) {
    af_test::install(1);
    for (int64_t fv_scale : {1, 0}) {
        auto d = make_mf();
        af_MF_ScanControl sc{};
        MF_GetScanControl(d.get(), &sc);
        sc.state = 1;
        sc.pre_run_tar = 0;
        sc.local_center = 100;
        sc.local_range = 5;
        MF_SetScanControl(d.get(), &sc);
        int32_t cur = 0;
        std::vector<int32_t> sent;
        for (int32_t call = 0; call < 40 && (call == 0 || MF_GetState(d.get()) != 0); ++call) {
            const af_MF_LocalScanInput in = {0, fv_scale * (50 - (cur - 102) * (cur - 102)), 30, 33, cur};
            af_MF_ScanResult r{};
            runAFLocalFullScan(d.get(), &in, &r);
            EXPECT_EQ(r.state, MF_GetState(d.get()));
            sent.push_back(r.target);
            cur = r.target;
        }
        const std::vector<int32_t> want = {95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106,
                                           fv_scale ? 102 : 0};
        EXPECT_EQ(sent, want);
        MF_GetScanControl(d.get(), &sc);
        EXPECT_EQ(sc.last_result, fv_scale ? 102 : 0);
    }
}

// A full scan on the simulated lens, late by two frames and slow: the scan waits at every
// position for the lens, never turns back, and finds the scene's sharpest position.
TEST(AfMfFullScan, ClosedLoopOnALateSlowLens) {
    af_test::install(0);
    using namespace cam3a_camera::af_lens;
    FocusScene scene;
    scene.image = texture_image(7);
    scene.sharpest = 608;
    const FvCurve curve = fv_curve(scene);
    FvNoise noise(11, 0.005);
    Lens lens;
    lens.lag = 2;
    lens.max_speed = 12;
    lens.place(0);
    auto d = make_mf();
    set_scan(d.get(), 1, 16, 1, 0);
    int32_t peak = -1;
    std::vector<int32_t> measured;
    for (int32_t frame = 0; frame < 3000; ++frame) {
        const int32_t p = lens.position();
        const int32_t state = MF_GetState(d.get());
        const int64_t fv = static_cast<int64_t>(measure(curve, noise, p));
        af_MF_FullScanInput in = scan_in(p, 1023, 0, fv);
        in.win_fv[0] = fv;
        af_MF_ScanResult r{};
        runAFFullScan(d.get(), &in, &r);
        if (state == 3) measured.push_back(p);
        if (r.status == 1) peak = r.target;
        if (r.target >= 0) lens.command(r.target);
        lens.step();
        if (frame > 0 && MF_GetState(d.get()) == 0) break;
    }
    ASSERT_EQ(measured.size(), 64u);
    for (size_t i = 0; i < measured.size(); ++i) EXPECT_EQ(measured[i], static_cast<int32_t>(i) * 16);
    EXPECT_NEAR(peak, scene.sharpest, 16);
    for (int32_t f = 0; f < 60; ++f) lens.step();
    EXPECT_EQ(lens.position(), peak) << "the lens is left at the peak";
}

TEST(AfMfDebugHook, ForwardsOnlyWithAHook) {
    auto d = make_mf();
    entries().clear();
    MF_SetState(d.get(), 1);
    af_MF_RunInput in{};
    in.mode = 6;
    in.crop = {1, 2, 3, 4};
    in.th_h0 = 9;
    af_MF_ScanResult r{};
    runMF(d.get(), &in, &r);
    ASSERT_EQ(entries().size(), 22u);
    EXPECT_EQ(entries()[3].id, 92u);
    EXPECT_EQ(entries()[3].value, 9u);
    EXPECT_EQ(entries()[3].flag, 1u);
    EXPECT_EQ(entries()[6].id, 97u);
    EXPECT_EQ(entries()[6].value, 3u);
    EXPECT_EQ(AF_DbgHook_MF(25, 1, 2, 1), -1) << "no such device";
}

}  // namespace
