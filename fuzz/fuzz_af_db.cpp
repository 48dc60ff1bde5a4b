// Fuzz target over the auto-focus database handle and libcorvin's use of what it loads: the input
// is a database file, written to a scratch file and opened as both the map and the parameter
// database by the handle in each load mode, then scenario keys and parameter-set ids are loaded
// from it; finally a libcorvin device takes the file as its databases (af_Init), scenario keys are
// selected with AF_SET_PARAM_MAP_KEY_ORG, the loaded group record is applied by AF_INIT_V2 and by
// the camera-debug reload, and frames run in modes 1, 2, 6 and 7, so that the decoded values
// reach the modules. A damaged file must give error lines and keep the previous tuning, never a
// crash.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_db_DBHandle.h"
#include "af_frame_items.h"
#include "af_init_items.h"
#include "af_tuning.h"
#include "corvin.h"
#include "db_fixture.h"
#include "fuzz_ae_host.h"
#include "fuzz_targets.h"

namespace fuzz_af_db {
namespace {

using fuzz_ae::properties;

// The device the library part uses; its database handle lives as long as the process, and each
// input's af_Init resets it onto the file the input wrote.
constexpr uint32_t kDev = 2;

// Every key id `id`, the sensor (the third key) `sensor`; the parameter-set id as given.
config::af_ParamMap key(int32_t sensor, int32_t id, int32_t param = 0) {
    config::af_ParamMap k = {};
    for (auto field : af_db_keyFields) k.*field = id;
    k.*af_db_keyFields[2] = sensor;
    k.af_ParamID = param;
    return k;
}

// Reads every byte of the record a load handed out, so that an address outside the handle's
// records is caught by the sanitizers.
void touch(const config::af_group_Param* group) {
    uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(group);
    if (group) for (size_t i = 0; i < sizeof *group; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    volatile uint8_t sink = sum;
    (void)sink;
}

void exercise(af_db_DBHandle* handle) {
    // Keys the seeds map (ids 1, sensor 2), one they lack, and the extremes.
    const config::af_ParamMap keys[] = {key(1, 1), key(2, 1), key(3, 3), key(-1, 2147483647)};
    for (const config::af_ParamMap& k : keys) {
        config::af_group_Param* group = nullptr;
        af_db_loadData(handle, &k, &group);
        touch(group);
        af_db_isParamIDChanged(handle);
        touch(af_db_getParamMapOrgPtr(handle) ? group : nullptr);
    }
    config::af_group_Param* group = nullptr;
    for (const int32_t id : {1, 2, 0, -1}) {
        const config::af_ParamMap ids = key(1, 1, id);
        af_db_loadDataFromParamID(handle, &ids, &group);
        touch(group);
    }
    // The caches: limited, dropped, cleared, then the same load again.
    af_db_setCacheSizeParam(handle, 1);
    af_db_setCacheSizeParamMapCreator(handle, 1);
    for (const int32_t id : {1, 2, -1}) af_db_clearCacheParam(handle, 0, id);
    af_db_clearCacheParamAll(handle);
    af_db_reset(handle);
    const config::af_ParamMap again = key(1, 1);
    af_db_loadData(handle, &again, &group);
    touch(group);
    af_db_clearCache(handle);
    af_db_clearCacheParamMapCreator(handle);
    af_db_getDateModified(handle);
    af_db_loadAllDataKey(handle);
    af_db_loadAllDataMap(handle);
    af_db_loadAllDataParam(handle);
}

// The statistics of a photograph at three lens positions, rendered once per process.
struct Scene {
    cam3a_camera::af_lens::AfoCamera cam;
    std::vector<std::vector<uint8_t>> frames;
    Scene() {
        cam.scene.image = cam3a_camera::af_lens::camera_photo();
        cam.scene.sharpest = 520;
        for (const int32_t dac : {300, 520, 700}) frames.push_back(cam.frame(dac));
    }
};
Scene& scene() {
    static Scene s;
    return s;
}

void process(uint32_t command, void* param, int32_t size) {
    af_Process(kDev, command, static_cast<af_ProcessParam*>(param), size);
}

void init_v2() {
    auto block = std::make_unique<af_tuning::NvramBlock>();
    af_InitInput record = af_tuning::initInput();
    af_HwConfig hw = {};
    af_InitOutput out = {};
    af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                               {1, 0, &hw, sizeof hw, 0},
                               {2, 0, block->get(), 6408, 0},
                               {3, 0, &out, sizeof out, 0}};
    af_ProcessParam param = {4, 0, items};
    process(AF_INIT_V2, &param, sizeof param);
}

void set_key(int32_t sensor) {
    af_tuning::ParamKey k = af_tuning::paramKey(sensor);
    process(AF_SET_PARAM_MAP_KEY_ORG, &k, sizeof k);
}

// Frames in modes 1, 2, 6 and 7, triggered, the lens following the device's command; the
// camera-debug line `debug` (when given) is served by the first frame.
void frames(const char* debug = nullptr) {
    Scene& s = scene();
    auto host = std::make_unique<cam3a_camera::af_lens::AfoHostFrame>(af_Process, kDev, s.cam.config());
    if (debug) properties()["vendor.debug.af.input.2"] = debug;
    int32_t at = 300;
    for (const uint32_t mode : {1u, 2u, 6u, 7u}) {
        host->set_mode(mode);
        host->command(AF_TRIGGER);
        for (int32_t i = 0; i < 3; ++i) {
            std::vector<uint8_t>& afo = s.frames[static_cast<size_t>(i)];
            host->frame(at, afo);
            if (host->out.focus_pos >= 0 && host->out.focus_pos <= 1023) at = host->out.focus_pos;
        }
    }
}

void apply(const std::string& path) {
    const ext_func_common functions = fuzz_ae::kHostFunctions;
    af_Process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(const_cast<ext_func_common*>(&functions)),
               sizeof functions);
    properties()["vendor.debug.af.enable.2"] = "1";  // the camera-debug channel, read at af_Init
    af_CreateInfo info = {path.c_str(), path.c_str(), 0, 0};
    af_ProcessItem item = {0, 0, &info, sizeof info, 0};
    af_ProcessParam param = {1, 0, &item};
    uint32_t out_size = 0;
    af_Init(kDev, &param, sizeof param, nullptr, &out_size);
    init_v2();
    // The key of sensor 1, then sensor 2; initAF applies the loaded record again; the reload
    // (command 3) and the set-id assignment (command 4) load it once more through the channel.
    set_key(1);
    frames();
    set_key(2);
    init_v2();
    frames("3 0 1");
    frames("4 2");
    frames("4 1");
    af_Finalize(kDev, nullptr, 0, nullptr, nullptr);
}

}  // namespace
}  // namespace fuzz_af_db

int cam3a_fuzz_af_db(const uint8_t* data, size_t size) {
    using namespace fuzz_af_db;
    static cam3a_test::ScratchDir dir;
    static const std::string path = dir.file("fuzzed.db");
    if (!cam3a_test::writeFile(path, std::string(reinterpret_cast<const char*>(data), size))) abort();
    properties().clear();
    // The mode of the library (lazy), the key tables and map preloaded, and lazy with the
    // parameter tables preloaded.
    for (const uint64_t flags : {uint64_t{dbLoad_Lazy}, uint64_t{0}, uint64_t{dbLoad_Lazy | dbLoad_PreloadParam}}) {
        const dbHandleConfig config = {path.c_str(), path.c_str(), flags};
        af_db_DBHandle* handle = nullptr;
        af_db_allocateDBHandleFromConfig(&handle, &config);
        if (!handle) continue;
        exercise(handle);
        af_db_deallocateDBHandle(&handle);
    }
    apply(path);
    properties().clear();
    return 0;
}
