// The v7 core's per-frame main: how many estimation steps run this frame (the processing cycle,
// lengthened by the colour-change detection), the steps themselves and the completion of an
// estimate; the gains and the debug output follow in awb_main_gain.cpp and awb_dbg_file.cpp.
#include <cstdlib>
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_services.h"
#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_debug_control.h"
#include "v7_0/awb_main.h"
#include "v7_0/awb_v7_0.h"
#include "base/awb_default_func.h"
#include "v7_0/awb_stat_config.h"
#include "v7_0/awb_tuning.h"
#include "tuning/awb_tuning_view.h"

namespace {

// Runs white balance for one frame, spreading an estimate over a cycle of one or more frames. The
// main first applies debug properties and host words to the core, then settles the cycle, lets the
// colour-change detection lengthen it and runs the steps that cycle allows. The order matters: the
// detection edits the cycle in core->main, and the step runner reads it there next to the previous
// frame's cycle. The step state in core->sub.core carries an unfinished estimate from frame to
// frame, while the gain calls after it also run on frames that complete no estimate.
constexpr int32_t kMaxCycle = 30;
constexpr int32_t kFpsBase = 30;  // the fps control's target divides this
// Counts are rescaled before they could overflow the hit-rate arithmetic.
constexpr int32_t kCdetRescaleAt = 1048576;
// Upper limit of a usable channel sum as a multiple of the minimum level: with a minimum of 16 the
// sums must lie in 17 to 65535.
constexpr int64_t kCdetMaxFactor = 4096;

// The CDet and fps-control bytes and the algorithm frame rate.
awb_misc_View misc_of(const awb_core_data* core) { return awb_view_of<awb_misc_View>(core->sub.tuning.misc); }

int32_t algo_fps(const awb_core_data* core) { return misc_of(core).algo_fps; }

int32_t prop_word(const awb_core_data* core, const char* name) {
    return awb_read_int_property(core->get_prop, name);
}

}  // namespace

// Returns the cycle in frames, always at least 1. A dynamic cycle, from the host or from the
// tuning's fps target, wins over the one derived from frame rates; without either, an algorithm
// rate of 0 means an update on every frame.
int32_t get_awb_proc_cycle(awb_core_data* core, const awb_input_t* in) {
    const awb_misc_View misc = misc_of(core);
    int32_t requested = in->dynamic_cycle;
    bool dynamic = in->dynamic_cycle_enable == 1;
    const int32_t target = misc.fpsctrl_target;
    // The tuning's target takes over when the host has no dynamic cycle, and also over an enabled
    // one when fpsctrl_disable is 1. A target of 10 gives 30 / 10 = 3 frames. The test for 0
    // guards the division.
    if (misc.fpsctrl_enable == 1 && target != 0 && (core->props.fpsctrl_disable == 1 || in->dynamic_cycle_enable == 0)) {
        requested = awb_div_round(kFpsBase, target);
        dynamic = true;
    }
    const int32_t rate = algo_fps(core);
    // These cases come before the dynamic cycle, so a disabled multi-frame update or a stopped
    // stream gives 1 even if the host asks for more.
    if (core->props.multifrm_disable == 1 || in->streaming == 0 || (rate == 0 && !dynamic)) return 1;
    if (dynamic) return awb_clamp(requested, 1, kMaxCycle);

    // An exposure time of 0 gives no bound from the exposure (the host's frame rate holds).
    const float by_exposure = in->exposure_us == 0 ? static_cast<float>(in->max_fps_x1000) / 1000.0f
                                                   : 1000000.0f / static_cast<float>(in->exposure_us);
    const float by_max = static_cast<float>(in->max_fps_x1000) / 1000.0f;
    // The slower of the two bounds is the real frame rate: an exposure of 50000 us allows 20 fps,
    // which wins over a max_fps_x1000 of 30000 (30 fps).
    const float fps = by_exposure < by_max ? by_exposure : by_max;
    int32_t cycle;
    if (fps < static_cast<float>(rate)) {
        cycle = 1;
        core->log(core->log_enable, "%s, [Warning] awb fps enum(%d) > isp fps(%04f), force to enable perframe update",
                  "get_awb_proc_cycle", rate, static_cast<double>(fps));
    } else {
        // The rate is not 0 here, since that case has returned above. The result is the quotient
        // rounded up: 30 fps at a rate of 8 gives 3.75, cut to 3, and the loop raises it to 4
        // because 30 > 24. The cap is tested before the cast so that a huge quotient never reaches
        // the conversion to int.
        const float quotient = fps / static_cast<float>(rate);
        cycle = quotient >= static_cast<float>(kMaxCycle) ? kMaxCycle : static_cast<int32_t>(quotient);
        while (cycle < kMaxCycle && fps > static_cast<float>(rate) * static_cast<float>(cycle)) ++cycle;
    }
    return cycle < 1 ? 1 : cycle;
}

