/* What docs/api.md says a host meets, seen by a host built from the installed package: the
 * consumer's own runs (main.c) with items left out, and the calls whose answers the document
 * gives. Each line "contract: NAME: ..." reports one observation; the install-tree test holds the
 * table of what the document says each should read.
 *
 *   contract TUNING
 *
 * TUNING as for the consumer (cam3a_host --keep-tuning TUNING). */
#define CONSUMER_NO_MAIN
#include "main.c"

#include <unistd.h>

static char watched[16][160];
static int watched_count;
static int warnings;

/* Every library line: the warnings and errors counted, each distinct one kept (up to 16). */
static void watch(const char* line) {
    char text[160];
    int i;
    if (strstr(line, "arning") == NULL && strstr(line, "rror") == NULL) return;
    ++warnings;
    snprintf(text, sizeof text, "%s", line);
    text[strcspn(text, "\n")] = '\0';
    for (i = 0; i < watched_count; ++i) {
        if (strcmp(watched[i], text) == 0) return;
    }
    if (watched_count < 16) strcpy(watched[watched_count++], text);
}

static void watch_start(void) {
    watched_count = 0;
    warnings = 0;
    log_watch = watch;
}

/* How many of the watched lines hold `text`. */
static int lines_with(const char* text) {
    int i, n = 0;
    for (i = 0; i < watched_count; ++i) n += strstr(watched[i], text) != NULL ? 1 : 0;
    return n;
}

/* Standard output caught around the calls of one part of the check. */
static struct {
    FILE* file;
    int saved;
    char text[65536];
} caught;

static void catch_stdout(void) {
    fflush(stdout);
    caught.saved = dup(1);
    caught.file = tmpfile();
    if (caught.file) dup2(fileno(caught.file), 1);
}

/* What was caught, in caught.text. */
static const char* caught_text(void) {
    size_t got = 0;
    fflush(stdout);
    dup2(caught.saved, 1);
    close(caught.saved);
    if (caught.file) {
        rewind(caught.file);
        got = fread(caught.text, 1, sizeof caught.text - 1, caught.file);
        fclose(caught.file);
    }
    caught.text[got] = '\0';
    return caught.text;
}

/* AE_EXT_CTRL_GET_EV_INFO on 10 ms at 1x (entry 4), with entry 5 marked not valid and an EV of
 * 1234 that must come back as it was. */
static void ev_info(uint32_t sensor, uint32_t in_size, const char* name) {
    static ae_exp_setting_info in, out;
    ae_algo_item iitem, oitem;
    ae_algo_item_group igroup, ogroup;
    ae_exp_entry* e = &in.entry[AE_EXP_IDX_NE].exp;
    int result;
    memset(&in, 0, sizeof in);
    memset(&out, 0, sizeof out);
    in.exp_cnt = 1;
    e->valid = 1, e->exp = 10000000, e->afe = 1024, e->isp = 4096, e->iris = 200, e->iso_base = 100;
    in.entry[AE_EXP_IDX_ME].exp.valid = 2;
    in.entry[AE_EXP_IDX_ME].exp.ev = 1234;
    iitem.type = 0, iitem.size = in_size, iitem.data = &in;
    oitem.type = 1, oitem.size = sizeof out, oitem.data = &out;
    igroup.count = 1, igroup.items = &iitem;
    ogroup.count = 1, ogroup.items = &oitem;
    result = ae_algo_ext(AE_EXT_CTRL_GET_EV_INFO, sensor, &igroup, sizeof igroup, &ogroup, sizeof ogroup);
    printf("contract: %s: result %d, ev %d, other entry ev %d\n", name, result, out.entry[AE_EXP_IDX_NE].exp.ev,
           out.entry[AE_EXP_IDX_ME].exp.ev);
}

