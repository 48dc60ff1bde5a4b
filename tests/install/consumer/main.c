/* A minimal camera host in C: it links the installed libraries (CMake's find_package(camera3a) or
 * pkg-config), prints their versions and runs each of the three algorithms for a few frames on a
 * simulated camera, as the README's "Integrating" section describes.
 *
 *   consumer [TUNING]
 *
 * TUNING is a tuning folder as `cam3a_host --keep-tuning TUNING` writes it: the auto-exposure
 * databases (ParameterDB.db, ae/ParameterDB_ae.db), the white-balance ones under TUNING as an
 * install root (DataSet/Vaultrix/db/...) and the auto-focus ones in af/. The host names each
 * database to the library that reads it, so a normal run prints nothing of the libraries. Without
 * TUNING only the auto exposure runs, on its built-in tuning; the database accessor then says on
 * standard output that it found no database in the default place.
 *
 * What the host checks is what the libraries' contract lets it check: the auto-exposure calls
 * return no status, so it looks at the exposure the library wrote into the output record; the
 * white-balance calls return AWB_OK or an error code; the auto-focus calls return nothing, so it
 * looks at the output record of each frame. */
#define _POSIX_C_SOURCE 200809L

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The installed headers by name alone: the package puts their folder on the include path. */
#include <ae_init_items.h>
#include <ae_report_types.h>
#include <ae_stat_layout.h>
#include <af_frame_items.h>
#include <af_hw_items.h>
#include <af_init_items.h>
#include <corvin.h>
#include <merrow.h>
#include <sallow.h>
#include <tindle.h>

#define SENSOR 0u
#define AE_FRAMES 16
#define DELAY 2 /* frames from a decided exposure to the first frame it exposes */
#define GRID_W 120u
#define GRID_H 90u

/* What contract.c (the check of docs/api.md's statements) changes in the runs below: the items
 * it leaves out, and a watcher that sees every library line. A plain host needs neither. */
enum { LEAVE_STATE = 1, LEAVE_STAT_EXP = 2, LEAVE_COLOR = 4, LEAVE_HIST_COUNTS = 8 };
static unsigned leave_out = 0;
static void (*log_watch)(const char* line) = NULL;

/* The libraries' log lines: a product host writes them to its log. This one keeps a normal run
 * quiet and shows only the lines that report an error, on standard error. */
static int host_log(const char* format, ...) {
    char line[1024];
    va_list args;
    int n;
    va_start(args, format);
    n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (log_watch) log_watch(line);
    if (strstr(line, "rror") != NULL && !log_watch) fprintf(stderr, "library: %s", line);
    return n;
}

static int host_log_flag(int enable, const char* format, ...) {
    char line[1024];
    va_list args;
    if (!enable) return 0;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return host_log("%s", line);
}

static void put32(uint8_t* at, uint32_t v) { memcpy(at, &v, sizeof v); }

static const char* join(char* out, size_t size, const char* folder, const char* name) {
    snprintf(out, size, "%s/%s", folder, name);
    return out;
}

/* ---- Auto exposure ---- */

/* The sensor: a grey scene whose blocks read `scene` x exposure (ms) x gain, 12-bit. */
static void expose(uint8_t* stat, double scene, const ae_exp_entry* e) {
    uint8_t* aao = stat + AE_STAT_AAO_OFFSET;
    double y = scene * (double)e->exp / 1e6 * (e->afe / 1024.0) * ((e->isp ? e->isp : 4096) / 4096.0);
    uint32_t v = y >= 4095.0 ? 4095u : (uint32_t)y;
    uint32_t i;
    for (i = 0; i < GRID_W * GRID_H; ++i) {
        put32(aao + AE_AAO_PLANE_R + 4 * i, v);
        put32(aao + AE_AAO_PLANE_G + 4 * i, v);
        put32(aao + AE_AAO_PLANE_B + 4 * i, v);
        put32(aao + AE_AAO_PLANE_Y + 4 * i, v);
        put32(aao + AE_AAO_PLANE_L + 4 * i, v / 16);
    }
}

