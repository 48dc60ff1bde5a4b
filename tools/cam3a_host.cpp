// A small camera host: loads each 3A library with dlopen, as the camera HAL does, and prints what
// it finds; then plays a camera for the auto-exposure library so that an engineer can watch it
// converge: a scene (a step, a ramp, flickering light, a backlit subject or a picture), a sensor
// that takes each exposure a few frames after it was decided, the library's own metering read back
// from its information record, a summary per scene event and, on request, one CSV row per frame.
// Libraries are looked up in the folder given with --libdir, else in ../lib beside this program
// (the layout of both the build tree and an install tree).
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_camera_v6_s.h"
#include "ae_ctrl_items.h"
#include "ae_demo_report.h"
#include "ae_demo_scene.h"
#include "ae_report_types.h"
#include "af_afo_camera.h"
#include "af_demo.h"
#include "awb_demo_light.h"
#include "csv_output.h"
#include "frame_controls.h"
#include "library_log.h"
#include "library_output.h"
#include "database_path.h"
#include "main_guard.h"
#include "one_line.h"
#include "picture_file.h"
#include "program_folder.h"
#include "signal_cleanup.h"
#include "standard_streams.h"
#include "tuning_check.h"
#include "tuning_dump.h"
#ifdef CAM3A_HOST_AE_LOOP
#include "ae_loop_tuning.h"
#include "af_tuning.h"
#include "awb_calibration.h"
#include "awb_demo_camera.h"
#endif

