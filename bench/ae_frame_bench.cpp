// One auto-exposure frame against the least a frame can cost, on a realistic scene.
//
//   BM_AeFrame/W/H/F  ae_algo_main of platform v7_0 on a W x H statistics grid: master camera,
//                     preview, every frame active (metering, state machine, per-frame core); F 1
//                     adds one face (its VSYNC record, and the frame's statistics as face and
//                     AI-face statistics). Only the main call is timed, in the CPU time of the
//                     thread less the timer's own cost (manual time; the VSYNC call and the
//                     sensor's statistics are made before it, untimed, without pausing the timer). Reports the heap allocations per frame after a warm-up
//                     ("allocs_per_frame", which must stay 0).
//   BM_BarePass/W/H   one read pass over the statistics planes that the frame meters (R, G, B, Y
//                     and L of the W x H blocks, the grid read from the buffer at run time as the
//                     library reads it), summed so the compiler keeps it. Compare its CPU time.
//
// The scene has texture and noise (sky, ground, a brighter centre, highlights beyond the range of
// Y; the noise changes every frame). The library is linked as a host links it, on the camera
// stand-in whose sensor applies each exposure two frames after the frame it was decided for; its
// tuning is the loop tuning of the frame tests, written once per run in a scratch folder under
// $TMPDIR (or /tmp). Logging is off, as on a shipping camera ("vendor.debug.ae_alg.log.level" 0;
// its default 1 formats the parameter lines of every frame). AE_FRAME_BENCH_COUNT (see count_frames)
// runs frames for instruction counts instead.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_ctrl_items.h"
#include "ae_frame_items.h"
#include "ae_loop_tuning.h"
#include "bench_alloc_count.h"
#include "bench_cpu_time.h"

namespace {

int quiet_log(const char*, ...) { return 0; }

struct Scratch {
    std::string dir;
    std::string map;
    std::string param;
    Scratch() {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ae_frame_bench_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) dir = buf.data();
        map = dir + "/ParameterDB.db";
        param = dir + "/ParameterDB_ae.db";
    }
    ~Scratch() {
        unlink(map.c_str());
        unlink(param.c_str());
        rmdir(dir.c_str());
    }
};

constexpr uint32_t kCameras = 8;  // of the library's ten slots

// The tuning, written once per run, and the quiet logger of every camera; null (and *why) when it
// could not be written.
const Scratch* tuning(const char** why) {
    static Scratch scratch;
    static bool written = false;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::string why;
        written = !scratch.dir.empty() && ae_loop_tuning::build(scratch.map, scratch.param, &why);
        if (!written) fprintf(stderr, "tuning not written: %s\n", why.c_str());
        setenv("vendor.debug.ae_alg.log.level", "0", 1);
        unsigned char functions[AE_ALGO_SET_EXT_SIZE] = {};
        ext_func_common quiet = {quiet_log, nullptr, nullptr, nullptr};
        memcpy(functions, &quiet, sizeof quiet);
        ae_algo_item ext = {0, AE_ALGO_SET_EXT_SIZE, functions};
        for (uint32_t id = 0; id < kCameras; ++id) ae_algo_ctrl(AE_ALGO_CTRL_SET_EXT, id, &ext, sizeof ext, nullptr, 0);
    }
    if (!written) *why = "tuning not written";
    return written ? &scratch : nullptr;
}

// One camera per grid and scene, each its own sensor id (so its own instance), initialised on
// first use; frames continue from run to run.
struct Camera {
    cam3a_camera::Host host;
    cam3a_camera::Sensor* sensor = &host.sensor_model;
    ae_fd_info faces = {};
    ae_stat_desc face_stat = {};
};

void set_scene(cam3a_camera::Sensor* sensor, uint32_t w, uint32_t h) {
    sensor->set_grid(w, h);
    sensor->texture = true;
    sensor->histograms = true;
}

// Null, with *why, when the camera could not be started.
Camera* camera(const char** why, uint32_t w, uint32_t h, bool face) {
    static std::unique_ptr<Camera> cams[kCameras];
    static uint32_t keys[kCameras] = {};
    const Scratch* scratch = tuning(why);
    if (!scratch) return nullptr;
    const uint32_t key = (w << 16) | (h << 1) | (face ? 1u : 0u);
    uint32_t id = 0;
    while (id < kCameras && cams[id] && keys[id] != key) ++id;
    if (id == kCameras) {
        *why = "too many cameras";
        return nullptr;
    }
    if (cams[id]) return cams[id].get();
    auto cam = std::make_unique<Camera>();
    cam3a_camera::Host& host = cam->host;
    host.ae = {ae_algo_init, ae_algo_main, ae_algo_ctrl};
    host.sensor = host.master = id;
    set_scene(cam->sensor, w, h);
    host.aao_win[1] = static_cast<int32_t>(w) - 1;
    host.aao_win[3] = static_cast<int32_t>(h) - 1;
    if (face) {
        // One face over the centre (boxes in -1000..1000 of the frame), found on the current
        // frame, whose statistics are also the face and AI-face statistics.
        cam->faces.count = 1;
        cam->faces.face[0].box[0] = cam->faces.face[0].box[1] = -250;
        cam->faces.face[0].box[2] = cam->faces.face[0].box[3] = 250;
        host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof cam->faces, &cam->faces};
        host.extra_count = 1;
        cam->face_stat = cam->sensor->desc();
        host.extra_main[0] = {4, sizeof cam->face_stat, &cam->face_stat};
        host.extra_main[1] = {6, sizeof cam->face_stat, &cam->face_stat};
        host.extra_main_count = 2;
    }
    uint32_t platform = 1;
    ae_algo_item select = {0, sizeof platform, &platform};
    if (ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, id, &select, sizeof select, nullptr, 0) != 1 ||
        host.init(scratch->map.c_str(), scratch->param.c_str()) != 1) {
        *why = "init refused";
        return nullptr;
    }
    // Warm-up: the loop settles and every one-time buffer exists.
    for (int i = 0; i < 50; ++i) host.run_frame();
    keys[id] = key;
    cams[id] = std::move(cam);
    return cams[id].get();
}

