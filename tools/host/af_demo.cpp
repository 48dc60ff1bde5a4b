// The auto-focus scenarios of the demo host: af_demo.h.
#include "af_demo.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_scenario.h"
#include "frame_controls.h"
#include "one_line.h"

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
    // What the option takes, named in its refusal.
    std::string takes;
    if (arg == "--af-mode") {
        o->mode = v;
        ok = o->mode == "single" || o->mode == "touch" || o->mode == "continuous";
        takes = "single, touch or continuous";
    } else if (arg == "--af-pd") {
        ok = to_int(v, 0, 100, &o->pd_conf);
        takes = "a confidence 0..100";
    } else if (arg == "--af-step") {
        // The frame is checked against --frames and the position against the lens travel once
        // both are known.
        const char* colon = strchr(v, ':');
        ok = colon && to_int(std::string(v, colon).c_str(), 0, 100000, &o->step_frame) &&
             to_int(colon + 1, 0, 1023, &o->step_to);
        takes = "FRAME:POSITION, FRAME from 0 (the first frame after the trigger) to --frames - 1, POSITION in the "
                "lens travel the library searches (156..867 with the demo's tuning)";
    } else if (arg == "--af-lux") {
        ok = to_int(v, 1, 100000, &o->lux);
        takes = "a light level 1..100000";
    } else if (arg == "--af-photo") {
        o->photo = v;
        ok = false;
        for (int k = 0; k < sc::kPhotoCount; ++k) {
            ok = ok || o->photo == sc::photo_name(k);
            takes += std::string(k == 0 ? "" : k + 1 == sc::kPhotoCount ? " or " : ", ") + sc::photo_name(k);
        }
    } else if (arg == "--af-lag") {
        ok = to_int(v, 1, 2, &o->lag);
        takes = "1 or 2 frames";
    } else if (arg == "--af-start") {
        ok = to_int(v, 0, 1023, &o->start);
        takes = "a lens position 0..1023";
    }
    if (!ok) *why = arg + " takes " + takes + ", not '" + v + "'";
    return ok ? 1 : -1;
}

bool check_af_scenario(const AfScenarioOptions& o, int frames, std::string* why) {
    if (o.step_frame >= frames) {
        *why = "--af-step " + std::to_string(o.step_frame) + ":" + std::to_string(o.step_to) +
               ": the step's frame must be 0.." + std::to_string(frames - 1) + " (the run's frames after the trigger)";
        return false;
    }
    return true;
}

void print_af_scenario_help() {
    printf(
        "AF scenarios (--af with any of these; the scenario runner of tools/camera/af_scenario.h):\n"
        "  --af-mode M       single (default), touch or continuous AF\n"
        "  --af-pd CONF      phase-detection lists with confidence CONF (0..100; 0 carries no position)\n"
        "  --af-step F:P     the sharpest position jumps to P at frame F (0..--frames - 1, counted from\n"
        "                    the trigger); P, as --sharpest, within the lens travel the library searches\n"
        "  --af-night        a night scene with lamps (point-light AF on)\n"
        "  --af-lux L        light level (default 400; shot noise: a full-scale pixel collects 200 x L\n"
        "                    electrons)\n"
        "  --af-face         a face at 600 crossing the frame (face AF on)\n"
        "  --af-photo NAME   camera (default), brick, grass or gravel\n"
        "  --af-lag N        frames the lens acts late, 1 or 2 (default 1); --af-start P its start (300)\n"
        "  Per frame: frame, lens, command, FV, state (the AF state), search (the search type),\n"
        "  sharp (%% of the scene's sharpest contrast at the lens position), and marks: R a re-search\n"
        "  started, < > a reversal of the lens. The summary says in words what happened (where the lens\n"
        "  came to rest and how sharp; when a continuous AF first converged; whether and when a depth\n"
        "  step was refocused), then the scenario's goal and whether it was met: the search done at\n"
        "  >= 98 %% sharpness (single and touch AF), converged at >= 98 %% or the lens held in focus\n"
        "  from the start with no search (continuous AF; both 92 %% below 50 lux), refocused after the\n"
        "  step (depth step), >= 92 %% sharpness (night), the face sharp in >= 95 %% of the frames\n"
        "  from the first it is (face). A missed goal exits 1, with the CSV written. The CSV adds the\n"
        "  columns sharpest (where the focus should be), state, sharpness, research and reversal,\n"
        "  which tools/plot_af.sh marks.\n");
}

