// libcorvin loaded the way a camera host loads it: dlopen, the entry points by name, a recording
// logger and a property map installed by AF_SET_EXTERNAL_FUNCTION_SET. Each test case runs in a
// process of its own, so the library's process-wide state starts fresh in every case.
#pragma once

#include <dlfcn.h>
#include <string.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_test_props.h"
#include "af_tuning.h"
#include "corvin.h"
#include "ext_func_common.h"
#include "log_capture.h"

namespace af_host {

using af_test::get_prop;
using af_test::props;

inline std::vector<std::string>& lines() { return cam3a_test::LoggerCapture::lines(); }

// The captured lines that hold the text anywhere.
inline std::vector<std::string> lines_containing(const char* text) {
    std::vector<std::string> out;
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos) out.push_back(line);
    }
    return out;
}

struct Corvin {
    void* handle = nullptr;
    decltype(&af_Init) init = nullptr;
    decltype(&af_Process) process = nullptr;
    decltype(&af_Finalize) finalize = nullptr;
    // The per-device database handles live as long as the library (by design, a host never
    // unloads it): a test that opened one keeps the library loaded, so that they stay reachable.
    bool keep_loaded = false;

    // Loads the library and installs the logger and the property map; ASSERTs on failure.
    void load() {
        handle = dlopen(CAM3A_LIB_corvin, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "af_Init"));
        process = reinterpret_cast<decltype(process)>(dlsym(handle, "af_Process"));
        finalize = reinterpret_cast<decltype(finalize)>(dlsym(handle, "af_Finalize"));
        ASSERT_TRUE(init && process && finalize);
        ext_func_common functions = {cam3a_test::LoggerCapture::log, get_prop, nullptr, nullptr};
        process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
    }
    ~Corvin() {
        if (handle && !keep_loaded) dlclose(handle);
    }

    // AF_INIT_V2 with the tuning builders' init record and NVRAM block and a zeroed hardware
    // configuration.
    // AF_INIT_V2 with the builders' default block and record, or the ones given.
    void init_v2(uint32_t device, af_tuning::NvramBlock* given_block = nullptr,
                 const af_InitInput* given_record = nullptr) {
        af_tuning::NvramBlock own_block;
        af_tuning::NvramBlock& block = given_block ? *given_block : own_block;
        af_InitInput record = given_record ? *given_record : af_tuning::initInput();
        af_HwConfig hw = {};
        af_InitOutput out = {};
        af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                                   {1, 0, &hw, sizeof hw, 0},
                                   {2, 0, block.get(), 6408, 0},
                                   {3, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {4, 0, items};
        process(device, AF_INIT_V2, &param, sizeof param);
    }

    // Word `byte` of the tuning block of `type` the device uses (AF_GET_TUNING_PARAM); -12345
    // when the block is not served.
    int32_t tuning_word(uint32_t device, uint32_t type, size_t byte) {
        af_TuningQuery query = {type, 0, nullptr, 0, 0};
        af_ProcessItem items[1] = {{0, 0, &query, sizeof query, 0}};
        af_ProcessParam param = {1, 0, items};
        process(device, AF_GET_TUNING_PARAM, &param, sizeof param);
        if (!query.data || byte + 4 > static_cast<size_t>(query.size) * 4) return -12345;
        int32_t value;
        memcpy(&value, static_cast<const uint8_t*>(query.data) + byte, sizeof value);
        return value;
    }

    // af_Init with one item of `size` bytes at `item` (no param for a null item).
    void init_with(uint32_t device, void* item, int32_t size) {
        af_ProcessItem items[1] = {{0, 0, item, size, 0}};
        af_ProcessParam param = {1, 0, items};
        uint32_t out_size = 0;
        init(device, item ? &param : nullptr, sizeof param, nullptr, &out_size);
    }
};

}  // namespace af_host
