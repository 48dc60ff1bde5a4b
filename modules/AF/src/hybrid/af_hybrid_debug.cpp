// The PD result groups the debug information and the Prepare states' log read: per ROI kind its
// result, wait count and source choice.
#include "af_hybrid.h"

bool Hybrid_GetRoiDebug(const af_Hybrid_Data* data, int32_t roi_kind, af_Hybrid_RoiDebug* out) {
    if (!out) return false;
    *out = af_Hybrid_RoiDebug{};
    if (!data) return false;
    const af_PdReception& r = data->reception;
    switch (roi_kind) {
        case 1:
            *out = {data->pd_active, r.ap.dac, r.ap.confidence, r.wait_ap, r.choice[kChoiceAp]};
            return true;
        case 3:
            *out = {data->pd_active, r.face_result.dac, r.face_result.confidence, r.wait_fd, r.choice[kChoiceFd]};
            return true;
        case 4:
            *out = {data->pd_active, r.cen_dac, r.cen_conf, r.wait_cen, r.choice[kChoiceCen]};
            return true;
        default:
            return false;
    }
}