// Compares this frame's channel sums with those of the last usable frame and, after enough steady
// frames, raises core->main.cycle to the CDet step. It must run after the cycle has been computed
// and before the estimation steps, as it also reads the step state that the previous frame left.
void awb_cdet_update(awb_core_data* core, const awb_input_t* in) {
    awb_cdet_state& c = core->main.cdet;
    if (c.enable == 0) return;
    const awb_misc_View misc = misc_of(core);
    const int32_t sensor = core->log_sensor;
    const int32_t state = core->sub.core.core_state;
    const bool detail = core->props.cache_log_level > 1;
    int32_t& cycle = core->main.cycle;

    if (in->streaming != 0 && c.min_level >= 1) {
        // Hits and predictions are brought to a base of 100 so that their share of the total
        // survives: 524288 predictions of 1048576 frames become 50 of 100. The products are formed
        // in 64 bits.
        if (c.total_count >= kCdetRescaleAt) {
            c.hit_count = static_cast<int32_t>(int64_t{c.hit_count} * 100 / c.total_count);
            c.predicted_count = static_cast<int32_t>(int64_t{c.predicted_count} * 100 / c.total_count);
            c.total_count = 100;
        }
        c.cycle_raised = 0;
        const int64_t lo = c.min_level;
        // Formed in 64 bits, because a large minimum level times 4096 does not fit in 32.
        const int64_t hi = lo * kCdetMaxFactor;
        const int64_t r = c.sum[0], gr = c.sum[1], gb = c.sum[2], b = c.sum[3];
        const int32_t cur[4] = {static_cast<int32_t>(r), static_cast<int32_t>(gr), static_cast<int32_t>(gb),
                                static_cast<int32_t>(b)};
        bool inside = true;
        // Both bounds are strict and the minimum is at least 1, so sums that pass are 2 or more
        // and can serve as divisors below.
        for (int64_t s : c.sum) inside = inside && s > lo && s < hi;
        if (!inside) {
            if (detail) {
                core->log(core->log_enable,
                          "[%d][CDet] CoreStat:%d, Curr(%d,%d,%d,%d), min:%d, max:%d ----------------> Reset by min,max",
                          sensor, state, cur[0], cur[1], cur[2], cur[3], c.min_level, static_cast<int32_t>(hi));
            }
            // Clearing the startup count makes the comparison wait again, so the stale previous
            // values are replaced before they are next used.
            c.hit_count = 0;
            c.startup_count = 0;
        } else {
            // Green to red and green to blue with 4096 as 1.0: gr 2000 and r 1000 give 8192. As
            // the sums differ by less than a factor of 4096, a ratio stays below 2^24 and rounds
            // to at least 1, so it can be the next frame's divisor.
            const int32_t ratio1 = static_cast<int32_t>(awb_div_round_long(gr * 4096, r));
            const int32_t ratio2 = static_cast<int32_t>(awb_div_round_long(gb * 4096, b));
            const int64_t g = (gr + gb) / 2;
            // Startup frames only store their values. The test includes the limit, so a
            // cdet_startup of 3 skips four frames (counts 0 to 3) before the first comparison.
            if (c.startup_count <= misc.cdet_startup) {
                ++c.startup_count;
            } else {
                // Changes are relative to the previous value with 1024 as 100 percent: green going
                // from 1000 to 1050 gives 50 * 1024 / 1000, rounded to 51.
                const int32_t dg = static_cast<int32_t>(awb_div_round_long(std::llabs(g - c.prev_g) * 1024, c.prev_g));
                const int32_t d1 = static_cast<int32_t>(
                    awb_div_round_long(std::llabs(int64_t{ratio1} - c.prev_ratio[0]) * 1024, c.prev_ratio[0]));
                const int32_t d2 = static_cast<int32_t>(
                    awb_div_round_long(std::llabs(int64_t{ratio2} - c.prev_ratio[1]) * 1024, c.prev_ratio[1]));
                const int32_t gv = static_cast<int32_t>(g), pg = static_cast<int32_t>(c.prev_g);
                if (dg >= misc.cdet_threshold[0]) {
                    if (detail) {
                        core->log(core->log_enable,
                                  "[%d][CDet] CoreStat:%d, Curr(%d,%d,%d,%d)->(%d, %d, %d), Prv(%d,%d,%d), "
                                  "G-Ratio:%d, Cycle:%d ----------------> Reset by G-value",
                                  sensor, state, cur[0], cur[1], cur[2], cur[3], gv, ratio1, ratio2, pg,
                                  c.prev_ratio[0], c.prev_ratio[1], dg, cycle);
                    }
                    c.hit_count = 0;
                    c.startup_count = 0;
                } else if (d1 >= misc.cdet_threshold[1] || d2 >= misc.cdet_threshold[1] ||
                           dg + d1 + d2 >= misc.cdet_threshold[2]) {
                    if (detail) {
                        core->log(core->log_enable,
                                  "[%d][CDet] CoreStat:%d, Curr(%d,%d,%d,%d)->(%d, %d, %d), Prv(%d,%d,%d), "
                                  "Ratio(%d, %d, %d), Cycle:%d ----------------> Reset by color",
                                  sensor, state, cur[0], cur[1], cur[2], cur[3], gv, ratio1, ratio2, pg,
                                  c.prev_ratio[0], c.prev_ratio[1], dg, d1, d2, cycle);
                    }
                    // Reached when one colour ratio moves by its own limit or when the three
                    // changes together reach the combined limit, so several small shifts can also
                    // end a steady run.
                    c.hit_count = 0;
                    c.startup_count = 0;
                } else {
                    // Read before the increment: with a threshold of 5, the sixth steady frame in
                    // a row is the first that can raise the cycle. The cycle is only ever
                    // lengthened here, never shortened.
                    const bool reached = c.hit_count >= misc.cdet_hit_threshold;
                    ++c.hit_count;
                    // The raised cycle is the CDet step update_common_var derives from its period.
                    if (reached && cycle < core->common.cdet_step) {
                        cycle = core->common.cdet_step;
                        c.cycle_raised = 1;
                    }
                    if (detail) {
                        core->log(core->log_enable,
                                  "[%d][CDet] CoreStat:%d, Curr(%d,%d,%d,%d)->(%d, %d, %d), Prv(%d,%d,%d), "
                                  "Ratio(%d, %d, %d), Cycle:%d ----------------> Hit (%d)",
                                  sensor, state, cur[0], cur[1], cur[2], cur[3], gv, ratio1, ratio2, pg,
                                  c.prev_ratio[0], c.prev_ratio[1], dg, d1, d2, cycle, c.hit_count);
                    }
                    ++c.startup_count;
                }
            }
            // Stored for every usable frame, also during startup and after a reset, so each
            // comparison is against the latest usable frame and not against the start of the
            // steady run.
            c.prev_g = g;
            c.prev_ratio[0] = ratio1;
            c.prev_ratio[1] = ratio2;
        }
    }

    // The state was read on entry, before this frame's steps, so this counts the frames that begin
    // an estimate. The hit rate is the remainder: 25 such frames of 100 give 75.
    if (state == AWB_CORE_STEP_INPUT) ++c.predicted_count;
    ++c.total_count;
    const int32_t level = core->props.cache_log_level;
    if (level >= 2 || (level == 1 && c.total_count % 100 == 0)) {
        const int32_t rate = 100 - awb_div_round(c.predicted_count * 100, c.total_count);
        core->log(core->log_enable,
                  "[%d][CDet] Enable:%d StartupCnt:%d HitFrmCnt:%d AlgPredictFrmCnt:%d TotalFrmCnt:%d "
                  "-------------------> HitRate = %d ",
                  sensor, 1, c.startup_count, c.hit_count, c.predicted_count, c.total_count, rate);
    }
}

