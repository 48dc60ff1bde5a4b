// A v7_0 instance for the metering tests: zeroed as the front end allocates it, with the library's
// log2 table, test-owned tuning records (all zero unless a test sets a field), an EV base unit of
// 10 and an exposure table spanning EV -5,000 to 20,000. And a statistics buffer in the hardware
// layout with helpers that write blocks, histogram counts and the metering map.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ae_instance_v7_0.h"
#include "ae_log2_table.h"
#include "ae_param_Records.h"
#include "ae_stat_layout.h"

struct MeterInstance {
    ae_algo_data* d;
    std::unique_ptr<config::ae_group_Param> tuning{new config::ae_group_Param()};
    std::unique_ptr<config::ae_grouppline_Param> pline_tuning{new config::ae_grouppline_Param()};

    MeterInstance() : d(static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)))) {
        d->log2_table = ae_log2_table;
        d->group_param = tuning.get();
        d->grouppline_param = pline_tuning.get();
        ae_v7_0_state& s = *v7_0_state(d);
        s.common.evc.ev_base = 10;
        s.common.stat_key = INT32_MIN;
        s.flow.body.pline.ev_max = 20000;
        s.flow.body.pline.ev_min = -5000;
    }
    ~MeterInstance() { free(d); }
    MeterInstance(const MeterInstance&) = delete;
    MeterInstance& operator=(const MeterInstance&) = delete;

    ae_v7_0_state& s() { return *v7_0_state(d); }
    config::ae_group_Param& t() { return *tuning; }
};

struct StatBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(AE_STAT_BUFFER_SIZE);

    StatBuffer(uint32_t w, uint32_t h) {
        aao()[AE_AAO_GRID_W] = static_cast<uint8_t>(w);
        aao()[AE_AAO_GRID_H] = static_cast<uint8_t>(h);
        for (uint32_t i = 0; i < AE_HIST_COUNT; ++i) put(hist() + AE_HIST_COUNTS + 4 * i, 1000);
    }
    uint8_t* aao() { return bytes.data() + AE_STAT_AAO_OFFSET; }
    uint8_t* hist() { return bytes.data() + AE_STAT_HIST_OFFSET; }
    uint8_t* map() { return bytes.data() + AE_STAT_MAP_OFFSET; }
    uint8_t* ext0() { return bytes.data() + AE_STAT_EXT0_OFFSET; }
    uint8_t* raw() { return bytes.data() + AE_STAT_EXT1_OFFSET; }
    uint32_t w() { return aao()[AE_AAO_GRID_W]; }

    static void put(uint8_t* at, uint32_t v) { memcpy(at, &v, sizeof v); }
    static uint32_t get(const uint8_t* at) {
        uint32_t v;
        memcpy(&v, at, sizeof v);
        return v;
    }
    void plane(uint32_t plane, uint32_t x, uint32_t y, uint32_t v) { put(aao() + plane + 4 * (y * w() + x), v); }
    void fill(uint32_t plane, uint32_t v) {
        for (uint32_t i = 0; i < AE_AAO_BLOCK_MAX; ++i) put(aao() + plane + 4 * i, v);
    }
    void set_map(int32_t mw, int32_t mh, uint8_t enable) {
        memcpy(map() + AE_MAP_W, &mw, 4);
        memcpy(map() + AE_MAP_H, &mh, 4);
        map()[AE_MAP_ENABLE] = enable;
    }
    ae_stat_desc desc(uint32_t size = AE_STAT_BUFFER_SIZE) {
        ae_stat_desc d;
        memset(&d, 0, sizeof d);
        d.size = size;
        d.data = bytes.data();
        return d;
    }
};