/* The exposure the sensor runs before the library has decided any (10 ms at 1x, as the previous
 * session left it), with the EV index the library gives it: init item 1. Returns 0 when the
 * library computed no EV (the query returns 1 also then). */
static int starting_exposure(const ae_device_info* device, ae_init_exp_info* start) {
    ae_exp_setting_info in, out;
    ae_algo_item iitem, oitem;
    ae_algo_item_group igroup, ogroup;
    ae_exp_entry* e = &in.entry[AE_EXP_IDX_NE].exp;
    memset(&in, 0, sizeof in);
    memset(&out, 0, sizeof out);
    in.exp_cnt = 1;
    e->valid = 1;
    e->exp = 10000000; /* ns */
    e->afe = 1024;
    e->isp = 4096;
    e->iris = device->fno;
    e->iso_base = device->iso_base;
    iitem.type = 0, iitem.size = sizeof in, iitem.data = &in;
    oitem.type = 1, oitem.size = sizeof out, oitem.data = &out;
    igroup.count = 1, igroup.items = &iitem;
    ogroup.count = 1, ogroup.items = &oitem;
    ae_algo_ext(AE_EXT_CTRL_GET_EV_INFO, SENSOR, &igroup, sizeof igroup, &ogroup, sizeof ogroup);
    memset(start, 0, sizeof *start);
    start->ev_ext = out.entry[AE_EXP_IDX_NE].exp.ev;
    start->exp = out;
    return start->ev_ext != 0;
}