static void auto_exposure_calls(void) {
    ext_func_common functions = {host_log, NULL, NULL, NULL};
    ae_algo_item fitem = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group fgroup = {1, &fitem};
    uint32_t platform = AE_PLATFORM_V7_0;
    ae_algo_item pitem = {0, sizeof platform, &platform};
    int32_t word = 0;
    ae_algo_item witem = {0, sizeof word, &word};
    ae_algo_item_group wgroup = {1, &witem};
    int result;
    const uint32_t other = SENSOR + 1; /* a sensor without a platform */
    ae_algo_ext(AE_EXT_CTRL_SET_FUNC, SENSOR, &fgroup, sizeof fgroup, NULL, 0);
    watch_start();
    ev_info(other, sizeof(ae_exp_setting_info), "ev info before the platform");
    ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, SENSOR, &pitem, sizeof pitem, NULL, 0);
    ev_info(SENSOR, sizeof(ae_exp_setting_info), "ev info");
    watch_start();
    ev_info(SENSOR, 1000, "ev info of a short item");
    printf("contract: ev info of a short item: %d error lines\n", lines_with("rror"));
    watch_start();
    result = ae_algo_ctrl(3, SENSOR, &wgroup, sizeof wgroup, NULL, 0);
    printf("contract: unknown control: result %d, line \"%s\"\n", result, watched_count ? watched[0] : "");
    watch_start();
    result = ae_algo_ext(8, SENSOR, &wgroup, sizeof wgroup, &wgroup, sizeof wgroup);
    printf("contract: unknown query: result %d, line \"%s\"\n", result, watched_count ? watched[0] : "");
    log_watch = NULL;
    ae_algo_reset(SENSOR);
}

/* The consumer's exposure run with `left` items left out: how many warning and error lines came,
 * the distinct ones by their function tag, and its 16th frame's line. */
static void auto_exposure_run(const char* tuning, unsigned left, const char* name) {
    const char* out;
    const char* last;
    int i;
    catch_stdout();
    leave_out = left;
    watch_start();
    run_auto_exposure(tuning);
    leave_out = 0;
    log_watch = NULL;
    out = caught_text();
    last = strstr(out, "AE frame 16:");
    printf("contract: %s: %d lines:", name, warnings);
    for (i = 0; i < watched_count; ++i) {
        const char* end = strchr(watched[i], ']');
        printf(" %.*s", end ? (int)(end - watched[i] + 1) : 24, watched[i]);
    }
    printf(" | %.*s\n", last ? (int)strcspn(last, "\n") : 4, last ? last : "none");
}

/* AF_SET_MODE with each number, then one frame: the mode the frame reports. */
static void auto_focus_modes(const char* tuning) {
    static const uint32_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    size_t m;
    focus_open(tuning, 300);
    printf("contract: af modes:");
    for (m = 0; m < sizeof modes / sizeof modes[0]; ++m) {
        af_AfInfoSummary summary;
        focus_mode(modes[m]);
        focus_frame(300);
        memset(&summary, 0, sizeof summary);
        af_Process(SENSOR, AF_GET_AF_INFO, (af_ProcessParam*)&summary, sizeof summary);
        printf(" %u:%d", modes[m], summary.af_mode);
    }
    printf("\n");
    af_Finalize(SENSOR, NULL, 0, NULL, NULL);
}

/* What the trigger after the first frame starts in AF mode `mode` (1 single AF, 8 a full scan in
 * steps of 16 DAC) on a lens that reaches each command by the next frame and reports its position
 * `off` codes from where it is, with the not-ready word raised in the `held` frames from the one
 * the lens arrives in (0: never raised): the frame the library reported done and idle, or that it
 * did not within `frames`, and where the lens is then. */
