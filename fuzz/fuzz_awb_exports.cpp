// Fuzz target over libtindle's entry points: the input is a program of calls (properties set,
// awb_algo_create, awb_algo_destroy, awb_algo_init, awb_algo_main, awb_algo_ctrl with any
// command, awb_algo_get_stat_ext, awb_algo_dbg_ctrl) for a few sensor indexes, in one process,
// against a fixed tuning database in the library's default place (fuzz_awb_exports_program.h
// says how the bytes are read). Sizes, records, NVRAM blocks, statistic configurations, grids and
// statistic values are the fuzzer's. What it does not choose is the truth of the host's own
// buffers: a buffer is at least the size declared for it, a statistic covers the rows the library
// was configured with at the line bytes given, and an address inside a record points to a real
// buffer or is null (fuzz_awb_exports_layout.h).
//
// Buffers the library may keep between calls (the output record, post gains, statistic and map
// buffers) are the host's for the whole process. At the end of an input every index it named is
// destroyed, so each input starts without instances; the working folder is a scratch folder,
// where the API dump writes its files.
#include <string.h>

#include <array>
#include <set>
#include <vector>

#include "awb_neutral_tuning.h"
#include "awb_tuning.h"
#include "fuzz_ae_host.h"
#include "fuzz_awb_host.h"
#include "fuzz_awb_exports_layout.h"
#include "fuzz_awb_exports_program.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "tindle.h"

