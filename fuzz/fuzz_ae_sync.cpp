// Fuzz target over the four sync entry points (ae_sync_init, ae_sync_main, ae_sync_ctrl,
// ae_sync_reset) with up to eleven cameras, whose AE instances are created and driven through
// libmerrow's own entry points (platform, init on the fixed tuning database, run-time device,
// frames on whole statistics buffers, reset) so that the sync reads live instances, instances
// reset under it and ids it has never seen. Items, sizes, counts and record bytes of the sync
// calls are the fuzzer's; as in the exports target, the host's buffers are honest: a buffer is
// as large as its declared size, and an address inside a record is a real buffer or null. The
// records the sync keeps addresses of (device records, gain tables, overlapping-view statistics)
// live until the end of the input, as the host keeps them while the sync may read them.
//
// Each input starts and ends with the sync reset and without a platform, as in a new process,
// and ends with every camera it named reset.
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <set>
#include <vector>

#include "ae_ctrl_items.h"
#include "ae_init_items.h"
#include "ae_param_Records.h"
#include "ae_stat_layout.h"
#include "fuzz_ae_host.h"
#include "fuzz_ae_scene.h"
#include "fuzz_ae_sync_program.h"
#include "fuzz_targets.h"
#include "merrow.h"

namespace fuzz_ae_sync {
namespace {

using fuzz_ae::Arena;
using fuzz_ae::fill;
using fuzz_ae::pick_value;

// A default-platform camera's records, as its host keeps them.
struct V6sRecords {
    config::ae_group_Param* tuning = nullptr;
    ae_device_block_v6_s* device = nullptr;
    aesync_pline_v6_s* pline = nullptr;
};

// What the host keeps for a camera during one input.
struct Camera {
    ae_device_info* device = nullptr;
    ae_gain_table* gains = nullptr;
    V6sRecords v6s;
    bool has_result = false;
    ae_exp_setting_info result;  // the camera's last AE result
};

// The input's host: its cameras and every buffer a kept address may point to.
struct Session {
    Arena kept;
    Camera cameras[kCameraIds];
    std::set<uint32_t> named;  // every id a call named, reset at the end
    int32_t frame_no = 0;

    Camera* camera(uint32_t id) { return id < kCameraIds ? &cameras[id] : nullptr; }
};

uint32_t pick_camera(FuzzInput& in, Session& s) {
    const uint32_t id = pick_value(in, kSyncCameras);
    s.named.insert(id);
    return id;
}

// The camera's device record and gain table, made on first need from the input (ids beyond the
// eleven get records of their own that live as long).
void device_records(FuzzInput& in, Session& s, uint32_t id, ae_device_info** device, ae_gain_table** gains) {
    Camera scratch;
    Camera* c = s.camera(id);
    if (!c) c = &scratch;
    if (!c->device) {
        c->device = static_cast<ae_device_info*>(s.kept.alloc(sizeof(ae_device_info)));
        fill(in, reinterpret_cast<uint8_t*>(c->device), sizeof(ae_device_info));
        const uint32_t count = in.below(1025);
        c->gains = static_cast<ae_gain_table*>(s.kept.alloc(sizeof(uint32_t) * (1 + count)));
        c->gains->count = count;
        for (uint32_t k = 0; k < count; ++k) c->gains->gain[k] = 1024 + 64 * k;
    }
    *device = c->device;
    *gains = c->gains;
}

// ---- The AE side, as a camera host drives it ----------------------------------------------------

void ae_init(FuzzInput& in, Session& s) {
    const uint32_t id = pick_camera(in, s);
    uint32_t platform = pick_value(in, kAePlatforms);
    const bool arbitrary = in.below(2) != 0;
    const uint32_t target_mode = pick_value(in, kTargetModes);
    ae_algo_item pitem = {0, sizeof platform, &platform};
    ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, id, &pitem, sizeof pitem, nullptr, 0);

