// The face the host tests hand libcorvin: 400 x 400 at (1800, 1200) of a 4000 x 3000 frame,
// looking at the camera.
#pragma once

#include <stdint.h>
#include <string.h>

#include "af_hw_items.h"

namespace fdaf_test {

inline af_FaceDetectInfo host_face() {
    af_FaceDetectInfo f{};
    f.valid = 1;
    f.count = 1;
    const int32_t rect[4] = {1800, 1200, 400, 400};
    memcpy(f.rect, rect, sizeof rect);
    const int32_t lm[12] = {1900, 1333, 1920, 1338, 2080, 1333, 2100, 1338, 1933, 1500, 2066, 1500};
    memcpy(f.landmarks, lm, sizeof lm);
    f.cv = 80;
    return f;
}

}  // namespace fdaf_test
