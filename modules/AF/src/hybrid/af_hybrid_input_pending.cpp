// Stands in for the PD window choice among the centre windows until its own code comes: the
// single window, the centre result of the chosen list with sub-window 0 and the DafIO mode kept
// (select when none). Nothing may rely on these values; the window-choice issue replaces this file.
#include "af_hybrid.h"

void Hybrid_ChoosePdWindow(af_Hybrid_Data* data, af_PdWindowChoice* out) {
    if (!data || !out) return;
    const af_PdReception& rx = data->reception;
    out->dac = rx.cen_dac;
    out->confidence = rx.cen_conf;
    out->pd_value = rx.cen_pd;
    out->curve_range = rx.list[0].curve_range[0];
    out->sub_index = 0;
    out->mode = data->dafio_mode != 0 ? data->dafio_mode : 1;
}
