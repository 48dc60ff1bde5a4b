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
    static char out[65536];
    FILE* f = tmpfile();
    int saved, i;
    size_t got = 0;
    const char* last;
    fflush(stdout);
    saved = dup(1);
    if (f) dup2(fileno(f), 1);
    leave_out = left;
    watch_start();
    run_auto_exposure(tuning);
    leave_out = 0;
    log_watch = NULL;
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    if (f) {
        rewind(f);
        got = fread(out, 1, sizeof out - 1, f);
        fclose(f);
    }
    out[got] = '\0';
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

/* libtindle on a zeroed NVRAM block (the statistic configuration kept): the main call's answer. */
static void white_balance_zero_nvram(const char* tuning) {
    static awb_init_input_t init_in;
    static awb_output_t out;
    awb_gain_t post[3];
    awb_init_output_t init_out;
    awb_ext_func functions;
    awb_stat_info_t info;
    awb_input_t in;
    uint8_t* aao = calloc(GRID_H, AWB_ROW_BYTES);
    const uint32_t grey[3] = {600, 700, 560};
    char path[4096];
    FILE* f = fopen(join(path, sizeof path, tuning, "awb/camera.bin"), "rb");
    int32_t result = 0;
    if (!aao || !f || fread(&init_in, 1, offsetof(awb_init_input_t, awb_mode), f) == 0) {
        printf("contract: awb zeroed nvram: no camera blocks\n");
        if (f) fclose(f);
        free(aao);
        return;
    }
    fclose(f);
    memset(init_in.awb_nvram, 0, sizeof init_in.awb_nvram);
    init_in.awb_mode = 1;
    memset(&functions, 0, sizeof functions);
    functions.log = host_log_flag, functions.log2 = host_log, functions.logi = host_log_flag;
    init_out.output = &out;
    init_out.post_gain[0] = &post[0], init_out.post_gain[1] = &post[1], init_out.post_gain[2] = &post[2];
    log_watch = watch;
    awb_algo_create((int32_t)SENSOR);
    awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &functions, sizeof functions, NULL, 0);
    awb_algo_init((int32_t)SENSOR, &init_in, &init_out);
    awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, NULL, 0, NULL, 0);
    grey_statistic(aao, grey);
    memset(&info, 0, sizeof info);
    info.magic = 1, info.data = aao, info.row_bytes = AWB_ROW_BYTES, info.hdr_ratio = 100, info.mode_bits = 8;
    memset(&in, 0, sizeof in);
    in.stat = aao, in.stat_line_size = AWB_ROW_BYTES, in.streaming = 1, in.magic = 1, in.lv = 130;
    in.exposure_us = 33333, in.max_fps_x1000 = 30000;
    awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, NULL, 0);
    result = awb_algo_main((int32_t)SENSOR, &in, &out);
    log_watch = NULL;
    printf("contract: awb zeroed nvram: main result 0x%08x\n", (unsigned)result);
    awb_algo_destroy((int32_t)SENSOR);
    free(aao);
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
    white_balance_zero_nvram(argv[1]);
    auto_focus_modes(argv[1]);
    return 0;
}
