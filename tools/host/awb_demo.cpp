/*
 * Turns per-frame white-balance results into text, CSV and a summary, and holds the small measures
 * those need. The caller fills one AwbRow per frame. The row goes to the CSV writer as it is, and
 * to the screen when awb_changed finds it different enough from the row printed last. After the
 * run, awb_events builds the list of events and summarize_awb works from that list and the stored
 * rows, so it needs a row for each frame in order. Nothing here calls the library or keeps state
 * between calls.
 */
#include "awb_demo.h"

#include <algorithm>
#include <cmath>

namespace cam3a_demo {

// The position in this list is the index into AwbRow::prob, and the CSV header takes its p_
// columns from it, so the order may not change on its own.
const char* const kAwbLightNames[kAwbLights] = {"strobe", "tungsten", "warm_fluorescent", "fluorescent",
                                                "cwf",    "daylight", "shade",            "daylight_fluorescent"};

namespace {

// Frames an estimate must hold still at the end of a window to count as settled: a shorter run
// is a pass through the band, not convergence (as the exposure summary counts it).
constexpr int kSettledFrames = 5;

std::string row_text(const AwbRow& r) {
    char line[200];
    int n = snprintf(line, sizeof line, "%-6s %4.1f | %5.3f %5.3f %5.3f | %5d | %6.2f | %d |", r.light.c_str(),
                     r.lv / 10.0, r.gain[0] / 512.0, r.gain[1] / 512.0, r.gain[2] / 512.0, r.cct, r.error_deg,
                     r.stable);
    // snprintf returns the length it wanted, not what fitted, so n can pass the end of the buffer;
    // the test on n stops the loop before line + n points outside it.
    for (int i = 0; i < kAwbLights && n > 0 && n < static_cast<int>(sizeof line); ++i) {
        n += snprintf(line + n, sizeof line - n, " %3d", r.prob[i]);
    }
    return line;
}

}  // namespace

double angle_between(const double a[3], const double b[3]) {
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double nb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (na == 0.0 || nb == 0.0) return 180.0;
    // Rounding can push the cosine of two parallel vectors just above 1, where acos gives NaN; the
    // clamp keeps it at 0 degrees. A zero vector has no direction and got the worst value, 180,
    // above.
    return std::acos(std::clamp(dot / (na * nb), -1.0, 1.0)) * 180.0 / M_PI;
}

void write_awb_csv_header(FILE* f) {
    fprintf(f, "frame,light,lv,gain_r,gain_g,gain_b,cct,error_deg,stable");
    for (const char* name : kAwbLightNames) fprintf(f, ",p_%s", name);
    fprintf(f, "\n");
}

void write_awb_csv_row(FILE* f, const AwbRow& r) {
    // Gains are written as raw Q9 integers (512), while the screen row shows them divided by 512
    // (1.000).
    fprintf(f, "%d,%s,%.1f,%d,%d,%d,%d,%.3f,%d", r.frame, r.light.c_str(), r.lv / 10.0, r.gain[0], r.gain[1], r.gain[2],
            r.cct, r.error_deg, r.stable);
    for (int32_t p : r.prob) fprintf(f, ",%d", p);
    fprintf(f, "\n");
}

void print_awb_row_header(FILE* f) {
    fprintf(f, "%5s %-6s %4s | %5s %5s %5s | %5s | %6s | %s | %s\n", "frame", "light", "LV", "R", "G", "B", "CCT",
            "error", "s", "P: strobe T WF F CWF day shade DF");
}

void print_awb_row(FILE* f, const AwbRow& r) { fprintf(f, "%5d %s\n", r.frame, row_text(r).c_str()); }

bool awb_changed(const AwbRow& row, const AwbRow& last_printed) {
    if (row.light != last_printed.light || row.lv != last_printed.lv || row.stable != last_printed.stable) return true;
    for (int i = 0; i < 3; ++i) {
        const double was = last_printed.gain[i];
        // The tolerance is relative to the last printed gain: from 512 it is 2.56, so 514 stays
        // quiet and 515 prints. The floor of 1.0 keeps it above zero when that gain was 0.
        if (std::fabs(row.gain[i] - was) > kAwbGainTolerance * std::max(was, 1.0)) return true;
    }
    for (int i = 0; i < kAwbLights; ++i) {
        if (std::abs(row.prob[i] - last_printed.prob[i]) > kAwbProbTolerance) return true;
    }
    return false;
}

std::vector<SceneEvent> awb_events(const std::vector<SceneEvent>& scene_events, int light_step, int frames) {
    std::vector<SceneEvent> events = {{1, "start"}};
    // A step at frame 1 or below adds nothing, since "start" already covers that frame.
    if (light_step > 1 && light_step <= frames) events.push_back({light_step, "light"});
    for (const SceneEvent& e : scene_events) {
        if (e.frame > 1 && e.frame <= frames && e.frame != light_step) events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(), [](const SceneEvent& a, const SceneEvent& b) { return a.frame < b.frame; });
    return events;
}

std::vector<AwbEventSummary> summarize_awb(const std::vector<AwbRow>& rows, const std::vector<SceneEvent>& events) {
    std::vector<AwbEventSummary> out;
    const int n = static_cast<int>(rows.size());
    for (size_t e = 0; e < events.size(); ++e) {
        AwbEventSummary s;
        s.event = events[e];
        int first = 0;
        // Frames count from 1 and rows from 0, hence the - 1 in each row lookup below.
        if (!event_window(events, e, n, &first, &s.last_frame)) break;
        s.frames = s.last_frame - first + 1;
        const AwbRow& last = rows[s.last_frame - 1];
        s.final_error = last.error_deg;
        s.final_cct = last.cct;
        s.light = last.light;
        const int from = settled_from(first, s.last_frame, kSettledFrames, [&](int f) {
            return angle_between(rows[f - 1].estimate, last.estimate) <= kAwbSettledDeg;
        });
        // With a window from frame 31 and a settled run from frame 40, this gives 9; without one,
        // settle_after keeps its -1.
        if (from > 0) s.settle_after = from - first;
        out.push_back(s);
    }
    return out;
}

void print_awb_summary(FILE* f, const std::vector<AwbEventSummary>& summary) {
    fprintf(f, "\nwhite-balance summary (settled: every later estimate within %.1f degrees of the event's last, for "
               "%d frames or more; error: angle between the estimate and the true light)\n",
            kAwbSettledDeg, kSettledFrames);
    fprintf(f, "%-6s %5s %6s  %-6s %-12s %11s  %s\n", "event", "frame", "frames", "light", "settled after",
            "final error", "final CCT");
    for (const AwbEventSummary& s : summary) {
        char settled[32];
        if (s.settle_after >= 0) {
            snprintf(settled, sizeof settled, "%d frame%s", s.settle_after, s.settle_after == 1 ? "" : "s");
        } else {
            snprintf(settled, sizeof settled, "not settled");
        }
        fprintf(f, "%-6s %5d %6d  %-6s %-13s %7.2f deg  %d K\n", s.event.name.c_str(), s.event.frame, s.frames,
                s.light.c_str(), settled, s.final_error, s.final_cct);
    }
}

}  // namespace cam3a_demo
