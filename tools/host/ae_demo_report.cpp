/*
 * Formats the rows of an auto-exposure run as CSV and console lines, and reduces them to one
 * summary per scene event. Nothing is kept between calls: the row writers format only what they
 * are given, and the summary is computed from the stored rows, so it can be made only once those
 * are collected. Frames are numbered from 1 and found by position, frame f at rows[f - 1]. The
 * same stability rule has to go to the computing and the printing step, because the summaries do
 * not record it.
 */
#include "ae_demo_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cam3a_demo {

namespace {

// An exposure within this share of a whole number of flicker periods shows no flicker worth the
// name (0.5 %: 50 us at 50 Hz).
constexpr double kFlickerTolerance = 0.005;
// Stable frames in a row at the end of an event's window that count as converged.
constexpr int kSettledFrames = 5;

// Both gains are fixed point with different units: afe 2048 and isp 6144 give 2.0 * 1.5 = 3.0.
// Dividing as double keeps the fractions.
double gain_of(uint32_t afe, uint32_t isp) { return afe / 1024.0 * (isp / 4096.0); }

// The console line without the frame number: what changed() compares.
std::string row_text(const FrameRow& r) {
    char line[160];
    // The longest pair of names, "no-perframe/monitor", takes 19 characters and the terminator; a
    // longer name would be cut short by snprintf.
    char state[24];
    snprintf(state, sizeof state, "%s/%s", main_state_name(r.main_state), state_name(r.state));
    snprintf(line, sizeof line, "%8.1f | %8.3f %6.2f | %5d %5d | %8.3f %6.2f | %6.2f %-16s %d%s", r.scene,
             r.exp_applied / 1e6, gain_of(r.afe_applied, r.isp_applied), r.metered, r.target, r.exp_decided / 1e6,
             gain_of(r.afe_decided, r.isp_decided), r.bv / 1000.0, state, r.stable, r.at_limit ? " limit" : "");
    return line;
}

}  // namespace

void write_csv_header(FILE* f) {
    fprintf(f, "frame,scene,exp_decided_us,afe_decided,isp_decided,exp_applied_us,afe_applied,isp_applied,"
               "metered,target,bv,state,stable,main_state,at_limit\n");
}

void write_csv_row(FILE* f, const FrameRow& r) {
    // The order must match the header line. Exposures go from ns to us here, while the console
    // shows ms; gains stay in their fixed-point units and states stay numbers, -1 included.
    fprintf(f, "%d,%.3f,%.3f,%u,%u,%.3f,%u,%u,%d,%d,%.3f,%d,%d,%d,%d\n", r.frame, r.scene, r.exp_decided / 1e3,
            r.afe_decided, r.isp_decided, r.exp_applied / 1e3, r.afe_applied, r.isp_applied, r.metered, r.target,
            r.bv / 1000.0, r.state, r.stable, r.main_state, r.at_limit);
}

void print_row_header(FILE* f) {
    fprintf(f, "%5s %8s | %8s %6s | %5s %5s | %8s %6s | %6s %-16s %s\n", "frame", "scene", "exp_ms", "gain",
            "meter", "target", "next_ms", "gain", "BV", "state", "stable");
}

void print_row(FILE* f, const FrameRow& r) { fprintf(f, "%5d %s\n", r.frame, row_text(r).c_str()); }

// Comparing the printed text ignores differences too small to show: 10,000,000 and 10,000,400 ns
// both print as 10.000 ms.
bool changed(const FrameRow& row, const FrameRow& previous) { return row_text(row) != row_text(previous); }

const char* state_name(int32_t state) {
    static const char* const kNames[] = {"init", "active", "skip", "stable", "monitor", "lock"};
    // The bound must follow the length of the table; the check also catches the -1 of a state not
    // reported.
    return state >= 0 && state < 6 ? kNames[state] : "-";
}

const char* main_state_name(int32_t state) {
    static const char* const kNames[] = {"init", "perframe", "no-perframe", "cal-info", "cal-strobe"};
    return state >= 0 && state < 5 ? kNames[state] : "-";
}

bool within_tolerance(const FrameRow& r) {
    // Tested before the target, so a row at a limit passes even with a target of 0.
    if (r.at_limit) return true;
    // A target of 1000 accepts metered values from 950 to 1050.
    return r.target > 0 && std::fabs(static_cast<double>(r.metered - r.target)) <= kStableTolerance * r.target;
}

bool whole_flicker_periods(uint64_t exp_ns, int flicker_hz) {
    if (flicker_hz <= 0) return false;
    const double period = 1e9 / (2.0 * flicker_hz);
    const double periods = static_cast<double>(exp_ns) / period;
    const double whole = std::round(periods);
    // The tolerance is a share of one period, however long the exposure. At 50 Hz a period is
    // 10,000,000 ns: 30,040,000 ns is 3.004 periods and passes, 30,060,000 ns is 3.006 and does
    // not. Without the lower bound of 1, an exposure close to zero would count as whole.
    return whole >= 1.0 && std::fabs(periods - whole) <= kFlickerTolerance;
}

