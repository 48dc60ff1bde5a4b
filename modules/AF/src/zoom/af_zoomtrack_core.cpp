// One zoom-tracking step: the state of the move, the step limits of the frame time, the focus
// pulled back into range, tracking by arrival points, or a plain zoom move without tracking.
// (Only the two entry points the core calls live here, so that the core's tests can stand in
// for them alone.)
#include "af_log.h"
#include "af_numeric.h"
#include "af_zoomtrack_parts.h"

namespace {

// Zoom speed of a smooth-tracking arrival move, pps.
constexpr int32_t kArrivalZoomPps = 600;

// Steps per frame at full speed: pps x frame time x 1000 x 10^-6, truncated. The product is
// formed wide: a 32-bit one wraps once pps x frame time passes 2,147,483.
int32_t steps_per_frame(int32_t pps, int32_t frame_length) {
    const double v = static_cast<double>(pps) * frame_length * 1000.0 * 1e-6;
    return v >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(v);
}

void set_frame_limits(af_ZoomTrack_Data& d) {
    if (d.frame_length == d.last_frame_length) return;
    d.last_frame_length = d.frame_length;
    d.zoom_ms_per_step = 1000.0f / static_cast<float>(d.zoom_max_pps);
    d.af_ms_per_step = 1000.0f / static_cast<float>(d.af_max_pps);
    d.af_max_step = steps_per_frame(d.af_max_pps, d.frame_length);
    d.zoom_max_step = steps_per_frame(d.zoom_max_pps, d.frame_length);
}

// Zoom without tracking: the zoom moves toward its target at full speed, the focus stays.
void zoom_only(af_ZoomTrack_Data& d) {
    const double v = static_cast<double>(d.zoom_max_pps) * 0.001 * d.frame_length;
    int64_t step = v >= 2147483647.0 ? INT32_MAX : static_cast<int64_t>(v);
    if (step < 1) step = 1;
    const int64_t cur = d.zoom_cur_pos, distance = af_AbsI64(static_cast<int64_t>(d.zoom_target_pos) - cur);
    const int64_t move = step < distance ? step : distance;
    const int64_t next = d.zoom_dir == 0 ? cur + move : d.zoom_dir == 1 ? cur - move : cur;
    zt_set_outputs(&d, next, d.af_cur_pos, d.zoom_max_pps, d.af_max_pps);
    d.zoomtracking_mov_state = 1;
    d.isdone_zoommoving = -1;
}

// The focus outside the range of the current zoom comes back by at most one focus step a frame.
void pull_back(af_ZoomTrack_Data& d) {
    d.zoomtracking_mov_state = 3;
    d.isdone_zoommoving = -1;
    const int32_t c = d.af_cur_pos < d.inf_pos ? d.inf_pos : d.af_cur_pos > d.mac_pos ? d.mac_pos : d.af_cur_pos;
    const int32_t next = zt_limit_step(c, d.af_cur_pos, d.af_max_step);
    AF_LOG("zoom_cur_pos is %d, calibrate_af_cur_pos is %d, new_af_pos is %d, new_af_pps is %d, new_zoom_pps is %d\n",
           d.zoom_cur_pos, c, next, d.af_max_pps, 0);
    zt_set_outputs(&d, d.zoom_cur_pos, next, 0, d.af_max_pps);
}

// Tracking: a new arrival point once the last one is reached, unless both targets are.
void track(af_ZoomTrack_Data& d) {
    if (d.focus_status == 1 || d.zoom_status == 1) {
        // A motor still moves: the arrival point stays.
        AF_LOG("focus_status/zoom_status %d/%d\n", d.focus_status, d.zoom_status);
        return;
    }
    d.zoomtracking_mov_state = 1;
    AF_LOG("focus_status/zoom_status %d/%d\n", d.focus_status, d.zoom_status);
    if (d.SmoothLevel == 0) {
        d.isdone_zoommoving = -1;
        ZoomTrack_CalcZoomAndFocusInfo(&d);
        d.last_target_zoom = d.zoom_target_pos;
        return;
    }
    if (d.last_target_zoom != d.zoom_target_pos) ozoomCalmovingstep(&d, d.SmoothLevel);
    bool need = (d.expec_af_pos == d.af_cur_pos && d.expec_zoom_pos == d.zoom_cur_pos) ||
                (d.new_af_pos != d.af_cur_pos && d.new_zoom_pos != d.zoom_cur_pos);
    if (d.zoom_cur_pos == d.zoom_target_pos && d.af_cur_pos == d.af_target_pos) {
        AF_LOG("Both achieve target position!\n");
        need = false;
    }
    d.last_target_zoom = d.zoom_target_pos;
    if (need) {
        ozoomCalarrivalpos(&d);
        d.isdone_zoommoving = 0;
    }
}

// The moves to the arrival point: the zoom first, the focus once the zoom is there.
void arrive(af_ZoomTrack_Data& d) {
    if (d.expec_zoom_pos != d.zoom_cur_pos && d.isdone_zoommoving == 0) {
        zt_set_outputs(&d, d.expec_zoom_pos, d.af_cur_pos, kArrivalZoomPps, 0);
    }
    if (d.expec_af_pos != d.af_cur_pos && d.new_zoom_pos == d.zoom_cur_pos && d.isdone_zoommoving == 0) {
        zt_set_outputs(&d, d.zoom_cur_pos, d.expec_af_pos, 0, d.af_max_pps);
        d.isdone_zoommoving = 1;
    }
}

void step(af_ZoomTrack_Data& d) {
    const uint32_t cur = static_cast<uint32_t>(d.zoom_cur_pos), target = static_cast<uint32_t>(d.zoom_target_pos);
    d.zoom_dir = target < cur ? 1 : target > cur ? 0 : -1;
    if (d.track_done == 1 && d.stable_to_seek == 1) {
        d.zoomtracking_mov_state = 2;
        return;
    }
    if (d.last_target_zoom != d.zoom_target_pos) {
        d.zoomtracking_mov_state = 0;
        d.isdone_zoommoving = -1;
        zt_set_outputs(&d, 0, 0, 0, 0);
        AF_LOG("ZT_INITIAL: zoomtracking_mov_state=%d\n", d.zoomtracking_mov_state);
    }
    set_frame_limits(d);
    if (d.zoom_track_mode == 0) {
        zoom_only(d);
        return;
    }
    const uint32_t focus = static_cast<uint32_t>(d.af_cur_pos);
    const bool outside = focus < static_cast<uint32_t>(d.inf_pos) || focus > static_cast<uint32_t>(d.mac_pos);
    const bool arriving = d.zoomtracking_mov_state == 1 && (d.isdone_zoommoving == 0 || d.isdone_zoommoving == 1);
    if (outside && !arriving) {
        pull_back(d);
        return;
    }
    track(d);
    arrive(d);
}

}  // namespace