    const fuzz_ae::Tuning& t = fuzz_ae::tuning();
    ae_init_stat_info stat = {1, 32, 24};
    ae_init_exp_info exp;
    memset(&exp, 0, sizeof exp);
    // Sensor key 20 meets the rule that selects the arbitrary tuning bytes.
    const int32_t sensor = arbitrary ? 20 : 1;
    ae_scenario_key key = {sensor, 1, 1, 1, 1, 1, 1, 1, 1, 0, t.files.map.c_str(), t.files.param.c_str(), 1, 1, 1, 1};
    ae_algo_item items[3] = {{AE_INIT_ITEM_STAT, sizeof stat, &stat},
                             {AE_INIT_ITEM_EXP, sizeof exp, &exp},
                             {AE_INIT_ITEM_KEY, sizeof key, &key}};
    ae_algo_item_group group = {3, items};
    ae_algo_init(id, &group, sizeof group);

    ae_runtime_mode_item mode;
    memset(&mode, 0, sizeof mode);
    mode.target_mode = static_cast<int32_t>(target_mode);
    mode.flicker_hz = 50;
    ae_runtime_device_item dev = {nullptr, nullptr};
    ae_gain_table* gains = nullptr;
    device_records(in, s, id, &dev.device, &gains);
    dev.gains = gains;
    ae_algo_item rt[2] = {{AE_RUNTIME_ITEM_MODE, sizeof mode, &mode}, {AE_RUNTIME_ITEM_DEVICE, sizeof dev, &dev}};
    ae_algo_item_group rt_group = {2, rt};
    ae_algo_ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, id, &rt_group, sizeof rt_group, nullptr, 0);
}

// One frame: the VSYNC items, then the main call on a whole statistics buffer.
void ae_frame(FuzzInput& in, Session& s) {
    const uint32_t id = pick_camera(in, s);
    const uint32_t master = pick_camera(in, s);
    const int32_t state = static_cast<int32_t>(pick_value(in, kFrameStates));
    const int32_t lock = static_cast<int32_t>(in.below(2));
    const uint32_t word = in.u32();
    // The width's byte holds 1..128 blocks in its low bits; its top bit asks for a scene.
    const uint8_t w_choice = in.byte();
    const uint32_t w = 1 + w_choice % AE_AAO_GRID_MAX, h = 1 + in.below(AE_AAO_GRID_MAX);
    const bool scene = (w_choice & fuzz_ae::kSceneBit) != 0;
    const int32_t frame_no = ++s.frame_no;
    ae_vsync_frame_item frame = {frame_no, frame_no};
    ae_vsync_state_item st;
    memset(&st, 0, sizeof st);
    st.state = state;
    st.lock = lock;
    ae_vsync_window_item win = {{0, static_cast<int32_t>(w) - 1, 0, static_cast<int32_t>(h) - 1}, {0, 0, 0, 0}};
    // The exposure the statistics of this frame were taken at: the camera's last result, or the
    // input's.
    ae_vsync_stat_exp_item taken;
    memset(&taken, 0, sizeof taken);
    const Camera* known = s.camera(id);
    const bool own = in.below(2) == 0;
    if (!own) fill(in, reinterpret_cast<uint8_t*>(&taken.exp), sizeof taken.exp);
    if (own && known && known->has_result) taken.exp = known->result;
    ae_algo_item vs[4] = {{AE_VSYNC_ITEM_FRAME, sizeof frame, &frame},
                          {AE_VSYNC_ITEM_STATE, sizeof st, &st},
                          {AE_VSYNC_ITEM_WINDOW, sizeof win, &win},
                          {AE_VSYNC_ITEM_STAT_EXP, sizeof taken, &taken}};
    ae_algo_item_group vs_group = {4, vs};
    ae_algo_ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, id, &vs_group, sizeof vs_group, nullptr, 0);

    Arena arena;
    uint8_t* stat = static_cast<uint8_t*>(arena.alloc(AE_STAT_BUFFER_SIZE));
    fuzz_ae::fill_word(stat, AE_STAT_BUFFER_SIZE, word);
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = static_cast<uint8_t>(w);
    stat[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = static_cast<uint8_t>(h);
    if (scene) fuzz_ae::render_v7_stat(fuzz_ae::read_scene(in, fuzz_ae::kSceneLevels), stat, AE_STAT_BUFFER_SIZE);
    uint32_t ids[2] = {id, master};
    struct {
        uint32_t size;
        uint32_t pad;
        const void* data;
    } desc = {AE_STAT_BUFFER_SIZE, 0, stat};
    ae_exp_setting_info result;
    memset(&result, 0, sizeof result);
    uint32_t counts[2] = {0, 0};
    ae_algo_item main_in[2] = {{0, sizeof ids, ids}, {1, sizeof desc, &desc}};
    ae_algo_item main_out[2] = {{2, sizeof result, &result}, {3, sizeof counts, counts}};
    ae_algo_item_group gin = {2, main_in}, gout = {2, main_out};
    ae_algo_main(id, &gin, sizeof gin, &gout, sizeof gout);
    if (Camera* c = s.camera(id)) {
        c->result = result;
        c->has_result = true;
    }
}

