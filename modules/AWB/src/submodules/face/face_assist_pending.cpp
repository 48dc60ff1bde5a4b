// Interim face step until it is built: face preference never runs.
#include <cstring>

#include "submodules/face/face_internal.h"


void fpref_predict_proc(face_ast_data*, const void*, void*) {}

int32_t face_pref_ready(const face_ast_data*) { return 0; }
