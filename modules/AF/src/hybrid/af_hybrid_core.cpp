// Whether hybrid AF runs (PD or laser enabled), and the state machine's wait-count queries.
#include "af_hybrid.h"

int32_t Hybrid_IsEnabled(const af_Hybrid_Data* data) {
    return data && (data->pd_enabled != 0 || data->ld_enabled != 0) ? 1 : 0;
}

namespace {

// The wait count of the PD source of an ROI kind: 1 AP, 2 OT, 3 FD, 4 centre; null otherwise.
const int32_t* waitOf(const af_Hybrid_Data* data, int32_t roi_kind) {
    if (!data) return nullptr;
    const af_PdReception& r = data->reception;
    switch (roi_kind) {
        case 1: return &r.wait_ap;
        case 2: return &r.wait_ot;
        case 3: return &r.wait_fd;
        case 4: return &r.wait_cen;
        default: return nullptr;
    }
}

}  // namespace

int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data* data, int32_t roi_kind, int32_t limit) {
    const int32_t* w = waitOf(data, roi_kind);
    return w && *w > limit ? 1 : 0;
}

int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data* data, int32_t roi_kind) {
    const int32_t* w = waitOf(data, roi_kind);
    return w && *w == 0 ? 1 : 0;
}