void ae_reset(FuzzInput& in, Session& s) {
    const uint32_t id = pick_camera(in, s);
    ae_algo_reset(id);
    if (Camera* c = s.camera(id)) c->has_result = false;
}

// ---- The sync calls -----------------------------------------------------------------------------

SyncCall call_of_ctrl(uint32_t id, bool out) {
    if (out) return kSyncOtherCtrl;
    return id == AESYNC_CTRL_VSYNC ? kSyncVsync : id == AESYNC_CTRL_ONCHANGE ? kSyncOnChange : kSyncOtherCtrl;
}

// One side of an overlapping-view statistics record: an honest statistics buffer or null.
void place_stat(FuzzInput& in, Session& s, aesync_stat_block* side) {
    if (in.below(8) == 0) {
        side->stat = nullptr;
        return;
    }
    const uint32_t n = fuzz_ae::pick_block_size(in);
    uint8_t* block = static_cast<uint8_t*>(s.kept.alloc(n));
    fuzz_ae::fill_block(in, block, n);
    side->stat = block;
    side->stat_size = n;
}

void build_item(FuzzInput& in, Session& s, Arena& arena, SyncCall call, aesync_item* item) {
    item->cam_id = pick_camera(in, s);
    item->type = pick_item_type(in, kTypes, call, 10);
    item->reserved = 0;
    const TypeRecord* r = find_item_type(kTypes, call, item->type);
    item->size = fuzz_ae::pick_size(in, r ? r->size : 0);
    const bool no_data = in.below(10) == 0 || item->size > fuzz_ae::kMaxBuffer;
    const size_t record = r && r->size ? r->size : 64;
    std::vector<uint8_t> image(no_data || record > item->size ? record : item->size);
    fill(in, image.data(), image.size());
    if (r && call == kSyncOnChange && r->type == AESYNC_ONCHANGE_DEVICE) {
        const uint8_t mask = in.byte();
        ae_device_info* device = nullptr;
        ae_gain_table* gains = nullptr;
        device_records(in, s, item->cam_id, &device, &gains);
        aesync_device_ptrs p = {(mask & 1) ? device : nullptr, (mask & 2) ? gains : nullptr};
        memcpy(image.data(), &p, sizeof p);
    } else if (r && call == kSyncOnChange && r->type == AESYNC_ONCHANGE_STAT) {
        aesync_fov_stat st;
        memcpy(&st, image.data(), sizeof st);
        place_stat(in, s, &st.master);
        place_stat(in, s, &st.slave);
        memcpy(image.data(), &st, sizeof st);
    } else if (r && call == kSyncMainIn && r->type == AESYNC_MAIN_IN_EXP && in.below(2) == 0) {
        const Camera* c = s.camera(item->cam_id);
        if (c && c->has_result) memcpy(image.data(), &c->result, sizeof c->result);
    }
    // Output items are written by the library: their buffers are the arena's, not the image's.
    item->data = no_data ? nullptr : arena.copy<void>(image.data(), item->size);
}