static void auto_focus_reported(const char* tuning, uint32_t mode, int32_t off, int held, int frames,
                                const char* name) {
    int32_t lens = 300;
    int frame, done_at = 0, raised = 0;
    const af_HandleOutput* out = NULL;
    focus_open(tuning, lens);
    focus_mode(mode);
    focus.in.full_scan_step = 16; /* the scan's step, as a host that knows its lens sends it */
    for (frame = 1; frame <= frames; ++frame) {
        focus.in.focus_not_ready = raised > 0 ? 1 : 0;
        raised -= raised > 0 ? 1 : 0;
        out = focus_frame_as(lens, lens + off);
        if (frame == 1) af_Process(SENSOR, AF_TRIGGER, NULL, 0);
        if (out->focus_pos >= 0 && out->focus_pos <= 1023) {
            if (out->focus_pos != lens) raised = held;
            lens = out->focus_pos;
        }
        if (frame > 1 && out->is_search_done && !out->is_af_search) {
            done_at = frame;
            break;
        }
    }
    if (done_at) {
        printf("contract: %s: done at frame %d, the lens at %d\n", name, done_at, lens);
    } else {
        printf("contract: %s: not done in %d frames, searching %d, the lens at %d\n", name, frames,
               out ? out->is_af_search : -1, lens);
    }
    af_Finalize(SENSOR, NULL, 0, NULL, NULL);
}

/* One temperature calibration (AF mode 10, then the trigger after the first frame) lasting
 * `seconds` ("vendor.debug.af.LTC.CaliTime"), the frames 30 a second from the camera's start
 * (time stamps, input words 112 and 116), on a lens that acts on each command `lag` frames late
 * (0: it is there by the next frame) and moves at most `speed` DAC a frame, reported `off` codes
 * from where it is, the not-ready word raised on the frames it is still on its way to the last
 * command when `ready` (never otherwise). The frame the run ended (word 120 back at 0 once it had
 * risen), 0 when it did not within `frames`; *moves the frames of the last 30 in which the lens
 * moved, *searching word 120 at the last frame, *lens where the lens is. */
static int calibration_run(const char* tuning, const char* seconds, int32_t off, int lag, int32_t speed, int ready,
                           int frames, int* moves, int* searching, int32_t* lens) {
    int32_t sent[4], at = 300;
    int frame, k, rose = 0, ended = 0;
    const af_HandleOutput* out = NULL;
    setenv("vendor.debug.af.LTC.CaliTime", seconds, 1);
    focus_open(tuning, at);
    focus_mode(10);
    for (k = 0; k < 4; ++k) sent[k] = at;
    *moves = 0;
    for (frame = 1; frame <= frames; ++frame) {
        const long us = (long)(frame - 1) * 1000000L / 30;
        int32_t step;
        focus.in.ts_sec = (int32_t)(us / 1000000L), focus.in.ts_usec = (int32_t)(us % 1000000L);
        focus.in.focus_not_ready = ready && at != sent[0] ? 1 : 0;
        out = focus_frame_as(at, at + off);
        if (frame == 1) af_Process(SENSOR, AF_TRIGGER, NULL, 0);
        if (out->focus_pos >= 0 && out->focus_pos <= 1023) sent[0] = out->focus_pos;
        rose |= out->is_af_search != 0;
        if (rose && !ended && !out->is_af_search) ended = frame;
        /* The lens heads for the command of `lag` frames before. */
        step = sent[lag] - at;
        step = step > speed ? speed : step < -speed ? -speed : step;
        at += step;
        *moves += step != 0 && frame > frames - 30 ? 1 : 0;
        for (k = 3; k > 0; --k) sent[k] = sent[k - 1];
    }
    *searching = out ? out->is_af_search : -1;
    *lens = at;
    af_Finalize(SENSOR, NULL, 0, NULL, NULL);
    unsetenv("vendor.debug.af.LTC.CaliTime");
    return ended;
}

