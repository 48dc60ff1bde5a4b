// One auto-focus camera frame against the least a frame can cost, on a rendered scene.
//
//   BM_AfFrame/<grid>/steady       AF_SETUP_AFO_V2 (set-up record with the grid and one face; item
//                   1 the AFO buffer the simulated lens renders, with noise that changes every
//                   frame; items 2 and 3 the PD result lists of the centre grid and of the face
//                   window, consistent with the scene's defocus; item 4 the depth-map slot) then
//                   AF_HANDLE_V2 in continuous AF, the lens following output word 0 a frame late:
//                   Monitor frames, every detector and judge running, no search.
//   BM_AfFrame/<grid>/hybrid_move  the same frames without the face (while a face is detected the
//                   scene monitor leaves the centre's changes to the face's own judges): the scene
//                   jumps between two depths every kJumpFrames frames, the PD lists follow at once,
//                   the FV change detector and the hybrid trigger send the run through INIT and the
//                   centre's latest hybrid target into the tracking state. Only the frames whose
//                   output shows that run under way (from_hybrid 1, search not done) are timed;
//                   the others run untimed ("untimed_per_frame").
//                   Both calls of a frame are timed, in the CPU time of the thread less the timer's
//                   own cost (manual time); "allocs_per_frame" counts over the timed frames, after
//                   a warm-up of 90 frames.
//   BM_BarePass/<grid>  one read pass over the same buffer that learns the grid, stride and block
//                   size from the af_AfoConfig at run time and reads the eight fields of every
//                   block (V, H0, H1, H2, G, R, B, saturated count), summed per bank row into 64-bit
//                   FV and 32-bit colour sums. Compare its CPU time.
//
// Grids (blocks x, y, bytes a block): 16 x 16, 32 x 32 and 32 x 128 of 48 bytes, 32 x 32 of AFO
// version 3 (32 bytes). Before any frame is timed one frame is checked against the rendered scene:
// the output's focus value (+168) must be the bare pass's sum of the filter in force plus the
// weighted V over a block rectangle around the grid centre, the same rectangle on two frames of
// different noise, and the face count must be the rendered face's; a frame that skipped its work cannot pass as fast. The program's exit status is
// 1 when a check failed, a hybrid run never came or a steady frame allocated (the allocation
// ctest runs it briefly). AF_FRAME_BENCH_COUNT (see count_frames) runs frames for instruction
// counts instead; AF_FRAME_BENCH_TRACE sends the library's log to standard error;
// AF_FRAME_BENCH_RECORD (see record_frames) prints digests of the frames' records instead.
//
// Tuning: the focus table and contrast search of the loop tests, PD on (hybrid table, centre grid
// 2 x 2), face AF on with the PD face slots, point light on, the scene detectors at their defaults
// plus the gyro (change and stable counts) and FV detectors and the hybrid trigger's PD variance;
// logging off. The library is linked as a host links it.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_process_items.h"
#include "bench_alloc_count.h"
#include "bench_cpu_time.h"
#include "corvin.h"
#include "ext_func_common.h"

