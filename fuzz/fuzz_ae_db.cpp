// Fuzz target over the parameter-database layer and the auto-exposure accessor: the input is a
// database file, written to a scratch file and opened as both the map and the parameter database,
// once in each load mode the libraries use, and scenario keys are loaded from it. A damaged file
// must give error lines and records that keep their old bytes, never a crash.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "ae_db_DBHandle.h"
#include "fuzz_targets.h"

namespace {

// One scratch file per process, rewritten for every input and removed at exit.
class ScratchFile {
public:
    ScratchFile() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/cam3a_fuzz_db_XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0) abort();  // nowhere to put the input: nothing can be tested
        close(fd);
        path_ = pattern;
    }
    ~ScratchFile() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

    void write(const uint8_t* data, size_t size) const {
        const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) abort();
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n <= 0) abort();
            data += n;
            size -= static_cast<size_t>(n);
        }
        close(fd);
    }

private:
    std::string path_;
};

// Every key id set to `id`, but the sensor (field 0) to `sensor`; parameter-set ids as given.
config::ae_ParamMap key(int32_t sensor, int32_t id, int32_t group = 0, int32_t pline = 0) {
    config::ae_ParamMap k = {};
    for (auto field : ae_db_keyFields) k.*field = id;
    k.db_SensorIDAE = sensor;
    k.ae_group_ParamID = group;
    k.ae_grouppline_ParamID = pline;
    return k;
}

// Reads every byte of the records a load handed out, so that an address outside the handle's
// records is caught by the sanitizers.
void touch(const ae_db_AllParamPtr& records) {
    volatile uint8_t sink = 0;
    const uint8_t* group = reinterpret_cast<const uint8_t*>(records.group);
    const uint8_t* pline = reinterpret_cast<const uint8_t*>(records.grouppline);
    uint8_t sum = 0;
    if (group) for (size_t i = 0; i < sizeof *records.group; ++i) sum = static_cast<uint8_t>(sum + group[i]);
    if (pline) for (size_t i = 0; i < sizeof *records.grouppline; ++i) sum = static_cast<uint8_t>(sum + pline[i]);
    sink = sum;
    (void)sink;
}

void exercise(ae_db_DBHandle* handle) {
    // Keys the fixtures map (1..3), one they lack, and the extremes.
    const config::ae_ParamMap keys[] = {key(1, 1), key(2, 1), key(3, 3), key(-1, 2147483647)};
    for (const config::ae_ParamMap& k : keys) {
        ae_db_AllParamPtr records = {nullptr, nullptr};
        ae_db_loadData(handle, &k, &records);
        touch(records);
    }
    ae_db_AllParamPtr records = {nullptr, nullptr};
    for (const int32_t id : {2, -1}) {
        const config::ae_ParamMap ids = key(1, 1, id, id);
        ae_db_loadDataFromParamID(handle, &ids, &records);
        touch(records);
    }
    // The caches: limited, dropped, cleared, then the same loads again.
    ae_db_setCacheSizeParam(handle, 1);
    ae_db_setCacheSizeParamMapCreator(handle, 1);
    ae_db_clearCacheParam(handle, 0, 1);
    ae_db_clearCacheParam(handle, 11, 2);
    ae_db_reset(handle);
    const config::ae_ParamMap again = key(1, 1);
    ae_db_loadData(handle, &again, &records);
    touch(records);
    ae_db_clearCache(handle);
    ae_db_clearCacheParamAll(handle);
    ae_db_getDateModified(handle);
    if (ae_db_getSqlHandleMap(handle)) {
        ae_db_loadAllDataKey(handle);
        ae_db_loadAllDataMap(handle);
    }
    if (ae_db_getSqlHandleParam(handle)) ae_db_loadAllDataParam(handle);
}

}  // namespace

int cam3a_fuzz_ae_db(const uint8_t* data, size_t size) {
    static const ScratchFile file;
    file.write(data, size);
    // The mode of the libraries (lazy, as the v7 platforms and the pipe allocate), that of the
    // defaults (key tables and map preloaded), and lazy with the parameter tables preloaded.
    for (const uint64_t flags : {uint64_t{dbLoad_Lazy}, uint64_t{0}, uint64_t{dbLoad_Lazy | dbLoad_PreloadParam}}) {
        const dbHandleConfig config = {file.path().c_str(), file.path().c_str(), flags};
        ae_db_DBHandle* handle = nullptr;
        ae_db_allocateDBHandleFromConfig(&handle, &config);
        if (!handle) continue;
        exercise(handle);
        ae_db_deallocateDBHandle(&handle);
    }
    return 0;
}
