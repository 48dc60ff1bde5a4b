// Fuzz target over libsallow's entry points (ae_pipe_init, ae_pipe_main, ae_pipe_ctrl,
// ae_pipe_reset): platform selection, host callbacks, init with the database item, frames with
// the statistics record, the capture-decision input and the pipe-information record, VSYNC and
// ONCHANGE items, for a handful of ids. Item types, sizes, counts and record bytes are the
// fuzzer's; the host's own buffers are honest (as large as declared; an address inside a record
// points to a real buffer or is null). Built for either pointer size: the library ships 32-bit.
//
// The per-id database handles outlive the inputs by design: every path an input can give opens
// the one tuning database (the default paths under an install root that holds it) or none, so an
// input does not depend on which input opened a handle first. Each input ends with every id it
// named reset.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "ae_db_fixture.h"
#include "fuzz_ae_host.h"
#include "fuzz_ae_pipe_program.h"
#include "fuzz_targets.h"
#include "sallow.h"

namespace fuzz_ae_pipe {
namespace {

using fuzz_ae::Arena;
using fuzz_ae::fill;
using fuzz_ae::pick_value;

// The tuning database of the exports target, also at the default paths under an install root.
struct PipeTuning {
    const fuzz_ae::Tuning& t = fuzz_ae::tuning();
    std::string root = t.files.dir.file("root");
    PipeTuning() {
        const std::string db = root + "/DataSet/Vaultrix/db";
        for (const std::string& folder : {root, root + "/DataSet", root + "/DataSet/Vaultrix", db, db + "/ae"}) {
            mkdir(folder.c_str(), 0755);
        }
        const bool made = copy(t.files.map, db + "/ParameterDB.db") && copy(t.files.param, db + "/ae/ParameterDB_ae.db");
        if (!made) abort();  // without its database the target would test nothing it claims to
        setenv("ZOV_INSTALL_SLASH", root.c_str(), 1);
    }
    static bool copy(const std::string& from, const std::string& to) {
        FILE* in = fopen(from.c_str(), "rb");
        FILE* out = fopen(to.c_str(), "wb");
        bool ok = in && out;
        char buffer[65536];
        size_t n = 0;
        while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
        if (in) fclose(in);
        if (out && fclose(out) != 0) ok = false;
        return ok;
    }
};

const PipeTuning& pipe_tuning() {
    static PipeTuning t;
    return t;
}

int32_t pick_id(FuzzInput& in, std::set<int32_t>* ids) {
    const int32_t id = static_cast<int32_t>(pick_value(in, kPipeIds));
    ids->insert(id);
    return id;
}

template <typename T>
void put(std::vector<uint8_t>& image, size_t at, const T& value) {
    if (at + sizeof value <= image.size()) memcpy(&image[at], &value, sizeof value);
}

// The database item's paths: the tuning files, none (the default paths), empty, missing, or
// the map alone; all name the tuning database or nothing.
void place_paths(FuzzInput& in, std::vector<uint8_t>& image) {
    const fuzz_ae::Tuning& t = pipe_tuning().t;
    const char* map = nullptr;
    const char* param = nullptr;
    switch (in.below(fuzz_ae::kPathChoices)) {
        case fuzz_ae::kPathsTuning: map = t.files.map.c_str(); param = t.files.param.c_str(); break;
        case fuzz_ae::kPathsEmpty: map = ""; param = ""; break;
        case fuzz_ae::kPathsMissing: map = t.missing.c_str(); param = t.missing.c_str(); break;
        case fuzz_ae::kPathsMapOnly: map = t.files.map.c_str(); break;
        default: break;
    }
    put(image, offsetof(ae_pipe_db_config, map_path), map);
    put(image, offsetof(ae_pipe_db_config, param_path), param);
}

// The statistics record's buffer: null, or a whole statistics buffer with its row and column counts.
void place_stat(FuzzInput& in, Arena& arena, std::vector<uint8_t>& image) {
    const void* buffer = nullptr;
    if (in.below(8) != 0) {
        uint8_t* b = static_cast<uint8_t*>(arena.alloc(AE_PIPE_STAT_BYTES));
        fill(in, b, AE_PIPE_STAT_BYTES);
        const uint32_t rows = pick_value(in, kStatCounts);
        const uint32_t cols = pick_value(in, kStatCounts);
        memcpy(b + AE_PIPE_STAT_ROWS, &rows, 4);
        memcpy(b + AE_PIPE_STAT_COLS, &cols, 4);
        buffer = b;
    }
    put(image, offsetof(ae_pipe_stat_record, buffer), buffer);
}

void build_item(FuzzInput& in, Arena& arena, PipeCall call, ae_algo_item* item) {
    item->type = pick_item_type(in, kPipeTypes, call, 8);
    const PipeType* t = find_item_type(kPipeTypes, call, item->type);
    item->size = fuzz_ae::pick_size(in, t ? t->size : 0);
    const bool no_data = in.below(10) == 0 || item->size > fuzz_ae::kMaxBuffer;
    const size_t record = t ? t->size : 64;
    std::vector<uint8_t> image(no_data || record > item->size ? record : item->size);
    fill(in, image.data(), image.size());
    switch (t ? t->record : kWordsOnly) {
        case kDbConfig: place_paths(in, image); break;
        case kStatRecord: place_stat(in, arena, image); break;
        case kCallbacks: put(image, 0, fuzz_ae::pick_functions(in)); break;
        case kWordsOnly: break;
    }
    item->data = no_data ? nullptr : arena.copy<void>(image.data(), item->size);
}

ae_algo_item_group* build_group(FuzzInput& in, Arena& arena, PipeCall call, uint32_t* size) {
    *size = in.below(8) ? static_cast<uint32_t>(sizeof(ae_algo_item_group)) : in.pick(kPipeArgSizes);
    if (in.below(16) == 0) return nullptr;
    const size_t n = *size > sizeof(ae_algo_item_group) ? *size : sizeof(ae_algo_item_group);
    auto* group = static_cast<ae_algo_item_group*>(arena.alloc(n));
    memset(group, 0, n);
    group->count = in.below(kPipeMaxItems + 1);
    if (group->count > 0 && in.below(16) != 0) {
        group->items = static_cast<ae_algo_item*>(arena.alloc(group->count * sizeof(ae_algo_item)));
        for (uint32_t i = 0; i < group->count; ++i) build_item(in, arena, call, &group->items[i]);
    }
    return group;
}

void set_platform(FuzzInput& in, std::set<int32_t>* ids) {
    const int32_t id = pick_id(in, ids);
    Arena arena;
    const uint32_t size = in.below(8) ? static_cast<uint32_t>(sizeof(ae_algo_item)) : in.pick(kPipeArgSizes);
    const bool null = in.below(16) == 0;
    const size_t n = size > sizeof(ae_algo_item) ? size : sizeof(ae_algo_item);
    auto* item = static_cast<ae_algo_item*>(arena.alloc(n));
    memset(item, 0, n);
    item->size = in.below(4) ? 4 : in.pick(fuzz_ae::kPlatformItemSizes);
    const bool null_data = in.below(10) == 0;
    std::vector<uint8_t> image(item->size > 4 ? item->size : 4, 0);
    const uint32_t platform = pick_value(in, kPipePlatforms);
    memcpy(image.data(), &platform, 4);
    item->data = null_data ? nullptr : arena.copy<void>(image.data(), item->size);
    ae_pipe_ctrl(AE_PIPE_CTRL_PLATFORM, id, null ? nullptr : item, size, nullptr, 0);
}

void run_call(FuzzInput& in, std::set<int32_t>* ids) {
    const uint32_t op = in.below(kPipeOpCount);
    Arena arena;
    switch (op) {
        case kPipeOpProperty: {
            const char* name = in.pick(kPipePropertyNames);
            const uint32_t choice = in.below(fuzz_ae::kPropertyValueCount + 2);
            if (choice < fuzz_ae::kPropertyValueCount) {
                fuzz_ae::properties()[name] = fuzz_ae::kPropertyValues[choice];
            } else if (choice == fuzz_ae::kPropertyValueCount) {
                fuzz_ae::properties().erase(name);
            } else {
                fuzz_ae::properties()[name] = in.text(91);
            }
            break;
        }
        case kPipeOpPlatform: set_platform(in, ids); break;
        case kPipeOpSetFunc: {
            const int32_t id = pick_id(in, ids);
            uint32_t size = 0;
            const ae_algo_item_group* group = build_group(in, arena, kPipeSetFunc, &size);
            ae_pipe_ctrl(AE_PIPE_CTRL_SET_FUNC, id, group, size, nullptr, 0);
            break;
        }
        case kPipeOpInit: {
            const int32_t id = pick_id(in, ids);
            uint32_t size = 0;
            const ae_algo_item_group* group = build_group(in, arena, kPipeInit, &size);
            ae_pipe_init(id, group, size);
            break;
        }
        case kPipeOpMain: {
            const int32_t id = pick_id(in, ids);
            uint32_t in_size = 0, out_size = 0;
            const ae_algo_item_group* input = build_group(in, arena, kPipeMainIn, &in_size);
            const ae_algo_item_group* output = build_group(in, arena, kPipeMainOut, &out_size);
            ae_pipe_main(id, input, in_size, output, out_size);
            break;
        }
        case kPipeOpCtrl: {
            const uint32_t ctrl = pick_value(in, kPipeCtrlIds);
            const int32_t id = pick_id(in, ids);
            const PipeCall call = ctrl == AE_PIPE_VSYNC      ? kPipeVsync
                                  : ctrl == AE_PIPE_ONCHANGE ? kPipeOnChange
                                  : ctrl == AE_PIPE_CTRL_SET_FUNC ? kPipeSetFunc
                                                                  : kPipeOther;
            uint32_t in_size = 0, out_size = 0;
            const ae_algo_item_group* input = build_group(in, arena, call, &in_size);
            ae_algo_item_group* output = build_group(in, arena, kPipeOther, &out_size);
            ae_pipe_ctrl(ctrl, id, input, in_size, output, out_size);
            break;
        }
        default: ae_pipe_reset(pick_id(in, ids)); break;
    }
}

// The host's callbacks again, whatever the last input installed or left null.
void install_host_functions() {
    ae_algo_item item = {AE_EXT_FUNC_COMMON, sizeof(ext_func_common),
                         const_cast<ext_func_common*>(&fuzz_ae::kHostFunctions)};
    ae_algo_item_group group = {1, &item};
    ae_pipe_ctrl(AE_PIPE_CTRL_SET_FUNC, 0, &group, sizeof group, nullptr, 0);
    ae_pipe_reset(0);
}

}  // namespace
}  // namespace fuzz_ae_pipe

int cam3a_fuzz_ae_pipe(const uint8_t* data, size_t size) {
    using namespace fuzz_ae_pipe;
    pipe_tuning();
    fuzz_ae::properties().clear();
    install_host_functions();
    FuzzInput in(data, size);
    std::set<int32_t> ids;
    for (int call = 0; call < kPipeMaxCalls && !in.empty(); ++call) run_call(in, &ids);
    for (const int32_t id : ids) ae_pipe_reset(id);
    return 0;
}
