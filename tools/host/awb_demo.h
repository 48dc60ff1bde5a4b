// The white-balance side of the demo host: per frame what libtindle reported (gains, colour
// temperature, light probabilities, its stable flag) beside the true light, the CSV rows, and a
// summary per light event computed from the rows alone.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ae_demo_scene.h"

namespace cam3a_demo {

// The eight lights the library reports a probability for, in its order.
constexpr int kAwbLights = 8;
extern const char* const kAwbLightNames[kAwbLights];

struct AwbRow {
    int frame = 0;
    std::string light;         // the light the frame was taken under
    int32_t lv = 0;            // the LV the host reported, 1/10 EV
    int32_t gain[3] = {};      // preview AWB gains R, G, B, Q9 (512 = 1x)
    int32_t cct = 0;           // K
    int32_t prob[kAwbLights] = {};  // the final light probabilities, 0..100
    int32_t stable = 0;        // the library's stable flag
    double error_deg = 0.0;    // angle between the estimate (the inverse of the gains) and the true light
    double estimate[3] = {};   // the estimate, for the settle measure
};

void write_awb_csv_header(FILE* f);
void write_awb_csv_row(FILE* f, const AwbRow& row);
void print_awb_row_header(FILE* f);
void print_awb_row(FILE* f, const AwbRow& row);
// A row is printed when a value moved beyond its tolerance since the last printed row: a gain by
// more than 0.5 %, a probability by more than 5 points; the light, the LV or the stable flag at
// all (the colour temperature and the error follow the gains). Smaller moves are the noise of the
// sensor and stay in the CSV.
constexpr double kAwbGainTolerance = 0.005;
constexpr int kAwbProbTolerance = 5;
bool awb_changed(const AwbRow& row, const AwbRow& last_printed);

// The events of a white-balance run in frame order: the first frame, the light's step and the
// scene's own events; one event per frame (the light's step names it).
std::vector<SceneEvent> awb_events(const std::vector<SceneEvent>& scene_events, int light_step, int frames);

// A run has settled at the first frame of an event's window from which every later estimate of
// the window lies within this of the window's last estimate (degrees).
constexpr double kAwbSettledDeg = 0.5;

struct AwbEventSummary {
    SceneEvent event;
    int last_frame = 0;
    int frames = 0;
    int settle_after = -1;     // frames from the event to the first settled frame; -1: the last frame moved
    double final_error = 0.0;  // degrees
    int32_t final_cct = 0;
    std::string light;
};

// rows[i] must be frame i + 1.
std::vector<AwbEventSummary> summarize_awb(const std::vector<AwbRow>& rows, const std::vector<SceneEvent>& events);
void print_awb_summary(FILE* f, const std::vector<AwbEventSummary>& summary);

double angle_between(const double a[3], const double b[3]);

}  // namespace cam3a_demo
