// The centre's one PD result of the frame: which sub-window, the merge, the spot or a corner
// gives it, and under which DafIO mode.
#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kOk = 100;
constexpr int32_t kNotRun = 0;

// The curve range comes from list A at the window's index.
int32_t curveAt(const af_PdReception& rx, int32_t index) {
    return rx.list[0].curve_range[af_ClampI32(index, 0, kHbPdWindows - 1)];
}

void takeWindow(const af_PdWindowResult& w, af_PdWindowChoice* out) {
    out->dac = w.dac;
    out->confidence = w.confidence;
    out->pd_value = w.pd_value;
}

void takeSpot(const af_PdReception& rx, af_PdWindowChoice* out) {
    out->dac = rx.spot.dac;
    out->confidence = rx.spot.confidence;
    out->pd_value = rx.spot.pd_value;
    out->curve_range = rx.spot.curve_range;
    out->sub_index = 0;
}

// The middle window stands in when a select fails; a grid beyond the kept list takes the last
// kept window rather than one past it.
void takeMiddle(const af_PdReception& rx, const af_PdWindowResult* list, int32_t cols, int32_t rows,
                af_PdWindowChoice* out) {
    const int64_t cells = static_cast<int64_t>(cols < 0 ? 0 : cols) * (rows < 0 ? 0 : rows);
    const int32_t mid = static_cast<int32_t>(cells / 2 < kHbPdListMax ? cells / 2 : kHbPdListMax - 1);
    takeWindow(list[mid], out);
    out->curve_range = curveAt(rx, mid);
}

// The values of `mode` after the selects: `sel` and `mul` their results this frame (kNotRun when
// they did not run: their stored values hold). Select takes the weighted select's outputs, merge
// the merged centre target; both under their select's stored index.
void valuesOfMode(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows, int32_t mode,
                  int32_t sel, int32_t mul, af_PdWindowChoice* out) {
    const af_PdReception& rx = data->reception;
    const af_PdChoiceState& st = data->choice;
    if (mode == 5) {
        takeSpot(rx, out);
        return;
    }
    const bool select = mode == 1;
    const int32_t result = select ? sel : mul;
    out->sub_index = select ? st.sel_index : st.mul_index;
    if (result != kNotRun && result != kOk) {
        takeMiddle(rx, list, cols, rows, out);
        return;
    }
    out->dac = select ? st.sel_dac : rx.cen_dac;
    out->confidence = select ? st.sel_conf : rx.cen_conf;
    out->pd_value = select ? st.sel_pd : rx.cen_pd;
    out->curve_range = curveAt(rx, out->sub_index);
}

// The grid of more than one window: the Merge/Select option's selects and mode.
int32_t chooseInGrid(af_Hybrid_Data* data, const af_PdWindowResult* list, const af_PdWindowResult* prev, int32_t cols,
                     int32_t rows, int32_t m0, af_PdWindowChoice* out) {
    const af_HybridFrameInput& in = data->frame_in;
    const af_PdReception& rx = data->reception;
    const int32_t v = data->param.pd ? data->param.pd->merge_select : 0;
    const bool spot_on = data->param.hb && data->param.hb->spot_pd > 0;
    int32_t sel = kNotRun, mul = kNotRun;
    if (v == 1 || v == 3 || v == 4 || v == 5) sel = Hybrid_PdSelect(data, list, prev, cols, rows);
    if (v == 2 || v == 3 || v == 5) {
        mul = Hybrid_PdMulSelect(data, list, cols, rows, Hybrid_TableStep(data, in.lens_pos, in.lens_comp, nullptr));
    }
    int32_t mode = m0;
    switch (v) {
        case 1: mode = 1; break;
        case 2: mode = 2; break;
        case 3: mode = SelectSky(data, list, cols, rows, 2, m0); break;
        case 4: mode = SelectSky(data, list, cols, rows, 5, m0); break;
        case 5: {
            int32_t requested = 2;
            if (spot_on && rx.wait_spot <= 1) {
                Hybrid_SpotSaturationCheck(data, m0);
                const af_PdChoiceState& st = data->choice;
                if (st.spot_counter == 2 || (st.spot_result == 104 && m0 == 5)) requested = 5;
            }
            mode = SelectSky(data, list, cols, rows, requested, m0);
            break;
        }
        default: break;  // neither select ran: the last mode and the values they kept
    }
    if (v >= 1 && v <= 5 && mode != 1 && mode != 5) mode = 2;
    valuesOfMode(data, list, cols, rows, mode, sel, mul, out);
    return mode;
}