namespace {

// Below this light level the scenario camera raises its ISO and its frames are noisy: the goal
// asks for less sharpness there, as the low-light scenario tests do.
constexpr int kLowLightLux = 50;

// What the run set out to do, in words, and whether it did: the goals the scenario tests hold
// each family to.
struct Goal {
    std::string text;
    bool met = false;
};

// Frames from the start of a continuous-AF run on which the lens held its first position in
// focus (at `sharp` or more) with no search under way: the whole run when the scene was in focus
// from the start and the library, rightly, never searched.
int held_in_focus(const sc::ScenarioRun& run, double sharp) {
    int held = 0;
    for (const sc::FrameRecord& f : run.frames) {
        if (f.search != 0 || f.lens != run.frames.front().lens || f.sharpness < sharp) break;
        ++held;
    }
    return held;
}

// The sharpness a scenario's goal asks for.
double goal_sharpness(const sc::Setup& s, int lux) { return lux < kLowLightLux || s.night ? 92.0 : 98.0; }

Goal goal_of(const sc::ScenarioRun& run, int lux) {
    const sc::Setup& s = run.setup;
    const sc::Measures& m = run.m;
    const double sharp = goal_sharpness(s, lux);
    char pct[16];
    snprintf(pct, sizeof pct, "%.0f %%", sharp);
    switch (s.family) {
        case sc::Family::DepthStep:
            return {"refocus after the step (the search done at >= 98 % sharpness)", m.frames_to_end >= 0};
        case sc::Family::CafStill: {
            const bool held = !run.frames.empty() && held_in_focus(run, sharp) == static_cast<int>(run.frames.size());
            return {std::string("converge (the search done) at >= ") + pct +
                        " sharpness, or hold the lens in focus from the start with no search",
                    (m.frames_to_end >= 0 && m.sharpness >= sharp) || held};
        }
        case sc::Family::Face:
            return {"the face sharp (>= 95 %) in >= 95 % of the frames from the first it is", m.face_ok >= 95.0};
        case sc::Family::Night:
            return {std::string("the lens at >= ") + pct + " sharpness (the lamps left out)", m.sharpness >= sharp};
        default:
            return {std::string("the search done at >= ") + pct + " sharpness", m.success && m.sharpness >= sharp};
    }
}

// How the library's searches ended, in words.
const char* search_end(const sc::ScenarioRun& run) {
    bool done = false;
    for (const sc::FrameRecord& f : run.frames) done = done || f.done != 0;
    if (run.m.success) return "the library reported the search done";
    return done ? "the search fell back to its fail position" : "the library reported no search done";
}

// The summary of a run, in words; returns whether the goal was met.
bool print_summary(const sc::ScenarioRun& run, int lux) {
    const sc::Setup& s = run.setup;
    const sc::Measures& m = run.m;
    const std::vector<sc::FrameRecord>& f = run.frames;
    const int n = static_cast<int>(f.size());
    const char* turns = m.reversals == 1 ? "reversal" : "reversals";
    if (s.family == sc::Family::DepthStep) {
        if (m.frames_to_end >= 0) {
            printf("summary: refocused %d frame%s after the step at frame %d (the search done at >= 98 %% sharpness)",
                   m.frames_to_end, m.frames_to_end == 1 ? "" : "s", s.step_frame);
        } else {
            printf("summary: never refocused after the step at frame %d (no frame with the search done at >= 98 %% "
                   "sharpness)", s.step_frame);
        }
        printf("; at the end sharpness %.1f %% at %d, %d %s since the step\n", m.sharpness, m.final_pos, m.reversals,
               turns);
    } else if (s.family == sc::Family::CafStill) {
        if (m.frames_to_end >= 0) {
            const int after = std::min(n, m.frames_to_end + sc::kStillFrames) - m.frames_to_end - 1;
            printf("summary: first convergence at frame %d, sharpness %.1f %% at %d at the end of the run; over the "
                   "%d frame%s after the convergence: %d re-search%s, %d DAC of travel, %d %s\n",
                   m.frames_to_end, m.sharpness, m.final_pos, after, after == 1 ? "" : "s", m.researches,
                   m.researches == 1 ? "" : "es", m.travel, m.reversals, turns);
        } else if (n > 0 && held_in_focus(run, goal_sharpness(s, lux)) == n) {
            printf("summary: in focus from the start, with no search needed: the lens held at %d for all %d frames at "
                   ">= %.0f %% sharpness (%.1f %% at the end)\n",
                   m.final_pos, n, goal_sharpness(s, lux), m.sharpness);
        } else {
            bool searched = false;
            for (const sc::FrameRecord& r : f) searched = searched || r.search != 0;
            printf("summary: never converged in %d frames (%s); at the end sharpness %.1f %% at %d\n", n,
                   searched ? "the library reported no search done" : "no search ran", m.sharpness, m.final_pos);
        }
    } else {
        bool moved = false;
        for (int k = 1; k < n; ++k) moved = moved || f[static_cast<size_t>(k)].lens != f[static_cast<size_t>(k) - 1].lens;
        const bool moving = n >= 2 && f[static_cast<size_t>(n) - 1].lens != f[static_cast<size_t>(n) - 2].lens;
        if (!moved) {
            printf("summary: the lens never moved from %d", m.final_pos);
        } else if (moving) {
            printf("summary: the lens still moving at the end of the run, at %d", m.final_pos);
        } else {
            printf("summary: the lens came to rest at %d, %d frame%s after the %s", m.final_pos, m.frames_to_end,
                   m.frames_to_end == 1 ? "" : "s", s.mode == sc::Mode::Continuous ? "start" : "trigger");
        }
        printf(", sharpness %.1f %%, %d %s; %s", m.sharpness, m.reversals, turns, search_end(run));
        if (!m.success && moved) printf(" (the library's hyperfocal position is %d)", m.hyperfocal);
        printf("\n");
    }
    if (s.face) {
        if (m.face_ok > 0.0) {
            printf("the face sharp (>= 95 %%) in %.0f %% of the frames from the first it was\n", m.face_ok);
        } else {
            printf("the face never sharp (>= 95 %%)\n");
        }
    }
    const Goal goal = goal_of(run, lux);
    printf("goal: %s: %s\n", goal.text.c_str(), goal.met ? "met" : "missed");
    return goal.met;
}

}  // namespace