namespace {

using cam3a_demo::FrameRow;
using cam3a_demo::Scene;

struct Deliverable {
    const char* file;
    const char* role;
    const char* versionSymbols[3];
};

const Deliverable kDeliverables[] = {
    {"libmerrow" CAM3A_SONAME_SUFFIX, "auto exposure", {"merrow_GetModuleVersionString", nullptr, nullptr}},
    {"libsallow" CAM3A_SONAME_SUFFIX, "auto-exposure pipe", {"sallow_GetModuleVersionString", nullptr, nullptr}},
    {"libtindle" CAM3A_SONAME_SUFFIX, "auto white balance",
     {"tindle_GetModuleVersionString", "tindle_GetModuleVersionPatchString", nullptr}},
    {"libcorvin" CAM3A_SONAME_SUFFIX, "auto focus",
     {"corvin_GetModuleVersionString", "corvin_GetModuleVersionPatchString", "corvin_GetModuleDateString"}},
};

// The platforms this host drives frame by frame: the v7 item interface, and the default platform
// (v6_s) with its fixed records, which the host reaches by selecting no platform at all.
struct PlatformChoice {
    const char* name;
    uint32_t id;
};
const PlatformChoice kPlatforms[] = {
    {"v7_0", AE_PLATFORM_V7_0},
    {"v7_s", AE_PLATFORM_V7_S},
    {"v6_s", AE_PLATFORM_V6_S},
};

constexpr uint32_t kSensor = 0;
constexpr int kMaxFrames = 100000;
// The AE smoothing takes out the exposures it decided that the sensor has not applied yet: its
// cycle sum holds up to three in flight, so a sensor may apply a decision at most four frames late.
constexpr int kMaxDelay = 4;
// Frame timing of the demo sensor: 30 fps, the AAO rows read out over 30 ms (rolling shutter), so
// flickering light reaches each row at another phase.
constexpr double kFrameNs = 1e9 / 30.0;
constexpr double kReadoutNs = 30e6;
// EXIF information entries of the exposure state machine (its entries begin at 83: previous VSYNC
// state, two locks, calculate flag, main state, sub-state, lock hold).
constexpr uint32_t kExifEntryMainState = 87;
constexpr uint32_t kExifEntrySubState = 88;

const char kUsage[] =
    "usage: cam3a_host [--frames N] [--scene SCENE] [--picture FILE] [--delay K] [--platform NAME]\n"
    "                  [--tuning DIR | --keep-tuning DIR] [--csv FILE] [--verbose[=CATS]] [--libdir DIR] [--at F:C[=V]] [--help] [--version]\n"
    "       cam3a_host --light LIGHT[:LIGHT2[@FRAME]] [--frames N] [--scene SCENE] [--picture FILE]\n"
    "                  [--tuning DIR | --keep-tuning DIR] [--csv FILE] [--verbose[=CATS]] [--libdir DIR] [--at F:C[=V]]\n"
    "       cam3a_host --af [--sharpest P] [--picture FILE] [--frames N] [--csv FILE] [--verbose[=CATS]] [--libdir DIR]\n"
    "                  [--tuning DIR | --keep-tuning DIR] [--at F:C[=V]]\n"
    "       cam3a_host --af SCENARIO-OPTION... [--sharpest P] [--frames N] [--csv FILE] [--verbose[=CATS]] [--libdir DIR]\n"
    "                  [--tuning DIR | --keep-tuning DIR]   (an AF scenario: no --at, no --picture)\n"
    "                  SCENARIO-OPTION: --af-mode M, --af-pd CONF, --af-step F:P, --af-night, --af-lux L, --af-face,\n"
    "                  --af-photo NAME, --af-lag N, --af-start P\n";

struct Options {
    std::string libDir;
    int frames = 240;
    std::string scene = "step";
    int delay = 2;
    const PlatformChoice* platform = &kPlatforms[0];
    std::string tuning;
    std::string keep_tuning;
    std::string picture;
    std::string light;
    std::string csv;
    bool verbose = false;
    bool help = false;
    bool version = false;
    bool af = false;
    int sharpest = 520;
    cam3a_demo::AfScenarioOptions af_scenario;
    std::vector<std::string> at;  // --at values, parsed once --frames is known
    std::vector<cam3a_demo::FrameControl> controls;
};

void print_help() {
    std::printf("%s", kUsage);
    std::printf(
        "\n"
        "Loads the four 3A libraries and prints their versions, then plays a camera for the\n"
        "auto-exposure library (libmerrow): each frame the host sends the frame's information and\n"
        "statistics, calls the library, and its sensor takes the exposure the library decided K\n"
        "frames later. It prints the frames where something changes (and every 30th), then a\n"
        "summary per scene event.\n"
        "\n"
        "  --frames N      frames to run (default 240)\n"
        "  --scene SCENE   what the camera looks at (default step):\n"
        "                    step[:FACTOR[@FRAME]]  light times FACTOR at FRAME (default 4 at the\n"
        "                                           middle frame; below 1 steps down)\n"
        "                    ramp[:FACTOR[@FROM-TO]] light moves to FACTOR times over frames FROM..TO\n"
        "                                           (default 4 over the second quarter)\n"
        "                    flicker50, flicker60   steady scene under light flickering with 50 or\n"
        "                                           60 Hz mains (the host reports that frequency)\n"
        "                    backlit[:RATIO]        dark subject in the middle third, background\n"
        "                                           RATIO times brighter (default 8)\n"
        "                    image:FILE, FILE.png, FILE.pgm, FILE.ppm  a picture's grey levels (grey\n"
        "                                           128 is the grey of the other scenes)%s\n"
        "                  FACTOR and RATIO 1/1048576..1048576 (20 stops: beyond any sensor)\n"
        "  --picture FILE  the picture's levels under a step, ramp or flicker scene's light\n"
        "                  (every picture: PNG, binary PGM or binary PPM, 8 bits a channel, at most\n"
        "                  16384 x 16384 pixels)\n"
        "  --delay K       frames from the frame an exposure is decided for to the first frame it\n"
        "                  exposes, 1..%d (default 2, as real sensors); the library's smoothing\n"
        "                  takes out exposures decided but not yet applied, up to three in flight\n"
        "  --platform NAME auto-exposure platform (default v7_0):",
        cam3a_demo::reads_images() ? "" : " (not in this build)", kMaxDelay);
    for (const PlatformChoice& p : kPlatforms) std::printf(" %s", p.name);
    // The library has three platforms; say so while this host runs fewer.
    const bool all = sizeof kPlatforms / sizeof kPlatforms[0] > AE_PLATFORM_V7_S;
    std::printf("%s\n", all ? "" : " only; the library runs no other\n                  platform frame by frame yet");
    std::printf(
        "  --tuning DIR    folder with the map database ParameterDB.db and the auto-exposure\n"
        "                  parameter database ae/ParameterDB_ae.db (or ParameterDB_ae.db), and for\n"
        "                  --light the white-balance databases under DIR/DataSet/Vaultrix/db, for --af\n"
        "                  the auto-focus ones in DIR/af (ParameterDB.db, ParameterDB_af.db); default\n"
        "                  the demo's own tuning (AE target 512, touch metering on; AWB calibrated on the\n"
        "                  camera). A\n"
        "                  database the library's accessor cannot read stops an exposure or white-\n"
        "                  balance run (exit 1), and focus databases in DIR/af that cam3a_tuning dump\n"
        "                  refuses stop a focus run; without DIR/af/ParameterDB_af.db the focus run goes\n"
        "                  on with its own tuning block\n"
        "  --keep-tuning DIR  write the demo's own tuning to DIR and keep it (rerun with --tuning DIR); DIR\n"
        "                  is judged where it leads (its links and .. resolved; .. after a part that does\n"
        "                  not exist is refused) and must be new or empty: one that holds anything, such\n"
        "                  as a tuning kept and edited before, is refused (exit 1) and left as it is. Kept\n"
        "                  when the run completes, as the CSV is: a run that fails or is refused removes\n"
        "                  what it made and leaves DIR new or empty, as it was\n"
        "  --csv FILE      write one row per frame to FILE (tools/plot_ae.sh draws it) when the run\n"
        "                  completes; a run that fails to run leaves FILE as it was (a focus run that\n"
        "                  ran and missed its goal writes it). \"-\": standard output (the report then\n"
        "                  goes to standard error). The rows go to a temporary file made new beside\n"
        "                  FILE, renamed to FILE; a link FILE is written through to its target; a device or\n"
        "                  FIFO is written in place. A name that leads to a stream of the run\n"
        "                  (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, a link to one, the\n"
        "                  file standard output or error goes to) is written in place through that\n"
        "                  stream as \"-\" is: the rows after what it holds, the report on the other\n"
        "                  stream; never renamed over (refused: a stream closed, not open, the\n"
        "                  program's own or open for reading only). Refused before the run (exit 1):\n"
        "                  a folder, a read-only file, a file with other names (hard links), a block\n"
        "                  device, a file the run reads (the picture, the tuning, a library it loads,\n"
        "                  the program), a folder that takes no new file. A FIFO that no program reads\n"
        "                  yet is waited on, with a line saying so. Ended by Ctrl-C, Ctrl-\\, SIGTERM,\n"
        "                  SIGHUP or any other signal that ends a process and can be caught, a run\n"
        "                  removes its temporary CSV, its scratch tuning (under TMPDIR, else /tmp)\n"
        "                  and what it put in the folder it was to keep its tuning in\n"
        "  --verbose[=CATEGORY[,..]]  print the library's own log lines too: all, or those of the\n"
        "                  categories named: ae, awb, af (the library the run drives), db (the\n"
        "                  database accessor). Each distinct line is printed once; at the end of the\n"
        "                  run \"library: N times: LINE\" counts the lines that came again\n"
        "  --libdir DIR    folder of the libraries (default ../lib beside this program); one there\n"
        "                  that is no regular file (a FIFO) is refused before anything loads (exit 1)\n"
        "  --version       the project version, then each library's own version texts\n"
        "  --at FRAME:CONTROL[=VALUE]  (repeatable) a control sent at FRAME through the library's own\n"
        "                  command; the summary counts it as an event. Exposure run: ev=N (EV\n"
        "                  compensation in thousandths of a stop: 1000 = +1 EV), ae-lock, ae-unlock (the\n"
        "                  words of the VSYNC information), ae-touch=XLO,XHI,YLO,YHI (touch metering on\n"
        "                  that window of the -1000..1000 frame, VSYNC item 5, sent with every frame from\n"
        "                  FRAME on; all four -1000: no touch). White-balance run: awb-lock, awb-unlock\n"
        "                  (AWB_ALGO_CTRL_SET_SPEED_CTRL: speed 0 holds the gains, off), mwb=K (manual\n"
        "                  white balance at K, 2000..10000: AWB_ALGO_CTRL_SET_MODE 10, then\n"
        "                  AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA). Focus run: trigger, cancel, af-lock,\n"
        "                  af-unlock (AF_TRIGGER ... AF_UNLOCK), mode=M (AF_SET_MODE with the AF mode M,\n"
        "                  its number or its name, below; no other), af-touch=X,Y,W,H (the focus area of\n"
        "                  the frame input, in the 4000 x 3000 sensor's pixels, marked as a touch; a\n"
        "                  trigger searches it). The AF modes:\n");
    for (const cam3a_demo::AfMode& m : cam3a_demo::af_modes()) std::printf("%20d %-16s %s\n", m.mode, m.name, m.runs);
    std::printf(
        "\n"
        "Frame columns (CSV names in brackets):\n"
        "  frame    frame number, from 1 (frame)\n"
        "  scene    light level of the scene, flicker excluded (scene)\n"
        "  exp_ms   exposure time the frame's statistics were taken at (exp_applied_us)\n"
        "  gain     total gain of that exposure, sensor x ISP (afe_applied: 1024 = 1x;\n"
        "           isp_applied: 4096 = 1x)\n"
        "  meter    the library's metered value of the frame, centre-weighted, 12-bit (metered)\n"
        "  target   the value the library aims the metered value at, 12-bit (target); v7_s: its\n"
        "           control-point target, the tuning's scaled by the gain the tone curve leaves to\n"
        "           the exposure, so it differs from the tuning's target\n"
        "  next_ms  exposure time the library decided at this frame, and its gain (exp_decided_us,\n"
        "           afe_decided, isp_decided); it exposes frame + K\n"
        "  BV       scene brightness value the library computed (bv)\n"
        "  state    the state machine's main state (main_state: 1 perframe, 2 no-perframe, 3 cal-info,\n"
        "           4 cal-strobe) and sub-state (state: 1 active: computing, 2 skip, 3 stable,\n"
        "           4 monitor, 5 lock); -1 when the library does not report them. In the per-frame main\n"
        "           state the library computes every frame, so the sub-state stays active until a\n"
        "           lock (--at FRAME:ae-lock) or a platform without per-frame computing moves it\n"
        "  stable   1 when the library reports the exposure converged (stable); \"limit\" when it\n"
        "           reports the exposure at a limit of its table (at_limit)\n"
        "\n"
        "Summary per event (the first frame, a step, a ramp's start), up to the next event:\n"
        "  stable after  frames from the event to the first frame of the run (5 frames or more,\n"
        "                lasting to the event's end) whose metered value lies within 5 %% of the\n"
        "                target, or whose exposure the library reports at a limit of its table;\n"
        "                \"not stable\" without one. A run ending at a limit says so, with the\n"
        "                final exposure, gain and BV. (v6_s: the library's stable flag, since its\n"
        "                metered column is the host sensor's mean, not the library's value)\n"
        "  overshoot     how far the metered value goes past the target, in %% of the target,\n"
        "                on the side opposite where it started\n"
        "  final         metered value and target at the event's last frame\n"
        "  flicker       (flicker scenes) frames exposed whole multiples of the flicker period\n"
        "                (10 ms at 50 Hz, 8.33 ms at 60 Hz)\n"
        "\n"
        "With --light the host plays a colour camera for the white-balance library (libtindle)\n"
        "instead: the scene in colour (a picture's own colours; the drawn scenes take theirs from the\n"
        "photograph tools/camera/awb_photo_chelsea_120x90.ppm) under LIGHT, one of A, TL84, CWF,\n"
        "LED, D50, D65, D75 or a colour temperature 2000..12000 (K, a black body); LIGHT:LIGHT2@FRAME\n"
        "steps to LIGHT2 at FRAME (the middle frame by default). The sensor: three spectral\n"
        "sensitivities (a 3x3 response per light), black level 256, saturation 4095 (12-bit), shot\n"
        "and read noise; each light exposed as an auto exposure would (18 %% mean green). Each\n"
        "frame the host hands the AAO statistic over (AWB_ALGO_CTRL_SET_STAT_INFO), calls\n"
        "awb_algo_main streaming, with the light's typical LV moved by the scene's steps, and reads\n"
        "the light probabilities (AWB_ALGO_CTRL_GET_LIGHT_PROB).\n"
        "  frame    frame number, from 1 (frame)\n"
        "  light    the light the frame was taken under (light); LV the host reported (lv)\n"
        "  R G B    the preview AWB gains, 1.000 = 512 (gain_r, gain_g, gain_b: Q9)\n"
        "  CCT      the colour temperature the library reports, K (cct)\n"
        "  error    degrees between the estimate (the inverse of the gains) and the true light\n"
        "           (error_deg)\n"
        "  s        1 when the library reports its gains stable (stable)\n"
        "  P        the final light probabilities, %%: strobe, tungsten, warm fluorescent,\n"
        "           fluorescent, CWF, daylight, shade, daylight fluorescent (p_strobe ...)\n"
        "  A row is printed when a value moves beyond its tolerance since the last printed row (a\n"
        "  gain by more than 0.5 %%, a probability by more than 5 points; the light, LV or stable\n"
        "  flag at all), and every 30th frame; the CSV holds every frame.\n"
        "  summary per event (the first frame, the light step, the scene's step or ramp): settled\n"
        "           after (frames until every later estimate stays within 0.5 degrees of the event's\n"
        "           last, for 5 frames or more), the final error and CCT; then a line for a light\n"
        "           outside the calibration (below A 2856 K or above D75 7504 K) and for frames whose\n"
        "           LV lies outside the LVs the calibration took the light at. tools/plot_awb.sh draws\n"
        "           the CSV.\n"
        "\n"
        "With --af the host plays a focusing camera for the auto-focus library (libcorvin) instead:\n"
        "the photograph of tools/camera (or --picture FILE in grey, whose top-left 128 x 96 pixels the\n"
        "statistics cover; a uniform one has no focus peak and fails the search) seen through a lens\n"
        "that blurs it away from its sharpest position P (--sharpest, default 520; it must lie in the\n"
        "lens travel the library searches, 156..867 with the demo's tuning, which the run's header\n"
        "names); each frame the host hands over the AFO statistics of the frame (AF_SETUP_AFO_V2),\n"
        "runs AF_HANDLE_V2 with the lens position the frame was taken at and commands output word 0\n"
        "to the lens, which starts at 300, acts one frame late and moves at most 60 DAC per frame.\n"
        "The host knows its lens: it sends the actuator's travel 0..1023 as the focus range, and a\n"
        "full-scan step of 31 DAC (input word 104), which divides it. The module's focus table runs\n"
        "44 DAC beyond its calibrated infinity 200 and 67 beyond its macro 800, so a P from 200 to\n"
        "800 is focused; a P nearer the travel's ends may fail the search (to the hyperfocal position,\n"
        "200) or end it off the peak. Single AF is\n"
        "triggered before frame 1; the run stops a few frames after what the trigger started ends and\n"
        "the lens has come to rest (--frames caps it, default 240). The summary says what ran (a\n"
        "search; after --at F:mode=full-scan and a trigger, a full scan), how it ended (done by the\n"
        "library, or failed), where the lens is and the sharpness there (the lens's in-focus blur\n"
        "against its blur there: 98 %% within 9 DAC of P, whatever the picture), or which control\n"
        "ended it or, before it started, returned the library to idle, and what to send then. The\n"
        "goal: the search (or full scan) done at >= 98 %% sharpness; a miss exits 1, with the CSV\n"
        "written (every frame ran).\n"
        "  frame    frame number, from 1 (frame)\n"
        "  lens     the lens position the frame was taken at (lens_position)\n"
        "  command  output word 0: the position the library asks for next (command)\n"
        "  FV       output +168: the focus value the library measured on the frame, over the window\n"
        "           it uses at that moment (fv). When a search starts it measures over the search's own\n"
        "           window and filter, so the FV steps with the lens still; after a search ends it stops\n"
        "           measuring (0) only when its tuning allows that optimisation, which the demo's does not\n"
        "  best     output +4: the best position of the last search (best)\n"
        "  state    search: a search runs (output word 120 non-zero, searching); done: output\n"
        "           word 124, the search succeeded (done)\n"
        "  \"focus region: x X, y Y, W x H\" follows a frame at which the statistics window the library\n"
        "  asks for (output item 2) changed: the frame input's centre area, a touch area once searched\n"
        "tools/plot_af.sh draws the CSV.\n"
        "\n");
    cam3a_demo::print_af_scenario_help();
    std::printf(
        "\n"
        "Exit status: 0 when every frame ran (and a focus run met its goal), 1 when something failed\n"
        "(a report or CSV not written whole included) or a focus run missed its goal, 2 for a wrong\n"
        "option.\n");
}

// The libraries' log lines, as --verbose chooses them.
cam3a_demo::LibraryLog g_log;

bool parse_int(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// A value that begins like an option ("--csv", "-h") is an option whose value was forgotten; a
// lone "-" (standard output) and negative numbers are values.
bool looks_like_option(const char* v) {
    return v[0] == '-' && v[1] != '\0' && !(v[1] >= '0' && v[1] <= '9') && v[1] != '.';
}

// The options each run uses besides --frames, --csv, --verbose and --libdir; any other is refused
// with the run's name rather than ignored.
struct RunOptions {
    const char* run;
    const char* options[16];
};
const RunOptions kExposureRun = {
    "the exposure run", {"--scene", "--picture", "--delay", "--platform", "--tuning", "--keep-tuning", "--at", nullptr}};
const RunOptions kWhiteBalanceRun = {
    "the white-balance run (--light)", {"--light", "--scene", "--picture", "--tuning", "--keep-tuning", "--at", nullptr}};
const RunOptions kFocusRun = {"the focus run (--af)",
                              {"--af", "--sharpest", "--picture", "--tuning", "--at", "--keep-tuning", "--af-mode", "--af-pd", "--af-step",
                               "--af-night", "--af-lux", "--af-face", "--af-photo", "--af-lag", "--af-start", nullptr}};

bool run_uses(const RunOptions& run, const std::string& option) {
    for (const char* common : {"--frames", "--csv", "--verbose", "--libdir"}) {
        if (option == common) return true;
    }
    for (const char* const* o = run.options; *o; ++o) {
        if (option == *o) return true;
    }
    return false;
}

bool option_takes_value(const std::string& arg) {
    for (const char* o : {"--af-mode", "--af-pd", "--af-step", "--af-lux", "--af-photo", "--af-lag", "--af-start",
                          "--frames", "--scene", "--delay", "--platform", "--tuning", "--csv", "--libdir", "--sharpest",
                          "--keep-tuning", "--picture", "--light", "--at"}) {
        if (arg == o) return true;
    }
    return false;
}

// Returns false with a message in *why.
bool parse_options(int argc, char** argv, Options* o, std::string* why) {
    // Help asked for is help, whatever else the line holds; where a value is due the word is the
    // value forgotten, which is said as such below.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            o->help = true;
            return true;
        }
        if (option_takes_value(argv[i])) ++i;
    }
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takes_value = option_takes_value(arg);
        if (takes_value && i + 1 < argc && looks_like_option(argv[i + 1])) {
            *why = arg + " needs a value, not the option '" + argv[i + 1] + "'";
            return false;
        }
        // An empty value ("--csv ''") is a value forgotten, not a request for the default.
        if (takes_value && i + 1 < argc && argv[i + 1][0] == '\0') {
            *why = arg + " needs a value, not an empty text";
            return false;
        }
        given.push_back(arg.rfind("--verbose=", 0) == 0 ? "--verbose" : arg);
        const int af = cam3a_demo::parse_af_option(argc, argv, &i, &o->af_scenario, why);
        if (af < 0) return false;
        if (af > 0) continue;
        if (takes_value && i + 1 >= argc) {
            *why = arg + " needs a value";
            return false;
        }
        if (arg == "--help" || arg == "-h") {
            o->help = true;
        } else if (arg == "--version") {
            o->version = true;
        } else if (arg == "--verbose" || arg.rfind("--verbose=", 0) == 0) {
            o->verbose = true;
            const std::string list = arg == "--verbose" ? "" : arg.substr(std::strlen("--verbose="));
            if (arg != "--verbose" && list.empty()) {
                *why = "--verbose= needs categories among ae, awb, af, db";
                return false;
            }
            if (!g_log.choose(list, why)) return false;
        } else if (arg == "--af") {
            o->af = true;
        } else if (arg == "--sharpest") {
            if (!parse_int(argv[++i], 0, 1023, &o->sharpest)) {
                *why = std::string("--sharpest takes 0..1023, not '") + argv[i] + "'";
                return false;
            }
        } else if (arg == "--frames") {
            if (!parse_int(argv[++i], 1, kMaxFrames, &o->frames)) {
                *why = std::string("--frames takes 1..") + std::to_string(kMaxFrames) + ", not '" + argv[i] + "'";
                return false;
            }
        } else if (arg == "--delay") {
            if (!parse_int(argv[++i], 1, kMaxDelay, &o->delay)) {
                *why = std::string("--delay takes 1..") + std::to_string(kMaxDelay) + ", not '" + argv[i] + "'";
                return false;
            }
        } else if (arg == "--platform") {
            const std::string name = argv[++i];
            o->platform = nullptr;
            for (const PlatformChoice& p : kPlatforms) {
                if (name == p.name) o->platform = &p;
            }
            if (!o->platform) {
                *why = "platform '" + name + "' does not run frame by frame; choose one of:";
                for (const PlatformChoice& p : kPlatforms) *why += std::string(" ") + p.name;
                return false;
            }
        } else if (arg == "--scene") {
            o->scene = argv[++i];
        } else if (arg == "--tuning") {
            o->tuning = argv[++i];
        } else if (arg == "--keep-tuning") {
            o->keep_tuning = argv[++i];
        } else if (arg == "--picture") {
            o->picture = argv[++i];
        } else if (arg == "--light") {
            o->light = argv[++i];
        } else if (arg == "--csv") {
            o->csv = argv[++i];
        } else if (arg == "--at") {
            o->at.push_back(argv[++i]);
        } else if (arg == "--libdir") {
            o->libDir = argv[++i];
        } else {
            *why = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (o->help || o->version) return true;
    if (!o->tuning.empty() && !o->keep_tuning.empty()) {
        *why = "--keep-tuning keeps the demo's own tuning; with --tuning there is none to keep";
        return false;
    }
    if (o->af && !o->light.empty()) {
        *why = "--af and --light are runs of their own; choose one";
        return false;
    }
    const RunOptions& run = o->af ? kFocusRun : !o->light.empty() ? kWhiteBalanceRun : kExposureRun;
    for (const std::string& option : given) {
        if (!run_uses(run, option)) {
            *why = option + " does not apply to " + run.run;
            return false;
        }
    }
    if (o->af && o->af_scenario.any && !cam3a_demo::check_af_scenario(o->af_scenario, o->frames, why)) return false;
    if (o->af && o->af_scenario.any && !o->picture.empty()) {
        *why = "--picture does not apply to an AF scenario (its photographs are --af-photo)";
        return false;
    }
    // The default platform's run hands over fixed records: it sends no control.
    if (!o->af && o->light.empty() && o->platform->id == AE_PLATFORM_V6_S && !o->at.empty()) {
        *why = "--at does not apply to platform v6_s (its run sends no control)";
        return false;
    }
    // The controls, each for the run that has it; a scenario run takes none.
    for (const std::string& text : o->at) {
        cam3a_demo::FrameControl c;
        if (!cam3a_demo::parse_control(text, o->frames, &c, why)) return false;
        const cam3a_demo::ControlRun wanted = o->af               ? cam3a_demo::ControlRun::kFocus
                                              : !o->light.empty() ? cam3a_demo::ControlRun::kWhiteBalance
                                                                  : cam3a_demo::ControlRun::kExposure;
        const bool fits = c.run == wanted && !o->af_scenario.any;
        if (!fits) {
            *why = "--at " + text + " does not apply to " +
                   (o->af_scenario.any ? "an AF scenario (it sends the controls its scenario takes)" : run.run);
            return false;
        }
        o->controls.push_back(c);
    }
    return true;
}

std::string defaultLibDir() {
    const std::string folder = cam3a_demo::program_folder();
    return folder.empty() ? "lib" : folder + "/../lib";
}

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The library's log: its error lines on standard error, so that a failing run says why and a
// good one stays quiet; the others as --verbose chooses.
int host_log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_log.line(line);
    return n;
}

