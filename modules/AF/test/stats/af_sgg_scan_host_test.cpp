// The SGG scan of the hardware calibration as a tuning engineer runs it: libcorvin loaded with
// dlopen, the calibration's tuning slots set by commands written to the device's camera-debug
// input property (the channel clears it through the host's set_prop), and every frame the AFO
// statistics of a photograph rendered at the scene brightness of the moment. The camera applies
// the SGG (the green gamma) the library hands back in its hardware configuration before its focus
// filters, as the ISP does, and its sensor adds noise that grows with the ISO.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_afo_camera.h"
#include "af_frame_items.h"

namespace af_sgg_scan_host_test {

using namespace cam3a_camera::af_lens;
using af_host::props;

namespace {

constexpr uint32_t kDev = 0;

int set_prop(const char* name, const char* value) {
    props()[name] = value;
    return 0;
}

// The green gamma of the statistics: knots at the 10-bit inputs 8, 16, ..., 512 give SGG1..SGG7,
// 0 at 0 and 255 at 1,023, linear in between. Preset 1 (2, 4, ..., 128) is the straight line x / 4.
double sgg_curve(const int32_t sgg[7], double x) {
    const double xs[9] = {0, 8, 16, 32, 64, 128, 256, 512, 1023};
    const double ys[9] = {0, double(sgg[0]), double(sgg[1]), double(sgg[2]), double(sgg[3]),
                          double(sgg[4]), double(sgg[5]), double(sgg[6]), 255};
    x = std::clamp(x, 0.0, 1023.0);
    int k = 0;
    while (k < 7 && x > xs[k + 1]) ++k;
    return ys[k] + (ys[k + 1] - ys[k]) * (x - xs[k]) / (xs[k + 1] - xs[k]);
}

// The camera: the photograph in focus, lit at `light` (its 8-bit values scaled), seen by a
// sensor with read noise of `noise` 10-bit codes. The colour sums are linear; the focus filters
// see the green after the SGG curve.
struct SggCamera {
    Image image = camera_photo();
    std::vector<double> sharp = blurred(image, 0.7);
    AfoLayout lay;
    uint64_t seed = 5;

    std::vector<uint8_t> frame(double light, double noise, const int32_t sgg[7]) {
        const int32_t w = image.width, h = image.height;
        std::vector<double> lin(sharp.size()), out(sharp.size());
        for (size_t i = 0; i < sharp.size(); ++i) {
            double n = -6.0;
            for (int k = 0; k < 12; ++k) n += next_uniform(&seed);
            lin[i] = std::clamp(sharp[i] * light * 4.0 + noise * n, 0.0, 1023.0);
            out[i] = sgg_curve(sgg, lin[i]);
        }
        auto at = [&](const std::vector<double>& px, int64_t x, int64_t y) {
            x = std::clamp<int64_t>(x, 0, w - 1);
            y = std::clamp<int64_t>(y, 0, h - 1);
            return px[static_cast<size_t>(y * w + x)];
        };
        std::vector<AfoValues> v(static_cast<size_t>(lay.blk_num_x * lay.blk_num_y));
        for (int32_t by = 0; by < lay.blk_num_y; ++by) {
            for (int32_t bx = 0; bx < lay.blk_num_x; ++bx) {
                double fv_v = 0, h0 = 0, h1 = 0, h2 = 0, g = 0, r = 0, b = 0;
                for (int32_t j = 0; j < lay.blk_sz_y; ++j) {
                    for (int32_t i = 0; i < lay.blk_sz_x; ++i) {
                        const int64_t x = int64_t{bx} * lay.blk_sz_x + i, y = int64_t{by} * lay.blk_sz_y + j;
                        const double c = at(out, x, y);
                        fv_v += std::fabs(at(out, x, y + 1) - c);
                        h0 += std::fabs(at(out, x + 1, y) - c);
                        h1 += std::fabs(at(out, x + 2, y) - c);
                        h2 += std::fabs(at(out, x + 1, y) - at(out, x - 1, y));
                        const double linear = at(lin, x, y) / 4.0;
                        if ((i + j) % 2 == 0) g += linear;
                        else if (j % 2 == 0) r += linear;
                        else b += linear;
                    }
                }
                AfoValues& o = v[static_cast<size_t>(by * lay.blk_num_x + bx)];
                o.v = static_cast<uint32_t>(std::lround(fv_v));
                o.h0 = static_cast<uint32_t>(std::lround(h0));
                o.h1 = static_cast<uint32_t>(std::lround(h1));
                o.h2 = static_cast<uint32_t>(std::lround(h2));
                o.x1 = o.h0 / 2;
                o.x2 = o.v / 2;
                o.g = static_cast<uint32_t>(std::lround(g));
                o.r = static_cast<uint32_t>(std::lround(r));
                o.b = static_cast<uint32_t>(std::lround(b));
            }
        }
        return pack_afo(v, lay);
    }
};

// The presets the engineer tries, with their rows of the library's SGG table.
struct Preset {
    int32_t number;
    int32_t sgg[7];
};
constexpr Preset kPresets[] = {
    {1, {2, 4, 8, 16, 32, 64, 128}},
    {9, {4, 7, 14, 26, 50, 90, 155}},
    {17, {8, 14, 25, 43, 71, 112, 171}},
    {24, {23, 32, 45, 64, 91, 128, 181}},
};

// ISO levels of the tuning record, with the sensor noise (10-bit codes) at each.
struct Level {
    int32_t iso;
    double noise;
};

struct Rig {
    af_host::Corvin lib;
    std::unique_ptr<AfoHostFrame> host;
    SggCamera cam;
    double light = 1.0;
    double noise = 0.0;

