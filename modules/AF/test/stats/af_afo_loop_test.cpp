// Single AF in a closed loop through libcorvin's exports, loaded as a camera host loads it, on
// AFO statistics rendered from a photograph: every frame the host hands the library the AFO
// buffer of the scene seen at the lens's position (AF_SETUP_AFO_V2 item 1), runs AF_HANDLE_V2
// and commands output word 0 to a lens that follows one or two frames late at a limited speed.
// The library measures the FV itself, from the buffer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_frame_items.h"
#include "af_afo_camera.h"

namespace af_afo_loop_test {

using namespace cam3a_camera::af_lens;

namespace {

constexpr uint32_t kDev = 0;

// A device of the loaded library in single AF, with the search of the in-library loop.
struct Device {
    af_host::Corvin lib;
    std::unique_ptr<AfoHostFrame> host;

    void start(const AfoCamera& cam) {
        af_host::props()["vendor.debug.af.log.enable"] = "0";
        lib.load();
        lib.init_with(kDev, nullptr, 0);
        af_tuning::NvramBlock block;
        loop_search_tuning(block.get());
        lib.init_v2(kDev, &block);
        host.reset(new AfoHostFrame(lib.process, kDev, cam.config()));
        host->set_mode(1);
    }
    ~Device() {
        if (lib.finalize) lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    }
    void frame(int32_t lens_pos, std::vector<uint8_t> afo) { host->frame(lens_pos, afo); }
    const af_HandleOutput& out() const { return host->out; }
};

struct Result {
    int32_t frames = -1;    // frames from the trigger until the search is done (-1: never)
    int32_t final_out = 0;  // output word 0 when done
    int32_t settled = 0;    // where the lens rests a few frames later
    int32_t reversals = 0;  // turns of the lens
    bool fv_seen = false;   // the library reported a non-zero FV
    std::vector<SweepRow> rows;
};

Result run(const FocusScene& scene, int32_t start, int32_t lag, int32_t speed, int32_t max_frames) {
    AfoCamera cam;
    cam.scene = scene;
    Device d;
    d.start(cam);
    Lens lens;
    lens.lag = lag;
    lens.max_speed = speed;
    lens.place(start);
    d.frame(lens.position(), cam.frame(lens.position()));
    d.host->command(AF_TRIGGER);
    Result r;
    int32_t last_dir = 0, prev = lens.position(), tail = -1;
    for (int32_t n = 1; n <= max_frames; ++n) {
        const int32_t at = lens.position();
        d.frame(at, cam.frame(at));
        r.fv_seen = r.fv_seen || d.out().fv > 0;
        r.rows.push_back({n, d.out().focus_pos, at, static_cast<double>(d.out().fv), d.out().best_pos});
        lens.command(d.out().focus_pos);
        lens.step();
        const int32_t dd = lens.position() - prev;
        if (dd != 0) {
            const int32_t dir = dd > 0 ? 1 : -1;
            if (last_dir != 0 && dir != last_dir) ++r.reversals;
            last_dir = dir;
        }
        prev = lens.position();
        if (r.frames < 0 && d.out().is_search_done == 1) {
            r.frames = n;
            r.final_out = d.out().focus_pos;
            tail = 6;  // a few more frames: the lens must come to rest there
        }
        if (tail > 0 && --tail == 0) break;
    }
    r.settled = lens.position();
    return r;
}

}  // namespace

// The photograph sharpest at p*, from either side, with the lens one or two frames late and
// limited in speed: the search ends done within max(4, B / 4) DAC of p* and inside its frame
// budget, the lens rests there, and it never hunts. B is the search's step, 8 % of the search
// range.
TEST(AfoLoop, SingleAfFindsTheSharpestRenderedPosition) {
    FocusScene photo;
    photo.image = camera_photo();
    ASSERT_GT(photo.image.width, 0);
    struct Case {
        int32_t sharpest, start, lag, speed;
    } cases[] = {
        {520, 300, 1, 60}, {360, 700, 2, 40}, {640, 200, 1, 1023}, {600, 900, 1, 80}, {440, 300, 1, 60},
        // Near the macro end of the search range (200..800), and from there down with the lens
        // two frames late.
        {760, 300, 1, 60}, {440, 800, 2, 60},
    };
    const int32_t b = 8 * 600 / 100;
    for (const Case& c : cases) {
        FocusScene scene = photo;
        scene.sharpest = c.sharpest;
        const Result r = run(scene, c.start, c.lag, c.speed, 80);
        // The first run, for tools/plot_af.sh, when the variable names a file.
        const char* csv = getenv(kSweepCsvEnv);
        if (csv && &c == &cases[0]) {
            EXPECT_TRUE(write_sweep_csv(csv, r.rows)) << csv;
        }
        const std::string what = "p* " + std::to_string(c.sharpest) + " from " + std::to_string(c.start);
        ASSERT_GT(r.frames, 0) << what;
        EXPECT_TRUE(r.fv_seen) << what;
        EXPECT_LE(std::abs(r.final_out - c.sharpest), std::max(4, b / 4)) << what;
        EXPECT_EQ(r.settled, r.final_out) << what;
        EXPECT_LE(r.reversals, 3) << what;
        EXPECT_LE(r.frames, 40) << what;
    }
}

// In steady frames the FV the library reports (output +168) is the spot's H of the filter type
// the configuration reports at byte 100 (set 0 H1, 1 H0, 2 H2, 3 H1) plus i4StatGain x V, summed
// by the test from the buffer it handed over. The spot's blocks are found first with probe frames
// whose blocks each carry one bit.
TEST(AfoLoop, ReportedFvIsTheSpotOfTheFilterInForce) {
    AfoCamera cam;
    cam.scene.image = camera_photo();
    Device d;
    d.start(cam);
    const int32_t blocks = cam.lay.blk_num_x * cam.lay.blk_num_y;
    std::vector<bool> spot(static_cast<size_t>(blocks), false);
    for (int32_t first = 0; first < blocks; first += 30) {
        std::vector<AfoValues> probe(static_cast<size_t>(blocks));
        for (int32_t k = first; k < std::min(blocks, first + 30); ++k) {
            AfoValues& v = probe[static_cast<size_t>(k)];
            v.h0 = v.h1 = v.h2 = 1u << (k - first);
            v.g = 1000;
        }
        d.frame(300, pack_afo(probe, cam.lay));
        for (int32_t k = first; k < std::min(blocks, first + 30); ++k) {
            if ((d.out().fv >> (k - first)) & 1) spot[static_cast<size_t>(k)] = true;
        }
    }
    const int32_t in_spot = static_cast<int32_t>(std::count(spot.begin(), spot.end(), true));
    ASSERT_GT(in_spot, 0);
    const int32_t gain = af_tuning::read_block<af_common_View>(af_tuning::NvramBlock().data().common).stat_gain;
    for (int32_t pos : {300, 500, 520}) {
        const std::vector<AfoValues> v = afo_values(cam.scene, pos, cam.lay);
        d.frame(pos, pack_afo(v, cam.lay));
        const int32_t filter = d.host->hw.filter_type[0];
        int64_t want = 0;
        for (int32_t k = 0; k < blocks; ++k) {
            if (!spot[static_cast<size_t>(k)]) continue;
            const AfoValues& b = v[static_cast<size_t>(k)];
            const uint32_t h = filter == 1 ? b.h0 : (filter == 2 ? b.h2 : b.h1);
            want += static_cast<int64_t>(h) + static_cast<int64_t>(gain) * b.v;
        }
        EXPECT_EQ(d.out().fv, want) << "lens at " << pos << ", filter " << filter;
    }
}

}  // namespace af_afo_loop_test
