// The temperature-calibration run: a normal contrast search finds the focus, then a fine scan
// hunts around it step by step for as long as the run lasts, and each second's mean lens
// position goes into a table with the temperature, for the LTC module to fit its curve to.
#include "af_temp_cali.h"
#include "af_device.h"

#include "af_debug_info.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_state_history.h"
#include "af_state_machine.h"
#include "af_stats.h"
#include "af_video_afc.h"

namespace {

constexpr int32_t kWaitFrames = 2;     // frames between two steps: the lens settles
constexpr int32_t kWaitMax = 11;
constexpr int32_t kLateSeconds = 10;   // a run triggered later than this is too warm to start
constexpr int32_t kValueMin = -20;
constexpr uint32_t kDebugIdCaliAbort = 287;

// Counts the wait down; true while the run waits this frame.
bool waiting(af_MainCali& c) {
    if (c.wait > kWaitMax) c.wait = 0;
    if (c.wait == 0) return false;
    --c.wait;
    return true;
}

void trigger(const af_Device& dev, af_Main_Data& main, int32_t t) {
    af_MainFlow& f = main.flow;
    af_MainCali& c = main.search.cali;
    AF_ClearSearchRun(f);
    c.dir = 1;
    c.prev_fv = 0;
    c.step = 10;
    c.wait = kWaitFrames;
    for (int32_t i = 0; i < kAfCaliDirHistory; ++i) c.dir_history[i] = i % 2 == 0 ? -1 : 1;
    for (af_LTC_CaliEntry& e : c.table) e = af_LTC_CaliEntry{};
    c.step_pct = 100;
    if (const af_LTC_Data* ltc = dev.ltc) LTC_GetCaliSettings(ltc, &c.duration, &c.log_switch);
    main.control.cali_start = 2;
    AF_state(dev, AF_STATE_INIT);
    c.trigger_elapsed = t;
    AF_LOG("[AFTempCali] init trig end, %d second passed \n", t);
}

void coarse(const af_Device& dev, af_Main_Data& main) {
    af_MainCali& c = main.search.cali;
    if (!waiting(c)) {
        AF_RunStateMachine(dev, kAfModeCalibration);
        c.wait = kWaitFrames;
    }
    const int32_t state = AF_GetCurState(dev);
    if (state != AF_STATE_SEARCH_END && state != AF_STATE_MOVE) {
        AF_LOG("[AFTempCali]Coarse search ing, %d \n", state);
        return;
    }
    c.reference = main.search.final_target;
    for (int32_t& p : c.pos_history) p = c.reference;
    c.pos_count = 0;
    if (af_LTC_Data* ltc = dev.ltc) LTC_SetCaliRefPos(ltc, c.reference);
    AF_SetFocusPos(dev, c.reference);
    main.control.cali_start = 3;
    AF_LOG("[AFTempCali]Coarse search end, %d \n", c.reference);
}

void finish(const af_Device& dev, af_Main_Data& main, int64_t now, int64_t start) {
    af_MainCali& c = main.search.cali;
    AF_LOG("[AFTempCali]Fine search end, %d %d\n", static_cast<int32_t>(now), static_cast<int32_t>(start));
    for (int32_t s = 0; s < kAfLtcCaliSeconds; ++s) {
        af_LTC_CaliEntry& e = c.table[s];
        if (e.count == 0) e.count = 1;
        e.pos = af_ClampI32(e.pos / e.count, main.focus.range_min, main.focus.range_max);
        e.value = e.value / e.count;
        if (e.value < kValueMin) e.value = kValueMin;
        if (c.log_switch != 0) AF_LOG("LTClog %d %d %d %d\n", s, e.count, e.pos, e.value);
    }
    if (af_LTC_Data* ltc = dev.ltc) AFTempCali_Result(ltc, c.table, kAfLtcCaliSeconds);
    AF_state(dev, AF_STATE_IDLE);
    main.control.cali_start = 0;
}

void fine_step(const af_Device& dev, af_Main_Data& main, int32_t t, int32_t elapsed, int32_t duration, int32_t value) {
    af_MainFlow& f = main.flow;
    af_MainCali& c = main.search.cali;
    if (waiting(c)) return;
    const af_Stats_Data* stats = dev.stats;
    const int64_t fv = stats ? Stats_GetCurValue(stats, 1, 0) : 0;
    // A falling FV means the scan passed the peak: turn with a smaller step, else speed up.
    if (fv < c.prev_fv) {
        c.dir = -c.dir;
        c.step_pct = c.step_pct * 7 / 10;
    } else {
        c.step_pct = c.step_pct * 12 / 10;
    }
    c.step_pct = af_ClampI32(c.step_pct, 20, 100);
    for (int32_t i = kAfCaliDirHistory - 1; i > 0; --i) c.dir_history[i] = c.dir_history[i - 1];
    c.dir_history[0] = c.dir;
    int32_t sum = 0;
    for (int32_t d : c.dir_history) sum += d;
    // Hunting around the peak sums to little: the step shrinks with it.
    c.step = af_ClampI32(c.step_pct * (sum < 0 ? -sum : sum) / 100, 1, 20);
    AF_SetFocusPos(dev, af_SatI32(int64_t{f.lens_pos} + int64_t{c.dir} * c.step));
    c.prev_fv = fv;
    c.pos_history[c.pos_count % kAfCaliPosHistory] = f.lens_pos;
    if (c.pos_count < INT32_MAX) ++c.pos_count;
    const int32_t n = c.pos_count < kAfCaliPosHistory ? c.pos_count : kAfCaliPosHistory;
    int64_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += c.pos_history[i];
    const int32_t mean = n == kAfCaliPosHistory ? static_cast<int32_t>((total + 32) >> 6)
                                                : static_cast<int32_t>(total / n);
    af_LTC_CaliEntry& e = c.table[t];
    e.pos = af_SatI32(int64_t{e.pos} + mean);
    e.value = af_SatI32(int64_t{e.value} + value);
    ++e.count;
    AF_LOG("[AFTempCali]Process...%d%%, Remaining Time...%d, (%d, %d)\n", elapsed * 100 / duration,
           duration - elapsed, f.lens_pos, static_cast<int32_t>(fv));
    c.wait = kWaitFrames;
}

}  // namespace

