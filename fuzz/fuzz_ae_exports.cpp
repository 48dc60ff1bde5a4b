// Fuzz target over libmerrow's entry points: the input is a program of calls (properties set,
// ae_algo_init, ae_algo_main, ae_algo_ctrl, ae_algo_ext, ae_algo_reset) for a handful of sensor
// ids, in one process, against a fixed tuning database. Ids, control and ext ids, item types,
// sizes and bytes are the fuzzer's, including item sizes that disagree with the records, short
// and oversized items and null data with a non-zero size. What the fuzzer does not choose is the
// truth of the host's own buffers: a buffer is always at least as large as the size declared for
// it, and a pointer inside a record points to a real buffer or is null (fuzz_ae_exports_layout.h).
//
// At the end of an input every id it named is reset, so each input starts without instances; the
// per-id database handles are process-wide by design and outlive the inputs.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ae_v7_0_tuning_db.h"
#include "fuzz_ae_exports_layout.h"
#include "fuzz_ae_exports_program.h"
#include "fuzz_block_pool.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "ae_v6_s_records.h"
#include "merrow.h"

namespace fuzz_ae {
namespace {

// ---- The host: its callbacks and its properties -------------------------------------------------

std::map<std::string, std::string>& properties() {
    static std::map<std::string, std::string> values;
    return values;
}

// Formats every line, so that a format that does not match its arguments is caught, and drops it
// (CAM3A_FUZZ_ECHO set in the environment prints it to standard error, for reading a reproducer).
int host_log(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (getenv("CAM3A_FUZZ_ECHO")) fputs(text, stderr);
    return n;
}

// At most 91 characters and the terminator, as the callback's contract says.
int host_get_prop(const char* name, char* value) {
    const auto found = properties().find(name);
    if (found == properties().end()) {
        value[0] = '\0';
        return 0;
    }
    const size_t n = found->second.size() < 91 ? found->second.size() : 91;
    memcpy(value, found->second.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}

int host_set_prop(const char* name, const char* value) {
    properties()[name] = std::string(value, strnlen(value, 91));
    return 0;
}

const ext_func_common kHostFunctions = {host_log, host_get_prop, host_set_prop, host_log};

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

Tuning& tuning() {
    static Tuning t;
    return t;
}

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

// Records the library may keep a pointer to across calls (the device information and gain
// table of the run-time control): one of each for the process, never freed.
struct KeptRecords {
    uint8_t device[128];
    uint8_t gain[4100];
    uint8_t shared[65536];
};

KeptRecords& kept() {
    static KeptRecords* records = new KeptRecords();
    return *records;
}

constexpr size_t kMaxBuffer = 600000;  // larger than any record, the debug ring included

void put_pointer(std::vector<uint8_t>& image, size_t at, const void* p) {
    if (at + sizeof p <= image.size()) memcpy(&image[at], &p, sizeof p);
}

void put_u32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    if (at + sizeof v <= image.size()) memcpy(&image[at], &v, sizeof v);
}

// One of the values, or a word of the input where the list says kFromInput.
template <size_t N>
uint32_t pick_value(FuzzInput& in, const uint32_t (&values)[N]) {
    const uint32_t v = in.pick(values);
    return v == kFromInput ? in.u32() : v;
}

// A record's bytes: a fill and a few words placed at chosen offsets.
void fill(FuzzInput& in, uint8_t* image, size_t size) {
    switch (in.below(kFillModes)) {
        case kFillZero: memset(image, 0, size); break;
        case kFillHead: {
            memset(image, 0, size);
            in.bytes(image, size < 256 ? size : 256);
            break;
        }
        case kFillWord: {
            const uint32_t word = in.u32();
            for (size_t i = 0; i + 4 <= size; i += 4) memcpy(image + i, &word, 4);
            break;
        }
        default: in.bytes(image, size); break;
    }
    const uint32_t patches = in.below(kMaxPatches + 1);
    for (uint32_t i = 0; i < patches && size >= 4; ++i) {
        const size_t at = static_cast<size_t>(in.below(static_cast<uint32_t>(size / 4))) * 4;
        const uint32_t v = pick_value(in, kWords);
        memcpy(image + at, &v, 4);
    }
}

ext_func_common pick_functions(FuzzInput& in) {
    const uint8_t mask = in.byte();
    return {
        (mask & 1) ? kHostFunctions.log : nullptr,
        (mask & 2) ? kHostFunctions.get_prop : nullptr,
        (mask & 4) ? kHostFunctions.set_prop : nullptr,
        (mask & 8) ? kHostFunctions.logi : nullptr,
    };
}

// A byte count for a buffer behind a record.
uint32_t pick_block_size(FuzzInput& in) {
    switch (in.below(5)) {
        case 0: return 0;
        case 1: return in.below(256);
        case 2: return in.below(4096);
        case 3: return in.below(70000);
        default: return in.pick(kBlockSizes);
    }
}

// A block's bytes: the fill, and in a buffer large enough to be statistics, an AAO grid (bytes 0
// and 1 of the AAO region) of 1..128 blocks a side unless the fill's bytes are kept.
void fill_block(FuzzInput& in, uint8_t* block, uint32_t n) {
    fill(in, block, n);
    if (n < AE_STAT_BUFFER_SIZE - 1 || in.below(kGridChoices) < kGridKeep) return;
    block[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = static_cast<uint8_t>(1 + in.below(AE_AAO_GRID_MAX));
    block[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = static_cast<uint8_t>(1 + in.below(AE_AAO_GRID_MAX));
}

// A byte count at `len` and a pointer at `at` to that many bytes (or null).
void place_block(FuzzInput& in, Arena& arena, bool null, size_t at, size_t len, std::vector<uint8_t>& image) {
    const uint32_t n = pick_block_size(in);
    put_u32(image, len, n);
    void* block = nullptr;
    if (!null) {
        block = arena.alloc(n);
        fill_block(in, static_cast<uint8_t*>(block), n);
    }
    put_pointer(image, at, block);
}

// Makes the pointer fields of a record honest.
void place_pointers(FuzzInput& in, Arena& arena, const ItemLayout& layout, std::vector<uint8_t>& image) {
    if (layout.pointer == kNoPointer) return;
    // Buffers the record describes may be absent.
    const bool null = in.below(8) == 0;
    switch (layout.pointer) {
        case kNoPointer: break;
        case kBlock: place_block(in, arena, null, layout.at, layout.len, image); break;
        case kStats: {
            // The first descriptor's absence is the null choice above; each other may be absent too.
            for (uint16_t i = 0; i < 4; ++i) {
                const uint16_t desc = static_cast<uint16_t>(layout.at + 16 * i);
                place_block(in, arena, i == 0 ? null : in.below(8) == 0, desc + 8, desc, image);
            }
            break;
        }
        case kGrid: {
            const uint32_t w = in.below(65), h = in.below(65);
            put_u32(image, layout.len, w);
            put_u32(image, layout.len2, h);
            void* table = nullptr;
            if (!null) {
                table = arena.alloc(4u * w * h);
                fill(in, static_cast<uint8_t*>(table), 4u * w * h);
            }
            put_pointer(image, layout.at, table);
            break;
        }
        case kPair: {
            KeptRecords& k = kept();
            fill(in, k.device, sizeof k.device);
            // The gain table holds as many gains as its count says.
            fill(in, k.gain, sizeof k.gain);
            const uint32_t count = in.below(1025);
            memcpy(k.gain, &count, 4);
            const uint8_t which = in.byte();
            put_pointer(image, layout.at, (which & 1) ? k.device : nullptr);
            put_pointer(image, layout.at + 8, (which & 2) ? k.gain : nullptr);
            break;
        }
        case kShared: {
            KeptRecords& k = kept();
            fill(in, k.shared, sizeof k.shared);
            put_pointer(image, layout.at, null ? nullptr : k.shared);
            break;
        }
        case kFuncs: {
            const ext_func_common functions = pick_functions(in);
            if (layout.at + sizeof functions <= image.size()) memcpy(&image[layout.at], &functions, sizeof functions);
            break;
        }
        case kPaths: {
            const Tuning& t = tuning();
            const char* map = nullptr;
            const char* param = nullptr;
            // Only the tuning files exist: whichever input first opens an id's handle, it is
            // the same database, so the handles that outlive an input do not make the next
            // depend on it.
            switch (in.below(kPathChoices)) {
                case kPathsTuning: map = t.files.map.c_str(); param = t.files.param.c_str(); break;
                case kPathsEmpty: map = ""; param = ""; break;
                case kPathsMissing: map = t.missing.c_str(); param = t.missing.c_str(); break;
                case kPathsMapOnly: map = t.files.map.c_str(); break;
                default: break;  // none: the library's default paths
            }
            put_pointer(image, layout.at, map);
            put_pointer(image, layout.at + 8, param);
            break;
        }
    }
}

const ItemLayout* find_layout(Call call, uint32_t id, Dir dir, uint32_t type) {
    for (const ItemLayout& l : kItemLayouts) {
        if (l.call == call && (call == kInit || call == kMain || l.id == id) && l.dir == dir && l.type == type) {
            return &l;
        }
    }
    return nullptr;
}

uint32_t pick_type(FuzzInput& in, Call call, uint32_t id, Dir dir) {
    std::vector<uint32_t> known;
    for (const ItemLayout& l : kItemLayouts) {
        if (l.call == call && (call == kInit || call == kMain || l.id == id) && l.dir == dir) known.push_back(l.type);
    }
    if (!known.empty() && in.below(4) != 0) return known[in.below(static_cast<uint32_t>(known.size()))];
    return in.below(2) ? in.below(20) : in.u32();
}

// A declared size for a record of `max` bytes (0 when the receiver's maximum is unknown).
uint32_t pick_size(FuzzInput& in, uint32_t max) {
    const uint32_t m = max ? max : 64;
    switch (in.below(2 * kSizeChoices)) {
        case kSizeZero: return 0;
        case kSizeBelow: return in.below(m);
        case kSizeOneLess: return m - 1;
        case kSizeOneMore: return m + 1;
        case kSizeWords: return (in.below(m / 4 + 1)) * 4;
        case kSizeAbove: return m + in.below(4096);
        case kSizeAny: return in.u32();
        default: return m;
    }
}

// One item: the record built whole, then as many of its bytes as the item declares, in a buffer
// of exactly that size (or no buffer at all).
void build_item(FuzzInput& in, Arena& arena, Call call, uint32_t id, Dir dir, ae_algo_item* item) {
    item->type = pick_type(in, call, id, dir);
    const ItemLayout* layout = find_layout(call, id, dir, item->type);
    item->size = pick_size(in, layout ? layout->max : 0);
    const bool no_data = in.below(10) == 0 || item->size > kMaxBuffer;
    const size_t record = layout ? layout->max : 64;
    std::vector<uint8_t> image(no_data || record > item->size ? record : item->size);
    fill(in, image.data(), image.size());
    if (layout) place_pointers(in, arena, *layout, image);
    item->data = no_data ? nullptr : arena.copy<void>(image.data(), item->size);
}

// The size argument beside a group or single item, and a buffer at least that large.
uint32_t pick_arg_size(FuzzInput& in) { return in.below(8) ? 16 : in.pick(kArgSizes); }

template <typename T>
T* arg_buffer(Arena& arena, uint32_t size) {
    const size_t n = size > sizeof(T) ? size : sizeof(T);
    T* p = static_cast<T*>(arena.alloc(n));
    memset(p, 0, n);
    return p;
}

// The default platform's init record in place of a group: its words are the fuzzer's, its
// addresses null or buffers the host keeps for the process (the platform keeps them past the call):
// exposure tables, a gain list within its buffer, a tuning record.
ae_algo_item_group* build_v6_s_record(FuzzInput& in, Arena& arena) {
    static ae_ev_setting_v6_s tables[2][1024];
    static uint32_t gain_list[65];
    static std::unique_ptr<config::ae_group_Param> nvram = std::make_unique<config::ae_group_Param>();
    auto* rec = static_cast<ae_init_record_v6_s*>(arena.alloc(sizeof(ae_init_record_v6_s)));
    in.bytes(rec, sizeof *rec);
    if (in.below(2) == 0) rec->init_mode = AE_V6_S_INIT_FULL;
    gain_list[0] = in.below(65);
    for (uint32_t k = 1; k < 65; ++k) gain_list[k] = 1024 * k;
    const uint64_t buffers[4] = {reinterpret_cast<uintptr_t>(tables[0]), reinterpret_cast<uintptr_t>(tables[1]),
                                 reinterpret_cast<uintptr_t>(gain_list), reinterpret_cast<uintptr_t>(nvram.get())};
    uint64_t* fields[4] = {&rec->preview_table, &rec->finer_table, &rec->third_table, &rec->nvram};
    for (int k = 0; k < 4; ++k) *fields[k] = in.below(8) == 0 ? 0 : buffers[k];
    if (in.below(2) == 0) {
        memset(nvram.get(), 0, sizeof *nvram);
    } else {
        in.bytes(nvram.get(), sizeof *nvram);
    }
    return reinterpret_cast<ae_algo_item_group*>(rec);
}

ae_algo_item_group* build_group(FuzzInput& in, Arena& arena, Call call, uint32_t id, Dir dir, uint32_t* size) {
    *size = pick_arg_size(in);
    if (in.below(16) == 0) return nullptr;
    if (call == kInit && dir == kIn && *size == sizeof(ae_init_record_v6_s)) return build_v6_s_record(in, arena);
    ae_algo_item_group* group = arg_buffer<ae_algo_item_group>(arena, *size);
    group->count = in.below(kMaxItems + 1);
    group->items = nullptr;
    if (group->count > 0 && in.below(16) != 0) {
        group->items = static_cast<ae_algo_item*>(arena.alloc(group->count * sizeof(ae_algo_item)));
        for (uint32_t i = 0; i < group->count; ++i) build_item(in, arena, call, id, dir, &group->items[i]);
    }
    return group;
}

// The single item of the platform selections and of the callback control.
ae_algo_item* build_single(FuzzInput& in, Arena& arena, bool callbacks, uint32_t* size) {
    *size = pick_arg_size(in);
    if (in.below(16) == 0) return nullptr;
    ae_algo_item* item = arg_buffer<ae_algo_item>(arena, *size);
    item->type = in.below(2) ? 0 : in.u32();
    std::vector<uint8_t> image;
    if (callbacks) {
        item->size = in.below(4) ? AE_ALGO_SET_EXT_SIZE : in.pick(kCallbackItemSizes);
        image.assign(item->size > AE_ALGO_SET_EXT_SIZE ? item->size : AE_ALGO_SET_EXT_SIZE, 0);
        const ext_func_common functions = pick_functions(in);
        memcpy(image.data(), &functions, sizeof functions);
    } else {
        item->size = in.below(4) ? 4 : in.pick(kPlatformItemSizes);
        image.assign(item->size > 8 ? item->size : 8, 0);
        put_u32(image, 0, pick_value(in, kPlatforms));
    }
    item->data = in.below(10) == 0 || item->size > kMaxBuffer ? nullptr : arena.copy<void>(image.data(), item->size);
    return item;
}

// ---- The program --------------------------------------------------------------------------------

uint32_t pick_sensor(FuzzInput& in) {
    return pick_value(in, kSensors);
}

void set_property(FuzzInput& in) {
    const char* name = in.pick(kPropertyNames);
    const uint32_t choice = in.below(kPropertyValueCount + 2);
    if (choice < kPropertyValueCount) {
        properties()[name] = kPropertyValues[choice];
    } else if (choice == kPropertyValueCount) {
        properties().erase(name);
    } else {
        properties()[name] = in.text(91);
    }
}

void run_call(FuzzInput& in, std::set<uint32_t>* sensors) {
    const uint32_t op = in.below(kOpCount);
    if (op == kOpProperty) {
        set_property(in);
        return;
    }
    const uint32_t sensor = pick_sensor(in);
    sensors->insert(sensor);
    Arena arena;
    switch (op) {
        case kOpInit: {
            uint32_t size = 0;
            const ae_algo_item_group* group = build_group(in, arena, kInit, 0, kIn, &size);
            ae_algo_init(sensor, group, size);
            break;
        }
        case kOpMain: {
            uint32_t in_size = 0, out_size = 0;
            const ae_algo_item_group* input = build_group(in, arena, kMain, 0, kIn, &in_size);
            const ae_algo_item_group* output = build_group(in, arena, kMain, 0, kOut, &out_size);
            ae_algo_main(sensor, input, in_size, output, out_size);
            break;
        }
        case kOpCtrl: {
            const uint32_t id = pick_value(in, kCtrlIds);
            uint32_t in_size = 0, out_size = 0;
            const void* input = nullptr;
            if (id == AE_ALGO_CTRL_SET_EXT || id == AE_ALGO_CTRL_SET_PLATFORM) {
                input = build_single(in, arena, id == AE_ALGO_CTRL_SET_EXT, &in_size);
            } else {
                input = build_group(in, arena, kCtrl, id, kIn, &in_size);
            }
            void* output = build_group(in, arena, kCtrl, id, kOut, &out_size);
            ae_algo_ctrl(id, sensor, input, in_size, output, out_size);
            break;
        }
        case kOpExt: {
            const uint32_t id = pick_value(in, kExtIds);
            uint32_t in_size = 0, out_size = 0;
            const void* input = id == AE_EXT_CTRL_SET_PLATFORM ? static_cast<const void*>(build_single(in, arena, false, &in_size))
                                                                : build_group(in, arena, kExt, id, kIn, &in_size);
            void* output = build_group(in, arena, kExt, id, kOut, &out_size);
            ae_algo_ext(id, sensor, input, in_size, output, out_size);
            break;
        }
        default: ae_algo_reset(sensor); break;
    }
}

// The host's callbacks again, whatever the last input installed or left null.
void install_host_functions() {
    unsigned char data[AE_ALGO_SET_EXT_SIZE] = {};
    memcpy(data, &kHostFunctions, sizeof kHostFunctions);
    ae_algo_item item = {0, AE_ALGO_SET_EXT_SIZE, data};
    ae_algo_ctrl(AE_ALGO_CTRL_SET_EXT, 0, &item, sizeof item, nullptr, 0);
    ae_algo_reset(0);
}

}  // namespace
}  // namespace fuzz_ae

int cam3a_fuzz_ae_exports(const uint8_t* data, size_t size) {
    using namespace fuzz_ae;
    tuning();
    properties().clear();
    install_host_functions();
    FuzzInput in(data, size);
    std::set<uint32_t> sensors;
    for (int call = 0; call < kMaxCalls && !in.empty(); ++call) run_call(in, &sensors);
    for (const uint32_t sensor : sensors) ae_algo_reset(sensor);
    return 0;
}