#ifdef CAM3A_HOST_AE_LOOP
// The white-balance library's callbacks: log and logi print when their flag is set.
int host_log_flag(int enable, const char* format, ...) {
    if (!enable) return 0;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return host_log("%s", line);
}
#endif

// The auto-exposure entry points the loop calls.
struct AeLibrary {
    void* handle = nullptr;
    cam3a_camera::AeEntryPoints ae;
    decltype(&ae_algo_ext) ext = nullptr;
    decltype(&ae_algo_reset) reset = nullptr;
};

bool open_ae(const std::string& path, AeLibrary* lib) {
    lib->handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        cam3a_output::say("cam3a_host", "cannot load %s: %s", path.c_str(), dlerror());
        return false;
    }
    lib->ae.init = reinterpret_cast<decltype(lib->ae.init)>(dlsym(lib->handle, "ae_algo_init"));
    lib->ae.main = reinterpret_cast<decltype(lib->ae.main)>(dlsym(lib->handle, "ae_algo_main"));
    lib->ae.ctrl = reinterpret_cast<decltype(lib->ae.ctrl)>(dlsym(lib->handle, "ae_algo_ctrl"));
    lib->ext = reinterpret_cast<decltype(lib->ext)>(dlsym(lib->handle, "ae_algo_ext"));
    lib->reset = reinterpret_cast<decltype(lib->reset)>(dlsym(lib->handle, "ae_algo_reset"));
    if (!lib->ae.init || !lib->ae.main || !lib->ae.ctrl || !lib->ext || !lib->reset) {
        cam3a_output::say("cam3a_host", "%s lacks an auto-exposure entry point", path.c_str());
        return false;
    }
    return true;
}

// The host's callbacks first, so that every later line goes through them, then the platform.
bool start_instance(const AeLibrary& lib, uint32_t platform) {
    ext_func_common functions = {host_log, nullptr, nullptr, nullptr};
    ae_algo_item fitem = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group fgroup = {1, &fitem};
    ae_algo_item pitem = {0, sizeof platform, &platform};
    return lib.ext(AE_EXT_CTRL_SET_FUNC, kSensor, &fgroup, sizeof fgroup, nullptr, 0) == 1 &&
           lib.ae.ctrl(AE_ALGO_CTRL_SET_PLATFORM, kSensor, &pitem, sizeof pitem, nullptr, 0) == 1;
}

// The exposure the sensor runs before the library has decided any, with the EV index the library
// gives it: init item 1, as a host passes the last exposure of the previous session.
bool starting_exposure(const AeLibrary& lib, const cam3a_camera::Host& host, ae_init_exp_info* start) {
    ae_exp_setting_info in;
    std::memset(&in, 0, sizeof in);
    in.exp_cnt = 1;
    ae_exp_entry& e = in.entry[AE_EXP_IDX_NE].exp;
    e.valid = 1;
    e.exp = host.sensor_model.exp_ns;
    e.afe = host.sensor_model.afe;
    e.isp = host.sensor_model.isp;
    e.iris = host.device.info.fno;
    e.iso_base = host.device.info.iso_base;
    ae_exp_setting_info out;
    std::memset(&out, 0, sizeof out);
    ae_algo_item iitem = {0, sizeof in, &in};
    ae_algo_item oitem = {1, sizeof out, &out};
    ae_algo_item_group igroup = {1, &iitem};
    ae_algo_item_group ogroup = {1, &oitem};
    if (lib.ext(AE_EXT_CTRL_GET_EV_INFO, kSensor, &igroup, sizeof igroup, &ogroup, sizeof ogroup) != 1) return false;
    std::memset(start, 0, sizeof *start);
    start->ev_ext = out.entry[AE_EXP_IDX_NE].exp.ev;
    start->exp = out;
    return true;
}

// The frame's statistics from the scene at the exposure the sensor runs now.
void expose_scene(cam3a_camera::Sensor& sensor, const Scene& scene, int frame) {
    const double level = scene.level(frame);
    const double exp_ns = static_cast<double>(sensor.exp_ns);
    const double gain = sensor.afe / 1024.0 * (sensor.isp / 4096.0);
    const double frame_start = (frame - 1) * kFrameNs;
    std::vector<double> row_gain(sensor.aao_h);
    for (uint32_t y = 0; y < sensor.aao_h; ++y) {
        row_gain[y] = scene.flicker_gain(frame_start + y * kReadoutNs / sensor.aao_h, exp_ns);
    }
    sensor.expose_blocks([&](uint32_t x, uint32_t y) {
        const double v = level * scene.reflectance[y * scene.w + x] * (exp_ns / 1e6) * gain * row_gain[y];
        // Beyond 4095 only the L plane (luminance / 16) still tells how bright a block is.
        return v >= 1048560.0 ? 1048560u : v <= 0.0 ? 0u : static_cast<uint32_t>(v);
    });
}

ae_info_record read_info(const AeLibrary& lib) {
    ae_info_record info;
    std::memset(&info, 0, sizeof info);
    ae_algo_item item = {1, sizeof info, &info};
    ae_algo_item_group out = {1, &item};
    lib.ae.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &out, sizeof out);
    return info;
}

