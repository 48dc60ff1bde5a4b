// Automatic HDR detection: switches on after a run of frames whose EV difference and highlight
// share reach the on thresholds, and off after a run that falls below the off thresholds.
#include "ae_log.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_table2d.h"
#include "hdr_frame.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr int32_t kBvPointsMax = 4;  // the tables hold four points

}  // namespace

// Runs once per frame as a two-state switch with hysteresis: state 0 counts qualifying frames
// towards on, state 1 counts failing frames towards off, and a frame that breaks the run restarts
// the count.
void auto_hdr_detect(const ae_hdr_detect_in& frame, ae_hdr_detect_state& state, const ae_hdr_detect_tuning& t) {
    const ae_hdr_detect_in* in = &frame;
    ae_hdr_detect_state* st = &state;
    const ae_hdr_Param* hdr = t.hdr;
    const ae_rsv_Param* rsv = t.rsv;
    const char* name = frame.policy == &ae_policy_v6_s ? "auto_hdr_detect_v6_s" : "auto_hdr_detect_v7_0";
    AE_LOG_IF(kLogHdr,
              "[%s] rsv_ver:%d, hdrdet_en:%d, len:%d, bv_tbl:%d/%d/%d/%d, on_evd_thd:%d/%d/%d/%d, "
              "off_evd_thd:%d/%d/%d/%d, hlpcnt_thd:%d/%d/%d/%d\n",
              name, rsv->ver[0], rsv->hdrdt_bv_en, rsv->hdrdt_bv_points, rsv->hdrdt_bv_axis[0], rsv->hdrdt_bv_axis[1],
              rsv->hdrdt_bv_axis[2], rsv->hdrdt_bv_axis[3], rsv->hdrdt_on_evd[0], rsv->hdrdt_on_evd[1],
              rsv->hdrdt_on_evd[2], rsv->hdrdt_on_evd[3], rsv->hdrdt_off_evd[0], rsv->hdrdt_off_evd[1],
              rsv->hdrdt_off_evd[2], rsv->hdrdt_off_evd[3], rsv->hdrdt_hlpcnt_thd[0], rsv->hdrdt_hlpcnt_thd[1],
              rsv->hdrdt_hlpcnt_thd[2], rsv->hdrdt_hlpcnt_thd[3]);
    // The fixed thresholds apply unless the brightness tables are enabled, in which case all three
    // are replaced by values interpolated at this frame's bv.
    int32_t on = hdr->hdrdt_on_evd;
    int32_t off = hdr->hdrdt_off_evd;
    int32_t hl = hdr->hdrdt_hlpcnt_thd;
    if (rsv->hdrdt_bv_en == 1) {
        const uint32_t n = static_cast<uint32_t>(ae_points_in(rsv->hdrdt_bv_points, kBvPointsMax));
        on = interpo_multi_seg_lin(rsv->hdrdt_bv_axis, rsv->hdrdt_on_evd, in->bv, n);
        off = interpo_multi_seg_lin(rsv->hdrdt_bv_axis, rsv->hdrdt_off_evd, in->bv, n);
        hl = interpo_multi_seg_lin(rsv->hdrdt_bv_axis, rsv->hdrdt_hlpcnt_thd, in->bv, n);
    }
    // Frame counts below 1 switch at the first qualifying frame.
    const uint32_t on_frm = hdr->hdrdt_on_frm < 1 ? 1u : static_cast<uint32_t>(hdr->hdrdt_on_frm);
    // The test comes before the cast because a negative count would turn into a huge unsigned one:
    // -1 would need 4294967295 frames.
    const uint32_t off_frm = hdr->hdrdt_off_frm < 1 ? 1u : static_cast<uint32_t>(hdr->hdrdt_off_frm);
    if (st->state == 0) {
        // Both values must reach their thresholds, and equality counts. With on_frm 3, two good
        // frames and one miss return the count to 0, so three more good frames are needed.
        if (in->evd < on || in->hlpcnt < hl) {
            st->on_cnt = 0;
        } else if (++st->on_cnt >= on_frm) {
            st->state = 1;
            st->on_cnt = 0;
        }
    } else if (st->state == 1) {
        // Either value falling short counts towards off. With on 100 and off 60, an evd of 80
        // keeps the current state, whichever it is, as long as hlpcnt reaches its threshold.
        if (in->evd < off || in->hlpcnt < hl) {
            if (++st->off_cnt >= off_frm) {
                st->state = 0;
                st->off_cnt = 0;
            }
        } else {
            st->off_cnt = 0;
        }
    } else {
        AE_LOG("[%s] Error, UNKNOWN HDR DETECT STATE:%d\n", name, st->state);
    }
    // The decision is taken after the switch, so a change shows in the same frame. The thresholds
    // actually used are stored beside it.
    st->decision = static_cast<int32_t>(st->state);
    st->on_evd = on;
    st->off_evd = off;
    st->hlpcnt = hl;
    AE_LOG_IF(kLogHdr,
              "[%s] hdrdt_state:%d, bv:%d, evd:%d, on_evd:%d, off_evd:%d, hlpcnt:%d, hlpcnt_thd:%d, "
              "on/off_stb_cnt:%d/%d, bvtbl_en:%d\n",
              name, st->state, in->bv, in->evd, on, off, in->hlpcnt, hl, st->on_cnt, st->off_cnt, rsv->hdrdt_bv_en);
}
