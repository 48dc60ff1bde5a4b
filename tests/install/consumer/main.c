/* A minimal camera host in C: it links the installed libraries (CMake's find_package(camera3a) or
 * pkg-config), prints their versions and runs the auto-exposure library on platform v7_0 for a
 * few frames, as the README's "Integrating" section describes: set the callbacks and the
 * platform, init with the statistics grid, the starting exposure and the scenario key, then per
 * frame the VSYNC information, the main call with the frame's statistics, and the exposure it
 * decides programmed into the sensor, which applies it two frames later. Without a tuning
 * database the library says so (on standard output) and runs on its built-in tuning. The
 * white-balance and auto-focus instances are created and ended; their per-frame calls need the
 * camera's tuning (see the README and tools/cam3a_host.cpp). */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ae_init_items.h"
#include "ae_report_types.h"
#include "ae_stat_layout.h"
#include "corvin.h"
#include "merrow.h"
#include "sallow.h"
#include "tindle.h"

#define SENSOR 0u
#define FRAMES 16
#define DELAY 2 /* frames from a decided exposure to the first frame it exposes */
#define GRID_W 120u
#define GRID_H 90u

static int quiet_log(const char* format, ...) {
    (void)format;
    return 0;
}

static void put32(uint8_t* at, uint32_t v) { memcpy(at, &v, sizeof v); }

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

static int run_auto_exposure(void) {
    static ae_exp_setting_info decided[FRAMES + 1];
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
    uint8_t* stat = calloc(1, AE_STAT_BUFFER_SIZE);
    ext_func_common functions = {quiet_log, NULL, NULL, NULL};
    ae_algo_item fitem = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group fgroup = {1, &fitem};
    uint32_t platform = AE_PLATFORM_V7_0;
    ae_algo_item pitem = {0, sizeof platform, &platform};
    ae_init_stat_info grid = {1, GRID_W, GRID_H};
    ae_init_exp_info start;
    ae_scenario_key key;
    ae_exp_entry applied;
    int frame, i;
    if (!stat) return 1;
    memset(&start, 0, sizeof start);
    memset(&key, 0, sizeof key);
    memset(&applied, 0, sizeof applied);
    key.sensor = key.app = key.action = key.flash = key.project = key.feature = key.sensor_feature = 1;
    key.custom_feature = key.custom = key.sensor_mode = key.fps = key.camera_module = key.custom_feature2 = 1;
    /* Null paths: the default database place; without a database, the built-in tuning. */
    {
        ae_algo_item items[3];
        ae_algo_item_group group;
        items[0].type = AE_INIT_ITEM_STAT, items[0].size = sizeof grid, items[0].data = &grid;
        items[1].type = AE_INIT_ITEM_EXP, items[1].size = sizeof start, items[1].data = &start;
        items[2].type = AE_INIT_ITEM_KEY, items[2].size = sizeof key, items[2].data = &key;
        group.count = 3, group.items = items;
        /* 1. callbacks, 2. platform, 3. init. */
        ae_algo_ext(AE_EXT_CTRL_SET_FUNC, SENSOR, &fgroup, sizeof fgroup, NULL, 0);
        ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, SENSOR, &pitem, sizeof pitem, NULL, 0);
        if (ae_algo_init(SENSOR, &group, sizeof group) != 1) {
            fprintf(stderr, "ae_algo_init refused\n");
            free(stat);
            return 1;
        }
    }
    {
        /* 4. The scenario: preview, 50 Hz mains, 30 fps, and the sensor's device record and gain
         * table (both stay the host's). */
        int32_t modes[8] = {0, 0, 0, 0, 0, 50, 4000, 3000};
        int32_t rates[4] = {0, 30, 0, 0};
        ae_algo_item on[3];
        ae_algo_item_group change;
        device.fno = 200, device.min_gain = 1024, device.max_gain = 16384, device.iso_base = 100;
        device.min_iso = 100, device.gain_step = 64, device.exp_unit = 10000, device.min_exp_us = 10;
        device.dcg = 1024;
        device_ptrs[0] = &device, device_ptrs[1] = gains;
        on[0].type = 0, on[0].size = sizeof modes, on[0].data = modes;
        on[1].type = 1, on[1].size = sizeof rates, on[1].data = rates;
        on[2].type = 2, on[2].size = sizeof device_ptrs, on[2].data = device_ptrs;
        change.count = 3, change.items = on;
        ae_algo_ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, SENSOR, &change, sizeof change, NULL, 0);
    }
    /* The statistics grid and every histogram's pixel count. */
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = (uint8_t)GRID_W;
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = (uint8_t)GRID_H;
    for (i = 0; i < (int)AE_HIST_COUNT; ++i) put32(stat + AE_STAT_HIST_OFFSET + AE_HIST_COUNTS + 4 * i, GRID_W * GRID_H);
    applied.exp = 10000000; /* 10 ms at 1x until the library's first exposure arrives */
    applied.afe = 1024;
    applied.isp = 4096;
    for (frame = 1; frame <= FRAMES; ++frame) {
        int32_t req[2];
        ae_algo_item vsync[4];
        ae_algo_item_group vgroup;
        uint32_t ids[2] = {SENSOR, SENSOR};
        ae_stat_desc desc;
        ae_algo_item in[2], out[1];
        ae_algo_item_group in_group, out_group;
        ae_info_record info;
        ae_algo_item info_item;
        ae_algo_item_group info_group;
        /* The exposure decided DELAY frames ago exposes this frame. */
        if (frame > DELAY && decided[frame - DELAY].entry[AE_EXP_IDX_NE].exp.exp != 0) {
            applied = decided[frame - DELAY].entry[AE_EXP_IDX_NE].exp;
            stat_exp.ev_idx = applied.ev;
            stat_exp.exp = decided[frame - DELAY];
        }
        /* 1. VSYNC: the frame the decision is for and the frame of these statistics. */
        req[0] = frame + DELAY, req[1] = frame;
        vsync[0].type = 0, vsync[0].size = sizeof req, vsync[0].data = req;
        vsync[1].type = 1, vsync[1].size = sizeof vsync_state, vsync[1].data = vsync_state;
        vsync[2].type = 3, vsync[2].size = sizeof stat_exp, vsync[2].data = &stat_exp;
        vsync[3].type = 4, vsync[3].size = sizeof window, vsync[3].data = window;
        vgroup.count = 4, vgroup.items = vsync;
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
        /* 3. What the library measured. */
        memset(&info, 0, sizeof info);
        info_item.type = 1, info_item.size = sizeof info, info_item.data = &info;
        info_group.count = 1, info_group.items = &info_item;
        ae_algo_ctrl(AE_ALGO_CTRL_GET_AE_INFO, SENSOR, NULL, 0, &info_group, sizeof info_group);
        printf("AE frame %2d: exposed %.3f ms, metered %d of target %d, decided %.3f ms\n", frame,
               applied.exp / 1e6, info.cwv, info.cwr, decided[frame].entry[AE_EXP_IDX_NE].exp.exp / 1e6);
    }
    ae_algo_reset(SENSOR);
    free(stat);
    return 0;
}