void BM_AeFrame(benchmark::State& state) {
    const char* why = "";
    Camera* cam = camera(&why, static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)),
                         state.range(2) != 0);
    if (!cam) {
        state.SkipWithError(why);
        return;
    }
    long allocs = 0;
    const double cost = timer_cost();
    for (auto _ : state) {
        cam->host.begin_frame();
        const long before = bench_alloc_count();
        const double t0 = thread_cpu_seconds();
        const int done = cam->host.finish_frame();
        const double t1 = thread_cpu_seconds();
        allocs += bench_alloc_count() - before;
        benchmark::DoNotOptimize(done);
        state.SetIterationTime(t1 - t0 > cost ? t1 - t0 - cost : 0.0);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AeFrame)
    ->Args({32, 24, 0})
    ->Args({120, 90, 0})
    ->Args({128, 128, 0})
    ->Args({120, 90, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The bare pass: the five planes' words summed, the grid read from the buffer as the library
// reads it.
uint64_t bare_pass(const uint8_t* aao) {
    static const size_t planes[] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, AE_AAO_PLANE_Y, AE_AAO_PLANE_L};
    const size_t blocks = static_cast<size_t>(aao[AE_AAO_GRID_W]) * aao[AE_AAO_GRID_H];
    uint64_t sum = 0;
    for (size_t plane : planes) {
        const uint8_t* p = aao + plane;
        for (size_t i = 0; i < blocks; ++i) {
            uint32_t v;
            memcpy(&v, p + 4 * i, sizeof v);
            sum += v;
        }
    }
    return sum;
}

void BM_BarePass(benchmark::State& state) {
    cam3a_camera::Sensor sensor;
    set_scene(&sensor, static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    sensor.expose();
    const uint8_t* aao = sensor.stat.data() + AE_STAT_AAO_OFFSET;
    for (auto _ : state) {
        // The grid as the library learns it: from the buffer, at run time.
        const uint8_t* grid = aao;
        benchmark::DoNotOptimize(grid);
        const uint64_t sum = bare_pass(grid);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Args({32, 24})->Args({120, 90})->Args({128, 128})->Unit(benchmark::kMicrosecond);

// For instruction counts (valgrind --tool=callgrind --toggle-collect='*counted_*'): the main call
// of a frame (ae_algo_main, with the host's few lines around it) and the bare pass, each in a
// function of its own.
__attribute__((noinline)) int counted_frame(Camera* cam) { return cam->host.finish_frame(); }
__attribute__((noinline)) uint64_t counted_bare_pass(const uint8_t* aao) { return bare_pass(aao); }

// AE_FRAME_BENCH_COUNT=<width>,<height>,<face 0 or 1>,<frames>: after the warm-up, that many frames
// whose main call goes through counted_frame, each followed by one bare pass over its statistics
// through counted_bare_pass; no timing. Prints the heap allocations of the counted main calls.
int count_frames(const char* arg) {
    uint32_t w = 0, h = 0, face = 0;
    int32_t frames = 0;
    if (sscanf(arg, "%u,%u,%u,%d", &w, &h, &face, &frames) != 4 || w < 1 || w > 128 || h < 1 || h > 128 ||
        face > 1 || frames < 1) {
        return 2;
    }
    const char* why = "";
    Camera* cam = camera(&why, w, h, face != 0);
    if (!cam) {
        fprintf(stderr, "count: %s\n", why);
        return 1;
    }
    long allocs = 0;
    uint64_t sum = 0;
    for (int32_t i = 0; i < frames; ++i) {
        cam->host.begin_frame();
        const long before = bench_alloc_count();
        if (counted_frame(cam) != 1) {
            fprintf(stderr, "count: the main call failed at frame %d\n", i);
            return 1;
        }
        allocs += bench_alloc_count() - before;
        sum += counted_bare_pass(cam->sensor->stat.data() + AE_STAT_AAO_OFFSET);
    }
    printf("counted %d frames, bare pass sum %llu; heap allocations %ld\n", frames,
           static_cast<unsigned long long>(sum), allocs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* arg = getenv("AE_FRAME_BENCH_COUNT")) return count_frames(arg);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
