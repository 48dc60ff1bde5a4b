// One automatic white-balance frame against the least a frame can cost.
//
//   BM_AwbFrame     SET_STAT_INFO with a 120 x 90 v6_s statistic, then awb_algo_main on platform
//                   700 with every frame a whole estimate (cycle 1); logging off. Reports the
//                   heap allocations per frame after a warm-up ("allocs_per_frame", which must
//                   stay 0).
//   BM_BarePass     one read pass summing the R, G and B fields of the same statistic.
//
// The scene is a grey wall under daylight with the light-source code of daylight in every block;
// the tuning is the valid NVRAM block of the white-balance tests.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_tuning.h"
#include "bench_alloc_count.h"
#include "tindle.h"

namespace {

constexpr int32_t kWinX = 120;
constexpr int32_t kWinY = 90;

int quiet_log(int, const char*, ...) { return 0; }
int quiet_err(const char*, ...) { return 0; }

const std::vector<uint8_t>& scene() {
    static const std::vector<uint8_t> aao = [] {
        std::vector<awb_aao::Block> blocks(kWinX * kWinY);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const uint32_t v = 1500 + static_cast<uint32_t>(i % 7) * 20;
            blocks[i] = {{v * 9 / 10, v, v * 8 / 10}, {v * 144, v * 160, v * 128}, {160, 160, 160}, 5, 0};
        }
        return awb_aao::pack_v7_0_single(blocks);
    }();
    return aao;
}

struct Frame {
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_input_t in = {};
    awb_stat_info_t info = {};
    bool ready = false;

    bool start() {
        setenv("ZOV_INSTALL_SLASH", "/nonexistent-awb-bench", 1);
        awb_tuning::NvramBlock().into(init_in.get());
        init_in->awb_mode = 1;
        awb_stat_conf_t& conf = init_in->stat_conf;
        conf.win_num[0] = kWinX;
        conf.win_num[1] = kWinY;
        conf.win_size[0] = conf.win_size[1] = 16;
        conf.pitch[0] = conf.pitch[1] = 16;
        conf.rotation[0] = 256;
        awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
        awb_ext_func funcs = {quiet_log, quiet_err, nullptr, nullptr, nullptr};
        if (awb_algo_create(0) != AWB_OK ||
            awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0) != AWB_OK ||
            awb_algo_init(0, init_in.get(), &init_out) != AWB_OK ||
            awb_algo_ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0) != AWB_OK) {
            return false;
        }
        in.streaming = 1;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        in.lv = 120;
        info.data = scene().data();
        info.row_bytes = kWinX * 32;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        for (int i = 0; i < 20; ++i) run(i);
        ready = true;
        return true;
    }
    int32_t run(int32_t n) {
        info.magic = n;
        in.magic = n;
        awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0);
        return awb_algo_main(0, &in, output.get());
    }
};

void BM_AwbFrame(benchmark::State& state) {
    static Frame frame;
    if (!frame.ready && !frame.start()) {
        state.SkipWithError("init refused");
        return;
    }
    long allocs = 0;
    int32_t n = 100;
    for (auto _ : state) {
        const long before = bench_alloc_count();
        benchmark::DoNotOptimize(frame.run(n++));
        state.PauseTiming();
        allocs += bench_alloc_count() - before;
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AwbFrame)->Unit(benchmark::kMicrosecond);

void BM_BarePass(benchmark::State& state) {
    const std::vector<uint8_t>& aao = scene();
    const size_t blocks = aao.size() / 32;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t i = 0; i < blocks; ++i) {
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t v;
                std::memcpy(&v, aao.data() + 32 * i + 4 * ch, sizeof v);
                sum += v & 0x3FFFF;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BarePass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
