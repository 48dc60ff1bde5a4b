// What the libmerrow fuzz targets share: the host (its callbacks and properties), the fixed tuning
// database, the buffers of one call, and the readers of record bytes and sizes from the input.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "ae_v7_0_tuning_db.h"
#include "ext_func_common.h"
#include "fuzz_ae_exports_program.h"
#include "fuzz_block_pool.h"
#include "fuzz_input.h"
#include "merrow.h"

namespace fuzz_ae {

// Declared sizes above this get no buffer: larger than any record, the debug ring included.
constexpr size_t kMaxBuffer = 600000;

// The host's properties, read through its get_prop callback.
std::map<std::string, std::string>& properties();

// The host's callbacks: every log line formatted and dropped, properties from properties().
extern const ext_func_common kHostFunctions;

// ---- The fixed tuning database ------------------------------------------------------------------

// Key id 2 of the sensor selects the pattern sets 6 and 8 (arbitrary bytes as tuning), every other
// key the sets 5 and 7 of plausible tuning. Built once per process.
struct Tuning {
    ae_db_test::Files files;
    std::string missing = files.dir.file("missing.db");
    Tuning() {
        const std::vector<ae_db_test::Rule> rules = {{1, {{0, "20"}}, 6, 8}, {2, {}, 5, 7}};
        bool made = ae_db_test::createMap(files.map, {}, &rules) &&
                    ae_db_test::createParam(files.param, {5, 6}, {7, 8}) &&
                    ae_db_test::storeGroup(files.param, 5, *ae_v7_0_test::stored_group(111)) &&
                    ae_db_test::storePline(files.param, 7, ae_v7_0_test::stored_pline());
        if (!made) abort();  // without its database the target would test nothing it claims to
        // The API dump creates its record file under the temporary folder: keep it in ours.
        setenv("TMPDIR", files.dir.path().c_str(), 1);
    }
};

// The database, built on first use.
Tuning& tuning();

// ---- Buffers of one call ------------------------------------------------------------------------

// Every buffer handed to the library in one call, freed after it. Each is its own allocation of
// exactly the declared size, so that a read or write past it is caught.
class Arena {
public:
    ~Arena() {
        for (void* p : blocks_) {
            if (!cam3a_fuzz::pool_release(p)) free(p);
        }
    }
    void* alloc(size_t n) {
        // Statistics buffers are large: they come from the pool, at their exact size all the same.
        void* p = n >= cam3a_fuzz::kPooledBlockBytes ? cam3a_fuzz::pool_alloc(n, false) : malloc(n ? n : 1);
        if (!p) abort();
        blocks_.push_back(p);
        return p;
    }
    template <typename T>
    T* copy(const void* from, size_t n) {
        void* p = alloc(n);
        if (n) memcpy(p, from, n);
        return static_cast<T*>(p);
    }

private:
    std::vector<void*> blocks_;
};

// One of the values, or a word of the input where the list says kFromInput.
template <size_t N>
uint32_t pick_value(FuzzInput& in, const uint32_t (&values)[N]) {
    const uint32_t v = in.pick(values);
    return v == kFromInput ? in.u32() : v;
}

// The word repeated over the record's whole words; a last partial word keeps its bytes.
void fill_word(uint8_t* image, size_t size, uint32_t word);

// A record's bytes: a fill and a few words placed at chosen offsets.
void fill(FuzzInput& in, uint8_t* image, size_t size);

// The host's callbacks, each present or null by a mask byte of the input.
ext_func_common pick_functions(FuzzInput& in);

// A byte count for a buffer behind a record.
uint32_t pick_block_size(FuzzInput& in);

// A block's bytes: the fill, and in a buffer large enough to be statistics, an AAO grid (bytes 0
// and 1 of the AAO region) of 1..128 blocks a side unless the fill's bytes are kept, and
// sometimes a scene over the whole buffer (fuzz_ae_scene.h).
void fill_block(FuzzInput& in, uint8_t* block, uint32_t n);

// A declared size for a record of `max` bytes (0 when the receiver's maximum is unknown).
uint32_t pick_size(FuzzInput& in, uint32_t max);

// libmerrow's callbacks (for the targets that link it): installed through an instance of the
// sensor; false when the sensor has no instance and none can be made for it.
inline bool install_host_functions(uint32_t sensor) {
    unsigned char data[AE_ALGO_SET_EXT_SIZE] = {};
    memcpy(data, &kHostFunctions, sizeof kHostFunctions);
    ae_algo_item item = {0, AE_ALGO_SET_EXT_SIZE, data};
    return ae_algo_ctrl(AE_ALGO_CTRL_SET_EXT, sensor, &item, sizeof item, nullptr, 0) == 1;
}

// Every input starts with the host's callbacks and properties and without instances. The
// callbacks are process-wide, and only a call that names a sensor can change them: they are
// installed once for the process, and again at the end of an input through an instance the
// input left (an instance of its own would cost a 4 MB block), before its sensors are reset.
inline void begin_input() {
    static const bool installed = [] {
        install_host_functions(0);
        ae_algo_reset(0);
        return true;
    }();
    (void)installed;
    properties().clear();
}
template <typename Sensors>
void end_input(const Sensors& sensors) {
    properties().clear();
    bool installed = false;
    for (auto it = sensors.begin(); it != sensors.end() && !installed; ++it) installed = install_host_functions(*it);
    for (const auto sensor : sensors) ae_algo_reset(sensor);
    if (!installed && !sensors.empty()) {
        install_host_functions(0);
        ae_algo_reset(0);
    }
}
}  // namespace fuzz_ae
