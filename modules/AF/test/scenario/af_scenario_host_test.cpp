// A camera's day through libcorvin's exports: the thirteen scenario families of the scenario runner
// (tools/camera/af_scenario.h) over four photographs, sharpest and start positions and lens lags
// of one and two frames. Each family prints its table (every run, then the median and the worst
// of each measure) and asserts the goals the library meets today; a goal it does not meet yet is
// printed as "not yet asserted" with what stops it. One family per test, so one process each.
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdint.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "af_scenario.h"
#include "af_tuning_edit.h"

using namespace cam3a_camera::af_scenario;

namespace {

// The runner's library, photographs and blurred layers: once per process.
struct World {
    Library lib;
    Photos photos;
    LayerCache cache;
    bool ok = false;
    std::string why;
    World() {
        ok = lib.load(CAM3A_LIB_corvin, &why) && photos.load(CAM3A_CAMERA_DIR, &why);
    }
};
World& world() {
    static World w;
    return w;
}

#ifdef CAM3A_SCENARIO_SUBSET
// The sanitizer and emulated builds run a subset: one photograph, one lag.
constexpr bool kSubset = true;
#else
constexpr bool kSubset = false;
#endif

std::vector<int32_t> photos() { return kSubset ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 1, 2, 3}; }
std::vector<int32_t> lags() { return kSubset ? std::vector<int32_t>{1} : std::vector<int32_t>{1, 2}; }

// The night row's full table (four photographs) runs on request only (AfScenario.DISABLED_NightFull):
// CI runs the camera and brick photographs.
bool g_night_full = false;

// The runs of a family.
std::vector<Setup> plan(Family f) {
    std::vector<Setup> runs;
    uint64_t seed = 1;
    for (int32_t photo : photos()) {
        for (int32_t lag : lags()) {
            Setup s;
            s.family = f;
            s.photo = photo;
            s.lag = lag;
            s.seed = seed++;
            switch (f) {
                case Family::Single:
                case Family::Exposure:
                    for (int32_t sharpest : {400, 640})
                        for (int32_t start : {250, 800}) {
                            s.sharpest = sharpest;
                            s.start = start;
                            // A lens two frames late takes three frames a search step: 5 more
                            // frames let the final move of the longest travel arrive.
                            s.frames = lag >= 2 ? 50 : 45;
                            if (f == Family::Exposure) s.exposure_frame = 6;
                            runs.push_back(s);
                            if (kSubset) break;
                        }
                    break;
                case Family::TouchPd:
                    s.mode = Mode::Touch;
                    s.pd = true;
                    // As single AF: a lens two frames late takes three frames a search step.
                    s.frames = lag >= 2 ? 50 : 45;
                    for (int32_t conf : {90, 50, 0})
                        for (int32_t sharpest : {400, 640}) {
                            s.pd_conf = conf;
                            s.pd_noise = conf >= 80 ? 4.0 : 20.0;
                            s.sharpest = sharpest;
                            s.start = 250;
                            runs.push_back(s);
                        }
                    break;
                case Family::CafStill:
                    s.mode = Mode::Continuous;
                    s.frames = 360;
                    for (bool pd : {false, true}) {
                        s.pd = pd;
                        s.pd_conf = pd ? 90 : 0;
                        s.pd_noise = 4.0;
                        // Without PD the first search comes from the change against a first
                        // frame without statistics, as a stream starts ahead of its AFO.
                        s.stats_late = !pd;
                        runs.push_back(s);
                    }
                    break;
                case Family::CafWeakPd:
                    // Continuous AF from a stream's start (its first frame without statistics, as
                    // the demo host runs it) on PD of mid confidence: 30, the weak threshold, and
                    // 50, each with the lists' jitter of the demo host (4 DAC) and of the touch
                    // row's weak PD (20 DAC); the subset builds run the wider jitter alone.
                    s.mode = Mode::Continuous;
                    s.frames = 360;
                    s.pd = true;
                    s.stats_late = true;
                    for (int32_t conf : {30, 50})
                        for (double noise : kSubset ? std::vector<double>{20.0} : std::vector<double>{4.0, 20.0}) {
                            s.pd_conf = conf;
                            s.pd_noise = noise;
                            runs.push_back(s);
                        }
                    break;
                case Family::DepthStep:
                    s.mode = Mode::Continuous;
                    s.frames = 150;
                    s.step_frame = 80;
                    // Contrast alone, strong PD, and PD lists without confidence.
                    for (int32_t conf : {-1, 90, 0}) {
                        s.pd = conf >= 0;
                        s.pd_conf = conf > 0 ? conf : 0;
                        s.pd_noise = 4.0;
                        s.sharpest = 380;
                        s.start = 380;
                        s.step_to = 620;
                        runs.push_back(s);
                    }
                    break;
                case Family::Passing:
                    s.mode = Mode::Continuous;
                    s.frames = 150;
                    s.pass_frame = 70;
                    s.start = s.sharpest = 480;
                    for (bool pd : {false, true}) {
                        s.pd = pd;
                        s.pd_conf = pd ? 90 : 0;
                        s.pd_noise = 4.0;
                        runs.push_back(s);
                    }
                    break;
                case Family::LowLight:
                    s.frames = 45;
                    for (double lux : {20.0, 5.0})
                        for (int32_t sharpest : {400, 640})
                            for (uint64_t k = 0; k < (kSubset ? 1u : 2u); ++k) {
                                s.lux = lux;
                                s.sharpest = sharpest;
                                s.seed = seed++;
                                runs.push_back(s);
                            }
                    break;
                case Family::Night:
                    if (!g_night_full && photo > 1) break;
                    s.night = true;
                    s.lux = 20.0;
                    for (Mode mode : {Mode::Single, Mode::Continuous}) {
                        s.mode = mode;
                        // Continuous AF starts as a stream does, ahead of its statistics.
                        s.stats_late = mode == Mode::Continuous;
                        // A lens two frames late takes three frames a walk step: the walk from
                        // 250 to lamps at 640 comes to rest after 51 frames.
                        s.frames = mode == Mode::Continuous || lag >= 2 ? 60 : 45;
                        for (int32_t sharpest : {400, 640})
                            for (int32_t start : {250, 800}) {
                                s.sharpest = sharpest;
                                s.start = start;
                                runs.push_back(s);
                            }
                    }
                    break;
                case Family::Face:
                    s.mode = Mode::Continuous;
                    s.face = true;
                    s.frames = 120;
                    s.sharpest = 300;
                    s.face_sharpest = 600;
                    runs.push_back(s);
                    break;
                case Family::Ends:
                    // Subjects at the ends of the calibrated travel (200..800): single AF from the
                    // demo host's start, continuous AF from a stream's start (its first frame's
                    // statistics empty), as the demo host runs them.
                    for (Mode mode : {Mode::Single, Mode::Continuous}) {
                        s.mode = mode;
                        s.stats_late = mode == Mode::Continuous;
                        // From 300 a search to the macro end takes up to 63 frames with the lens two
                        // frames late.
                        s.frames = 90;
                        for (int32_t sharpest : {200, 210, 220, 780, 790, 800}) {
                            s.sharpest = sharpest;
                            runs.push_back(s);
                        }
                    }
                    break;
                case Family::FullScan:
                    // A full scan (AF mode 8 and a trigger) over the range the host sends, the
                    // actuator's travel 0..1023 in steps of 31 (a step that divides it), the
                    // sharpest position at the range's first sample, its last, the calibrated
                    // ends and the middle.
                    // The scan's 34 positions take three frames each with the lens a frame late,
                    // four two frames late, and the move back to a peak at the start up to 18.
                    s.mode = Mode::FullScan;
                    s.frames = lag >= 2 ? 180 : 140;
                    for (int32_t sharpest : {0, 200, 520, 800, 1023}) {
                        s.sharpest = sharpest;
                        runs.push_back(s);
                    }
                    // On a range of 200..800, a step that divides it (15, 20) and one that does
                    // not (16, the demo's step before), the sharpest position at the range's
                    // first sample and near and at its end: camera photograph, a lens a frame
                    // late.
                    if (photo != 0 || lag != 1) break;
                    s.lens_min = 200;
                    s.lens_max = 800;
                    s.frames = 160;  // up to 41 positions
                    for (int32_t step : {15, 16, 20})
                        for (int32_t sharpest : {200, 780, 800}) {
                            s.scan_step = step;
                            s.sharpest = sharpest;
                            runs.push_back(s);
                        }
                    break;
                case Family::Flat:
                    if (photo != 0) break;
                    s.flat = true;
                    // A scene without a peak is searched over the whole focus table and back: from
                    // 800, down to the infinity end and up to the macro end takes up to 110 frames
                    // with the lens two frames late.
                    s.frames = 120;
                    for (int32_t start : {250, 800}) {
                        s.start = start;
                        runs.push_back(s);
                    }
                    break;
            }
        }
    }
    return runs;
}

std::string variant(const Setup& s) {
    char b[96] = "";
    switch (s.family) {
        case Family::TouchPd: snprintf(b, sizeof b, "PD conf %d", s.pd_conf); break;
        case Family::CafWeakPd: snprintf(b, sizeof b, "PD %d +-%.0f", s.pd_conf, s.pd_noise); break;
        case Family::CafStill:
        case Family::DepthStep:
        case Family::Passing:
            if (s.pd) snprintf(b, sizeof b, "PD conf %d", s.pd_conf);
            else snprintf(b, sizeof b, "contrast");
            break;
        case Family::LowLight: snprintf(b, sizeof b, "%.0f lux", s.lux); break;
        case Family::Night:
        case Family::Ends: snprintf(b, sizeof b, "%s", s.mode == Mode::Continuous ? "continuous" : "single"); break;
        case Family::FullScan: snprintf(b, sizeof b, "%d..%d /%d", s.lens_min, s.lens_max, s.scan_step); break;
        default: break;
    }
    return b;
}

