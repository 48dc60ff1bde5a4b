// libtindle on real photographs, loaded as a host loads it and run frame after frame (streaming,
// so its smoothing runs) on the tuning the build calibrated on the colour camera model: each
// photograph under each calibration light, its estimate (the inverse of its gains) against the
// true light as an angular error, beside grey world and grey edge on the same statistics; a
// grey card under each calibration light comes back as that light; a light step re-settles
// without overshoot; and the calibrated tuning loads without a warning.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "awb_calibration.h"
#include "awb_color.h"
#include "awb_host.h"
#include "awb_neutral_tuning.h"
#include "awb_photo_frames.h"
#include "awb_test_log.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace {

using namespace cam3a_camera::awb_color;
using awb_calibration::calibration;
using awb_calibration::LightPoint;

constexpr int32_t kFrames = 30;
// A run has settled at the first frame from which every later estimate lies within this of the
// last one (degrees): the smoothing's own settled distance.
constexpr double kSettledDeg = 0.5;

// The loop's host drops the library's log lines unread (the tuning-load test records them).
int quiet_log(int, const char*, ...) { return 0; }
int quiet_log2(const char*, ...) { return 0; }

Rgb light_of_gains(const awb_gain_t& g) { return {1.0 / g.r, 1.0 / g.g, 1.0 / g.b}; }

// Grey world: the light is the mean of the statistic.
Rgb grey_world(const Frame& f) {
    Rgb sum = {0.0, 0.0, 0.0};
    for (const auto& b : f.blocks) {
        for (size_t c = 0; c < 3; ++c) sum[c] += b[c];
    }
    return sum;
}

// Grey edge (first order, Minkowski norm 1): the light is the mean gradient magnitude between
// neighbouring blocks (right and below), channel by channel.
Rgb grey_edge(const Frame& f) {
    Rgb sum = {0.0, 0.0, 0.0};
    for (int32_t y = 0; y + 1 < kGridY; ++y) {
        for (int32_t x = 0; x + 1 < kGridX; ++x) {
            const auto& b = f.blocks[static_cast<size_t>(y * kGridX + x)];
            const auto& r = f.blocks[static_cast<size_t>(y * kGridX + x + 1)];
            const auto& d = f.blocks[static_cast<size_t>((y + 1) * kGridX + x)];
            for (size_t c = 0; c < 3; ++c) {
                sum[c] += std::hypot(static_cast<double>(r[c]) - b[c], static_cast<double>(d[c]) - b[c]);
            }
        }
    }
    return sum;
}

// libtindle for sensor 0 on the calibrated tuning: the host's statistic configuration at init,
// then the scenario key that loads the calibrated parameter set from the databases the build
// wrote.
class Camera {
public:
    explicit Camera(awb_ext_func funcs = {quiet_log, quiet_log2, nullptr, nullptr, quiet_log}) : funcs_(funcs) {}
    ~Camera() {
        if (started_) lib_.destroy(0);
    }

    void start() {
        setenv("ZOV_INSTALL_SLASH", CAM3A_AWB_CALIBRATED_ROOT, 1);
        ASSERT_NO_FATAL_FAILURE(lib_.load());
        auto init_in = std::make_unique<awb_init_input_t>();
        // The host's NVRAM block is a plain valid one: the tuning comes from the database.
        awb_tuning::NvramBlock().into(init_in.get());
        init_in->awb_mode = 1;
        init_in->stat_conf = calibration().stat_conf;
        awb_init_output_t init_out = {out_.get(), {&post_[0], &post_[1], &post_[2]}};
        ASSERT_EQ(lib_.create(0), AWB_OK);
        started_ = true;
        ASSERT_EQ(lib_.set_ext_func(0, funcs_), AWB_OK);
        ASSERT_EQ(lib_.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        if (before_key_) before_key_();
        struct {
            int8_t update;
            int32_t ids[12];
        } key = {1, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}};
        int32_t result[3] = {};
        ASSERT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, result, sizeof result), AWB_OK);
        ASSERT_EQ(result[2], 1) << "the calibrated parameter set is loaded";
    }

    // One streaming frame of the statistic at the scene's LV; the preview gains it puts out.
    awb_gain_t frame(const std::vector<uint8_t>& aao, int32_t lv) {
        awb_stat_info_t info = awb_tuning::frame_stat_info(aao.data(), kGridX * 32, magic_);
        EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
        awb_input_t in = awb_tuning::frame_input(aao.data(), kGridX * 32, magic_++, lv);
        in.streaming = 1;
        EXPECT_EQ(lib_.main(0, &in, out_.get()), AWB_OK);
        return out_->pv_awb_gain;
    }

    // Runs between init and the scenario key's load.
    void before_key(std::function<void()> f) { before_key_ = std::move(f); }

