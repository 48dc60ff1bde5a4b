// A v6_s instance outside the slot table, with a host tuning record and host exposure tables, for
// the tests that call the platform's operations directly.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ae_init_v6_s.h"
#include "ae_param_Records.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"

namespace ae_v6_s_test {

struct Instance {
    struct Free {
        void operator()(void* p) const { free(p); }
    };
    std::unique_ptr<ae_algo_data, Free> data{static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)))};
    std::unique_ptr<config::ae_group_Param> nvram = std::make_unique<config::ae_group_Param>();
    ae_ev_setting_v6_s preview[4] = {};
    ae_ev_setting_v6_s finer[4] = {};

    Instance() { data->sensor_id = 4; }
    ae_v6_s_state* state() { return v6_s_state(data.get()); }
    ae_v6_s_algo& algo() { return state()->algo; }

    // A full-init record at pline index 50 and finer index 5000 of 0..100 / 0..10000, BV 120..-40.
    ae_init_record_v6_s record() {
        ae_init_record_v6_s r;
        memset(&r, 0, sizeof r);
        r.init_mode = AE_V6_S_INIT_FULL;
        r.init_setting = {10000, 2048, 8192, 77};
        r.hdr_ratio_pct = 400;
        r.hdr_exp = 5000;
        r.hdr_afe_gain = 1024;
        r.hdr_isp_gain = 8192;
        r.idx = 50;
        r.idx_f = 5000;
        r.finer_base = 100;
        r.idx_f_max = 10000;
        r.idx_f_min = 0;
        r.idx_max = 100;
        r.idx_min = 0;
        r.bv_max = 120;
        r.bv_min = -40;
        r.exp_unit = 10000;
        r.device.fno_x10 = 20;
        r.device.min_gain = 1024;
        r.device.max_gain = 16384;
        r.device.iso_base = 100;
        r.preview_table = reinterpret_cast<uintptr_t>(preview);
        r.finer_table = reinterpret_cast<uintptr_t>(finer);
        r.nvram = reinterpret_cast<uintptr_t>(nvram.get());
        return r;
    }

    // A full init of record(). Returns the init's result.
    int init_full() {
        ae_init_record_v6_s r = record();
        return ae_algo_init_v6_s(data.get(), reinterpret_cast<const ae_algo_item_group*>(&r), sizeof r);
    }
};

// One frame's statistics buffers holding the test scene, and the main input that addresses them.
struct Frame {
    std::vector<uint8_t> raw = std::vector<uint8_t>(AE_V6_S_RAW_STAT_SIZE);
    std::vector<uint8_t> block = std::vector<uint8_t>(AE_V6_S_BLOCK_STAT_SIZE);
    std::vector<uint8_t> calc = std::vector<uint8_t>(AE_V6_S_CALC_STAT_SIZE);
    ae_ltm_stat_v6_s ltm = {};
    ae_main_in_v6_s in = {};
    int generated = 0;  // gen_stat_block's result

    Frame() {
        in.master_id = 4;
        in.stat_raw = reinterpret_cast<uintptr_t>(raw.data());
        in.stat_block = reinterpret_cast<uintptr_t>(block.data());
        in.stat_calc = reinterpret_cast<uintptr_t>(calc.data());
        in.ltm_stat = reinterpret_cast<uintptr_t>(&ltm);
        generated = gen_stat_block(nullptr, &in);
    }
    void key(int32_t k) { v6_s_store_u32(calc.data(), AE_V6_S_CALC_KEY, static_cast<uint32_t>(k)); }
    void word(size_t at, uint32_t v) { v6_s_store_u32(calc.data(), at, v); }
    void zone(uint32_t z, uint32_t v) { v6_s_store_u32(block.data(), AE_V6_S_BLOCK_5X5 + 4 * z, v); }
};

}  // namespace ae_v6_s_test
