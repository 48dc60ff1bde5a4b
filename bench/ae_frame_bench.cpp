// One auto-exposure frame against the least a frame can cost.
//
//   BM_AeFrame      ae_algo_main of platform v7_0 on a 120 x 90 statistics buffer: master camera,
//                   preview, every frame active (metering, state machine, per-frame core), the
//                   VSYNC call before it outside the timing. Reports the heap allocations per
//                   frame after a warm-up ("allocs_per_frame", which must stay 0).
//   BM_BarePass     one read pass over the statistics planes that the frame meters (R, G, B, Y
//                   and L of the 10,800 blocks), summed so the compiler keeps it.
//
// The library is linked as a host links it, on the camera stand-in whose sensor applies each
// exposure two frames after the frame it was decided for; its tuning is the loop tuning of the
// frame tests, written once per run in a scratch folder under $TMPDIR (or /tmp). Logging is off, as on a
// shipping camera ("vendor.debug.ae_alg.log.level" 0; its default 1 formats the parameter lines
// of every frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ae_camera.h"
#include "ae_loop_tuning.h"
#include "bench_alloc_count.h"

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

// The camera, initialised once; frames continue from run to run.
cam3a_camera::Host* camera(benchmark::State& state) {
    static Scratch scratch;
    static cam3a_camera::Host host;
    static bool ready = false;
    if (ready) return &host;
    std::string why;
    if (scratch.dir.empty() || !ae_loop_tuning::build(scratch.map, scratch.param, &why)) {
        state.SkipWithError(("tuning not written: " + why).c_str());
        return nullptr;
    }
    setenv("vendor.debug.ae_alg.log.level", "0", 1);
    host.ae = {ae_algo_init, ae_algo_main, ae_algo_ctrl};
    unsigned char functions[AE_ALGO_SET_EXT_SIZE] = {};
    ext_func_common quiet = {quiet_log, nullptr, nullptr, nullptr};
    memcpy(functions, &quiet, sizeof quiet);
    ae_algo_item ext = {0, AE_ALGO_SET_EXT_SIZE, functions};
    uint32_t platform = 1;
    ae_algo_item select = {0, sizeof platform, &platform};
    if (ae_algo_ctrl(AE_ALGO_CTRL_SET_EXT, 0, &ext, sizeof ext, nullptr, 0) != 1 ||
        ae_algo_ctrl(AE_ALGO_CTRL_SET_PLATFORM, 0, &select, sizeof select, nullptr, 0) != 1 ||
        host.init(scratch.map.c_str(), scratch.param.c_str()) != 1) {
        state.SkipWithError("init refused");
        return nullptr;
    }
    // Warm-up: the loop settles and every one-time buffer exists.
    for (int i = 0; i < 50; ++i) host.run_frame();
    ready = true;
    return &host;
}

void BM_AeFrame(benchmark::State& state) {
    cam3a_camera::Host* host = camera(state);
    if (!host) return;
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host->begin_frame();
        const long before = bench_alloc_count();
        state.ResumeTiming();
        const int done = host->finish_frame();
        benchmark::DoNotOptimize(done);
        state.PauseTiming();
        allocs += bench_alloc_count() - before;
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AeFrame)->Unit(benchmark::kMicrosecond);

void BM_BarePass(benchmark::State& state) {
    cam3a_camera::Sensor sensor;
    sensor.expose();
    const uint8_t* aao = sensor.stat.data() + AE_STAT_AAO_OFFSET;
    const uint32_t blocks = sensor.aao_w * sensor.aao_h;
    const uint32_t planes[] = {AE_AAO_PLANE_R, AE_AAO_PLANE_G, AE_AAO_PLANE_B, AE_AAO_PLANE_Y, AE_AAO_PLANE_L};
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint32_t plane : planes) {
            for (uint32_t i = 0; i < blocks; ++i) {
                uint32_t v;
                memcpy(&v, aao + plane + 4 * i, sizeof v);
                sum += v;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