void ZoomTrack_SetConverter(af_ZoomPosConverter converter, void* context) { zt_install_converter(converter, context); }

void ZoomTrack_Run(af_ZoomTrack_Data* data, af_ZoomTrack_Record* record) {
    if (!data || !record) return;
    zt_install_converter(record->converter, record->converter_context);
    af_ZoomTrack_Data& d = *data;
    d.zoom_cur_pos = record->current_zoom;
    d.zoom_target_pos = record->target_zoom;
    d.af_cur_pos = record->current_focus;
    d.af_target_pos = record->target_focus;
    // The core holds these to their floors; the step divides by them.
    d.frame_length = record->frame_time > 0 ? record->frame_time : 1;
    d.zoom_max_pps = record->zoom_speed_limit > 0 ? record->zoom_speed_limit : 1;
    d.af_max_pps = record->focus_speed_limit > 0 ? record->focus_speed_limit : 1;
    d.inf_pos = record->inf_pos;
    d.mac_pos = record->macro_pos;
    d.stable_to_seek = record->stable_to_seek;
    d.SmoothLevel = record->smooth_level;
    d.zoom_track_mode = record->zoom_track_mode;
    d.zoom_status = record->zoom_not_ready;
    d.focus_status = record->focus_not_ready;
    d.track_done = record->track_done;

    step(d);

    record->mov_state = d.zoomtracking_mov_state;
    record->expected_zoom = d.new_zoom_pos;
    record->expected_focus = d.new_af_pos;
    record->zoom_speed = d.new_zoom_pps;
    record->focus_speed = d.new_af_pps;
    record->isdone_zoommoving = d.isdone_zoommoving;
    record->zoom_status = d.zoom_status;
    record->focus_status = d.focus_status;
}