static int run_auto_exposure(const char* tuning) {
    static ae_exp_setting_info decided[AE_FRAMES + 1];
    static ae_device_info device;
    static uint32_t gains[3] = {2, 1024, 16384}; /* count, then the sensor's AFE gains */
    static void* device_ptrs[2];
    /* VSYNC item 1 (state 1: preview; cycle 1) and item 3 (the exposure these statistics were
     * taken at), item 4 (the statistics window, then the zoom window). */
    static int32_t vsync_state[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
    static struct {
        int32_t ev_comp, ev_idx;
        ae_exp_setting_info exp;
    } stat_exp;
    static int32_t window[8] = {0, GRID_W - 1, 0, GRID_H - 1, 0, 0, 4000, 3000};
    /* VSYNC item 14, the colour information: the white balance's gains R, G, B (512 = 1x), the
     * colour temperature and the colour matrix (identity, 512 = 1). */
    static int32_t color[13] = {1024, 512, 800, 5000, 512, 0, 0, 0, 512, 0, 0, 0, 512};
    static ae_init_exp_info start;
    char map[4096], param[4096];
    uint8_t* stat = calloc(1, AE_STAT_BUFFER_SIZE);
    ext_func_common functions = {host_log, NULL, NULL, NULL};
    ae_algo_item fitem = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group fgroup = {1, &fitem};
    uint32_t platform = AE_PLATFORM_V7_0;
    ae_algo_item pitem = {0, sizeof platform, &platform};
    ae_init_stat_info grid = {1, GRID_W, GRID_H};
    ae_scenario_key key;
    ae_exp_entry applied;
    int frame, i, failures = 0;
    if (!stat) return 1;
    device.fno = 200, device.min_gain = 1024, device.max_gain = 16384, device.iso_base = 100;
    device.min_iso = 100, device.gain_step = 64, device.exp_unit = 10000, device.min_exp_us = 10;
    device.dcg = 1024;
    device_ptrs[0] = &device, device_ptrs[1] = gains;
    memset(&key, 0, sizeof key);
    key.sensor = key.app = key.action = key.flash = key.project = key.feature = key.sensor_feature = 1;
    key.custom_feature = key.custom = key.sensor_mode = key.fps = key.camera_module = key.custom_feature2 = 1;
    /* The tuning's databases; null: the default place, and without a database there the
     * built-in tuning. */
    key.map_path = tuning ? join(map, sizeof map, tuning, "ParameterDB.db") : NULL;
    key.param_path = tuning ? join(param, sizeof param, tuning, "ae/ParameterDB_ae.db") : NULL;
    /* 1. callbacks, 2. platform, 3. the starting exposure and the init. */
    ae_algo_ext(AE_EXT_CTRL_SET_FUNC, SENSOR, &fgroup, sizeof fgroup, NULL, 0);
    ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, SENSOR, &pitem, sizeof pitem, NULL, 0);
    if (!starting_exposure(&device, &start)) {
        fprintf(stderr, "AE: the library gave no EV index for the starting exposure\n");
        free(stat);
        return 1;
    }
    {
        ae_algo_item items[3];
        ae_algo_item_group group;
        items[0].type = AE_INIT_ITEM_STAT, items[0].size = sizeof grid, items[0].data = &grid;
        items[1].type = AE_INIT_ITEM_EXP, items[1].size = sizeof start, items[1].data = &start;
        items[2].type = AE_INIT_ITEM_KEY, items[2].size = sizeof key, items[2].data = &key;
        group.count = 3, group.items = items;
        ae_algo_init(SENSOR, &group, sizeof group);
    }
    {
        /* 4. The scenario: preview, 50 Hz mains, 30 fps, and the sensor's device record and gain
         * table (both stay the host's). */
        int32_t modes[8] = {0, 0, 0, 0, 0, 50, 4000, 3000};
        int32_t rates[4] = {0, 30, 0, 0};
        ae_algo_item on[3];
        ae_algo_item_group change;
        on[0].type = 0, on[0].size = sizeof modes, on[0].data = modes;
        on[1].type = 1, on[1].size = sizeof rates, on[1].data = rates;
        on[2].type = 2, on[2].size = sizeof device_ptrs, on[2].data = device_ptrs;
        change.count = 3, change.items = on;
        ae_algo_ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, SENSOR, &change, sizeof change, NULL, 0);
    }
    /* The statistics grid and every histogram's pixel count. */
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = (uint8_t)GRID_W;
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = (uint8_t)GRID_H;
    if (!(leave_out & LEAVE_HIST_COUNTS)) {
        for (i = 0; i < (int)AE_HIST_COUNT; ++i) put32(stat + AE_STAT_HIST_OFFSET + AE_HIST_COUNTS + 4 * i, GRID_W * GRID_H);
    }
    /* Until the library's first exposure reaches the sensor, it runs the starting one. */
    applied = start.exp.entry[AE_EXP_IDX_NE].exp;
    stat_exp.ev_comp = start.ev_comp;
    stat_exp.ev_idx = start.ev_ext;
    stat_exp.exp = start.exp;
    printf("AE: the sensor starts at %.3f ms, gain 1.00 (EV index %d)\n", applied.exp / 1e6, start.ev_ext);
    for (frame = 1; frame <= AE_FRAMES; ++frame) {
        int32_t req[2];
        ae_algo_item vsync[5];
        ae_algo_item_group vgroup;
        uint32_t ids[2] = {SENSOR, SENSOR};
        ae_stat_desc desc;
        ae_algo_item in[2], out[1];
        ae_algo_item_group in_group, out_group;
        ae_info_record info;
        ae_algo_item info_item;
        ae_algo_item_group info_group;
        const ae_exp_entry* next;
        /* The exposure decided DELAY frames ago exposes this frame. */
        if (frame > DELAY) {
            applied = decided[frame - DELAY].entry[AE_EXP_IDX_NE].exp;
            stat_exp.ev_idx = applied.ev;
            stat_exp.exp = decided[frame - DELAY];
        }
        /* 1. VSYNC: the frame the decision is for, the frame of these statistics and the exposure
         * they were taken at. */
        req[0] = frame + DELAY, req[1] = frame;
        vsync[0].type = 0, vsync[0].size = sizeof req, vsync[0].data = req;
        vsync[1].type = 1, vsync[1].size = sizeof vsync_state, vsync[1].data = vsync_state;
        vsync[2].type = 3, vsync[2].size = sizeof stat_exp, vsync[2].data = &stat_exp;
        vsync[3].type = 4, vsync[3].size = sizeof window, vsync[3].data = window;
        vsync[4].type = 14, vsync[4].size = sizeof color, vsync[4].data = color;
        vgroup.count = 5, vgroup.items = vsync;
        if (leave_out) {
            /* (contract.c: these items left out) */
            int k, n = 0;
            for (k = 0; k < 5; ++k) {
                const unsigned t = vsync[k].type;
                if ((t == 1 && (leave_out & LEAVE_STATE)) || (t == 3 && (leave_out & LEAVE_STAT_EXP)) ||
                    (t == 14 && (leave_out & LEAVE_COLOR))) {
                    continue;
                }
                vsync[n++] = vsync[k];
            }
            vgroup.count = (uint32_t)n;
        }
        ae_algo_ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, SENSOR, &vgroup, sizeof vgroup, NULL, 0);
        /* 2. The main call with the frame's statistics; the decided exposure comes back. */
        expose(stat, 100.0, &applied);
        memset(&desc, 0, sizeof desc);
        desc.size = AE_STAT_BUFFER_SIZE;
        desc.data = stat;
        in[0].type = 0, in[0].size = sizeof ids, in[0].data = ids;
        in[1].type = 1, in[1].size = sizeof desc, in[1].data = &desc;
        out[0].type = 2, out[0].size = sizeof decided[frame], out[0].data = &decided[frame];
        in_group.count = 2, in_group.items = in;
        out_group.count = 1, out_group.items = out;
        ae_algo_main(SENSOR, &in_group, sizeof in_group, &out_group, sizeof out_group);
        /* A refused frame leaves the output record as the host left it (zero here). */
        next = &decided[frame].entry[AE_EXP_IDX_NE].exp;
        if (!next->valid || next->exp == 0 || next->afe == 0) {
            fprintf(stderr, "AE frame %d: no exposure decided\n", frame);
            ++failures;
            break;
        }
        /* 3. What the library measured. */
        memset(&info, 0, sizeof info);
        info_item.type = 1, info_item.size = sizeof info, info_item.data = &info;
        info_group.count = 1, info_group.items = &info_item;
        ae_algo_ctrl(AE_ALGO_CTRL_GET_AE_INFO, SENSOR, NULL, 0, &info_group, sizeof info_group);
        printf("AE frame %2d: exposed %.3f ms, metered %d of target %d, decided %.3f ms gain %.2f, LV %.1f\n", frame,
               applied.exp / 1e6, info.cwv, info.cwr, next->exp / 1e6, next->afe / 1024.0 * (next->isp / 4096.0),
               info.lv / 10.0);
    }
    ae_algo_reset(SENSOR);
    free(stat);
    return failures;
}

