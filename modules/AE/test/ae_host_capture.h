// libmerrow loaded the way a camera host loads it: dlopen, the six entry points by name, and a
// capturing logger installed through the library's own callback control. Each test case runs in a
// process of its own, so the library's process-wide state starts fresh in every case.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_init_items.h"
#include "log_capture.h"
#include "merrow.h"

// Every call of the logger is one entry: the text exactly as formatted.
inline std::vector<std::string>& host_lines() { return cam3a_test::LoggerCapture::lines(); }

inline std::vector<std::string> host_lines_with(const char* head) { return cam3a_test::LoggerCapture::linesWith(head); }

// The captured lines that hold the text anywhere.
inline std::vector<std::string> host_lines_containing(const char* text) {
    std::vector<std::string> out;
    for (const std::string& line : host_lines()) {
        if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
}

// The captured lines without the property re-read reports.
inline std::vector<std::string> host_lines_without_props() {
    std::vector<std::string> out;
    for (const std::string& line : host_lines()) {
        if (line.rfind("[update_property_info]", 0) != 0) out.push_back(line);
    }
    return out;
}

struct Merrow {
    void* handle = nullptr;
    decltype(&ae_algo_init) init = nullptr;
    decltype(&ae_algo_main) main = nullptr;
    decltype(&ae_algo_ctrl) ctrl = nullptr;
    decltype(&ae_algo_ext) ext = nullptr;
    decltype(&ae_algo_reset) reset = nullptr;

    // Loads the library; ASSERTs on failure.
    void load() {
        handle = dlopen(CAM3A_LIB_merrow, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "ae_algo_init"));
        main = reinterpret_cast<decltype(main)>(dlsym(handle, "ae_algo_main"));
        ctrl = reinterpret_cast<decltype(ctrl)>(dlsym(handle, "ae_algo_ctrl"));
        ext = reinterpret_cast<decltype(ext)>(dlsym(handle, "ae_algo_ext"));
        reset = reinterpret_cast<decltype(reset)>(dlsym(handle, "ae_algo_reset"));
        ASSERT_TRUE(init && main && ctrl && ext && reset);
    }

    // Installs the capturing logger through AE_ALGO_CTRL_SET_EXT (which claims the sensor's slot)
    // and empties the capture.
    int install_logger(uint32_t sensor_id) {
        unsigned char data[AE_ALGO_SET_EXT_SIZE] = {};
        ext_func_common functions = {cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
        memcpy(data, &functions, sizeof functions);
        ae_algo_item item = {0, AE_ALGO_SET_EXT_SIZE, data};
        const int result = ctrl(AE_ALGO_CTRL_SET_EXT, sensor_id, &item, sizeof item, nullptr, 0);
        host_lines().clear();
        return result;
    }

    // A platform selection through ae_algo_ctrl.
    int select_platform(uint32_t sensor_id, uint32_t platform) {
        ae_algo_item item = {0, sizeof platform, &platform};
        return ctrl(AE_ALGO_CTRL_SET_PLATFORM, sensor_id, &item, sizeof item, nullptr, 0);
    }

    // A host's start of a v7_0 sensor: no platform override, information lines at the log level
    // (ae_log_mask bits), the library loaded, the capturing logger, platform v7_0 and one init call
    // with the three items it needs. ASSERTs on failure; the capture is left empty.
    void start_v7_0(uint32_t sensor_id, const char* log_level, ae_init_stat_info* stat, ae_init_exp_info* exp,
                    ae_scenario_key* key) {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.enable",
                                 "vendor.debug.ae_alg.log.level", "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", log_level, 1);
        ASSERT_NO_FATAL_FAILURE(load());
        ASSERT_EQ(install_logger(sensor_id), 1);
        ASSERT_EQ(select_platform(sensor_id, AE_PLATFORM_V7_0), 1);
        ae_algo_item items[] = {{AE_INIT_ITEM_STAT, sizeof *stat, stat},
                                {AE_INIT_ITEM_EXP, sizeof *exp, exp},
                                {AE_INIT_ITEM_KEY, sizeof *key, key}};
        ae_algo_item_group group = {3, items};
        ASSERT_EQ(init(sensor_id, &group, sizeof group), 1);
        host_lines().clear();
    }

    // Never unloaded, as a host keeps it: the instances a test leaves behind stay reachable
    // through the library's slot table until the process ends.
};
