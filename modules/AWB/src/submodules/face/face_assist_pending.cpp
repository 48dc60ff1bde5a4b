// Interim face steps until they are built: no face is predicted, so the face assist leaves every
// light's P3 at 100 with a face probability of 0, and face preference never runs.
#include <cstring>

#include "submodules/face/face_internal.h"


int32_t face_assist_predict(face_ast_data*, const void*) { return 0; }

void face_assist_calc_p3(face_ast_data*, const void*, int32_t* out) {
    out[0] = 0;
    out[1] = 100;
}

void fast_get_result(face_ast_data*, void*) {}

void fpref_predict_proc(face_ast_data*, const void*, void*) {}

int32_t face_pref_ready(const face_ast_data*) { return 0; }
