// The focusing lens the contrast-search tests drive: its FV curve peaks where the scene is sharp
// and falls away on both sides, for the photograph and for the texture; a featureless scene reads
// flat; the motor is exactly as late and as slow as it is set to be; and the noise repeats with
// its seed, to the bit, on every target.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "af_lens.h"
#include "db_fixture.h"

namespace {

using namespace cam3a_camera::af_lens;

// The photograph is read whole (its pixel sum pins the committed bytes); files that are not whole
// 8-bit binary PGMs are refused rather than read as something else.
TEST(AfLens, ReadsWholeEightBitPgmOnly) {
    const Image photo = camera_photo();
    ASSERT_EQ(photo.width, 128);
    ASSERT_EQ(photo.height, 128);
    uint64_t sum = 0;
    for (uint8_t v : photo.pixels) sum += v;
    EXPECT_EQ(sum, 2115045u);

    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"plain", std::string("P5\n2 2\n255\n") + "abcd", true},
        {"comment", std::string("P5 # made by hand\n2 # wide\n2\n255\n") + "abcd", true},
        {"ascii levels", "P2\n2 2\n255\n1 2 3 4\n", false},
        {"16-bit levels", std::string("P5\n2 2\n65535\n") + "abcdefgh", false},
        {"pixels cut short", std::string("P5\n2 2\n255\n") + "abc", false},
        {"pixels run on", std::string("P5\n2 2\n255\n") + "abcde", false},
        {"no pixels", "P5\n0 2\n255\n", false},
        {"header cut", "P5\n2 2\n", false},
        {"huge", std::string("P5\n99999999 2\n255\n") + "ab", false},
        {"empty", "", false},
    };
    cam3a_test::ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".pgm");
        std::ofstream(path, std::ios::binary) << c.bytes;
        Image img;
        std::string why;
        EXPECT_EQ(load_pgm(path, &img, &why), c.ok) << c.name << ": " << why;
        if (c.ok) {
            EXPECT_EQ(std::string(img.pixels.begin(), img.pixels.end()), "abcd") << c.name;
        }
    }
    Image img;
    std::string why;
    EXPECT_FALSE(load_pgm(dir.file("missing.pgm"), &img, &why));
}

// The grid index of the curve's largest value.
int32_t peak_index(const FvCurve& curve) {
    int32_t best = 0;
    for (int32_t i = 1; i < kGridCount; ++i) {
        if (curve.fv[static_cast<size_t>(i)] > curve.fv[static_cast<size_t>(best)]) best = i;
    }
    return best;
}

// A search relies on one peak at the sharp position with falling flanks. Sharp positions off the
// grid, and near both ends, show the interpolation and the blur's symmetry; each flank must fall
// all the way to the range's end (within rounding) and be well down 128 DAC out.
TEST(AfLens, CurvePeaksWhereTheSceneIsSharp) {
    struct Case {
        const char* name;
        Image image;
    } scenes[] = {{"photograph", camera_photo()}, {"texture", texture_image(7)}};
    for (const Case& c : scenes) {
        ASSERT_FALSE(c.image.pixels.empty()) << c.name;
        for (int32_t sharpest : {150, 515, 870}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(sharpest));
            FocusScene scene;
            scene.image = c.image;
            scene.sharpest = sharpest;
            const FvCurve curve = fv_curve(scene);
            const int32_t top = peak_index(curve);
            EXPECT_LE(std::abs(grid_dac(top) - sharpest), kGridStep);
            const double peak = curve.fv[static_cast<size_t>(top)];
            for (int32_t i = top + 1; i < kGridCount; ++i) {
                EXPECT_LE(curve.fv[static_cast<size_t>(i)], curve.fv[static_cast<size_t>(i - 1)] * 1.001) << grid_dac(i);
            }
            for (int32_t i = top - 1; i >= 0; --i) {
                EXPECT_LE(curve.fv[static_cast<size_t>(i)], curve.fv[static_cast<size_t>(i + 1)] * 1.001) << grid_dac(i);
            }
            EXPECT_LT(fv_at(curve, sharpest - 128), 0.75 * peak);
            EXPECT_LT(fv_at(curve, sharpest + 128), 0.75 * peak);
            EXPECT_GE(fv_at(curve, sharpest), 0.99 * peak) << "interpolated at the sharp position";
        }
    }
}

// With nothing to focus on, every position reads the same: the sensor's floor.
TEST(AfLens, UniformSceneReadsFlat) {
    for (double floor : {0.0, 250.0}) {
        FocusScene scene;
        scene.image = uniform_image(128);
        scene.fv_floor = floor;
        const FvCurve curve = fv_curve(scene);
        for (int32_t i = 0; i < kGridCount; ++i) EXPECT_EQ(curve.fv[static_cast<size_t>(i)], floor) << grid_dac(i);
    }
}

