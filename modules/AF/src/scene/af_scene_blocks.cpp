// The detectors' and judges' building blocks: frame-count scaling, the change counter, the
// stability window and the lens range limits.
#include <string.h>

#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

// Counts are tuned at baseFrameTime and taken modulo 100, so a tuned count of 100 or more wraps.
int32_t scd_frames(const af_Scene_Data* d, int32_t p) {
    const int64_t ft = d->input.frameTime;
    // Without a frame time the count is 0 and the callers' lower limits take over. Adding ft / 2
    // rounds to nearest: p = 10 at a base of 33 and a frame time of 66 gives (330 + 33) / 66 = 5.
    if (ft == 0) return 0;
    return af_SatI32((static_cast<int64_t>(p % 100) * d->input.baseFrameTime + ft / 2) / ft);
}

int32_t scd_framesIn(const af_Scene_Data* d, int32_t p, int32_t lo, int32_t hi) {
    return af_ClampI32(scd_frames(d, p), lo, hi);
}

int32_t scd_framesUpTo(const af_Scene_Data* d, int32_t p, int32_t lo) {
    const int32_t n = scd_frames(d, p);
    // The floor is tested first and wins even over p: p = 1 with lo = 2 gives 2. Otherwise longer
    // frames shorten the count, while shorter frames cannot lengthen it beyond p.
    if (n < lo) return lo;
    return n < p ? n : p;
}

int32_t scd_stableCount(const af_Scene_Data* d, int32_t tuned, int32_t hybrid) {
    const af_SceneInput& in = d->input;
    return (in.afState == 10 || in.afState == 11) && in.hybridBits != 0 ? hybrid : tuned;
}

int32_t scd_updateChangeCounter(scd_ChangeCounter* c, int32_t need, int32_t thr, int32_t ref, int32_t cur) {
    c->need = need;
    c->thr = thr;
    c->ref = ref;
    c->cur = cur;
    if (thr < 1) {
        c->count = 0;
        c->flag = 0;
        c->pct = 0;
        return 0;
    }
    // A quiet frame clears only a count still short of need. With need = 3, two frames over thr
    // and then a quiet one start again from 0, but after three the flag stays up through quiet
    // frames until the counter is reset or need outgrows it.
    if (af_AbsI64(static_cast<int64_t>(cur) - ref) > thr) {
        if (c->count < INT32_MAX) ++c->count;
    } else if (c->count < need) {
        c->count = 0;
    }
    c->flag = c->count >= need ? 1 : 0;
    c->pct = c->flag ? 100 : (need > 0 ? af_SatI32(static_cast<int64_t>(c->count) * 100 / need) : 0);
    return c->flag;
}

int32_t scd_updateStableWindow(scd_StableWindow* w, int32_t window, int32_t need, int32_t tol, int32_t cur) {
    if (window < 1) {
        *w = scd_StableWindow{};
        w->stable = 1;
        return 1;
    }
    const int32_t k = need < window ? need : window;
    w->window = window;
    w->need = k;
    w->tol = tol;
    w->cur = cur;
    memmove(w->history + 1, w->history, 49 * sizeof w->history[0]);
    w->history[0] = cur;
    const int32_t e = af_ClampI32(w->filled, -1, 49);
    w->filled = e + 1;
    const int32_t last = e < window ? e : window;
    int32_t count = 0;
    int64_t sum = 0;
    for (int32_t i = 1; i <= last; ++i) {
        if (af_AbsI64(static_cast<int64_t>(cur) - w->history[i]) < tol) {
            ++count;
            sum += w->history[i];
        }
    }
    w->count = count;
    // Needs window earlier samples, and at most 49 are kept, so a larger window cannot become
    // stable. With window and need 3 and tol 5, the samples 100, 102, 101, 103 turn stable on the
    // fourth: differences 2, 1 and 3, mean 303 / 3 = 101.
    if (count != 0 && count >= k && e >= window) {
        w->stable = 1;
        w->mean = static_cast<int32_t>(sum / count);
        w->pct = 100;
    } else {
        w->stable = 0;
        w->mean = 0;
        const int64_t pct = static_cast<int64_t>(count) * 100 / (k > 1 ? k : 1);
        w->pct = pct > 100 ? 100 : static_cast<int32_t>(pct);
    }
    return w->stable;
}

int32_t scd_clampOtp(const af_Scene_Data* d, int64_t v) {
    return af_ClampBetween(v, d->input.otpInf, d->input.otpMacro);
}

void scd_rangeLimits(const af_Scene_Data* d, int32_t* far, int32_t* near) {
    const af_SceneInput& in = d->input;
    const int64_t f = static_cast<int64_t>(in.infPos) - in.range, n = static_cast<int64_t>(in.macroPos) + in.range;
    *far = scd_clampOtp(d, f < 0 ? -f : f);
    *near = scd_clampOtp(d, n < 0 ? -n : n);
}

int32_t scd_atRangeEdge(const af_Scene_Data* d, int32_t target) {
    const int32_t lens = d->input.lensPos;
    int32_t lf = 0, ln = 0;
    scd_rangeLimits(d, &lf, &ln);
    // Lens and target must lie beyond the same end: with limits of 170 and 730, lens 165 and
    // target 160 count, lens 165 and target 300 do not.
    return (lens <= lf && target <= lf) || (lens >= ln && target >= ln) ? 1 : 0;
}
