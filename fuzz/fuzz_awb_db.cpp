// Fuzz target over the white-balance database handle and libtindle's use of what it loads: the
// input is a database file, written to a scratch file and opened as both the map and the
// parameter database by the handle in each load mode, then scenario keys and parameter-set ids
// are loaded from it; finally a libtindle instance takes the file as its tuning (SET_DB_PATH),
// loads a scenario key and a parameter-set id, and runs frames with every assist enabled, so
// that the loaded tuning values reach the estimation. A damaged file must give error lines and
// keep the previous tuning, never a crash.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <tuple>

#include "awb_db_DBHandle.h"
#include "awb_neutral_tuning.h"
#include "fuzz_ae_host.h"
#include "fuzz_awb_host.h"
#include "fuzz_targets.h"
#include "tindle.h"

namespace fuzz_awb {
namespace {

// Every key id `id`, the sensor `sensor`; the parameter-set ids as given.
config::awb_ParamMap key(int32_t sensor, int32_t id, int32_t param = 0, int32_t lite = 0) {
    config::awb_ParamMap k = {};
    for (auto field : awb_db_keyFields) k.*field = id;
    k.db_SensorIDAWB = sensor;
    k.awb_ParamID = param;
    k.awb_grouplite_ParamID = lite;
    return k;
}

// Reads every byte of the records a load handed out, so that an address outside the handle's
// records is caught by the sanitizers.
template <typename T>
uint8_t sum_of(const T* record) {
    uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    if (record) for (size_t i = 0; i < sizeof *record; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum;
}
void touch(const awb_db_AllParamPtr& r) {
    volatile uint8_t sink = static_cast<uint8_t>(sum_of(r.groupnormal) + sum_of(r.grouphwstat) + sum_of(r.groupaisa) +
                                                 sum_of(r.groupaima) + sum_of(r.grouphdrwb) + sum_of(r.grouplite));
    (void)sink;
}

void exercise(awb_db_DBHandle* handle) {
    // Keys the fixtures map (ids 1, sensor 2), one they lack, and the extremes.
    const config::awb_ParamMap keys[] = {key(1, 1), key(2, 1), key(3, 3), key(-1, 2147483647)};
    for (const config::awb_ParamMap& k : keys) {
        awb_db_AllParamPtr records = {};
        awb_db_loadData(handle, &k, &records);
        touch(records);
        awb_db_compareParamID(handle);
        const config::awb_ParamMap offset = awb_db_addIdOffsets(handle, &k);
        (void)offset;
    }
    awb_db_AllParamPtr records = {};
    for (const int32_t id : {1, 2, 0, -1}) {
        const config::awb_ParamMap ids = key(1, 1, id, id);
        awb_db_loadDataFromParamID(handle, &ids, &records);
        touch(records);
    }
    // The caches: limited, dropped group by group, cleared, then the same loads again.
    awb_db_setCacheSizeParam(handle, 1);
    awb_db_setCacheSizeParamMapCreator(handle, 1);
    for (const uint32_t group : {0u, 41u, 43u, 45u, 47u, 60u, 0xFFFFFFFFu}) awb_db_clearCacheParam(handle, group, 1);
    awb_db_reset(handle);
    const config::awb_ParamMap again = key(1, 1);
    awb_db_loadData(handle, &again, &records);
    touch(records);
    awb_db_clearCache(handle);
    awb_db_clearCacheParamMapCreator(handle);
    awb_db_getDateModified(handle);
    awb_db_loadAllDataKey(handle);
    awb_db_loadAllDataMap(handle);
    awb_db_loadAllDataParam(handle);
}

// The host's scenario key of SET_PARAM_MAP_KEY_ORG: update flag, then 12 key ids (the reload
// flag among them, sixth).
struct HostKey {
    int8_t update;
    int32_t ids[12];
};
static_assert(sizeof(HostKey) == 52, "the host key is 52 bytes");

HostKey host_key(int32_t sensor) {
    HostKey k = {1, {}};
    for (int32_t& id : k.ids) id = 1;
    k.ids[1] = sensor;
    k.ids[6] = 0;
    return k;
}

int32_t ctrl(uint32_t command, const void* in, uint32_t in_size, void* out = nullptr, uint32_t out_size = 0) {
    return awb_algo_ctrl(0, command, const_cast<void*>(in), in_size, out, out_size);
}

// Two frames of a scene with every assist enabled (their inputs absent: the assists run on what
// the tuning gives them).
void frames(awb_output_t* output, int32_t* magic) {
    const Setup& s = setup();
    for (uint32_t k = 0; k < 2; ++k, ++*magic) {
        const std::vector<uint8_t>& scene = s.small_scenes[k];
        const awb_stat_info_t info = awb_tuning::frame_stat_info(scene.data(), kAwbSmallGridX * 32, *magic);
        ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info);
        awb_input_t in = awb_tuning::frame_input(scene.data(), kAwbSmallGridX * 32, *magic, 100);
        awb_algo_main(0, &in, output);
    }
}

void apply(const std::string& path) {
    static const awb_tuning::NvramBlock nvram = awb_tuning::neutral_nvram();
    auto init = std::make_unique<awb_init_input_t>();
    auto output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    nvram.into(init.get());
    init->stat_conf = awb_tuning::neutral_stat_conf(kAwbSmallGridX, kAwbSmallGridY);
    init->awb_mode = 1;
    init->host_log = host_log;
    init->host_err_log = host_err_log;
    awb_algo_create(0);
    const awb_ext_func functions = {host_log, host_err_log, fuzz_ae::kHostFunctions.get_prop,
                                    fuzz_ae::kHostFunctions.set_prop, host_log};
    ctrl(AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &functions, sizeof functions);
    awb_algo_init(0, init.get(), &init_out);
    ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0);
    const int32_t on = 1;
    for (const uint32_t command : {AWB_ALGO_CTRL_SET_SA_ENABLE, AWB_ALGO_CTRL_SET_MA_ENABLE,
                                   AWB_ALGO_CTRL_SET_CS_ENABLE, AWB_ALGO_CTRL_SET_AIFA_ENABLE}) {
        ctrl(command, &on, sizeof on);
    }
    const char* paths[2] = {path.c_str(), path.c_str()};
    ctrl(AWB_ALGO_CTRL_SET_DB_PATH, paths, sizeof paths);
    int32_t magic = 1;
    int32_t result[3] = {};
    for (const int32_t sensor : {1, 2}) {
        const HostKey k = host_key(sensor);
        ctrl(AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &k, sizeof k, result, sizeof result);
        frames(output.get(), &magic);
    }
    struct {
        int8_t update;
        int32_t id;
    } by_id = {1, 2};
    ctrl(AWB_ALGO_CTRL_SET_PARAM_ID, &by_id, sizeof by_id, result, sizeof result);
    frames(output.get(), &magic);
    awb_algo_destroy(0);
}

}  // namespace
}  // namespace fuzz_awb

int cam3a_fuzz_awb_db(const uint8_t* data, size_t size) {
    using namespace fuzz_awb;
    static const std::string path = setup().root.dir.file("fuzzed.db");
    if (!write_file(path, std::string(reinterpret_cast<const char*>(data), size))) abort();
    fuzz_ae::properties().clear();
    // The mode of the library (key tables and map preloaded), lazy, and lazy with the parameter
    // tables preloaded.
    for (const uint64_t flags : {uint64_t{0}, uint64_t{dbLoad_Lazy}, uint64_t{dbLoad_Lazy | dbLoad_PreloadParam}}) {
        const dbHandleConfig config = {path.c_str(), path.c_str(), flags};
        awb_db_DBHandle* handle = nullptr;
        awb_db_allocateDBHandleFromConfig(&handle, &config);
        if (!handle) continue;
        exercise(handle);
        awb_db_deallocateDBHandle(&handle);
    }
    apply(path);
    return 0;
}
