// Interim body of the v6_s face luminance frame step (ae_face_y_v6_s.h): leaves the face state
// as it is.
#include "ae_face_y_v6_s.h"

int32_t cal_fd_y_v6_s(ae_algo_data*) { return 0; }