/* One calibration of 1 s on a lens `lag` frames late at `speed` DAC a frame, as calibration_run. */
static void auto_focus_calibration(const char* tuning, int32_t off, int lag, int32_t speed, int ready,
                                   const char* name) {
    int moves = 0, searching = 0;
    int32_t lens = 0;
    const int ended = calibration_run(tuning, "1", off, lag, speed, ready, 300, &moves, &searching, &lens);
    if (ended) {
        printf("contract: %s: ended at frame %d, the lens at %d\n", name, ended, lens);
    } else {
        printf("contract: %s: not ended in 300 frames, searching %d, the lens moved in %d of the last 30 frames\n",
               name, searching, moves);
    }
}

/* The same calibration over lenses one frame late at 20, 60 and 1023 DAC a frame and durations of
 * 1, 2 and 3 s: how many of the 9 runs ended, and in how many the lens moved in every one of the
 * last 30 frames. */
static void auto_focus_calibrations(const char* tuning, int32_t off, int ready, const char* name) {
    static const int32_t speeds[] = {20, 60, 1023};
    static const char* const seconds[] = {"1", "2", "3"};
    int s, d, ended = 0, restless = 0;
    for (s = 0; s < 3; ++s) {
        for (d = 0; d < 3; ++d) {
            int moves = 0, searching = 0;
            int32_t lens = 0;
            if (calibration_run(tuning, seconds[d], off, 1, speeds[s], ready, 300, &moves, &searching, &lens)) ++ended;
            restless += moves == 30 ? 1 : 0;
        }
    }
    printf("contract: %s: ended in %d of 9 runs, the lens moving on each of the last 30 frames in %d\n", name, ended,
           restless);
}

/* Continuous AF (mode 2) from the first frame on the still scene, the lens from 300 and at each
 * command by the next frame, every frame with its statistics: whether a search ran within
 * `frames`, and where the lens ends. */
static void auto_focus_continuous(const char* tuning, int frames, const char* name) {
    int32_t lens = 300;
    int frame, searched = 0;
    focus_open(tuning, lens);
    focus_mode(2);
    for (frame = 1; frame <= frames; ++frame) {
        const af_HandleOutput* out = focus_frame(lens);
        searched += out->is_af_search ? 1 : 0;
        if (out->focus_pos >= 0 && out->focus_pos <= 1023) lens = out->focus_pos;
    }
    printf("contract: %s: %s in %d frames, the lens at %d\n", name, searched ? "searched" : "no search", frames, lens);
    af_Finalize(SENSOR, NULL, 0, NULL, NULL);
}

/* The last library line that holds `text` (up to 160 characters, without its line end). */
static char awb_line[160];
static const char* awb_line_text;
static void watch_awb(const char* line) {
    if (strstr(line, awb_line_text) == NULL) return;
    snprintf(awb_line, sizeof awb_line, "%s", line);
    awb_line[strcspn(awb_line, "\n")] = '\0';
}

/* libtindle started on the camera's head, as the consumer starts it, after `change` (may be
 * NULL) changed the head; 0 when the camera's blocks are not in the tuning. */
static int white_balance_open(const char* tuning, void (*change)(void)) {
    if (!awb_camera_head(tuning)) return 0;
    if (change) change();
    return awb_start() == AWB_OK;
}

static void zero_nvram(void) { memset(wb.init_in.awb_nvram, 0, sizeof wb.init_in.awb_nvram); }

/* libtindle on a zeroed NVRAM block (the statistic configuration kept): the main call's answer. */
static void white_balance_zero_nvram(const char* tuning) {
    uint8_t* aao = calloc(GRID_H, AWB_ROW_BYTES);
    const uint32_t grey[3] = {600, 700, 560};
    int32_t result = 0;
    log_watch = watch;
    if (!aao || !white_balance_open(tuning, zero_nvram)) {
        printf("contract: awb zeroed nvram: no camera blocks\n");
    } else {
        grey_statistic(aao, grey, full_window);
        result = awb_frame(aao, 1);
        printf("contract: awb zeroed nvram: main result 0x%08x\n", (unsigned)result);
    }
    log_watch = NULL;
    awb_algo_destroy((int32_t)SENSOR);
    free(aao);
}