// One family's runs, measured and printed; `after` (when set) sees each run as it ends.
std::vector<ScenarioRun> run_family(Family f, const std::function<void(const ScenarioRun&)>& after = nullptr) {
    World& w = world();
    EXPECT_TRUE(w.ok) << w.why;
    std::vector<ScenarioRun> runs;
    if (!w.ok) return runs;
    printf("\n== %s ==\n", family_name(f));
    printf("%-7s %5s %5s %3s %-11s | %6s %7s %4s %5s %6s %4s %5s %5s\n", "photo", "sharp", "start", "lag", "variant", "frames",
           "sharp%", "rev", "re-s", "travel", "ok", "final", "extra");
    for (const Setup& s : plan(f)) {
        ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
        measure(r);
        const Measures& m = r.m;
        double extra = 0.0;
        if (f == Family::Passing) extra = m.away_after;
        if (f == Family::Face) extra = m.face_ok;
        if (f == Family::Flat) extra = m.hyperfocal;
        if (f == Family::TouchPd) extra = m.lens_frames;
        printf("%-7s %5d %5d %3d %-11s | %6d %7.1f %4d %5d %6d %4s %5d %5.0f\n", photo_name(s.photo), s.step_to >= 0 ? s.step_to : s.sharpest,
               s.start, s.lag, variant(s).c_str(), m.frames_to_end, m.sharpness, m.reversals, m.researches, m.travel,
               m.success ? "yes" : "no", m.final_pos, extra);
        if (after) after(r);
        runs.push_back(std::move(r));
    }
    return runs;
}

// Median and worst of a measure over runs (worst: the largest when `high_bad`).
template <typename Get>
void summary(const char* name, const std::vector<ScenarioRun>& runs, Get get, bool high_bad) {
    std::vector<double> v;
    for (const ScenarioRun& r : runs) v.push_back(get(r));
    if (v.empty()) return;
    // A run that never got there (-1 frames) is the worst of all.
    if (high_bad)
        for (double& x : v)
            if (x < 0.0) x = 1e9;
    std::sort(v.begin(), v.end());
    auto show = [](double x) { return x >= 1e9 ? std::string("   never") : std::to_string(x).substr(0, std::to_string(x).find('.') + 2); };
    printf("  %-22s median %8s  worst %8s\n", name, show(v[v.size() / 2]).c_str(), show(high_bad ? v.back() : v.front()).c_str());
}

void summaries(const std::vector<ScenarioRun>& runs) {
    summary("frames to end of move", runs, [](const ScenarioRun& r) { return r.m.frames_to_end; }, true);
    summary("sharpness %", runs, [](const ScenarioRun& r) { return r.m.sharpness; }, false);
    summary("reversals", runs, [](const ScenarioRun& r) { return r.m.reversals; }, true);
    summary("re-searches (still)", runs, [](const ScenarioRun& r) { return r.m.researches; }, true);
    summary("travel (still, DAC)", runs, [](const ScenarioRun& r) { return r.m.travel; }, true);
    summary("success (1 yes)", runs, [](const ScenarioRun& r) { return r.m.success ? 1 : 0; }, false);
}

double share(const std::vector<ScenarioRun>& runs, bool (*ok)(const ScenarioRun&)) {
    int32_t n = 0;
    for (const ScenarioRun& r : runs) n += ok(r) ? 1 : 0;
    return runs.empty() ? 0.0 : 100.0 * n / static_cast<double>(runs.size());
}

void not_yet(const char* goal, const char* what) { printf("  not yet asserted: %s -- %s\n", goal, what); }

std::vector<ScenarioRun> where(const std::vector<ScenarioRun>& runs, bool (*keep)(const ScenarioRun&)) {
    std::vector<ScenarioRun> out;
    for (const ScenarioRun& r : runs)
        if (keep(r)) out.push_back(r);
    return out;
}
bool lag1(const ScenarioRun& r) { return r.setup.lag == 1; }
bool lag2(const ScenarioRun& r) { return r.setup.lag == 2; }

// Single AF and touch without PD: sharpness >= 98 %, <= 33 frames, <= 2 reversals in every run.
void expect_contrast_goal(const std::vector<ScenarioRun>& runs, const char* what) {
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(what) + " " + photo_name(r.setup.photo) + " sharpest " + std::to_string(r.setup.sharpest) +
                               " from " + std::to_string(r.setup.start) + " lag " + std::to_string(r.setup.lag);
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_LE(r.m.frames_to_end, 33) << id;
        EXPECT_LE(r.m.reversals, 2) << id;
        EXPECT_TRUE(r.m.success) << id;
    }
}

// Output word 4 from the frame a search ends: the position the search found best, which is where
// it sends the lens (no convergence override in this tuning) and where the lens comes to rest.
void expect_best_reported(const std::vector<ScenarioRun>& runs) {
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " sharpest " + std::to_string(r.setup.sharpest) +
                               " from " + std::to_string(r.setup.start) + " lag " + std::to_string(r.setup.lag);
        size_t end = 0;
        while (end < r.frames.size() && r.frames[end].done == 0) ++end;
        ASSERT_LT(end, r.frames.size()) << id;
        const FrameRecord& at = r.frames[end];
        EXPECT_NE(at.best, 0) << id;
        EXPECT_EQ(at.best, at.command) << id;
        EXPECT_EQ(r.frames.back().best, at.best) << id;
        EXPECT_EQ(r.m.final_pos, at.best) << id;
    }
}

bool contrast_goal_holds(const std::vector<ScenarioRun>& runs) {
    for (const ScenarioRun& r : runs)
        if (r.m.sharpness < 98.0 || r.m.frames_to_end > 33 || r.m.reversals > 2) return false;
    return true;
}

}  // namespace

// The goal holds with a lens one frame late. Two frames late a search step's command shows in the
// lens three frames later (the search steps on from where each frame shows the lens), so the runs
// take up to 47 frames, but they end as sharp, with as few reversals.
TEST(AfScenario, Single) {
    const std::vector<ScenarioRun> runs = run_family(Family::Single);
    summaries(runs);
    printf("  asserted: lens 1 frame late: sharpness >= 98 %%, <= 33 frames, <= 2 reversals, success\n");
    expect_contrast_goal(where(runs, lag1), "single");
    printf("  asserted: output word 4 from the search's end is the position the search sent the lens to\n");
    expect_best_reported(where(runs, lag1));
    printf("  asserted: lens 2 frames late: sharpness >= 98 %%, <= 3 reversals, success\n");
    for (const ScenarioRun& r : where(runs, lag2)) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " sharpest " + std::to_string(r.setup.sharpest) +
                               " from " + std::to_string(r.setup.start);
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_LE(r.m.reversals, 3) << id;
        EXPECT_TRUE(r.m.success) << id;
    }
    if (!contrast_goal_holds(where(runs, lag2)))
        not_yet("lens 2 frames late: <= 33 frames", "a search step's command shows in the lens three frames later");
}

TEST(AfScenario, TouchPd) {
    const std::vector<ScenarioRun> runs = run_family(Family::TouchPd);
    summaries(runs);
    printf("  asserted: touch without PD (confidence 0), lens 1 frame late: the single-AF goal\n");
    expect_contrast_goal(where(where(runs, lag1), [](const ScenarioRun& r) { return r.setup.pd_conf == 0; }), "touch, no PD");
    // Strong PD: the hybrid move by the PD target.
    bool strong_ok = true;
    for (const ScenarioRun& r : where(runs, [](const ScenarioRun& r) { return r.setup.pd_conf >= 80; })) {
        strong_ok = strong_ok && r.m.sharpness >= 98.0 && r.m.frames_to_end <= r.m.lens_frames + 3;
        EXPECT_GE(r.m.sharpness, 98.0) << photo_name(r.setup.photo) << " " << r.setup.sharpest << " lag " << r.setup.lag;
    }
    printf("  asserted: strong PD: sharpness >= 98 %%\n");
    // Weak PD: the hybrid moves toward the target and a contrast fine search around it settles.
    auto weak = [](const ScenarioRun& r) { return r.setup.pd_conf > 0 && r.setup.pd_conf < 80; };
    // The host reports a late lens not ready until it arrives: the output holds the last command
    // and the fine search takes no step from a stale position.
    for (const ScenarioRun& r : where(runs, weak)) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " " + std::to_string(r.setup.sharpest) + " lag " +
                               std::to_string(r.setup.lag);
        EXPECT_TRUE(r.m.success) << id;
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_LE(r.m.reversals, 3) << id;
    }
    printf("  asserted: weak PD (confidence 50), lens 1 and 2 frames late: success, sharpness >= 98 %%, <= 3 reversals\n");
    if (!strong_ok)
        not_yet("strong PD: frames <= lens travel frames + 3 (extra column)",
                "the hybrid move waits two frames for the trigger and settles by the fine search after it arrives");
    const std::vector<ScenarioRun> none_lag2 = where(where(runs, lag2), [](const ScenarioRun& r) { return r.setup.pd_conf == 0; });
    printf("  asserted: touch without PD, lens 2 frames late: sharpness >= 98 %%, <= 3 reversals, success\n");
    for (const ScenarioRun& r : none_lag2) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " sharpest " + std::to_string(r.setup.sharpest);
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_LE(r.m.reversals, 3) << id;
        EXPECT_TRUE(r.m.success) << id;
    }
    if (!contrast_goal_holds(none_lag2))
        not_yet("touch without PD, lens 2 frames late: <= 33 frames", "as single AF: a search step's command shows in the lens three frames later");
}

