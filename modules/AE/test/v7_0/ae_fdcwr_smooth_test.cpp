// Face CWR smoothing through its core (ae_fdcwr_smooth.h) with input records: the trimmed mean of
// the short ring, the FIR ring's store, wrap and reset, the stable-only switch and the second
// window; and the v7_0 face CWR.
#include <gtest/gtest.h>

#include "ae_fdcwr_smooth.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_platform_policy.h"
#include "ae_targets_v7_0.h"

namespace {

// The smoothing's state and a frame's input as a v7_0 frame with one face, smoothing on and the
// flow stable hands them over.
struct SmoothFixture {
    ae_fdcwr_smooth_state st{};
    ae_fdcwr_smooth_in in{};
    SmoothFixture() {
        in.face_count = 1;
        in.en = 1;
        in.stable = 1;
    }
    ae_fdcwr_smooth_state& c() { return st; }
    void store(int32_t frames) { ae_fdcwr_smooth_store(&st, in, frames, ae_policy_v7_0); }
    int32_t mean() { return ae_fdcwr_smooth_mean(&st, in, ae_policy_v7_0); }
    void fir_store(int32_t frames, int32_t reset) { ae_fdcwr_fir_store(&st, in, frames, reset, ae_policy_v7_0); }
    int32_t fir_mean() { return ae_fdcwr_fir_mean(&st, in, ae_policy_v7_0); }
};

}  // namespace

// The extremes of the sorted window are left out and zero slots never count; with fewer than
// three frames nothing is trimmed, and frames 0 or 1 read slot 0 alone.
TEST(FdcwrSmooth, TrimmedMeanOfTheRing) {
    struct Case { int32_t ring[5]; int32_t frames; int32_t en; int32_t want; } cases[] = {
        {{100, 0, 300, 200, 0}, 5, 1, 150},   // sorted 0,0,100,200,300: middle 0,100,200 -> 300/2
        {{100, 300, 500, 0, 0}, 2, 1, 200},   // no trimming
        {{100, 300, 500, 0, 0}, 1, 1, 100},
        {{100, 300, 500, 0, 0}, 0, 1, 100},
        {{0, 0, 0, 0, 0}, 5, 1, 0},           // nothing to average
        {{100, 300, 500, 0, 0}, 3, 0, 0},     // switch off
        {{100, 300, 500, 0, 0}, 12, 1, 200},  // held to 10: 500 is trimmed, the mean of 100, 300
    };
    for (const auto& k : cases) {
        SmoothFixture s;
        for (int i = 0; i < 5; ++i) s.c().ring.slot[i] = k.ring[i];
        s.in.en = k.en;
        s.in.frames = k.frames;
        EXPECT_EQ(s.mean(), k.want) << k.frames;
    }
}

// The store picks the slot by the face frame counter; no face, or a window beyond the ring,
// clears it (the latter logged).
TEST(FdcwrSmooth, RingStore) {
    SmoothFixture s;
    std::string& log = capture_log(0x80);
    s.c().link_cwr = 700;
    s.in.face_frame_counter = 7;
    s.store(3);
    EXPECT_EQ(s.c().ring.slot[1], 700);
    s.store(1);
    EXPECT_EQ(s.c().ring.slot[0], 700);
    s.store(11);
    EXPECT_EQ(s.c().ring.slot[0], 0);
    EXPECT_EQ(s.c().ring.slot[1], 0);
    EXPECT_NE(log.find("[check_fdcwr_smooth_v7_0] Fdcwr smooth Frame Parameter Detection support<10frame\n"),
              std::string::npos);
    s.c().ring.slot[4] = 9;
    s.in.face_count = 0;
    s.store(5);
    EXPECT_EQ(s.c().ring.slot[4], 0);
}

