// Zoom tracking's position rules: the direct step, the arrival point of smooth tracking and the
// search for a zoom step the focus motor can follow; and the module's device slots.
#include <math.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_slot.h"
#include "af_zoomtrack.h"
#include "af_zoomtrack_parts.h"

namespace {

// Process-wide, as the core installs it before every step (no two devices step at once).
af_ZoomPosConverter g_converter = nullptr;
void* g_converter_context = nullptr;

// A walk longer than this cannot come from a real zoom motor within one frame; it only guards
// against motor speeds that would make the walk run for seconds.
constexpr int64_t kMaxWalk = 65536;

// The speed a move of `distance` in one frame needs, or the motor's maximum when the move fits
// the frame at full speed (or needs exactly that).
int64_t move_speed(const af_ZoomTrack_Data& d, int64_t distance, float ms_per_step, int32_t max_pps) {
    const int64_t need = af_AbsI64(distance * d.frame_rate);
    if (need == max_pps) return max_pps;
    const float full_speed_ms = ceilf(ms_per_step * static_cast<float>(af_AbsI64(distance)));
    return static_cast<float>(d.frame_length) < full_speed_ms ? need : max_pps;
}

}  // namespace

void zt_install_converter(af_ZoomPosConverter converter, void* context) {
    g_converter = converter;
    g_converter_context = context;
}

int32_t zt_convert(int32_t zoom, int32_t focus, int32_t target_zoom) {
    return g_converter ? g_converter(g_converter_context, zoom, focus, target_zoom) : focus;
}

int32_t zt_step_dir(int64_t a, int64_t b, int32_t dir) {
    if (dir == 0) return af_SatI32(af_AbsI64(a + b));
    if (dir == 1) return af_SatI32(af_AbsI64(a - b));
    return af_SatI32(a);
}

int32_t zt_limit_step(int64_t c, int64_t f, int64_t s) {
    if (f > c) {
        const int64_t t = af_AbsI64(f - s);
        return af_SatI32(t <= c ? c : t);
    }
    const int64_t t = af_AbsI64(f + s);
    return af_SatI32(t < c ? t : c);
}

void zt_set_outputs(af_ZoomTrack_Data* data, int64_t zoom, int64_t focus, int64_t zoom_pps, int64_t af_pps) {
    data->new_zoom_pos = af_SatI32(zoom);
    data->new_af_pos = af_SatI32(focus);
    data->new_zoom_pps = af_SatI32(zoom_pps);
    data->new_af_pps = af_SatI32(af_pps);
}

void ozoomCalmovingstep(af_ZoomTrack_Data* data, int32_t divide_part) {
    if (!data) return;
    data->zoom_movingstep = (divide_part > 1 ? (divide_part < INT32_MAX / 80 ? divide_part : INT32_MAX / 80) : 1) * 80;
    AF_LOG("Start ozoomCalmovingstep: zoom_dividepart=%d,zoom_movingstep=%d\n", divide_part, data->zoom_movingstep);
}

void ozoomGetRightZpDac(af_ZoomTrack_Data* data, int32_t* zoom, int32_t* focus, int32_t* zoom_pps, int32_t* af_pps) {
    if (!data || !zoom || !focus || !zoom_pps || !af_pps) return;
    const af_ZoomTrack_Data& d = *data;
    AF_LOG("Enter ozoomGetRightZpDac\n");
    const int32_t r0 = zt_convert(d.zoom_cur_pos, d.af_cur_pos, d.expec_zoom_pos);
    const int64_t s = d.zoom_dir == 1 ? 1 : -1;
    int64_t z = static_cast<int64_t>(d.expec_zoom_pos) + s;
    // The walk runs only while the zoom moves, from the expected zoom back toward the current one.
    for (int64_t n = 0; n < kMaxWalk; ++n, z += s) {
        const bool short_of_current = d.zoom_dir == 1 ? z < d.zoom_cur_pos : d.zoom_dir == 0 && z > d.zoom_cur_pos;
        if (!short_of_current) break;
        const int32_t zz = af_SatI32(z);
        const int32_t f = zt_convert(d.zoom_cur_pos, d.af_cur_pos, zz);
        const int64_t fp = move_speed(d, static_cast<int64_t>(f) - d.af_cur_pos, d.af_ms_per_step, d.af_max_pps);
        const int64_t zp = move_speed(d, z - d.zoom_cur_pos, d.zoom_ms_per_step, d.zoom_max_pps);
        *zoom = zz;
        *focus = f;
        *zoom_pps = af_SatI32(zp);
        *af_pps = af_SatI32(fp);
        if (fp <= d.af_max_pps) return;
    }
    AF_LOG("ERROR:Cannot get appropriate zoom position\n");
    *zoom = d.expec_zoom_pos;
    *focus = r0;
    *zoom_pps = d.zoom_max_pps;
    *af_pps = d.af_max_pps;
    if (d.expec_zoom_pos == d.zoom_target_pos) {
        *focus = zt_limit_step(r0, d.af_cur_pos, d.af_max_step);
        *zoom_pps = 0;
    }
}

