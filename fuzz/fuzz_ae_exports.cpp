// Fuzz target over libmerrow's entry points: the input is a program of calls (properties set,
// ae_algo_init, ae_algo_main, ae_algo_ctrl, ae_algo_ext, ae_algo_reset) for a handful of sensor
// ids, in one process, against a fixed tuning database. Each id runs the platform the program
// chose for it (the default v6_s, whose init takes its fixed record, v7_0 or v7_s), and its items
// are those of that platform's records. Ids, control and ext ids, item types, sizes and bytes are
// the fuzzer's, including item sizes that disagree with the records, short and oversized items
// and null data with a non-zero size. What the fuzzer does not choose is the
// truth of the host's own buffers: a buffer is always at least as large as the size declared for
// it, and a pointer inside a record points to a real buffer or is null (fuzz_ae_exports_layout.h).
//
// At the end of an input every id it named is reset, so each input starts without instances; the
// per-id database handles are process-wide by design and outlive the inputs.
#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "fuzz_ae_exports_layout.h"
#include "fuzz_ae_exports_program.h"
#include "fuzz_ae_host.h"
#include "fuzz_ae_scene.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "ae_v6_s_records.h"
#include "merrow.h"

namespace fuzz_ae {
namespace {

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

void put_pointer(std::vector<uint8_t>& image, size_t at, const void* p) {
    if (at + sizeof p <= image.size()) memcpy(&image[at], &p, sizeof p);
}

void put_u32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    if (at + sizeof v <= image.size()) memcpy(&image[at], &v, sizeof v);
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

uint32_t pick_type(FuzzInput& in, const Site& site) {
    std::vector<uint32_t> known;
    for (const ItemLayout& l : kItemLayouts) {
        if (site.holds(l)) known.push_back(l.type);
    }
    if (!known.empty() && in.below(4) != 0) return known[in.below(static_cast<uint32_t>(known.size()))];
    return in.below(2) ? in.below(20) : in.u32();
}
// of exactly that size (or no buffer at all).
void build_item(FuzzInput& in, Arena& arena, const Site& site, ae_algo_item* item) {
    item->type = pick_type(in, site);
    const ItemLayout* layout = find_layout(site, item->type);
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
// addresses null or buffers the host keeps (the platform keeps them past the call): exposure tables
// of the rows its limits name, a gain list within its buffer, a tuning record.
constexpr uint32_t kV6sTableSize = 1024;  // entries of the fuzzer's exposure tables

struct V6sKept {
    ae_ev_setting_v6_s tables[2][kV6sTableSize];
    uint32_t gain_list[65];
    config::ae_group_Param nvram;
};
V6sKept& v6s_kept() {
    static V6sKept* k = new V6sKept();
    return *k;
}

// The exposure tables the input's records named, kept to the input's end (a platform reads them
// until other tables come).
std::vector<std::unique_ptr<Arena>>& input_tables() {
    static auto* tables = new std::vector<std::unique_ptr<Arena>>();
    return *tables;
}

// A host table of as many (zeroed) rows as the record's limits `a` and `b` name: a read beyond
// the rows the host described is caught.
uint64_t host_table(uint32_t a, uint32_t b) {
    const size_t rows = (a > b ? a : b) + 1u;
    input_tables().push_back(std::make_unique<Arena>());
    void* t = input_tables().back()->alloc(rows * sizeof(ae_ev_setting_v6_s));
    memset(t, 0, rows * sizeof(ae_ev_setting_v6_s));
    return reinterpret_cast<uintptr_t>(t);
}

ae_algo_item_group* build_v6_s_record(FuzzInput& in, Arena& arena) {
    auto& tables = v6s_kept().tables;
    auto& gain_list = v6s_kept().gain_list;
    config::ae_group_Param* nvram_p = &v6s_kept().nvram;
    auto* rec = static_cast<ae_init_record_v6_s*>(arena.alloc(sizeof(ae_init_record_v6_s)));
    in.bytes(rec, sizeof *rec);
    if (in.below(2) == 0) rec->init_mode = AE_V6_S_INIT_FULL;
    gain_list[0] = in.below(65);
    for (uint32_t k = 1; k < 65; ++k) gain_list[k] = 1024 * k;
    const uint64_t buffers[4] = {reinterpret_cast<uintptr_t>(tables[0]), reinterpret_cast<uintptr_t>(tables[1]),
                                 reinterpret_cast<uintptr_t>(gain_list), reinterpret_cast<uintptr_t>(nvram_p)};
    uint64_t* fields[4] = {&rec->preview_table, &rec->finer_table, &rec->third_table, &rec->nvram};
    for (int k = 0; k < 4; ++k) *fields[k] = in.below(8) == 0 ? 0 : buffers[k];
    // The host's index limits describe its own tables: the platform reads the tables within them.
    for (uint32_t* w : {&rec->idx_f_max, &rec->idx_f_min, &rec->idx_max, &rec->idx_min}) *w %= kV6sTableSize;
    if (rec->preview_table) rec->preview_table = host_table(rec->idx_max, rec->idx_min);
    if (rec->finer_table) rec->finer_table = host_table(rec->idx_f_max, rec->idx_f_min);
    if (in.below(2) == 0) {
        memset(nvram_p, 0, sizeof *nvram_p);
    } else {
        in.bytes(nvram_p, sizeof *nvram_p);
    }
    return reinterpret_cast<ae_algo_item_group*>(rec);
}

// ---- The default platform's per-frame records: fixed layouts whose addresses are honest (null or
// buffers of the size the layout names), everything else the fuzzer's.

uint64_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A buffer of n bytes filled by the fuzzer, or (one time in eight) null.
uint64_t honest(FuzzInput& in, Arena& arena, size_t n) {
    if (in.below(8) == 0) return 0;
    uint8_t* b = static_cast<uint8_t*>(arena.alloc(n));
    memset(b, 0, n);
    in.bytes(b, n < 64 ? n : 64);
    return addr(b);
}

// The scene of a frame's first statistics buffer that has one, and each sensor's last frame key.
using FrameScene = std::optional<Scene>;
std::map<uint32_t, int32_t>& frame_keys() {
    static auto* keys = new std::map<uint32_t, int32_t>();
    return *keys;
}

// A statistics buffer of n bytes, or null: the choice byte of every host buffer (below 8 == 0:
// null), whose top bit gives the buffer a scene (fuzz_ae_scene.h). Without one the buffer holds
// the input's first bytes (at most 64) and zeros; with one those bytes are the scene's levels and
// `render` draws the whole buffer, from the frame's first scene unless the buffer asks for its own.
template <typename Render>
uint64_t statistics(FuzzInput& in, Arena& arena, size_t n, FrameScene* frame, Render render) {
    const uint8_t choice = in.byte();
    if (choice % 8 == 0) return 0;
    uint8_t* b = static_cast<uint8_t*>(arena.alloc(n));
    memset(b, 0, n);
    const size_t head = n < kSceneLevels ? n : kSceneLevels;
    if ((choice & kSceneBit) == 0) {
        in.bytes(b, head);
        return addr(b);
    }
    const Scene own = read_scene(in, head);
    if (!*frame) *frame = own;
    render((own.shape & 0x80) ? own : follow_scene(own, **frame), b, n);
    return addr(b);
}

// A record of the layout's size, one byte shorter or longer now and then, with the fuzzer's bytes.
template <typename T>
T* v6s_record(FuzzInput& in, Arena& arena, uint32_t* size) {
    const uint32_t choice = in.below(16);
    *size = choice == 0 ? sizeof(T) - 1 : choice == 1 ? sizeof(T) + 1 : sizeof(T);
    T* r = static_cast<T*>(arena.alloc(sizeof(T) + 1));
    memset(r, 0, sizeof(T) + 1);
    in.bytes(r, sizeof(T));
    return r;
}

// The main's input: statistics buffers of their sizes (some absent), an LTM record that holds no
// histogram address (its counts then cleared or kept), an mHDR record with a sensor buffer.
// `sensor`: whose frame keys a rendered calculated buffer follows.
ae_main_in_v6_s* v6s_main_in(FuzzInput& in, Arena& arena, uint32_t sensor, uint32_t* size) {
    ae_main_in_v6_s* r = v6s_record<ae_main_in_v6_s>(in, arena, size);
    FrameScene frame;
    r->stat_raw = statistics(in, arena, AE_V6_S_RAW_STAT_SIZE, &frame, render_v6s_raw);
    r->stat_block = statistics(in, arena, AE_V6_S_BLOCK_STAT_SIZE, &frame, render_v6s_block);
    r->stat_calc = statistics(in, arena, AE_V6_S_CALC_STAT_SIZE, &frame, [sensor](const Scene& s, uint8_t* b, size_t n) {
        int32_t& key = frame_keys()[sensor];
        key = scene_next_key(s, key);
        render_v6s_calc(s, b, n, key);
    });
    auto* ltm = static_cast<ae_ltm_stat_v6_s*>(arena.alloc(sizeof(ae_ltm_stat_v6_s)));
    memset(ltm, 0, sizeof *ltm);
    if (in.below(2)) {
        ltm->x_num = in.below(AE_V6_S_LTM_MAX_COLS + 1);
        ltm->y_num = in.below(AE_V6_S_LTM_MAX_ROWS + 1);
        ltm->bin_num = in.below(65);
        ltm->ltms_ct = in.u32();
        const uint32_t cols = ltm->x_num, rows = ltm->y_num, bins = ltm->bin_num, range = ltm->ltms_ct;
        const size_t blocks = static_cast<size_t>(cols) * rows;
        ltm->hist = statistics(in, arena, 4 * blocks * bins + 4, &frame, [=](const Scene& s, uint8_t* b, size_t n) {
            render_ltm_hist(s, reinterpret_cast<uint32_t*>(b), n, cols, rows, bins);
        });
        ltm->thd = statistics(in, arena, 4 * blocks + 4, &frame, [=](const Scene& s, uint8_t* b, size_t n) {
            render_ltm_thd(s, reinterpret_cast<uint32_t*>(b), n, static_cast<uint32_t>(blocks), range);
        });
        if (!ltm->hist) ltm->x_num = ltm->y_num = ltm->bin_num = 0;
    }
    r->ltm_stat = in.below(8) == 0 ? 0 : addr(ltm);
    auto* mhdr = static_cast<ae_mhdr_stat_v6_s*>(arena.alloc(sizeof(ae_mhdr_stat_v6_s)));
    in.bytes(mhdr, sizeof *mhdr);
    // The words before the sensor's histograms hold the scene's levels.
    mhdr->sensor_buf = statistics(in, arena, 4096, &frame, [](const Scene& s, uint8_t* b, size_t n) {
        memcpy(b, s.levels, kSceneLevels);
        render_mhdr_sensor(s, b, n);
    });
    r->mhdr_stat = in.below(8) == 0 ? 0 : addr(mhdr);
    return r;
}

// An ae_algo_item of `need` bytes (sometimes another size) whose data the fuzzer fills.
ae_algo_item* v6s_item(FuzzInput& in, Arena& arena, uint32_t need, uint32_t* size) {
    *size = sizeof(ae_algo_item);
    auto* item = static_cast<ae_algo_item*>(arena.alloc(sizeof(ae_algo_item)));
    item->type = in.below(4);
    item->size = in.below(8) == 0 ? in.below(2 * need) : need;
    uint8_t* data = static_cast<uint8_t*>(arena.alloc(need > item->size ? need : item->size));
    memset(data, 0, need > item->size ? need : item->size);
    in.bytes(data, item->size);
    item->data = in.below(16) == 0 ? nullptr : data;
    return item;
}

void v6s_exposure_tables(FuzzInput& in, ae_onchange_v6_s* r) {
    V6sKept& k = v6s_kept();
    r->preview_table = in.below(8) == 0 ? 0 : addr(k.tables[0]);
    r->finer_table = in.below(8) == 0 ? 0 : addr(k.tables[1]);
    r->nvram = in.below(8) == 0 ? 0 : addr(&k.nvram);
    for (int32_t* w : {&r->idx_f_max, &r->idx_f_min, &r->idx_max, &r->idx_min}) {
        *w = static_cast<int32_t>(static_cast<uint32_t>(*w) % kV6sTableSize);
    }
    const auto u = [](int32_t w) { return static_cast<uint32_t>(w); };
    if (r->preview_table) r->preview_table = host_table(u(r->idx_max), u(r->idx_min));
    if (r->finer_table) r->finer_table = host_table(u(r->idx_f_max), u(r->idx_f_min));
}

// One control of a v6_s sensor with its records.
void v6s_ctrl(FuzzInput& in, Arena& arena, uint32_t sensor, uint32_t id) {
    uint32_t in_size = 0, out_size = 0;
    void* input = nullptr;
    void* output = nullptr;
    switch (id) {
        case AE_V6_S_CTRL_VSYNC: input = v6s_record<ae_vsync_v6_s>(in, arena, &in_size); break;
        case AE_V6_S_CTRL_ONCHANGE: {
            auto* r = v6s_record<ae_onchange_v6_s>(in, arena, &in_size);
            v6s_exposure_tables(in, r);
            input = r;
            break;
        }
        case AE_V6_S_CTRL_LAST_RESULT: {
            auto* r = static_cast<uint8_t*>(arena.alloc(16));
            in.bytes(r, 16);
            const uint64_t a = honest(in, arena, sizeof(ae_main_out_v6_s));
            memcpy(r, &a, sizeof a);
            in_size = in.below(8) == 0 ? in.below(16) : AE_V6_S_LAST_RESULT_SIZE;
            input = r;
            break;
        }
        case AE_V6_S_CTRL_GET_AE_INFO:
        case AE_V6_S_CTRL_GET_EXIF: {
            auto* r = static_cast<uint64_t*>(arena.alloc(16));
            r[0] = honest(in, arena, 5544 > 16384 ? 5544 : 16384);
            r[1] = honest(in, arena, 11576);
            out_size = in.below(8) == 0 ? in.below(16) : 16;
            output = r;
            break;
        }
        case AE_V6_S_CTRL_GET_AE_INFO_V2: output = v6s_item(in, arena, 256, &out_size); break;
        case AE_V6_S_CTRL_GEN_TEST: {
            ae_algo_item* item = v6s_item(in, arena, sizeof(ae_main_in_v6_s), &out_size);
            if (item->data) {
                uint32_t ignored = 0;
                memcpy(item->data, v6s_main_in(in, arena, sensor, &ignored), sizeof(ae_main_in_v6_s));
            }
            output = item;
            break;
        }
        case AE_V6_S_CTRL_GET_EXP: {
            ae_algo_item* item = v6s_item(in, arena, 256, &in_size);
            if (item->data) {
                uint8_t* w = static_cast<uint8_t*>(item->data);
                auto* param = static_cast<uint8_t*>(arena.alloc(72));
                memset(param, 0, 72);
                const uint64_t gains = in.below(4) == 0 ? 0 : addr(v6s_kept().gain_list);
                memcpy(param + 64, &gains, sizeof gains);
                const uint64_t a[3] = {in.below(8) == 0 ? 0 : addr(param),
                                       honest(in, arena, sizeof(ae_main_out_v6_s)),
                                       honest(in, arena, sizeof(ae_main_out_v6_s))};
                memcpy(w + 4 * 48, a, sizeof a);
            }
            input = item;
            break;
        }
        case AE_V6_S_CTRL_SET_CAP:
        case AE_V6_S_CTRL_SET_RUNTIME_V2:
        case AE_V6_S_CTRL_SET_VSYNC_V2: input = v6s_item(in, arena, 256, &in_size); break;
        case AE_V6_S_CTRL_SET_FD: input = v6s_record<ae_fd_info_v6_s>(in, arena, &in_size); break;
        default: {
            auto* r = static_cast<uint8_t*>(arena.alloc(8));
            in.bytes(r, 8);
            in_size = in.below(9);
            input = in.below(16) == 0 ? nullptr : r;
            break;
        }
    }
    if (in.below(32) == 0) input = nullptr;
    ae_algo_ctrl(id, sensor, input, in_size, output, out_size);
}

ae_algo_item_group* build_group(FuzzInput& in, Arena& arena, const Site& site, uint32_t* size) {
    *size = pick_arg_size(in);
    if (in.below(16) == 0) return nullptr;
    if (site.call == kInit && site.dir == kIn && *size == sizeof(ae_init_record_v6_s)) return build_v6_s_record(in, arena);
    ae_algo_item_group* group = arg_buffer<ae_algo_item_group>(arena, *size);
    group->count = in.below(kMaxItems + 1);
    group->items = nullptr;
    if (group->count > 0 && in.below(16) != 0) {
        group->items = static_cast<ae_algo_item*>(arena.alloc(group->count * sizeof(ae_algo_item)));
        for (uint32_t i = 0; i < group->count; ++i) build_item(in, arena, site, &group->items[i]);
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

// The platform each sensor of the input runs, as far as the program can tell: what its last
// honest selection asked for, or the property override then set. A sensor never selected runs the
// default platform, v6_s; a number without a platform keeps the one installed.
using Platforms = std::map<uint32_t, uint32_t>;

View view_of(const Platforms& platforms, uint32_t sensor) {
    const auto found = platforms.find(sensor);
    return found != platforms.end() && found->second == AE_PLATFORM_V7_S ? kV7s : kPlain;
}

// A sensor never selected, or selected 0, runs the default platform and takes its fixed records.
bool on_v6_s(const Platforms& platforms, uint32_t sensor) {
    const auto found = platforms.find(sensor);
    return found == platforms.end() || found->second == AE_PLATFORM_V6_S;
}

void note_selection(Platforms* platforms, uint32_t sensor, const ae_algo_item* item, uint32_t size) {
    if (size != sizeof(ae_algo_item) || !item || !item->data) return;
    uint32_t platform = 0;
    memcpy(&platform, item->data, item->size < sizeof platform ? item->size : sizeof platform);
    if (platform <= AE_PLATFORM_V7_S) (*platforms)[sensor] = platform;
    // The override is installed over the request.
    const auto manual = properties().find("vendor.debug.ae.platform");
    if (manual == properties().end()) return;
    const uint32_t value = static_cast<uint32_t>(strtoll(manual->second.c_str(), nullptr, 10));
    if (value != 0 && value <= AE_PLATFORM_V7_S) (*platforms)[sensor] = value;
}

// The statistics buffers of each sensor's v6_s frames, held until its reset or the input's end.
std::map<uint32_t, std::vector<std::unique_ptr<Arena>>>& lent_statistics() {
    static auto* lent = new std::map<uint32_t, std::vector<std::unique_ptr<Arena>>>();
    return *lent;
}

// `sensors`: the ids that may hold an instance.
void run_call(FuzzInput& in, std::set<uint32_t>* sensors, Platforms* platforms) {
    const uint32_t op = in.below(kOpCount);
    if (op == kOpProperty) {
        set_property(in);
        return;
    }
    const uint32_t sensor = pick_sensor(in);
    sensors->insert(sensor);
    const View view = view_of(*platforms, sensor);
    Arena arena;
    switch (op) {
        case kOpInit: {
            uint32_t size = 0;
            const ae_algo_item_group* group = build_group(in, arena, {view, kInit, 0, kIn}, &size);
            ae_algo_init(sensor, group, size);
            break;
        }
        case kOpMain: {
            uint32_t in_size = 0, out_size = 0;
            if (on_v6_s(*platforms, sensor)) {
                // The frame's statistics stay the host's to keep after the call: the instance reads
                // them again in later controls (VSYNC's face areas, the information queries).
                auto& lent = lent_statistics()[sensor];
                lent.push_back(std::make_unique<Arena>());
                const ae_main_in_v6_s* rec = v6s_main_in(in, *lent.back(), sensor, &in_size);
                ae_main_out_v6_s* out = v6s_record<ae_main_out_v6_s>(in, arena, &out_size);
                ae_algo_main(sensor, reinterpret_cast<const ae_algo_item_group*>(in.below(32) ? rec : nullptr), in_size,
                             reinterpret_cast<const ae_algo_item_group*>(out), out_size);
                break;
            }
            const ae_algo_item_group* input = build_group(in, arena, {view, kMain, 0, kIn}, &in_size);
            const ae_algo_item_group* output = build_group(in, arena, {view, kMain, 0, kOut}, &out_size);
            ae_algo_main(sensor, input, in_size, output, out_size);
            break;
        }
        case kOpCtrl: {
            const uint32_t id = pick_value(in, kCtrlIds);
            if (on_v6_s(*platforms, sensor) && id <= AE_V6_S_CTRL_GET_EXP && id != AE_ALGO_CTRL_SET_EXT &&
                id != AE_ALGO_CTRL_SET_PLATFORM) {
                v6s_ctrl(in, arena, sensor, in.below(4) == 0 ? in.below(AE_V6_S_CTRL_GET_EXP + 1) : id);
                break;
            }
            uint32_t in_size = 0, out_size = 0;
            const void* input = nullptr;
            if (id == AE_ALGO_CTRL_SET_EXT || id == AE_ALGO_CTRL_SET_PLATFORM) {
                input = build_single(in, arena, id == AE_ALGO_CTRL_SET_EXT, &in_size);
            } else {
                input = build_group(in, arena, {view, kCtrl, id, kIn}, &in_size);
            }
            void* output = build_group(in, arena, {view, kCtrl, id, kOut}, &out_size);
            if (ae_algo_ctrl(id, sensor, input, in_size, output, out_size) == 1 && id == AE_ALGO_CTRL_SET_PLATFORM) {
                note_selection(platforms, sensor, static_cast<const ae_algo_item*>(input), in_size);
            }
            break;
        }
        case kOpExt: {
            const uint32_t id = pick_value(in, kExtIds);
            uint32_t in_size = 0, out_size = 0;
            const void* input = id == AE_EXT_CTRL_SET_PLATFORM
                                    ? static_cast<const void*>(build_single(in, arena, false, &in_size))
                                    : build_group(in, arena, {view, kExt, id, kIn}, &in_size);
            void* output = build_group(in, arena, {view, kExt, id, kOut}, &out_size);
            if (ae_algo_ext(id, sensor, input, in_size, output, out_size) == 1 && id == AE_EXT_CTRL_SET_PLATFORM) {
                note_selection(platforms, sensor, static_cast<const ae_algo_item*>(input), in_size);
            }
            break;
        }
        default:
            ae_algo_reset(sensor);
            lent_statistics().erase(sensor);
            frame_keys().erase(sensor);
            sensors->erase(sensor);  // no instance left to reset at the end
            platforms->erase(sensor);
            break;
    }
}

}  // namespace
}  // namespace fuzz_ae

int cam3a_fuzz_ae_exports(const uint8_t* data, size_t size) {
    using namespace fuzz_ae;
    tuning();
    begin_input();
    FuzzInput in(data, size);
    std::set<uint32_t> sensors;
    Platforms platforms;
    for (int call = 0; call < kMaxCalls && !in.empty(); ++call) run_call(in, &sensors, &platforms);
    end_input(sensors);
    lent_statistics().clear();
    frame_keys().clear();
    input_tables().clear();
    return 0;
}
