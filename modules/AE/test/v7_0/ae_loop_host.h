// A host driving libmerrow (loaded with dlopen) on the loop tuning with the camera stand-in, for
// the metering-target tests through the exports: the tuning may be changed before it is stored,
// and the log level chosen.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_ctrl_items.h"
#include "ae_db_fixture.h"
#include "ae_host_capture.h"
#include "ae_loop_tuning.h"
#include "ae_report_types.h"

using Lines = std::vector<std::string>;

struct LoopHost {
    static constexpr uint32_t kSensor = 0;
    ae_db_test::Files db;
    Merrow lib;
    cam3a_camera::Host host;

    // ASSERTs on failure; the capture is left empty.
    void start(const char* log_level, const std::function<void(config::ae_group_Param&)>& tweak,
               const std::function<void(cam3a_camera::Host&)>& before_init = {}) {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level", "vendor.debug.ae.cache.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", log_level, 1);
        std::string why;
        ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why, tweak)) << why;
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
        ASSERT_EQ(lib.select_platform(kSensor, AE_PLATFORM_V7_0), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = kSensor;
        if (before_init) before_init(host);
        ASSERT_EQ(host.init(db.map.c_str(), db.param.c_str()), 1);
        host_lines().clear();
    }

    ae_info_record info() {
        ae_info_record r;
        memset(&r, 0, sizeof r);
        ae_algo_item item = {1, sizeof r, &r};
        ae_algo_item_group group = {1, &item};
        EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
        return r;
    }
};