std::vector<EventSummary> summarize(const std::vector<FrameRow>& rows, const std::vector<SceneEvent>& events,
                                    int flicker_hz, StableRule rule) {
    // The library's flag is taken alone, whereas the tolerance rule also accepts a row at a limit.
    auto stable = [rule](const FrameRow& r) {
        return rule == StableRule::kLibraryFlag ? r.stable != 0 : within_tolerance(r);
    };
    std::vector<EventSummary> out;
    const int n = static_cast<int>(rows.size());
    for (size_t e = 0; e < events.size(); ++e) {
        EventSummary s;
        s.event = events[e];
        int first = 0;
        // The first event without a window ends the loop, so the events after it get no summary
        // either.
        if (!event_window(events, e, n, &first, &s.last_frame)) break;
        s.frames = s.last_frame - first + 1;
        const FrameRow& start = rows[first - 1];
        const FrameRow& last = rows[s.last_frame - 1];
        s.final_metered = last.metered;
        s.final_target = last.target;
        // The first frame of the run within tolerance that lasts to the end of the window; a
        // shorter run than kSettledFrames is a pass through the band, not convergence.
        const int from = settled_from(first, s.last_frame, kSettledFrames, [&](int f) { return stable(rows[f - 1]); });
        // A run starting at the event's own frame gives 0, so -1 has to stand for no run: with
        // first 40 and from 52 the result is 12.
        if (from > 0) s.stable_after = from - first;
        s.ends_at_limit = last.at_limit != 0;
        s.final_exp = last.exp_applied;
        s.final_gain = gain_of(last.afe_applied, last.isp_applied);
        s.final_bv = last.bv;
        // The side the metered value starts on; overshoot is how far it then goes past the target.
        const int side = start.metered < start.target ? 1 : start.metered > start.target ? -1 : 0;
        for (int f = first; f <= s.last_frame; ++f) {
            const FrameRow& r = rows[f - 1];
            if (side == 0 || r.target <= 0) continue;
            // Negative until the metered value crosses the target, so only frames past it raise
            // the maximum. Starting at 200 with a target of 500, side is 1 and a later 550 gives
            // 10 %. Each frame is measured against its own target.
            const double beyond = side * static_cast<double>(r.metered - r.target) * 100.0 / r.target;
            if (beyond > s.overshoot) s.overshoot = beyond;
        }
        for (int f = first; f <= s.last_frame; ++f) {
            if (whole_flicker_periods(rows[f - 1].exp_applied, flicker_hz)) ++s.flicker_whole;
        }
        out.push_back(s);
    }
    return out;
}

void print_summary(FILE* f, const std::vector<EventSummary>& summary, int flicker_hz, StableRule rule) {
    if (rule == StableRule::kLibraryFlag) {
        fprintf(f, "\nsummary (frames counted from the event; stable: the library's stable flag, for %d frames or "
                   "more; overshoot in %% of the target; metered value: the host sensor's mean, target: the tuning's)\n",
                kSettledFrames);
    } else {
        fprintf(f, "\nsummary (frames counted from the event; stable: the metered value within %.0f %% of the target, "
                   "or the exposure at a limit of the table, for %d frames or more; overshoot in %% of the target; "
                   "metered value and target as the library reports them)\n",
                kStableTolerance * 100.0, kSettledFrames);
    }
    fprintf(f, "%-6s %5s %6s  %-12s %9s  %s\n", "event", "frame", "frames", "stable after", "overshoot",
            "final metered/target");
    for (const EventSummary& s : summary) {
        char stable[32];
        if (s.stable_after >= 0) {
            snprintf(stable, sizeof stable, "%d frame%s", s.stable_after, s.stable_after == 1 ? "" : "s");
        } else {
            snprintf(stable, sizeof stable, "not stable");
        }
        // Signed, so 490 against 500 shows -2.0 %; a target of 0 shows 0.0 instead of dividing by
        // it.
        const double miss = s.final_target > 0 ? (s.final_metered - s.final_target) * 100.0 / s.final_target : 0.0;
        fprintf(f, "%-6s %5d %6d  %-12s %7.1f %%  %d/%d (%+.1f %%)\n", s.event.name.c_str(), s.event.frame, s.frames,
                stable, s.overshoot, s.final_metered, s.final_target, miss);
        if (s.ends_at_limit) {
            fprintf(f, "%-6s at a limit of the exposure table: exposure %.3f ms, gain %.2f x, BV %.2f\n", "",
                    s.final_exp / 1e6, s.final_gain, s.final_bv / 1000.0);
        }
        if (flicker_hz > 0) {
            fprintf(f, "%-6s flicker: %d of %d frames exposed whole multiples of %.2f ms (%d Hz mains)\n", "",
                    s.flicker_whole, s.frames, 1e3 / (2.0 * flicker_hz), flicker_hz);
        }
    }
}

}  // namespace cam3a_demo