// One table of FV by distance serves a scene at any grid depth: its curves are fv_curve's, to the
// bit, at depths in the middle, at an end and beyond the middle (distances on both sides).
TEST(AfLens, DistanceTableGivesTheCurveAtEveryGridDepth) {
    FocusScene scene;
    scene.image = texture_image(3, 40, 40);
    scene.window = 24;
    scene.fv_floor = 12.5;
    const FvByDistance table = fv_by_distance(scene);
    for (int32_t sharpest : {kDacMin, 400, 1016}) {
        scene.sharpest = sharpest;
        const FvCurve want = fv_curve(scene);
        const FvCurve got = fv_curve_at(table, scene, sharpest);
        for (int32_t i = 0; i < kGridCount; ++i) {
            EXPECT_EQ(got.fv[static_cast<size_t>(i)], want.fv[static_cast<size_t>(i)]) << sharpest << " at " << grid_dac(i);
        }
    }
}

// Positions the lens reports, frame by frame, from rest at 100 under a command of `first` on
// frames 0..3 and `second` from frame 4: the lag delays the start of each move and the speed
// limits each frame's move, also when a new command turns the lens round mid-way; commands beyond
// the range stop at its ends.
TEST(AfLens, LensHonoursLagAndSpeed) {
    struct Case {
        int32_t lag, speed, first, second;
        std::vector<int32_t> want;
    } cases[] = {
        {0, 1023, 600, 300, {100, 600, 600, 600, 600, 300, 300, 300, 300, 300}},
        {1, 1023, 600, 300, {100, 100, 600, 600, 600, 600, 300, 300, 300, 300}},
        {2, 1023, 600, 300, {100, 100, 100, 600, 600, 600, 600, 300, 300, 300}},
        {0, 200, 600, 300, {100, 300, 500, 600, 600, 400, 300, 300, 300, 300}},
        {1, 150, 600, 300, {100, 100, 250, 400, 550, 600, 450, 300, 300, 300}},
        {2, 100, 600, 300, {100, 100, 100, 200, 300, 400, 500, 400, 300, 300}},
        {0, 1023, 2000, -5, {100, 1023, 1023, 1023, 1023, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Lens lens;
        lens.lag = c.lag;
        lens.max_speed = c.speed;
        lens.place(100);
        std::vector<int32_t> got;
        for (int32_t frame = 0; frame < 10; ++frame) {
            got.push_back(lens.position());
            lens.command(frame < 4 ? c.first : c.second);
            lens.step();
        }
        EXPECT_EQ(got, c.want) << "lag " << c.lag << " speed " << c.speed << " to " << c.first;
    }
}

// The lens is on its way from a command until it stands where the command sent it (a command
// beyond the range: at the range's end), whatever its lag; a lens at rest is not.
TEST(AfLens, OnItsWayUntilItReachesTheLastCommand) {
    struct Case {
        int32_t lag, speed, command;
        std::vector<bool> want;  // before the command, then after each of 4 frames
    } cases[] = {
        {1, 200, 500, {false, true, true, true, false}},
        {2, 1023, 500, {false, true, true, true, false}},
        {0, 1023, 2000, {false, true, false, false, false}},
        {1, 1023, 100, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        Lens lens;
        lens.lag = c.lag;
        lens.max_speed = c.speed;
        lens.place(100);
        std::vector<bool> got = {lens.on_its_way()};
        lens.command(c.command);
        for (int32_t frame = 0; frame < 4; ++frame) {
            if (frame > 0) lens.step();
            got.push_back(lens.on_its_way());
        }
        EXPECT_EQ(got, c.want) << "lag " << c.lag << " speed " << c.speed << " to " << c.command;
    }
}

// A lens that settles a code short of its commands: it stops before each target on the side it
// comes from, is then no longer on its way, and a command within its shortfall leaves it where it
// is.
TEST(AfLens, SettlesShortOfItsCommands) {
    Lens lens;
    lens.lag = 1;
    lens.max_speed = 30;
    lens.short_by = 1;
    lens.place(100);
    const struct {
        int32_t command, position;
        bool on_its_way;  // after the step
    } frames[] = {{150, 100, true}, {150, 130, true}, {150, 149, false}, {149, 149, false},
                  {150, 149, false}, {100, 149, true}, {100, 119, true}, {100, 101, false}};
    for (size_t i = 0; i < sizeof frames / sizeof frames[0]; ++i) {
        lens.command(frames[i].command);
        lens.step();
        EXPECT_EQ(lens.position(), frames[i].position) << i;
        EXPECT_EQ(lens.on_its_way(), frames[i].on_its_way) << i;
    }
}

// The same seed gives the same factors, bit for bit (the first ones are pinned, so that every
// target is held to them); another seed gives others; the spread is the 1 % asked for.
TEST(AfLens, NoiseRepeatsWithItsSeed) {
    FvNoise a(42), b(42), c(43);
    EXPECT_EQ(a.factor(), 0.9910586655680661);
    EXPECT_EQ(a.factor(), 0.99533465203206317);
    EXPECT_EQ(a.factor(), 1.0159253955390974);
    for (int k = 0; k < 3; ++k) b.factor();
    constexpr int kDraws = 4000;
    double sum = 0.0, squares = 0.0;
    int same_as_c = 0;
    for (int k = 0; k < kDraws; ++k) {
        const double f = a.factor();
        EXPECT_EQ(f, b.factor());
        same_as_c += f == c.factor();
        sum += f - 1.0;
        squares += (f - 1.0) * (f - 1.0);
    }
    EXPECT_EQ(same_as_c, 0);
    const double mean = sum / kDraws, deviation = std::sqrt(squares / kDraws - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.001);
    EXPECT_NEAR(deviation, 0.01, 0.001);
}

// A naive climb standing in for a search, to show the lens, curve and noise working together in
// a loop (and to draw a sample run): steps of 64 DAC up while the FV rises, then a scan in steps
// of 8 across the best coarse position, then back to the best position seen. It judges a frame
// only once the lens has arrived where it was sent.
std::vector<SweepRow> naive_climb(const FvCurve& curve, FvNoise& noise, Lens& lens, int32_t start) {
    enum { kCoarse, kFine, kReturn } phase = kCoarse;
    std::vector<SweepRow> rows;
    int32_t target = start, best = start, fine_end = 0;
    double best_fv = -1.0, last_fv = -1.0;
    lens.place(start);
    for (int32_t frame = 0; frame < 300; ++frame) {
        const int32_t p = lens.position();
        const double fv = measure(curve, noise, p);
        if (p == target) {
            if (phase == kReturn) {
                rows.push_back({frame, target, p, fv, best});
                break;
            }
            if (fv > best_fv) {
                best_fv = fv;
                best = p;
            }
            if (phase == kCoarse && (fv < last_fv || p == kDacMax)) {
                phase = kFine;
                best_fv = -1.0;
                target = std::max(best - 64, kDacMin);
                fine_end = std::min(best + 64, kDacMax);
            } else if (phase == kFine && p >= fine_end) {
                phase = kReturn;
                target = best;
            } else {
                target = std::min(p + (phase == kCoarse ? 64 : 8), kDacMax);
            }
            last_fv = fv;
        }
        rows.push_back({frame, target, p, fv, best});
        lens.command(target);
        lens.step();
    }
    return rows;
}

// The climb ends at the peak through a late, slow lens. With CAM3A_AF_SWEEP_CSV set, its run is
// written there for tools/plot_af.sh.
TEST(AfLens, NaiveClimbFindsThePeak) {
    FocusScene scene;
    scene.image = camera_photo();
    scene.sharpest = 600;
    const FvCurve curve = fv_curve(scene);
    FvNoise noise(5);
    Lens lens;
    lens.lag = 1;
    lens.max_speed = 48;
    const std::vector<SweepRow> rows = naive_climb(curve, noise, lens, 100);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().lens_position, rows.back().best) << "the climb ends on its best position";
    EXPECT_LE(std::abs(rows.back().best - scene.sharpest), 2 * kGridStep);
    EXPECT_LT(rows.size(), 100u);
    if (const char* path = getenv(kSweepCsvEnv)) {
        EXPECT_TRUE(write_sweep_csv(path, rows)) << path;
    }
}


// A PD list seen from a defocused lens: every window points at the sharpest position (within its
// noise), its phase difference follows the defocus, and its confidence falls with it.
TEST(AfLens, PdListPointsAtTheSharpestPosition) {
    PdScene scene;
    scene.sharpest = 600;
    scene.confidence = 90;
    scene.conf_per_dac = 0.1;
    scene.noise_dac = 3.0;
    uint64_t state = 5;
    const af_WinStatBuf l = pd_list(scene, 400, 3, 2, &state);
    EXPECT_EQ(l.valid, 1);
    EXPECT_EQ(l.count, 6);
    EXPECT_EQ(l.source_id, 256);
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(l.kind[i], 4);
        EXPECT_NEAR(l.target_dac[i], 600, 3) << i;
        EXPECT_EQ(l.confidence[i], 70) << i;  // 90 less 0.1 per DAC of 200
        EXPECT_NEAR(l.pd_value[i], 200 * 64 / 1000, 1) << i;
        EXPECT_EQ(l.windows[i].w, 666);
    }
    // In focus the confidence is whole and the phase difference nil.
    scene.noise_dac = 0.0;
    const af_WinStatBuf f = pd_list(scene, 600, 1, 1, &state);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.confidence[0], 90);
    EXPECT_EQ(f.pd_value[0], 0);
}

}  // namespace