// Touch AF on confident PD, the lens one and two frames late: the hybrid move's last correction
// (a code or a few, sent as the move stops) is still on its way for a frame or two when the move
// has its result. No frame says done before the lens has arrived: a done frame has no search
// running, the lens where it was sent, there on the next frame too, and the result the library
// reports (output word 4) is that position, where the lens rests.
TEST(AfScenario, TouchDoneOnlyOnceTheLastCorrectionHasArrived) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    int32_t runs = 0, corrected = 0;
    for (int32_t photo : photos()) {
        for (int32_t lag : {1, 2}) {
            for (int32_t sharpest : {400, 520, 640, 700}) {
                for (int32_t start : {300, 800}) {
                    // The PD library's targets spread by a few codes, as a real one's do (the demo
                    // host's touch run: its noise, its seed).
                    for (double noise : {4.0}) {
                        cam3a_camera::af_scenario::Setup s;
                        s.family = Family::TouchPd;
                        s.mode = Mode::Touch;
                        s.pd = true;
                        s.pd_conf = 90;
                        s.pd_noise = noise;
                        s.photo = photo;
                        s.lag = lag;
                        s.sharpest = sharpest;
                        s.start = start;
                        s.frames = 40;
                        const ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
                        const std::string id = std::string(photo_name(photo)) + " sharpest " + std::to_string(sharpest) +
                                               " from " + std::to_string(start) + " PD +-" +
                                               std::to_string(static_cast<int>(noise)) + " lag " + std::to_string(lag);
                        ++runs;
                        const std::vector<FrameRecord>& f = r.frames;
                        ASSERT_FALSE(f.empty()) << id;
                        EXPECT_EQ(f.back().done, 1) << id;
                        bool late = false;
                        for (size_t k = 0; k < f.size(); ++k) {
                            // A command a few codes from the last one: the move's last correction.
                            if (k > 0 && f[k].command != f[k - 1].command && std::abs(f[k].command - f[k - 1].command) <= 5)
                                late = true;
                            if (f[k].done != 1) continue;
                            const bool rests = k + 1 == f.size() || f[k + 1].lens == f[k].lens;
                            EXPECT_TRUE(f[k].search == 0 && f[k].command == f[k].lens && rests && f[k].best == f[k].lens)
                                << id << ": frame " << k << " done with word 120 at " << f[k].search << ", the lens at "
                                << f[k].lens << " sent to " << f[k].command << ", next frame at "
                                << (k + 1 < f.size() ? f[k + 1].lens : f[k].lens) << ", result " << f[k].best;
                        }
                        corrected += late ? 1 : 0;
                    }
                }
            }
        }
    }
    printf("  asserted: %d touch runs, %d with a last correction of 5 codes or less: done only with the lens at rest "
           "where it was sent, output word 4 there\n",
           runs, corrected);
}

TEST(AfScenario, CafStill) {
    const std::vector<ScenarioRun> runs = run_family(Family::CafStill);
    summaries(runs);
    printf("  asserted: with PD, and without PD on a stream that starts ahead of its statistics: converged (>= 98 %%), "
           "then no re-search and <= 2 codes of travel over 300 still frames\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        EXPECT_GE(r.m.frames_to_end, 0) << id;
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_EQ(r.m.researches, 0) << id;
        EXPECT_LE(r.m.travel, 2) << id;
    }
    printf("  note: without PD, a host whose first frame already carries statistics gets no first search: the first "
           "Monitor frame takes its window FVs as the reference, and a still scene never differs from it\n");
}

// Mid-confidence PD moves the lens half the way a frame toward its target and stops short of it
// by up to the convergence threshold; once the scene reads still, a PD fine search checks the
// target by contrast and ends at its sharpest.
TEST(AfScenario, CafWeakPd) {
    const std::vector<ScenarioRun> runs = run_family(Family::CafWeakPd);
    summaries(runs);
    printf("  asserted: a PD fine search, converged at >= 98 %%, success, <= 3 reversals from the stream's start; then no "
           "re-search and <= 2 codes of travel over 300 still frames\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        int32_t fine_frames = 0;
        for (const FrameRecord& f : r.frames) fine_frames += f.state == 11 ? 1 : 0;
        EXPECT_GT(fine_frames, 0) << id;
        EXPECT_GE(r.m.frames_to_end, 0) << id;
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_TRUE(r.m.success) << id;
        EXPECT_LE(r.m.reversals, 3) << id;
        EXPECT_EQ(r.m.researches, 0) << id;
        EXPECT_LE(r.m.travel, 2) << id;
    }
    printf("  note: a stream whose first frame already carries statistics gets no first search on such PD: the PD "
           "detector counts a change only above its change confidence (50), and the FV detector's first reference is "
           "the scene itself\n");
}

TEST(AfScenario, DepthStep) {
    const std::vector<ScenarioRun> runs = run_family(Family::DepthStep);
    summaries(runs);
    printf("  asserted: strong PD: the PD detector's change, a PD move, >= 98 %% within 15 frames of the step (lens 1 "
           "and 2 frames late)\n");
    printf("  asserted: PD without confidence: no PD move, a contrast search refocuses (>= 98 %%)\n");
    printf("  asserted: contrast alone: >= 98 %% within 40 frames\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        const int32_t step = r.setup.step_frame;
        int32_t first = -1;  // the first frame of a search after the step
        bool pd_change = false, pd_move = false, contrast = false;
        for (const FrameRecord& f : r.frames) {
            if (f.frame < step) continue;
            if (first < 0 && f.search != 0) first = f.frame;
            if (first < 0 || f.frame <= first) pd_change = pd_change || f.pd_change != 0;
            pd_move = pd_move || f.search == 1;
            contrast = contrast || f.search == 3;
        }
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_GE(r.m.frames_to_end, 0) << id;
        if (r.setup.pd && r.setup.pd_conf > 0) {
            EXPECT_LE(r.m.frames_to_end, 15) << id;
            EXPECT_TRUE(pd_change) << id;
            ASSERT_GE(first, 0) << id;
            EXPECT_EQ(r.frames[static_cast<size_t>(first)].search, 1) << id;
            EXPECT_FALSE(contrast) << id;
        } else {
            EXPECT_FALSE(pd_move) << id;
            EXPECT_TRUE(contrast) << id;
            if (!r.setup.pd) {
                EXPECT_LE(r.m.frames_to_end, 40) << id;
            }
        }
    }
}

TEST(AfScenario, Passing) {
    const std::vector<ScenarioRun> runs = run_family(Family::Passing);
    summaries(runs);
    printf("  asserted: back on the scene (>= 98 %%) within 20 frames after the object left (extra column)\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        EXPECT_LE(r.m.away_after, 20) << id;
        EXPECT_GE(r.m.sharpness, 98.0) << id;
    }
}

TEST(AfScenario, LowLight) {
    const std::vector<ScenarioRun> runs = run_family(Family::LowLight);
    summaries(runs);
    for (double lux : {20.0, 5.0}) {
        std::vector<ScenarioRun> at;
        for (const ScenarioRun& r : runs)
            if (r.setup.lux == lux) at.push_back(r);
        const double good = share(at, [](const ScenarioRun& r) { return r.m.sharpness >= 92.0; });
        printf("  %.0f lux: %.0f %% of runs at sharpness >= 92 %% (asserted >= %d %%)\n", lux, good, lux > 10.0 ? 95 : 90);
        EXPECT_GE(good, lux > 10.0 ? 95.0 : 90.0) << lux << " lux";
    }
}

namespace {

// Night lamps, single AF and continuous AF (started as a stream starts, its first frame's
// statistics empty), from starts on both sides of the lamps' focus: how many runs walk the table
// on point light and how many end at >= 92 %.
void night_table() {
    // Runs whose search walked the table on point light (a move, a direction change or a stop).
    static bool walked_now = false;
    walked_now = false;
    int32_t walked = 0;
    log_watch().forward = [](const char* line) {
        if (strncmp(line, "[PLF Mov]", 9) == 0 || strncmp(line, "[PLF DIRCHG", 11) == 0 || strncmp(line, "[PLF Stop", 9) == 0 ||
            strncmp(line, "[PLF 1st", 8) == 0 || strncmp(line, "[PLF 2nd", 8) == 0)
            walked_now = true;
        return 0;
    };
    const std::vector<ScenarioRun> runs = run_family(Family::Night, [&walked](const ScenarioRun&) {
        walked += walked_now ? 1 : 0;
        walked_now = false;
    });
    log_watch().forward = nullptr;
    summaries(runs);
    printf("  %d of %zu runs walked the table on point light\n", walked, runs.size());
    printf("  asserted: >= 95 %% of runs at sharpness >= 92 %% in single and in continuous AF, every run at rest\n");
    for (Mode mode : {Mode::Single, Mode::Continuous}) {
        std::vector<ScenarioRun> in_mode;
        int32_t farthest = 0;
        for (const ScenarioRun& r : runs) {
            if (r.setup.mode != mode) continue;
            in_mode.push_back(r);
            farthest = std::max(farthest, std::abs(r.m.final_pos - r.setup.sharpest));
        }
        const double good = share(in_mode, [](const ScenarioRun& r) { return r.m.sharpness >= 92.0; });
        const double near = share(in_mode, [](const ScenarioRun& r) { return std::abs(r.m.final_pos - r.setup.sharpest) <= 4; });
        const char* name = mode == Mode::Single ? "single" : "continuous";
        printf("  %s AF: %.0f %% of runs at sharpness >= 92 %%, %.0f %% within 4 codes of the lamps' focus, the farthest "
               "%d codes from it\n",
               name, good, near, farthest);
        EXPECT_GE(good, 95.0) << name;
    }
    for (const ScenarioRun& r : runs) EXPECT_GE(r.m.frames_to_end, 0) << photo_name(r.setup.photo) << " " << variant(r.setup);
}

}  // namespace

TEST(AfScenario, Night) { night_table(); }

// The full night table, four photographs: run with --gtest_also_run_disabled_tests.
TEST(AfScenario, DISABLED_NightFull) {
    g_night_full = true;
    night_table();
    g_night_full = false;
}