namespace {

// A control as the plain run's summary names it.
std::string control_words(const AfControl& c) {
    const std::string at = " at frame " + std::to_string(c.frame);
    if (c.name == "cancel") return "the cancel" + at;
    if (c.name == "af-lock") return "the AF lock" + at + " (af-lock)";
    if (c.name == "af-unlock") return "the AF unlock" + at + " (af-unlock)";
    return "the AF mode control" + at + " (" + c.text + ")";
}

// What a trigger starts in a mode, as the summary names it ("search" where it starts nothing of
// its own).
std::string started_in(const AfMode& m) { return *m.started ? m.started : "search"; }

}  // namespace

AfOutcome print_af_run_summary(const AfRunEnd& e) {
    const bool ended = e.start_frame > 0 && e.end_frame > 0;
    // The controls sent while the run was under way (those of the frame it got under way in came
    // before that frame's output). The library's output words alone tell what they did: the last
    // of them ended the run when output word 120 fell to 0 in its frame or the next; the run went
    // on through every other one, and after a mode control it ran in the new mode.
    std::vector<const AfControl*> through;
    const AfControl* ender = nullptr;
    // A mode control in the frame the run got under way in (sent with the trigger) set the mode it
    // began in: the run did not run on through it.
    int began_in = e.mode;
    if (e.start_frame > 0) {
        for (const AfControl& c : e.controls) {
            if (c.frame == e.start_frame && c.name == "mode") {
                began_in = c.mode_to;
            } else if (c.frame >= e.start_frame) {
                through.push_back(&c);
            }
        }
    }
    int mode = began_in;
    if (e.start_frame > 0) {
        if (ended && !through.empty() && through.back()->frame >= e.end_frame - 1) {
            ender = through.back();
            through.pop_back();
        }
        for (const AfControl* c : through) {
            if (c->name == "mode") mode = c->mode_to;
        }
    }
    const AfMode& ran = af_mode(mode);
    const std::string what = started_in(ran);
    // "; it ran on through the AF lock at frame 40 (af-lock)", with what the run began as when a
    // mode control made it another kind of run.
    const auto went_on = [&](const char* verb) {
        if (through.empty()) return std::string();
        const std::string began = started_in(af_mode(began_in));
        std::string text = "; " + (began != what ? "begun as a " + began + ", " : std::string()) + "it " + verb +
                           " on through ";
        for (size_t k = 0; k < through.size(); ++k) {
            text += (k == 0 ? "" : k + 1 == through.size() ? " and " : ", ") + control_words(*through[k]);
        }
        return text;
    };
    // Where the lens ended and how sharp the scene is there, with the position a failed search
    // leaves the lens at named only when the lens is there.
    const bool failed = ran.focuses && ended && !ender && !e.done;
    char where[192];
    snprintf(where, sizeof where, "the lens at %d%s, sharpness %.1f %% (sharpest %d, off by %d)", e.lens,
             failed && e.lens == e.hyperfocal ? " (the library's hyperfocal position, where a failed search leaves it)"
                                              : "",
             e.sharpness, e.sharpest, std::abs(e.lens - e.sharpest));
    const std::string trigger =
        e.trigger_frame > 0 ? "the trigger at frame " + std::to_string(e.trigger_frame) : "the run's trigger (before frame 1)";
    // In a mode whose trigger starts nothing of its own, what does.
    const auto starts_none = [](const AfMode& m) {
        return "in AF mode " + std::string(m.name) + " a trigger starts none" +
               (*m.searches_on ? std::string(" (the library searches there on ") + m.searches_on + ")" : "");
    };
    char goal[96];
    snprintf(goal, sizeof goal, "the %s done at >= %.0f %% sharpness", what.c_str(), kPlainRunSharpness);
    // What goes where it is told is judged only on getting there, not on the sharpest position.
    const std::string told = "the " + what + " ended with the lens where the library sent it";
    if (e.start_frame < 0) {
        // Nothing got under way: a cancel, lock or unlock since the trigger stopped it (the goal is
        // not judged), or a mode control returned the library to idle before it started.
        const AfControl* stopper = nullptr;
        const AfControl* mode_control = nullptr;
        for (const AfControl& c : e.controls) {
            if (c.name == "mode") {
                mode_control = &c;
            } else if (!stopper) {
                stopper = &c;
            }
        }
        if (stopper) {
            printf("summary: no %s ran: %s stopped it before it got under way; %s\n", what.c_str(),
                   control_words(*stopper).c_str(), where);
            printf("goal: %s: not judged (a control ended the %s)\n", goal, what.c_str());
            return AfOutcome::kMet;
        }
        if (mode_control) {
            // AF_SET_MODE puts the library in the new mode's idle state: a trigger sent before it
            // starts nothing any more.
            const AfMode& to = af_mode(mode_control->mode_to);
            const std::string then =
                *to.started ? std::string("a trigger after the mode change starts its ") + to.started +
                                  " (--at F:trigger, F from " + std::to_string(mode_control->frame + 1) + ")"
                            : starts_none(to);
            printf("summary: no %s ran: the AF mode control at frame %d (%s) returned the library to idle before %s "
                   "started one; %s; %s\n",
                   what.c_str(), mode_control->frame, mode_control->text.c_str(), trigger.c_str(), then.c_str(), where);
        } else {
            const std::string why = *ran.started ? "AF mode " + std::string(ran.name) : starts_none(ran);
            printf("summary: no %s ran after %s in %d frames: %s; %s\n", what.c_str(), trigger.c_str(), e.frames,
                   why.c_str(), where);
        }
        printf("goal: %s: missed\n", goal);
        return AfOutcome::kMissed;
    }
    if (!ended) {
        // The library reported it under way on every frame to the last.
        printf("summary: the %s did not end within %d frames (under way from frame %d)%s; %s\n", what.c_str(), e.frames,
               e.start_frame, went_on("ran").c_str(), where);
        printf("goal: %s: missed (it did not end within %d frames)\n", ran.focuses ? goal : told.c_str(), e.frames);
        return AfOutcome::kMissed;
    }
    if (ender) {
        // Stopped as asked: what the library reports after it is not the run's result.
        const std::string how =
            ender->name == "cancel" ? "was cancelled at frame " + std::to_string(ender->frame)
                                    : "was ended by " + control_words(*ender);
        printf("summary: the %s %s%s; %s\n", what.c_str(), how.c_str(), went_on("had run").c_str(), where);
        printf("goal: %s: not judged (a control ended the %s)\n", ran.focuses ? goal : told.c_str(), what.c_str());
        return AfOutcome::kMet;
    }
    const char* turns = e.reversals == 1 ? "turn" : "turns";
    const std::string on = went_on("ran");
    if (!ran.focuses) {
        printf("summary: the %s ended at frame %d%s; %s, %d %s of the lens\n", what.c_str(), e.end_frame, on.c_str(),
               where, e.reversals, turns);
        if (e.lens != e.command) {
            printf("goal: %s: missed (the lens at %d, sent to %d)\n", told.c_str(), e.lens, e.command);
            return AfOutcome::kMissed;
        }
        printf("goal: not judged: a %s goes where it is told, not to the sharpest position\n", what.c_str());
        return AfOutcome::kMet;
    }
    if (e.done) {
        printf("summary: the %s done by the library at frame %d%s; %s, %d %s of the lens\n", what.c_str(), e.end_frame,
               on.c_str(), where, e.reversals, turns);
    } else {
        printf("summary: the %s failed at frame %d (the library reported no success)%s; %s, %d %s of the lens\n",
               what.c_str(), e.end_frame, on.c_str(), where, e.reversals, turns);
    }
    const bool met = e.done && e.sharpness >= kPlainRunSharpness;
    printf("goal: %s: %s\n", goal, met ? "met" : "missed");
    return met ? AfOutcome::kMet : AfOutcome::kMissed;
}

