/*
 * Fits low-order polynomials to focus values by least squares and evaluates them.
 * af_search_fitCurves gathers x and y at the head of the workspace and passes each data set to
 * af_search_polyFitFallback, which lowers the coefficient count until af_search_polyFit succeeds.
 * That function lends the remaining workspace to three matrices, has solve run the normal
 * equations, then rates the coefficients. Both fits share the one workspace, so they run one after
 * the other.
 */
#include "af_search_Fit.h"

#include <algorithm>
#include <cmath>

#include "af_search_Matrix.h"

namespace {

// The fit's steps, each ending the sequence when it fails: T = A^T, N = T A, A = N^-1, N = A T,
// coefficients = N y.
int32_t solve(const af_search_FitJob& job, af_search_Matrix* a, af_search_Matrix* t, af_search_Matrix* n) {
    af_search_Matrix y = af_search_matWrap(const_cast<double*>(job.y), job.n, 1);
    af_search_Matrix c = af_search_matWrap(job.coefficients, job.d, 1);
    int32_t r = af_search_matResize(a, job.n, job.d);
    if (r != Success) return r;
    for (int32_t i = 0; i < job.n; ++i) {
        // Row i holds the powers of x[i]: x = 3 with d = 3 gives 1, 3, 9.
        double power = 1.0;
        for (int32_t k = 0; k < job.d; ++k) {
            a->data[i * job.d + k] = power;
            power *= job.x[i];
        }
    }
    if ((r = af_search_matTranspose(a, t)) != Success) return r;
    if ((r = af_search_matMultiply(t, a, n)) != Success) return r;
    // From here a and n are reused: a becomes the d x d inverse, then n the d x n product. t must
    // stay intact until that product, so these calls cannot be reordered.
    if ((r = af_search_matInverse(n, a)) != Success) return r;
    if ((r = af_search_matMultiply(a, t, n)) != Success) return r;
    // d x 1 into the caller's d coefficients: the wrapped storage holds it.
    return af_search_matMultiply(n, &y, &c);
}

// Extra coefficients lower the rating: n = 4, d = 2 and R^2 = 0.9 give 1 - 0.1 * 3 / 2 = 0.85. The
// early return keeps the divisor n - d positive.
double adjustedDetermination(const af_search_FitJob& job) {
    if (job.n - job.d < 1) return 0.0;
    double ssRes = 0.0;
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int32_t i = 0; i < job.n; ++i) {
        const double e = job.y[i] - af_search_polyEval(job.coefficients, job.d, job.x[i]);
        ssRes += e * e;
        sum += job.y[i];
        sumSquares += job.y[i] * job.y[i];
    }
    const double ssTot = sumSquares - sum * sum / job.n;
    const double r2 = 1.0 - ssRes / ssTot;
    return 1.0 - (1.0 - r2) * (job.n - 1) / (job.n - job.d);
}

}  // namespace

double af_search_polyEval(const double* coefficients, int32_t d, double x) {
    if (!coefficients) return 0.0;
    double sum = 0.0;
    double power = 1.0;
    for (int32_t k = 0; k < d; ++k) {
        sum += coefficients[k] * power;
        power *= x;
    }
    return sum;
}

bool af_search_vertex(const double* coefficients, double low, double high, int32_t* vertex) {
    const double c1 = coefficients[1], c2 = coefficients[2];
    if (c2 == 0.0) return false;
    // Adding 0.5 before truncating rounds a positive vertex to the nearest position: c1 = -201, c2
    // = 1 gives 101. The negated range test below also rejects NaN.
    const double v = std::trunc(0.5 - c1 / (2.0 * c2));
    if (!(v >= low && v <= high)) return false;
    *vertex = static_cast<int32_t>(v);
    return true;
}

int32_t af_search_polyFit(const af_search_FitJob* job) {
    if (!job || !job->x || !job->y || job->n < 0 || job->d < 0 || (job->d > 0 && !job->coefficients)) {
        return InvalidParam;
    }
    if (job->n < job->d) return Fail;
    af_search_Matrix a, t, n;
    af_search_matClear(&a);
    af_search_matClear(&t);
    af_search_matClear(&n);
    // The handle's 704 doubles less 128 for x and y leave 576, so each matrix gets 192, enough for
    // 64 points by 3 coefficients.
    const int32_t third = job->workspace && job->workspaceSize > 0 ? job->workspaceSize / 3 : 0;
    if (third > 0) {
        a = af_search_matWrap(job->workspace, third, 1);
        t = af_search_matWrap(job->workspace + third, third, 1);
        n = af_search_matWrap(job->workspace + 2 * third, third, 1);
    }
    const int32_t r = solve(*job, &a, &t, &n);
    af_search_matRelease(&a);
    af_search_matRelease(&t);
    af_search_matRelease(&n);
    if (job->determination) *job->determination = adjustedDetermination(*job);
    return r;
}

int32_t af_search_polyFitFallback(const af_search_FitJob* job) {
    if (!job || job->n <= 0 || job->d <= 0 || !job->coefficients) return InvalidParam;
    std::fill(job->coefficients, job->coefficients + job->d, 0.0);
    af_search_FitJob attempt = *job;
    int32_t r = Fail;
    // Smaller attempts leave the higher coefficients at the zero written above. Two points asked
    // for d = 3 fail at once; a line then fitted with d = 2 keeps c2 = 0, for which
    // af_search_vertex returns false.
    for (attempt.d = job->d; attempt.d >= 0; --attempt.d) {
        r = af_search_polyFit(&attempt);
        if (r == Success) break;
    }
    return r;
}

int32_t af_search_fitCurves(const af_search_Handle* handle, af_search_FitResult* fit, double* workspace,
                            int32_t workspaceSize) {
    constexpr int32_t kValues = af_search_kMaxPoints;
    if (!handle || !fit || !workspace || workspaceSize < 2 * kValues) return InvalidParam;
    const af_search_PointList& points = handle->state.points;
    const af_search_Progress& progress = handle->state.progress;
    const int32_t count = std::clamp(points.count, 0, kValues);
    double* x = workspace;
    double* y = workspace + kValues;
    af_search_FitJob job = {x, y, nullptr, 0, 0, nullptr, workspace + 2 * kValues, workspaceSize - 2 * kValues};

    // Reset ahead of the empty-window return, so in that case the range reads 0 while the older
    // coefficients remain.
    fit->localEqMin = 0;
    fit->localEqMax = 0;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = points.position[i];
        if (p < progress.windowLow || p > progress.windowHigh) continue;
        const int32_t eq = points.dacEq[i];
        fit->localEqMin = m == 0 ? eq : std::min(fit->localEqMin, eq);
        fit->localEqMax = m == 0 ? eq : std::max(fit->localEqMax, eq);
        x[m] = eq;
        y[m] = points.fv[i];
        ++m;
    }
    if (m == 0) return Success;
    job.n = m;
    job.d = 3;
    job.coefficients = fit->local;
    job.determination = &fit->determinationLocal;
    // A failed local fit is not an error to the caller; it leaves the global line as it was.
    if (af_search_polyFitFallback(&job) != Success) return Success;

    for (int32_t i = 0; i < count; ++i) {
        x[i] = points.position[i];
        y[i] = points.fv[i];
    }
    job.n = count;
    job.d = 2;
    job.coefficients = fit->global;
    job.determination = &fit->determinationGlobal;
    af_search_polyFitFallback(&job);
    return Success;
}
