// A small camera host: loads each 3A library with dlopen, as the camera HAL does, and prints
// what it finds; then plays a camera for the auto-exposure library: a sensor initialised on a
// small tuning database made for the demo, a few hundred frames of statistics from a simple scene
// (four times brighter halfway), the library's exposure applied frame by frame, one line per
// frame. Libraries are looked up in the folder given with --libdir, else in ../lib beside this
// program (the layout of both the build tree and an install tree).
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "ae_camera.h"
#include "ae_report_types.h"
#ifdef CAM3A_HOST_AE_LOOP
#include "ae_loop_tuning.h"
#endif

namespace {

struct Deliverable {
    const char* file;
    const char* role;
    const char* versionSymbols[3];
};

const Deliverable kDeliverables[] = {
    {"libmerrow.so", "auto exposure", {"merrow_GetModuleVersionString", nullptr, nullptr}},
    {"libsallow.so", "auto-exposure pipe", {"sallow_GetModuleVersionString", nullptr, nullptr}},
    {"libtindle.so", "auto white balance",
     {"tindle_GetModuleVersionString", "tindle_GetModuleVersionPatchString", nullptr}},
    {"libcorvin.so", "auto focus",
     {"corvin_GetModuleVersionString", "corvin_GetModuleVersionPatchString", "corvin_GetModuleDateString"}},
};

std::string defaultLibDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "lib";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.find_last_of('/'));
    return dir + "/../lib";
}

#ifdef CAM3A_HOST_AE_LOOP
constexpr int kFrames = 240;
constexpr uint32_t kSensor = 0;
constexpr uint32_t kPlatformV7_0 = 1;

// Quiet by default: the library's own lines only with --verbose.
int quiet_log(const char*, ...) { return 0; }

// The AE frame loop on libmerrow. Returns 0 when every frame ran.
int run_ae_loop(const std::string& libDir, bool verbose) {
    const std::string path = libDir + "/libmerrow.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::printf("AE loop: load failed: %s\n", dlerror());
        return 1;
    }
    cam3a_camera::Host host;
    host.ae.init = reinterpret_cast<decltype(host.ae.init)>(dlsym(handle, "ae_algo_init"));
    host.ae.main = reinterpret_cast<decltype(host.ae.main)>(dlsym(handle, "ae_algo_main"));
    host.ae.ctrl = reinterpret_cast<decltype(host.ae.ctrl)>(dlsym(handle, "ae_algo_ctrl"));
    if (!host.ae.init || !host.ae.main || !host.ae.ctrl) {
        std::printf("AE loop: entry points missing\n");
        return 1;
    }

    // The host's callbacks first (the library logs through them), then the platform.
    unsigned char functions[AE_ALGO_SET_EXT_SIZE] = {};
    if (!verbose) {
        ext_func_common quiet = {quiet_log, nullptr, nullptr, nullptr};
        std::memcpy(functions, &quiet, sizeof quiet);
    }
    ae_algo_item ext = {0, AE_ALGO_SET_EXT_SIZE, functions};
    uint32_t platform = kPlatformV7_0;
    ae_algo_item select = {0, sizeof platform, &platform};
    if ((!verbose && host.ae.ctrl(AE_ALGO_CTRL_SET_EXT, kSensor, &ext, sizeof ext, nullptr, 0) != 1) ||
        host.ae.ctrl(AE_ALGO_CTRL_SET_PLATFORM, kSensor, &select, sizeof select, nullptr, 0) != 1) {
        std::printf("AE loop: platform selection refused\n");
        return 1;
    }

    char dir[] = "/tmp/cam3a_demo_XXXXXX";
    if (!mkdtemp(dir)) {
        std::printf("AE loop: no scratch folder\n");
        return 1;
    }
    const std::string map = std::string(dir) + "/ParameterDB.db";
    const std::string param = std::string(dir) + "/ParameterDB_ae.db";
    std::string why;
    const bool built = ae_loop_tuning::build(map, param, &why);
    int failures = 0;
    if (!built) {
        std::printf("AE loop: demo tuning not written: %s\n", why.c_str());
        ++failures;
    } else if (host.init(map.c_str(), param.c_str()) != 1) {
        std::printf("AE loop: init refused\n");
        ++failures;
    } else {
        std::printf("\nAE loop on %s: target %d, scene x4 at frame %d\n", path.c_str(), ae_loop_tuning::kTarget,
                    kFrames / 2 + 1);
        std::printf("%5s %7s %8s %10s %6s %6s %5s %6s\n", "frame", "BV", "Y", "exp_us", "afe", "isp", "state",
                    "stable");
        for (int i = 0; i < kFrames && failures == 0; ++i) {
            if (i == kFrames / 2) host.sensor_model.scene *= 4;
            const uint32_t y = host.sensor_model.luminance();
            if (host.run_frame() != 1) {
                ++failures;
                break;
            }
            ae_info_record info;
            std::memset(&info, 0, sizeof info);
            ae_algo_item item = {1, sizeof info, &info};
            ae_algo_item_group out = {1, &item};
            host.ae.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &out, sizeof out);
            std::printf("%5d %7.2f %8u %10.1f %6u %6u %5d %6d\n", host.frame, info.bv / 1000.0, y,
                        static_cast<double>(host.sensor_model.exp_ns) / 1000.0, host.sensor_model.afe,
                        host.sensor_model.isp, host.vsync.state, info.stable[0]);
        }
        const int32_t y = static_cast<int32_t>(host.sensor_model.luminance());
        std::printf("AE loop: final luminance %d for target %d\n", y, ae_loop_tuning::kTarget);
    }
    unlink(map.c_str());
    unlink(param.c_str());
    rmdir(dir);
    auto reset = reinterpret_cast<decltype(&ae_algo_reset)>(dlsym(handle, "ae_algo_reset"));
    if (reset) reset(kSensor);
    return failures;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    std::string libDir = defaultLibDir();
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--libdir") == 0 && i + 1 < argc) {
            libDir = argv[++i];
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else {
            std::fprintf(stderr, "usage: %s [--libdir DIR] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    int failures = 0;
    for (const Deliverable& d : kDeliverables) {
        const std::string path = libDir + "/" + d.file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::printf("%-14s %-20s load failed: %s\n", d.file, d.role, dlerror());
            ++failures;
            continue;
        }
        std::printf("%-14s %-20s", d.file, d.role);
        for (const char* sym : d.versionSymbols) {
            if (!sym) break;
            auto fn = reinterpret_cast<const char* (*)()>(dlsym(handle, sym));
            std::printf(" %s", fn ? fn() : "(missing)");
            if (!fn) ++failures;
        }
        std::printf("\n");
        dlclose(handle);
    }
    std::printf("%s\n", failures ? "some libraries failed to load" : "all four libraries loaded");
#ifdef CAM3A_HOST_AE_LOOP
    failures += run_ae_loop(libDir, verbose);
#else
    (void)verbose;
#endif
    return failures ? 1 : 0;
}