// FIR frames above the ring use its 30 slots: the index wraps at 30 and the start-to-end
// difference compares the newest slot with the one after it.
TEST(FdcwrSmooth, FirWrapsAtThirty) {
    SmoothFixture s;
    s.in.fir_frames = 40;
    for (uint32_t n = 0; n < 32; ++n) {
        s.c().fir_counter = n;
        s.c().link_cwr = static_cast<int32_t>(100 + n);
        s.fir_store(40, 0);
    }
    // Frames 30 and 31 overwrote slots 0 and 1; slot 2 still holds frame 2.
    EXPECT_EQ(s.c().fir[0], 130);
    EXPECT_EQ(s.c().fir[1], 131);
    EXPECT_EQ(s.c().s_e_diff, 131 - 102);
    int64_t sum = 0;
    for (int32_t v : s.c().fir) sum += v;
    EXPECT_EQ(s.fir_mean(), sum / 30);
}

// A reset (or a frame without faces) clears the FIR ring, and the difference reads 0.
TEST(FdcwrSmooth, FirReset) {
    for (int no_face = 0; no_face < 2; ++no_face) {
        SmoothFixture s;
        for (int i = 0; i < 30; ++i) s.c().fir[i] = 50 * (i + 1);
        s.c().link_cwr = 900;
        s.c().fir_counter = 4;
        if (no_face) s.in.face_count = 0;
        s.fir_store(10, no_face ? 0 : 1);
        for (int32_t v : s.c().fir) EXPECT_EQ(v, 0);
        EXPECT_EQ(s.c().s_e_diff, 0);
        s.in.fir_frames = 10;
        EXPECT_EQ(s.fir_mean(), 0);
    }
}

// With the stable-only switch set and the flow not stable, both the store and the mean take one
// slot, whatever the tuning's frames.
TEST(FdcwrSmooth, StableOnlyWhileNotStable) {
    SmoothFixture s;
    s.in.stable_only = 1;
    s.in.fir_frames = 5;
    s.in.stable = 0;
    s.c().fir[1] = 400;
    s.c().fir_counter = 3;
    s.c().link_cwr = 800;
    s.fir_store(5, 0);
    EXPECT_EQ(s.c().fir[0], 800);
    EXPECT_EQ(s.c().fir[3], 0);
    EXPECT_EQ(s.c().s_e_diff, 0);  // a one-slot ring compares slot 0 with itself
    EXPECT_EQ(s.fir_mean(), 800);
    s.in.stable = 1;
    EXPECT_EQ(s.fir_mean(), 600);
}

// A second window longer than the ring reads the 30 slots and nothing after them.
TEST(FdcwrSmooth, SecondWindowHeldToTheRing) {
    struct Case { int32_t frames2; int32_t want; } cases[] = {{0, 0}, {2, 150}, {30, 294}, {31, 294}, {1000, 294}};
    for (const auto& k : cases) {
        SmoothFixture s;
        for (int i = 0; i < 30; ++i) s.c().fir[i] = 300;  // slots 2..29; the window of 30 gives 8,550 / 29
        s.c().fir[0] = 0;
        s.c().fir[1] = 150;
        s.c().fir_counter = 0x7fffffff;  // stored right after the ring
        s.in.fir_frames = 1;
        s.in.fir_frames2 = k.frames2;
        s.fir_mean();
        EXPECT_EQ(s.c().avg2, k.want) << k.frames2;
    }
}

// The face CWR scales the CWV by threshold over face luminance; a threshold below the metered
// face luminance adds exactly 1, and no face luminance gives 0 without dividing.
TEST(FaceCwr, FromThresholdAndFaceLuminance) {
    struct Case { uint32_t cwv; int32_t thd, y, meter_fdy, want; } cases[] = {
        {1000, 600, 300, 0, 2000},
        {1000, 600, 300, 601, 2001},  // thd just below meter_FDY: CWR + 1
        {1000, 600, 300, 600, 2000},
        {1000, 600, 0, 700, 0},
        {1000, 100, 3000, 0, 33},     // truncating
        {4095, 4095, 1, 0, 16769025},
    };
    MeterInstance m;
    std::string& log = capture_log(0x80);
    for (const auto& k : cases) {
        m.s().metering.stat.cwv_y = k.cwv;
        m.s().face_track.fy.meter_fdy = k.meter_fdy;
        EXPECT_EQ(get_fd_cwr_v7_0(m.d, k.thd, k.y), k.want) << k.thd << " " << k.y;
    }
    EXPECT_NE(log.find("[get_fd_cwr_v7_0]  y:300, thd:600, gain:2048, target:2001\n"), std::string::npos);
}
