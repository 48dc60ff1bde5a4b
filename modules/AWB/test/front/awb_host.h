// libtindle loaded the way a camera host loads it: dlopen and the entry points by name. Each test
// case runs in a process of its own, so the library's slot table starts empty in every case.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tindle.h"

struct Tindle {
    void* handle = nullptr;
    decltype(&awb_algo_create) create = nullptr;
    decltype(&awb_algo_destroy) destroy = nullptr;
    decltype(&awb_algo_init) init = nullptr;
    decltype(&awb_algo_ctrl) ctrl = nullptr;
    decltype(&awb_algo_main) main = nullptr;
    decltype(&awb_algo_get_stat_ext) get_stat_ext = nullptr;
    decltype(&awb_algo_dbg_ctrl) dbg_ctrl = nullptr;

    // Loads the library; ASSERTs on failure. Never unloaded, as a host keeps it.
    void load() {
        handle = dlopen(CAM3A_LIB_tindle, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        create = reinterpret_cast<decltype(create)>(dlsym(handle, "awb_algo_create"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(handle, "awb_algo_destroy"));
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "awb_algo_init"));
        ctrl = reinterpret_cast<decltype(ctrl)>(dlsym(handle, "awb_algo_ctrl"));
        main = reinterpret_cast<decltype(main)>(dlsym(handle, "awb_algo_main"));
        get_stat_ext = reinterpret_cast<decltype(get_stat_ext)>(dlsym(handle, "awb_algo_get_stat_ext"));
        dbg_ctrl = reinterpret_cast<decltype(dbg_ctrl)>(dlsym(handle, "awb_algo_dbg_ctrl"));
        ASSERT_TRUE(create && destroy && init && ctrl && main && get_stat_ext && dbg_ctrl);
    }

    // Installs host callbacks through AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION with the first size bytes.
    int32_t set_ext_func(int32_t sensor, awb_ext_func funcs, uint32_t size = sizeof(awb_ext_func)) {
        return ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, size, nullptr, 0);
    }
};
