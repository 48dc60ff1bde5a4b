// A staggered-HDR sensor for the HDR tests: the exposure-table tests' sensor with exposure lines of
// 1 us above a shortest exposure of 20 us, f/2, ISO 100 at 1x and sensor gains on steps of 1/1024
// (no table), so that a split meets a ratio closely; its staggered information is all zero.
#pragma once

#include <string.h>

#include "ae_frame_items.h"
#include "ae_pline_fixture.h"

struct HdrSensor {
    ae_device_info dev = test_device();
    ae_stg_hdr_info stg;
    TestGains table = TestGains({});
    const ae_gain_table* gains() const { return table.get(); }
    HdrSensor() {
        memset(&stg, 0, sizeof stg);
        dev.fno = 200;
        dev.iso_base = 100;
        dev.min_iso = 100;
        dev.gain_step = 1;
        dev.exp_unit = 1000;
        dev.min_time_ns = 20000;
    }
};