/* The key command's words: the reload word before a set was loaded and after, the set of the
 * key, a sensor id the map does not hold. Each: the answer, the output, and the library's
 * load line or the accessor's line. */
static void white_balance_key(const char* tuning) {
    static const struct {
        const char* name;
        int32_t sensor_id, reload;
    } loads[] = {{"reload before a set", 1, 1}, {"key", 1, 0}, {"reload", 1, 1}, {"key not held", 7, 0}};
    size_t i;
    if (!white_balance_open(tuning, NULL)) {
        printf("contract: awb key: no camera blocks\n");
        awb_algo_destroy((int32_t)SENSOR);
        return;
    }
    awb_line_text = "[awb_load_db_data]";
    log_watch = watch_awb;
    for (i = 0; i < sizeof loads / sizeof loads[0]; ++i) {
        int32_t loaded[3];
        int32_t result;
        const char* accessor;
        awb_line[0] = '\0';
        catch_stdout();
        result = awb_key_load(loads[i].sensor_id, loads[i].reload, loaded);
        accessor = caught_text();
        printf("contract: awb %s: result 0x%08x, loaded %d %d %d, line \"%s\", accessor \"%.*s\"\n", loads[i].name,
               (unsigned)result, loaded[0], loaded[1], loaded[2], awb_line, (int)strcspn(accessor, "\n"), accessor);
    }
    log_watch = NULL;
    awb_algo_destroy((int32_t)SENSOR);
}

/* The calibration gains at the NVRAM block's head: each frame's awb_info.raw_pregain. */
static int32_t gain_set;
static int32_t high_unit[3];
static void calibrate(void) {
    static const int32_t golden[3] = {512, 512, 512};
    memcpy(wb.init_in.awb_nvram, high_unit, sizeof high_unit);
    memcpy(wb.init_in.awb_nvram + sizeof high_unit, golden, sizeof golden);
    wb.init_in.otp_word0 = gain_set;
}

static void white_balance_pregain(const char* tuning, const char* name, const int32_t unit[3], int32_t set) {
    uint8_t* aao = calloc(GRID_H, AWB_ROW_BYTES);
    int32_t loaded[3];
    const awb_gain_t* p = &wb.out.awb_info.raw_pregain;
    memcpy(high_unit, unit, sizeof high_unit);
    gain_set = set;
    if (!aao || !white_balance_open(tuning, calibrate) || awb_key_load(1, 0, loaded) != AWB_OK) {
        printf("contract: %s: no set-up\n", name);
    } else {
        grey_statistic(aao, grey_d65, full_window);
        awb_frame(aao, 1);
        printf("contract: %s: raw pregain %d %d %d\n", name, p->r, p->g, p->b);
    }
    awb_algo_destroy((int32_t)SENSOR);
    free(aao);
}

/* The gains of the last of the consumer's frames on its grey card with the pixel counts `count`
 * (the sums to match) and, when `r_sum_of` is not 0, the R sums of that count instead; all 0 when
 * the library could not be set up. */
static awb_gain_t white_balance_counts(const char* tuning, const uint32_t count[3], uint32_t r_sum_of) {
    uint8_t* aao = calloc(GRID_H, AWB_ROW_BYTES);
    int32_t loaded[3];
    awb_gain_t gains;
    memset(&gains, 0, sizeof gains);
    if (aao && white_balance_open(tuning, NULL) && awb_key_load(1, 0, loaded) == AWB_OK) {
        uint32_t i;
        int frame;
        grey_statistic(aao, grey_d65, count);
        for (i = 0; r_sum_of && i < GRID_W * GRID_H; ++i) put32(aao + 32u * i + 12, grey_d65[0] * r_sum_of);
        for (frame = 1; frame <= AWB_FRAMES; ++frame) awb_frame(aao, frame);
        gains = wb.out.pv_awb_gain;
    }
    awb_algo_destroy((int32_t)SENSOR);
    free(aao);
    return gains;
}