namespace fuzz_awb {
namespace {

using fuzz_ae::Arena;
using fuzz_ae::fill;
using fuzz_ae::pick_size;
using fuzz_ae::pick_value;
using fuzz_ae::properties;

// The host's buffers that the library may keep past a call: one each for the process.
struct Kept {
    awb_output_t output;
    awb_gain_t post[3];
    uint8_t conf[sizeof(awb_stat_conf_t)];
    uint8_t dbg1[7960];
    uint8_t dbg2[6236];
    uint8_t map[kAwbMapBytes];
    uint8_t kept[kAwbMapBytes];
    uint8_t nvram[5][22344];
    int32_t curve[1024];
    int32_t remap[16];
    int32_t counts[2];
    uint8_t param[8192];
    uint8_t stat[kAwbStatBytes];
    uint8_t aaho[kAwbMapBytes];
    awb_input_t input;
};

Kept& kept() {
    static Kept* k = new Kept();
    return *k;
}

void put_pointer(std::vector<uint8_t>& image, size_t at, const void* p) {
    if (at + sizeof p <= image.size()) memcpy(&image[at], &p, sizeof p);
}
void put_i32(std::vector<uint8_t>& image, size_t at, int32_t v) {
    if (at + sizeof v <= image.size()) memcpy(&image[at], &v, sizeof v);
}
// A size the record declares for a buffer behind it: at most the buffer's `max` bytes.
void cap_i32(std::vector<uint8_t>& image, size_t at, int32_t max) {
    int32_t v = 0;
    if (at + sizeof v > image.size()) return;
    memcpy(&v, &image[at], sizeof v);
    if (v > max) put_i32(image, at, max);
}

// The grid the sensor's instance is configured with, as its host knows it (zeros without one).
std::array<int32_t, 2> configured_grid(int32_t sensor) {
    awb_stat_conf_t conf = {};
    if (awb_algo_ctrl(sensor, AWB_ALGO_CTRL_GET_STAT_CONF, nullptr, 0, &conf, sizeof conf) != AWB_OK) return {0, 0};
    return {conf.win_num[0], conf.win_num[1]};
}

// A statistic in the host's statistic buffer for the sensor's configured rows; sets its line
// bytes. Null for none.
const void* build_statistic(FuzzInput& in, int32_t sensor, int32_t* line_bytes) {
    const uint32_t source = in.below(kStatSources);
    const auto grid = configured_grid(sensor);
    const int64_t rows = grid[1] > 0 ? grid[1] : 1;
    const int64_t cols = grid[0] > 0 ? grid[0] : 1;
    int64_t line = 0;
    switch (in.below(kLineChoices)) {
        case kLine32: line = cols * 32; break;
        case kLine8: line = cols * 8; break;
        default: line = static_cast<int32_t>(in.u32()); break;
    }
    // A line the buffer cannot hold for every row is not one the host would declare.
    if (line * rows > static_cast<int64_t>(kAwbStatBytes)) line = kAwbStatBytes / rows;
    *line_bytes = static_cast<int32_t>(line);
    uint8_t* stat = kept().stat;
    switch (source) {
        case kStatNone: return nullptr;
        case kStatScene: {
            const uint32_t pick = in.below(2 * kAwbScenes);
            const bool small = pick >= kAwbScenes;
            const std::vector<uint8_t>& scene = small ? setup().small_scenes[pick - kAwbScenes] : setup().scenes[pick];
            memcpy(stat, scene.data(), scene.size());
            // On the scene's own grid its rows are whole 32-byte blocks.
            const int32_t x = small ? kAwbSmallGridX : kAwbSceneGridX;
            const int32_t y = small ? kAwbSmallGridY : kAwbSceneGridY;
            if (grid[0] == x && grid[1] == y) *line_bytes = x * 32;
            return stat;
        }
        default: {
            const int64_t used = line > 0 ? line * rows : 4096;
            fill(in, stat, static_cast<size_t>(used < kAwbStatBytes ? used : kAwbStatBytes));
            return stat;
        }
    }
}

// Paths of the fixed tuning, none, empty, missing, or the map alone.
void place_paths(FuzzInput& in, std::vector<uint8_t>& image, size_t at) {
    const Setup& s = setup();
    static const std::string map = s.root.map(), param = s.root.param();
    const char* m = nullptr;
    const char* p = nullptr;
    switch (in.below(fuzz_ae::kPathChoices)) {
        case fuzz_ae::kPathsTuning: m = map.c_str(); p = param.c_str(); break;
        case fuzz_ae::kPathsEmpty: m = ""; p = ""; break;
        case fuzz_ae::kPathsMissing: m = s.missing.c_str(); p = s.missing.c_str(); break;
        case fuzz_ae::kPathsMapOnly: m = map.c_str(); break;
        default: break;
    }
    put_pointer(image, at, m);
    put_pointer(image, at + 8, p);
}

// Makes the address fields of a control's record honest.
void place_pointers(FuzzInput& in, int32_t sensor, Pointer pointer, std::vector<uint8_t>& image) {
    if (pointer == kNone) return;
    Kept& k = kept();
    const bool null = in.below(8) == 0;
    switch (pointer) {
        case kNone: break;
        case kStatConf:
            if (in.below(2)) {
                const awb_stat_conf_t conf = awb_tuning::neutral_stat_conf(kAwbSceneGridX, kAwbSceneGridY);
                memcpy(k.conf, &conf, sizeof conf);
            }
            fill(in, k.conf, in.below(2) ? 0 : sizeof k.conf);
            put_pointer(image, 0, null ? nullptr : k.conf);
            break;
        case kDbgDst:
            put_pointer(image, 0, null ? nullptr : k.dbg1);
            put_pointer(image, 8, in.below(8) == 0 ? nullptr : k.dbg2);
            break;
        case kSaInfo: {
            const auto grid = configured_grid(sensor);
            const int64_t bytes = 2 * static_cast<int64_t>(grid[0] > 0 ? grid[0] : 0) * (grid[1] > 0 ? grid[1] : 0);
            fill(in, k.map, bytes > 0 && bytes < kAwbMapBytes ? static_cast<size_t>(bytes) : 256);
            put_pointer(image, 16, null || bytes > kAwbMapBytes ? nullptr : k.map);
            break;
        }
        case kMaInfo:
            fill(in, k.map, 4096);
            put_pointer(image, 8, null ? nullptr : k.map);
            break;
        case kStatInfo: {
            int32_t line = 0;
            const void* stat = build_statistic(in, sensor, &line);
            put_pointer(image, 8, null ? nullptr : stat);
            put_i32(image, 16, line);
            break;
        }
        case kInitRecord: place_paths(in, image, 24); break;
        case kKept:
            fill(in, k.kept, 256);
            put_pointer(image, 0, null ? nullptr : k.kept);
            break;
        case kDbPaths: place_paths(in, image, 0); break;
        case kInitOut: {
            const uint8_t mask = in.byte();
            put_pointer(image, 0, (mask & 1) ? &k.output : nullptr);
            for (int i = 0; i < 3; ++i) put_pointer(image, 8 + 8 * i, (mask & (2 << i)) ? &k.post[i] : nullptr);
            break;
        }
        case kHlsBuf: {
            const uint32_t aao = in.below(2) ? 1212424 : in.below(kAwbStatBytes + 1);
            const uint32_t aaho = in.below(2) ? 49200 : in.below(kAwbMapBytes + 1);
            fill(in, k.stat, aao < 4096 ? aao : 4096);
            fill(in, k.aaho, aaho < 4096 ? aaho : 4096);
            put_pointer(image, 0, null ? nullptr : k.stat);
            put_i32(image, 8, static_cast<int32_t>(aao));
            put_pointer(image, 16, in.below(8) == 0 ? nullptr : k.aaho);
            put_i32(image, 24, static_cast<int32_t>(aaho));
            break;
        }
        case kLtm: {
            const uint32_t bins = in.below(1025);
            fill(in, reinterpret_cast<uint8_t*>(k.curve), 4u * bins);
            put_pointer(image, 8, null ? nullptr : k.curve);
            put_i32(image, 16, static_cast<int32_t>(bins));
            break;
        }
        case kFuncs: {
            const awb_ext_func functions = pick_functions(in);
            if (image.size() >= sizeof functions) memcpy(image.data(), &functions, sizeof functions);
            break;
        }
        case kParamReq: {
            const uint32_t size = in.below(2) ? in.pick(kAwbParamSizes) : in.below(sizeof k.param + 1);
            put_pointer(image, 8, null ? nullptr : k.param);
            put_i32(image, 16, static_cast<int32_t>(size));
            break;
        }
        case kNvramSet: {
            const uint8_t mask = in.byte();
            for (int i = 0; i < 5; ++i) {
                if (in.below(2)) fill(in, k.nvram[i], sizeof k.nvram[i]);
                put_pointer(image, 8 * i, (mask & (1 << i)) ? k.nvram[i] : nullptr);
            }
            break;
        }
        case kRemap:
            put_pointer(image, 408, null ? nullptr : k.remap);
            break;
        case kPbStat:
            // The whole PB statistic store fits the buffer, whatever grid the library holds.
            put_pointer(image, 0, null ? nullptr : k.kept);
            put_pointer(image, 8, in.below(8) == 0 ? nullptr : &k.counts[0]);
            put_pointer(image, 16, in.below(8) == 0 ? nullptr : &k.counts[1]);
            break;
        case kCbStat:
            put_pointer(image, 0, null ? nullptr : k.kept);
            if (in.below(2)) put_i32(image, 8, static_cast<int32_t>(in.below(kAwbMapBytes + 1)));
            cap_i32(image, 8, static_cast<int32_t>(kAwbMapBytes));
            break;
        case kInputRec: {
            // The record's own address is as honest as a frame's: a statistic over the configured
            // rows at its line bytes, or null.
            fill(in, reinterpret_cast<uint8_t*>(&k.input), sizeof k.input);
            int32_t line = 0;
            k.input.stat = build_statistic(in, sensor, &line);
            k.input.stat_line_size = line;
            put_pointer(image, 0, null ? nullptr : &k.input);
            break;
        }
        case kAifa: {
            // Sizes are the fuzzer's up to the buffers behind them.
            uint8_t* buffers[2] = {k.map, k.aaho};
            const size_t at[2] = {8, 1216};
            for (int i = 0; i < 2; ++i) {
                put_pointer(image, at[i], in.below(8) == 0 ? nullptr : buffers[i]);
                cap_i32(image, at[i] + 8, static_cast<int32_t>(kAwbMapBytes));
            }
            break;
        }
    }
}

// A declared size, no-data choice, bytes and honest addresses for one side of a control.
void* build_side(FuzzInput& in, Arena& arena, int32_t sensor, uint32_t max, Pointer pointer, uint32_t* size) {
    *size = pick_size(in, max);
    const bool no_data = in.below(10) == 0 || *size > fuzz_ae::kMaxBuffer;
    // The record's image: its full size, or the size declared beyond it; never empty.
    const size_t record = max ? max : 64;
    std::vector<uint8_t> image(no_data || record > *size ? record : *size);
    fill(in, image.data(), image.size());
    place_pointers(in, sensor, pointer, image);
    return no_data ? nullptr : arena.copy<void>(image.data(), *size);
}

int32_t pick_sensor(FuzzInput& in) { return static_cast<int32_t>(pick_value(in, kAwbSensors)); }

void set_property(FuzzInput& in) {
    const char* name = in.pick(kAwbPropertyNames);
    const uint32_t choice = in.below(kAwbPropertyValueCount + 2);
    if (choice < kAwbPropertyValueCount) {
        properties()[name] = kAwbPropertyValues[choice];
    } else if (choice == kAwbPropertyValueCount) {
        properties().erase(name);
    } else {
        properties()[name] = in.text(91);
    }
}

void run_init(FuzzInput& in, Arena& arena, int32_t sensor) {
    awb_init_input_t* init = nullptr;
    if (in.below(16) != 0) {
        init = static_cast<awb_init_input_t*>(arena.alloc(sizeof(awb_init_input_t)));
        memset(init, 0, sizeof *init);
        const uint32_t base = in.below(kInitBases);
        const uint32_t grid = in.below(sizeof kAwbGrids / sizeof kAwbGrids[0]);
        if (base == kInitNeutral) {
            static const awb_tuning::NvramBlock nvram = awb_tuning::neutral_nvram();
            nvram.into(init);
            init->stat_conf = awb_tuning::neutral_stat_conf(static_cast<int32_t>(kAwbGrids[grid][0]),
                                                            static_cast<int32_t>(kAwbGrids[grid][1]));
        } else if (base == kInitFill) {
            fill(in, reinterpret_cast<uint8_t*>(init), sizeof *init);
        }
        const uint32_t patches = in.below(kAwbMaxInitPatches + 1);
        for (uint32_t i = 0; i < patches; ++i) {
            const uint32_t at = in.below(static_cast<uint32_t>(sizeof *init / 4)) * 4;
            const uint32_t v = pick_value(in, fuzz_ae::kWords);
            memcpy(reinterpret_cast<uint8_t*>(init) + at, &v, 4);
        }
        init->awb_mode = static_cast<int32_t>(pick_value(in, kAwbModes));
        const uint8_t mask = in.byte();
        init->host_log = (mask & 1) ? host_log : nullptr;
        init->host_err_log = (mask & 2) ? host_err_log : nullptr;
    }
    awb_init_output_t* out = nullptr;
    if (in.below(16) != 0) {
        Kept& k = kept();
        const uint8_t mask = in.byte();
        out = static_cast<awb_init_output_t*>(arena.alloc(sizeof(awb_init_output_t)));
        out->output = (mask & 1) ? nullptr : &k.output;
        for (int i = 0; i < 3; ++i) out->post_gain[i] = (mask & (2 << i)) ? nullptr : &k.post[i];
    }
    awb_algo_init(sensor, init, out);
}

void run_main(FuzzInput& in, Arena& arena, int32_t sensor) {
    awb_input_t* input = nullptr;
    if (in.below(16) != 0) {
        input = static_cast<awb_input_t*>(arena.alloc(sizeof(awb_input_t)));
        fill(in, reinterpret_cast<uint8_t*>(input), sizeof *input);
        input->stat = build_statistic(in, sensor, &input->stat_line_size);
    }
    awb_algo_main(sensor, input, in.below(16) == 0 ? nullptr : &kept().output);
}

void run_stat_ext(FuzzInput& in, Arena& arena) {
    awb_input_t input = {};
    // The copy reads width x height 32-byte blocks: the statistic buffer holds the largest grid.
    input.stat = in.below(8) == 0 ? nullptr : kept().stat;
    fill(in, kept().stat, 4096);
    const uint32_t value = pick_value(in, kAwbStatExtValues);
    const int32_t width = in.pick(kAwbStatExtSides);
    const int32_t height = in.pick(kAwbStatExtSides);
    const int64_t blocks = static_cast<int64_t>(width > 0 ? width : 0) * (height > 0 ? height : 0);
    void* out = in.below(8) == 0 ? nullptr : arena.alloc(static_cast<size_t>(blocks * 24));
    awb_algo_get_stat_ext(in.below(16) == 0 ? nullptr : &input, value, width, height, out);
}

void run_dbg_ctrl(FuzzInput& in, Arena& arena, int32_t sensor) {
    const uint32_t item = pick_value(in, kAwbDbgItems);
    uint32_t in_size = 0, out_size = 0;
    void* input = nullptr;
    if (item == AWB_ALGO_DBG_CTRL_GET_IMAGE) {
        // A list of images, each buffer at least its size.
        in_size = in.below(8) ? sizeof(awb_dbg_image_list_t) : pick_size(in, sizeof(awb_dbg_image_list_t));
        if (in_size > fuzz_ae::kMaxBuffer) in_size = sizeof(awb_dbg_image_list_t);
        auto* list = static_cast<awb_dbg_image_list_t*>(arena.alloc(in_size > 16 ? in_size : 16));
        list->count = in.below(8) ? static_cast<int32_t>(in.below(4)) : static_cast<int32_t>(in.u32());
        const uint32_t n = list->count > 0 && list->count <= 4 ? static_cast<uint32_t>(list->count) : 0;
        list->images = in.below(16) == 0 || n == 0 ? nullptr
                                                   : static_cast<awb_dbg_image_t*>(arena.alloc(n * sizeof(awb_dbg_image_t)));
        for (uint32_t i = 0; list->images && i < n; ++i) {
            awb_dbg_image_t& d = list->images[i];
            fill(in, reinterpret_cast<uint8_t*>(&d), sizeof d);
            const uint32_t bytes = in.below(2) ? 2 * 120 * 90 * 4 : in.below(70000);
            d.size = static_cast<int32_t>(bytes);
            d.buffer = in.below(8) == 0 ? nullptr : arena.alloc(bytes);
        }
        if (in.below(16) == 0) list = nullptr;
        input = list;
    } else {
        input = build_side(in, arena, sensor, 16, kNone, &in_size);
    }
    void* output = build_side(in, arena, sensor, item == AWB_ALGO_DBG_CTRL_GET_MA_DBG ? 8 : 144, kNone, &out_size);
    awb_algo_dbg_ctrl(sensor, item, input, in_size, output, out_size);
}

void run_call(FuzzInput& in, std::set<int32_t>* sensors) {
    const uint32_t op = in.below(kAwbOpCount);
    if (op == kAwbOpProperty) {
        set_property(in);
        return;
    }
    Arena arena;
    if (op == kAwbOpStatExt) {
        run_stat_ext(in, arena);
        return;
    }
    const int32_t sensor = pick_sensor(in);
    sensors->insert(sensor);
    switch (op) {
        case kAwbOpCreate: awb_algo_create(sensor); break;
        case kAwbOpDestroy: awb_algo_destroy(sensor); break;
        case kAwbOpInit: run_init(in, arena, sensor); break;
        case kAwbOpMain: run_main(in, arena, sensor); break;
        case kAwbOpCtrl: {
            const uint8_t b = in.byte();
            const uint32_t command = b < 240 ? b % 80u : in.u32();
            const CtrlLayout none = {64, 64, kNone, kNone};
            const CtrlLayout& layout = command < kCtrlCommands ? kCtrlLayouts[command] : none;
            uint32_t in_size = 0, out_size = 0;
            void* input = build_side(in, arena, sensor, layout.in_max, layout.in, &in_size);
            void* output = build_side(in, arena, sensor, layout.out_max, layout.out, &out_size);
            awb_algo_ctrl(sensor, command, input, in_size, output, out_size);
            break;
        }
        default: run_dbg_ctrl(in, arena, sensor); break;
    }
}

}  // namespace
}  // namespace fuzz_awb

int cam3a_fuzz_awb_exports(const uint8_t* data, size_t size) {
    using namespace fuzz_awb;
    setup();
    properties().clear();
    FuzzInput in(data, size);
    std::set<int32_t> sensors;
    for (int call = 0; call < kAwbMaxCalls && !in.empty(); ++call) run_call(in, &sensors);
    properties().clear();
    for (const int32_t sensor : sensors) awb_algo_destroy(sensor);
    return 0;
}
