// The search's least-squares fits and the small matrices under them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "af_search_Fit.h"
#include "af_search_Matrix.h"

namespace {

struct FitCase {
    const char* what;
    std::vector<double> x, y;
    int32_t d;
    bool fallback;  // through af_search_polyFitFallback
    int32_t want;
    std::vector<double> coefficients;
    double determination;
};

// The fits a search meets: an exact quadratic has nothing left over (n - d = 0: determination 0),
// an exact line the adjusted determination 1; points with one x make the 3- and 2-coefficient
// systems singular, and the fallback ends with the mean.
TEST(SearchFit, FitsTheCurvesASearchMeets) {
    const FitCase cases[] = {
        {"quadratic through three points", {0, 1, 2}, {1, 2, 5}, 3, false, Success, {1, 0, 1}, 0.0},
        {"line through five points", {0, 1, 2, 3, 4}, {1, 3, 5, 7, 9}, 2, false, Success, {1, 2}, 1.0},
        {"noisy parabola", {-2, -1, 0, 1, 2}, {4.5, 0.5, 0.5, 1.5, 3.5}, 3, false, Success,
         {0.24285714285714285, -0.1, 0.9285714285714286}, 0.8441558441558441},
        {"three equal x, three coefficients", {2, 2, 2}, {1, 2, 6}, 3, false, Fail, {}, 0.0},
        // Written from the coefficients present (-9, -9): each estimate -27.
        {"three equal x, two coefficients", {2, 2, 2}, {1, 2, 6}, 2, false, Fail, {}, -2707.0 / 7},
        {"three equal x, one coefficient", {2, 2, 2}, {1, 2, 6}, 1, false, Success, {3}, 0.0},
        {"three equal x, falling back to the mean", {2, 2, 2}, {1, 2, 6}, 3, true, Success, {3, 0, 0}, 0.0},
        {"fewer points than coefficients", {1, 2}, {1, 2}, 3, false, Fail, {}, -9.0},
        {"fallback through two points", {1, 3}, {2, 6}, 3, true, Success, {0, 2, 0}, 0.0},
    };
    for (const FitCase& c : cases) {
        std::vector<double> coefficients(static_cast<size_t>(c.d), -9.0);
        double determination = -9.0;
        af_search_FitJob job = {c.x.data(), c.y.data(), coefficients.data(), static_cast<int32_t>(c.x.size()), c.d,
                                &determination, nullptr, 0};
        const int32_t got = c.fallback ? af_search_polyFitFallback(&job) : af_search_polyFit(&job);
        EXPECT_EQ(got, c.want) << c.what;
        // A failed solve leaves the coefficients as they were.
        const std::vector<double> want = c.coefficients.empty() ? std::vector<double>(c.d, -9.0) : c.coefficients;
        for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(coefficients[k], want[k], 1e-9) << c.what << " c" << k;
        EXPECT_NEAR(determination, c.determination, 1e-9) << c.what;
    }
}

// A singular solve keeps the caller's coefficients and still writes the determination, of the
// coefficients present, when there are more points than coefficients.
TEST(SearchFit, SingularSolveKeepsCoefficientsAndWritesTheirDetermination) {
    const double x[] = {1, 1, 1, 1};
    const double y[] = {1, 2, 3, 4};
    double coefficients[] = {7, 7, 7};
    double determination = 0;
    const af_search_FitJob job = {x, y, coefficients, 4, 3, &determination, nullptr, 0};
    EXPECT_EQ(af_search_polyFit(&job), Fail);
    EXPECT_EQ(coefficients[0], 7);
    EXPECT_EQ(coefficients[1], 7);
    EXPECT_EQ(coefficients[2], 7);
    // Each estimate 21: SSres 1374, SStot 5, R^2 = 1 - 274.8; adjusted 1 - 274.8 x 3 / 1.
    EXPECT_NEAR(determination, -823.4, 1e-9);
}

// All FVs equal leave nothing to explain: the determination is not finite, so that it never
// passes a threshold.
TEST(SearchFit, EqualValuesGiveANonFiniteDetermination) {
    const double x[] = {100, 150, 200, 250, 300};
    const double y[] = {812.5, 812.5, 812.5, 812.5, 812.5};
    for (int32_t d = 1; d <= 3; ++d) {
        double coefficients[3] = {};
        double determination = 0;
        const af_search_FitJob job = {x, y, coefficients, 5, d, &determination, nullptr, 0};
        EXPECT_EQ(af_search_polyFitFallback(&job), Success) << d;
        EXPECT_FALSE(std::isfinite(determination)) << d << " " << determination;
    }
}

// A fit in a workspace: its work matrices take a third each and stay there.
TEST(SearchFit, WorkspaceFitMatchesTheHeapFit) {
    std::vector<double> x, y;
    for (int i = 0; i < 64; ++i) {
        x.push_back(200 + 10 * i);
        y.push_back(5000 - 0.02 * (x.back() - 520) * (x.back() - 520) + (i % 3));
    }
    double inWorkspace[3] = {}, onHeap[3] = {};
    double dWorkspace = 0, dHeap = 0;
    std::vector<double> workspace(576, -1.0);
    const af_search_FitJob a = {x.data(), y.data(), inWorkspace, 64, 3, &dWorkspace, workspace.data(), 576};
    const af_search_FitJob b = {x.data(), y.data(), onHeap, 64, 3, &dHeap, nullptr, 0};
    ASSERT_EQ(af_search_polyFit(&a), Success);
    ASSERT_EQ(af_search_polyFit(&b), Success);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(inWorkspace[k], onHeap[k]) << k;
    EXPECT_EQ(dWorkspace, dHeap);
    EXPECT_NEAR(onHeap[2], -0.02, 1e-5);  // the i % 3 ripple moves it a little
    EXPECT_GT(dHeap, 0.99);
    // The last work matrix (coefficients x points) filled its third to the end.
    EXPECT_NE(workspace[384 + 191], -1.0);
}

// The search step's fits over the handle's points: the local quadratic over the dacEq of the points
// in the window, the global line over every position; with no point in the window the previous
// fits stay; a workspace too small is refused.
TEST(SearchFit, FitCurvesFitsTheWindowAndTheWholeList) {
    af_search_Handle h = {};
    af_search_PointList& points = h.state.points;
    // FV = 1000 - (eq - 500)^2 / 10 around a peak at dacEq 500; positions 20 below dacEq.
    for (int i = 0; i < 9; ++i) {
        const int32_t eq = 300 + 50 * i;
        points.position[i] = eq - 20;
        points.dacEq[i] = eq;
        points.fv[i] = static_cast<float>(1000 - (eq - 500) * (eq - 500) / 10);
    }
    points.count = 9;
    h.state.progress.windowLow = 380;  // positions 380 .. 580: dacEq 400 .. 600
    h.state.progress.windowHigh = 580;
    af_search_FitResult fit = {};
    ASSERT_EQ(af_search_fitCurves(&h, &fit, h.workspace, af_search_kWorkspaceSize), Success);
    EXPECT_EQ(fit.localEqMin, 400);
    EXPECT_EQ(fit.localEqMax, 600);
    EXPECT_NEAR(fit.local[0], 1000 - 25000.0, 1e-6);
    EXPECT_NEAR(fit.local[1], 100.0, 1e-9);
    EXPECT_NEAR(fit.local[2], -0.1, 1e-12);
    EXPECT_NEAR(fit.determinationLocal, 1.0, 1e-9);
    // The global line over the symmetric curve is flat at the mean FV.
    EXPECT_NEAR(fit.global[1], 0.0, 1e-9);
    EXPECT_NEAR(fit.global[0], 1000 - 250 * 60 / 9.0, 1e-6);

    // No point in the window: the fits stay, the local dacEq span is cleared.
    af_search_FitResult kept = fit;
    h.state.progress.windowLow = 10;
    h.state.progress.windowHigh = 20;
    ASSERT_EQ(af_search_fitCurves(&h, &fit, h.workspace, af_search_kWorkspaceSize), Success);
    kept.localEqMin = 0;
    kept.localEqMax = 0;
    EXPECT_EQ(std::memcmp(&fit, &kept, sizeof fit), 0);

    EXPECT_EQ(af_search_fitCurves(&h, &fit, h.workspace, 127), InvalidParam);
    EXPECT_EQ(af_search_fitCurves(&h, &fit, nullptr, af_search_kWorkspaceSize), InvalidParam);
    EXPECT_EQ(af_search_fitCurves(nullptr, &fit, h.workspace, af_search_kWorkspaceSize), InvalidParam);
}

// The vertex as a lens position: truncated towards zero, taken only inside the range asked for;
// a flat quadratic has none, and a vertex beyond the int32 range (or not a number) is refused
// before it could convert.
TEST(SearchFit, VertexIsTakenOnlyInsideItsRange) {
    const double nan = std::nan("");
    struct Case {
        double c[3];
        double low, high;
        bool found;
        int32_t want;
    } cases[] = {
        {{0, 860, -1}, 0, 1000, true, 430},      // 0.5 + 430
        {{0, -861, 1}, 0, 1000, true, 431},      // a trough: 0.5 + 430.5
        {{0, 1, -1}, -10, 10, true, 1},          // 0.5 + 0.5
        {{0, -4, -1}, -10, 10, true, -1},        // 0.5 - 2 = -1.5 truncates towards zero
        {{0, 860, -1}, 0, 429, false, 0},        // outside the range
        {{0, 860, 0}, 0, 1000, false, 0},        // no quadratic term
        {{0, 1, -1e-12}, INT32_MIN, INT32_MAX, false, 0},  // 5e11: beyond int32
        {{0, nan, -1}, 0, 1000, false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(af_search_vertex(c.c, c.low, c.high, &v), c.found) << c.c[1] << " " << c.c[2];
        EXPECT_EQ(v, c.want) << c.c[1] << " " << c.c[2];
    }
}

// Storage: small matrices in the inline buffer, large ones on the heap; a resize the capacity
// holds keeps the storage (heap or the caller's), one it does not hold moves.
TEST(SearchMatrix, ResizeKeepsStorageThatHoldsTheShape) {
    af_search_Matrix m;
    af_search_matClear(&m);
    ASSERT_EQ(af_search_matResize(&m, 2, 2), Success);
    EXPECT_EQ(m.data, m.buffer);
    EXPECT_EQ(m.ownsHeap, 0);
    ASSERT_EQ(af_search_matResize(&m, 4, 5), Success);
    EXPECT_NE(m.data, m.buffer);
    EXPECT_EQ(m.ownsHeap, 1);
    EXPECT_EQ(m.capacity, 20);
    const double* heap = m.data;
    ASSERT_EQ(af_search_matResize(&m, 3, 3), Success);
    EXPECT_EQ(m.data, heap);
    EXPECT_EQ(m.ownsHeap, 1);
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.columns, 3);
    EXPECT_EQ(af_search_matByteSize(&m), 72u);
    ASSERT_EQ(af_search_matRelease(&m), Success);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(af_search_matIsEmpty(&m), 1);

    double storage[12];
    m = af_search_matWrap(storage, 3, 4);
    ASSERT_EQ(af_search_matResize(&m, 2, 6), Success);
    EXPECT_EQ(m.data, storage);
    ASSERT_EQ(af_search_matResize(&m, 3, 5), Success);  // 15 > 12: the inline buffer
    EXPECT_EQ(m.data, m.buffer);
    EXPECT_EQ(m.ownsHeap, 0);

    EXPECT_EQ(af_search_matResize(&m, 0, 3), InvalidParam);
    EXPECT_EQ(af_search_matResize(&m, 3, -1), InvalidParam);
    EXPECT_EQ(af_search_matResize(&m, 65536, 65536), InsufficientMemory);  // beyond an int32 capacity
    EXPECT_EQ(af_search_matIsEmpty(&m), 1);
}

// Products accumulate with one rounding per step (fused multiply-add over k in order): the second
// step keeps the 2^-60 that a separate multiply would round away.
TEST(SearchMatrix, MultiplyAccumulatesFused) {
    const double x = 1 + std::ldexp(1.0, -30);
    double a[] = {1 + std::ldexp(1.0, -29), x};
    double b[] = {-1, x};
    af_search_Matrix ma = af_search_matWrap(a, 1, 2);
    af_search_Matrix mb = af_search_matWrap(b, 2, 1);
    af_search_Matrix t;
    af_search_matClear(&t);
    ASSERT_EQ(af_search_matMultiply(&ma, &mb, &t), Success);
    EXPECT_EQ(t.data[0], std::ldexp(1.0, -60));

    double c[] = {1, 2, 3, 4, 5, 6};
    af_search_Matrix mc = af_search_matWrap(c, 2, 3);
    EXPECT_EQ(af_search_matMultiply(&mc, &mc, &t), InvalidParam);  // 3 columns, 2 rows
    EXPECT_EQ(af_search_matMultiply(&mc, &ma, &mc), InvalidParam);  // the target is an operand
    af_search_matRelease(&t);
}

// Inverses: a regular matrix, one whose zero pivots need row swaps, and singular ones (the target
// untouched).
TEST(SearchMatrix, InverseSwapsZeroPivotsAndRefusesSingularMatrices) {
    struct Case {
        const char* what;
        std::vector<double> a;
        int32_t n;
        int32_t want;
        std::vector<double> inverse;
    } cases[] = {
        {"regular", {4, 7, 2, 6}, 2, Success, {0.6, -0.7, -0.2, 0.4}},
        {"permutation", {0, 1, 1, 0}, 2, Success, {0, 1, 1, 0}},
        {"zero pivots", {0, 2, 1, 1, 1, 0, 2, 0, 1}, 3, Success, {-0.25, 0.5, 0.25, 0.25, 0.5, -0.25, 0.5, -1, 0.5}},
        {"equal rows", {1, 2, 3, 1, 2, 3, 4, 5, 6}, 3, Fail, {}},
        {"zero column", {0, 1, 0, 2}, 2, Fail, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.a;
        af_search_Matrix m = af_search_matWrap(a.data(), c.n, c.n);
        af_search_Matrix inv;
        af_search_matClear(&inv);
        ASSERT_EQ(af_search_matResize(&inv, c.n, c.n), Success);
        std::vector<double> sentinel(static_cast<size_t>(c.n * c.n), -3.0);
        af_search_matFill(&inv, sentinel.data());
        EXPECT_EQ(af_search_matInverse(&m, &inv), c.want) << c.what;
        const std::vector<double>& want = c.want == Success ? c.inverse : sentinel;
        for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(inv.data[k], want[k], 1e-12) << c.what << " " << k;
        EXPECT_EQ(a, c.a) << c.what;
        af_search_matRelease(&inv);
    }
    double r[] = {1, 2, 3, 4, 5, 6};
    af_search_Matrix rect = af_search_matWrap(r, 2, 3);
    af_search_Matrix target;
    af_search_matClear(&target);
    EXPECT_EQ(af_search_matInverse(&rect, &target), InvalidParam);
}

// Laplace expansion, the pivot search, minors, transpose and copy on small known matrices.
TEST(SearchMatrix, RowOperationsAndDerivedMatrices) {
    double a[] = {2, -3, 1, 2, 0, -1, 1, 4, 5};
    af_search_Matrix m = af_search_matWrap(a, 3, 3);
    EXPECT_DOUBLE_EQ(af_search_matDeterminant(&m), 49.0);
    EXPECT_EQ(af_search_matPivotRow(&m, 0, 3, 1), 2);   // |4| largest in column 1
    EXPECT_EQ(af_search_matPivotRow(&m, 0, 3, 0), 0);   // first of equal magnitudes
    EXPECT_EQ(af_search_matPivotRow(&m, 3, 3, 0), -1);  // no row left

    af_search_Matrix minor;
    af_search_matClear(&minor);
    ASSERT_EQ(af_search_matMinor(&m, &minor, 1, 2), Success);
    const double wantMinor[] = {2, -3, 1, 4};
    EXPECT_EQ(std::memcmp(minor.data, wantMinor, sizeof wantMinor), 0);

    af_search_Matrix t;
    af_search_matClear(&t);
    double r[] = {1, 2, 3, 4, 5, 6};
    af_search_Matrix rect = af_search_matWrap(r, 2, 3);
    ASSERT_EQ(af_search_matTranspose(&rect, &t), Success);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.columns, 2);
    const double wantT[] = {1, 4, 2, 5, 3, 6};
    EXPECT_EQ(std::memcmp(t.data, wantT, sizeof wantT), 0);

    ASSERT_EQ(af_search_matCopy(&m, &t), Success);
    EXPECT_EQ(af_search_matSameSize(&m, &t), 1);
    EXPECT_EQ(std::memcmp(t.data, a, sizeof a), 0);
    af_search_Matrix empty;
    af_search_matClear(&empty);
    ASSERT_EQ(af_search_matCopy(&empty, &t), Success);  // an empty source releases the target
    EXPECT_EQ(af_search_matIsEmpty(&t), 1);

    ASSERT_EQ(af_search_matSwapRows(&m, 0, 2), Success);
    const double wantSwapped[] = {1, 4, 5, 2, 0, -1, 2, -3, 1};
    EXPECT_EQ(std::memcmp(a, wantSwapped, sizeof a), 0);
    EXPECT_EQ(af_search_matSwapRows(&m, 0, 3), InvalidParam);
    af_search_matRelease(&minor);
}

}  // namespace
