// A contrast search that has walked the whole lens travel: a full list of 64 points on a noisy
// focus curve peaking inside the range, the fit window over all of them. Shared by the fit
// benchmark and the allocation check so that both measure the same fits.
#ifndef AF_SEARCH_POINTS_H
#define AF_SEARCH_POINTS_H

#include "af_search_Function.h"

inline void af_search_fillFullPoints(af_search_Handle* h) {
    af_search_PointList& p = h->state.points;
    for (int32_t i = 0; i < af_search_kMaxPoints; ++i) {
        p.position[i] = 100 + 12 * i;
        p.dacEq[i] = p.position[i] + 3;
        const float d = static_cast<float>(p.position[i] - 520);
        p.fv[i] = 9000.0f - 0.03f * d * d + static_cast<float>((i * 37) % 11);
    }
    p.count = af_search_kMaxPoints;
    h->state.progress.windowLow = p.position[0];
    h->state.progress.windowHigh = p.position[af_search_kMaxPoints - 1];
}

// The local fit's values of those points: x the dacEq, y the FV.
inline void af_search_localFitValues(const af_search_Handle* h, double* x, double* y) {
    for (int32_t i = 0; i < af_search_kMaxPoints; ++i) {
        x[i] = h->state.points.dacEq[i];
        y[i] = h->state.points.fv[i];
    }
}

#endif  // AF_SEARCH_POINTS_H