/* ---- Auto white balance ---- */

#define AWB_FRAMES 12
#define AWB_ROW_BYTES (GRID_W * 32u)

/* The scenario key the tuning's map database answers with its parameter set: every key id 1,
 * `update` 1 (the set-up derived again from the loaded set), `reload` (the seventh id) 0. */
typedef struct awb_key {
    int8_t update;
    int32_t ids[12];
} awb_key;

/* The default platform's AAO statistic of a grey card filling the frame: every block the same
 * black-subtracted averages with the pixel counts `count` (64 each: every pixel of a 16 x 16
 * window summed) and the sums to match, no light-source code from the ISP. */
static void grey_statistic(uint8_t* aao, const uint32_t rgb[3], const uint32_t count[3]) {
    uint32_t i, c;
    memset(aao, 0, AWB_ROW_BYTES * GRID_H);
    for (i = 0; i < GRID_W * GRID_H; ++i) {
        uint8_t* block = aao + 32u * i;
        for (c = 0; c < 3; ++c) {
            put32(block + 4 * c, (rgb[c] & 0x3FFFFu) | (count[c] & 0x3FFu) << 22);
            put32(block + 12 + 4 * c, (rgb[c] * count[c]) & 0xFFFFFFFu);
        }
        put32(block + 20, ((rgb[2] * count[2]) & 0xFFFFFFFu) | 15u << 28);
    }
}