private:
    std::function<void()> before_key_;
    awb_ext_func funcs_;
    Tindle lib_;
    bool started_ = false;
    std::unique_ptr<awb_output_t> out_ = std::make_unique<awb_output_t>();
    awb_gain_t post_[3] = {};
    int32_t magic_ = 1;
};

struct LoopRun {
    std::vector<double> error;  // per frame, degrees
    std::vector<Rgb> estimate;  // per frame
    double grey_world = 0.0, grey_edge = 0.0;
    int32_t settled = 0;  // first frame from which the estimate stays within kSettledDeg of the last
};

int32_t settled_frame(const std::vector<Rgb>& estimate) {
    size_t k = estimate.size();
    while (k > 0 && angle_deg(estimate[k - 1], estimate.back()) <= kSettledDeg) --k;
    return static_cast<int32_t>(k);
}

// `frames` streaming frames of the photograph under the light, frame k with noise seed k + 1;
// grey world and grey edge on the last frame's statistic.
void stream(Camera& cam, const Photo& photo, const LightPoint& light, int32_t frames, LoopRun* run) {
    const ColorSensor sensor;
    // The scene holds still: the auto exposure settles on one exposure for the run.
    const Shot shot = awb_photo::shoot(sensor, light.light.spectrum, photo);
    awb_photo::StatFrame stat;
    for (int32_t k = 0; k < frames; ++k) {
        awb_photo::expose_aao(sensor, shot, static_cast<uint64_t>(k + 1), &stat);
        const Frame& f = stat.frame;
        const Rgb est = light_of_gains(cam.frame(stat.aao, light.light.lv));
        run->estimate.push_back(est);
        run->error.push_back(angle_deg(est, light.grey));
        if (k == frames - 1) {
            run->grey_world = angle_deg(grey_world(f), light.grey);
            run->grey_edge = angle_deg(grey_edge(f), light.grey);
        }
    }
}