TEST(AfScenario, Face) {
    const std::vector<ScenarioRun> runs = run_family(Family::Face);
    summaries(runs);
    for (const ScenarioRun& r : runs) printf("  %s lag %d: face sharp (>= 95 %%) in %.0f %% of frames\n", photo_name(r.setup.photo), r.setup.lag, r.m.face_ok);
    // The face that appears takes the focus region and starts one search; moving across the
    // frame at the same distance (same size) it starts no other.
    for (const ScenarioRun& r : runs) {
        bool face_roi = false;
        for (const FrameRecord& f : r.frames) face_roi = face_roi || f.roi == 3;
        EXPECT_TRUE(face_roi) << photo_name(r.setup.photo) << " lag " << r.setup.lag;
        EXPECT_EQ(searches_started(r.frames, 0, static_cast<int32_t>(r.frames.size())) + (r.frames.empty() ? 0 : r.frames[0].search != 0), 1)
            << photo_name(r.setup.photo) << " lag " << r.setup.lag;
    }
    bool ok = true;
    for (const ScenarioRun& r : runs) ok = ok && r.m.face_ok >= 95.0;
    if (!ok)
        not_yet("face window >= 95 % sharp in >= 95 % of frames after the first convergence",
                "the face takes the focus region (roi 3) and starts a contrast search, but that search climbs the spot "
                "window, which for the face region is the statistics region's size centred in the frame; the library "
                "moves the statistics region (af_HwConfig) onto the face only in its PD tracking state, and this camera "
                "renders its AFO grid over the whole frame whatever region af_HwConfig asks for, so the search sees "
                "mostly background");
}

TEST(AfScenario, Exposure) {
    const std::vector<ScenarioRun> runs = run_family(Family::Exposure);
    summaries(runs);
    // The search waits for the lens (the host reports it not ready until it arrives), so it samples
    // the same positions whatever the lens's lag: a lens two frames late ends where one a frame
    // late does.
    printf("  asserted: lens 2 frames late: the search ends within 4 DAC of where it ends for a lens 1 frame late\n");
    const std::vector<ScenarioRun> one = where(runs, lag1), two = where(runs, lag2);
    for (const ScenarioRun& r : two)
        for (const ScenarioRun& q : one)
            if (q.setup.photo == r.setup.photo && q.setup.sharpest == r.setup.sharpest && q.setup.start == r.setup.start) {
                EXPECT_LE(std::abs(r.m.final_pos - q.m.final_pos), 4) << photo_name(r.setup.photo) << " " << r.setup.sharpest
                                                                       << " from " << r.setup.start;
            }
    const double sharp = share(runs, [](const ScenarioRun& r) { return r.m.sharpness >= 98.0; });
    if (sharp < 100.0) {
        char what[64];
        snprintf(what, sizeof what, "%.0f %% of runs", sharp);
        not_yet("the search still ends at >= 98 % (lens 1 and 2 frames late)",
                (std::string(what) + " do: the search takes one FV per lens position, and the doubled FVs after the "
                                     "step read as a rise toward the side it went first (a lens that arrives within "
                                     "the frame ends the same)")
                    .c_str());
    }
}

// Subjects at the ends of the calibrated travel (200..800): the module's focus table reaches a
// table step beyond infinity and macro, so that the search's boundary zones, where a peak fails
// the search, lie beyond the calibrated ends and a subject at either end is one a search ends on.
TEST(AfScenario, Ends) {
    const std::vector<ScenarioRun> runs = run_family(Family::Ends);
    summaries(runs);
    printf("  asserted: single AF and continuous AF (from a stream's start), sharpest 200, 210, 220, 780, 790 and 800: "
           "converged at sharpness >= 98 %%, success\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " sharpest " + std::to_string(r.setup.sharpest) +
                               " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        EXPECT_GE(r.m.frames_to_end, 0) << id;
        EXPECT_GE(r.m.sharpness, 98.0) << id;
        EXPECT_TRUE(r.m.success) << id;
    }
}

// A full scan over the range the host sends: the lens ends at the sharpest position wherever it
// lies in the range. A step that does not divide the range never samples the range's end.
TEST(AfScenario, FullScan) {
    const std::vector<ScenarioRun> runs = run_family(Family::FullScan);
    summaries(runs);
    printf("  asserted: over the actuator's travel 0..1023 in steps of 31, and over 200..800 in steps of 15 and 20 "
           "(steps that divide the range): sharpness >= 98 %%, success\n");
    printf("  asserted: over 200..800 in steps of 16 (a step that does not divide 600) the scan never samples 800\n");
    for (const ScenarioRun& r : runs) {
        const std::string id = std::string(photo_name(r.setup.photo)) + " sharpest " + std::to_string(r.setup.sharpest) +
                               " lag " + std::to_string(r.setup.lag) + " " + variant(r.setup);
        const int32_t range = r.setup.lens_max - r.setup.lens_min;
        if (range % r.setup.scan_step == 0) {
            EXPECT_GE(r.m.sharpness, 98.0) << id;
            EXPECT_TRUE(r.m.success) << id;
        } else {
            for (const FrameRecord& f : r.frames) EXPECT_NE(f.lens, r.setup.lens_max) << id << " frame " << f.frame;
        }
    }
}

TEST(AfScenario, Flat) {
    const std::vector<ScenarioRun> runs = run_family(Family::Flat);
    summaries(runs);
    printf("  asserted: a run that does not report success rests at the hyperfocal position\n");
    int32_t successes = 0;
    for (const ScenarioRun& r : runs) {
        successes += r.m.success ? 1 : 0;
        if (!r.m.success) {
            EXPECT_EQ(r.m.final_pos, r.m.hyperfocal) << r.setup.start << " lag " << r.setup.lag;
        }
    }
    if (successes > 0)
        not_yet("never success",
                (std::to_string(successes) + " of " + std::to_string(runs.size()) +
                 " runs report success: over the whole scan the shot noise's FV swing passes the search's sharp ratio "
                 "somewhere (the same with a lens that arrives within the frame)")
                    .c_str());
}
namespace {

// The debug entries of device 0 as the host reads them (AF_GET_DGB_INFO), id and value.
struct DebugEntry {
    uint32_t tag, value;
};
std::vector<DebugEntry> debug_entries(Library& lib) {
    std::vector<DebugEntry> out(2048);
    af_ProcessItem item = {0, 0, out.data(), static_cast<int32_t>(out.size() * sizeof(DebugEntry)), 0};
    af_ProcessParam param = {1, 0, &item};
    lib.process(kDevice, AF_GET_DGB_INFO, &param, sizeof param);
    return out;
}

// The last value under `id` (no follow bit), or -1.
int64_t last_value(const std::vector<DebugEntry>& list, uint32_t id) {
    int64_t v = -1;
    for (const DebugEntry& e : list)
        if (e.tag == (0x2000000u | id)) v = e.value;
    return v;
}

// A block rectangle as the statistics record packs it: x0, y0, x1, y1 bytes from the lowest.
int64_t packed(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) { return x0 | y0 << 8 | x1 << 16 | y1 << 24; }

// Initialises the device with the scenario camera's tuning, `tune` adding to the block, and the
// focus area in the middle of the sensor.
void init_with_tuning(Library& lib, const std::function<void(af_NvramData*)>& tune) {
    uint32_t out_size = 0;
    lib.init(kDevice, nullptr, 0, nullptr, &out_size);
    af_InitInput record = cam3a_camera::af_lens::focus_init_record();
    record.focus_area = kFocusArea;
    af_NvramData block = {};
    scenario_tuning(cam3a_camera::af_scenario::Setup{}, &block);
    tune(&block);
    cam3a_camera::af_lens::init_focus(lib.process, kDevice, record, block);
}

// The statistics of a textured uniform scene: every block alike.
std::vector<uint8_t> uniform_afo() {
    cam3a_camera::af_lens::AfoLayout lay;
    cam3a_camera::af_lens::AfoValues v;
    v.v = v.h0 = v.h1 = v.h2 = 1000;
    v.g = v.r = v.b = 500;
    return cam3a_camera::af_lens::pack_afo(
        std::vector<cam3a_camera::af_lens::AfoValues>(static_cast<size_t>(lay.blk_num_x * lay.blk_num_y), v), lay);
}

// 30 frames of continuous AF on a textured uniform scene, the CAF ROI half the image each way,
// the host's zoom crop `crop_w` wide (0: none); `tune` adds to the tuning block (null: nothing).
// The debug entries of the last frame that held the statistics windows a search's end records
// (none: empty).
std::vector<DebugEntry> run_caf(Library& lib, int32_t crop_w, void (*tune)(af_NvramData* block)) {
    init_with_tuning(lib, [tune](af_NvramData* block) {
        cam3a_camera::edit_block<af_common_View>(block->common, [](af_common_View& v) {
            v.spot_roi_w = 50;
            v.spot_roi_h = 50;
        });
        // The FV change detector calls every frame whose FV has not risen a change (the reference
        // above 1 % of the current FV), so continuous AF searches again and again on this still scene.
        cam3a_camera::edit_block<af_scene1_View>(block->scene1, [](af_scene1_View& v) { v.fv_chg_drop = 1; });
        if (tune) tune(block);
    });
    cam3a_camera::af_lens::AfoCamera geometry;
    cam3a_camera::af_lens::AfoHostFrame host(lib.process, kDevice, geometry.config());
    host.in.focus_area = kFocusArea;
    if (crop_w > 0) host.in.zoom_crop = af_Rect{(kSensorW - crop_w) / 2, (kSensorH - crop_w * 3 / 4) / 2, crop_w, crop_w * 3 / 4};
    host.set_mode(2);
    std::vector<uint8_t> afo = uniform_afo();
    int32_t lens = 300;
    std::vector<DebugEntry> windows;
    for (int i = 0; i < 30; ++i) {
        host.frame(lens, afo);
        lens = host.out.focus_pos;
        std::vector<DebugEntry> list = debug_entries(lib);
        if (last_value(list, 118) >= 0) windows = std::move(list);
    }
    lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
    return windows;
}

// The continuous-AF search ROI sizes the library reports ("[Prepare] CAF ROI ...=w x h") over
// those frames.
std::vector<std::string> caf_search_rois(Library& lib, int32_t crop_w) {
    static std::vector<std::string>* lines = nullptr;
    std::vector<std::string> got;
    lines = &got;
    bool after_prepare = false;
    static bool* pending = nullptr;
    pending = &after_prepare;
    log_watch().forward = [](const char* line) {
        if (strstr(line, "[Prepare] CAF ROI")) *pending = true;
        if (*pending && line[0] == '=') {
            lines->push_back(line);
            *pending = false;
        }
        return 0;
    };
    run_caf(lib, crop_w, nullptr);
    log_watch().forward = nullptr;
    return got;
}

// The point-light lines ("[PL...", "[pl_...", "[PDAF_pl...", "[AFParam][PLAF]...") of those frames
// with point-light AF on (its CAF search ROI 25 x 25 percent), the library's log level `level`.
int32_t g_log_level = 1;
int level_prop(const char* name, char* value) {
    value[0] = '\0';
    if (strcmp(name, "vendor.debug.af.log.enable") == 0) snprintf(value, 16, "%d", g_log_level);
    return static_cast<int>(strlen(value));
}

std::vector<std::string> caf_point_light_lines(Library& lib, int32_t level) {
    static std::vector<std::string>* lines = nullptr;
    std::vector<std::string> got;
    lines = &got;
    log_watch().forward = [](const char* line) {
        if (strstr(line, "[PL") || strstr(line, "[pl_") || strstr(line, "[PDAF_pl") || strstr(line, "[AFParam][PLAF]"))
            lines->push_back(line);
        return 0;
    };
    g_log_level = level;
    ext_func_common functions = {watch_log, level_prop, nullptr, nullptr};
    lib.process(kDevice, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
    run_caf(lib, 0, [](af_NvramData* block) {
        cam3a_camera::edit_block<af_pl_View>(block->pl, [](af_pl_View& v) {
            v.pl_fs = 1;  // point-light AF on
            v.caf_roi_pct[0] = 25;
            v.caf_roi_pct[1] = 25;
        });
    });
    log_watch().forward = nullptr;
    functions = {watch_log, watch_prop, nullptr, nullptr};
    lib.process(kDevice, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
    return got;
}

}  // namespace

// A digital zoom of 2x (the host's crop half the sensor width) halves the continuous-AF search
// ROI each way; without a crop the search takes the CAF ROI as tuned.
TEST(AfScenarioZoom, DigitalZoomHalvesTheCafSearchRoi) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        int32_t crop_w;
        const char* want;
    } cases[] = {{0, "=50 x 50\n"}, {kSensorW, "=50 x 50\n"}, {kSensorW / 2, "=25 x 25\n"}};
    for (const Case& c : cases) {
        const std::vector<std::string> rois = caf_search_rois(w.lib, c.crop_w);
        ASSERT_FALSE(rois.empty()) << c.crop_w;
        for (const std::string& r : rois) EXPECT_EQ(r, c.want) << c.crop_w;
    }
}

