// A sensor 0 core created and initialised through the entry points built into the program, its
// host logs captured (level-first log and plain error log), with no debug properties but logging
// on, a valid NVRAM tuning block and no database (the install root is an empty scratch folder).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"

namespace awb_test {

class AwbCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.autotesttool.enable"}) unsetenv(name);
        setenv("vendor.debug.awb.enable", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        awb_ext_func funcs = {HostLog::log, cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        init_in->awb_mode = 1;
        awb_tuning::NvramBlock().into(init_in.get());
        ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
        core = awb_get_core_data(0);
        HostLog::lines().clear();
        cam3a_test::LoggerCapture::clear();
    }

    static int32_t ctrl(uint32_t command, void* in, uint32_t in_size, void* out, uint32_t out_size) {
        return awb_algo_ctrl(0, command, in, in_size, out, out_size);
    }

    cam3a_test::ScratchDir scratch;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_core_data* core = nullptr;
};

}  // namespace awb_test
