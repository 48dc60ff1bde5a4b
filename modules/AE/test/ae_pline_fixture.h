// A small sensor for the exposure-table tests: f/1.0 (so the iris adds nothing to an EV), ISO 50
// at 1x and at the lowest ISO (an ISO ratio of 1000 is a total gain of 1024), gains 1x to 16x in a
// nine-entry table, exposure lines of 10 us above a shortest exposure of 10 us. EVs of this sensor:
// 1000 x (log2(1e9 / exp_ns) - log2(gain / 1024) - 4).
#pragma once

#include <string.h>

#include <vector>

#include "ae_pline_types.h"

inline ae_device_info test_device() {
    ae_device_info d;
    memset(&d, 0, sizeof d);
    d.fno = 100;
    d.min_gain = 1024;
    d.max_gain = 16384;
    d.iso_base = 50;
    d.min_iso = 50;
    d.gain_step = 0;
    d.exp_unit = 10000;
    d.min_time_ns = 10000;
    d.exp_margin = 0;
    d.dcg = 1024;
    return d;
}

// The host's gain table: a count, then the gains. Kept as words, read through the record type.
struct TestGains {
    std::vector<uint32_t> words;
    explicit TestGains(std::vector<uint32_t> gains) {
        words.push_back(static_cast<uint32_t>(gains.size()));
        words.insert(words.end(), gains.begin(), gains.end());
    }
    const ae_gain_table* get() const { return reinterpret_cast<const ae_gain_table*>(words.data()); }
};

inline TestGains test_gains() { return TestGains({1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384}); }

struct TestAnchor {
    uint64_t exp_min, exp_max;
    uint32_t iso_min, iso_max, prior;
};

inline ae_pline_anchor_table make_anchors(std::initializer_list<TestAnchor> list) {
    ae_pline_anchor_table t;
    memset(&t, 0, sizeof t);
    for (const TestAnchor& a : list) {
        ae_pline_anchor& d = t.anchor[t.anchor_cnt++];
        d.exp_min = a.exp_min;
        d.exp_max = a.exp_max;
        d.iso_min = a.iso_min;
        d.iso_max = a.iso_max;
        d.prior = a.prior;
    }
    return t;
}

// A usual program line: 0.1 ms to 10 ms at 1x, 1x to 2x at 10 ms, 10 ms to 30 ms at 2x, 2x to 16x
// at 30 ms. Its rows: EV 9288..2644, 2644..1644, 1644..59, 59..-2941.
inline ae_pline_anchor_table test_anchors() {
    return make_anchors({
        {100000, 10000000, 1000, 1000, 0},
        {10000000, 10000000, 1000, 2000, 0},
        {10000000, 30000000, 2000, 2000, 0},
        {30000000, 30000000, 2000, 16000, 0},
    });
}

inline ae_pline_row make_row(int32_t ev_max, int32_t ev_min, uint64_t exp_min, uint64_t exp_max, uint32_t afe_min,
                             uint32_t afe_max, uint32_t isp_min = 0, uint32_t isp_max = 0) {
    ae_pline_row r;
    memset(&r, 0, sizeof r);
    r.ev_max = ev_max;
    r.ev_min = ev_min;
    r.exp_min = exp_min;
    r.exp_max = exp_max;
    r.afe_min = afe_min;
    r.afe_max = afe_max;
    r.isp_min = isp_min;
    r.isp_max = isp_max;
    return r;
}

inline ae_pline_info make_table(uint32_t gain_mode, std::initializer_list<ae_pline_row> rows) {
    ae_pline_info t;
    memset(&t, 0, sizeof t);
    t.gain_mode = gain_mode;
    for (const ae_pline_row& r : rows) t.row[t.cnt++] = r;
    t.ev_max = t.row[0].ev_max;
    t.ev_min = t.row[t.cnt - 1].ev_min;
    return t;
}
