// The face words the AF core's per-frame steps read (scene input, face-FV selection) and the
// face-FV words it keeps in the module's buffer.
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

void FDAF_SetFaceFvs(af_FDAF_Data* data, const int64_t fvs[4], int64_t fv, int32_t force_lm_ext) {
    if (!data) return;
    if (fvs) memcpy(data->fv.fvs, fvs, sizeof data->fv.fvs);
    data->fv.fv = fv;
    data->fv.force_lm_ext = force_lm_ext;
}

const void* FDAF_GetFaceRecords(const af_FDAF_Data* data) { return data ? &data->usable : nullptr; }