// Runs this frame's share of the estimate and returns 0 or the first negative step result. Mode 1
// uses the automatic steps and any other nonzero mode the manual ones; mode 0 is an error that
// also rewinds the state.
int32_t algo_core_process(awb_core_data* core, const awb_input_t* in) {
    int32_t& state = core->sub.core.core_state;
    if (core->awb_mode == 0) {
        core->err_log("[%s()] Err: %d:, %s", "algo_core_process", 1563, "E_LIBTINDLE_DISABLE");
        state = AWB_CORE_STEP_INPUT;
        return E_LIBTINDLE_DISABLE;
    }
    const bool automatic = core->awb_mode == 1;
    int32_t (*step)(int32_t, const awb_input_t*) = automatic ? awb_core_process : mwb_core_process;
    const int32_t sensor = core->sensor;
    const int32_t cycle = core->main.cycle;

    // At least one step runs; `stop` says, for the state a step left, that this frame's steps
    // are done. A step that does not advance the state cannot hold the frame: no more steps run
    // than an estimate has.
    auto run = [&](auto stop) -> int32_t {
        for (int32_t n = 0; n <= AWB_CORE_DONE; ++n) {
            const int32_t result = step(sensor, in);
            if (result < 0) return result;
            if (stop(state)) break;
        }
        return 0;
    };
    auto until_done = [](int32_t s) { return s == AWB_CORE_DONE; };
    auto one_step = [&]() { return run([](int32_t) { return true; }); };

    // A partly finished estimate belongs to the old cycle's split, so a changed cycle restarts
    // from the input step and runs to the end within this frame, as a cycle of 1 does on every
    // frame.
    if (cycle != core->main.prev_cycle || cycle == 1) {
        state = AWB_CORE_STEP_INPUT;
        return run(until_done);
    }
    if (automatic) {
        // With two frames the first stops at state 2 and the second goes on to the end. A step
        // runs before the stop test, so a frame that enters at state 2 still advances.
        if (cycle == 2) return run([](int32_t s) { return s == 2 || s == AWB_CORE_DONE; });
        // The first frame runs until state 2 is reached; from then on the test holds after each
        // step, which leaves one step per frame.
        if (cycle == 3) return run([](int32_t s) { return s >= 2; });
        if (cycle == 4) return one_step();
    } else if (cycle <= 4) {
        return one_step();
    }
    // In longer cycles the steps finish early; the remaining frames do nothing here until the
    // main's frame count reaches the cycle.
    return state == AWB_CORE_DONE ? 0 : one_step();
}