/* The simulated colour camera (tools/camera/awb_color.h) sees an 18 % grey card under D65 as
 * these black-subtracted averages: the inverse of the gains its calibration measured for D65 (602,
 * 512, 638 in Q9), green at 700 of 3,839. */
static const uint32_t grey_d65[3] = {700u * 512u / 602u, 700u, 700u * 512u / 638u};
static const uint32_t full_window[3] = {64u, 64u, 64u};

/* The white balance's records, kept from call to call: the init input and the output and gains
 * the init names. */
static struct {
    awb_init_input_t init_in;
    awb_output_t out;
    awb_gain_t post[3];
} wb;

/* The camera's NVRAM blocks and statistic configuration: the head of the init input, as the
 * camera module's calibration data and the ISP give them (the demo writes its camera's into the
 * tuning folder), with automatic white balance. 0 when it cannot be read. */
static int awb_camera_head(const char* tuning) {
    char path[4096];
    const size_t head = offsetof(awb_init_input_t, awb_mode);
    FILE* f = fopen(join(path, sizeof path, tuning, "awb/camera.bin"), "rb");
    const size_t got = f ? fread(&wb.init_in, 1, head, f) : 0;
    if (f) fclose(f);
    if (got != head) {
        fprintf(stderr, "AWB: cannot read the camera's blocks %s\n", path);
        return 0;
    }
    wb.init_in.awb_mode = 1; /* automatic */
    return 1;
}

/* create, callbacks, init (on wb.init_in; the databases found under the install root that
 * ZOV_INSTALL_SLASH names), working buffers: AWB_OK when each took its call. */
static int32_t awb_start(void) {
    awb_ext_func functions;
    awb_init_output_t init_out;
    int32_t result;
    memset(&functions, 0, sizeof functions);
    functions.log = host_log_flag, functions.log2 = host_log, functions.logi = host_log_flag;
    memset(&wb.out, 0, sizeof wb.out);
    memset(wb.post, 0, sizeof wb.post);
    init_out.output = &wb.out;
    init_out.post_gain[0] = &wb.post[0], init_out.post_gain[1] = &wb.post[1], init_out.post_gain[2] = &wb.post[2];
    result = awb_algo_create((int32_t)SENSOR);
    if (result == AWB_OK) {
        result = awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &functions, sizeof functions,
                               NULL, 0);
    }
    if (result == AWB_OK) result = awb_algo_init((int32_t)SENSOR, &wb.init_in, &init_out);
    if (result == AWB_OK) result = awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, NULL, 0, NULL, 0);
    return result;
}

/* The tuning by scenario key, with the sensor key id `sensor_id` and the reload word `reload`
 * (the database's parameter set replaces the NVRAM blocks' tuning). `loaded` gets the output: 1
 * when a set was applied, the set's id before and after. */
static int32_t awb_key_load(int32_t sensor_id, int32_t reload, int32_t loaded[3]) {
    awb_key key;
    int i;
    memset(&key, 0, sizeof key);
    key.update = 1;
    for (i = 0; i < 12; ++i) key.ids[i] = 1;
    key.ids[1] = sensor_id;
    key.ids[6] = reload;
    loaded[0] = loaded[1] = loaded[2] = 0;
    return awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, loaded,
                         3 * sizeof(int32_t));
}

/* One streaming frame on the statistic `aao` at daylight (LV 13.0): its statistic, then the main
 * call, which writes wb.out. */