// The same through the statistics windows the set-up writes (the debug ids a search's end
// records), with the hybrid on (its CAF window 37 x 38 % of the image) and, at this ISO, the
// extended CAF window 24 x 24 %: the search's spot is the frame times the search ROI over the CAF
// window. The statistics grid follows the zoom crop: under the 2x crop the same focus area
// (point-light window A, id 116) covers twice the blocks each way. So a search ROI that halves
// keeps its blocks (2..13 by 2..9 of 16 x 12; the spot, id 118, and point-light window B, id
// 117) and halves on the sensor; one that did not shrink would cover the whole cropped grid.
TEST(AfScenarioZoom, DigitalZoomHalvesTheSearchWindowOnTheSensor) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    const auto tune = [](af_NvramData* block) {
        cam3a_camera::af_lens::pd_hybrid_tuning(block);
        cam3a_camera::edit_block<af_coefs_View>(block->coefs, [](af_coefs_View& v) {
            v.caf_win_fv_ext_iso = 50;  // extended CAF window above ISO 50
            v.caf_win_fv_ext_w = 24;
            v.caf_win_fv_ext_h = 24;
        });
    };
    const std::vector<DebugEntry> full = run_caf(w.lib, 0, tune);
    const std::vector<DebugEntry> zoomed = run_caf(w.lib, kSensorW / 2, tune);
    EXPECT_EQ(last_value(full, 116), packed(6, 4, 9, 7));
    EXPECT_EQ(last_value(zoomed, 116), packed(4, 2, 11, 9));
    for (uint32_t id : {117u, 118u}) {
        EXPECT_EQ(last_value(full, id), packed(2, 2, 13, 9)) << id;
        EXPECT_EQ(last_value(zoomed, id), packed(2, 2, 13, 9)) << id;
    }
}

namespace {

// One frame of a touch search with the zoom-effect compensation: what the host got back and the
// compensation's lines of that frame.
struct ZoomFrame {
    int32_t state = 0;
    af_HandleOutput out{};
    af_HwConfig hw{};
    std::vector<std::string> lines;  // the library's log lines
};

// A touch AF on a textured uniform scene, the touch window in the middle of the sensor, with the
// zoom-effect compensation tuned on (1 % magnification over the table, 16 pixels of margin) or
// left off: 24 frames from the trigger.
std::vector<ZoomFrame> run_touch_zoom(Library& lib, bool compensate) {
    static std::vector<ZoomFrame>* frames = nullptr;
    std::vector<ZoomFrame> got;
    frames = &got;
    log_watch().forward = [](const char* line) {
        if (!frames->empty()) frames->back().lines.push_back(line);
        return 0;
    };
    init_with_tuning(lib, [compensate](af_NvramData* block) {
        if (!compensate) return;
        cam3a_camera::edit_block<af_ze_View>(block->ze, [](af_ze_View& v) {
            v.enable = 1;
            v.scale_ratio = 100;
            v.margin = 16;
        });
    });
    cam3a_camera::af_lens::AfoCamera geometry;
    cam3a_camera::af_lens::AfoHostFrame host(lib.process, kDevice, geometry.config());
    host.in.focus_area = kFocusArea;
    host.set_mode(1);
    std::vector<uint8_t> afo = uniform_afo();
    int32_t lens = 300;
    host.frame(lens, afo);
    host.in.state_word = 1;
    host.command(AF_TRIGGER);
    for (int i = 0; i < 24; ++i) {
        got.emplace_back();
        host.frame(lens, afo);
        lens = host.out.focus_pos;
        got.back().state = log_watch().state;
        got.back().out = host.out;
        got.back().hw = host.hw;
    }
    lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
    log_watch().forward = nullptr;
    return got;
}

}  // namespace

// The zoom-effect compensation moves the touch search's statistics window with the lens: each
// window it sets (its "LZEff Set" line) is the region the host is handed, the same size as the
// touch window and moved out from the image centre as the lens travels toward macro; the first
// step comes two frames later, as the prepare state sets the window and lets its statistics
// arrive. Off, the region stays the touch window. Each run prints a digest of its whole frame stream (outputs,
// hardware records, log lines without addresses), so two builds can be compared run for run.
TEST(AfScenarioZoom, ZoomEffectMovesTheTouchSearchWindow) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    int32_t first_move[2] = {-1, -1};
    for (bool compensate : {true, false}) {
        const std::vector<ZoomFrame> frames = run_touch_zoom(w.lib, compensate);
        uint64_t digest = 1469598103934665603ull;
        const auto mix = [&](const void* p, size_t n) {
            for (size_t i = 0; i < n; ++i) digest = (digest ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
        };
        std::vector<af_Rect> set;
        for (size_t n = 0; n < frames.size(); ++n) {
            const ZoomFrame& f = frames[n];
            mix(&f.out, sizeof f.out);
            mix(&f.hw, sizeof f.hw);
            for (const std::string& l : f.lines) {
                if (l.find("0x") == std::string::npos) mix(l.data(), l.size());
                af_Rect r{};
                if (sscanf(l.c_str(), "LZEff Set X:%d  Y:%d  W:%d  H:%d", &r.x, &r.y, &r.w, &r.h) != 4) continue;
                set.push_back(r);
                EXPECT_EQ(f.hw.apply, 1) << n;
                EXPECT_EQ(std::vector<int32_t>(f.hw.region, f.hw.region + 4), (std::vector<int32_t>{r.x, r.y, r.w, r.h})) << n;
            }
            if (first_move[compensate] < 0 && f.out.focus_pos != 300) first_move[compensate] = static_cast<int32_t>(n);
            if (!compensate) {
                EXPECT_EQ(std::vector<int32_t>(f.hw.region, f.hw.region + 4), (std::vector<int32_t>{1500, 1000, 1000, 1000})) << n;
            }
        }
        printf("zoom effect %s: frame stream digest %016llx\n", compensate ? "on" : "off",
               static_cast<unsigned long long>(digest));
        if (!compensate) {
            EXPECT_TRUE(set.empty());
            continue;
        }
        ASSERT_EQ(set.size(), 18u);
        for (const af_Rect& r : set) EXPECT_EQ(std::vector<int32_t>({r.w, r.h}), (std::vector<int32_t>{1000, 1000}));
        EXPECT_EQ(std::vector<int32_t>({set.front().x, set.front().y}), (std::vector<int32_t>{1502, 1002}));
        EXPECT_EQ(std::vector<int32_t>({set.back().x, set.back().y}), (std::vector<int32_t>{1506, 1006}));
    }
    EXPECT_EQ(first_move[1], first_move[0] + 2);
}

