// Interim face steps until they are built: no face is measured on the statistic blocks (the skin
// map still measures AIFA faces) and none is predicted, so the face assist leaves every light's
// P3 at 100 with a face probability of 0 and face preference never runs.
#include <cstring>

#include "submodules/face/face_internal.h"

void fstat_get_stat_result(face_ast_data*, const awb_face_block*, int32_t, int32_t, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
}

int32_t face_assist_predict(face_ast_data*, const void*) { return 0; }

void face_assist_calc_p3(face_ast_data*, const void*, int32_t* out) {
    out[0] = 0;
    out[1] = 100;
}

void fast_get_result(face_ast_data*, void*) {}

void fpref_predict_proc(face_ast_data*, const void*, void*) {}

int32_t face_pref_ready(const face_ast_data*) { return 0; }