static int32_t awb_frame(uint8_t* aao, int frame) {
    awb_stat_info_t info;
    awb_input_t in;
    int32_t result;
    memset(&info, 0, sizeof info);
    info.magic = frame, info.data = aao, info.row_bytes = AWB_ROW_BYTES, info.hdr_ratio = 100, info.mode_bits = 8;
    memset(&in, 0, sizeof in);
    in.stat = aao, in.stat_line_size = AWB_ROW_BYTES, in.streaming = 1;
    in.exposure_us = 33333, in.max_fps_x1000 = 30000, in.magic = frame;
    in.lv = 130; /* daylight, LV 13.0 */
    in.dynamic_cycle_enable = 1, in.dynamic_cycle = 1;
    result = awb_algo_ctrl((int32_t)SENSOR, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, NULL, 0);
    return result == AWB_OK ? awb_algo_main((int32_t)SENSOR, &in, &wb.out) : result;
}

static int run_white_balance(const char* tuning) {
    int32_t loaded[3];
    uint8_t* aao = calloc(GRID_H, AWB_ROW_BYTES);
    int frame, failures = 0;
    if (!aao) return 1;
    /* The white-balance databases are found under the install root. */
    setenv("ZOV_INSTALL_SLASH", tuning, 1);
    if (!awb_camera_head(tuning)) {
        free(aao);
        return 1;
    }
    /* The set-up, then the tuning by scenario key (loaded[2] is 1 when it was loaded). */
    if (awb_start() != AWB_OK || awb_key_load(1, 0, loaded) != AWB_OK || loaded[2] != 1) {
        fprintf(stderr, "AWB: the library refused its set-up\n");
        awb_algo_destroy((int32_t)SENSOR);
        free(aao);
        return 1;
    }
    grey_statistic(aao, grey_d65, full_window);
    printf("AWB: a grey card under D65 reads R %u G %u B %u\n", grey_d65[0], grey_d65[1], grey_d65[2]);
    for (frame = 1; frame <= AWB_FRAMES; ++frame) {
        const awb_gain_t* g = &wb.out.pv_awb_gain;
        if (awb_frame(aao, frame) != AWB_OK) {
            fprintf(stderr, "AWB frame %d: the library refused the frame\n", frame);
            ++failures;
            break;
        }
        printf("AWB frame %d: gains R %d G %d B %d (512 = 1x), CCT %d K\n", frame, g->r, g->g, g->b,
               wb.out.awb_info.cct);
    }
    awb_algo_destroy((int32_t)SENSOR);
    free(aao);
    return failures;
}

/* ---- Auto focus ---- */

#define AF_FRAMES 40
#define AF_BLOCKS_X 16
#define AF_BLOCKS_Y 12
#define AF_SHARPEST 520

/* The lens's statistics: 16 x 12 blocks of 8 x 8 pixels of a textured mid-grey scene whose
 * contrast (the filters' FVs) peaks where the lens brings it into focus. */
static void focus_statistic(af_AfoBlock* blocks, int32_t lens) {
    double d = (lens - AF_SHARPEST) / 120.0;
    double sharpness = 0.05 + 1.0 / (1.0 + d * d);
    int x, y;
    for (y = 0; y < AF_BLOCKS_Y; ++y) {
        for (x = 0; x < AF_BLOCKS_X; ++x) {
            af_AfoBlock* b = &blocks[y * AF_BLOCKS_X + x];
            double texture = 1000.0 + 400.0 * ((x * 7 + y * 13) % 5);
            memset(b, 0, sizeof *b);
            b->v = (uint32_t)(texture * sharpness);
            b->h0 = (uint32_t)(texture * sharpness * 1.2);
            b->h1 = (uint32_t)(texture * sharpness * 1.5);
            b->h2 = (uint32_t)(texture * sharpness * 1.1);
            b->g = 32u * 128u, b->r = 16u * 128u, b->b = 16u * 128u;
        }
    }
}

/* The host's focus records, kept from call to call. */
static struct {
    af_InitInput init_record;
    af_HwConfig hw;
    af_InitOutput init_out;
    af_AfoSetupInfo setup;
    af_AfoBlock blocks[AF_BLOCKS_X * AF_BLOCKS_Y];
    af_WinStatBuf list_a, list_b;
    af_AfoFrameRecord record;
    af_HandleInput in;
    af_HandleOutput out;
} focus;