// The state machine's main state and sub-state, from the EXIF information (-1 when absent).
void read_states(const AeLibrary& lib, ae_exif_block* exif, int32_t* main_state, int32_t* sub_state) {
    std::memset(exif, 0, sizeof *exif);
    ae_algo_item item = {1, sizeof *exif, exif};
    ae_algo_item_group out = {1, &item};
    lib.ae.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &out, sizeof out);
    auto entry = [&](uint32_t i) {
        const ae_exif_entry& e = exif->info.entry[i];
        return e.tag == AE_EXIF_TAG_BASE + i ? static_cast<int32_t>(e.value) : -1;
    };
    *main_state = entry(kExifEntryMainState);
    *sub_state = entry(kExifEntrySubState);
}

// Where the tuning comes from: the demo's own databases, in a scratch folder that goes with the
// run or in the --keep-tuning folder, or the --tuning folder. One folder holds the three modules':
// the auto-exposure map and parameter databases at its top (ParameterDB.db, ae/ParameterDB_ae.db),
// the white-balance ones under it as an install root (DataSet/Vaultrix/db/...) and the auto-focus
// ones in af/ (ParameterDB.db, ParameterDB_af.db).
//
// The --keep-tuning folder is the run's output as its CSV is: kept only when the run completes
// (keep()). A run that fails, is refused, ends on an exception (memory that ran out included) or
// by a signal removes what it made there, and only that: each file and folder is recorded as it
// is put there, in the signal cleanup's list, and removed by the recorded name with no memory
// taken (cam3a_output::cleanup_remove); a folder the run made, and the empty one it was given,
// that holds anything else (another program's file) is left with a line naming what it holds.
struct Tuning {
    std::string map, param, awb_root, af_map, af_param, label;
    std::string written;   // the folder the demo's tuning is written to (scratch or kept)
    int scratch = -1;      // the scratch folder's entry in the cleanup
    // The --keep-tuning folder's entries, in the order they were made: the folders made for it
    // (or the one found empty), the run's claim on it, and each file and folder put there.
    static constexpr int kMaxKept = 256;
    int kept[kMaxKept];
    int kept_count = 0;
    int claim = -1;        // the run's claim on the --keep-tuning folder, among kept
    Tuning() = default;
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;
    ~Tuning() {
        cam3a_output::cleanup_remove(scratch);
        while (kept_count > 0) cam3a_output::cleanup_remove(kept[--kept_count]);
    }
    // Records an entry of the --keep-tuning folder's (made with the signals held); -1 is memory,
    // or the cleanup's room, that ran out.
    void add_kept(int entry) {
        if (entry < 0 || kept_count == kMaxKept) {
            cam3a_output::cleanup_drop(entry);
            throw std::bad_alloc();
        }
        kept[kept_count++] = entry;
    }
    // The run completed: the kept tuning stays.
    void keep() {
        cam3a_output::SignalsHeld held;
        while (kept_count > 0) cam3a_output::cleanup_drop(kept[--kept_count]);
    }
};

#ifdef CAM3A_HOST_AE_LOOP
constexpr bool kDemoTuning = true;
#else
// The demo tuning is written with the test suite's database builders.
constexpr bool kDemoTuning = false;
#endif

void ae_paths(const std::string& dir, Tuning* t) {
    t->map = dir + "/ParameterDB.db";
    t->param = dir + "/ae/ParameterDB_ae.db";
    if (!readable(t->param) && readable(dir + "/ParameterDB_ae.db")) t->param = dir + "/ParameterDB_ae.db";
}

// The auto-focus databases of a tuning folder, when it holds them; else the library looks in its
// default place (and its accessor says what it did not find).
void af_paths(const std::string& dir, Tuning* t) {
    if (readable(dir + "/af/ParameterDB.db") && readable(dir + "/af/ParameterDB_af.db")) {
        t->af_map = dir + "/af/ParameterDB.db";
        t->af_param = dir + "/af/ParameterDB_af.db";
    }
}

#ifdef CAM3A_HOST_AE_LOOP
// The demo's auto-focus databases: a map and one parameter set holding the tuning block the focus
// run hands over at its init. Returns an empty text, or why they were not written.
std::string write_af_tuning(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/af", error);
    if (error) return "cannot make " + dir + "/af: " + error.message();
    af_tuning::NvramBlock block;
    *block.get() = af_NvramData{};
    cam3a_camera::af_lens::focus_tuning(block.get());
    cam3a_camera::af_lens::module_table_tuning(block.get());
    cam3a_camera::af_lens::loop_search_tuning(block.get());
    af_tuning::AfDatabase db;
    if (auto made = af_tuning::createAfDatabase(dir + "/af", {{1, block}}, &db); !made) return made.message();
    return "";
}

// The colour camera's white-balance init blocks, for a host without the camera's calibration at
// hand (the install tree's C consumer reads them): the head of the init input up to the mode
// word, that is the NVRAM blocks and the statistic configuration, as the camera module's
// calibration data and the ISP give them. Returns an empty text, or why it was not written.
std::string write_awb_camera(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/awb", error);
    if (error) return "cannot make " + dir + "/awb: " + error.message();
    auto in = std::make_unique<awb_init_input_t>();
    awb_calibration::camera_init(in.get());
    const std::string path = dir + "/awb/camera.bin";
    // Made new in the run's own folder: never written through a link or over a file found there.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (!f) {
        const std::string why = "cannot write " + path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return why;
    }
    const size_t bytes = offsetof(awb_init_input_t, awb_mode);
    errno = 0;
    const bool written = std::fwrite(in.get(), 1, bytes, f) == bytes && std::fflush(f) == 0;
    int failed = written ? 0 : errno;
    if (std::fclose(f) != 0 && failed == 0) failed = errno;
    if (!written || failed != 0) return "cannot write " + path + ": " + std::strerror(failed != 0 ? failed : EIO);
    return "";
}
#endif

#ifdef CAM3A_HOST_AE_LOOP
// The folder a run makes in the --keep-tuning folder and writes the tuning into, before it puts
// each file in place: made new, it is the run's claim on the folder, which another run given the
// same folder cannot make too.
constexpr char kKeepClaim[] = ".cam3a_host-writing";

// The databases the demo's tuning writes, from the folder it is written to: the longest path of a
// scratch or kept tuning, which the database layer must take.
const char* const kDemoDatabases[] = {"ParameterDB.db",
                                      "ae/ParameterDB_ae.db",
                                      "af/ParameterDB.db",
                                      "af/ParameterDB_af.db",
                                      "DataSet/Vaultrix/db/ParameterDB.db",
                                      "DataSet/Vaultrix/db/awb/ParameterDB_awb.db"};

// Whether the demo's tuning written to `dir` (where it leads; a new folder's name may be a
// pattern, cam3a_demo_XXXXXX, as long as the folder made) has every database within the length
// the database layer takes; else the longest, with the limit, in *why.
bool demo_tuning_fits(const std::string& dir, std::string* why) {
    std::string longest;
    for (const char* db : kDemoDatabases) {
        const std::string refusal = cam3a_output::database_path_refusal(dir + "/" + db);
        if (!refusal.empty()) longest = refusal;
    }
    *why = longest;
    return longest.empty();
}

// The --keep-tuning folder, judged where its name leads (its links and `..` resolved as the system
// resolves them; one with `..` after a part that does not exist is refused): new or empty, as a
// tuning kept there before, perhaps edited since, is the user's and the demo's would replace it.
// The folders it lacks are made new, one by one, each recorded; one found empty is recorded as
// such. Then the run claims it (kKeepClaim, made new) and finds nothing else there: of two runs
// given the same new or empty folder, one writes it and the other is refused before it writes.
// Returns the claim, the folder to write the tuning into, with the --keep-tuning folder in *dir;
// or an empty text with the refusal printed.
std::string make_keep_folder(const std::string& name, Tuning* t, std::string* kept_dir) {
    std::string dir, why;
    size_t existing = 0;
    if (!cam3a_output::where_it_leads(name, &dir, &existing, &why)) {
        cam3a_output::say("cam3a_host", "--keep-tuning %s: %s", name.c_str(), why.c_str());
        return "";
    }
    // Where the name leads, when that is not plain from the name.
    std::error_code error;
    const std::string plain = std::filesystem::absolute(name, error).lexically_normal().string();
    const std::string shown = name + (plain == dir || plain == dir + "/" ? "" : " (which leads to " + dir + ")");
    // The tuning is written in the run's claim on the folder first: its databases' paths there are
    // the longest the database layer must take.
    if (!demo_tuning_fits(dir + "/" + kKeepClaim, &why)) {
        cam3a_output::say("cam3a_host", "--keep-tuning %s: the tuning cannot be kept there: %s", shown.c_str(),
                          why.c_str());
        return "";
    }
    const auto not_empty = [&] {
        cam3a_output::say("cam3a_host", "--keep-tuning %s: the folder is not empty, and a tuning kept there would "
                          "be lost; name a new or empty folder (or remove this one first)", shown.c_str());
        return std::string();
    };
    int found = -1;
    if (existing == dir.size()) {
        struct stat st;
        if (stat(dir.c_str(), &st) != 0) {
            cam3a_output::say("cam3a_host", "--keep-tuning %s: %s", shown.c_str(), std::strerror(errno));
            return "";
        }
        if (!S_ISDIR(st.st_mode)) {
            cam3a_output::say("cam3a_host", "--keep-tuning %s: that is not a folder", shown.c_str());
            return "";
        }
        const bool empty = std::filesystem::is_empty(dir, error);
        if (error) {
            cam3a_output::say("cam3a_host", "--keep-tuning %s: the folder cannot be read: %s", shown.c_str(),
                              error.message().c_str());
            return "";
        }
        if (!empty) return not_empty();
        cam3a_output::SignalsHeld held;
        found = cam3a_output::cleanup_add_found(dir);
        t->add_kept(found);
    } else {
        // The folders it lacks, each made new and recorded: removed with a failed run when they
        // hold nothing else.
        for (size_t at = existing == 1 ? 0 : existing; at != std::string::npos;) {
            at = dir.find('/', at + 1);
            const std::string folder = dir.substr(0, at);
            const int made = cam3a_output::cleanup_make_folder(folder, 0777, false);
            if (made < 0) {
                if (errno == ENOMEM) throw std::bad_alloc();
                cam3a_output::say("cam3a_host", "--keep-tuning %s: cannot make %s: %s", shown.c_str(),
                             folder.c_str(), std::strerror(errno));
                return "";
            }
            t->add_kept(made);
        }
    }
    // The claim: a private folder, removed whole with what the run wrote there.
    const std::string claim = dir + "/" + kKeepClaim;
    const int claimed = cam3a_output::cleanup_make_folder(claim, 0700, true);
    if (claimed < 0) {
        const int error = errno;
        // A folder found empty and claimed by another run meanwhile is that run's to tell of.
        if (found >= 0) {
            cam3a_output::SignalsHeld held;
            cam3a_output::cleanup_drop(t->kept[--t->kept_count]);
        }
        errno = error;
        if (errno == ENOMEM) throw std::bad_alloc();
        if (errno == EEXIST) {
            cam3a_output::say("cam3a_host", "--keep-tuning %s: another run is writing a tuning there (%s stands in "
                              "it); name another folder", shown.c_str(), kKeepClaim);
        } else {
            cam3a_output::say("cam3a_host", "--keep-tuning %s: cannot make %s: %s", shown.c_str(), claim.c_str(),
                              std::strerror(errno));
        }
        return "";
    }
    t->add_kept(claimed);
    t->claim = claimed;
    // Another run's files, put there between the look above and the claim, are not the run's.
    bool alone = true;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != kKeepClaim) alone = false;
    }
    if (!alone || error) {
        // What was there before the run is not told as left by it.
        cam3a_output::cleanup_remove(t->kept[--t->kept_count]);
        t->claim = -1;
        if (found >= 0) {
            cam3a_output::SignalsHeld held;
            cam3a_output::cleanup_drop(t->kept[--t->kept_count]);
        }
        if (!error) return not_empty();
        cam3a_output::say("cam3a_host", "--keep-tuning %s: the folder cannot be read: %s", shown.c_str(),
                          error.message().c_str());
        return "";
    }
    *kept_dir = dir;
    return claim;
}