std::string fixture(const char* name) {
    return std::string(CAM3A_CAMERA_DIR) + "/awb_photo_" + name + "_120x90.ppm";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The camera exposes as an auto exposure would: under every calibration light the cat clips
// nowhere, and the coffee only in its highlights (the cup's shine: a few blocks, under the 0.5 %
// the exposure allows).
TEST(AwbPhotoLoop, PhotographsClipOnlyInTheirHighlights) {
    const ColorSensor sensor;
    for (const char* name : {"chelsea", "coffee"}) {
        const Photo photo = read_ppm(fixture(name), name);
        ASSERT_EQ(photo.pixels.size(), static_cast<size_t>(kGridX * kGridY)) << name;
        for (const LightPoint& light : calibration().lights) {
            awb_photo::StatFrame stat;
            awb_photo::expose_aao(sensor, awb_photo::shoot(sensor, light.light.spectrum, photo), 1, &stat);
            const Frame& f = stat.frame;
            size_t clipped = 0;
            for (const auto& b : f.blocks) clipped += std::max({b[0], b[1], b[2]}) >= sensor.range() - 0.5 ? 1 : 0;
            if (std::string(name) == "chelsea") {
                EXPECT_EQ(clipped, 0u) << light.light.name;
            } else {
                EXPECT_LE(clipped, f.blocks.size() / 200) << light.light.name;
            }
        }
    }
}

// A file that is not an 8-bit binary PPM of a sane size reads as an empty photograph.
TEST(AwbPhotoLoop, UnreadablePhotographsAreEmpty) {
    cam3a_test::ScratchDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        {"text", "P3\n2 2\n255\n0 0 0 0 0 0 0 0 0 0 0 0\n"},
        {"16-bit", "P6\n1 1\n65535\n\x01\x02\x03\x04\x05\x06"},
        {"short", std::string("P6\n2 2\n255\n") + std::string(11, '\x10')},
        {"huge", "P6\n100000 100000\n255\n"},
        {"negative", "P6\n-2 2\n255\n"},
        {"empty", ""},
    };
    for (const auto& c : kCases) {
        const std::string path = dir.file(c.name);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        const Photo p = read_ppm(path, c.name);
        EXPECT_TRUE(p.pixels.empty()) << c.name;
        EXPECT_EQ(p.width, 0) << c.name;
    }
    EXPECT_TRUE(read_ppm(dir.file("missing"), "missing").pixels.empty());
    // The smallest good one: a single pixel, sRGB mid grey to linear.
    const std::string path = dir.file("one");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("P6\n1 1\n255\n\x80\x80\x80", f);
    std::fclose(f);
    const Photo one = read_ppm(path, "one");
    ASSERT_EQ(one.pixels.size(), 1u);
    EXPECT_NEAR(one.pixels[0][1], 0.2158605, 1e-6);
}

TEST(AwbPhotoLoop, PhotographsUnderEachLightAgainstGreyWorldAndGreyEdge) {
    std::vector<Photo> photos;
    for (const char* name : {"chelsea", "coffee"}) {
        photos.push_back(read_ppm(fixture(name), name));
        ASSERT_EQ(photos.back().width, kGridX) << name;
        ASSERT_EQ(photos.back().height, kGridY) << name;
    }
    std::vector<double> ours, edge, world;
    std::string table =
        "| light | LV | photograph | ours (deg) | grey world (deg) | grey edge (deg) | settled (frame) |\n"
        "|---|---|---|---|---|---|---|\n";
    for (const LightPoint& light : calibration().lights) {
        for (const Photo& photo : photos) {
            SCOPED_TRACE(std::string(light.light.name) + " " + photo.name);
            Camera cam;
            ASSERT_NO_FATAL_FAILURE(cam.start());
            LoopRun run;
            stream(cam, photo, light, kFrames, &run);
            run.settled = settled_frame(run.estimate);
            ours.push_back(run.error.back());
            world.push_back(run.grey_world);
            edge.push_back(run.grey_edge);
            char row[200];
            std::snprintf(row, sizeof row, "| %s | %.1f | %s | %.2f | %.2f | %.2f | %d |\n", light.light.name,
                          light.light.lv / 10.0, photo.name.c_str(), run.error.back(), run.grey_world, run.grey_edge,
                          run.settled);
            table += row;
            EXPECT_LE(run.settled, 15) << "the estimate settles within 15 frames";
        }
    }
    char summary[200];
    std::snprintf(summary, sizeof summary, "| median | | | %.2f | %.2f | %.2f | |\n| worst | | | %.2f | %.2f | %.2f | |\n",
                  median(ours), median(world), median(edge), *std::max_element(ours.begin(), ours.end()),
                  *std::max_element(world.begin(), world.end()), *std::max_element(edge.begin(), edge.end()));
    table += summary;
    std::printf("%s", table.c_str());
    EXPECT_LE(median(ours), median(edge)) << "the median error is at most grey edge's";
    EXPECT_LT(*std::max_element(ours.begin(), ours.end()), 10.0) << "the worst case stays below 10 degrees";
}

