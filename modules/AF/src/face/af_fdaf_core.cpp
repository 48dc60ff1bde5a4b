// The face AF module's answers to the state machine: the face tuning's two options, whether the
// frame's face is usable, and the restart of the slots' use flags when a focus run starts.
#include "af_fdaf_parts.h"

int32_t FDAF_GetFaceOption0(const af_FDAF_Data* data) { return data ? data->param.face_option0 : 0; }

int32_t FDAF_IsInputValid(const af_FDAF_Data* data) {
    return data && data->usable.valid != 0 && data->usable.count != 0 ? 1 : 0;
}

int32_t FDAF_GetFaceOption1(const af_FDAF_Data* data) { return data ? data->param.face_option1 : 0; }

void FDAF_ResetCounters(af_FDAF_Data* data) {
    if (!data) {
        fdaf_no_buffer();
        return;
    }
    for (af_FDAF_AfSlot& s : data->af_slots) s.used = 0;
    for (af_FDAF_PdSlot& s : data->pd_slots) s.used = 0;
}