// Puts what the run wrote into its claim in place in the --keep-tuning folder, an entry of the
// claim at a time: every file and folder of it recorded (a database with the companions the
// database layer may make beside it), then moved (renamed, never over anything that stands at
// the name), the two with the signals held, so that a signal finds it recorded exactly when it is
// there. Then the claim, empty, goes. False with the line printed.
bool put_kept_in_place(const std::string& claim, const std::string& dir, Tuning* t) {
    namespace fs = std::filesystem;
    std::vector<std::string> tops;
    std::error_code error;
    for (fs::directory_iterator it(claim, error), end; !error && it != end; it.increment(error)) {
        tops.push_back(it->path().filename().string());
    }
    std::sort(tops.begin(), tops.end());
    for (const std::string& top : tops) {
        // The entry and what it holds, each folder before what it holds.
        std::vector<std::pair<std::string, struct stat>> items;
        struct stat st;
        if (lstat((claim + "/" + top).c_str(), &st) != 0) {
            cam3a_output::say("cam3a_host", "cannot read %s/%s: %s", claim.c_str(), top.c_str(), std::strerror(errno));
            return false;
        }
        items.push_back({top, st});
        if (S_ISDIR(st.st_mode)) {
            for (fs::recursive_directory_iterator it(claim + "/" + top, error), end; !error && it != end;
                 it.increment(error)) {
                const std::string path = it->path().string();
                if (lstat(path.c_str(), &st) != 0) break;
                items.push_back({path.substr(claim.size() + 1), st});
            }
        }
        if (error) {
            cam3a_output::say("cam3a_host", "cannot read %s/%s: %s", claim.c_str(), top.c_str(),
                         error.message().c_str());
            return false;
        }
        const int first = t->kept_count;
        cam3a_output::SignalsHeld held;
        for (const auto& item : items) {
            const std::string path = dir + "/" + item.first;
            if (S_ISDIR(item.second.st_mode)) {
                t->add_kept(cam3a_output::cleanup_add(path, true));
                continue;
            }
            t->add_kept(cam3a_output::cleanup_add_file(path, item.second));
            if (item.first.size() > 3 && item.first.compare(item.first.size() - 3, 3, ".db") == 0) {
                for (const char* companion : {"-journal", "-wal", "-shm"}) {
                    t->add_kept(cam3a_output::cleanup_add(path + companion, false));
                }
            }
        }
        const std::string from = claim + "/" + top, to = dir + "/" + top;
        int moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        // A file system without the no-replace rename: renamed only where nothing stands.
        if (moved != 0 && errno == EINVAL && lstat(to.c_str(), &st) != 0 && errno == ENOENT) {
            moved = std::rename(from.c_str(), to.c_str());
        }
        if (moved != 0) {
            const int why = errno;
            while (t->kept_count > first) cam3a_output::cleanup_drop(t->kept[--t->kept_count]);
            cam3a_output::say("cam3a_host", "cannot put %s in place: %s", to.c_str(), std::strerror(why));
            return false;
        }
    }
    // The claim is empty now, and goes: the tuning in place keeps the folder from being taken
    // as empty by another run.
    cam3a_output::SignalsHeld held;
    for (int i = 0; i < t->kept_count; ++i) {
        if (t->kept[i] != t->claim) continue;
        if (rmdir(claim.c_str()) != 0) break;  // left to the cleanup of a failed run, or kept
        cam3a_output::cleanup_drop(t->claim);
        std::copy(t->kept + i + 1, t->kept + t->kept_count, t->kept + i);
        --t->kept_count;
        t->claim = -1;
        break;
    }
    return true;
}
#endif

// The databases of a --tuning folder that the run hands to the database layer: the exposure run's
// map and parameter database (none on platform v6_s, which is handed its tuning), the white-balance
// run's under its install root, the focus run's in DIR/af when it has them.
std::vector<std::string> databases_handed(const Options& o, const Tuning& t) {
    if (o.af) {
        if (!std::filesystem::exists(o.tuning + "/af/ParameterDB_af.db")) return {};
        return {o.tuning + "/af/ParameterDB.db", o.tuning + "/af/ParameterDB_af.db"};
    }
    if (!o.light.empty()) {
        const std::string db = t.awb_root + "/DataSet/Vaultrix/db";
        return {db + "/ParameterDB.db", db + "/awb/ParameterDB_awb.db"};
    }
    if (o.platform->id == AE_PLATFORM_V6_S) return {};
    return {t.map, t.param};
}

bool find_tuning(const Options& o, Tuning* t) {
    if (!o.tuning.empty()) {
        struct stat st;
        const bool found = stat(o.tuning.c_str(), &st) == 0;
        if (!found && errno != ENOENT && errno != ENOTDIR) {
            cam3a_output::say("cam3a_host", "the tuning folder %s cannot be read: %s", o.tuning.c_str(),
                              std::strerror(errno));
            return false;
        }
        if (!found || !S_ISDIR(st.st_mode)) {
            cam3a_output::say("cam3a_host", "the tuning folder %s is not a folder", o.tuning.c_str());
            return false;
        }
        ae_paths(o.tuning, t);
        af_paths(o.tuning, t);
        t->awb_root = o.tuning;
        t->label = o.tuning;
        // The databases the run hands to the database layer, which takes paths of a length.
        for (const std::string& db : databases_handed(o, *t)) {
            const std::string why = cam3a_output::database_path_refusal(db);
            if (why.empty()) continue;
            cam3a_output::say("cam3a_host", "--tuning %s: %s", o.tuning.c_str(), why.c_str());
            return false;
        }
        return true;
    }
#ifdef CAM3A_HOST_AE_LOOP
    std::string dir, kept_dir;
    if (!o.keep_tuning.empty()) {
        // Written into the run's claim on the folder, then put in place.
        dir = make_keep_folder(o.keep_tuning, t, &kept_dir);
        if (dir.empty()) return false;
    } else {
        // Where the user keeps temporary files: a folder made new there, recorded as it is made.
        const char* tmp = std::getenv("TMPDIR");
        const std::string root = tmp && *tmp ? tmp : "/tmp";
        std::string path = root + "/cam3a_demo_XXXXXX", why;
        if (!demo_tuning_fits(path, &why)) {
            cam3a_output::say("cam3a_host", "TMPDIR %s: the scratch tuning cannot be written there: %s", root.c_str(),
                              why.c_str());
            return false;
        }
        t->scratch = cam3a_output::cleanup_make_temp(&path, true, nullptr);
        if (t->scratch < 0) {
            if (errno == ENOMEM) throw std::bad_alloc();
            cam3a_output::say("cam3a_host", "no scratch folder for the demo tuning in %s: %s", root.c_str(),
                              std::strerror(errno));
            return false;
        }
        dir = path;
    }
    t->written = dir;
    // The folder the user knows: the --keep-tuning folder rather than the run's claim in it.
    const std::string& where = kept_dir.empty() ? dir : kept_dir;
    std::error_code error;
    std::filesystem::create_directories(dir + "/ae", error);
    if (error) {
        cam3a_output::say("cam3a_host", "cannot make %s/ae: %s", where.c_str(), error.message().c_str());
        return false;
    }
    ae_paths(dir, t);
    t->param = dir + "/ae/ParameterDB_ae.db";
    std::string why;
    if (!ae_loop_tuning::build(t->map, t->param, &why, ae_loop_tuning::touch_metering)) {
        cam3a_output::say("cam3a_host", "demo tuning not written to %s: %s", where.c_str(), why.c_str());
        return false;
    }
    why = awb_calibration::write_databases(dir);
    if (!why.empty()) {
        cam3a_output::say("cam3a_host", "demo white-balance tuning not written to %s: %s", where.c_str(), why.c_str());
        return false;
    }
    why = write_af_tuning(dir);
    if (why.empty()) why = write_awb_camera(dir);
    if (!why.empty()) {
        cam3a_output::say("cam3a_host", "demo tuning not written to %s: %s", where.c_str(), why.c_str());
        return false;
    }
    if (!kept_dir.empty()) {
        if (!put_kept_in_place(dir, kept_dir, t)) return false;
        dir = t->written = kept_dir;
        ae_paths(dir, t);
        t->param = dir + "/ae/ParameterDB_ae.db";
    }
    af_paths(dir, t);
    t->awb_root = dir;
    t->label = "the demo's own (AE target " + std::to_string(ae_loop_tuning::kTarget) +
               ", touch metering on; AWB calibrated on the camera)";
    if (!o.keep_tuning.empty()) t->label += ", kept in " + o.keep_tuning;
    return true;
#else
    (void)o, (void)t;
    return true;
#endif
}

// A parameter database without a group table gives the library no tuning (the auto-focus library
// then runs on the block it is handed, without a line), and a record stored at a size other than
// the library's loads in part (its head, cut, or not at all), which the accessor says only in a
// line of its own on standard output. So the database the run reads is checked first, with the
// tuning dump's checks: a missing table is refused with the dump's line naming the file and the
// table; a record stored at another size in any set with the accessor's lines on standard error.
// A database the checks cannot read is left to the run, whose accessor says what is wrong with it.
bool tuning_holds(const Options& o, const Tuning& t) {
    std::string module = "ae", path = t.param;
    if (o.af) {
        module = "af", path = t.af_param;
    } else if (!o.light.empty()) {
        module = "awb", path = t.awb_root.empty() ? "" : t.awb_root + "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db";
    } else if (o.platform->id == AE_PLATFORM_V6_S) {
        return true;  // the v6_s run is handed its record, it reads no database
    }
    std::string why;
    // The focus databases of a --tuning folder (DIR/af, named by its parameter database) are loaded
    // first as the tuning dump loads them, for the key the dump asks with: a map database without
    // its tables (a zero-byte file among them), a group table without the set the key selects, or
    // a map missing beside the parameter database would leave the library on the block it is
    // handed, without a line.
    if (o.af && !o.tuning.empty() && std::filesystem::exists(o.tuning + "/af/ParameterDB_af.db")) {
        tuning_Loaded loaded;
        if (tuning_load(o.tuning, tuning_k_af, tuning_defaultKey(), &loaded, &why) == tuning_kRefused) {
            cam3a_output::say("cam3a_host", "%s; refused, as the library would load no tuning from it", why.c_str());
            return false;
        }
    }
    if (path.empty() || !readable(path)) return true;
    if (tuning_checkTables(path, module, &why) == tuning_kTableMissing) {
        cam3a_output::say("cam3a_host", "%s; refused, as the library would load no tuning from it", why.c_str());
        return false;
    }
    std::vector<tuning_SizeFault> faults;
    if (!tuning_checkSizes(path, module, &faults, &why) || faults.empty()) return true;
    for (const tuning_SizeFault& f : faults) std::fprintf(stderr, "%s\n", f.line().c_str());
    cam3a_output::say("cam3a_host", "%s: %s; refused, as the library would load such a record in part",
                      path.c_str(), tuning_sizeSummary(faults).c_str());
    return false;
}