// Continuous AF judges night lamps in the window it searches with: every contrast-search step
// reads the point-light window of the CAF window, the point-light tuning's CAF search ROI over the
// CAF ROI: 2000 x 1500 in the middle of the 4000 x 3000 sensor, blocks 4..11 by 3..8 of the
// 16 x 12 grid (not the corner block).
TEST(AfScenarioPointLight, CafSearchReadsTheCafWindow) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    std::vector<std::string> steps;
    for (const std::string& line : caf_point_light_lines(w.lib, 1))
        if (line.find("[pl_stats]  pd_win=") == 0) steps.push_back(line);
    ASSERT_FALSE(steps.empty());
    for (const std::string& line : steps) {
        EXPECT_NE(line.find(" used Xs=4,Ys=3,Xnum="), std::string::npos) << line;
        EXPECT_NE(line.find(",Xe=11,Ye=8,"), std::string::npos) << line;
    }
}

// The point-light lines obey the AF log gate: none at level 0 (nor is any formatted: every
// formatted AF line reaches the host's logger), all of them from level 1 on.
TEST(AfScenarioPointLight, LinesFollowTheLogLevel) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        int32_t level;
        bool lines;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        const std::vector<std::string> got = caf_point_light_lines(w.lib, c.level);
        if (c.lines) {
            EXPECT_FALSE(got.empty()) << c.level;
        } else {
            EXPECT_TRUE(got.empty()) << c.level << ": " << ::testing::PrintToString(got);
        }
    }
}

namespace {

// The lens runs of the late-lens and prompt-lens tests, touch AF with phase detection from 250 to
// the camera photograph's sharpest 640 with PD of confidence 90: the hybrid moves in one step, or
// spread over four frames.
// Single AF by the contrast search alone, for the prompt lens.
// A strong PD target reached in one step or spread over frames, a weak one approached half the
// way a frame and confirmed by a fine search, and a contrast search.
enum class LensRun { OneStep, Spread, WeakPd, Contrast };
Setup lens_setup(LensRun kind, int32_t lag, int32_t speed) {
    Setup s;
    s.family = kind == LensRun::Contrast ? Family::Single : Family::TouchPd;
    s.mode = kind == LensRun::Contrast ? Mode::Single : Mode::Touch;
    s.pd = kind != LensRun::Contrast;
    s.pd_conf = kind == LensRun::WeakPd ? 50 : 90;
    s.pd_noise = kind == LensRun::WeakPd ? 20.0 : 4.0;
    s.spread = kind == LensRun::Spread ? 4 : 0;
    s.sharpest = 640;
    s.start = 250;
    s.lag = lag;
    s.speed = speed;
    s.frames = 40;
    return s;
}

// A run's frames as "command/state" pairs, one a frame.
std::string trace_of(const ScenarioRun& r) {
    std::string t;
    for (const FrameRecord& f : r.frames) t += std::to_string(f.command) + "/" + std::to_string(f.state) + " ";
    return t;
}

struct NightRun {
    int32_t walk_lines = 0;             // the table walk's moves, turns, stops and its result
    std::vector<std::string> windows;   // the windows the point-light statistics read
    std::vector<DebugEntry> at_end;     // the debug entries once the search's end recorded its windows
};

NightRun night_run(Mode mode) {
    World& w = world();
    static NightRun* run = nullptr;
    NightRun got;
    run = &got;
    log_watch().forward = [](const char* line) {
        if (strstr(line, "[PLF Mov]") || strstr(line, "[PLF DIRCHG") || strstr(line, "[PLF Stop") ||
            strstr(line, "[PLF] ret="))
            ++run->walk_lines;
        if (strncmp(line, "[pl_stats]  pd_win=", 19) == 0) run->windows.push_back(line);
        return 0;
    };
    Setup s;
    s.family = Family::Night;
    s.mode = mode;
    s.night = true;
    s.lux = 20.0;
    s.sharpest = 400;
    s.frames = mode == Mode::Continuous ? 40 : 30;
    // Continuous AF searches on a scene change; the lamps barely change the FV as they blur, so
    // the change test takes any frame without a rise as one.
    if (mode == Mode::Continuous) s.fv_chg_drop = 1;
    Library& lib = w.lib;
    run_scenario(lib, w.photos, w.cache, s, [&lib](const FrameRecord&) {
        if (!run->at_end.empty()) return;
        std::vector<DebugEntry> list = debug_entries(lib);
        if (last_value(list, 116) >= 0) run->at_end = std::move(list);
    });
    log_watch().forward = nullptr;
    return got;
}

}  // namespace

// A lens one or two frames late, 30, 80 or 200 DAC a frame, which the host reports not ready
// until it reaches the last command: the hybrid moves, in one step or spread over four frames,
// and the weak-PD fine search end sharp without hunting (the output holds the last command while
// the lens is on its way; a fine search that stepped from the stale positions meanwhile ended at
// 76 % on the slowest lens).
TEST(AfScenarioLens, LateLensDoesNotHunt) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    // The sanitizer and emulated builds: the slowest and the fastest lens two frames late.
    const std::vector<int32_t> speeds = kSubset ? std::vector<int32_t>{30, 200} : std::vector<int32_t>{30, 80, 200};
    for (LensRun kind : {LensRun::OneStep, LensRun::Spread, LensRun::WeakPd})
        for (int32_t lag : kSubset ? std::vector<int32_t>{2} : std::vector<int32_t>{1, 2})
            for (int32_t speed : speeds) {
                cam3a_camera::af_scenario::Setup s = lens_setup(kind, lag, speed);
                // A lens two frames late holds each spread step three frames.
                s.frames = 60;
                const ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
                const int32_t rev = reversals(r.frames, 0, static_cast<int32_t>(r.frames.size()));
                const char* name = kind == LensRun::OneStep ? "one step" : kind == LensRun::Spread ? "spread" : "weak PD";
                printf("  %-8s lag %d speed %3d: reversals %d, sharpness %.1f %% at %d\n", name, lag, speed, rev,
                       r.frames.back().sharpness, r.frames.back().lens);
                EXPECT_LE(rev, 3) << name << " lag " << lag << " speed " << speed << ": " << trace_of(r);
                EXPECT_GE(r.frames.back().sharpness, 98.0) << name << " lag " << lag << " speed " << speed << ": " << trace_of(r);
            }
}

// A lens that arrives within the frame: frame by frame the library commands the lens and changes
// state as it did before it waited for late lenses (traces recorded then: command/state a frame).
TEST(AfScenarioLens, PromptLensDecisionsUnchanged) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        LensRun kind;
        const char* trace;
    } cases[] = {
        {LensRun::OneStep,
         "250/7 250/1 400/10 550/10 638/10 642/10 638/5 638/0 638/0 638/0 638/0 638/0 "
         "638/0 638/0 638/0 638/0 638/0 638/0 638/0 638/0 638/0 638/0 638/0 638/0 "},
        {LensRun::Spread,
         "250/7 250/1 287/10 324/10 361/10 398/10 400/10 437/10 474/10 511/10 548/10 550/10 "
         "572/10 594/10 616/10 638/10 641/10 642/5 642/0 642/0 642/0 642/0 642/0 642/0 "},
        {LensRun::Contrast,
         "250/7 250/7 250/7 250/1 250/3 202/3 250/3 298/3 346/3 394/3 442/3 490/3 "
         "538/3 586/3 634/3 682/3 637/5 637/0 637/0 637/0 637/0 637/0 637/0 637/0 "},
        {LensRun::WeakPd,
         "250/7 250/1 438/10 541/10 584/10 616/10 616/10 623/10 623/11 671/11 623/11 575/11 "
         "636/5 636/0 636/0 636/0 636/0 636/0 636/0 636/0 636/0 636/0 636/0 636/0 "},
    };
    for (const Case& c : cases) {
        cam3a_camera::af_scenario::Setup s = lens_setup(c.kind, 0, 1023);
        s.frames = 24;
        // The PD move's stable wait the traces were recorded with.
        s.stable_wait = 1;
        const ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
        EXPECT_EQ(trace_of(r), c.trace);
    }
}

namespace {

// The packed debug block's items: id -> length in bytes.
std::map<int32_t, int32_t> packed_items(const std::vector<uint8_t>& b) {
    std::map<int32_t, int32_t> items;
    size_t at = 0;
    while (at + 4 <= b.size()) {
        const int32_t id = b[at] | b[at + 1] << 8;
        int32_t len = b[at + 2] | b[at + 3] << 8;
        at += 4;
        if (len == 0xffff && at + 4 <= b.size()) {
            len = static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
            at += 4;
        }
        if (len <= 0 || at + static_cast<size_t>(len) > b.size()) break;
        items[id] = len;
        at += static_cast<size_t>(len);
    }
    return items;
}

int g_search_clears = 0;

}  // namespace

// AF_GET_DGB_INFO after 30 frames of continuous AF with phase detection: the list holds the
// version record of the run's start; the block holds the monitor histories (a frame record of
// 4 bytes at +0, at most 32 frames of them), the search histories,
// cleared at each run's start (one clear per search), and the hybrid lists of the frame's PD
// windows (list A: the touch and centre grid windows; list B: none).
TEST(AfScenarioDebug, ContinuousRunRecords) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    cam3a_camera::af_scenario::Setup s = lens_setup(LensRun::OneStep, 0, 1023);
    s.mode = Mode::Continuous;
    s.frames = 30;
    std::vector<uint32_t> list(2048 * 2, 0);
    std::vector<uint8_t> block(32768, 0);
    g_search_clears = 0;
    log_watch().forward = [](const char* line) {
        if (strstr(line, "Clear search frame info. EXIF.")) ++g_search_clears;
        return 0;
    };
    const ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s, [&](const FrameRecord& f) {
        if (f.frame != s.frames - 1) return;
        af_ProcessItem items[2] = {{0, 0, list.data(), static_cast<int32_t>(list.size() * 4), 0},
                                   {0, 0, block.data(), static_cast<int32_t>(block.size()), 0}};
        af_ProcessParam param = {2, 0, items};
        w.lib.process(kDevice, AF_GET_DGB_INFO, &param, sizeof param);
    });
    log_watch().forward = nullptr;

    std::map<uint32_t, uint32_t> first;  // id -> value of its first entry
    for (size_t k = 0; k + 1 < list.size(); k += 2)
        if ((list[k] & 0x2000000u) != 0 && first.find(list[k] & 0xffffu) == first.end()) first[list[k] & 0xffffu] = list[k + 1];
    EXPECT_EQ(first[0], 8u);
    EXPECT_EQ(first[1], 2022040210u);
    EXPECT_EQ(first[3], 20210303u);
    EXPECT_EQ(first[4], 6076u);
    EXPECT_EQ(first[5], 8042003u);
    EXPECT_NE(first.find(28), first.end());

    const std::map<int32_t, int32_t> items = packed_items(block);
    // A run may already be under way at the first recorded frame (a PD move starts with the trigger).
    const int32_t searches = searches_started(r.frames, 0, static_cast<int32_t>(r.frames.size())) +
                             (r.frames.front().search != 0 ? 1 : 0);
    ASSERT_GE(searches, 1) << trace_of(r);
    // One clear a run.
    EXPECT_EQ(g_search_clears, searches);
    ASSERT_NE(items.find(14), items.end());
    EXPECT_GT(items.at(14), 0);
    EXPECT_LE(items.at(14), 4 * 32);
    ASSERT_NE(items.find(15), items.end());
    EXPECT_LE(items.at(15), 4 * 32);
    for (int32_t id : {98, 100, 102}) {
        ASSERT_NE(items.find(id), items.end()) << id;
        EXPECT_GT(items.at(id), 0) << id;
    }
}