// A corner taking over a weak centre: the checks of the corner type, and the thresholds lowered
// while the corner is in use.
int32_t cornerTakeOver(af_Hybrid_Data* data, int32_t m0, int32_t mode, af_PdWindowChoice* out) {
    af_HybridParam& p = data->param;
    const af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const int32_t type = p.hb ? p.hb->corner_roi_type : 0;
    if (type <= 0 || rx.wait_cor > 1 || rx.src_cor != kPdSourceA || mode == 5) {
        st.corner_result = 102;
        return mode;
    }
    int32_t chosen = st.corner_index;
    const int32_t result = type == 4 ? Hybrid_FullPdCheck(data, out->confidence, out->dac, m0, &chosen)
                                     : Hybrid_CornerPdCheck(data, out->confidence, &chosen);
    const bool forced = p.hb->spot_pd > 0 && in.spot_forced == 1;
    const bool may_switch = type == 4 ? !forced : in.flat_sky != 0 && !forced;
    const int32_t hb_thr = p.hb->corner_conf_thr;
    if (!may_switch || !(result == 101 || (result == 104 && m0 == 4))) {
        p.corner_conf_thr = hb_thr;
        return mode;
    }
    takeWindow(rx.corner[af_ClampI32(st.corner_index, 0, kHbPdListMax - 1)], out);
    out->sub_index = chosen;
    const int32_t low = hb_thr < 102 ? hb_thr : 102;
    const int32_t t = low < 3 ? 0 : low - 2;
    p.corner_conf_thr = t;
    p.pd_set.weak_in_use = t;
    AF_LOG("HBTrackS4 weak thr:%d by corner pd %d. \n", t, 4);
    return 4;
}

}  // namespace

void Hybrid_ChooseCentrePd(af_Hybrid_Data* data, const af_PdWindowResult* list, const af_PdWindowResult* prev,
                           int32_t cols, int32_t rows, int32_t prev_mode, af_PdWindowChoice* out) {
    if (!out) return;
    *out = af_PdWindowChoice{};
    out->mode = prev_mode;
    if (!data || !list || !prev) return;
    const af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    const bool spot_on = data->param.hb && data->param.hb->spot_pd > 0;
    const int32_t m0 = prev_mode;
    int32_t mode;
    if (cols == 1 && rows == 1) {
        takeWindow(list[0], out);
        out->curve_range = curveAt(rx, 0);
        mode = 0;
        AF_LOG("PDMUL/PDSEL Single window, skip PD merge/select.\n");
        if (spot_on && rx.wait_spot <= 1) {
            const int32_t r = Hybrid_SpotDistanceCheck(data, list[0].dac, m0);
            if (r == 101 || (r == 104 && m0 == 5)) {
                takeSpot(rx, out);
                mode = 5;
            }
        }
    } else {
        mode = chooseInGrid(data, list, prev, cols, rows, m0, out);
    }
    if (in.spot_forced == 1 && spot_on) {
        const int32_t curve = out->curve_range;
        takeSpot(rx, out);
        out->curve_range = curve;
        mode = 5;
    }
    out->mode = cornerTakeOver(data, m0, mode, out);
}

// Whether the centre window choice is about to switch; the tracking step holds its move meanwhile.
int32_t Hybrid_IsDynamicSwitchPending(const af_Hybrid_Data* data, int32_t roi_kind) {
    if (!data || roi_kind != kPdKindCen) return 0;
    const af_PdChoiceState& c = data->choice;
    const af_hb_View* hb = data->param.hb;
    const int32_t corner_type = hb ? hb->corner_roi_type : 0;
    const int32_t spot = hb ? hb->spot_pd : 0;
    if ((data->dafio_mode == 1 || data->dafio_mode == 2) && c.dyn_change > 0) return 1;
    if (c.corner_result == 104 && corner_type > 0) return 1;
    if (c.spot_result == 104 && spot > 0) return 1;
    return data->reception.customer_word == 1 ? 1 : 0;
}