void AFTempCali(const af_Device& dev, int32_t value) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainCali& c = main->search.cali;
    // The clock: the latest frame timestamp's seconds, on the base of the warm-up start.
    const int64_t now = main->control.prev_ts_sec;
    const af_LTC_Data* ltc = dev.ltc;
    const int64_t start = ltc ? LTC_GetStartTime(ltc) : 0;
    const int64_t elapsed64 = now - start;
    const int32_t elapsed = af_SatI32(elapsed64);
    const int32_t t = af_ClampI32(elapsed, 1, kAfLtcCaliSeconds - 1);
    int32_t& state = main->control.cali_start;
    if (state == 1) {
        trigger(dev, *main, t);
    } else if (state == 2) {
        coarse(dev, *main);
    } else if (state == 3) {
        if (c.trigger_elapsed > kLateSeconds && main->slots.conti_fs_en == 0) {
            AF_LOG("\n!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n[AFTempCali] ERROR!! Push Capture after cam open %d "
                   "seconds, too late!!!! Please leave camera for cooling 10min and try again...\n"
                   "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n",
                   c.trigger_elapsed);
            AF_state(dev, AF_STATE_IDLE);
            state = 0;
            // The run stopped short of its fine scan: the coarse search's success is not its result.
            main->flow.search_success = 0;
            for (int32_t i = 0; i < 18; ++i) afc_addDebugInfo(dev, kDebugIdCaliAbort, 0xFFFF, 0);
            return;
        }
        const int32_t duration = c.duration >= 1 && c.duration <= kAfLtcCaliSeconds - 1 ? c.duration
                                                                                        : kAfLtcCaliSeconds;
        if (elapsed > duration) {
            // The run ends with the lens at rest where the fine scan's last step sent it: until the
            // host reports it ready there, the scan is still under way (its last step may have left
            // in the frame before).
            const af_MainFlow& f = main->flow;
            if (f.lens_not_ready != 0 || f.lens_pos != f.remembered_pos) return;
            finish(dev, *main, now, start);
        } else {
            fine_step(dev, *main, t, elapsed, duration, value);
        }
    }
}