// The default platform's run: the host installs its callbacks and selects no platform; the tuning
// record is handed over directly (the loop tuning's group set). The flat v6_s sensor sees the
// scene's mean level (no flicker). Returns 0 when every frame ran.
int run_ae_v6_s(const Options& o, const Scene& scene, const AeLibrary& lib, FILE* csv) {
#ifdef CAM3A_HOST_AE_LOOP
    ext_func_common functions = {host_log, nullptr, nullptr, nullptr};
    ae_algo_item fitem = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group fgroup = {1, &fitem};
    cam3a_camera::V6sHost host;
    auto record = ae_loop_tuning::v6_s_record();
    host.ae = lib.ae;
    host.sensor = kSensor;
    host.delay = o.delay;
    host.tuning = record.get();
    double mean = 0.0;
    for (double r : scene.reflectance) mean += r;
    mean = scene.reflectance.empty() ? 1.0 : mean / static_cast<double>(scene.reflectance.size());
    if (lib.ext(AE_EXT_CTRL_SET_FUNC, kSensor, &fgroup, sizeof fgroup, nullptr, 0) != 1) {
        cam3a_output::say("cam3a_host", "the library refused the host's callbacks");
        return 1;
    }
    // Its init still opens the accessor's databases in their default place, which the run does
    // not read: what the accessor prints of them is told in one line.
    cam3a_demo::LibraryOutput accessor;
    if (!accessor.held()) return 1;
    const int32_t init = host.init();
    if (accessor.finish_quiet(g_log.shows("db")) > 0) {
        cam3a_output::say("cam3a_host", "platform v6_s takes its tuning from the host and reads no database; the "
                          "accessor's look in the default place does not matter: %s", accessor.summary().c_str());
    }
    if (init != 1) {
        cam3a_output::say("cam3a_host", "the default platform refused the init record");
        return 1;
    }
    std::printf("\nauto exposure: default platform v6_s (no platform selected), scene %s, %d frames, sensor "
                "delay %d frame%s\n",
                cam3a_output::one_line(scene.text).c_str(), o.frames, o.delay, o.delay == 1 ? "" : "s");
    cam3a_demo::print_row_header(stdout);
    if (csv) cam3a_demo::write_csv_header(csv);
    std::vector<FrameRow> rows;
    int failures = 0;
    for (int f = 1; f <= o.frames; ++f) {
        host.sensor_model.scene = scene.level(f) * mean;
        FrameRow row;
        row.frame = f;
        row.scene = scene.level(f);
        row.exp_applied = static_cast<uint64_t>(host.sensor_model.exp_us) * 1000u;
        row.afe_applied = host.sensor_model.afe;
        row.isp_applied = host.sensor_model.isp;
        row.metered = static_cast<int32_t>(host.sensor_model.luminance());
        if (host.run_frame() != 1) {
            cam3a_output::say("cam3a_host", "frame %d: the library refused the frame", f);
            ++failures;
            break;
        }
        row.exp_decided = static_cast<uint64_t>(host.out.exp) * 1000u;
        row.afe_decided = host.out.afe_gain;
        row.isp_decided = host.out.isp_gain;
        row.target = ae_loop_tuning::kTarget;
        row.bv = host.out.real_bv;
        row.stable = host.out.ae_stable;
        if (csv) cam3a_demo::write_csv_row(csv, row);
        if (f == 1 || f == o.frames || f % 30 == 0 || cam3a_demo::changed(row, rows.back())) {
            cam3a_demo::print_row(stdout, row);
        }
        rows.push_back(row);
    }
    // This host reads no metered value of the library's here: the summary goes by its stable flag.
    const auto rule = cam3a_demo::StableRule::kLibraryFlag;
    if (failures == 0) {
        cam3a_demo::print_summary(stdout, cam3a_demo::summarize(rows, scene.events(o.frames), 0, rule), 0, rule);
    }
    lib.reset(kSensor);
    return failures;
#else
    (void)o, (void)scene, (void)lib, (void)csv;
    std::printf("auto exposure: the default platform's tuning record comes with the test suite\n");
    return 0;
#endif
}

// The auto-exposure run. Returns 0 when every frame ran.
int run_ae(const Options& o, const Scene& scene, const Tuning& tuning, FILE* csv) {
    // The default platform takes its tuning as a record from the host, never from databases.
    if (o.platform->id == AE_PLATFORM_V6_S && !o.tuning.empty()) {
        cam3a_output::say("cam3a_host", "platform v6_s takes its tuning as a record from the host, not from "
                          "databases: --tuning %s cannot apply to it", o.tuning.c_str());
        return 1;
    }
    if (tuning.map.empty()) {
        std::printf("auto exposure: no demo tuning in this build (it comes with the test suite); "
                    "--tuning DIR runs the camera\n");
        return 0;
    }
    for (const std::string* p : {&tuning.map, &tuning.param}) {
        if (!readable(*p)) {
            cam3a_output::say("cam3a_host", "cannot read %s: %s", p->c_str(), std::strerror(errno));
            return 1;
        }
    }
    AeLibrary lib;
    const std::string path = o.libDir + "/libmerrow" CAM3A_SONAME_SUFFIX;
    if (!open_ae(path, &lib)) return 1;
    g_log.set_run("ae");
    if (o.platform->id == AE_PLATFORM_V6_S) return run_ae_v6_s(o, scene, lib, csv);
    cam3a_camera::Host host;
    host.ae = lib.ae;
    host.sensor = kSensor;
    host.delay = o.delay;
    // The v7_s control-point meter measures the frame through its histograms.
    host.sensor_model.histograms = o.platform->id == AE_PLATFORM_V7_S;
    if (scene.flicker_hz) host.flicker_hz = scene.flicker_hz;
    int failures = 0;
    if (!start_instance(lib, o.platform->id)) {
        cam3a_output::say("cam3a_host", "platform %s refused", o.platform->name);
        ++failures;
    } else if (!starting_exposure(lib, host, &host.start)) {
        cam3a_output::say("cam3a_host", "the library gave no EV for the starting exposure");
        ++failures;
    } else {
        // The database accessor prints its errors itself: a tuning it could not open or read
        // stops the run rather than running on whatever the library falls back to.
        cam3a_demo::LibraryOutput accessor;
        const bool held = accessor.held();
        const int32_t init = held ? host.init(tuning.map.c_str(), tuning.param.c_str()) : 0;
        const int errors = accessor.finish_quiet(g_log.shows("db"));
        if (!held) {
            ++failures;
        } else if (init != 1) {
            cam3a_output::say("cam3a_host", "init refused");
            ++failures;
        } else if (errors > 0) {
            cam3a_output::say("cam3a_host", "cannot read the auto-exposure tuning in %s: %s", tuning.label.c_str(),
                              accessor.summary().c_str());
            ++failures;
        }
    }
    if (failures == 0) {
        std::printf("\nauto exposure: platform %s, scene %s, %d frames, sensor delay %d frame%s, %d Hz mains\n",
                    o.platform->name, cam3a_output::one_line(scene.text).c_str(), o.frames, o.delay,
                    o.delay == 1 ? "" : "s", host.flicker_hz);
        std::printf("tuning: %s; the sensor starts at %.3f ms, gain 1.00 (EV index %d)\n",
                    cam3a_output::one_line(tuning.label).c_str(),
                    host.sensor_model.exp_ns / 1e6, host.start.ev_ext);
        // A camera without face detection has no face, AI-face or AI-scene statistics to give:
        // the library says each frame that it meters without them, which is expected here.
        std::printf("statistics: the camera has no face or AI scene detection, so the host gives no face, AI-face or "
                    "AI-scene statistics; the library's per-frame notes of that (\"no match fd aao\", \"no match aifa "
                    "aao\", \"no match aisa aao\") are left out of the log\n");
        g_log.leave_out({"warning, no match fd aao", "warning, no match aifa aao", "warning, no match aisa aao"});
        // The control-point meter carries part of the gain in the tone curve: the exposure aims at
        // the tuning's target scaled by the share left to it, which the target column shows.
        if (o.platform->id == AE_PLATFORM_V7_S) {
            std::printf("v7_s: the target column is the control-point meter's exposure target, the tuning's target "
                        "scaled by the share of the gain the tone curve leaves to the exposure\n");
        }
        cam3a_demo::print_row_header(stdout);
        if (csv) cam3a_demo::write_csv_header(csv);
    }
    std::vector<FrameRow> rows;
    std::vector<int32_t> ev_comp_at;
    static ae_exif_block exif;
    // The touch record, sent with every frame from the frame of the touch on, as a host repeats it
    // while the touch holds.
    ae_vsync_touch_item touch;
    std::memset(&touch, 0, sizeof touch);
    for (int f = 1; f <= o.frames && failures == 0; ++f) {
        // The controls of this frame go with its VSYNC information.
        for (const cam3a_demo::FrameControl& c : o.controls) {
            if (c.frame != f) continue;
            if (c.name == "ev") host.vsync.ev_comp = c.value;
            if (c.name == "ae-lock") host.vsync.lock = 1;
            if (c.name == "ae-unlock") host.vsync.lock = 0;
            if (c.name == "ae-touch") {
                touch.win[0] = {c.values[0], c.values[1], c.values[2], c.values[3], 1};
                touch.count = 1;
                host.extra_vsync[0] = {AE_VSYNC_ITEM_TOUCH, sizeof touch, &touch};
                host.extra_count = 1;
            }
        }
        host.begin_frame();
        expose_scene(host.sensor_model, scene, f);
        FrameRow row;
        row.frame = f;
        row.scene = scene.level(f);
        row.exp_applied = host.sensor_model.exp_ns;
        row.afe_applied = host.sensor_model.afe;
        row.isp_applied = host.sensor_model.isp;
        if (host.finish_frame() != 1) {
            cam3a_output::say("cam3a_host", "frame %d: the library refused the frame", f);
            ++failures;
            break;
        }
        // The statistics of the next frame are taken at the exposure decided `delay - 1` frames ago,
        // with the EV compensation of that decision.
        ev_comp_at.push_back(host.vsync.ev_comp);
        if (static_cast<int>(ev_comp_at.size()) >= o.delay) host.stat_exp.ev_comp = ev_comp_at[ev_comp_at.size() - o.delay];
        const ae_exp_entry& decided = host.result.entry[AE_EXP_IDX_NE].exp;
        row.exp_decided = decided.exp;
        row.afe_decided = decided.afe;
        row.isp_decided = decided.isp;
        const ae_info_record info = read_info(lib);
        row.metered = info.cwv;
        row.target = info.cwr;
        row.bv = info.bv;
        row.stable = info.stable[0];
        row.at_limit = info.reach_bound != 0 ? 1 : 0;
        read_states(lib, &exif, &row.main_state, &row.state);
        if (csv) cam3a_demo::write_csv_row(csv, row);
        if (f == 1 || f == o.frames || f % 30 == 0 || cam3a_demo::changed(row, rows.back())) {
            cam3a_demo::print_row(stdout, row);
        }
        rows.push_back(row);
    }
    if (failures == 0) {
        cam3a_demo::print_summary(stdout, cam3a_demo::summarize(rows, cam3a_demo::with_controls(scene.events(o.frames), o.controls),
                                                                scene.flicker_hz),
                                  scene.flicker_hz);
    }
    lib.reset(kSensor);
    return failures;
}