// Night lamps through the exports: in continuous and in touch AF the lamps enter point-light AF
// and the search walks the table. The statistics record of the search's end holds the
// point-light windows: A over the AF area (1500, 1000, 1000 x 1000 of the 4000 x 3000 frame:
// blocks 6..9 by 4..7 of the 16 x 12 grid), B over the CAF window (continuous AF: the
// point-light CAF search ROI of 9 x 12 % over the CAF ROI of 18 x 24 %, the middle half of the
// frame, blocks 4..11 by 3..8; touch AF: the statistics region, the whole grid). Continuous AF's
// steps read B, touch AF's the spot (the whole grid).
TEST(AfScenarioPointLight, NightReachesTheWalk) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        Mode mode;
        const char* window;  // the window the steps read, as the point-light statistics log it
        int64_t b;           // point-light window B
    } cases[] = {{Mode::Continuous, " used Xs=4,Ys=3,Xnum=8,Ynum=6,Xe=11,Ye=8,", packed(4, 3, 11, 8)},
                 {Mode::Touch, " used Xs=0,Ys=0,Xnum=16,Ynum=12,Xe=15,Ye=11,", packed(0, 0, 15, 11)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode == Mode::Continuous ? "continuous" : "touch");
        const NightRun r = night_run(c.mode);
        EXPECT_GT(r.walk_lines, 0);
        EXPECT_FALSE(r.windows.empty());
        for (const std::string& line : r.windows) EXPECT_NE(line.find(c.window), std::string::npos) << line;
        EXPECT_EQ(last_value(r.at_end, 116), packed(6, 4, 9, 7));
        EXPECT_EQ(last_value(r.at_end, 117), c.b);
    }
}

namespace {

// A run's fine-search FV lines: the window head ("[FS_FV_CEN]", "[FS_FV_AP2]", ...) and the
// window's three FVs of the sample (sets 0, 2 and 1).
struct FsSample {
    std::string head;
    int32_t lens = 0;
    int64_t fv[3] = {0, 0, 0};
};
std::vector<FsSample>* g_fs_samples = nullptr;
bool g_fs_open = false;  // the last sample's line goes on with sets 2 and 1
int32_t fs_part(const char* text, int64_t* v) {
    int32_t hi = 0, lo = 0;
    if (sscanf(text, "{%d<<%d}", &hi, &lo) != 2) return 0;
    *v = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32 | static_cast<uint32_t>(lo));
    return 1;
}
// The sample's line comes in two pieces: the head with the lens position and set 0, then sets 2
// and 1. The window-1 line that follows each (its second piece ends ",sx,sy ...") is not a sample.
int keep_fs_sample(const char* line) {
    if (!g_fs_samples) return 0;
    if (g_fs_open && line[0] == ',' && !g_fs_samples->empty()) {
        FsSample& s = g_fs_samples->back();
        const char* second = strchr(line + 1, ',');
        if (fs_part(line + 1, &s.fv[1]) && second) fs_part(second + 1, &s.fv[2]);
        if (strstr(line, "sx,sy")) g_fs_samples->pop_back();
        g_fs_open = false;
        return 0;
    }
    g_fs_open = false;
    if (strncmp(line, "[FS_FV", 6) != 0) return 0;
    const char* close = strchr(line, ']');
    const char* comma = close ? strchr(close, ',') : nullptr;
    if (!comma) return 0;
    FsSample s;
    s.head.assign(line, static_cast<size_t>(close - line) + 1);
    s.lens = atoi(close + 1);
    if (!fs_part(comma + 1, &s.fv[0])) return 0;
    g_fs_samples->push_back(s);
    g_fs_open = true;
    return 0;
}

ScenarioRun run_with_fs_samples(const Setup& s, std::vector<FsSample>* samples) {
    World& w = world();
    g_fs_samples = samples;
    log_watch().forward = keep_fs_sample;
    ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
    log_watch().forward = nullptr;
    g_fs_samples = nullptr;
    measure(r);
    return r;
}

// The statistics dump's window counts and G counts of one frame ("[s][mul]", "[s][full]",
// "[s][scene]" and the G-count list after the first two).
struct StatsDump {
    int32_t mul = -1, full = -1, scene = -1;
    std::vector<int64_t> mul_g, full_g;
};
StatsDump* g_dump = nullptr;
int32_t g_dump_next = 0;  // 1: the multi G counts come next, 2: the full ones
int logstat_prop(const char* name, char* value) {
    value[0] = '\0';
    if (strcmp(name, "vendor.debug.af.log.enable") == 0 || strcmp(name, "vendor.debug.af.logstat") == 0)
        strcpy(value, "1");
    return static_cast<int>(strlen(value));
}
int keep_dump(const char* line) {
    if (!g_dump) return 0;
    StatsDump& d = *g_dump;
    if (sscanf(line, "[s][mul] %d", &d.mul) == 1) {
        g_dump_next = 1;
    } else if (sscanf(line, "[s][full] %d", &d.full) == 1) {
        g_dump_next = 2;
    } else if (sscanf(line, "[s][scene] %d", &d.scene) == 1) {
        g_dump_next = 0;
    } else if (g_dump_next != 0 && strncmp(line, "[s]", 3) == 0 && isdigit(static_cast<unsigned char>(line[3]))) {
        std::vector<int64_t>& list = g_dump_next == 1 ? d.mul_g : d.full_g;
        list.clear();
        // "[s]v0,v1,...,vn," : the values up to the last comma.
        for (const char* p = line + 3; isdigit(static_cast<unsigned char>(*p)) || *p == '-';) {
            char* end = nullptr;
            list.push_back(strtoll(p, &end, 10));
            if (*end != ',') break;
            p = end + 1;
        }
        g_dump_next = 0;
    }
    return 0;
}

// The hybrid of the PD scenario rows on a 3 x 3 sub-window grid, with its second AP window.
void pd_grid_tuning(af_NvramData* block) {
    cam3a_camera::af_lens::pd_hybrid_tuning(block);
    cam3a_camera::edit_block<af_hb_View>(block->hb, [](af_hb_View& v) {
        v.sub_win_cols = 3;
        v.sub_win_rows = 3;
        v.second_ap_roi_pct = 100;
    });
}

}  // namespace

