// The contrast search's curve fits at their largest: a full point list of 64 points.
//
//   BM_FitCurves   the search step's two fits over the handle's points (the local quadratic over
//                  all 64, the window covering the visited range, then the global line), in the
//                  handle's workspace. Reports the heap allocations per call ("allocs_per_fit",
//                  which must stay 0: the search runs on every frame).
//   BM_PolyFit     one 64-point, 3-coefficient fit alone, in the same workspace.
//
// The points are those of af_search_points.h, as a search that has walked the whole lens travel
// collects them.
#include <benchmark/benchmark.h>

#include "af_search_Fit.h"
#include "af_search_points.h"
#include "bench_alloc_count.h"

namespace {

af_search_Handle& fullHandle() {
    static af_search_Handle h = [] {
        af_search_Handle handle = {};
        af_search_fillFullPoints(&handle);
        return handle;
    }();
    return h;
}

void BM_FitCurves(benchmark::State& state) {
    af_search_Handle& h = fullHandle();
    af_search_FitResult fit = {};
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc_count();
        const int32_t r = af_search_fitCurves(&h, &fit, h.workspace, af_search_kWorkspaceSize);
        allocs += bench_alloc_count() - before;
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(fit);
    }
    state.counters["allocs_per_fit"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FitCurves)->Unit(benchmark::kMicrosecond);

void BM_PolyFit(benchmark::State& state) {
    af_search_Handle& h = fullHandle();
    double x[af_search_kMaxPoints], y[af_search_kMaxPoints];
    af_search_localFitValues(&h, x, y);
    double c[3] = {};
    double determination = 0;
    const af_search_FitJob job = {x, y, c, af_search_kMaxPoints, 3, &determination, h.workspace + 128, 576};
    long allocs = 0;
    for (auto _ : state) {
        const long before = bench_alloc_count();
        const int32_t r = af_search_polyFit(&job);
        allocs += bench_alloc_count() - before;
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(c);
    }
    state.counters["allocs_per_fit"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PolyFit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