int main(void) {
    int failures = 0;
    printf("%s %s %s %s %s\n", merrow_GetModuleVersionString(), sallow_GetModuleVersionString(),
           tindle_GetModuleVersionString(), tindle_GetModuleVersionPatchString(), corvin_GetModuleVersionString());
    printf("%s\n", corvin_GetModuleDateString());
    failures += run_auto_exposure();
    /* The white-balance instance of the sensor: created, then (with the camera's NVRAM block and
     * statistics configuration) awb_algo_init, the scenario key, and per frame
     * AWB_ALGO_CTRL_SET_STAT_INFO and awb_algo_main; destroyed at the end. */
    if (awb_algo_create((int32_t)SENSOR) != AWB_OK || awb_algo_destroy((int32_t)SENSOR) != AWB_OK) {
        fprintf(stderr, "awb_algo_create refused\n");
        ++failures;
    }
    /* The auto-focus device: af_Init, then (with the lens's init record and tuning) af_Process
     * AF_INIT_V2, and per frame AF_SETUP_AFO_V2 with the frame's AFO statistics and AF_HANDLE_V2,
     * whose output word 0 is the lens position to command; af_Finalize at the end. */
    {
        uint32_t out_size = 0;
        af_Init(SENSOR, NULL, 0, NULL, &out_size);
        af_Finalize(SENSOR, NULL, 0, NULL, NULL);
    }
    return failures ? 1 : 0;
}
