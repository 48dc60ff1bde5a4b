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

// A lens this close to its command has arrived (a motor driver may round); a command the lens has
// not reached after this many frames is given up on: the state goes on from where the lens is.
constexpr int32_t kLensArrivedDac = 2;
constexpr int32_t kLensWaitFrames = 8;
// The frames a lens may report itself late.
constexpr int32_t kLensLateFrames = 2;

bool arrived(int32_t pos, int32_t command) {
    const int64_t off = int64_t{pos} - command;
    return off >= -kLensArrivedDac && off <= kLensArrivedDac;
}

// One checked write: `value` into `out` when it lies in [lo, hi] (kept while `hold`); else
// nothing is written and, when `report`, the error line (value, lo, hi) is logged.
void checked_write(int32_t value, int32_t lo, int32_t hi, bool hold, int32_t* out, bool report, const char* error_line) {
    if (!within(value, lo, hi)) {
        if (report) AF_LOG(error_line, value, lo, hi);
        return;
    }
    if (!hold) *out = value;
}

}  // namespace

void AF_SetFocusPos(const af_Device& dev, int32_t position) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    checked_write(position, main->focus.range_min, main->focus.range_max, main->flow.lens_not_ready == 1,
                  &main->results.output.focus_pos, true, "Set error position(%d) to focus group valid range from %d to %d");
}

int32_t AF_RestingPos(const af_Device& dev, int32_t current) {
    const af_Main_Data* main = dev.main;
    if (!main) return current;
    const int32_t command = main->search.lens_command;
    // 0 is no command yet.
    if (command == 0) return current;
    if (arrived(current, command)) return command;
    // A lens that reports itself between the command before and this one, a frame or two after
    // the command, is late, not elsewhere: sending it back to the stale report would swing it
    // between the two positions for good. A lens reported anywhere else was moved by the host.
    const af_MainSearch& s = main->search;
    const int64_t lo = s.lens_previous_command < command ? s.lens_previous_command : command;
    const int64_t hi = s.lens_previous_command < command ? command : s.lens_previous_command;
    const bool on_its_way = s.lens_previous_command != 0 && s.lens_command_frames <= kLensLateFrames &&
                            current >= lo - kLensArrivedDac && current <= hi + kLensArrivedDac;
    return on_its_way ? command : current;
}

int32_t AF_WaitForLens(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    af_MainSearch& s = main->search;
    const int32_t command = s.lens_command, pos = main->flow.lens_pos;
    if (command != s.lens_wait_command) {
        s.lens_wait_command = command;
        s.lens_wait = 0;
    }
    // 0 is no command yet.
    if (command == 0 || arrived(pos, command) || s.lens_wait >= kLensWaitFrames) return 0;
    ++s.lens_wait;
    AF_SetFocusPos(dev, command);
    AF_LOG("[LENS] wait %d for the lens at %d, sent to %d\n", s.lens_wait, pos, command);
    return 1;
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
