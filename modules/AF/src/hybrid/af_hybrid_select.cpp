// The centre window choice among the PD sub-windows: the weighted select and the select by
// distance to the merged centre target.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Picks one window of the PD grid and keeps the choice in the module's choice state. Both selects
// first pass the grid through the same check and return 5 if it is refused, leaving the stored
// choice untouched, or 100 once a choice is stored. The weighted select takes the highest score
// and delays a change over several frames; the distance select takes the lowest score at once
// unless the frame asks to keep the window. A manual index in range overrides either one.
constexpr int32_t kSelectFail = 5;

int32_t sourceWeak(const af_Hybrid_Data* data) { return data->param.pd ? data->param.pd->source_weak : 0; }

// The grid's window count, or 0 with the failure logged: a grid beyond the kept list is refused
// before any window is read, then a grid without a DAC.
int32_t usableGrid(const af_PdWindowResult* list, int32_t cols, int32_t rows, const char* tag) {
    // Multiplied in 64 bits, so a huge grid cannot wrap to a small count and slip under the limit.
    const int64_t n = static_cast<int64_t>(cols) * rows;
    if (n > kHbPdListMax) {
        AF_LOG("%s block too large, not support merged/select use center block.\n", tag);
        return 0;
    }
    bool any = false;
    for (int64_t i = 0; i < n; ++i) any = any || list[i].dac != 0;
    if (cols < 1 || rows < 1 || !any) {
        AF_LOG("%s init pd not ready\n", tag);
        return 0;
    }
    return static_cast<int32_t>(n);
}

// Gives -1 for an index outside the grid, which the callers read as no override.
int32_t manualIndex(const af_Hybrid_Data* data, int32_t n) {
    const int32_t m = data->frame_in.manual_pd_index;
    return m >= 0 && m < n ? m : -1;
}

}  // namespace

// Each window scores a weighted sum of its place in the grid, its nearness, its confidence and its
// lack of saturation. The result goes into sel_index, sel_dac, sel_conf and sel_pd; `prev` serves
// only while an older choice is being held.
int32_t Hybrid_PdSelect(af_Hybrid_Data* data, const af_PdWindowResult* list, const af_PdWindowResult* prev,
                        int32_t cols, int32_t rows) {
    if (!data || !list || !prev) return kSelectFail;
    const int32_t n = usableGrid(list, cols, rows, "PDSEL");
    if (n == 0) return kSelectFail;
    const af_HybridFrameInput& in = data->frame_in;
    static const af_pd_View kNone = {};
    const af_pd_View& pd = data->param.pd ? *data->param.pd : kNone;
    const int32_t weak = sourceWeak(data);
    af_PdChoiceState& st = data->choice;
    // Windows are numbered row by row. A 3x3 grid gives 1 + 3 * 1 = 4; with even columns the left
    // of the two middle ones is taken, so 4x3 gives 2 + 4 - 1 = 5.
    const int32_t centre = cols / 2 + cols * (rows / 2) - (cols % 2 == 0 ? 1 : 0);
    const int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
    // The far limit is a percentage of the lens span: 10 with a span of 500 moves the bound 50
    // codes up from far_pos.
    const int32_t far_bound = af_SatI32(in.far_pos + static_cast<int64_t>(pd.farlimit) * span / 100);
    int32_t spatial[kHbPdListMax], dist_w[kHbPdListMax], sat_w[kHbPdListMax];
    int64_t score[kHbPdListMax];
    AF_LOGV("PDSEL sp w %dx%d,", cols, rows);
    for (int32_t i = 0; i < n; ++i) {
        spatial[i] = i == centre ? 100 : 60;
        AF_LOGV(", %d", spatial[i]);
    }
    AF_LOGV(" table ");
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = af_Interpolate(list[i].dac, far_bound, in.mac, 0, 100);
        // A DAC outside the two bounds would otherwise weigh below 0 or above 100.
        dist_w[i] = w < 0 ? 0 : (w > 100 ? 100 : w);
        AF_LOGV(", #%d |%d, %d|", i, list[i].dac, dist_w[i]);
    }
    AF_LOGV(" stat ");
    for (int32_t i = 0; i < n; ++i) {
        const int64_t r = in.win_sat_ratio[i];
        // The ratio counts in thousandths: 250 gives 100 - 25 = 75, and 1000 or more gives 0.
        sat_w[i] = r >= 1000 ? 0 : (r < 0 ? 100 : static_cast<int32_t>(100 - r / 10));
        AF_LOGV(", #%d %d", i, sat_w[i]);
    }
    AF_LOGV("\n");
    AF_LOG("PDSEL weight and ( farLimitBound, afBound_R) = ( %d, %d) ", far_bound, in.mac);
    int32_t best = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t t[4] = {static_cast<int64_t>(pd.select_sp) * spatial[i],
                              static_cast<int64_t>(pd.select_dist) * dist_w[i],
                              static_cast<int64_t>(pd.select_conf) * list[i].confidence,
                              static_cast<int64_t>(pd.select_saturation) * sat_w[i]};
        // A weak window scores 0 but keeps its index. Since only a strictly higher score wins,
        // ties go to the lower index.
        score[i] = list[i].confidence < weak ? 0 : t[0] + t[1] + t[2] + t[3];
        AF_LOG("#%d %d", i, af_SatI32(score[i]));
        AF_LOG("|%d+%d+%d+%d|, ", af_SatI32(t[0]), af_SatI32(t[1]), af_SatI32(t[2]), af_SatI32(t[3]));
        if (score[i] > score[best]) best = i;
    }
    int32_t take = best;
    bool held = false;
    if (st.sel_index == best) {
        // The counter counts frames in a row whose best differs from the stored window, not frames
        // with the same new best. With smooth at 2, two frames are held and the third switches.
        st.sel_change = 0;
    } else if (st.sel_change >= pd.smooth) {
        st.sel_index = best;
        st.sel_change = 0;
    } else {
        // A new best must persist before it is taken; meanwhile the stored window's values, its
        // last frame's when it is not confident now.
        ++st.sel_change;
        // The stored index may come from a larger grid than this frame's.
        st.sel_index = af_ClampI32(st.sel_index, 0, n - 1);
        take = st.sel_index;
        held = true;
    }
    const af_PdWindowResult& w = held && list[take].confidence < weak ? prev[take] : list[take];
    st.sel_dac = w.dac;
    st.sel_conf = w.confidence;
    st.sel_pd = w.pd_value;
    const int32_t manual = manualIndex(data, n);
    if (manual >= 0) {
        st.sel_index = manual;
        AF_LOG("PDSEL manual set index %d\n", manual);
    }
    AF_LOG("PDSEL pdw select %d max %d(%d), chg cnt %d\n", st.sel_index, best, af_SatI32(score[best]), st.sel_change);
    // The infinity end may lie above or below the macro end, so the limits are ordered before
    // clamping.
    const int32_t lo = in.inf < in.mac ? in.inf : in.mac, hi = in.inf < in.mac ? in.mac : in.inf;
    st.sel_dac = st.sel_dac < lo ? lo : (st.sel_dac > hi ? hi : st.sel_dac);
    return 100;
}

