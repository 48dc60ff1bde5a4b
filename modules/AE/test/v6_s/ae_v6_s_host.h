// A camera host of the default platform: libmerrow loaded with dlopen, the capturing logger, no
// platform ever selected, the fixed init record with a 201-entry exposure table (0.1 EV a step),
// and the per-frame records (VSYNC, main in and out, LastResult).
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_host_capture.h"
#include "ae_param_Records.h"
#include "ae_v6_s_records.h"

namespace ae_v6_s_host {

using Lines = std::vector<std::string>;

constexpr uint32_t kSensor = 6;
constexpr int kSteps = 201;  // finer index 0 (darkest exposure) .. 200

struct Host {
    Merrow lib;
    std::unique_ptr<config::ae_group_Param> nvram = std::make_unique<config::ae_group_Param>();
    std::vector<ae_ev_setting_v6_s> table = std::vector<ae_ev_setting_v6_s>(kSteps);
    // Statistics buffers of the frame.
    std::vector<uint8_t> raw = std::vector<uint8_t>(AE_V6_S_RAW_STAT_SIZE);
    std::vector<uint8_t> block = std::vector<uint8_t>(AE_V6_S_BLOCK_STAT_SIZE);
    std::vector<uint8_t> calc = std::vector<uint8_t>(AE_V6_S_CALC_STAT_SIZE);
    ae_ltm_stat_v6_s ltm = {};
    ae_main_in_v6_s in = {};
    ae_main_out_v6_s out = {};
    ae_vsync_v6_s vs = {};
    int32_t key = 0;

    Host() {
        // Exposure grows by 2^(1/10) a step: 100 us at index 0, times 2^20 at 200 (gain folded in).
        for (int i = 0; i < kSteps; ++i) {
            const double e = 100.0 * pow(2.0, i / 10.0);
            uint32_t exp = static_cast<uint32_t>(e), afe = 1024;
            if (e > 33000.0) {
                exp = 33000;
                afe = static_cast<uint32_t>(1024.0 * e / 33000.0);
            }
            table[i] = {exp, afe, 4096, static_cast<uint32_t>(i)};
        }
        in.master_id = kSensor;
        in.stat_raw = reinterpret_cast<uintptr_t>(raw.data());
        in.stat_block = reinterpret_cast<uintptr_t>(block.data());
        in.stat_calc = reinterpret_cast<uintptr_t>(calc.data());
        in.ltm_stat = reinterpret_cast<uintptr_t>(&ltm);
        vs.ae_state = 1;
        vs.calc = 1;
        vs.fps_min = 50;
        vs.fps_max = 300;
    }

    void start() {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.level", "vendor.autotesttool.enable",
                                 "vendor.debug.ae.freeze", "vendor.debug.ae.lock", "vendor.debug.ae.ev_comp",
                                 "ZOV_INSTALL_SLASH"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "4", 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
    }

    ae_init_record_v6_s record() {
        ae_init_record_v6_s r;
        memset(&r, 0, sizeof r);
        r.init_mode = AE_V6_S_INIT_FULL;
        r.init_setting = table[100];
        r.idx = 100;
        r.idx_f = 100;
        r.finer_base = 1;
        r.idx_f_max = kSteps - 1;
        r.idx_max = kSteps - 1;
        r.bv_max = 120;
        r.bv_min = -80;
        r.fps_min = 50;
        r.fps_max = 300;
        r.device.min_gain = 1024;
        r.device.max_gain = 16384;
        r.device.iso_base = 100;
        r.device.fno_x10 = 20;
        r.preview_table = reinterpret_cast<uintptr_t>(table.data());
        r.finer_table = reinterpret_cast<uintptr_t>(table.data());
        r.nvram = reinterpret_cast<uintptr_t>(nvram.get());
        return r;
    }

    // Starts the library and inits the sensor; the capture is left empty.
    void start_and_init() {
        ASSERT_NO_FATAL_FAILURE(start());
        ae_init_record_v6_s r = record();
        ASSERT_EQ(lib.init(kSensor, reinterpret_cast<const ae_algo_item_group*>(&r), sizeof r), 1);
        // The test scene through the library's own generator.
        ae_algo_item item = {0, sizeof in, &in};
        ASSERT_EQ(lib.ctrl(AE_V6_S_CTRL_GEN_TEST, kSensor, nullptr, 0, &item, sizeof item), 1);
        host_lines().clear();
    }

    int ctrl(uint32_t id, const void* input, uint32_t size, void* output = nullptr, uint32_t out_size = 0) {
        return lib.ctrl(id, kSensor, input, size, output, out_size);
    }
    int vsync() { return ctrl(AE_V6_S_CTRL_VSYNC, &vs, sizeof vs); }

    // Scene luminance of the next frame: every luminance word the metering reads.
    void scene(uint32_t y) {
        for (size_t at : {AE_V6_S_CALC_CWV, AE_V6_S_CALC_AVG_Y, AE_V6_S_CALC_CENTER}) {
            memcpy(calc.data() + at, &y, sizeof y);
        }
    }

    // One frame: VSYNC, main with the next key. Returns main's result.
    int frame() {
        vs.req_num = ++key;
        EXPECT_EQ(vsync(), 1);
        memcpy(calc.data() + AE_V6_S_CALC_KEY, &key, sizeof key);
        return lib.main(kSensor, reinterpret_cast<const ae_algo_item_group*>(&in), sizeof in,
                        reinterpret_cast<const ae_algo_item_group*>(&out), sizeof out);
    }

    // Reports the output as applied.
    int last_result(ae_main_out_v6_s applied, uint32_t manual = 0) {
        unsigned char rec[16] = {};
        const uint64_t addr = reinterpret_cast<uintptr_t>(&applied);
        memcpy(rec, &addr, sizeof addr);
        memcpy(rec + AE_V6_S_LAST_RESULT_FLAG, &manual, sizeof manual);
        return ctrl(AE_V6_S_CTRL_LAST_RESULT, rec, AE_V6_S_LAST_RESULT_SIZE);
    }
};

}  // namespace ae_v6_s_host