double lens_sharpness(const cam3a_camera::af_lens::FocusScene& scene, int pos) {
    return 100.0 * scene.blur_min / cam3a_camera::af_lens::blur_sigma(scene, pos);
}

AfOutcome run_af_scenario(const AfScenarioOptions& o, const std::string& lib_path, const std::string& camera_dir,
                          const std::string& db_map, const std::string& db_param, int sharpest, int frames,
                          bool verbose, FILE* csv) {
    sc::Library lib;
    lib.db_map = db_map;
    lib.db_param = db_param;
    sc::Photos photos;
    sc::LayerCache cache;
    std::string why;
    if (!lib.load(lib_path, &why) || !photos.load(camera_dir, &why)) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        return AfOutcome::kFailed;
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
    // A sharpest position outside the travel is a scene no search of this lens can focus.
    int32_t travel_min = 0, travel_max = 0;
    if (sc::lens_travel(lib, s, &travel_min, &travel_max)) {
        const struct {
            std::string option;
            int position;
            bool given;
        } scene[] = {{"--sharpest " + std::to_string(sharpest), sharpest, true},
                     {"--af-step " + std::to_string(o.step_frame) + ":" + std::to_string(o.step_to) + ": " +
                          std::to_string(o.step_to),
                      o.step_to, o.step_frame >= 0}};
        for (const auto& p : scene) {
            if (p.given && (p.position < travel_min || p.position > travel_max)) {
                cam3a_output::say("cam3a_host", "%s lies outside the lens travel %d..%d the library searches",
                                  p.option.c_str(), travel_min, travel_max);
                return AfOutcome::kBadOption;
            }
        }
    }
    printf("\nauto focus: %s AF on %s sharpest at %d%s%s%s, lens from %d, %d frame%s late, %d DAC per frame, %d lux "
           "(lens travel %d..%d)\n",
           o.mode.c_str(), sc::photo_name(s.photo), s.sharpest, s.pd ? ", PD" : "", o.night ? ", night lamps" : "",
           o.face ? ", a face at 600" : "", s.start, s.lag, s.lag == 1 ? "" : "s", s.speed, o.lux, travel_min, travel_max);
    if (s.pd) printf("PD confidence %d\n", s.pd_conf);
    if (s.step_frame >= 0) printf("depth step to %d at frame %d\n", s.step_to, s.step_frame);
    printf("%5s %5s %7s %12s %5s %6s %6s  %s\n", "frame", "lens", "command", "FV", "state", "search", "sharp", "marks");
    if (csv) fprintf(csv, "frame,command,lens_position,fv,best,searching,done,sharpest,state,sharpness,research,reversal\n");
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
            fprintf(csv, "%d,%d,%d,%lld,%d,%d,%d,%d,%d,%.1f,%d,%d\n", f.frame, f.command, f.lens, static_cast<long long>(f.fv),
                    f.best, f.search != 0 ? 1 : 0, f.done, f.truth, f.state, f.sharpness, research ? 1 : 0, reversal ? 1 : 0);
    });
    sc::ScenarioRun measured = run;
    sc::measure(measured);
    return print_summary(measured, o.lux) ? AfOutcome::kMet : AfOutcome::kMissed;
}

}  // namespace cam3a_demo