namespace {

namespace lens = cam3a_camera::af_lens;

bool g_trace = false;
bool g_failed = false;
bool g_record = false;
uint64_t g_log_digest = 0;

// FNV-1a over bytes, for the frame records of AF_FRAME_BENCH_RECORD.
uint64_t digest(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
constexpr uint64_t kDigestStart = 1469598103934665603ull;

int quiet_log(const char* format, ...) {
    if (g_record) {
        char line[4096];
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(line, sizeof line, format, args);
        va_end(args);
        g_log_digest = digest(g_log_digest, line, strlen(line));
        return n;
    }
    if (!g_trace) return 0;
    va_list args;
    va_start(args, format);
    const int n = vfprintf(stderr, format, args);
    va_end(args);
    return n;
}

struct Grid {
    int32_t x, y;
    bool v3;
};
const Grid kGrids[] = {{16, 16, false}, {32, 32, false}, {32, 128, false}, {32, 32, true}};

constexpr int32_t kJumpFrames = 24;  // the hybrid variant's scene holds a depth this many frames
constexpr int32_t kNear = 620, kFar = 380;
constexpr int32_t kWarmup = 30;

void put(af_NvramData* block, size_t offset, int32_t value) { lens::put_word(block, offset, value); }
#define AT(sub, byte) (offsetof(af_NvramData, sub) + (byte))

// The tuning block: focus table, loop search, PD with the hybrid table, face, point light.
void tuning(af_NvramData* b) {
    lens::focus_tuning(b);
    lens::loop_search_tuning(b);
    put(b, AT(pd, 4), 1);  // PD enable; CAF and TAF weak/strong confidence thresholds 30/80
    put(b, AT(pd, 8), 30);
    put(b, AT(pd, 12), 80);
    put(b, AT(pd, 16), 30);
    put(b, AT(pd, 20), 80);
    put(b, AT(hbtable, 4), 11);  // a hybrid table of 11 positions 100 DAC apart
    for (int32_t k = 0; k < 11; ++k) put(b, AT(hbtable, static_cast<size_t>(20 + 4 * k)), 100 * k);
    put(b, AT(pd, 148), 10);
    put(b, AT(hb, 12), 2);  // the centre grid of PD windows
    put(b, AT(hb, 16), 2);
    put(b, AT(face, 0), 1);      // fdEnable
    put(b, AT(face, 204), 112);  // PD face slots 1, 2 and 3
    put(b, AT(pl, 0), 41);       // point light v4.0
    put(b, AT(pl, 28), 0x300);
    put(b, AT(pl, 288), 1);
    put(b, AT(scene0, 52), 100);  // gyro change threshold and count, stable threshold and count
    put(b, AT(scene0, 56), 2);
    put(b, AT(scene0, 68), 20);
    put(b, AT(scene0, 72), 2);
    put(b, AT(scene1, 36), 125);  // FV detector: a quarter off the reference over two frames, 10 % steady
    put(b, AT(scene1, 40), 75);
    put(b, AT(scene1, 44), 2);
    put(b, AT(scene1, 52), 10);
    put(b, AT(scene1, 56), 2);
    put(b, AT(scene0, 228), 50);  // PD targets this steady make a hybrid trigger
    put(b, AT(scene1, 92), 2);    // the scene change waits for PD two frames
}

// One device of the library driven as a host drives it.
struct Camera {
    Grid grid;
    uint32_t device;
    // The scene at either depth, each camera keeping the renders of the lens positions it met:
    // a frame's statistics are interpolated from them, so no frame waits on a render.
    lens::AfoCamera depth[2];
    int32_t at_depth = 0;
    lens::PdScene pd;
    lens::Lens motor;
    uint64_t rng = 7;
    // The host's records of a frame and its two calls.
    lens::AfoHostFrame host;
    af_AfoSetupInfo& setup = host.setup;
    af_WinStatBuf& list_a = host.list_a;
    af_WinStatBuf& list_b = host.list_b;
    af_AfoFrameRecord& record = host.record;
    af_HandleInput& in = host.in;
    af_HandleOutput& out = host.out;
    af_HwConfig& hw = host.hw;
    std::vector<uint8_t> afo;
    int32_t lens_at = 0;
    std::unique_ptr<af_NvramData> block;
    int32_t frame_count = 0;
    bool ready = false;

    Camera(const Grid& g, uint32_t dev) : grid(g), device(dev), host(af_Process, dev, af_AfoConfig{}) {}

    af_Rect face() const {  // in the sensor frame of the frame input, the middle sixteenth
        const af_HandleInput frame = lens::still_frame_input();
        const int32_t w = frame.sensor_width, h = frame.sensor_height;
        return af_Rect{w * 3 / 8, h * 3 / 8, w / 4, h / 4};
    }

    // The host's side, before the library sees the device: the scene, the tuning block, the
    // frame records.
    void set_scene(bool hybrid_variant) {
        block.reset(new af_NvramData());
        tuning(block.get());
        // The scene: the photograph fixture (128 x 128 pixels) cut into the grid, blocks of at
        // least 2 x 2 pixels; the tall grid sees a seeded texture of 128 x 256.
        lens::AfoCamera& cam = depth[0];
        cam.lay.blk_num_x = grid.x;
        cam.lay.blk_num_y = grid.y;
        cam.lay.blk_sz_x = std::max(2, 128 / grid.x);
        cam.lay.blk_sz_y = std::max(2, 128 / grid.y);
        cam.lay.stride = grid.x;
        cam.lay.v3 = grid.v3;
        if (cam.lay.blk_sz_y * grid.y > 128) cam.scene.image = lens::texture_image(3, 128, cam.lay.blk_sz_y * grid.y);
        else cam.scene.image = lens::camera_photo();
        if (cam.scene.image.width == 0) cam.scene.image = lens::texture_image(3);
        cam.scene.sharpest = kFar;
        depth[1] = cam;
        depth[1].scene.sharpest = kNear;
        setup.config = cam.config();
        setup.config.afo_blk_sz_byte = grid.v3 ? 32 : 48;
        setup.setup_mode = 2;  // PD results given
        // The face: in the steady frames only. While a face is detected the scene monitor waits
        // for the face's own change judges and leaves the centre's changes alone.
        const af_Rect f = face();
        setup.fd_block.valid = hybrid_variant ? 0 : 1;
        setup.fd_block.count = hybrid_variant ? 0 : 1;
        setup.fd_block.rect[0] = f.x;
        setup.fd_block.rect[1] = f.y;
        setup.fd_block.rect[2] = f.w;
        setup.fd_block.rect[3] = f.h;
        setup.fd_block.cv = 80;
        pd.sharpest = kFar;
        pd.confidence = 90;
        pd.noise_dac = 2.0;
        in = lens::still_frame_input();
        in.gyro_valid = 1;
        in.gmv[2] = in.gmv[3] = 100;
        in.gmv_max = 64;
        motor.lag = 1;
        motor.max_speed = 80;
        motor.place(kFar);
    }

    // The device's start as a host makes it: callbacks, af_Init, the statistics version, the
    // tuning and the AF mode.
    void open() {
        ext_func_common functions = {quiet_log, nullptr, nullptr, nullptr};
        af_Process(device, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions), sizeof functions);
        uint32_t out_size = 0;
        af_Init(device, nullptr, 0, nullptr, &out_size);
        if (grid.v3) {
            af_HwConfigRequest q = {};
            q.afo_version = 3;
            af_HwConfig hin = {}, hout = {};
            af_ProcessItem items[3] = {{0, 0, &q, sizeof q, 0}, {1, 0, &hin, sizeof hin, 0}, {2, 0, &hout, sizeof hout, 0}};
            af_ProcessParam param = {3, 0, items};
            af_Process(device, AF_INIT_HW_CONFIG_V2, &param, sizeof param);
        }
        af_InitInput record_in = lens::focus_init_record();
        af_HwConfig hw0 = {};
        af_InitOutput init_out = {};
        af_ProcessItem items[4] = {{0, 0, &record_in, sizeof record_in, 0},
                                   {1, 0, &hw0, sizeof hw0, 0},
                                   {2, 0, block.get(), sizeof *block, 0},
                                   {3, 0, &init_out, sizeof init_out, 0}};
        af_ProcessParam param = {4, 0, items};
        af_Process(device, AF_INIT_V2, &param, sizeof param);
        host.set_mode(2);  // continuous AF
    }

    bool start(bool hybrid_variant) {
        set_scene(hybrid_variant);
        open();
        for (int32_t i = 0; i < 3 * kWarmup; ++i) {
            prepare(hybrid_variant);
            calls();
            follow();
        }
        ready = true;
        return true;
    }

    // The frame's records, made before its calls are timed.
    void prepare(bool hybrid_variant) {
        ++frame_count;
        if (hybrid_variant && frame_count % kJumpFrames == 0) {
            at_depth = 1 - at_depth;
            const int32_t next = depth[at_depth].scene.sharpest;
            pd.sharpest = next;
        }
        const int32_t at = motor.position();
        afo = depth[at_depth].frame(at);
        list_a = lens::pd_list(pd, at, 2, 2, &rng);
        // List B: the face's PD windows, measuring the same depth.
        list_b = af_WinStatBuf{};
        list_b.valid = 1;
        list_b.source_id = 512;
        list_b.count = 1;
        list_b.kind[0] = 3;
        list_b.windows[0] = af_WinStatWindow{1800, 1200, 400, 400, 0};
        list_b.target_dac[0] = list_a.target_dac[0];
        list_b.confidence[0] = list_a.confidence[0];
        list_b.pd_value[0] = list_a.pd_value[0];
        // The depth map's slot on the centre PD window: the face in front, the background behind.
        record = af_AfoFrameRecord{};
        record.slot_count = 1;
        record.slot_pd_index[0] = 100;
        record.fg[0][0] = pd.sharpest;
        record.fg[0][1] = 80;
        record.bg[0][0] = std::max(0, pd.sharpest - 150);
        record.bg[0][1] = 60;
        record.slot_valid[0] = 1;
        lens_at = at;
        uint64_t r = lens::next_random(&rng);
        in.gyro[0] = static_cast<int32_t>(r % 7) - 3;
        in.gyro[1] = static_cast<int32_t>((r >> 8) % 7) - 3;
        in.gmv[0] = static_cast<int32_t>((r >> 16) % 3) - 1;
        in.gmv[1] = static_cast<int32_t>((r >> 24) % 3) - 1;
    }
    // The two timed calls.
    void calls() { host.frame(lens_at, afo); }
    // The lens follows the output.
    void follow() {
        motor.command(out.focus_pos);
        motor.step();
    }
    bool moving() const { return out.from_hybrid == 1 && out.is_search_done == 0 && out.is_af_search != 0; }
};

// The eight fields of block k of a bank, as every reader must take them: each field read where it
// lies (a copy of the block, or of several fields at once, becomes wide stores that the narrow
// reads then wait on).
struct Fields {
    uint32_t v, h0, h1, h2, g, r, b, sat;
};
inline uint32_t u32_at(const uint8_t* p, size_t at) {
    uint32_t v;
    memcpy(&v, p + at, sizeof v);
    return v;
}
inline uint32_t u16_at(const uint8_t* p, size_t at) {
    uint16_t v;
    memcpy(&v, p + at, sizeof v);
    return v;
}
inline Fields read_block(const uint8_t* bank, int32_t k, int32_t bytes) {
    const uint8_t* p = bank + static_cast<size_t>(k) * static_cast<size_t>(bytes);
    if (bytes == 32) {
        return {u32_at(p, offsetof(af_AfoBlockV3, v)),         u32_at(p, offsetof(af_AfoBlockV3, h0)),
                u32_at(p, offsetof(af_AfoBlockV3, h1)),        u32_at(p, offsetof(af_AfoBlockV3, h2)),
                u16_at(p, offsetof(af_AfoBlockV3, g_x128)) * 128u, u16_at(p, offsetof(af_AfoBlockV3, r_x64)) * 64u,
                u16_at(p, offsetof(af_AfoBlockV3, b_x64)) * 64u, u16_at(p, offsetof(af_AfoBlockV3, sat))};
    }
    return {u32_at(p, offsetof(af_AfoBlock, v)), u32_at(p, offsetof(af_AfoBlock, h0)), u32_at(p, offsetof(af_AfoBlock, h1)),
            u32_at(p, offsetof(af_AfoBlock, h2)), u32_at(p, offsetof(af_AfoBlock, g)),  u32_at(p, offsetof(af_AfoBlock, r)),
            u32_at(p, offsetof(af_AfoBlock, b)),  u16_at(p, offsetof(af_AfoBlock, sat))};
}

// Per bank row: the four FV sums (64-bit) and the four colour and count sums (32-bit).
struct RowSums {
    uint64_t fv[4];
    uint32_t col[4];
};

// The bare pass: the grid from the configuration at run time, every block's eight fields once.
void bare_pass(const af_AfoConfig* c, const uint8_t* data, size_t size, RowSums* rows) {
    const int32_t bytes = c->afo_blk_sz_byte;
    const size_t bank_step = static_cast<size_t>(c->afo_stride) * static_cast<size_t>(bytes);
    for (int32_t y = 0; y < c->blk_num_y; ++y) {
        const uint8_t* bank = data + static_cast<size_t>(y) * bank_step;
        RowSums s = {};
        if (static_cast<size_t>(y) * bank_step + static_cast<size_t>(c->blk_num_x) * bytes <= size) {
            for (int32_t k = 0; k < c->blk_num_x; ++k) {
                const Fields f = read_block(bank, k, bytes);
                s.fv[0] += f.v;
                s.fv[1] += f.h0;
                s.fv[2] += f.h1;
                s.fv[3] += f.h2;
                s.col[0] += f.g;
                s.col[1] += f.r;
                s.col[2] += f.b;
                s.col[3] += f.sat;
            }
        }
        rows[y] = s;
    }
}

// The pre-timing check: the frame's focus value is the sum of the filter in force (set 0 H1,
// 1 H0, 2 H2) plus gain x V over a rectangle of blocks holding the grid centre, read as the bare
// pass reads them; the face count is the rendered face's.
// `spots` holds the block rectangles (x0, y0, x1, y1, ends excluded) still possible: empty, the
// frame fills it with every rectangle that matches; else the frame keeps those that match again.
// A stale or skipped frame keeps none.
bool check_frame(Camera& c, int32_t gain, std::vector<std::array<int32_t, 4>>* spots) {
    const af_AfoConfig& g = c.setup.config;
    const int32_t set = c.hw.filter_type[0];
    const int32_t field = set == 0 ? 2 : set == 1 ? 1 : set == 2 ? 3 : -1;
    if (field < 0) {
        fprintf(stderr, "check: filter set %d has no single filter\n", set);
        return false;
    }
    const int32_t W = g.blk_num_x, H = g.blk_num_y;
    // Prefix sums over the grid of the per-block value.
    std::vector<int64_t> p(static_cast<size_t>(W + 1) * static_cast<size_t>(H + 1), 0);
    const size_t bank_step = static_cast<size_t>(g.afo_stride) * static_cast<size_t>(g.afo_blk_sz_byte);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const Fields f = read_block(c.afo.data() + static_cast<size_t>(y) * bank_step, x, g.afo_blk_sz_byte);
            const uint32_t fv[4] = {f.v, f.h0, f.h1, f.h2};
            const int64_t v = static_cast<int64_t>(fv[field]) + static_cast<int64_t>(gain) * f.v;
            p[static_cast<size_t>(y + 1) * (W + 1) + (x + 1)] = v + p[static_cast<size_t>(y) * (W + 1) + (x + 1)] +
                                                                p[static_cast<size_t>(y + 1) * (W + 1) + x] -
                                                                p[static_cast<size_t>(y) * (W + 1) + x];
        }
    }
    auto at = [&](int32_t x, int32_t y) { return p[static_cast<size_t>(y) * (W + 1) + static_cast<size_t>(x)]; };
    const int64_t fv = c.out.fv;
    auto matches = [&](const std::array<int32_t, 4>& r) {
        return at(r[2], r[3]) - at(r[0], r[3]) - at(r[2], r[1]) + at(r[0], r[1]) == fv;
    };
    if (spots->empty()) {
        for (int32_t x0 = 0; x0 <= W / 2; ++x0)
            for (int32_t x1 = W / 2 + 1; x1 <= W; ++x1)
                for (int32_t y0 = 0; y0 <= H / 2; ++y0)
                    for (int32_t y1 = H / 2 + 1; y1 <= H; ++y1) {
                        const std::array<int32_t, 4> r = {x0, y0, x1, y1};
                        if (matches(r)) spots->push_back(r);
                    }
    } else {
        spots->erase(std::remove_if(spots->begin(), spots->end(), [&](const std::array<int32_t, 4>& r) { return !matches(r); }),
                     spots->end());
    }
    const bool found = !spots->empty();
    if (found && g_trace) {
        const std::array<int32_t, 4>& r = spots->front();
        fprintf(stderr, "check: spot blocks x %d..%d y %d..%d (%zu candidates)\n", r[0], r[2] - 1, r[1], r[3] - 1,
                spots->size());
    }
    if (!found) fprintf(stderr, "check: focus value %lld is no spot sum of filter set %d\n", static_cast<long long>(fv), set);
    const int32_t faces = c.setup.fd_block.valid ? c.setup.fd_block.count : 0;
    if (c.out.face_count != faces) fprintf(stderr, "check: face count %d, the scene has %d\n", c.out.face_count, faces);
    return found && c.out.face_count == faces;
}

