// Whether the centre window choice is about to switch; the tracking step holds its move meanwhile.
#include "af_hybrid.h"

int32_t Hybrid_IsDynamicSwitchPending(const af_Hybrid_Data* data, int32_t roi_kind) {
    if (!data || roi_kind != kPdKindCen) return 0;
    const af_PdChoiceState& c = data->choice;
    const af_hb_View* hb = data->param.hb;
    const int32_t corner_type = hb ? hb->corner_roi_type : 0;
    const int32_t spot = hb ? hb->spot_pd : 0;
    if ((data->dafio_mode == 1 || data->dafio_mode == 2) && c.dyn_change > 0) return 1;
    if (c.corner_result == 104 && corner_type > 0) return 1;
    if (c.spot_result == 104 && spot > 0) return 1;
    return data->reception.customer_word == 1 ? 1 : 0;
}
