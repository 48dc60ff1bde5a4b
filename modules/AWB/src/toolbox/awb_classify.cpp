// Light classes and the classification of XY points into the light boxes and regions.
#include "toolbox/awb_toolbox.h"
#include "toolbox/awb_wrap.h"

using namespace awb_wrap;

namespace {

// Light classes of t, wf, f, cwf, daylight and shade (light indices 1..6).
constexpr int32_t kLightClass[6] = {0, 1, 3, 3, 3, 2};
constexpr int32_t kOtherClass = 3;

// How far v lies outside [lower, upper]; the bounds count as inside.
int32_t outside_by(int32_t v, int32_t lower, int32_t upper) {
    if (v < lower) return wsub(lower, v);
    if (v > upper) return wsub(v, upper);
    return 0;
}

}  // namespace

int32_t awb_get_light_class(int32_t light) {
    return light >= 1 && light <= 6 ? kLightClass[light - 1] : kOtherClass;
}

void awb_classify_light_region(const awb_light_region_set* regions, awb_xy_point p, int32_t weights[8],
                               int32_t* count) {
    for (int32_t i = 0; i < 7; ++i) {
        if (p.x < regions->inner_x_upper[i] && p.x >= regions->inner_x_lower[i] && p.y < regions->inner_y_upper[i] &&
            p.y >= regions->inner_y_lower[i]) {
            weights[i + 1] = 1024;
            return;
        }
    }
    int32_t dist[7];
    int32_t sum = 0;
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t d = wadd(outside_by(p.x, regions->outer_x_lower[i], regions->outer_x_upper[i]),
                              outside_by(p.y, regions->outer_y_lower[i], regions->outer_y_upper[i]));
        dist[i] = d > regions->outer_dist_limit[i] ? 0 : d;
        sum = wadd(sum, dist[i]);
    }
    // Inversely proportional to the distance: a light twice as far gets half the weight.
    int32_t inverse[7];
    for (int32_t i = 0; i < 7; ++i) {
        inverse[i] = dist[i] == 0 ? 0 : awb_div_round(wmul(sum, 1000), dist[i]);
        *count = wadd(*count, inverse[i]);
    }
    if (*count == 0) return;
    for (int32_t i = 0; i < 7; ++i) weights[i + 1] = awb_div_round(wmul(inverse[i], 1024), *count);
}
