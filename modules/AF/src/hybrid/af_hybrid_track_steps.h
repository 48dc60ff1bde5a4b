// What the tracking move's files share: the HB record and the threshold set as the move reads
// them, and the wide arithmetic on host positions.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_numeric.h"

// The HB record in use, or a zeroed one when the set has none (the module is then disabled, but a
// caller may still step it).
inline const af_hb_View& Hybrid_TrackHb(const af_Hybrid_Data* d) {
    static const af_hb_View kNone = {};
    return d->param.hb ? *d->param.hb : kNone;
}
inline const af_pd_View& Hybrid_TrackPd(const af_Hybrid_Data* d) {
    static const af_pd_View kNone = {};
    return d->param.pd ? *d->param.pd : kNone;
}
// The threshold set the move copied this frame; the module's choice, or the PD set, before that.
inline const af_PdThresholdSet& Hybrid_TrackThr(const af_Hybrid_Data* d) {
    if (d->track.thr) return *d->track.thr;
    return d->thr_in_use ? *d->thr_in_use : d->param.pd_set;
}
// A frame counter that stops at the int32 end instead of wrapping.
inline void Hybrid_Count(int32_t* c) {
    if (*c < INT32_MAX) ++*c;
}
// v within the table's ends, whichever way round the core gives them.