aesync_item_group* build_group(FuzzInput& in, Session& s, Arena& arena, SyncCall call, uint32_t* size) {
    *size = in.below(8) ? static_cast<uint32_t>(sizeof(aesync_item_group)) : in.pick(fuzz_ae::kArgSizes);
    if (in.below(16) == 0) return nullptr;
    const size_t n = *size > sizeof(aesync_item_group) ? *size : sizeof(aesync_item_group);
    auto* group = static_cast<aesync_item_group*>(arena.alloc(n));
    memset(group, 0, n);
    group->count = in.below(kSyncMaxItems + 1);
    if (group->count > 0 && in.below(16) != 0) {
        group->items = static_cast<aesync_item*>(arena.alloc(group->count * sizeof(aesync_item)));
        for (uint32_t i = 0; i < group->count; ++i) build_item(in, s, arena, call, &group->items[i]);
    }
    return group;
}

void sync_platform(FuzzInput& in) {
    const uint32_t size = in.below(8) ? static_cast<uint32_t>(sizeof(aesync_item)) : in.pick(fuzz_ae::kArgSizes);
    Arena arena;
    const size_t n = size > sizeof(aesync_item) ? size : sizeof(aesync_item);
    auto* item = static_cast<aesync_item*>(arena.alloc(n));
    memset(item, 0, n);
    const bool null_item = in.below(16) == 0;
    const bool null_data = in.below(16) == 0;
    uint32_t* platform = static_cast<uint32_t*>(arena.alloc(sizeof(uint32_t)));
    *platform = pick_value(in, kSyncPlatforms);
    item->size = sizeof(uint32_t);
    item->data = null_data ? nullptr : platform;
    ae_sync_ctrl(AESYNC_CTRL_PLATFORM, null_item ? nullptr : item, size, nullptr, 0);
}

void sync_init(FuzzInput& in) {
    const bool null = in.below(2) == 0;
    const uint32_t size = in.below(4) ? 0 : in.u32();
    uint8_t bytes[64] = {};
    ae_sync_init(null ? nullptr : bytes, size);
}

// ---- the default platform's fixed records ------------------------------------------------------

// A record of `size` bytes, null or of a declared size; the buffer is as large as declared.
void* v6s_record(FuzzInput& in, Arena& arena, uint32_t size, uint32_t* declared) {
    const bool null = in.below(16) == 0;
    *declared = in.below(8) ? size : in.pick(fuzz_ae::kArgSizes);
    const uint32_t n = *declared > size ? *declared : size;
    auto* p = static_cast<uint8_t*>(arena.alloc(n));
    memset(p, 0, n);
    fill(in, p, size);
    return null ? nullptr : p;
}

// A camera's tables, device block and tuning record, made on first need: the indexes of its
// table record lie within its tables, as an honest host's do.
V6sRecords& v6s_records(FuzzInput& in, Session& s, Camera& own, uint32_t id) {
    V6sRecords* r = &own.v6s;
    if (r->pline) return *r;
    const uint32_t rows_f = 1 + in.below(1024);
    const uint32_t rows_p = 1 + in.below(128);
    const uint32_t gains = in.below(17);
    auto* finer = static_cast<ae_ev_setting_v6_s*>(s.kept.alloc(rows_f * sizeof(ae_ev_setting_v6_s)));
    auto* preview = static_cast<ae_ev_setting_v6_s*>(s.kept.alloc(rows_p * sizeof(ae_ev_setting_v6_s)));
    auto* table = static_cast<uint32_t*>(s.kept.alloc((1 + gains) * sizeof(uint32_t)));
    fill(in, reinterpret_cast<uint8_t*>(finer), rows_f * sizeof(ae_ev_setting_v6_s));
    fill(in, reinterpret_cast<uint8_t*>(preview), rows_p * sizeof(ae_ev_setting_v6_s));
    table[0] = gains;
    for (uint32_t k = 1; k <= gains; ++k) table[k] = 1024 * k;
    r->pline = static_cast<aesync_pline_v6_s*>(s.kept.alloc(sizeof(aesync_pline_v6_s)));
    fill(in, reinterpret_cast<uint8_t*>(r->pline), sizeof(aesync_pline_v6_s));
    r->pline->idx_f_max = static_cast<int32_t>(static_cast<uint32_t>(r->pline->idx_f_max) % rows_f);
    r->pline->idx_max = static_cast<int32_t>(static_cast<uint32_t>(r->pline->idx_max) % rows_p);
    r->pline->finer_table = reinterpret_cast<uintptr_t>(finer);
    r->pline->preview_table = reinterpret_cast<uintptr_t>(preview);
    r->pline->gain_table = reinterpret_cast<uintptr_t>(table);
    r->device = static_cast<ae_device_block_v6_s*>(s.kept.alloc(sizeof(ae_device_block_v6_s)));
    fill(in, reinterpret_cast<uint8_t*>(r->device), sizeof(ae_device_block_v6_s));
    r->tuning = static_cast<config::ae_group_Param*>(s.kept.alloc(sizeof(config::ae_group_Param)));
    fill(in, reinterpret_cast<uint8_t*>(r->tuning), sizeof(config::ae_group_Param));
    (void)id;
    return *r;
}