// The white-balance run: libtindle on the scene in colour under the light(s). Returns 0 when every
// frame ran.
int run_awb(const Options& o, const Scene& scene, const cam3a_demo::LightPlan& light, const Tuning& tuning,
            FILE* csv) {
#ifdef CAM3A_HOST_AE_LOOP
    if (!cam3a_demo::holds_awb_tuning(tuning.awb_root)) {
        cam3a_output::say("cam3a_host", "no white-balance tuning in %s (DataSet/Vaultrix/db/ParameterDB.db and "
                          "DataSet/Vaultrix/db/awb/ParameterDB_awb.db)", tuning.awb_root.c_str());
        return 1;
    }
    g_log.set_run("awb");
    cam3a_demo::AwbRunConfig c;
    c.library = o.libDir + "/libtindle" CAM3A_SONAME_SUFFIX;
    c.frames = o.frames;
    c.scene = &scene;
    c.light = light;
    c.install_root = tuning.awb_root;
    c.csv = csv;
    c.log = {host_log_flag, host_log, nullptr, nullptr, host_log_flag};
    c.verbose = g_log.shows("db");
    c.tuning_label = tuning.label;
    c.photo_folder = cam3a_demo::camera_folder(CAM3A_CAMERA_DIR);
    c.controls = o.controls;
    return cam3a_demo::run_awb(c);
#else
    (void)o, (void)scene, (void)light, (void)tuning, (void)csv;
    std::printf("auto white balance: the camera's calibrated tuning comes with the test suite\n");
    return 0;
#endif
}

// A picture in front of the focus camera: its grey levels (the luma weights of the exposure
// run's scenes). The statistics cover the picture's top-left blocks; only those, and the margin
// the lens's widest blur (defocus across the whole DAC range) and the filters reach beyond them,
// are kept, so that a large picture is not blurred whole at every lens position.
bool focus_picture(const std::string& path, cam3a_camera::af_lens::Image* image, std::string* why) {
    namespace lens = cam3a_camera::af_lens;
    cam3a_demo::Picture picture;
    if (!cam3a_demo::read_picture(path, &picture, why)) return false;
    const lens::AfoCamera camera;
    const double widest = lens::blur_sigma(camera.scene, camera.scene.sharpest + (lens::kDacMax - lens::kDacMin));
    const int reach = static_cast<int>(std::ceil(3.0 * widest)) + 2;
    const int w = std::min(picture.w, camera.lay.blk_num_x * camera.lay.blk_sz_x + reach);
    const int h = std::min(picture.h, camera.lay.blk_num_y * camera.lay.blk_sz_y + reach);
    image->width = w;
    image->height = h;
    image->pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* px = picture.at(x, y);
            image->pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((77 * px[0] + 150 * px[1] + 29 * px[2]) >> 8);
        }
    }
    return true;
}

// The auto-focus run: single AF on the photograph through the statistics the camera renders. Its
// goal, as the scenarios judge single AF: what the trigger started done by the library with the
// lens at >= 98 % sharpness (a control that ends it ends the run as asked). `picture`: the
// --picture in the photograph's place (nullptr: the photograph).
cam3a_demo::AfOutcome run_af(const Options& o, const Tuning& tuning, const cam3a_camera::af_lens::Image* picture,
                             FILE* csv) {
    using cam3a_demo::AfOutcome;
    namespace lens = cam3a_camera::af_lens;
    const std::string path = o.libDir + "/libcorvin" CAM3A_SONAME_SUFFIX;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        cam3a_output::say("cam3a_host", "cannot load %s: %s", path.c_str(), dlerror());
        return AfOutcome::kFailed;
    }
    auto init = reinterpret_cast<decltype(&af_Init)>(dlsym(handle, "af_Init"));
    auto process = reinterpret_cast<decltype(&af_Process)>(dlsym(handle, "af_Process"));
    auto finalize = reinterpret_cast<decltype(&af_Finalize)>(dlsym(handle, "af_Finalize"));
    if (!init || !process || !finalize) {
        cam3a_output::say("cam3a_host", "%s lacks an auto-focus entry point", path.c_str());
        return AfOutcome::kFailed;
    }
    lens::AfoCamera cam;
    // The photograph of tools/camera, or the picture given.
    if (picture) {
        cam.scene.image = *picture;
    } else {
        std::string why;
        const std::string photo = cam3a_demo::camera_folder(CAM3A_CAMERA_DIR) + "/" + lens::kCameraPhotoFile;
        if (!lens::load_pgm(photo, &cam.scene.image, &why)) {
            cam3a_output::say("cam3a_host", "cannot read the photograph %s: %s", photo.c_str(), why.c_str());
            return AfOutcome::kFailed;
        }
    }
    const std::string photo_name = o.picture.empty() ? lens::kCameraPhotoFile : o.picture;
    cam.scene.sharpest = o.sharpest;
    g_log.set_run("af");
    ext_func_common functions = {host_log, nullptr, nullptr, nullptr};
    process(kSensor, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
    uint32_t out_size = 0;
    // The tuning's databases, so that the library's accessor finds them instead of looking in the
    // working folder.
    af_CreateInfo create = {tuning.af_map.empty() ? nullptr : tuning.af_map.c_str(),
                            tuning.af_param.empty() ? nullptr : tuning.af_param.c_str(), 0, 0};
    af_ProcessItem create_item = {0, 0, &create, sizeof create, 0};
    af_ProcessParam create_param = {1, 0, &create_item};
    {
        // The init opens the databases; the accessor prints what it cannot read on standard
        // output itself, which the host tells in one line of its own.
        cam3a_demo::LibraryOutput accessor;
        if (!accessor.held()) return AfOutcome::kFailed;
        init(kSensor, &create_param, sizeof create_param, nullptr, &out_size);
        if (accessor.finish_quiet(g_log.shows("db")) > 0) {
            cam3a_output::say("cam3a_host", "the focus run goes on with the tuning block it hands over at init; the "
                              "auto-focus databases were not read: %s", accessor.summary().c_str());
        }
    }
    af_InitInput record = lens::focus_init_record();
    lens::AfoHostFrame host(process, kSensor, cam.config());
    // A host that knows its lens: the actuator's travel as the focus range, the full-scan step.
    lens::know_the_lens(&record, &host.in);
    af_NvramData block = {};
    lens::focus_tuning(&block);
    lens::module_table_tuning(&block);
    lens::loop_search_tuning(&block);
    lens::init_focus(process, kSensor, record, block);
    host.set_mode(1);
    lens::Lens motor;
    motor.lag = 1;
    motor.max_speed = 60;
    motor.place(300);
    // The lens travel the library searches: output words 6 and 7 after the first frame. A sharpest
    // position outside it is a scene no search of this lens can focus.
    std::vector<uint8_t> afo = cam.frame(motor.position());
    host.frame(motor.position(), afo);
    const int32_t travel_min = host.out.search_min, travel_max = host.out.search_max;
    if (travel_min < travel_max && (o.sharpest < travel_min || o.sharpest > travel_max)) {
        finalize(kSensor, nullptr, 0, nullptr, nullptr);
        cam3a_output::say("cam3a_host", "--sharpest %d lies outside the lens travel %d..%d the library searches",
                          o.sharpest, travel_min, travel_max);
        return AfOutcome::kBadOption;
    }
    std::printf("\nauto focus: single AF on %s sharpest at %d (lens travel %d..%d), the lens from %d, %d frame late, "
                "%d DAC per frame\n",
                cam3a_output::one_line(photo_name).c_str(), o.sharpest, travel_min, travel_max, motor.position(),
                motor.lag, motor.max_speed);
    std::printf("%5s %5s %7s %12s %5s  %s\n", "frame", "lens", "command", "FV", "best", "state");
    if (csv) std::fprintf(csv, "%s,searching,done,sharpest\n", lens::kSweepCsvHeader);
    host.command(AF_TRIGGER);
    // What the last trigger started, followed frame by frame: under way while output word 120
    // (the search type) is non-zero; its end is the first frame after that reporting 0.
    cam3a_demo::AfRunEnd end;
    int mode = 1, reversals = 0, last_dir = 0, tail = -1;
    int32_t region[4] = {};  // the statistics window the library last asked for
    for (int f = 1; f <= o.frames; ++f) {
        // The controls of this frame, each the library's own command, before the frame's call.
        for (const cam3a_demo::FrameControl& c : o.controls) {
            if (c.frame != f) continue;
            const std::string given = c.text.substr(c.text.find(':') + 1);
            if (c.name == "trigger") {
                host.command(AF_TRIGGER);
                // A new run of the mode's kind: the summary is of it.
                end = cam3a_demo::AfRunEnd{};
                end.mode = mode;
                end.trigger_frame = f;
                tail = -1;
            } else if (c.name == "cancel") {
                host.command(AF_CANCEL);
            } else if (c.name == "af-lock") {
                host.command(AF_LOCK);
            } else if (c.name == "af-unlock") {
                host.command(AF_UNLOCK);
            } else if (c.name == "mode") {
                host.set_mode(static_cast<uint32_t>(c.value));
                mode = c.value;
            } else if (c.name == "af-touch") {
                // A touch area in the frame input: the focus area, marked as the touch's.
                host.in.focus_area = {c.values[0], c.values[1], c.values[2], c.values[3]};
                host.in.state_word = 1;
            }
            // One that may stop what the trigger started, before it ended: the summary tells from the
            // library's output whether it did.
            if (c.name != "trigger" && c.name != "af-touch" && end.end_frame < 0) {
                end.controls.push_back({f, c.name, given, c.value});
            }
            std::printf("control at frame %d: %s\n", f, given.c_str());
        }
        const int32_t p = motor.position();
        afo = cam.frame(p);
        // A lens still on its way to the last command is reported not ready.
        host.in.focus_not_ready = motor.on_its_way() ? 1 : 0;
        host.frame(p, afo);
        const af_HandleOutput& out = host.out;
        const int32_t best = out.best_pos;
        std::printf("%5d %5d %7d %12lld %5d  %s%s\n", f, p, out.focus_pos, static_cast<long long>(out.fv), best,
                    out.is_af_search ? "search" : "idle", out.is_search_done ? " done" : "");
        if (csv) {
            std::fprintf(csv, "%d,%d,%d,%lld,%d,%d,%d,%d\n", f, out.focus_pos, p, static_cast<long long>(out.fv), best,
                         out.is_af_search ? 1 : 0, out.is_search_done, o.sharpest);
        }
        motor.command(out.focus_pos);
        motor.step();
        const int32_t d = motor.position() - p;
        if (d != 0) {
            const int dir = d > 0 ? 1 : -1;
            reversals += last_dir != 0 && dir != last_dir ? 1 : 0;
            last_dir = dir;
        }
        if (end.start_frame < 0 && out.is_af_search != 0) {
            end.start_frame = f;
            end.mode = mode;  // a mode set since the trigger runs its own job
        }
        if (end.start_frame > 0 && end.end_frame < 0 && out.is_af_search == 0) {
            end.end_frame = f;
            end.done = out.is_search_done == 1;
            tail = 5;
        }
        // A few frames after the end, counted once the lens rests where it was last sent, the run
        // ends, unless a control is still to come.
        const bool later = std::any_of(o.controls.begin(), o.controls.end(),
                                       [f](const cam3a_demo::FrameControl& c) { return c.frame > f; });
        end.frames = f;
        if (tail > 0 && !motor.on_its_way() && --tail == 0 && !later) break;
        if (host.hw.apply != 0 && std::memcmp(host.hw.region, region, sizeof region) != 0) {
            std::memcpy(region, host.hw.region, sizeof region);
            std::printf("focus region: x %d, y %d, %d x %d (AF_HANDLE_V2 output item 2)\n", region[0], region[1],
                        region[2], region[3]);
        }
    }
    finalize(kSensor, nullptr, 0, nullptr, nullptr);
    if (!o.controls.empty()) std::printf("controls: %zu (events of the run)\n", o.controls.size());
    end.lens = motor.position();
    end.command = host.out.focus_pos;
    end.sharpest = o.sharpest;
    end.hyperfocal = host.out.hyperfocal_pos;
    end.reversals = reversals;
    end.sharpness = cam3a_demo::lens_sharpness(cam.scene, end.lens);
    return cam3a_demo::print_af_run_summary(end);
}

