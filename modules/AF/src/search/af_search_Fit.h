// Least-squares polynomial fits of the search's (position, FV) points.
#pragma once

#include <cstdint>

#include "af_search_Function.h"

// One fit: n points (x, y), d coefficients c0 .. c(d-1) of c0 + c1 x + ... out, the adjusted
// determination out. With a workspace the three work matrices take a third of it each, so that a
// fit whose matrices fit there allocates nothing.
struct af_search_FitJob {
    const double* x;
    const double* y;
    double* coefficients;
    int32_t n;
    int32_t d;
    double* determination;  // null: not wanted
    double* workspace;      // null: the matrices use their inline buffers or the heap
    int32_t workspaceSize;  // doubles
};

// The sum of c_k x^k for k < d, accumulated in order.
double af_search_polyEval(const double* coefficients, int32_t d, double x);

// The vertex of c0 + c1 x + c2 x^2 as a lens position, trunc(0.5 - c1 / (2 c2)), into *vertex
// when c2 is not 0 and it lies in [low, high] (tested before it becomes an integer, so a vertex
// far outside never converts); false otherwise.
bool af_search_vertex(const double* coefficients, double low, double high, int32_t* vertex);

// The least-squares fit through the normal equations. 0 on success; 1 with fewer points than
// coefficients (nothing written) or a singular system (coefficients untouched); else the first
// failing matrix operation's code. The determination is written whenever n - d >= 1 (0 otherwise)
// from the coefficients present, also after a failed solve: 1 - (1 - R^2)(n - 1)/(n - d), which
// is not finite when all y are equal.
int32_t af_search_polyFit(const af_search_FitJob* job);

// Clears the d coefficients, then fits with d, d - 1, ..., 0 coefficients until one succeeds
// (the three-point fit of the one-shot step). 2 when n or d is not positive.
int32_t af_search_polyFitFallback(const af_search_FitJob* job);

// The search step's two fits over the handle's points: the local quadratic over the dacEq of the
// points whose position lies in the fit window (3, 2, 1, 0 coefficients), then, when it succeeded,
// the global line over all positions (2, 1, 0). With no point in the window the previous fits
// stay. The workspace holds the x and y values (64 each), the rest the fits' work matrices.
// 2 for a null argument or a workspace below 128 doubles.
int32_t af_search_fitCurves(const af_search_Handle* handle, af_search_FitResult* fit, double* workspace,
                            int32_t workspaceSize);