void ZoomTrack_CalcZoomAndFocusInfo(af_ZoomTrack_Data* data) {
    if (!data) return;
    af_ZoomTrack_Data& d = *data;
    const int32_t frame_length = d.frame_length > 0 ? d.frame_length : 1;
    d.frame_rate = static_cast<int32_t>(ceil(1000.0 / frame_length));
    AF_LOG("%s: Current Zoom/Focus %d/%d, Target Zoom/Focus %d/%d, frame_length/frame_rate %d/%d\n",
           "ZoomTrack_CalcZoomAndFocusInfo", d.zoom_cur_pos, d.af_cur_pos, d.zoom_target_pos, d.af_target_pos,
           d.frame_length, d.frame_rate);

    // One full-speed zoom step toward the target, not past it.
    const int64_t cur = d.zoom_cur_pos, target = d.zoom_target_pos;
    int64_t z = cur;
    if (d.zoom_dir == 0) z = cur + d.zoom_max_step >= target ? target : cur + d.zoom_max_step;
    else if (d.zoom_dir == 1) z = cur - d.zoom_max_step <= target ? target : cur - d.zoom_max_step;
    d.expec_zoom_pos = af_SatI32(z);

    if (d.zoom_cur_pos == d.zoom_target_pos) {
        if (d.af_cur_pos == d.af_target_pos) {
            AF_LOG("Both achieve target position!\n");
            return;
        }
        // The focus alone still has to reach the range of the zoom it is at.
        const int32_t p = zt_convert(d.zoom_cur_pos, d.af_cur_pos, d.zoom_cur_pos);
        AF_LOG("Zoom position has achieved target position,but focus position still hasn't achieved!\n");
        const int32_t next = zt_limit_step(p, d.af_cur_pos, d.af_max_step);
        AF_LOG("zoom_cur_pos is %d, predic_af_pos is %d, new_af_pos is %d, new_af_pps is %d, new_zoom_pps is %d\n",
               d.zoom_cur_pos, p, next, d.af_max_pps, 0);
        zt_set_outputs(data, d.zoom_cur_pos, next, 0, d.af_max_pps);
        return;
    }
    const int32_t p = zt_convert(d.zoom_cur_pos, d.af_cur_pos, d.expec_zoom_pos);
    const int64_t need = af_AbsI64((static_cast<int64_t>(p) - d.af_cur_pos) * d.frame_rate);
    if (need > d.af_max_pps) {
        AF_LOG("new_af_pps is out of range!\n");
        int32_t zz = 0, f = 0, zp = 0, fp = 0;
        ozoomGetRightZpDac(data, &zz, &f, &zp, &fp);
        zt_set_outputs(data, zz, f, zp, fp);
        AF_LOG("new_zoom_pos is %d,new_af_pos is %d,new_af_pps is %d,new_zoom_pps is %d\n", d.new_zoom_pos,
               d.new_af_pos, d.new_af_pps, d.new_zoom_pps);
        return;
    }
    const int64_t fp = move_speed(d, static_cast<int64_t>(p) - d.af_cur_pos, d.af_ms_per_step, d.af_max_pps);
    const int64_t zp = move_speed(d, z - cur, d.zoom_ms_per_step, d.zoom_max_pps);
    zt_set_outputs(data, z, p, zp, fp);
    AF_LOG("new_zoom_pos is %d,predic_af_pos is %d,new_af_pps is %d,new_zoom_pps is %d\n", d.new_zoom_pos,
           d.new_af_pos, d.new_af_pps, d.new_zoom_pps);
}

void ozoomCalarrivalpos(af_ZoomTrack_Data* data) {
    if (!data) return;
    af_ZoomTrack_Data& d = *data;
    // Focus steps per zoom step here.
    const int32_t s = d.zoom_dir == 1 ? -1 : 1;
    const int32_t f1 = zt_convert(d.zoom_cur_pos, d.af_cur_pos, af_SatI32(static_cast<int64_t>(d.zoom_cur_pos) + s));
    const int64_t slope = static_cast<int64_t>(f1) - d.af_cur_pos;

    // The smallest zoom move the focus motor can follow in a frame.
    d.expec_zoom_pos = zt_step_dir(d.zoom_cur_pos, d.zoom_max_step, d.zoom_dir);
    int32_t zz = 0, f = 0, zp = 0, fp = 0;
    ozoomGetRightZpDac(data, &zz, &f, &zp, &fp);
    const int64_t min_step = af_AbsI64(static_cast<int64_t>(d.zoom_cur_pos) - zz);
    AF_LOG("new_zoompos_addstep %d, min_zoom_movstep %d \n", zz, af_SatI32(min_step));

    int64_t move = d.zoom_movingstep / (slope == 0 ? 1 : af_AbsI64(slope));
    if (move < min_step) move = min_step;
    AF_LOG("%s zoom_step_slop %d focus_step_slop %d zoom_movingstep %d \n", "ozoomCalarrivalpos", af_SatI32(move),
           af_SatI32(slope), d.zoom_movingstep);

    int32_t next = zt_step_dir(d.zoom_cur_pos, move, d.zoom_dir);
    const uint32_t un = static_cast<uint32_t>(next), ut = static_cast<uint32_t>(d.zoom_target_pos);
    if ((d.zoom_dir == 0 && un > ut) || (d.zoom_dir == 1 && un < ut)) next = d.zoom_target_pos;
    d.expec_zoom_pos = next;
    d.expec_af_pos = zt_convert(d.zoom_cur_pos, d.af_cur_pos, next);
}

// The ZoomTrack module's device slots and texts.
namespace {

const af_SlotTexts kTexts = {
    "[AF_Create][ZoomTrack] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][ZoomTrack] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_ZoomTrack_Data), &kTexts, nullptr, nullptr};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_ZoomTrack(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_ZoomTrack(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_ZoomTrack_Data* AF_GetBuf_ZoomTrack(uint32_t device) { return static_cast<af_ZoomTrack_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_ZoomTrack(uint32_t device) { return af_slot_state(g_slots, device); }
