// The contrast search's fits run on every frame: at their largest (64 points, 3 coefficients)
// inside the handle's workspace they allocate nothing. The process's allocations are counted at
// the C allocator (bench_alloc_count.cpp), so this program is not built with the sanitizers,
// which own that allocator.
#include <gtest/gtest.h>

#include "af_search_Fit.h"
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

}  // namespace
