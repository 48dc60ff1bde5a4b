// A camera on the default auto-exposure platform (v6_s) as a host sees it: the fixed records
// instead of item groups (the 488-byte init record, the 1,284-byte VSYNC record, the 48-byte main
// input with its three statistics buffers, the 288-byte output, LastResult), a sensor that turns
// scene brightness, exposure and gain into those statistics, and an exposure table of 0.1 EV
// steps. The host never selects a platform. Shared by the demo host and the frame loop tests; a
// stand-in for the camera stack, not part of any library.
#pragma once

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "ae_algo_interface.h"
#include "ae_camera.h"
#include "ae_v6_s_records.h"

namespace cam3a_camera {

// Brightness model as the v7 sensor's: a block's luminance is scene x exposure (ms) x total gain,
// saturating at 4095; the short exposure sees a sixteenth of it.
struct V6sSensor {
    static constexpr uint32_t kCols = AE_V6_S_RAW_MAX_COLS;
    static constexpr uint32_t kRows = AE_V6_S_RAW_MAX_ROWS;
    double scene = 100.0;
    uint32_t exp_us = 10000;
    uint32_t afe = 1024;  // 1024 = 1x
    uint32_t isp = 4096;  // 4096 = 1x
    std::vector<uint8_t> raw = std::vector<uint8_t>(AE_V6_S_RAW_STAT_SIZE);
    std::vector<uint8_t> block = std::vector<uint8_t>(AE_V6_S_BLOCK_STAT_SIZE);
    std::vector<uint8_t> calc = std::vector<uint8_t>(AE_V6_S_CALC_STAT_SIZE);
    ae_ltm_stat_v6_s ltm = {};

    static void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, sizeof v); }
    static void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { memcpy(b.data() + at, &v, sizeof v); }

    uint32_t luminance() const {
        const double y = scene * (exp_us / 1000.0) * (afe / 1024.0) * (isp / 4096.0);
        return y >= 4095.0 ? 4095u : y <= 0.0 ? 0u : static_cast<uint32_t>(y);
    }

    // A flat frame at the current exposure, keyed `key`.
    void expose(int32_t key) {
        const uint32_t y = luminance();
        const uint32_t se = y / 16;
        const uint32_t n = kCols * kRows;
        put32(raw, AE_V6_S_RAW_COLS, kCols);
        put32(raw, AE_V6_S_RAW_ROWS, kRows);
        for (uint32_t i = 0; i < n; ++i) {
            for (size_t plane : {AE_V6_S_RAW_PLANE_R, AE_V6_S_RAW_PLANE_G, AE_V6_S_RAW_PLANE_B, AE_V6_S_RAW_PLANE_Y}) {
                put16(raw, plane + 2 * i, static_cast<uint16_t>(y));
            }
            put16(raw, AE_V6_S_RAW_PLANE_SE_Y + 2 * i, static_cast<uint16_t>(se));
        }
        // Histograms: every block in the bin of its luminance; the totals in the calculated record.
        const size_t le_hists[6] = {AE_V6_S_RAW_HIST_R,   AE_V6_S_RAW_HIST_G, AE_V6_S_RAW_HIST_B,
                                    AE_V6_S_RAW_HIST_MIX, AE_V6_S_RAW_HIST_Y, AE_V6_S_RAW_HIST_CEN_Y};
        for (int k = 0; k < 6; ++k) {
            memset(raw.data() + le_hists[k], 0, 4 * AE_V6_S_HIST_BINS);
            put32(raw, le_hists[k] + 4 * (y / 4), k == 5 ? n / 9 : n);
            memset(raw.data() + AE_V6_S_RAW_HIST_SE + 4 * AE_V6_S_HIST_BINS * k, 0, 4 * AE_V6_S_HIST_BINS);
            put32(raw, AE_V6_S_RAW_HIST_SE + 4 * AE_V6_S_HIST_BINS * k + 4 * (se / 4), k == 5 ? n / 9 : n);
            put32(calc, AE_V6_S_CALC_HIST_TOTALS + 4 * k, k == 5 ? n / 9 : n);
            put32(calc, AE_V6_S_CALC_HIST_TOTALS + 4 * (6 + k), k == 5 ? n / 9 : n);
        }
        for (uint32_t i = 0; i < 25; ++i) {
            put32(block, AE_V6_S_BLOCK_5X5 + 4 * i, y);
            put32(block, AE_V6_S_BLOCK_5X5_SE + 4 * i, se);
        }
        for (uint32_t i = 0; i < 225; ++i) {
            for (size_t at : {AE_V6_S_BLOCK_15X15, AE_V6_S_BLOCK_15X15_3, AE_V6_S_BLOCK_15X15_4, AE_V6_S_BLOCK_15X15_5,
                              AE_V6_S_BLOCK_SORTED}) {
                put32(block, at + 4 * i, y);
            }
            put32(block, AE_V6_S_BLOCK_15X15_SE + 4 * i, se);
            put32(block, AE_V6_S_BLOCK_SORTED_SE + 4 * i, se);
        }
        put32(calc, AE_V6_S_CALC_KEY, static_cast<uint32_t>(key));
        for (size_t at : {AE_V6_S_CALC_CWV, AE_V6_S_CALC_AVG_Y, AE_V6_S_CALC_CENTER}) put32(calc, at, y);
        for (size_t at : {AE_V6_S_CALC_LINEAR_CWV, AE_V6_S_CALC_LINEAR_AVG_Y, AE_V6_S_CALC_LINEAR_CWV_LIM}) {
            put32(calc, at, se * 16);
        }
    }
};