void v6s_main(FuzzInput& in, Session& s) {
    Arena arena;
    uint32_t in_size = 0, out_size = 0;
    auto* input = static_cast<aesync_main_in_v6_s*>(v6s_record(in, arena, sizeof(aesync_main_in_v6_s), &in_size));
    void* output = v6s_record(in, arena, sizeof(aesync_main_out_v6_s), &out_size);
    aesync_main_in_v6_s scratch;
    aesync_main_in_v6_s* rec = input ? input : &scratch;
    for (aesync_cam_in_v6_s& c : rec->cam) {
        const uint32_t id = pick_camera(in, s);
        c.cam_id = id;
        c.with_aao = in.below(4) == 0 ? 1 : 0;
        fill(in, reinterpret_cast<uint8_t*>(&c.result), sizeof c.result);
        const bool tuning = in.below(8) != 0;
        const bool device = in.below(8) != 0;
        const bool pline = in.below(8) != 0;
        Camera spare;
        Camera* own = s.camera(id);
        // Ids beyond the eleven get records of their own, kept as long.
        if (!own) own = new (s.kept.alloc(sizeof(Camera))) Camera(spare);
        V6sRecords& r = v6s_records(in, s, *own, id);
        c.nvram = tuning ? reinterpret_cast<uintptr_t>(r.tuning) : 0;
        c.device = device ? reinterpret_cast<uintptr_t>(r.device) : 0;
        c.pline = pline ? reinterpret_cast<uintptr_t>(r.pline) : 0;
    }
    ae_sync_main(input, in_size, output, out_size);
}