// Loads each library by its SONAME, as a host that links them finds them at run time, and prints
// its own version texts; one that does not load, or lacks a version text, is a failure, told on
// standard error with the loader's reason. Returns the number of failures.
int load_libraries(const Options& o) {
    int failures = 0;
    for (const Deliverable& d : kDeliverables) {
        const std::string path = o.libDir + "/" + d.file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fflush(stdout);
            std::fprintf(stderr, "%-14s %-20s load failed: %s\n", d.file, d.role,
                         cam3a_output::one_line(dlerror()).c_str());
            ++failures;
            continue;
        }
        std::string line;
        bool complete = true;
        for (const char* sym : d.versionSymbols) {
            if (!sym) break;
            auto fn = reinterpret_cast<const char* (*)()>(dlsym(handle, sym));
            line += std::string(" ") + (fn ? fn() : "(missing)");
            complete = complete && fn;
        }
        std::fflush(stdout);
        std::fprintf(complete ? stdout : stderr, "%-14s %-20s%s\n", d.file, d.role, line.c_str());
        failures += complete ? 0 : 1;
        dlclose(handle);
    }
    std::fflush(stdout);
    if (failures) {
        cam3a_output::say("cam3a_host", "some libraries failed to load");
    } else {
        std::printf("all four libraries loaded\n");
    }
    return failures;
}

// Whether each library the run loads is a file the loader can load: it opens a library and reads
// it, and a FIFO that no program writes would hold it there for ever without a word. A library
// that is there but is no regular file (a link to one is) is refused with one line; one that is
// missing is the loader's to report.
bool libraries_are_files(const Options& o) {
    for (const Deliverable& d : kDeliverables) {
        const std::string path = o.libDir + "/" + d.file;
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
            cam3a_output::say("cam3a_host", "cannot load %s: not a regular file", path.c_str());
            return false;
        }
    }
    return true;
}

// The libraries the run loads, loaded while the CSV is opened: the loader then reports them and
// what they link (the database layer, SQLite), so that the CSV replaces none of them
// (cam3a_output::loaded_inputs). Each is unloaded again when this ends; the run loads it afresh.
class LibrariesHeld {
public:
    explicit LibrariesHeld(const Options& o) {
        for (const Deliverable& d : kDeliverables) {
            // One that does not load is named among the inputs all the same (run_inputs), and the
            // run says why it does not load.
            void* handle = dlopen((o.libDir + "/" + d.file).c_str(), RTLD_NOW | RTLD_LOCAL);
            if (handle) handles_.push_back(handle);
        }
    }
    ~LibrariesHeld() {
        for (void* handle : handles_) dlclose(handle);
    }
    LibrariesHeld(const LibrariesHeld&) = delete;
    LibrariesHeld& operator=(const LibrariesHeld&) = delete;

private:
    std::vector<void*> handles_;
};

// The files the run reads, which its CSV must not replace whatever name reaches them: the
// picture, every database of the tuning folder (whichever the run reads), the files of the tuning
// the run wrote, the libraries it loads (by their names here; the program, and what the loader has
// mapped, the output rule adds) and the camera's photographs.
std::vector<cam3a_output::RunInput> run_inputs(const Options& o, const Tuning& t) {
    std::vector<cam3a_output::RunInput> inputs;
    if (!o.picture.empty()) inputs.push_back({o.picture, "the run's picture"});
    if (o.scene.rfind("image:", 0) == 0) inputs.push_back({o.scene.substr(std::strlen("image:")), "the run's picture"});
    if (o.scene.find(':') == std::string::npos && cam3a_demo::picture_name(o.scene)) {
        inputs.push_back({o.scene, "the run's picture"});
    }
    if (!o.tuning.empty()) {
        for (const char* db : {"ParameterDB.db", "ae/ParameterDB_ae.db", "ParameterDB_ae.db", "af/ParameterDB.db",
                               "af/ParameterDB_af.db", "awb/camera.bin", "DataSet/Vaultrix/db/ParameterDB.db",
                               "DataSet/Vaultrix/db/awb/ParameterDB_awb.db",
                               "DataSet/Vaultrix/db/af/ParameterDB_af.db"}) {
            inputs.push_back({o.tuning + "/" + db, "the run's tuning database"});
        }
    }
    const std::string& written = t.written;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(written, error), end; !written.empty() && !error && it != end;
         it.increment(error)) {
        inputs.push_back({it->path().string(), "a file of the run's tuning"});
    }
    for (const Deliverable& d : kDeliverables) inputs.push_back({o.libDir + "/" + d.file, "a library the run loads"});
    const std::string photos = cam3a_demo::camera_folder(CAM3A_CAMERA_DIR);
    for (std::filesystem::directory_iterator it(photos, error), end; !error && it != end; it.increment(error)) {
        const std::string photo = it->path().string();
        if (cam3a_demo::picture_name(photo)) inputs.push_back({photo, "a photograph of the camera"});
    }
    return inputs;
}

// The exit of a run that printed its report: 1 when standard output or standard error did not
// take it whole.
int finish(int status) { return cam3a_output::check_reports("cam3a_host", true) ? status : 1; }

}  // namespace

static int host_main(int argc, char** argv) {
    // A reader that stops early (cam3a_host | head) fails the run's writes rather than ending it
    // before the scratch tuning is removed.
    cam3a_output::hold_standard_streams();
    // Ended by any signal that ends a process and can be caught, the run removes its scratch
    // tuning, its temporary CSV and what it put in a --keep-tuning folder.
    cam3a_output::cleanup_on_signals();
    Options o;
    o.libDir = defaultLibDir();
    std::string why;
    if (!parse_options(argc, argv, &o, &why)) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (o.help) {
        print_help();
        return finish(0);
    }
    // Before anything loads a library, or is made for the run.
    if (!libraries_are_files(o)) return 1;
    if (o.version) {
        std::printf("cam3a_host (camera3a) %s\n", CAM3A_VERSION);
        return finish(load_libraries(o) ? 1 : 0);
    }
    Scene scene;
    const cam3a_camera::Sensor sensor;
    if (!cam3a_demo::parse_scene(o.scene, o.frames, sensor.aao_w, sensor.aao_h, &scene, &why)) {
        // A picture that cannot be read is not a wrong option.
        const bool usage = why.rfind("cannot read image", 0) != 0;
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        std::fputs(usage ? kUsage : "", stderr);
        return usage ? 2 : 1;
    }
    if (!o.af && !o.picture.empty() && !cam3a_demo::apply_picture(o.picture, &scene, &why)) {
        const bool usage = why.rfind("cannot read image", 0) != 0;
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        std::fputs(usage ? kUsage : "", stderr);
        return usage ? 2 : 1;
    }
    // The focus run's picture, in grey.
    cam3a_camera::af_lens::Image focus_image;
    if (o.af && !o.picture.empty() && !focus_picture(o.picture, &focus_image, &why)) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        return 1;
    }
    cam3a_demo::LightPlan light;
    if (!o.light.empty() && !cam3a_demo::parse_light(o.light, o.frames, &light, &why)) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Nothing is made that the run might not remove: its cleanup's descriptors are held first.
    if (!cam3a_output::cleanup_ready("cam3a_host")) return 1;
    // The tuning before anything runs: the demo's own is written to a scratch folder.
    Tuning tuning;
    if ((!o.tuning.empty() || kDemoTuning) && !find_tuning(o, &tuning)) return 1;
    if (!tuning_holds(o, tuning)) return 1;
    cam3a_demo::CsvOutput csv_output;
    bool csv_open = true;
    if (!o.csv.empty()) {
        const LibrariesHeld held(o);
        csv_open = csv_output.open(o.csv, run_inputs(o, tuning), &why);
    }
    if (!csv_open) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        return 1;
    }
    FILE* const csv = csv_output.file();

    int failures = load_libraries(o);
    // A focus run that ran every frame and missed its goal exits 1 with its CSV written.
    bool missed = false;
    if (o.af) {
        using cam3a_demo::AfOutcome;
        const AfOutcome af =
            o.af_scenario.any
                ? cam3a_demo::run_af_scenario(o.af_scenario, o.libDir + "/libcorvin" CAM3A_SONAME_SUFFIX,
                                              cam3a_demo::camera_folder(CAM3A_CAMERA_DIR), tuning.af_map,
                                              tuning.af_param, o.sharpest, o.frames, g_log.shows("af"), csv)
                : run_af(o, tuning, o.picture.empty() ? nullptr : &focus_image, csv);
        // A scene position outside the lens travel is a wrong option.
        if (af == AfOutcome::kBadOption) return 2;
        failures += af == AfOutcome::kFailed ? 1 : 0;
        missed = af == AfOutcome::kMissed;
    } else if (!o.light.empty()) {
        failures += run_awb(o, scene, light, tuning, csv);
    } else {
        failures += run_ae(o, scene, tuning, csv);
    }
    g_log.print_repeats(stdout);
    // The report is the run's output as much as the CSV: one that a failed write lost fails the run.
    if (!cam3a_output::check_reports("cam3a_host", false)) ++failures;
    // A run that failed to run leaves the user's file as it was; one that missed its goal ran
    // every frame, and its rows show how.
    if (failures) {
        csv_output.discard();
    } else if (!csv_output.commit(&why)) {
        cam3a_output::say("cam3a_host", "%s", why.c_str());
        ++failures;
    }
    // The tuning kept with the run's output; a failed run's goes with it.
    if (!failures) tuning.keep();
    return finish(failures || missed ? 1 : 0);
}

int main(int argc, char** argv) {
    // An exception that reaches here, memory that ran out included, has unwound the run: its
    // scratch tuning, temporary CSV and the tuning it was to keep are removed on the way.
    return cam3a_output::run_main("cam3a_host", 1, [&] { return host_main(argc, argv); });
}