constexpr int kV6sSteps = 201;  // finer index 0 (0.1 ms) .. 200 (2 s equivalent, gain past 33 ms)
constexpr int kV6sStartIdx = 100;

// The exposure table of 0.1 EV steps: 100 us at index 0, exposure up to 33 ms, then sensor gain.
inline std::vector<ae_ev_setting_v6_s> v6s_exposure_table() {
    std::vector<ae_ev_setting_v6_s> table(kV6sSteps);
    for (int i = 0; i < kV6sSteps; ++i) {
        const double e = 100.0 * pow(2.0, i / 10.0);
        uint32_t exp = static_cast<uint32_t>(e), afe = 1024;
        if (e > 33000.0) {
            exp = 33000;
            afe = static_cast<uint32_t>(1024.0 * e / 33000.0);
        }
        table[i] = {exp, afe, 4096, static_cast<uint32_t>(i)};
    }
    return table;
}

// A full-init record over the table (both exposure tables), starting at its middle, finer base 1,
// BV 12 to -8, 5 to 30 fps, a 1x..16x sensor, and the tuning record at `tuning`.
inline ae_init_record_v6_s v6s_init_record(const std::vector<ae_ev_setting_v6_s>& table, void* tuning) {
    ae_init_record_v6_s r;
    memset(&r, 0, sizeof r);
    r.init_mode = AE_V6_S_INIT_FULL;
    r.init_setting = table[kV6sStartIdx];
    r.idx = r.idx_f = kV6sStartIdx;
    r.finer_base = 1;
    r.idx_f_max = r.idx_max = static_cast<uint32_t>(table.size()) - 1;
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
    r.nvram = reinterpret_cast<uintptr_t>(tuning);
    return r;
}

// A host driving one v6_s sensor: init, then per frame VSYNC, main, and LastResult with the
// exposure the sensor applies `delay` frames after it was decided.
struct V6sHost {
    AeEntryPoints ae;
    uint32_t sensor = 0;
    V6sSensor sensor_model;
    // The tuning record (the host's NVRAM record, laid out as the library's tuning group); it
    // stays the caller's.
    void* tuning = nullptr;
    std::vector<ae_ev_setting_v6_s> table = v6s_exposure_table();
    ae_vsync_v6_s vsync = {};
    ae_main_in_v6_s in = {};
    ae_main_out_v6_s out = {};
    int delay = 2;
    int32_t frame = 0;
    std::vector<ae_main_out_v6_s> pending;

    V6sHost() {
        in.stat_raw = reinterpret_cast<uintptr_t>(sensor_model.raw.data());
        in.stat_block = reinterpret_cast<uintptr_t>(sensor_model.block.data());
        in.stat_calc = reinterpret_cast<uintptr_t>(sensor_model.calc.data());
        in.ltm_stat = reinterpret_cast<uintptr_t>(&sensor_model.ltm);
        vsync.ae_state = 1;  // preview
        vsync.calc = 1;
        vsync.fps_min = 50;
        vsync.fps_max = 300;
    }

    int init() {
        in.master_id = sensor;
        vsync.cycle_cnt = static_cast<uint32_t>(delay);
        ae_init_record_v6_s r = v6s_init_record(table, tuning);
        sensor_model.exp_us = table[kV6sStartIdx].exp;
        sensor_model.afe = table[kV6sStartIdx].afe_gain;
        return ae.init(sensor, reinterpret_cast<const ae_algo_item_group*>(&r), sizeof r);
    }

    // One frame; returns ae_algo_main's value.
    int run_frame() {
        ++frame;
        vsync.req_num = frame;
        ae.ctrl(AE_V6_S_CTRL_VSYNC, sensor, &vsync, sizeof vsync, nullptr, 0);
        sensor_model.expose(frame);
        const int done = ae.main(sensor, reinterpret_cast<const ae_algo_item_group*>(&in), sizeof in,
                                 reinterpret_cast<const ae_algo_item_group*>(&out), sizeof out);
        if (done != 1) return done;
        pending.push_back(out);
        while (static_cast<int>(pending.size()) >= delay) {
            apply(pending.front());
            pending.erase(pending.begin());
        }
        return done;
    }

    // The sensor takes the exposure and the host reports it applied.
    void apply(const ae_main_out_v6_s& o) {
        if (o.exp == 0 || o.afe_gain == 0) return;
        sensor_model.exp_us = o.exp;
        sensor_model.afe = o.afe_gain;
        sensor_model.isp = o.isp_gain ? o.isp_gain : 4096;
        unsigned char rec[AE_V6_S_LAST_RESULT_SIZE] = {};
        const uint64_t addr = reinterpret_cast<uintptr_t>(&o);
        memcpy(rec, &addr, sizeof addr);
        ae.ctrl(AE_V6_S_CTRL_LAST_RESULT, sensor, rec, sizeof rec, nullptr, 0);
    }
};

}  // namespace cam3a_camera
