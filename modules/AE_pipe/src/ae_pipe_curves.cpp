/*
 * Fills the pipe information for one frame from the instance's area for the platform. An update
 * first stamps the frame's numbers, then looks at the area's customer switch; while that is 0, the
 * tone fields and cust keep whatever the record already held. On v7_0 the tone result is the
 * customer curve, while v7_s chooses by curve_mode between that curve and the anchor computation.
 * The curve is built in the area first and then copied to the host's record, so both hold the same
 * 17 values.
 */
#include "ae_pipe_curves.h"

#include "ae_log.h"
#include "ae_pipe_anchor.h"
#include "ae_pipe_arith.h"
#include "ae_pipe_data.h"
#include "ae_pipe_tables.h"

namespace {

// A customer point as a table index.
uint32_t level(int32_t point) {
    // The upper check compares signed values, so without this test a negative point would pass it
    // and become a huge index.
    if (point < 0) return 0;
    return point > static_cast<int32_t>(AE_PIPE_LEVEL_MAX) ? AE_PIPE_LEVEL_MAX : static_cast<uint32_t>(point);
}

void stamp(ae_pipe_info* info, const ae_pipe_data* instance) {
    info->req = instance->request;
    info->mag = instance->magic;
}

// The curve of the area's points, kept in the area and given to the host.
void cust_curve(ae_pipe_info* info, ae_pipe_area& area) {
    pipe_cust_curve(area.cust_x, area.cust_y, area.cust_curve);
    for (int k = 0; k < AE_PIPE_CURVE_COUNT; ++k) info->cust_curve[k] = area.cust_curve[k];
}

}  // namespace

void pipe_cust_curve(const int32_t* x_points, const int32_t* y_points, int32_t* curve) {
    uint32_t x[AE_PIPE_CUST_POINTS];
    uint32_t y[AE_PIPE_CUST_POINTS];
    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) {
        // Both coordinates are converted before interpolation, so the segments are straight in the
        // log2 domain, not between linear levels.
        x[i] = ae_pipe_log2_lut[level(x_points[i])];
        y[i] = ae_pipe_log2_lut[level(y_points[i])];
    }
    // The two ends are fixed and the loop skips them, so customer points cannot move them.
    curve[0] = 0;
    curve[AE_PIPE_CURVE_COUNT - 1] = static_cast<int32_t>(AE_PIPE_LEVEL_MAX);
    for (int k = 1; k < AE_PIPE_CURVE_COUNT - 1; ++k) {
        const uint32_t e = ae_pipe_curve_axis[k];
        // The segment that ends at the first point at or beyond e, on the points with the origin
        // before them and full scale after them. The points need not increase: the first such
        // segment always starts below e.
        uint32_t xa = 0;
        uint32_t ya = 0;
        int i = 0;
        // The strict comparison stops at a point equal to e, which then gives its y exactly; among
        // points sharing that x, the first wins.
        while (i < AE_PIPE_CUST_POINTS && e > x[i]) {
            xa = x[i];
            ya = y[i];
            ++i;
        }
        const uint32_t xb = i < AE_PIPE_CUST_POINTS ? x[i] : AE_PIPE_LEVEL_MAX;
        const uint32_t yb = i < AE_PIPE_CUST_POINTS ? y[i] : AE_PIPE_LEVEL_MAX;
        // For e = 256 between converted points (100, 200) and (300, 500), this gives (200 * 44 +
        // 500 * 156) / 200 = 434.
        curve[k] = static_cast<int32_t>(pipe_segment(xa, ya, xb, yb, e));
    }
}

void update_pipe_info_v7_0(ae_pipe_info* info, ae_pipe_data* instance) {
    ae_pipe_area& area = instance->area_v7_0;
    const int32_t id = instance->instance_id;
    stamp(info, instance);
    if (area.cust_enable != 0) {
        // Passes on the switch's own value, which need not be 1.
        info->cust = area.cust_enable;
        cust_curve(info, area);
        const int32_t* c = area.cust_curve;
        AE_LOG_IF(AE_PIPE_LOG,
                  "[update_pipe_info_v7_0][%d] update cust curve, en:%d, "
                  "curve:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n",
                  id, info->cust, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12],
                  c[13], c[14], c[15], c[16]);
    }
    AE_LOG_IF(AE_PIPE_LOG, "[update_pipe_info_v7_0][%d] update pipe, plat:%d, ver:%d, req:%d, mag:%d\n", id,
              info->plat, info->ver, info->req, info->mag);
}

void update_pipe_info_v7_s(ae_pipe_info* info, ae_pipe_data* instance) {
    ae_pipe_area& area = instance->area_v7_s;
    const int32_t id = instance->instance_id;
    stamp(info, instance);
    if (area.cust_enable != 0) {
        info->cust = area.cust_enable;
        if (area.curve_mode == 0) {
            cust_curve(info, area);
            const int32_t* c = area.cust_curve;
            AE_LOG_IF(AE_PIPE_LOG,
                      "[update_pipe_info_v7_s][%d] update cust curve, cust_en:%d, ctrl_en:%d, "
                      "curve:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n",
                      id, info->cust, 0, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                      c[12], c[13], c[14], c[15], c[16]);
            // Tells the two results apart: 0 goes with cust_curve, 1 with the anchors and ae_ltm.
            // The other mode's fields are not reset.
            info->ctrl_enable = 0;
        } else {
            // Must precede the log below, which reads the anchors this call writes into info.
            pipe_anchor_mode(info, &area);
            info->ctrl_enable = 1;
            AE_LOG_IF(AE_PIPE_LOG,
                      "[update_pipe_info_v7_s][%d] update cust target, cust_en:%d, ctrl_en:%d, "
                      "anchor_tone:%d/%d/%d, anchor_th:%d/%d/%d \n",
                      id, info->cust, 1, info->anchor_tone[0], info->anchor_tone[1], info->anchor_tone[2],
                      info->anchor_th[0], info->anchor_th[1], info->anchor_th[2]);
        }
    }
    AE_LOG_IF(AE_PIPE_LOG, "[update_pipe_info_v7_s][%d] update pipe, plat:%d, ver:%d, req:%d, mag:%d\n", id,
              info->plat, info->ver, info->req, info->mag);
}