// The set-up word through AF_SETUP_AFO_V2, with the hybrid on (a 3 x 3 sub-window grid) on the
// 16 x 12 block grid: a word asking for phase detection without the spot mode (2, 6, 10) gets the
// normal windows (the hybrid's grid for the multi, full and scene windows), as 0 and 4 do; 1
// (spot with the centre sub-window), 3 (face) and 7 (non-normal) keep the 2 x 2 multi grid, one
// scene window and full windows of the whole grid. The windows a search's statistics record
// holds (point-light windows A and B, the spot, the centre sub-window) are the same for all. One
// single-AF search on a uniform scene each, its statistics dump and record read at its end.
TEST(AfScenarioPdWindows, SetupWordsGiveTheirWindows) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        int32_t word;
        int32_t mul, mul_g, full_g, scene;
    } cases[] = {
        {0, 9, 640, 640, 9},    {1, 4, 1536, 6144, 1}, {2, 9, 640, 640, 9},  {3, 4, 1536, 6144, 1},
        {4, 9, 640, 640, 9},    {6, 9, 640, 640, 9},   {7, 4, 1536, 6144, 1}, {10, 9, 640, 640, 9},
    };
    ext_func_common functions = {watch_log, logstat_prop, nullptr, nullptr};
    w.lib.process(kDevice, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
    for (const Case& c : cases) {
        init_with_tuning(w.lib, pd_grid_tuning);
        cam3a_camera::af_lens::AfoCamera geometry;
        cam3a_camera::af_lens::AfoHostFrame host(w.lib.process, kDevice, geometry.config());
        host.in.focus_area = kFocusArea;
        host.setup.setup_mode = c.word;
        host.set_mode(1);
        std::vector<uint8_t> afo = uniform_afo();
        StatsDump dump;
        g_dump = &dump;
        log_watch().forward = keep_dump;
        host.frame(300, afo);
        host.command(AF_TRIGGER);
        int32_t lens = 300;
        std::vector<DebugEntry> list;
        for (int32_t n = 0; n < 60 && last_value(list, 118) < 0; ++n) {
            host.frame(lens, afo);
            lens = host.out.focus_pos;
            list = debug_entries(w.lib);
        }
        log_watch().forward = nullptr;
        g_dump = nullptr;
        w.lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
        const std::string id = "word " + std::to_string(c.word);
        EXPECT_EQ(dump.mul, c.mul) << id;
        EXPECT_EQ(dump.full, 9) << id;
        EXPECT_EQ(dump.scene, c.scene) << id;
        EXPECT_EQ(dump.mul_g.size(), 25u) << id;
        EXPECT_EQ(dump.full_g.size(), 25u) << id;
        for (int32_t i = 0; i < 25 && dump.mul_g.size() == 25u && dump.full_g.size() == 25u; ++i) {
            EXPECT_EQ(dump.mul_g[static_cast<size_t>(i)], i < c.mul ? c.mul_g : 0) << id << " multi " << i;
            EXPECT_EQ(dump.full_g[static_cast<size_t>(i)], i < 9 ? c.full_g : 0) << id << " full " << i;
        }
        // Point-light window A the focus area's 4 x 4 blocks; B and the spot the CAF window's (the
        // whole grid); the centre sub-window 70 % of the spot each way.
        EXPECT_EQ(last_value(list, 116), packed(6, 4, 9, 7)) << id;
        EXPECT_EQ(last_value(list, 117), packed(0, 0, 15, 11)) << id;
        EXPECT_EQ(last_value(list, 118), packed(0, 0, 15, 11)) << id;
        EXPECT_EQ(last_value(list, 119), packed(3, 2, 12, 9)) << id;
    }
    functions = {watch_log, watch_prop, nullptr, nullptr};
    w.lib.process(kDevice, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
}

// The PD fine searches of a host that asks for phase detection (set-up word 2) read FVs of their
// own windows: continuous AF's mid-confidence PD move (a 3 x 3 sub-window grid; the move hands
// over to its fine search once the scene reads still, or at its stable time-out) samples its
// centre grid cell ("[FS_FV_CEN_SUB]", the multi window of the hybrid's grid), and a touch whose
// second AP window is the more confident (AP 20, AP2 50) samples the AP2 window ("[FS_FV_AP2]",
// the centre sub-window), and a continuous AF whose hybrid selects one window's result (not
// merges them) still samples its centre grid cell: the window follows the source mode, not the
// PD window mode. Every sample's FVs are non-zero, and each run ends at >= 98 %.
TEST(AfScenarioPdWindows, FineSearchesReadTheirWindows) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        const char* name;
        Mode mode;
        int32_t conf, conf_ap2;
        const char* head;
        void (*tune)(af_NvramData* block);
    } cases[] = {
        {"continuous, mid-confidence PD", Mode::Continuous, 50, -1, "[FS_FV_CEN_SUB]",
         [](af_NvramData* block) {
             pd_grid_tuning(block);
             cam3a_camera::edit_block<af_hb_View>(block->hb, [](af_hb_View& v) { v.flags |= 0x80; });
         }},
        {"touch, AP2", Mode::Touch, 20, 50, "[FS_FV_AP2]", pd_grid_tuning},
        {"continuous, select", Mode::Continuous, 50, -1, "[FS_FV_CEN_SUB]",
         [](af_NvramData* block) {
             pd_grid_tuning(block);
             cam3a_camera::edit_block<af_hb_View>(block->hb, [](af_hb_View& v) { v.flags |= 0x80; });
             cam3a_camera::edit_block<af_pd_View>(block->pd, [](af_pd_View& v) { v.merge_select = 1; });
         }},
    };
    for (const Case& c : cases) {
        cam3a_camera::af_scenario::Setup s;
        s.family = c.mode == Mode::Touch ? Family::TouchPd : Family::CafStill;
        s.mode = c.mode;
        s.pd = true;
        s.pd_conf = c.conf;
        s.pd_conf_ap2 = c.conf_ap2;
        s.pd_noise = 4.0;
        // Continuous AF starts as a stream starts, its first frame without statistics.
        s.stats_late = c.mode == Mode::Continuous;
        s.sharpest = 640;
        s.start = 250;
        s.frames = 40;
        s.tune = c.tune;
        std::vector<FsSample> samples;
        ScenarioRun r = run_with_fs_samples(s, &samples);
        int32_t fine_frames = 0;
        for (const FrameRecord& f : r.frames) fine_frames += f.state == 11 ? 1 : 0;
        EXPECT_GT(fine_frames, 0) << c.name;
        ASSERT_FALSE(samples.empty()) << c.name;
        for (const FsSample& f : samples) {
            EXPECT_EQ(f.head, c.head) << c.name << " at " << f.lens;
            for (int64_t v : f.fv) EXPECT_GT(v, 0) << c.name << " " << f.head << " at " << f.lens;
        }
        EXPECT_GE(r.m.sharpness, 98.0) << c.name;
        EXPECT_TRUE(r.m.success) << c.name;
        printf("%s: %zu fine-search samples, sharpness %.1f %% at %d\n", c.name, samples.size(), r.m.sharpness,
               r.m.final_pos);
    }
}

// The first search after AF_INIT_V2 takes the focus table's bounds from the table it publishes
// for the run, not from the frame's record before it: the scenario camera's table spans 156..867
// (its hybrid table 92..956), in the log line and in the run's step record (debug ids 31, 32).
TEST(AfScenarioTable, FirstSearchAfterInitReadsThePublishedBounds) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    static std::vector<std::string>* lines = nullptr;
    std::vector<std::string> got;
    lines = &got;
    log_watch().forward = [](const char* line) {
        if (strncmp(line, "[Table Bound]", 13) == 0) lines->push_back(line);
        return 0;
    };
    init_with_tuning(w.lib, [](af_NvramData*) {});
    cam3a_camera::af_lens::AfoCamera geometry;
    cam3a_camera::af_lens::AfoHostFrame host(w.lib.process, kDevice, geometry.config());
    host.in.focus_area = kFocusArea;
    host.set_mode(1);
    std::vector<uint8_t> afo = uniform_afo();
    host.frame(300, afo);
    host.command(AF_TRIGGER);
    for (int32_t n = 0; n < 10 && got.empty(); ++n) host.frame(300, afo);
    const std::vector<DebugEntry> list = debug_entries(w.lib);
    w.lib.finalize(kDevice, nullptr, 0, nullptr, nullptr);
    log_watch().forward = nullptr;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "[Table Bound] L 156, R 867, hb L 92, hb R 956\n");
    EXPECT_EQ(last_value(list, 31), 156);
    EXPECT_EQ(last_value(list, 32), 867);
}

namespace {

// A focus table of 30 entries, 24 DAC apart from 100, and the single-AF contrast search's steps
// at `g_search_step` % of the search range: small steps take the walk's takeover late.
int32_t g_search_step = 0;
void thirty_entry_table(af_NvramData* block) {
    cam3a_camera::edit_block<af_calitable_View>(block->calitable, [](af_calitable_View& v) {
        v.norm_num = 30;
        // Calibrated at its first and last entries (no entries beyond infinity and macro).
        v.inf_idx_ofst = 0;
        v.mc_idx_ofst = 0;
        for (int32_t i = 0; i < 30; ++i) v.pos[i] = 100 + 24 * i;
    });
    cam3a_camera::edit_block<af_search_View>(block->search, [](af_search_View& v) { v.StepSizeMaxSearch = g_search_step; });
}

// The search's steps as the walk takes over: the steps before the first walk line (the contrast
// search's), and whether the step index ran past the sample slots.
struct TakeoverLog {
    int32_t steps = 0;      // search steps so far ("[Speed][DYTH]")
    int32_t takeover = -1;  // the contrast search's steps before the walk's first
    int32_t exceeded = 0;   // "exceed maximun of steps" lines
};
TakeoverLog* g_takeover = nullptr;
int keep_takeover(const char* line) {
    if (!g_takeover) return 0;
    TakeoverLog& t = *g_takeover;
    if (strstr(line, "[Speed][DYTH]AFing")) ++t.steps;
    if (strstr(line, "exceed maximun of steps")) ++t.exceeded;
    if (t.takeover < 0 && (strncmp(line, "[PLF Mov]", 9) == 0 || strncmp(line, "[PLF DIRCHG", 11) == 0 ||
                           strncmp(line, "[PLF Stop", 9) == 0))
        t.takeover = t.steps - 1;
    return 0;
}

}  // namespace

// Lamps at night with a focus table of 30 entries, where the contrast search's small steps bring
// the lamps into view (and the point-light walk in) late, far from their focus: the walk ends at
// the lamps' focus without the step index passing the last of the 30 sample slots. (Keeping the
// search's index, the walk's index ran past slot 29 and its minimum tests compared samples written
// at other indices: it ended 66 codes short, at 574, and at 599 for lamps at 790.)
TEST(AfScenarioPointLight, LongTableLateTakeoverEndsAtTheLamps) {
    World& w = world();
    ASSERT_TRUE(w.ok) << w.why;
    struct Case {
        int32_t sharpest, start, step;
    } cases[] = {{640, 250, 2}, {790, 100, 3}, {790, 250, 2}};
    for (const Case& c : cases) {
        const std::string id = "lamps at " + std::to_string(c.sharpest) + " from " + std::to_string(c.start);
        cam3a_camera::af_scenario::Setup s;
        s.family = Family::Night;
        s.night = true;
        s.lux = 20.0;
        s.sharpest = c.sharpest;
        s.start = c.start;
        s.frames = 90;
        g_search_step = c.step;
        s.tune = thirty_entry_table;
        TakeoverLog log;
        g_takeover = &log;
        log_watch().forward = keep_takeover;
        ScenarioRun r = run_scenario(w.lib, w.photos, w.cache, s);
        log_watch().forward = nullptr;
        g_takeover = nullptr;
        measure(r);
        // Taken over this late, a walk of the table's 30 entries needs more slots than are left.
        EXPECT_GE(log.takeover, 7) << id;
        EXPECT_EQ(log.exceeded, 0) << id;
        EXPECT_LE(std::abs(r.m.final_pos - c.sharpest), 8) << id << ": ended at " << r.m.final_pos;
        EXPECT_GE(r.m.sharpness, 92.0) << id;
    }
}
