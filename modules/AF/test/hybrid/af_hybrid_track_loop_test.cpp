// The hybrid move in a closed loop at the module: each frame the PD library's list is rendered
// from where the simulated lens was when the frame was exposed, the module's frame work and the
// tracking step run as the AF core runs them in its move state, and the lens (a frame late, at a
// limited speed) heads for the step's next position.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "af_hybrid.h"
#include "af_lens.h"
#include "af_test_host.h"

namespace {

using cam3a_camera::af_lens::Lens;
using cam3a_camera::af_lens::PdScene;
using cam3a_camera::af_lens::pd_list;

constexpr int32_t kStart = 300;
constexpr int32_t kSharpest = 500;  // 200 DAC away

struct Row {
    int32_t lens, next, result;
};

struct Trace {
    std::vector<Row> rows;
    int32_t settled = 0;  // where the lens comes to rest after the last command
    const Row& last() const { return rows.back(); }
};

struct Loop {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_pd_View pd = {};
    af_ld_View ld = {};
    af_hb_View hb = {};
    int32_t table[30] = {};
    PdScene scene;
    int32_t flash = 0;
    af_WinStatBuf a = {}, b = {};  // the frame's lists A and B

    Loop() {
        af_test::install(1);
        pd.pd_enable = 1;
        pd.caf_weak = 30;
        pd.caf_strong = 80;  // also the tracking confidence
        pd.mode_inf = pd.mode_mac = 1;
        pd.mov_speed_inf = pd.mov_speed_mac = 100;
        pd.conv_thr_inf = pd.conv_thr_mac = 20;  // a fine search starts within 20% of the table step
        hb.sub_win_cols = hb.sub_win_rows = 2;
        hb.mov_low_conf_count = 3;
        hb.mov_stable_timeout = 30;
        hb.hunt_itv = 10;
        hb.hunt_delta = 5;
        hb.hunt_count = 3;
        for (int32_t i = 0; i < 11; ++i) table[i] = 100 * i;
        af_Hybrid_Setup setup = {};
        setup.tuning = {&hb, &pd, &ld};
        setup.table_span = 1000;
        setup.limit_a = 9999;
        setup.limit_b = 120;
        setup.md3x3 = -1;
        setup.hb_table_count = 11;
        setup.hb_table_pos = table;
        setup.iso_first = 100;
        setup.iso_last = 6400;
        Hybrid_Setup(data.get(), &setup);
        InitHB(data.get());
        Hybrid_SetDafIOMode(data.get(), 2, 0, 1);
        scene.sharpest = kSharpest;
        scene.noise_dac = 2.0;
    }

    // The module's frame work on the list of a frame exposed at p.
    void frameWork(int32_t number, int32_t p, uint64_t* rng) {
        a = pd_list(scene, p, 2, 2, rng);
        b = af_WinStatBuf{};
        b.source_id = 512;
        af_HybridFrameInput& fi = data->frame_in;
        fi.list_a = &a;
        fi.list_b = &b;
        fi.moving_track = 1;
        fi.frame_number = number;
        fi.lens_pos = p;
        fi.inf = 0;
        fi.mac = 1000;
        fi.range_upper = 1000;
        fi.roi_kind = 4;
        fi.iso = 100;
        fi.pd_window_count = 4;
        ASSERT_EQ(Hybrid_ProcessFrame(data.get()), 100);
    }