// A light step from A to D65 at the same photograph: after the step the estimate walks to its new
// answer without passing it, and settles within 15 frames.
TEST(AwbPhotoLoop, LightStepResettlesWithoutOvershoot) {
    const Photo photo = read_ppm(fixture("chelsea"), "chelsea");
    ASSERT_EQ(photo.width, kGridX);
    const LightPoint* a = awb_calibration::light_point("A");
    const LightPoint* d65 = awb_calibration::light_point("D65");
    ASSERT_TRUE(a != nullptr && d65 != nullptr);
    Camera cam;
    ASSERT_NO_FATAL_FAILURE(cam.start());
    LoopRun before, after;
    stream(cam, photo, *a, kFrames, &before);
    stream(cam, photo, *d65, kFrames, &after);
    const Rgb from = before.estimate.back(), to = after.estimate.back();
    const double span = angle_deg(from, to);
    ASSERT_GT(span, 10.0) << "the premise: the step moves the estimate far";
    for (size_t k = 0; k < after.estimate.size(); ++k) {
        SCOPED_TRACE(k);
        // Never further from the old answer than the new one lies (beyond the settled distance).
        EXPECT_LE(angle_deg(after.estimate[k], from), span + kSettledDeg);
        if (k > 0) {
            EXPECT_LE(angle_deg(after.estimate[k], to), angle_deg(after.estimate[k - 1], to) + kSettledDeg)
                << "the estimate does not swing back";
        }
    }
    EXPECT_LE(settled_frame(after.estimate), 15);
    std::printf("A to D65 step on chelsea: %.2f deg apart, settled at frame %d, error %.2f deg\n", span,
                settled_frame(after.estimate), after.error.back());
}

// Calibration round trip: a grey card under each calibration light, streamed, comes back as that
// light's own gains.
TEST(AwbPhotoLoop, GreyCardUnderEachCalibrationLightGivesItsGains) {
    const Photo card = grey_card(0.18);
    for (const LightPoint& light : calibration().lights) {
        SCOPED_TRACE(light.light.name);
        Camera cam;
        ASSERT_NO_FATAL_FAILURE(cam.start());
        LoopRun run;
        stream(cam, card, light, kFrames, &run);
        EXPECT_LE(run.error.back(), 1.0) << "the light's own gains " << light.gain.r << " " << light.gain.g << " "
                                         << light.gain.b;
    }
}

// The calibrated tuning loads through the accessor, as the library loads it at the scenario key,
// with no warning or error line on standard output (where the accessor prints) or on the host's
// logs. The colour sensor and the AI map, which the camera has no input for, come as records
// switched off; the sun/sky record the calibration leaves empty reports itself, as it does for
// any host that leaves it off.
TEST(AwbPhotoLoop, CalibratedTuningLoadsWithoutWarning) {
    using Log = awb_test::LevelLog<0>;
    using ErrLog = cam3a_test::LoggerCapture;
    std::string printed;
    {
        std::unique_ptr<cam3a_test::StdoutCapture> out;
        Camera cam({Log::log, ErrLog::log, nullptr, nullptr, Log::log});
        cam.before_key([&] {
            Log::lines().clear();
            ErrLog::clear();
            out = std::make_unique<cam3a_test::StdoutCapture>();
        });
        ASSERT_NO_FATAL_FAILURE(cam.start());
        ASSERT_NE(out, nullptr);
        printed = out->finish();
    }
    std::vector<std::string> lines = ErrLog::lines();
    for (const auto& line : Log::lines()) lines.push_back(line.text);
    lines.push_back(printed);
    EXPECT_GT(Log::lines().size(), 0u) << "the load is logged";
    static const char* const kAssistsOff[] = {
        "[0][Error] Wrong configuration (0) \n",  // sun/sky
    };
    for (const std::string& line : lines) {
        if (std::find(std::begin(kAssistsOff), std::end(kAssistsOff), line) != std::end(kAssistsOff)) continue;
        for (const char* bad : {"arn", "rror", "Err", "fail", "ERROR", "WARN", "nvalid"}) {
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
        }
    }
}

}  // namespace
