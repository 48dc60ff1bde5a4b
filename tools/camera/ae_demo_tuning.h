// The auto-exposure tuning of the demo camera (tools/camera/ae_camera.h), as a tuning engineer
// would choose it for that sensor: the named values the database builder of the loop tests and the
// demo host writes (tests/support/ae_loop_tuning.cpp). Each says its unit and why.
#pragma once

#include <stdint.h>

namespace cam3a_camera {
namespace ae_demo_tuning {

// The metered value the exposure aims at, 12-bit: 512 of 4,095 is an 18 % grey with headroom
// for highlights three stops above it.
constexpr int32_t kTarget = 512;

// Convergence thresholds in the library's EV base units (about 0.01 EV each): stable once within
// 3 (about 0.03 EV, below what a viewer sees), unstable again beyond 6, so that frame-to-frame
// noise does not toggle the state.
constexpr int32_t kStableIn = 3;
constexpr int32_t kStableOut = 6;

// The exposure table's anchors: exposure limits in microseconds and ISO ratios x1000 of the base
// ISO. Exposure first, at base ISO, from 1/10,000 s (bright daylight) to 1/17 s (58,823 us, the
// longest exposure that still gives 17 frames a second), so that gain and its noise come only
// once the exposure can grow no more; then ISO up to 168x at that exposure (the sensor's
// analogue and ISP gain together).
struct Anchor {
    uint32_t exp_max_us, exp_min_us, iso_max_x1000, iso_min_x1000;
};
constexpr Anchor kAnchors[] = {
    {10000, 100, 1000, 1000},
    {58823, 10000, 1000, 1000},
    {58823, 58823, 168000, 1000},
};

}  // namespace ae_demo_tuning
}  // namespace cam3a_camera
