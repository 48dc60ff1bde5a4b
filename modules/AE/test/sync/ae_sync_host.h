// libmerrow's sync entry points beside its AE entry points, loaded with dlopen; the capturing
// logger and the log categories set through the library's own callback query.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "ae_host_capture.h"
#include "merrow.h"

struct SyncLib {
    Merrow ae;
    decltype(&ae_sync_init) init = nullptr;
    decltype(&ae_sync_main) main = nullptr;
    decltype(&ae_sync_ctrl) ctrl = nullptr;
    decltype(&ae_sync_reset) reset = nullptr;

    // Loads the library with the log categories of `level` (ae_log_mask bits) and the capturing
    // logger, installed through AE_EXT_CTRL_SET_FUNC of `sensor`, which also sets the mask.
    void load(const char* level, uint32_t sensor = 9) {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level", "vendor.autotesttool.enable",
                                 "vendor.debug.ae.sync.manual", "vendor.debug.ae.sync.evofst",
                                 "vendor.debug.ae.sync.perf.enable"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", level, 1);
        ASSERT_NO_FATAL_FAILURE(ae.load());
        init = reinterpret_cast<decltype(init)>(dlsym(ae.handle, "ae_sync_init"));
        main = reinterpret_cast<decltype(main)>(dlsym(ae.handle, "ae_sync_main"));
        ctrl = reinterpret_cast<decltype(ctrl)>(dlsym(ae.handle, "ae_sync_ctrl"));
        reset = reinterpret_cast<decltype(reset)>(dlsym(ae.handle, "ae_sync_reset"));
        ASSERT_TRUE(init && main && ctrl && reset);
        ext_func_common functions = {cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
        ae_algo_item item = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
        ae_algo_item_group group = {1, &item};
        ASSERT_EQ(ae.ext(AE_EXT_CTRL_SET_FUNC, sensor, &group, sizeof group, nullptr, 0), 1);
        host_lines().clear();
    }

    int platform(uint32_t p) {
        aesync_item item = {0, 0, sizeof p, 0, &p};
        return ctrl(AESYNC_CTRL_PLATFORM, &item, sizeof item, nullptr, 0);
    }

    // A control with the items as its in group.
    int control(uint32_t id, std::vector<aesync_item> items) {
        aesync_item_group g = {static_cast<uint32_t>(items.size()), 0, items.data()};
        return ctrl(id, &g, sizeof g, nullptr, 0);
    }

    int frame(std::vector<aesync_item> in, std::vector<aesync_item> out) {
        aesync_item_group gi = {static_cast<uint32_t>(in.size()), 0, in.data()};
        aesync_item_group go = {static_cast<uint32_t>(out.size()), 0, out.data()};
        return main(&gi, sizeof gi, &go, sizeof go);
    }
};

inline bool has_line(const std::string& line) {
    for (const std::string& l : host_lines()) {
        if (l == line) return true;
    }
    return false;
}
