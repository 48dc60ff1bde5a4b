// One automatic white-balance frame against the least a frame can cost, on a realistic scene.
//
//   BM_AwbFrame     SET_STAT_INFO with a 120 x 90 v6_s statistic, then awb_algo_main on platform
//                   700 with every frame a whole estimate (cycle 1), streaming; logging off. Both calls are
//                   timed, in the CPU time of the thread less the timer's own cost (manual time).
//                   Reports the heap allocations per frame after a warm-up ("allocs_per_frame",
//                   which must stay 0). Second argument 1: a host that is not streaming, main given
//                   the statistic itself (parsed and converted in main, no SET_STAT_INFO).
//   BM_BarePass     one read pass over every byte of the same statistic (all eight words of each
//                   32-byte block summed, which the compiler vectorises), its grid learnt at run
//                   time from the frame's record as the library learns it. Compare its CPU time.
//   BM_Classify     the per-block classification alone: three sums divided by their counts,
//                   the log-table XY point and the box search, over the blocks of the scene; per
//                   block. Second argument: 0 one block at a time, integer divisions, the box
//                   tables; 1 the same with the search box by box; 2 as the conversion runs it,
//                   runs of blocks from their planes (sums and 16-bit counts), the divisions and
//                   XY points four blocks at a time (double-precision division, exact), the
//                   box tables.
//
// Two scenes (the argument): 0 the daylight grey world of the closed-loop tests (cell greys
// between 0.2 and 0.6, green, blue, skin, foliage and red patches) rendered by the scene model;
// 1 a colourful one, a photograph (tools/camera/awb_photo_chelsea_120x90.ppm) through the camera
// model under daylight, so that every block has its own chromaticity with a natural image's
// statistics. Both with sensor noise that changes from frame to frame; the hardware leaves every
// block to the library's classification (light-source code 15, every block classified by the
// statistic's boxes), as the neutral tuning of the closed-loop tests asks. The library is linked
// as a host links it. AWB_FRAME_BENCH_COUNT (see count_frames) runs frames for instruction counts
// instead.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_color.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "bench_alloc_count.h"
#include "bench_cpu_time.h"
#include "hw_adapt/awb_block_levels.h"
#include "tindle.h"
#include "toolbox/awb_toolbox.h"

namespace {

using namespace cam3a_camera::awb_scene;

int quiet_log(int, const char*, ...) { return 0; }
int quiet_err(const char*, ...) { return 0; }

constexpr int32_t kRowBytes = kGridX * 32;
// Statistics with different noise, one per frame in turn.
constexpr size_t kNoisyFrames = 8;

// The daylight grey world with its patches.
Scene daylight_world() {
    Scene s;
    s.light = daylight_6500k();
    s.patches = {{2, 2, 2, 2, green_patch()},  {18, 3, 2, 2, blue_patch()}, {4, 13, 2, 2, skin_patch()},
                 {19, 14, 2, 2, foliage_patch()}, {11, 8, 2, 1, red_patch()}};
    return s;
}

std::vector<std::vector<awb_aao::Block>> noisy_frames(const std::vector<std::array<uint32_t, 3>>& clean) {
    std::vector<std::vector<awb_aao::Block>> out;
    uint32_t seed = 12345;
    auto noise = [&seed](uint32_t v, uint32_t spread) {
        seed = seed * 1664525u + 1013904223u;
        const int64_t d = static_cast<int64_t>(seed >> 8) % (2 * spread + 1) - spread;
        return static_cast<uint32_t>(std::clamp<int64_t>(v + d, 0, 4095));
    };
    for (size_t f = 0; f < kNoisyFrames; ++f) {
        std::vector<awb_aao::Block> blocks;
        for (const auto& v : clean) {
            awb_aao::Block b = {};
            for (int c = 0; c < 3; ++c) {
                const uint32_t spread = 1 + v[c] / 100;
                b.avg[c] = noise(v[c], spread);
                b.sum[c] = 16 * noise(v[c], spread);
                b.count[c] = 16;
            }
            b.code = 15;
            blocks.push_back(b);
        }
        out.push_back(blocks);
    }
    return out;
}

// The colourful scene's clean block values: the photograph under daylight at the exposure an auto
// exposure would choose, before the noise.
std::vector<std::array<uint32_t, 3>> photo_blocks() {
    namespace color = cam3a_camera::awb_color;
    const color::Photo photo = color::read_ppm(std::string(CAM3A_CAMERA_DIR) + "/awb_photo_chelsea_120x90.ppm", "chelsea");
    std::vector<std::array<uint32_t, 3>> out;
    if (photo.pixels.empty()) return out;
    const color::Shot shot = color::shoot(color::ColorSensor(), daylight_6500k(), photo);
    for (const color::Rgb& v : shot.signal) {
        std::array<uint32_t, 3> b;
        for (size_t c = 0; c < 3; ++c) b[c] = static_cast<uint32_t>(std::clamp(std::lround(v[c]), 0L, 4095L));
        out.push_back(b);
    }
    return out;
}

// The blocks of a scene's statistics, each frame with its own noise of about 1 % on every block's
// values (the sums 16 pixels' worth of noisy values, so that sum / count is near but not at the
// average).
const std::vector<std::vector<awb_aao::Block>>& scene_blocks(int scene) {
    static const std::vector<std::vector<awb_aao::Block>> frames[2] = {
        [] { return noisy_frames(daylight_world().render(Sensor())); }(), [] { return noisy_frames(photo_blocks()); }()};
    return frames[scene];
}

std::vector<std::vector<uint8_t>> packed(int scene) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& blocks : scene_blocks(scene)) out.push_back(awb_aao::pack_v7_0_single(blocks));
    return out;
}