std::map<int64_t, std::unique_ptr<Camera>>& cameras() {
    static std::map<int64_t, std::unique_ptr<Camera>> all;
    return all;
}

uint32_t g_next_device = 0;

Camera* camera_for(int32_t grid, bool hybrid) {
    const int64_t key = grid * 2 + (hybrid ? 1 : 0);
    auto it = cameras().find(key);
    if (it != cameras().end()) return it->second.get();
    std::unique_ptr<Camera> c(new Camera(kGrids[grid], g_next_device++));
    if (!c->start(hybrid)) return nullptr;
    // The check, on two steady frames of the scene: the same spot rectangle must give the focus
    // value of both, with their different noise.
    int32_t gain = 0;
    memcpy(&gain, reinterpret_cast<const uint8_t*>(c->block.get()) + offsetof(af_NvramData, common) + 4, sizeof gain);
    std::vector<std::array<int32_t, 4>> spots;
    for (int32_t i = 0; i < 2; ++i) {
        c->prepare(false);
        c->calls();
        c->follow();
        if (!check_frame(*c, gain, &spots)) return nullptr;
    }
    return cameras().emplace(key, std::move(c)).first->second.get();
}

void BM_AfFrame(benchmark::State& state, int32_t grid, bool hybrid) {
    Camera* c = camera_for(grid, hybrid);
    if (!c) {
        g_failed = true;
        state.SkipWithError("the checked frame did not match the rendered scene");
        return;
    }
    long allocs = 0;
    int64_t skipped = 0;
    const double cost = timer_cost();
    for (auto _ : state) {
        double t = -1.0;
        for (int32_t tries = 0; tries < 4 * kJumpFrames && t < 0.0; ++tries) {
            c->prepare(hybrid);
            const long before = bench_alloc_count();
            const double t0 = thread_cpu_seconds();
            c->calls();
            const double t1 = thread_cpu_seconds();
            const long a = bench_alloc_count() - before;
            c->follow();
            if (g_trace) {
                fprintf(stderr, "frame %d lens %d out %d search %d hybrid %d done %d\n", c->frame_count, c->in.cur_pos,
                        c->out.focus_pos, c->out.is_af_search, c->out.from_hybrid, c->out.is_search_done);
            }
            if (!hybrid || c->moving()) {
                allocs += a;
                t = t1 - t0 > cost ? t1 - t0 - cost : 0.0;
            } else {
                ++skipped;
            }
        }
        if (t < 0.0) {
            g_failed = true;
            state.SkipWithError("no hybrid move within four scene changes");
            break;
        }
        state.SetIterationTime(t);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / frames);
    if (hybrid) state.counters["untimed_per_frame"] = benchmark::Counter(static_cast<double>(skipped) / frames);
    if (!hybrid && allocs != 0) g_failed = true;
}