    // A move from kStart until the step stops moving (at most 40 frames): a Prepare frame, the
    // tracking reset, then a tracking step per frame.
    Trace run() {
        Trace out;
        Lens lens;
        lens.lag = 1;
        lens.max_speed = 80;
        lens.place(kStart);
        uint64_t rng = 7;
        int32_t number = 1;
        frameWork(number, lens.position(), &rng);
        Hybrid_ResetTracking(data.get(), number, 0);
        lens.step();
        for (int32_t k = 0; k < 40; ++k) {
            const int32_t p = lens.position();
            frameWork(++number, p, &rng);
            af_HybridTrackInput& ti = data->track_in;
            ti.frame_number = number;
            ti.lens_pos = p;
            ti.inf = 0;
            ti.mac = 1000;
            ti.roi_kind = 4;
            ti.iso = 100;
            ti.stat_iso_first = 100;
            ti.stat_iso_last = 6400;
            ti.flash = flash;
            const int64_t d = p - scene.sharpest;
            ti.fv = 1000000 / (1 + d * d / 100);
            for (int32_t s = 0; s < 4; ++s) ti.stb[s] = 1;  // a still scene
            EXPECT_EQ(Hybrid_RunTracking(data.get()), 100);
            const af_HybridTrackOutput& o = data->track_out;
            out.rows.push_back(Row{p, o.next_pos, o.result});
            lens.command(o.next_pos);
            lens.step();
            if (o.result != kTrackResultMove) break;
        }
        for (int32_t k = 0; k < 8; ++k) lens.step();
        out.settled = lens.position();
        return out;
    }
};

int32_t maxLens(const Trace& r) {
    int32_t m = r.settled;
    for (const Row& row : r.rows) m = std::max(m, row.lens);
    return m;
}

TEST(HybridTrackLoop, ConfidentTargetIsReachedWithoutPassingItAndTheMoveStops) {
    Loop l;
    l.scene.confidence = 90;
    cam3a_test::LoggerCapture::clear();
    const Trace r = l.run();
    ASSERT_EQ(r.last().result, kTrackResultStop);
    // The lens, a frame late at 80 DAC a frame, is there by the fifth frame; the tracking waits
    // for its convergence count (5) and stops on it.
    EXPECT_LE(r.rows.size(), 6u);
    EXPECT_NEAR(r.settled, kSharpest, 4);
    EXPECT_LE(maxLens(r), kSharpest + 4);
    for (size_t k = 1; k < r.rows.size(); ++k) EXPECT_GE(r.rows[k].lens, r.rows[k - 1].lens) << k;
    EXPECT_FALSE(cam3a_test::LoggerCapture::linesWith("HBTrackM1_1 moving__ pd ").empty());
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("HBTrackM2 [trk_to__] PDAF tracking done").size(), 1u);
    EXPECT_TRUE(cam3a_test::LoggerCapture::linesWith("HBTrackM2 [mov_hunt]").empty());
}

TEST(HybridTrackLoop, MidConfidenceStopsShortOfTheTargetForAFineSearch) {
    // Spread over 4 frames so the fine search starts when the lens gets there.
    Loop l;
    l.scene.confidence = 70;
    l.hb.frame_ctrl_mov = 4;
    InitHB(l.data.get());
    Hybrid_SetDafIOMode(l.data.get(), 2, 0, 1);
    const Trace r = l.run();
    ASSERT_EQ(r.last().result, kTrackResultFineSearch);
    EXPECT_GE(r.rows.size(), 4u);
    // Stopped inside the 20 DAC threshold, short of the target: the fine search starts there.
    EXPECT_GT(r.settled, kSharpest - 20);
    EXPECT_LE(maxLens(r), kSharpest);
    for (size_t k = 1; k < r.rows.size(); ++k) EXPECT_GE(r.rows[k].next, r.rows[k - 1].next) << k;
}

TEST(HybridTrackLoop, WeakTargetOnAStillSceneEndsInAContrastSearch) {
    Loop l;
    l.scene.confidence = 10;
    cam3a_test::LoggerCapture::clear();
    const Trace r = l.run();
    ASSERT_EQ(r.last().result, kTrackResultContrast);
    EXPECT_EQ(r.rows.size(), 3u);  // Mov low conf count frames
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("HBTrackM2 [mov_low_] PDAF target invalid").size(), 1u);
}

TEST(HybridTrackLoop, FlashTracksOverItsOwnCount) {
    Loop l;
    l.scene.confidence = 90;
    l.hb.flash_track_num = 8;
    InitHB(l.data.get());
    Hybrid_SetDafIOMode(l.data.get(), 2, 0, 1);
    l.flash = 1;
    const Trace r = l.run();
    ASSERT_EQ(r.last().result, kTrackResultStop);
    EXPECT_EQ(r.rows.size(), 8u);
    EXPECT_NEAR(r.settled, kSharpest, 4);
    EXPECT_LE(maxLens(r), kSharpest + 4);
}

}  // namespace
