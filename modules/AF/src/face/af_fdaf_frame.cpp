// The face AF module's frame interface: the set-up's input and face step, and the record of the
// frame the AF core keeps for its later steps (scene input, face-FV selection, AI face map, host
// output, state machine).
#include <string.h>

#include "af_fdaf_parts.h"

void FDAF_GetSceneWords(const af_FDAF_Data* data, int32_t face[32], int32_t* face_option1) {
    memset(face, 0, 32 * sizeof(int32_t));
    if (face_option1) *face_option1 = data ? data->param.face_option1 : 0;
    if (!data) return;
    const af_FdInputBlock& f = data->usable;
    face[0] = f.valid != 0 ? f.count : 0;
    memcpy(&face[1], f.rect, sizeof f.rect);
    memcpy(&face[5], f.landmarks, sizeof f.landmarks);
    face[17] = f.cv;
    face[18] = f.rop;
    face[19] = f.rip;
    face[20] = f.type;
    face[31] = f.valid;
}

void FDAF_GetFvWords(const af_FDAF_Data* data, af_FDAF_FvWords* out) {
    *out = af_FDAF_FvWords{};
    if (!data) return;
    out->lock_stat = data->fv.lock_stat;
    out->hist_word = data->fv.hist_word;
    out->hold_force = data->fv.hold_force;
    out->force_lm_ext = data->fv.force_lm_ext;
    out->lm_valid = data->out_lm_valid;
    out->extendable = data->out_extendable;
    const af_FdInputBlock& f = data->usable;
    out->face_count = f.valid != 0 ? f.count : 0;
    out->face_rect = af_Rect{f.rect[0], f.rect[1], f.rect[2], f.rect[3]};
}

const void* FDAF_GetFaceRecords(const af_FDAF_Data* data) { return data ? &data->usable : nullptr; }

int32_t FDAF_GetFaceOption0(const af_FDAF_Data* data) { return data ? data->param.face_option0 : 0; }

int32_t FDAF_IsInputValid(const af_FDAF_Data* data) {
    return data && data->usable.valid != 0 && data->usable.count != 0 ? 1 : 0;
}

int32_t FDAF_GetFaceOption1(const af_FDAF_Data* data) { return data ? data->param.face_option1 : 0; }

void FDAF_TakeInput(af_FDAF_Data* data, const af_FDAF_Input* in, af_FDAF_InputCheck* out) {
    FDAF_SetInput(data, in);
    FDAF_CheckInput(data);
    if (!out) return;
    FDAF_GetStatWindows(data, &out->stat_windows);
    FDAF_GetOutputWindows(data, out->output_windows);
}

void FDAF_RunFrame(af_FDAF_Data* data, const af_FDAF_FrameIn* in, af_FDAF_FrameOut* out) {
    if (data) {
        FDAF_SelectFace(data);
        FDAF_CalWin(data);
        FDAF_GetAfWin(data, 0);
        if (in && in->output_due != 0) FDAF_OutputAfWin(data);
    }
    if (out) FDAF_GetFrameOut(data, out);
}

void FDAF_GetFrameOut(af_FDAF_Data* data, af_FDAF_FrameOut* out) {
    if (!out) return;
    if (!data) {
        *out = af_FDAF_FrameOut{};
        return;
    }
    // Every field is written below: no clearing first, the record is taken every frame.
    out->fail_pos = 0;
    FDAF_GetStatWindows(data, &out->stat_windows);
    FDAF_GetOutputWindows(data, out->output_windows);
    FDAF_GetSceneWords(data, out->scene_face, &out->face_option1);
    FDAF_GetFvWords(data, &out->fv_words);
    out->face_record = data->usable;
    FDAF_GetHandleOutput(data, &out->handle_count, &out->handle_rect, &out->handle_word);
    FDAF_GetMapQuery(data, &out->map_query);
    FDAF_GetFaceMap(data, &out->face_map);
    // The record is the core's copy of the module's answers; the cells stay in the module's
    // buffer, where the AI segmentation writes them.
    out->map_cells = &data->face_map_cells[0][0];
    out->input_valid = FDAF_IsInputValid(data);
    out->fail_pos_valid = FDAF_GetFailPos(data, &out->fail_pos);
    FDAF_GetStatRatios(data, &out->stat_ratio[0], &out->stat_ratio[1]);
    out->face_option0 = FDAF_GetFaceOption0(data);
    out->pd6_enable = data->param.pd6_enable;
    out->pd8_enable = data->param.pd8_enable;
}