int32_t awb_algo_main_v7_0(awb_algo_slot* slot, const void* in_ptr, uint32_t, void* out_ptr, uint32_t) {
    awb_core_data* core = slot->core;
    const awb_input_t* in = static_cast<const awb_input_t*>(in_ptr);
    awb_output_t* out = static_cast<awb_output_t*>(out_ptr);
    const int32_t sensor = slot->sensor;
    awb_main_state& m = core->main;

    awb_dump_main(sensor, in, out, AWB_DUMP_BEFORE);
    if (prop_word(core, "vendor.debug.awb.perframe.prop_check") != 0) awb_update_property(core);
    // Comes after the property refresh, which overwrites log_enable, so that a host level of 1 or
    // more has the last word.
    if (in->log_level >= 1) core->log_enable = in->log_level;
    m.cdet.enable = core->props.cache_disable == 1 ? 0 : misc_of(core).cdet_enable;
    m.option = awb_dbg_gain_option(core);
    // The tuning gives the default; the property forces it on with 1 or off with 2, and other
    // values leave the tuning's choice.
    m.rwb = awb_view_of<awb_nonbayer_View>(core->sub.tuning.nvram.nonbayer).enable;
    if (core->props.rwb == 1) m.rwb = 1;
    if (core->props.rwb == 2) m.rwb = 0;
    if (core->props.hdrwb_disable == 1) {
        core->hdr_mode = core->hdr_mode == 1 ? 1 : 0;
        if (core->stat.se_hdr_config == 1) core->stat.se_hdr_config = 0;
    } else {
        hdr_wb_allocate_working_buf(sensor);
    }
    if (core->props.ut_verify != 0 || core->props.ut_dump != 0) {
        m.ut_lv = in->lv;
        if (in->frame_mode == 3) {
            const awb_gain_triple& t = core->sub.core.target.target;
            const char* kLines[4] = {"[%d %d %d %d] start T = 0x%3x 0x%3x\n", "[%d %d %d %d] start S = 0x%3x 0x%3x\n",
                                     "[%d %d %d %d] Exif  T = 0x%3x 0x%3x\n", "[%d %d %d %d] Exif  S = 0x%3x 0x%3x\n"};
            // Logged before this frame's steps, so the target and the gain are those left by
            // earlier frames.
            const int32_t words[4][2] = {{t.r, t.b}, {t.r, t.b}, {m.awb_gain.r, m.awb_gain.b}, {m.awb_gain.r, m.awb_gain.b}};
            for (int i = 0; i < 4; ++i) {
                core->log(core->log_enable, kLines[i], core->props.ut_verify, core->props.ut_dump, 0, 0, words[i][0],
                          words[i][1]);
            }
        }
    }

    // Only a slot from initialised to estimate done may be processed. The overrides above are
    // already in place when this fails, but the frame's own words have not been taken over.
    if (slot->state < AWB_SLOT_INITIALISED || slot->state > AWB_SLOT_ESTIMATE_DONE) {
        core->err_log("[%s()] Err: %5d:, %s", "awb_algo_main_v7_0", 1772, "E_LIBTINDLE_STATEMACHINE_ERROR");
        return E_LIBTINDLE_STATEMACHINE_ERROR;
    }
    m.magic = in->magic;
    m.frame_word = in->frame_word;
    std::memcpy(m.frame_values, in->frame_values, sizeof(m.frame_values));
    // An unknown frame mode is taken as preview: it indexes the per-mode gain memory.
    m.frame_mode = in->frame_mode >= 0 && in->frame_mode < AWB_FRAME_MODES ? in->frame_mode : 0;
    m.strobe = in->strobe_fired == 1 ? 1 : 0;
    m.lv = in->lv;
    m.awb_mode = core->awb_mode;
    m.speed = awb_view_of<awb_convergency_View>(core->sub.tuning.nvram.convergency).speed;
    slot->state = AWB_SLOT_PROCESSING;
    // Counts the frames since the last completed estimate; the completion below sets it back to 0.
    ++m.frame_count;

    m.cycle = get_awb_proc_cycle(core, in);
    awb_cdet_update(core, in);
    const awb_misc_View misc = misc_of(core);
    core->log(core->log_enable,
              "[%d][%s]CoreStat:%d ProcCount:%d doMulti:%d oneshot:%d algofps:%d maxfps:%d exp:%d CacheEn:%d-> "
              "cycle:%d dynamicEn:%d dynamicCycle:%d fpsCtrlEn:%d fpsCtrlTarget:%d",
              core->log_sensor, "awb_algo_main_v7_0", core->sub.core.core_state, m.frame_count,
              core->props.multifrm_disable == 1 ? 0 : 1, in->streaming == 0 ? 1 : 0, algo_fps(core), in->max_fps_x1000,
              static_cast<int32_t>(in->exposure_us), m.cdet.enable, m.cycle, in->dynamic_cycle_enable,
              in->dynamic_cycle, misc.fpsctrl_enable, misc.fpsctrl_target);

    const int32_t result = algo_core_process(core, in);
    // Returns before the completion test, so the slot stays in processing and neither prev_cycle
    // nor the frame count is touched.
    if (result == E_LIBTINDLE_DISABLE) return result;
    awb_debug_control_run(sensor);
    int32_t& state = core->sub.core.core_state;
    // An estimate finished early is held until the cycle has passed: with a cycle of 10 it
    // completes on the tenth frame. A changed cycle completes at once, because the step runner has
    // then run the whole estimate in this frame.
    if ((state == AWB_CORE_DONE && m.frame_count >= m.cycle) || m.cycle != m.prev_cycle) {
        slot->state = AWB_SLOT_ESTIMATE_DONE;
        state = AWB_CORE_STEP_INPUT;
        m.frame_count = 0;
    }
    m.prev_cycle = m.cycle;
    // Any other failure rewinds the state so that the next frame starts a new estimate, and
    // returns before the gains and the output are updated.
    if (result < 0) {
        state = AWB_CORE_STEP_INPUT;
        return result;
    }

    awb_take_host_gain(core, in);
    awb_smooth_gain(core, in);
    awb_calc_cct(core);
    awb_calc_output_gain(core);
    if (out != nullptr) {
        awb_hdr_se_output(core, out);
        awb_fill_output(core, out);
    }
    // The completion above has put the state back to the input step, so this marks a frame on
    // which an estimate was completed.
    if (state == AWB_CORE_STEP_INPUT) backup_dbg_info(core);
    dbg_proc(core);
    awb_dump_main(sensor, in, out, AWB_DUMP_AFTER);
    return AWB_OK;
}
