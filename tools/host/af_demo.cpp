// The auto-focus scenarios of the demo host: af_demo.h.
#include "af_demo.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "af_scenario.h"

namespace cam3a_demo {

namespace sc = cam3a_camera::af_scenario;

namespace {

bool to_int(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

int print_line(const char* line) { return fputs(line, stdout); }

}  // namespace

int parse_af_option(int argc, char** argv, int* i, AfScenarioOptions* o, std::string* why) {
    const std::string arg = argv[*i];
    const bool flag = arg == "--af-night" || arg == "--af-face";
    const bool valued = arg == "--af-mode" || arg == "--af-pd" || arg == "--af-step" || arg == "--af-lux" ||
                        arg == "--af-photo" || arg == "--af-lag" || arg == "--af-start";
    if (!flag && !valued) return 0;
    o->any = true;
    if (flag) {
        (arg == "--af-night" ? o->night : o->face) = true;
        return 1;
    }
    if (*i + 1 >= argc) {
        *why = arg + " needs a value";
        return -1;
    }
    const char* v = argv[++*i];
    bool ok = true;
    if (arg == "--af-mode") {
        o->mode = v;
        ok = o->mode == "single" || o->mode == "touch" || o->mode == "continuous";
    } else if (arg == "--af-pd") {
        ok = to_int(v, 0, 100, &o->pd_conf);
    } else if (arg == "--af-step") {
        const char* colon = strchr(v, ':');
        ok = colon && to_int(std::string(v, colon).c_str(), 0, 100000, &o->step_frame) && to_int(colon + 1, 0, 1023, &o->step_to);
    } else if (arg == "--af-lux") {
        ok = to_int(v, 1, 100000, &o->lux);
    } else if (arg == "--af-photo") {
        o->photo = v;
        ok = false;
        for (int k = 0; k < sc::kPhotoCount; ++k) ok = ok || o->photo == sc::photo_name(k);
    } else if (arg == "--af-lag") {
        ok = to_int(v, 1, 2, &o->lag);
    } else if (arg == "--af-start") {
        ok = to_int(v, 0, 1023, &o->start);
    }
    if (!ok) *why = arg + ": bad value '" + v + "' (see --help)";
    return ok ? 1 : -1;
}

void print_af_scenario_help() {
    printf(
        "AF scenarios (--af with any of these; the scenario runner of tools/camera/af_scenario.h):\n"
        "  --af-mode M       single (default), touch or continuous AF\n"
        "  --af-pd CONF      phase-detection lists with confidence CONF (0..100; 0 carries no position)\n"
        "  --af-step F:P     the sharpest position jumps to P at frame F\n"
        "  --af-night        a night scene with lamps (point-light AF on)\n"
        "  --af-lux L        light level (default 400; shot noise: a full-scale pixel collects 200 x L\n"
        "                    electrons)\n"
        "  --af-face         a face at 600 crossing the frame (face AF on)\n"
        "  --af-photo NAME   camera (default), brick, grass or gravel\n"
        "  --af-lag N        frames the lens acts late, 1 or 2 (default 1); --af-start P its start (300)\n"
        "  Per frame: frame, lens, command, FV, state (the AF state), search (the search type),\n"
        "  sharp (%% of the scene's sharpest contrast at the lens position), and marks: R a re-search\n"
        "  started, < > a reversal of the lens. The summary gives the scenario's measures; the CSV adds\n"
        "  the columns state, sharpness, research and reversal, which tools/plot_af.sh marks.\n");
}

int run_af_scenario(const AfScenarioOptions& o, const std::string& lib_path, const std::string& camera_dir,
                    const std::string& db_map, const std::string& db_param, int sharpest, int frames, bool verbose,
                    FILE* csv) {
    sc::Library lib;
    lib.db_map = db_map;
    lib.db_param = db_param;
    sc::Photos photos;
    sc::LayerCache cache;
    std::string why;
    if (!lib.load(lib_path, &why) || !photos.load(camera_dir, &why)) {
        fprintf(stderr, "cam3a_host: %s\n", why.c_str());
        return 1;
    }
    if (verbose) sc::log_watch().forward = print_line;
    sc::Setup s;
    s.mode = o.mode == "touch" ? sc::Mode::Touch : (o.mode == "continuous" ? sc::Mode::Continuous : sc::Mode::Single);
    s.family = s.mode == sc::Mode::Continuous ? sc::Family::CafStill : sc::Family::Single;
    for (int k = 0; k < sc::kPhotoCount; ++k)
        if (o.photo == sc::photo_name(k)) s.photo = k;
    s.sharpest = sharpest;
    s.start = o.start;
    s.lag = o.lag;
    s.pd = o.pd_conf >= 0;
    s.pd_conf = o.pd_conf < 0 ? 0 : o.pd_conf;
    s.pd_noise = 4.0;
    if (o.step_frame >= 0) {
        s.family = sc::Family::DepthStep;
        s.step_frame = o.step_frame;
        s.step_to = o.step_to;
    }
    s.night = o.night;
    if (o.night) s.family = sc::Family::Night;
    s.lux = o.lux;
    s.face = o.face;
    if (o.face) s.family = sc::Family::Face;
    s.frames = frames;
    // Continuous AF runs from the stream's start, and a camera stream's first frame comes before
    // the ISP's first statistics: the change against that empty first reference starts the first
    // search (a first frame that already holds statistics becomes the reference of a still scene).
    s.stats_late = s.mode == sc::Mode::Continuous;
    printf("\nauto focus: %s AF on %s sharpest at %d%s%s%s, lens from %d, %d frame%s late, %d DAC per frame, %d lux\n",
           o.mode.c_str(), sc::photo_name(s.photo), s.sharpest, s.pd ? ", PD" : "", o.night ? ", night lamps" : "",
           o.face ? ", a face at 600" : "", s.start, s.lag, s.lag == 1 ? "" : "s", s.speed, o.lux);
    if (s.pd) printf("PD confidence %d\n", s.pd_conf);
    if (s.step_frame >= 0) printf("depth step to %d at frame %d\n", s.step_to, s.step_frame);
    printf("%5s %5s %7s %12s %5s %6s %6s  %s\n", "frame", "lens", "command", "FV", "state", "search", "sharp", "marks");
    if (csv) fprintf(csv, "frame,command,lens_position,fv,best,searching,done,state,sharpness,research,reversal\n");
    int last_dir = 0, prev_lens = -1, prev_search = 0;
    const sc::ScenarioRun run = sc::run_scenario(lib, photos, cache, s, [&](const sc::FrameRecord& f) {
        const int d = prev_lens < 0 ? 0 : f.lens - prev_lens;
        const int dir = d > 0 ? 1 : (d < 0 ? -1 : 0);
        const bool reversal = dir != 0 && last_dir != 0 && dir != last_dir;
        if (dir != 0) last_dir = dir;
        const bool research = f.search != 0 && prev_search == 0 && f.frame > 0;
        prev_search = f.search;
        prev_lens = f.lens;
        printf("%5d %5d %7d %12lld %5d %6d %6.1f  %s%s%s\n", f.frame, f.lens, f.command, static_cast<long long>(f.fv), f.state,
               f.search, f.sharpness, research ? "R" : "", reversal ? (dir > 0 ? ">" : "<") : "", f.done ? " done" : "");
        if (csv)
            fprintf(csv, "%d,%d,%d,%lld,%d,%d,%d,%d,%.1f,%d,%d\n", f.frame, f.command, f.lens, static_cast<long long>(f.fv), f.best,
                    f.search != 0 ? 1 : 0, f.done, f.state, f.sharpness, research ? 1 : 0, reversal ? 1 : 0);
    });
    sc::ScenarioRun measured = run;
    sc::measure(measured);
    const sc::Measures& m = measured.m;
    if (s.family == sc::Family::DepthStep)
        printf("summary: refocused (search done, >= 98 %%) %d frames after the step%s, ", m.frames_to_end,
               m.frames_to_end < 0 ? " (never)" : "");
    else if (s.family == sc::Family::CafStill)
        printf("summary: first convergence at frame %d, ", m.frames_to_end);
    else
        printf("summary: frames to the end of the move %d, ", m.frames_to_end);
    printf("sharpness %.1f %% at %d, %d reversal%s, success %s", m.sharpness, m.final_pos, m.reversals,
           m.reversals == 1 ? "" : "s", m.success ? "yes" : "no");
    if (s.family == sc::Family::CafStill)
        printf(", then over %d still frames: %d re-search%s, %d DAC of travel", sc::kStillFrames, m.researches,
               m.researches == 1 ? "" : "es", m.travel);
    if (o.face) printf(", face sharp in %.0f %% of frames", m.face_ok);
    printf(" (hyperfocal %d)\n", m.hyperfocal);
    return 0;
}

}  // namespace cam3a_demo