// Scores each window by its DAC distance to the merged centre target, plus a saturation penalty,
// less a bonus of `base` for central windows; the lowest score wins.
int32_t Hybrid_PdMulSelect(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows,
                           int32_t base) {
    if (!data || !list) return kSelectFail;
    const int32_t n = usableGrid(list, cols, rows, "PDMUL");
    if (n == 0) return kSelectFail;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const int32_t cen_dac = data->reception.cen_dac;
    int32_t h = 0;
    for (int32_t i = 0; i < n; ++i) h = list[i].confidence > h ? list[i].confidence : h;
    const int32_t weak = sourceWeak(data);
    // The weak limit applies only if some window exceeds it. With a limit of 30, a top confidence
    // of 50 drops windows below 30, while a top of 30 lowers the floor to 0.
    const int32_t floor = weak < h ? weak : 0;
    // Windows scoring above range_upper cannot win; if none qualifies, window 0 is the choice.
    int64_t s = in.range_upper;
    AF_LOG("PDMUL select: base %d, %d, ", base, cen_dac);
    int32_t best = 0, best_dac = 0;
    auto centreLine = [](int32_t k, int32_t count) { return k == count / 2 || (count % 2 == 0 && k == count / 2 - 1); };
    for (int32_t i = 0; i < n; ++i) {
        const af_PdWindowResult& w = list[i];
        if (w.confidence < floor) continue;
        const int64_t bonus = centreLine(i % cols, cols) && centreLine(i / cols, rows) ? -static_cast<int64_t>(base) : 0;
        const int64_t r = in.win_sat_ratio[i];
        // A ratio of 500 with base 40 costs 50 * 40 / 100 = 20. Limiting the ratio to 32 bits
        // first keeps the product within 64 bits.
        const int64_t penalty = (r < INT32_MIN ? INT32_MIN : (r > INT32_MAX ? INT32_MAX : r)) / 10 * base / 100;
        const int64_t score = llabs(static_cast<int64_t>(cen_dac) - w.dac) + penalty + bonus;
        // On equal scores the larger DAC wins.
        if (score < s || (score == s && w.dac > best_dac)) {
            best = i;
            best_dac = w.dac;
        }
        s = score < s ? score : s;
        AF_LOG("#%d:%d(%d,%d),(%d)", i, af_SatI32(score), af_SatI32(penalty), af_SatI32(bonus), w.dac);
    }
    AF_LOG(" winidx %d ", best);
    const int32_t manual = manualIndex(data, n);
    if (manual >= 0) {
        best = manual;
        AF_LOG("PDMUL manual set index %d\n", manual);
    }
    if (in.keep_window == 0) {
        st.mul_index = best;
        AF_LOG(" pdw change, %d\n", best);
    } else {
        AF_LOG(" pdw NOT change, %d\n", st.mul_index);
    }
    // Clamped because a kept index may exceed a grid that has since shrunk.
    st.mul_index = in.scene_flag ? 0 : af_ClampI32(st.mul_index, 0, n - 1);
    return 100;
}
