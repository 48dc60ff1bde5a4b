// A zeroed hybrid buffer for the window-choice tests, reading the test's own HB and PD records,
// with the log captured at `level`.
#pragma once

#include <memory>

#include "af_hybrid.h"
#include "af_test_host.h"

struct HybridTestModule {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    af_hb_View hb = {};
    af_pd_View pd = {};
    explicit HybridTestModule(int32_t level = 1) {
        af_test::install(level);
        data->param.hb = &hb;
        data->param.pd = &pd;
    }
};