    Rig() {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.af.enable.0"] = "1";  // the channel of device 0
        lib.load();
        ext_func_common functions = {cam3a_test::LoggerCapture::log, af_host::get_prop, set_prop, nullptr};
        lib.process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
        lib.init_with(kDev, nullptr, 0);
        af_tuning::NvramBlock block;
        // The statistics thresholds' record: 8 ISO levels from 100 up, SGG of preset 12 everywhere.
        const int32_t preset12[7] = {4, 9, 17, 31, 56, 97, 161};
        af_tuning::edit_block<af_hwthres_View>(block.get()->hwthres, [&](af_hwthres_View& v) {
            v.iso_num = 8;
            for (size_t i = 0; i < 8; ++i) {
                v.iso[i] = 100 << i;
                for (size_t k = 0; k < 7; ++k) v.sgg[k][i] = preset12[k];
            }
        });
        lib.init_v2(kDev, &block);
        AfoCamera geometry;
        host.reset(new AfoHostFrame(lib.process, kDev, geometry.config()));
        host->set_mode(1);
    }
    ~Rig() {
        if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    }
    void frame() {
        std::vector<uint8_t> afo = cam.frame(light, noise, host->hw.sgg);
        host->frame(300, afo);
    }
    // A camera-debug command ("id value ..."): the channel takes it at the end of the frame it is
    // written before, so the calibration acts on it from the frame after.
    void command(const std::string& text) {
        props()["vendor.debug.af.input.0"] = text;
        frame();
        EXPECT_EQ(props()["vendor.debug.af.input.0"], "") << text;
    }
};

// The first two numbers after `head` of every captured line that starts with it.
std::vector<std::pair<int32_t, int32_t>> pairs_after(const char* head) {
    std::vector<std::pair<int32_t, int32_t>> out;
    const std::string format = std::string(head) + "%d, %d";
    for (const std::string& line : af_host::lines()) {
        int32_t a = 0, b = 0;
        if (line.rfind(head, 0) == 0 && sscanf(line.c_str(), format.c_str(), &a, &b) == 2) out.push_back({a, b});
    }
    return out;
}

}  // namespace

// The first three ISO levels of the record, the sensor's noise growing with them. At ISO 100
// and 200 the engineer sweeps the light from dim to bright under each preset; at ISO 400 the
// light stays put (one brightness: every preset scores 0, and the later one wins the tie). Each
// level keeps the preset with the best score it logged; mode 3 writes the chosen presets into the
// loaded record, so that with the slot back at 0 a focus run configures the hardware at each
// level's ISO with them.
TEST(SggScanHost, ScanThroughTheDebugChannelChoosesAndApplies) {
    Rig rig;
    ASSERT_GT(rig.cam.image.width, 0);
    const Level levels[3] = {{100, 1.0}, {200, 24.0}, {400, 16.0}};
    const double sweep[] = {0.15, 0.25, 0.4, 0.6, 0.8, 1.0};
    rig.command("17 1");  // mode 1: reset
    rig.command("17 2");  // mode 2: SGG scan
    rig.frame();
    std::vector<std::vector<std::pair<int32_t, int32_t>>> scores;
    std::vector<int32_t> chosen;
    for (const Level& level : levels) {
        rig.host->in.iso = level.iso;
        rig.noise = level.noise;
        cam3a_test::LoggerCapture::clear();
        for (const Preset& p : kPresets) {
            rig.light = 0.5;
            rig.command("21 " + std::to_string(p.number));
            rig.command("18 1");  // apply the preset under test
            rig.command("18 2");  // measure from the next frame on
            EXPECT_EQ(0, memcmp(rig.host->hw.sgg, p.sgg, sizeof p.sgg)) << "preset " << p.number;
            EXPECT_EQ(rig.host->hw.th_h0, 0);  // thresholds off while SGG is scanned
            rig.frame();  // the trigger's change itself measures nothing
            if (level.iso != 400) {
                for (double light : sweep) {
                    rig.light = light;
                    rig.frame();
                }
            } else {
                for (int n = 0; n < 5; ++n) rig.frame();
            }
            rig.command("18 3");  // score
            rig.frame();
        }
        rig.command("18 4");  // choose
        rig.frame();
        scores.push_back(pairs_after("[kAfHwHwSGG][SV1==]"));
        const auto ret = pairs_after("[kAfHwHwSGG][retmax]");
        ASSERT_EQ(ret.size(), 1u) << "ISO " << level.iso;
        chosen.push_back(ret[0].first);
        // Every measurement is taken at the level's ISO; the brightness bins follow the light.
        std::set<int32_t> bins;
        for (const std::string& line : af_host::lines()) {
            int32_t iso = 0, preset = 0, b = 0, fv = 0;
            if (sscanf(line.c_str(), "[kAfHwHwSGG][FV1==]%d, %d, %d, %d", &iso, &preset, &b, &fv) != 4) continue;
            EXPECT_EQ(iso, level.iso);
            EXPECT_GT(fv, 0);
            bins.insert(b / 4);
        }
        if (level.iso == 400) {
            EXPECT_EQ(bins.size(), 1u);
        } else {
            EXPECT_GE(bins.size(), 6u) << "ISO " << level.iso;  // six lights (noise may split one)
        }
    }
    for (size_t l = 0; l < 3; ++l) {
        const auto& s = scores[l];
        ASSERT_EQ(s.size(), 4u) << "ISO " << levels[l].iso;
        int32_t best = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            EXPECT_EQ(s[k].first, kPresets[k].number);
            if (s[k].second >= s[static_cast<size_t>(best)].second) best = static_cast<int32_t>(k);
        }
        EXPECT_EQ(chosen[l], kPresets[best].number) << "ISO " << levels[l].iso;
    }
    // A quiet sensor: under the straight-line preset the focus value grows with the light, and
    // the preset that lifts the shadows most is the flattest.
    EXPECT_LT(scores[0][0].second, scores[0][3].second);
    EXPECT_EQ(chosen[0], 24);
    // A noisy one: lifting the shadows lifts their noise too, and a milder preset wins.
    EXPECT_LT(scores[1][3].second, scores[1][1].second);
    EXPECT_NE(chosen[1], 24);
    // One brightness: a single bin, score 0 for every preset; the last one tried wins.
    for (const auto& s : scores[2]) EXPECT_EQ(s.second, 0);
    EXPECT_EQ(chosen[2], 24);

    // Apply (mode 3), then leave the calibration with the SGG slot back at 0 (from the record).
    // A focus run configures the statistics hardware anew at the frame's ISO.
    rig.command("17 3");
    rig.frame();
    rig.command("21 0");
    rig.command("17 0");
    auto configured_at = [&rig](int32_t iso) {
        rig.host->in.iso = iso;
        rig.host->command(AF_TRIGGER);
        for (int n = 0; n < 8; ++n) rig.frame();
        return std::vector<int32_t>(rig.host->hw.sgg, rig.host->hw.sgg + 7);
    };
    for (size_t l = 0; l < 3; ++l) {
        const Preset* p = std::find_if(std::begin(kPresets), std::end(kPresets),
                                       [&](const Preset& q) { return q.number == chosen[l]; });
        ASSERT_NE(p, std::end(kPresets));
        EXPECT_EQ(configured_at(levels[l].iso), std::vector<int32_t>(p->sgg, p->sgg + 7)) << "ISO " << levels[l].iso;
    }
    // The fourth level (ISO 800) was not scanned: it keeps the record's preset 12.
    EXPECT_EQ(configured_at(800), (std::vector<int32_t>{4, 9, 17, 31, 56, 97, 161}));
}

}  // namespace af_sgg_scan_host_test
