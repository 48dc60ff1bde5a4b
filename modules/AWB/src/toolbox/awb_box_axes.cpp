// The per-axis box tables of awb_box_axes: the box search of a point as two lookups and an AND.
//
// Why the lookups give the search's class to the bit: a point lies in box n when its x lies in
// [x lower, x upper) and its y in [y lower, y upper), the two tests apart, so bit n of both axis
// masks is set exactly for the boxes that hold it, and the lowest set bit is the first of boxes
// 0..6, else box 7. The log values are 0..2048, so E = LB - LR lies in [-2048, 2048] and
// F = LR + LB - 2 LG in [-4096, 4096]; x = (a E + b F) / 256 and y = (a F - b E) / 256 (toward
// zero) then lie within (|a| 2048 + |b| 4096) / 256 and (|a| 4096 + |b| 2048) / 256 of 0, and a
// table over that whole reach is indexed without a clamp. A rotation pair of length 256 reaches
// at most 4580 either way; a pair whose reach needs more than the table holds is left to the
// search box by box.
#include <algorithm>
#include <cstring>

#include "toolbox/awb_toolbox.h"

namespace {

constexpr int64_t kLogSpanE = 2048;
constexpr int64_t kLogSpanF = 4096;
constexpr int64_t kMaxReach = (AWB_BOX_AXIS_ENTRIES - 1) / 2;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// One axis over [-reach, reach]: bit n of the entry of v set when lower[n] <= v < upper[n].
void build_axis(uint8_t* mask, const int32_t lower[8], const int32_t upper[8], int64_t reach) {
    const int64_t count = 2 * reach + 1;
    std::memset(mask, 0, static_cast<size_t>(count));
    for (int32_t n = 0; n < 8; ++n) {
        const int64_t from = std::max<int64_t>(lower[n], -reach) + reach;
        const int64_t to = std::min<int64_t>(upper[n], reach + 1) + reach;
        for (int64_t k = from; k < to; ++k) mask[k] = static_cast<uint8_t>(mask[k] | (1u << n));
    }
}

}  // namespace

void awb_box_axes_build(awb_box_axes* axes, const awb_box_set* boxes, int32_t rot_a, int32_t rot_b) {
    if (axes->rot[0] == rot_a && axes->rot[1] == rot_b && std::memcmp(&axes->boxes, boxes, sizeof(*boxes)) == 0) {
        return;
    }
    axes->rot[0] = rot_a;
    axes->rot[1] = rot_b;
    axes->boxes = *boxes;
    axes->valid = 0;
    const int64_t a = abs64(rot_a);
    const int64_t b = abs64(rot_b);
    const int64_t reach[2] = {(a * kLogSpanE + b * kLogSpanF) / 256, (a * kLogSpanF + b * kLogSpanE) / 256};
    if (reach[0] > kMaxReach || reach[1] > kMaxReach) return;
    int32_t lower[2][8];
    int32_t upper[2][8];
    for (int32_t n = 0; n < 8; ++n) {
        lower[0][n] = boxes->box[n].x_lower;
        upper[0][n] = boxes->box[n].x_upper;
        lower[1][n] = boxes->box[n].y_lower;
        upper[1][n] = boxes->box[n].y_upper;
    }
    for (int32_t axis = 0; axis < 2; ++axis) {
        build_axis(axes->mask[axis], lower[axis], upper[axis], reach[axis]);
        axes->reach[axis] = static_cast<int32_t>(reach[axis]);
    }
    axes->valid = 1;
}
