// A frame of AFO statistics read into every window: the set-up and the whole buffer of a 120 x 90
// grid (the largest bank of 48-byte blocks is 128 blocks) rendered by the simulated lens.
//
//   BM_FullAfo      the set-up (25 multi windows, 25 full windows, a spot with its 36 ZEC windows,
//                   the centre sub-window) and doFullAFO over the 90 banks; reports the heap
//                   allocations per frame ("allocs_per_frame", which must stay 0).
//   BM_FullAfoOpt   the same with the optimisation flag: colour sums only.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "af_lens.h"
#include "af_log.h"
#include "af_stats.h"
#include "bench_alloc_count.h"

namespace {

namespace lens = cam3a_camera::af_lens;

constexpr int32_t kX = 120, kY = 90;

const std::vector<uint8_t>& frame() {
    static const std::vector<uint8_t> buffer = [] {
        lens::FocusScene scene;
        scene.image = lens::texture_image(3, 120, 90);
        lens::AfoLayout lay;
        lay.blk_num_x = kX;
        lay.blk_num_y = kY;
        lay.blk_sz_x = 1;
        lay.blk_sz_y = 1;
        lay.stride = 128;
        return lens::pack_afo(lens::afo_values(scene, 512, lay), lay);
    }();
    return buffer;
}

void run(benchmark::State& state, int32_t opt) {
    g_af_log.level = 0;
    std::unique_ptr<af_Stats_Data> s(new af_Stats_Data());
    s->opt_active = opt;
    af_StatsSetup& in = s->setup;
    in.multi_enable = 1;
    in.multi_grid[0] = in.multi_grid[1] = 5;
    in.multi_pct[0] = in.multi_pct[1] = 120;
    in.full_grid[0] = in.full_grid[1] = 5;
    in.spot_size[0] = 40;
    in.spot_size[1] = 30;
    in.spot_origin[0] = 40;
    in.spot_origin[1] = 30;
    in.zec_enable = 1;
    in.mode = 1;
    in.centre_enable = 1;
    in.centre_pct[0] = in.centre_pct[1] = 50;
    in.hist_bin_active = 1;
    af_AfoConfig g = {kX, kY, 128, 16, 16, 1, 48, 1, 0};
    const std::vector<uint8_t>& buf = frame();
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc_count();
        stats_SetupAfoProcess(s.get(), &g);
        doFullAFO(s.get(), buf.data(), static_cast<int32_t>(buf.size()));
        mf_my_checkAFO(s.get());
        allocs += bench_alloc_count() - before;
        benchmark::DoNotOptimize(s->spot.fv[kFvH1]);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

void BM_FullAfo(benchmark::State& state) { run(state, 0); }
void BM_FullAfoOpt(benchmark::State& state) { run(state, 1); }
BENCHMARK(BM_FullAfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullAfoOpt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
