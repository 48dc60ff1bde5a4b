// What the AF core hands the face AF module inside a frame besides the set-up's input: the face
// FVs its FV step chose from, and the restart of the slots' use flags when a focus run starts.
#include <string.h>

#include "af_fdaf_parts.h"

void FDAF_TakeFaceFvs(af_FDAF_Data* data, const af_FDAF_FaceFvs* in, af_FDAF_FvWords* words) {
    if (data && in) {
        memcpy(data->fv.fvs, in->fvs, sizeof data->fv.fvs);
        data->fv.fv = in->fv;
        data->fv.force_lm_ext = in->force_lm_ext;
    }
    if (words) FDAF_GetFvWords(data, words);
}

void FDAF_ResetCounters(af_FDAF_Data* data) {
    if (!data) {
        fdaf_no_buffer();
        return;
    }
    for (af_FDAF_AfSlot& s : data->af_slots) s.used = 0;
    for (af_FDAF_PdSlot& s : data->pd_slots) s.used = 0;
}
