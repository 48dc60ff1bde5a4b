// A recording double of the metering-target, smoothing and HDR adapters: every call is noted in order
// with the arguments that matter, and the target and the exposure step are the test's.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct AdapterRecorder {
    std::vector<std::string> calls;
    uint32_t target_cwr = 0;    // what get_ae_target_v7_0 writes as the frame's CWR
    int32_t smooth_step = 0;    // what get_ae_smooth_idx_v7_0 adds to the EV index
};

AdapterRecorder& adapter_recorder();