void sync_v6s(FuzzInput& in, Session& s) {
    Arena arena;
    uint32_t size = 0;
    switch (in.below(kV6sKinds)) {
        case kV6sInit: {
            void* rec = v6s_record(in, arena, sizeof(aesync_init_v6_s), &size);
            ae_sync_init(rec, size);
            break;
        }
        case kV6sVsync: {
            auto* rec = static_cast<aesync_vsync_v6_s*>(v6s_record(in, arena, sizeof(aesync_vsync_v6_s), &size));
            const uint32_t master = pick_camera(in, s);
            if (rec) rec->master_id = master;
            ae_sync_ctrl(AESYNC_CTRL_VSYNC, rec, size, nullptr, 0);
            break;
        }
        case kV6sVsyncV2: {
            auto* rec = static_cast<aesync_vsync_v2_v6_s*>(v6s_record(in, arena, sizeof(aesync_vsync_v2_v6_s), &size));
            aesync_vsync_v2_v6_s scratch;
            aesync_vsync_v2_v6_s* r = rec ? rec : &scratch;
            for (aesync_vsync_v2_cam_v6_s& c : r->cam) {
                c.cam_id = pick_camera(in, s);
                c.target_mode = pick_value(in, kTargetModes);
                c.bin_rto = pick_value(in, kBinRatios);
            }
            ae_sync_ctrl(AESYNC_CTRL_VSYNC_V2, rec, size, nullptr, 0);
            break;
        }
        case kV6sHdrInfo: {
            const bool null = in.below(16) == 0;
            size = in.below(8) ? static_cast<uint32_t>(sizeof(aesync_hdr_info_v6_s)) : in.pick(fuzz_ae::kArgSizes);
            const uint32_t n = size > sizeof(aesync_hdr_info_v6_s) ? size : sizeof(aesync_hdr_info_v6_s);
            void* out = arena.alloc(n);
            ae_sync_ctrl(AESYNC_CTRL_GET_HDR_INFO, nullptr, 0, null ? nullptr : out, size);
            break;
        }
        case kV6sExif: {
            uint32_t word = 0;
            ae_sync_ctrl(AESYNC_CTRL_GET_EXIF, nullptr, 0, in.below(16) == 0 ? nullptr : &word, sizeof word);
            break;
        }
        case kV6sOther: ae_sync_ctrl(in.u32(), nullptr, 0, nullptr, 0); break;
        default: v6s_main(in, s); break;
    }
}

void run_step(FuzzInput& in, Session& s) {
    switch (in.below(kSyncOpCount)) {
        case kSyncOpProperty: {
            const char* name = in.pick(kSyncPropertyNames);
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
        case kSyncOpAeInit: ae_init(in, s); break;
        case kSyncOpAeFrame: ae_frame(in, s); break;
        case kSyncOpAeReset: ae_reset(in, s); break;
        case kSyncOpPlatform: sync_platform(in); break;
        case kSyncOpInit: sync_init(in); break;
        case kSyncOpCtrl: {
            const uint32_t id = pick_value(in, kSyncCtrlIds);
            Arena arena;
            uint32_t in_size = 0, out_size = 0;
            const aesync_item_group* input = build_group(in, s, arena, call_of_ctrl(id, false), &in_size);
            aesync_item_group* output = build_group(in, s, arena, call_of_ctrl(id, true), &out_size);
            ae_sync_ctrl(id, input, in_size, output, out_size);
            break;
        }
        case kSyncOpMain: {
            Arena arena;
            uint32_t in_size = 0, out_size = 0;
            const aesync_item_group* input = build_group(in, s, arena, kSyncMainIn, &in_size);
            aesync_item_group* output = build_group(in, s, arena, kSyncMainOut, &out_size);
            ae_sync_main(input, in_size, output, out_size);
            break;
        }
        case kSyncOpReset: ae_sync_reset(); break;
        default: sync_v6s(in, s); break;
    }
}

// The sync as a new process has it: no camera, no platform.
void sync_to_start() {
    uint32_t platform = AESYNC_PLATFORM_V7_0;
    aesync_item item = {0, 0, sizeof platform, 0, &platform};
    ae_sync_ctrl(AESYNC_CTRL_PLATFORM, &item, sizeof item, nullptr, 0);
    ae_sync_reset();
    platform = AESYNC_PLATFORM_V6_S;
    ae_sync_ctrl(AESYNC_CTRL_PLATFORM, &item, sizeof item, nullptr, 0);
}

}  // namespace
}  // namespace fuzz_ae_sync

int cam3a_fuzz_ae_sync(const uint8_t* data, size_t size) {
    using namespace fuzz_ae_sync;
    fuzz_ae::tuning();
    fuzz_ae::begin_input();
    sync_to_start();
    {
        FuzzInput in(data, size);
        Session s;
        for (int step = 0; step < kSyncMaxSteps && !in.empty(); ++step) run_step(in, s);
        // The sync lets go of the host's records before they go. The sync makes instances of the
        // cameras it is told about: every id named may hold one.
        fuzz_ae::properties().clear();
        sync_to_start();
        fuzz_ae::end_input(s.named);
    }
    return 0;
}