static int same_gains(const awb_gain_t* a, const awb_gain_t* b) { return a->r == b->r && a->g == b->g && a->b == b->b; }

static void white_balance_calls(const char* tuning) {
    static const int32_t none[3] = {0, 0, 0}, unit[3] = {520, 512, 500};
    static const uint32_t sixteen[3] = {16, 16, 16};
    awb_gain_t full, counts16, half_r;
    white_balance_zero_nvram(tuning);
    white_balance_key(tuning);
    white_balance_pregain(tuning, "awb calibration gains 0", none, 1);
    white_balance_pregain(tuning, "awb calibration gains 520 512 500 over 512, gain set 1", unit, 1);
    white_balance_pregain(tuning, "awb calibration gains 520 512 500 over 512, gain set 0", unit, 0);
    full = white_balance_counts(tuning, full_window, 0);
    counts16 = white_balance_counts(tuning, sixteen, 0);
    half_r = white_balance_counts(tuning, full_window, 32);
    printf("contract: awb counts 64: gains R %d G %d B %d, counts 16, sums to match: %s, R sums of 32: %s\n",
           full.r, full.g, full.b, same_gains(&full, &counts16) ? "the same gains" : "other gains",
           same_gains(&full, &half_r) ? "the same gains" : "other gains");
}

int main(int argc, char** argv) {
    (void)run_white_balance, (void)run_auto_focus; /* the consumer's own runs, not checked here */
    if (argc != 2) {
        fprintf(stderr, "usage: contract TUNING\n");
        return 2;
    }
    setenv("ZOV_INSTALL_SLASH", argv[1], 1);
    auto_exposure_calls();
    auto_exposure_run(argv[1], 0, "ae every item");
    auto_exposure_run(argv[1], LEAVE_COLOR, "ae without the colour item");
    auto_exposure_run(argv[1], LEAVE_HIST_COUNTS, "ae without the histogram counts");
    auto_exposure_run(argv[1], LEAVE_STAT_EXP, "ae without the statistics exposure");
    auto_exposure_run(argv[1], LEAVE_STATE, "ae without the state item");
    white_balance_calls(argv[1]);
    auto_focus_modes(argv[1]);
    auto_focus_reported(argv[1], 1, 0, 0, 60, "af single, the lens reported where it is");
    auto_focus_reported(argv[1], 1, 1, 0, 200, "af single, the lens reported one code off");
    auto_focus_reported(argv[1], 8, 0, 0, 600, "af full scan, the lens reported where it is");
    auto_focus_reported(argv[1], 8, 1, 0, 600, "af full scan, the lens reported one code off");
    auto_focus_reported(argv[1], 8, 0, 1, 600, "af full scan, not ready in the frame of arrival");
    auto_focus_reported(argv[1], 8, 0, 2, 600, "af full scan, not ready two frames from arrival");
    auto_focus_calibration(argv[1], 0, 0, 1023, 1, "af calibration, the lens reported where it is");
    auto_focus_calibration(argv[1], 1, 0, 1023, 1, "af calibration, the lens reported one code off");
    auto_focus_calibration(argv[1], 0, 1, 60, 1, "af calibration, a frame late, not ready while on its way");
    auto_focus_calibration(argv[1], 0, 1, 60, 0, "af calibration, a frame late, never not ready");
    auto_focus_calibrations(argv[1], 0, 1, "af calibrations, a frame late, not ready while on its way");
    auto_focus_calibrations(argv[1], 1, 1, "af calibrations, a frame late, reported one code off");
    auto_focus_calibrations(argv[1], 0, 0, "af calibrations, a frame late, never not ready");
    auto_focus_continuous(argv[1], 200, "af continuous, statistics from the first frame");
    return 0;
}
