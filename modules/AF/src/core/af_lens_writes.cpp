// The range-checked lens writes.
#include "af_lens_writes.h"

#include "af_log.h"
#include "af_main.h"

namespace {

// The optical-zoom limits in use; all zero (zoom off, empty ranges) before a tuning source.
af_opticalzoom_View zoom_limits(const af_Main_Data& main) {
    // With all limits 0, within() still accepts the value 0 itself, so zoom position 0 can be
    // written while 5 is refused, without a log line because `enable` is 0 too.
    return main.tuning.opticalzoom ? *main.tuning.opticalzoom : af_opticalzoom_View{};
}

// Both ends belong to the range; when lo is above hi no value passes.
bool within(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }

}  // namespace

// An out-of-range position is dropped, not clamped: with a range of 100 to 900, a request for 901
// leaves the output at the position it already had.
void AF_SetFocusPos(uint32_t device, int32_t position) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    const af_MainFocus& range = main->focus;
    if (!within(position, range.range_min, range.range_max)) {
        AF_LOG("Set error position(%d) to focus group valid range from %d to %d", position, range.range_min,
               range.range_max);
        return;
    }
    // While the flag is 1 a valid position is dropped as well, this time without a log line.
    if (main->flow.lens_not_ready != 1) main->results.output.focus_pos = position;
}

void AF_SetZoomPos(uint32_t device, int32_t position) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    if (!within(position, oz.zoom_pos_min, oz.zoom_pos_max)) {
        if (oz.enable != 0)
            AF_LOG("Set error position(%d) to zoom group  valid range from %d to %d", position, oz.zoom_pos_min,
                   oz.zoom_pos_max);
        return;
    }
    if (main->flow.zoom_not_ready != 1) main->results.output.zoom_pos = position;
}

// Unlike the position writes, the speed writes do not look at the not-ready flags: a speed within
// the limits goes to the output at once, and one outside them leaves the earlier speed in place.
void AF_SetFocusSpeed(uint32_t device, int32_t speed) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    if (within(speed, oz.focus_speed_min, oz.focus_speed_max)) {
        main->results.output.focus_motor_speed = speed;
    } else if (oz.enable != 0) {
        AF_LOG("Set error speed to focus motor %d valid range from %d to %d", speed, oz.focus_speed_min,
               oz.focus_speed_max);
    }
}

void AF_SetZoomSpeed(uint32_t device, int32_t speed) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    if (within(speed, oz.zoom_speed_min, oz.zoom_speed_max)) {
        main->results.output.zoom_motor_speed = speed;
    } else if (oz.enable != 0) {
        AF_LOG("Set error speed to zoom motor %d valid range from %d to %d", speed, oz.zoom_speed_min,
               oz.zoom_speed_max);
    }
}

// Gives the position held in the flow data, not the one AF_SetFocusPos last put into the output. A
// result of 0 can also mean that there is no Main buffer.
int32_t AF_GetLensPos(uint32_t device) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    return main ? main->flow.lens_pos : 0;
}

int32_t AF_GetZoomPos(uint32_t device) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    return main ? main->flow.zoom_pos : 0;
}
