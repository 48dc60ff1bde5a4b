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
    int32_t state = -1;          // exposure sub-state, -1 when not reported
    int32_t stable = 0;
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

struct EventSummary {
    SceneEvent event;
    int last_frame = 0;          // the event's window ends here (the next event's frame - 1)
    int stable_after = -1;       // frames from the event to the stable run that lasts to the window's
                                 // end (at least 5 frames), -1 without one
    double overshoot = 0.0;      // % of the target beyond it, on the side opposite the event's start
    int32_t final_metered = 0;
    int32_t final_target = 0;
    int flicker_whole = 0;       // frames whose applied exposure is a whole number of flicker periods
    int frames = 0;              // frames in the window
};

// flicker_hz 0: no flicker count. rows[i] must be frame i + 1.
std::vector<EventSummary> summarize(const std::vector<FrameRow>& rows, const std::vector<SceneEvent>& events,
                                    int flicker_hz);
// True when an exposure is a whole number (1 or more) of half mains periods (100 or 120 Hz).
bool whole_flicker_periods(uint64_t exp_ns, int flicker_hz);
void print_summary(FILE* f, const std::vector<EventSummary>& summary, int flicker_hz);

}  // namespace cam3a_demo