void BM_BarePass(benchmark::State& state, int32_t grid) {
    Camera* c = camera_for(grid, false);
    if (!c) {
        g_failed = true;
        state.SkipWithError("the checked frame did not match the rendered scene");
        return;
    }
    std::vector<RowSums> rows(static_cast<size_t>(c->setup.config.blk_num_y));
    for (auto _ : state) {
        const af_AfoConfig* config = &c->setup.config;
        const uint8_t* data = c->afo.data();
        benchmark::DoNotOptimize(config);
        benchmark::DoNotOptimize(data);
        bare_pass(config, data, c->afo.size(), rows.data());
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
}

// For instruction counts (valgrind --tool=callgrind --toggle-collect='*counted_*'): the timed
// calls of a frame and the bare pass, each in a function of its own.
__attribute__((noinline)) void counted_frame(Camera* c) { c->calls(); }
__attribute__((noinline)) void counted_bare_pass(const Camera* c, RowSums* rows) {
    bare_pass(&c->setup.config, c->afo.data(), c->afo.size(), rows);
}

// AF_FRAME_BENCH_COUNT=<grid 0..3>,<variant 0 steady, 1 hybrid move>,<frames>: that many frames
// of the variant through counted_frame and as many bare passes through counted_bare_pass, no
// timing. A hybrid move's frames are known only once they ran: a twin device fed the same frames
// runs each one first, and the counted device's frame goes through counted_frame when the twin's
// was a moving one. Prints the heap allocations of the counted frames.
int count_frames(const char* arg) {
    int32_t grid = 0, variant = 0, frames = 0;
    if (sscanf(arg, "%d,%d,%d", &grid, &variant, &frames) != 3 || grid < 0 || grid > 3 || frames < 1) return 2;
    const bool hybrid = variant == 1;
    Camera* c = camera_for(grid, hybrid);
    if (!c) return 1;
    std::unique_ptr<Camera> twin;
    if (hybrid) {
        // The twin repeats the counted device's life so far: start, warm-up and checked frames.
        twin.reset(new Camera(kGrids[grid], g_next_device++));
        twin->start(true);
        for (int32_t i = 0; i < 2; ++i) {
            twin->prepare(false);
            twin->calls();
            twin->follow();
        }
    }
    std::vector<RowSums> rows(static_cast<size_t>(c->setup.config.blk_num_y));
    int32_t counted = 0, run = 0;
    long allocs = 0;
    while (counted < frames && run < 100 * frames) {
        ++run;
        c->prepare(hybrid);
        if (twin) {
            twin->prepare(true);
            twin->calls();
            twin->follow();
        }
        if (!twin || twin->moving()) {
            const long before = bench_alloc_count();
            counted_frame(c);
            allocs += bench_alloc_count() - before;
            ++counted;
        } else {
            c->calls();
        }
        c->follow();
        if (twin && (c->out.focus_pos != twin->out.focus_pos || c->moving() != twin->moving())) {
            fprintf(stderr, "count: the twin device ran apart at frame %d\n", c->frame_count);
            return 1;
        }
        // One bare pass a counted frame: the same count of both.
        if (!twin || twin->moving()) counted_bare_pass(c, rows.data());
    }
    printf("counted %d frames of %d run; heap allocations %ld\n", counted, run, allocs);
    return counted == frames ? 0 : 1;
}

// AF_FRAME_BENCH_RECORD=<grid 0..3>,<variant>,<frames>: that many frames of the variant after the
// checked ones, each printed as digests of the records the host handed over and got back (set-up,
// PD lists, frame record, handle output, hardware configuration) and of the log lines the library
// passed to the host's log function; the same text from two builds means the same frames.
int record_frames(const char* arg) {
    int32_t grid = 0, variant = 0, frames = 0;
    if (sscanf(arg, "%d,%d,%d", &grid, &variant, &frames) != 3 || grid < 0 || grid > 3 || frames < 1) return 2;
    g_record = true;
    Camera* c = camera_for(grid, variant == 1);
    if (!c) return 1;
    for (int32_t i = 0; i < frames; ++i) {
        c->prepare(variant == 1);
        g_log_digest = kDigestStart;
        c->calls();
        c->follow();
        uint64_t h = kDigestStart;
        h = digest(h, &c->setup, sizeof c->setup);
        h = digest(h, &c->list_a, sizeof c->list_a);
        h = digest(h, &c->list_b, sizeof c->list_b);
        h = digest(h, &c->record, sizeof c->record);
        const uint64_t out = digest(kDigestStart, &c->out, sizeof c->out);
        const uint64_t hw = digest(kDigestStart, &c->hw, sizeof c->hw);
        printf("frame %d lens %d fv %lld out %016llx hw %016llx records %016llx log %016llx\n", c->frame_count,
               c->lens_at, static_cast<long long>(c->out.fv), static_cast<unsigned long long>(out),
               static_cast<unsigned long long>(hw), static_cast<unsigned long long>(h),
               static_cast<unsigned long long>(g_log_digest));
    }
    return 0;
}

// The start of a device as first_frame times it, in a function of its own for instruction counts
// (valgrind --tool=callgrind --toggle-collect='*counted_start*').
__attribute__((noinline)) void counted_start(Camera* c) {
    c->open();
    c->calls();
}

// AF_FRAME_BENCH_START=<grid 0..3>: the time, heap and first-touch pages (the thread's minor page
// faults) from a device's start (callbacks, af_Init, statistics version, tuning, AF mode; the
// library and its dependencies are mapped by the loader before main, so their loading is not in
// it) to the end of its first frame, the frame's records made before.
int first_frame(const char* arg) {
    int32_t grid = 0;
    if (sscanf(arg, "%d", &grid) != 1 || grid < 0 || grid > 3) return 2;
    Camera c(kGrids[grid], 0);
    c.set_scene(false);
    c.prepare(false);
    const struct mallinfo2 m0 = mallinfo2();
    struct rusage u0, u1;
    getrusage(RUSAGE_THREAD, &u0);
    timespec w0, w1;
    clock_gettime(CLOCK_MONOTONIC, &w0);
    const double t0 = thread_cpu_seconds();
    counted_start(&c);
    const double t1 = thread_cpu_seconds();
    clock_gettime(CLOCK_MONOTONIC, &w1);
    getrusage(RUSAGE_THREAD, &u1);
    const struct mallinfo2 m1 = mallinfo2();
    const double wall = static_cast<double>(w1.tv_sec - w0.tv_sec) + 1e-9 * static_cast<double>(w1.tv_nsec - w0.tv_nsec);
    printf("start to the end of the first frame: %.0f us wall, %.0f us thread CPU; heap %lld bytes more "
           "(%lld allocated from the arena, %lld mapped); %ld first-touch pages\n",
           1e6 * wall, 1e6 * (t1 - t0), static_cast<long long>((m1.uordblks + m1.hblkhd) - (m0.uordblks + m0.hblkhd)),
           static_cast<long long>(m1.uordblks - m0.uordblks), static_cast<long long>(m1.hblkhd - m0.hblkhd),
           u1.ru_minflt - u0.ru_minflt);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_trace = getenv("AF_FRAME_BENCH_TRACE") != nullptr;
    if (const char* arg = getenv("AF_FRAME_BENCH_COUNT")) return count_frames(arg);
    if (const char* arg = getenv("AF_FRAME_BENCH_START")) return first_frame(arg);
    if (const char* arg = getenv("AF_FRAME_BENCH_RECORD")) return record_frames(arg);
    for (int32_t g = 0; g < 4; ++g) {
        const Grid& grid = kGrids[g];
        const std::string name = std::to_string(grid.x) + "x" + std::to_string(grid.y) + (grid.v3 ? "v3" : "");
        benchmark::RegisterBenchmark(("BM_AfFrame/" + name + "/steady").c_str(), BM_AfFrame, g, false)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_AfFrame/" + name + "/hybrid_move").c_str(), BM_AfFrame, g, true)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_BarePass/" + name).c_str(), BM_BarePass, g)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