// The packed statistics of a scene, one per frame in turn.
const std::vector<std::vector<uint8_t>>& statistics(int scene) {
    static const std::vector<std::vector<uint8_t>> frames[2] = {[] { return packed(0); }(), [] { return packed(1); }()};
    return frames[scene];
}


struct Frame {
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_input_t in = {};
    awb_stat_info_t info = {};
    int scene = -1;  // the scene the estimate has settled on; -1 before the library is started
    int32_t magic = 1;
    bool host = false;          // the frames' host: streaming (false) or giving main the statistic
    bool settled_host = false;  // the host the estimate has settled on

    // Starts the library on its first use and settles the estimate on a scene: after a scene
    // change every one-time buffer exists and the estimate follows the new scene.
    bool start(int on_scene) {
        if (scene < 0) {
            setenv("ZOV_INSTALL_SLASH", "/nonexistent-awb-bench", 1);
            awb_tuning::neutral_nvram().into(init_in.get());
            init_in->awb_mode = 1;
            init_in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
            awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
            awb_ext_func funcs = {quiet_log, quiet_err, nullptr, nullptr, nullptr};
            if (awb_algo_create(0) != AWB_OK ||
                awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0) != AWB_OK ||
                awb_algo_init(0, init_in.get(), &init_out) != AWB_OK ||
                awb_algo_ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0) != AWB_OK) {
                return false;
            }
        }
        if (scene == on_scene && host == settled_host) return true;
        scene = on_scene;
        settled_host = host;
        for (int i = 0; i < 50; ++i) run();
        return true;
    }
    // The frame's records, made before its calls are timed.
    void prepare() {
        const std::vector<uint8_t>& stat = statistics(scene)[static_cast<size_t>(magic) % kNoisyFrames];
        info = awb_tuning::frame_stat_info(stat.data(), kRowBytes, magic);
        if (host) {
            in = awb_tuning::frame_input(stat.data(), kRowBytes, magic, 120);
            in.streaming = 0;
            ++magic;
            return;
        }
        // A streaming host: main takes the statistic SET_STAT_INFO delivered (given here too, a
        // non-streaming frame would parse it a second time).
        in = awb_tuning::frame_input(nullptr, kRowBytes, magic, 120);
        in.streaming = 1;
        ++magic;
    }
    int32_t calls() {
        if (!host) awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0);
        return awb_algo_main(0, &in, output.get());
    }
    int32_t run() {
        prepare();
        return calls();
    }
};

bool scene_ready(benchmark::State& state, int scene) {
    if (scene_blocks(scene).empty() || scene_blocks(scene)[0].empty()) {
        state.SkipWithError("scene missing");
        return false;
    }
    return true;
}

