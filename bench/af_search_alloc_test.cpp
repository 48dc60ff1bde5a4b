// The contrast search's fits run on every frame: at their largest (64 points, 3 coefficients)
// inside the handle's workspace they allocate nothing, and neither does a whole process call. The process's allocations are counted at
// the C allocator (bench_alloc_count.cpp), so this program is not built with the sanitizers,
// which own that allocator.
#include <gtest/gtest.h>

#include "af_search_Fit.h"
#include "af_search_Function.h"
#include "af_search_points.h"
#include "bench_alloc_count.h"

namespace {

// Both in the handle's workspace: the step's two fits, and one fit alone. The same fit without a
// workspace does allocate, which shows the counter sees the fits' allocations.
TEST(SearchFitAllocations, FullFitInTheHandleWorkspaceAllocatesNothing) {
    static af_search_Handle h = {};
    af_search_fillFullPoints(&h);
    af_search_FitResult fit = {};
    long before = bench_alloc_count();
    ASSERT_EQ(af_search_fitCurves(&h, &fit, h.workspace, af_search_kWorkspaceSize), Success);
    EXPECT_EQ(bench_alloc_count() - before, 0);
    EXPECT_LT(fit.local[2], 0.0);  // the fitted peak: a real fit ran

    double x[af_search_kMaxPoints], y[af_search_kMaxPoints];
    af_search_localFitValues(&h, x, y);
    double c[3] = {};
    double determination = 0;
    af_search_FitJob job = {x, y, c, af_search_kMaxPoints, 3, &determination, h.workspace + 128, 576};
    before = bench_alloc_count();
    ASSERT_EQ(af_search_polyFit(&job), Success);
    EXPECT_EQ(bench_alloc_count() - before, 0);

    job.workspace = nullptr;
    job.workspaceSize = 0;
    before = bench_alloc_count();
    ASSERT_EQ(af_search_polyFit(&job), Success);
    EXPECT_GT(bench_alloc_count() - before, 0);
}

// Process calls of a whole search, each kind of step: the search step from its first point to
// the fitted peak (the call that finds it fits twice), and the one-shot step to its vertex fit.
// None allocates.
TEST(SearchProcessAllocations, ProcessCallsAllocateNothing) {
    for (int32_t modeFlag : {0, 0x2}) {
        static af_search_Handle h;
        h = {};
        const af_search_Config config = {100, 5, 1000, modeFlag, 0, 0};
        const af_search_SearchParam param = {0, 1000, 0, 1000, 0, 0, 333, 0, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 0};
        ASSERT_EQ(af_search_setConfig(&h, &config), Success);
        ASSERT_EQ(af_search_init(&h, &param), Success);
        af_search_Output out = {};
        int32_t dac = 700, calls = 0;
        long allocations = 0;
        while (!out.isFinished && calls < 64) {
            const float d = static_cast<float>(dac - 430);
            const af_search_Input in = {dac, dac, 10000.0f - 0.05f * d * d, 0};
            const long before = bench_alloc_count();
            ASSERT_EQ(af_search_process(&h, &in, &out), Success);
            allocations += bench_alloc_count() - before;
            dac = out.dacNext;
            ++calls;
        }
        EXPECT_EQ(out.isFinished, 1) << modeFlag;
        EXPECT_EQ(out.isFailed, 0) << modeFlag;
        EXPECT_EQ(allocations, 0) << modeFlag;
    }
}

}  // namespace
