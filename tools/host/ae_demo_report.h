// What the demo host reports of an auto-exposure run: one row per frame (the CSV file and the
// console lines) and a summary per scene event computed from those rows alone, so that the CSV a
// run writes is enough to check its summary.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ae_demo_scene.h"

namespace cam3a_demo {

struct FrameRow {
    int frame = 0;
    double scene = 0.0;          // light level of the frame (flicker excluded)
    uint64_t exp_decided = 0;    // ns: the exposure the library returned for this frame
    uint32_t afe_decided = 0;    // 1024 = 1x
    uint32_t isp_decided = 0;    // 4096 = 1x
    uint64_t exp_applied = 0;    // ns: the exposure the frame's statistics were taken at
    uint32_t afe_applied = 0;
    uint32_t isp_applied = 0;
    int32_t metered = 0;         // the library's centre-weighted value, 12-bit
    int32_t target = 0;          // the library's target for it, 12-bit
    int32_t bv = 0;              // real BV x1000
    int32_t main_state = -1;     // the state machine's main state, -1 when not reported
    int32_t state = -1;          // its sub-state, -1 when not reported
    int32_t stable = 0;          // the library's stable flag
    int32_t at_limit = 0;        // the library reports the exposure at a limit of its table
};

// The CSV file: a header line, then one line per row.
void write_csv_header(FILE* f);
void write_csv_row(FILE* f, const FrameRow& row);

// The console lines; changed() says whether a row shows anything the previous one did not.
void print_row_header(FILE* f);
void print_row(FILE* f, const FrameRow& row);
bool changed(const FrameRow& row, const FrameRow& previous);

// Name of an exposure sub-state for the console ("-" when unknown).
const char* state_name(int32_t state);
// Name of the state machine's main state ("-" when unknown).
const char* main_state_name(int32_t state);

// The summary counts a frame as stable when its metered value lies within this share of the
// target (5 %, about 0.07 EV: a difference no viewer sees), or when the library reports the
// exposure at a limit of its table, where no exposure can come nearer.
constexpr double kStableTolerance = 0.05;
bool within_tolerance(const FrameRow& row);

// What the summary counts as stable: the metered value within tolerance of the target (where the
// metered value is the library's own), or the library's stable flag (where the host has no
// metered value of the library's to compare: the default platform's run).
enum class StableRule { kWithinTolerance, kLibraryFlag };

struct EventSummary {
    SceneEvent event;
    int last_frame = 0;          // the event's window ends here (the next event's frame - 1)
    int stable_after = -1;       // frames from the event to the run of frames within tolerance that
                                 // lasts to the window's end (at least 5 frames), -1 without one
    bool ends_at_limit = false;  // the window's last frame is at a limit of the exposure table
    uint64_t final_exp = 0;      // ns, the last frame's applied exposure, total gain and BV
    double final_gain = 0.0;
    int32_t final_bv = 0;
    double overshoot = 0.0;      // % of the target beyond it, on the side opposite the event's start
    int32_t final_metered = 0;
    int32_t final_target = 0;
    int flicker_whole = 0;       // frames whose applied exposure is a whole number of flicker periods
    int frames = 0;              // frames in the window
};

// flicker_hz 0: no flicker count. rows[i] must be frame i + 1.
std::vector<EventSummary> summarize(const std::vector<FrameRow>& rows, const std::vector<SceneEvent>& events,
                                    int flicker_hz, StableRule rule = StableRule::kWithinTolerance);
// True when an exposure is a whole number (1 or more) of half mains periods (100 or 120 Hz).
bool whole_flicker_periods(uint64_t exp_ns, int flicker_hz);
void print_summary(FILE* f, const std::vector<EventSummary>& summary, int flicker_hz,
                   StableRule rule = StableRule::kWithinTolerance);

}  // namespace cam3a_demo
