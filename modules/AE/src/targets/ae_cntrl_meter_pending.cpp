// Interim providers for the control-point meter until the face target and the scene
// probabilities provide them: no face weighting (face probability 0), the face target leaves the
// target as it is, and the colour detection leaves the saturations as they are (0 on v7_s).
#include "ae_cntrl_meter_v7_s.h"

void get_face_weighting_v7_s(ae_algo_data*) {}

int32_t cntrl_face_total_prob(const ae_algo_data*) { return 0; }

int32_t check_face_target_v7_s(ae_algo_data*, int32_t, int32_t normal, int32_t* face_target) {
    *face_target = normal;
    return 1;
}

void cal_color_probs(ae_algo_data*) {}