/* 1. callbacks; 2. the device, with its databases; 3. the tuning by scenario key; 4. the lens, at
 * `lens`, and the statistics configuration (the tuning comes from the database, so no NVRAM
 * block). */
static void focus_open(const char* tuning, int32_t lens) {
    char map[4096], param[4096];
    ext_func_common functions = {host_log, NULL, NULL, NULL};
    af_CreateInfo create;
    af_ProcessItem item, items[4];
    af_ProcessParam list;
    uint32_t out_size = 0;
    int32_t key[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    memset(&focus, 0, sizeof focus);
    af_Process(SENSOR, AF_SET_EXTERNAL_FUNCTION_SET, (af_ProcessParam*)&functions, sizeof functions);
    memset(&create, 0, sizeof create);
    create.map_db_path = join(map, sizeof map, tuning, "af/ParameterDB.db");
    create.param_db_path = join(param, sizeof param, tuning, "af/ParameterDB_af.db");
    item.id = 0, item.addr = &create, item.size = sizeof create;
    list.number = 1, list.items = &item;
    af_Init(SENSOR, &list, sizeof list, NULL, &out_size);
    af_Process(SENSOR, AF_SET_PARAM_MAP_KEY_ORG, (af_ProcessParam*)key, sizeof key);
    focus.init_record.otp_inf_pos = 200, focus.init_record.otp_macro_pos = 800, focus.init_record.otp_middle_pos = 500;
    focus.init_record.iso = 100, focus.init_record.lens_pos = lens, focus.init_record.lens_max = 1023;
    focus.init_record.lens_min = 0, focus.init_record.max_dac = 1023;
    focus.init_record.focus_area.x = 1600, focus.init_record.focus_area.y = 1200;
    focus.init_record.focus_area.w = 800, focus.init_record.focus_area.h = 600;
    memset(items, 0, sizeof items);
    items[0].id = 0, items[0].addr = &focus.init_record, items[0].size = sizeof focus.init_record;
    items[1].id = 1, items[1].addr = &focus.hw, items[1].size = sizeof focus.hw;
    items[2].id = 2; /* no NVRAM block */
    items[3].id = 3, items[3].addr = &focus.init_out, items[3].size = sizeof focus.init_out;
    list.number = 4, list.items = items;
    af_Process(SENSOR, AF_INIT_V2, &list, sizeof list);
    focus.setup.config.blk_num_x = AF_BLOCKS_X, focus.setup.config.blk_num_y = AF_BLOCKS_Y;
    focus.setup.config.afo_stride = AF_BLOCKS_X;
    focus.setup.config.blk_sz_x = focus.setup.config.blk_sz_y = 8;
    focus.setup.config.af_mode = 1, focus.setup.config.afo_blk_sz_byte = 48, focus.setup.config.config_number = 1;
    focus.in.sensor_width = 4000, focus.in.sensor_height = 3000, focus.in.lens_max = 1023, focus.in.lens_min = 0;
    focus.in.iso = 100, focus.in.lv = 80, focus.in.ae_stable = 1;
    focus.in.focus_area.x = 1800, focus.in.focus_area.y = 1300;
    focus.in.focus_area.w = 400, focus.in.focus_area.h = 400;
}

static void focus_mode(uint32_t mode) {
    af_ProcessItem item;
    af_ProcessParam list;
    item.id = 0, item.addr = &mode, item.size = sizeof mode;
    list.number = 1, list.items = &item;
    af_Process(SENSOR, AF_SET_MODE, &list, sizeof list);
}

/* One frame: its statistics, as the lens at `lens` sees the scene (AF_SETUP_AFO_V2), then
 * AF_HANDLE_V2 with `reported` as the position the frame was taken at; output word 0 is the
 * position to command. */
static const af_HandleOutput* focus_frame_as(int32_t lens, int32_t reported) {
    af_ProcessItem s_items[5], h_items[3];
    af_ProcessParam list;
    focus_statistic(focus.blocks, lens);
    ++focus.setup.frame_number;
    memset(s_items, 0, sizeof s_items);
    s_items[0].id = 0, s_items[0].addr = &focus.setup, s_items[0].size = sizeof focus.setup;
    s_items[1].id = 1, s_items[1].addr = focus.blocks, s_items[1].size = sizeof focus.blocks;
    s_items[2].id = 2, s_items[2].addr = &focus.list_a, s_items[2].size = sizeof focus.list_a;
    s_items[3].id = 3, s_items[3].addr = &focus.list_b, s_items[3].size = sizeof focus.list_b;
    s_items[4].id = 4, s_items[4].addr = &focus.record, s_items[4].size = sizeof focus.record;
    list.number = 5, list.items = s_items;
    af_Process(SENSOR, AF_SETUP_AFO_V2, &list, sizeof list);
    ++focus.in.frame_number;
    focus.in.cur_pos = reported;
    memset(h_items, 0, sizeof h_items);
    h_items[0].id = 0, h_items[0].addr = &focus.in, h_items[0].size = sizeof focus.in;
    h_items[1].id = 1, h_items[1].addr = &focus.out, h_items[1].size = sizeof focus.out;
    h_items[2].id = 2, h_items[2].addr = &focus.hw, h_items[2].size = sizeof focus.hw;
    list.number = 3, list.items = h_items;
    af_Process(SENSOR, AF_HANDLE_V2, &list, sizeof list);
    return &focus.out;
}

/* A frame taken, and reported, at `lens`. */
static const af_HandleOutput* focus_frame(int32_t lens) { return focus_frame_as(lens, lens); }

static int run_auto_focus(const char* tuning) {
    int32_t lens = 300, measured = 0, frame, failures = 0;
    focus_open(tuning, lens);
    focus_mode(1);
    /* The lens gets to each commanded position by the next frame. Single AF is triggered after
     * the first frame. */
    for (frame = 1; frame <= AF_FRAMES; ++frame) {
        const af_HandleOutput* out = focus_frame(lens);
        printf("AF frame %2d: lens %d, command %d, FV %lld, %s%s\n", frame, lens, out->focus_pos, (long long)out->fv,
               out->is_af_search ? "searching" : "idle", out->is_search_done ? ", done" : "");
        measured += out->fv > 0 ? 1 : 0;
        if (frame == 1) af_Process(SENSOR, AF_TRIGGER, NULL, 0);
        if (out->focus_pos >= 0 && out->focus_pos <= 1023) lens = out->focus_pos;
        if (frame > 1 && out->is_search_done && !out->is_af_search) break;
    }
    if (measured == 0) {
        fprintf(stderr, "AF: the library measured no FV\n");
        ++failures;
    }
    printf("AF: the lens rests at %d (the scene is sharpest at %d)\n", lens, AF_SHARPEST);
    af_Finalize(SENSOR, NULL, 0, NULL, NULL);
    return failures;
}

#ifndef CONSUMER_NO_MAIN
int main(int argc, char** argv) {
    const char* tuning = argc > 1 ? argv[1] : NULL;
    int failures = 0;
    if (argc > 2) {
        fprintf(stderr, "usage: consumer [TUNING]\n");
        return 2;
    }
    printf("%s %s %s %s %s\n", merrow_GetModuleVersionString(), sallow_GetModuleVersionString(),
           tindle_GetModuleVersionString(), tindle_GetModuleVersionPatchString(), corvin_GetModuleVersionString());
    printf("%s\n", corvin_GetModuleDateString());
    failures += run_auto_exposure(tuning);
    if (tuning) {
        failures += run_white_balance(tuning);
        failures += run_auto_focus(tuning);
    } else {
        printf("AWB, AF: no tuning folder given; they need the camera's tuning\n");
    }
    return failures ? 1 : 0;
}
#endif