void BM_AwbFrame(benchmark::State& state) {
    static Frame frame;
    const int scene = static_cast<int>(state.range(0));
    if (!scene_ready(state, scene)) return;
    frame.host = state.range(1) == 1;
    if (!frame.start(scene)) {
        state.SkipWithError("init refused");
        return;
    }
    long allocs = 0;
    const double cost = timer_cost();
    for (auto _ : state) {
        frame.prepare();
        const long before = bench_alloc_count();
        const double t0 = thread_cpu_seconds();
        const int32_t done = frame.calls();
        const double t1 = thread_cpu_seconds();
        allocs += bench_alloc_count() - before;
        benchmark::DoNotOptimize(done);
        state.SetIterationTime(t1 - t0 > cost ? t1 - t0 - cost : 0.0);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AwbFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bare pass: every word of the statistic summed into eight lanes, one per word of a block (so
// that the loop vectorises), the grid learnt from the frame's record and the configuration.
uint64_t bare_pass(const awb_stat_info_t* record, const awb_stat_conf_t* grid) {
    const uint8_t* data = static_cast<const uint8_t*>(record->data);
    const size_t words = static_cast<size_t>(record->row_bytes) / 4;
    uint32_t lanes[8] = {};
    for (int32_t r = 0; r < grid->win_num[1]; ++r) {
        const uint8_t* row = data + static_cast<size_t>(r) * static_cast<size_t>(record->row_bytes);
        for (size_t i = 0; i < words; i += 8) {
            for (size_t k = 0; k < 8; ++k) {
                uint32_t v;
                std::memcpy(&v, row + 4 * (i + k), sizeof v);
                lanes[k] += v;
            }
        }
    }
    uint64_t sum = 0;
    for (uint32_t v : lanes) sum += v;
    return sum;
}

void BM_BarePass(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    if (!scene_ready(state, scene)) return;
    const std::vector<uint8_t>& aao = statistics(scene)[0];
    const awb_stat_info_t info = awb_tuning::frame_stat_info(aao.data(), kRowBytes, 1);
    const awb_stat_conf_t conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
    for (auto _ : state) {
        // The grid as the library learns it: from the frame's record and the configuration, at run time.
        const awb_stat_info_t* record = &info;
        const awb_stat_conf_t* grid = &conf;
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(grid);
        const uint64_t sum = bare_pass(record, grid);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// For instruction counts (valgrind --tool=callgrind --toggle-collect='*counted_*'): the calls of a
// frame and the bare pass, each in a function of its own.
__attribute__((noinline)) int32_t counted_frame(Frame* frame) { return frame->calls(); }
__attribute__((noinline)) uint64_t counted_bare_pass(const awb_stat_info_t* record, const awb_stat_conf_t* grid) {
    return bare_pass(record, grid);
}

// AWB_FRAME_BENCH_COUNT=<scene 0 grey, 1 colourful>,<host 0 streaming, 1 main given the
// statistic>,<frames>: after the estimate settled, that many frames through counted_frame, each
// followed by one bare pass over its statistic through counted_bare_pass; no timing. Prints the
// heap allocations of the counted frames.
int count_frames(const char* arg) {
    int32_t scene = 0, host = 0, frames = 0;
    if (sscanf(arg, "%d,%d,%d", &scene, &host, &frames) != 3 || scene < 0 || scene > 1 || host < 0 || host > 1 ||
        frames < 1) {
        return 2;
    }
    if (scene_blocks(scene).empty() || scene_blocks(scene)[0].empty()) {
        fprintf(stderr, "count: scene missing\n");
        return 1;
    }
    static Frame frame;
    frame.host = host == 1;
    if (!frame.start(scene)) {
        fprintf(stderr, "count: init refused\n");
        return 1;
    }
    const awb_stat_conf_t conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
    long allocs = 0;
    uint64_t sum = 0;
    for (int32_t i = 0; i < frames; ++i) {
        frame.prepare();
        const long before = bench_alloc_count();
        if (counted_frame(&frame) != AWB_OK) {
            fprintf(stderr, "count: the frame failed at %d\n", i);
            return 1;
        }
        allocs += bench_alloc_count() - before;
        sum += counted_bare_pass(&frame.info, &conf);
    }
    printf("counted %d frames, bare pass sum %llu; heap allocations %ld\n", frames,
           static_cast<unsigned long long>(sum), allocs);
    return 0;
}

// The classification of every block of a scene's first frame, by its sums and counts, with the
// neutral tuning's boxes and rotation, as the conversion runs it: each channel min(sum / count,
// 4095), the log-table XY point, the box search (second argument 0) through the per-axis box
// tables or (1) box by box; the classes summed so that none is left out.
// One block at a time: integer divisions, the box tables or (by_box) the search box by box.
void classify_blocks(benchmark::State& state, const std::vector<awb_aao::Block>& blocks, const awb_box_set& boxes,
                     const awb_box_axes* axes, bool by_box) {
    const int32_t rot_a = awb_tuning::kNeutralRotA;
    const int32_t rot_b = awb_tuning::kNeutralRotB;
    for (auto _ : state) {
        const awb_aao::Block* b = blocks.data();
        benchmark::DoNotOptimize(b);
        uint32_t classes = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            int32_t v[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t n = b[i].count[c];
                v[c] = n == 0 ? 0 : static_cast<int32_t>(std::min<uint32_t>(b[i].sum[c] / n, 4095));
            }
            classes += static_cast<uint32_t>(by_box ? awb_classify_rgb_box(v[0], v[1], v[2], &boxes, rot_a, rot_b)
                                                    : awb_box_axes_classify_rgb(axes, v[0], v[1], v[2]));
        }
        benchmark::DoNotOptimize(classes);
    }
}

// The run form: the blocks' sums and counts as the HLS planes hold them, the levels and classes
// of each run of 64 blocks.
void classify_runs(benchmark::State& state, const std::vector<awb_aao::Block>& blocks, const awb_box_axes* axes) {
    const size_t n = blocks.size();
    std::vector<uint8_t> sums[3];
    std::vector<uint8_t> counts[3];
    for (int c = 0; c < 3; ++c) {
        sums[c].resize(4 * n);
        counts[c].resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t count = static_cast<uint16_t>(blocks[i].count[c]);
            std::memcpy(&sums[c][4 * i], &blocks[i].sum[c], 4);
            std::memcpy(&counts[c][2 * i], &count, 2);
        }
    }
    constexpr int32_t kRun = 64;
    for (auto _ : state) {
        const uint8_t* planes = sums[0].data();
        benchmark::DoNotOptimize(planes);
        uint32_t classes = 0;
        for (size_t first = 0; first < n; first += kRun) {
            const int32_t m = static_cast<int32_t>(std::min<size_t>(kRun, n - first));
            uint32_t level[3][kRun];
            for (int c = 0; c < 3; ++c) awb_block_levels_u16(&sums[c][4 * first], &counts[c][2 * first], m, level[c]);
            uint32_t cls[kRun];
            awb_block_classes(axes, level[0], level[1], level[2], m, cls);
            for (int32_t k = 0; k < m; ++k) classes += cls[k];
        }
        benchmark::DoNotOptimize(classes);
    }
}

void BM_Classify(benchmark::State& state) {
    const int scene = static_cast<int>(state.range(0));
    const bool by_box = state.range(1) == 1;
    if (!scene_ready(state, scene)) return;
    const std::vector<awb_aao::Block>& blocks = scene_blocks(scene)[0];
    const awb_box_set boxes = awb_tuning::neutral_boxes();
    const int32_t rot_a = awb_tuning::kNeutralRotA;
    const int32_t rot_b = awb_tuning::kNeutralRotB;
    auto axes = std::make_unique<awb_box_axes>();
    awb_box_axes_build(axes.get(), &boxes, rot_a, rot_b);
    if (axes->valid == 0) {
        state.SkipWithError("no box tables");
        return;
    }
    if (state.range(1) == 2) {
        classify_runs(state, blocks, axes.get());
    } else {
        classify_blocks(state, blocks, boxes, axes.get(), by_box);
    }
    state.counters["per_block"] = benchmark::Counter(static_cast<double>(blocks.size()),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_Classify)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* arg = getenv("AWB_FRAME_BENCH_COUNT")) return count_frames(arg);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
