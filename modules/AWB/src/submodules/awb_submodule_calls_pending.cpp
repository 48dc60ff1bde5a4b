// Interim core-side sub-module calls until they are built: every call returns 0 and calls no
// sub-module; outputs that a caller reads get the answers of sub-modules that see nothing (no
// face: Pface 0 and P3 100; AI-map probabilities 100; all face enables off).
#include "submodules/awb_submodule_calls.h"

// Answers the core's sub-module calls with constants, and neither reads nor changes the core
// context, so no call affects a later one. Results are written in three places: the face enables,
// the Pface and P3 pair, and the light probabilities. The other calls leave the memory behind
// their pointers as it was, so a caller must give such variables a starting value first.
int32_t awb_face_set_fd_info(int32_t, const void*) { return 0; }
int32_t set_fd_area(awb_core_data*, const void*) { return 0; }
int32_t awb_face_set_input(awb_core_data*) { return 0; }

int32_t awb_face_set_enable(awb_core_data*, int32_t enables[3]) {
    // The array is overwritten in place: a request of 1, 0, 1 comes back as 0, 0, 0.
    if (enables != nullptr) enables[0] = enables[1] = enables[2] = 0;
    return 0;
}

int32_t face_awb_apply_prefer_color(awb_core_data*) { return 0; }

int32_t awb_face_assist_calc_p3(awb_core_data*, int32_t, awb_xy_point, const awb_xy_point*, int32_t, int32_t* pface_out,
                                int32_t* p3_out) {
    // Each output is tested separately, so a caller may pass null for the one it does not need.
    if (pface_out != nullptr) *pface_out = 0;
    if (p3_out != nullptr) *p3_out = 100;
    return 0;
}

int32_t awb_face_get_state(face_ast_data*) { return 0; }
int32_t predict_face_pref_process(awb_core_data*) { return 0; }
int32_t awb_face_set_aifa_enable(int32_t, const int32_t*) { return 0; }
int32_t awb_face_set_aifa_info(int32_t, const void*) { return 0; }

int32_t awb_pdamp_set_input(awb_core_data*) { return 0; }
int32_t awb_pdamp_process(awb_core_data*) { return 0; }

int32_t awb_sa_set_input(awb_core_data*) { return 0; }
int32_t awb_sa_get_scene_prob(awb_core_data*) { return 0; }

int32_t awb_moonast_set_input(int32_t) { return 0; }
int32_t awb_moonast_set_enable(int32_t, int32_t) { return 0; }
// Unlike moonast_get_config, which clears 112 bytes, this leaves the buffer as the caller filled
// it.
int32_t awb_moonast_get_config(int32_t, void*) { return 0; }
int32_t awb_moonast_count_invalid_blocks(int32_t) { return 0; }
int32_t awb_moonast_reset_frame_sum(int32_t) { return 0; }

int32_t awb_moonast_get_block_weight(int32_t, int32_t, int32_t, const moonast_block*, void*, int32_t*, int32_t*,
                                     int32_t*, int32_t*, int32_t*, int64_t*, int32_t*) {
    return 0;
}

// All four gain triples keep the caller's values.
int32_t awb_moonast_predict_gain(int32_t, awb_gain_triple*, awb_gain_triple*, awb_gain_triple*, awb_gain_triple*) {
    return 0;
}

int32_t awb_moonast_calc_light_prob(awb_core_data*, int32_t prob[AWB_LIGHT_COUNT]) {
    // Gives the same answer as moonast_calc_light_prob without calling it; prob must not be null.
    for (int i = 0; i < AWB_LIGHT_COUNT; ++i) prob[i] = 100;
    return 0;
}

int32_t awb_pwb_set_input(awb_core_data*) { return 0; }
