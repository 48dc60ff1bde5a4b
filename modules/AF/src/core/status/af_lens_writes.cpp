// The range-checked lens writes.
#include "af_lens_writes.h"
#include "af_device.h"

#include "af_log.h"
#include "af_main.h"

namespace {

// The optical-zoom limits in use; all zero (zoom off, empty ranges) before a tuning source.
af_opticalzoom_View zoom_limits(const af_Main_Data& main) {
    return main.tuning.opticalzoom ? *main.tuning.opticalzoom : af_opticalzoom_View{};
}

bool within(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }

// One checked write: `value` into `out` when it lies in [lo, hi] (kept while `hold`); else
// nothing is written and, when `report`, the error line (value, lo, hi) is logged. True when
// `value` was written.
bool checked_write(int32_t value, int32_t lo, int32_t hi, bool hold, int32_t* out, bool report, const char* error_line) {
    if (!within(value, lo, hi)) {
        if (report) AF_LOG(error_line, value, lo, hi);
        return false;
    }
    if (hold) return false;
    *out = value;
    return true;
}

}  // namespace

bool AF_SetFocusPos(const af_Device& dev, int32_t position) {
    af_Main_Data* main = dev.main;
    if (!main) return false;
    return checked_write(position, main->focus.range_min, main->focus.range_max, main->flow.lens_not_ready == 1,
                         &main->results.output.focus_pos, true,
                         "Set error position(%d) to focus group valid range from %d to %d");
}

void AF_SetZoomPos(const af_Device& dev, int32_t position) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    checked_write(position, oz.zoom_pos_min, oz.zoom_pos_max, main->flow.zoom_not_ready == 1,
                  &main->results.output.zoom_pos, oz.enable != 0,
                  "Set error position(%d) to zoom group  valid range from %d to %d");
}

void AF_SetFocusSpeed(const af_Device& dev, int32_t speed) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    checked_write(speed, oz.focus_speed_min, oz.focus_speed_max, false, &main->results.output.focus_motor_speed,
                  oz.enable != 0, "Set error speed to focus motor %d valid range from %d to %d");
}

void AF_SetZoomSpeed(const af_Device& dev, int32_t speed) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    const af_opticalzoom_View oz = zoom_limits(*main);
    checked_write(speed, oz.zoom_speed_min, oz.zoom_speed_max, false, &main->results.output.zoom_motor_speed,
                  oz.enable != 0, "Set error speed to zoom motor %d valid range from %d to %d");
}

int32_t AF_GetLensPos(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return main ? main->flow.lens_pos : 0;
}

int32_t AF_GetZoomPos(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return main ? main->flow.zoom_pos : 0;
}
