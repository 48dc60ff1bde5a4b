// The AI segmentation's questions on a published frame record: which cells of a rectangle hold a
// class (the ROI map), how much of each class lies in a rectangle (ROI objects) or in the view
// (scene objects), and the sky's weight on them.
#include <string.h>

#include "af_aiseg_parts.h"
#include "af_log.h"

namespace {

const int32_t kLoggedClasses[5] = {0, 1, 2, kAisegClassPerson, kAisegClassSky};

// a / b rounded half up, b > 0.
int64_t round_div(int64_t a, int64_t b) { return (a + b / 2) / b; }

// Pixels per cell along an axis of the crop: at least 1; fewer than 2 cells count as 1.
int64_t cell_size(int32_t crop_size, int32_t cells) {
    const int64_t v = round_div(crop_size, cells < 2 ? 1 : cells);
    return v < 1 ? 1 : v;
}

// The rectangle's end along an axis: the crop's absolute end or the crop-relative end of the
// rectangle, whichever is less (the two agree for a crop at 0).
int64_t span_end(int32_t pos, int32_t size, int32_t crop_pos, int32_t crop_size) {
    const int64_t e = static_cast<int64_t>(pos) + size - crop_pos;
    const int64_t crop_end = static_cast<int64_t>(crop_pos) + crop_size;
    return crop_end < e ? crop_end : e;
}

int64_t first_cell(int32_t pos, int32_t crop_pos, int64_t cs, int32_t cells) {
    const int64_t a = round_div(static_cast<int64_t>(pos) - crop_pos, cs);
    return a > cells - 1 ? cells - 1 : a;
}

// The ROI map's cells along one axis, both ends inclusive: the last may be the map's size.
void roi_map_span(int32_t pos, int32_t size, int32_t crop_pos, int32_t crop_size, int32_t cells, int64_t* first,
                  int64_t* last) {
    const int64_t cs = cell_size(crop_size, cells);
    const int64_t a = first_cell(pos, crop_pos, cs, cells);
    const int64_t e = span_end(pos, size, crop_pos, crop_size);
    int64_t b = round_div(e - 1 > 0 ? e - 1 : 0, cs);
    if (b <= a) b = a + 1;
    if (b > cells) b = cells;
    *first = a;
    *last = b;
}

// The ROI objects' cells along one axis: from `first` up to, not including, `end`.
void roi_obj_span(int32_t pos, int32_t size, int32_t crop_pos, int32_t crop_size, int32_t cells, int64_t* first,
                  int64_t* end) {
    const int64_t cs = cell_size(crop_size, cells);
    const int64_t a = first_cell(pos, crop_pos, cs, cells);
    int64_t b = round_div(span_end(pos, size, crop_pos, crop_size), cs);
    if (b < a + 1) b = a + 1;
    if (b > cells) b = cells;
    *first = a;
    *end = b;
}

bool crop_usable(const af_Rect& crop) { return crop.x >= 0 && crop.y >= 0 && crop.w > 0 && crop.h > 0; }

// Entries from per-class counts and probability sums over `cells` cells.
void fill_objects(const int32_t count[22], const int32_t sum[22], int64_t cells, AISEG_ObjInfo out[22]) {
    if (cells < 1) cells = 1;
    for (int32_t k = 0; k < kAisegSceneClasses; ++k) {
        out[k].valid = 1;
        out[k].cls = k;
        out[k].prob = (sum[k] / (count[k] > 1 ? count[k] : 1)) & 0xFF;
        out[k].area = static_cast<int32_t>(static_cast<int64_t>(count[k]) * 100 / cells) & 0xFF;
    }
}

void log_labels(const AISEG_ObjInfo out[22], const int32_t count[22]) {
    for (int32_t k : kLoggedClasses) {
        af_log_print("label = %d, %d, %d, %d, ", out[k].cls, out[k].area, out[k].prob, count[k]);
    }
}

void mark_invalid(AISEG_ObjInfo out[22]) {
    for (int32_t k = 0; k < kAisegSceneClasses; ++k) out[k].valid = 0;
}

}  // namespace

void aiseg_weigh_sky(const af_AISEG_FrameRecord* frame, AISEG_ObjInfo out[22]) {
    AISEG_ObjInfo& sky = out[kAisegClassSky];
    sky.prob = static_cast<int32_t>(static_cast<int64_t>(sky.prob) * frame->sky_weight / 100);
    AF_LOGV("Post-processing AI Sky ProbWeight lv %d  weight %d prob %d ", frame->lv, frame->sky_weight, sky.prob);
}

void AISEG_CalRoiObj(const af_AISEG_FrameRecord* fr, const af_Rect* rect, AISEG_ObjInfo out[22], bool logging) {
    if (fr->format == 0 || !fr->has_scene_data || fr->invalid || rect->x < fr->crop.x || rect->y < fr->crop.y ||
        !crop_usable(fr->crop)) {
        out[0].cls = kAisegNoObject;
        return;
    }
    if (!fr->update || !fr->scene_made || fr->width < 1 || fr->height < 1) {
        mark_invalid(out);
        return;
    }
    int64_t x0, x1, y0, y1;
    roi_obj_span(rect->x, rect->w, fr->crop.x, fr->crop.w, fr->width, &x0, &x1);
    roi_obj_span(rect->y, rect->h, fr->crop.y, fr->crop.h, fr->height, &y0, &y1);
    int32_t count[22] = {}, sum[22] = {};
    for (int64_t r = y0; r < y1; ++r) {
        for (int64_t c = x0; c < x1; ++c) {
            const af_AISEG_Cell& cell = fr->scene.cells[r][c];
            const int32_t cls = cell.cls < kAisegSceneClasses ? cell.cls : 0;
            count[cls] += 1;
            sum[cls] += cell.prob;
        }
    }
    fill_objects(count, sum, (y1 - y0) * (x1 - x0), out);
    if (logging) {
        AF_LOG("[AI SCENE] cal ROI Obj TG(xywh): %d %d %d %d ", rect->x, rect->y, rect->w, rect->h);
        AF_LOG("Map(xwyh): %d %d %d %d\n", static_cast<int32_t>(x0), static_cast<int32_t>(x1),
               static_cast<int32_t>(y0), static_cast<int32_t>(y1));
    }
    if (g_af_log.level > (logging ? 0 : 1)) {
        if (logging) af_log_print("AI SCENE Info label/Area/Probility/Counts:");
        log_labels(out, count);
    }
    aiseg_weigh_sky(fr, out);
}

void AISEG_CalSceneObj(af_AISEG_Data* data, AISEG_ObjInfo out[22]) {
    const af_AISEG_FrameRecord& fr = data->frame;
    if (fr.format == 0 || !fr.has_scene_data || fr.invalid) {
        out[0].cls = kAisegNoObject;
        return;
    }
    if (!fr.update || !fr.scene_made) {
        mark_invalid(out);
        return;
    }
    int32_t count[22], sum[22];
    for (int32_t k = 0; k < kAisegSceneClasses; ++k) {
        count[k] = data->scene_stats[k].count;
        sum[k] = data->scene_stats[k].sum;
    }
    fill_objects(count, sum, fr.map_size > 3 ? fr.map_size / 2 : 1, out);
    AF_LOGV("[AI SCENE] cal Scene Obj \n");
    if (g_af_log.level > 0) {
        af_log_print("AI SCENE Info label/Area/Probility/Counts:");
        log_labels(out, count);
    }
    aiseg_weigh_sky(&fr, out);
}

int32_t AISEG_QueryObjectRoi(const af_AISEG_FrameRecord* frame, const af_Rect* rect, AISEG_ObjInfo out[22]) {
    if (!frame || !rect || !out) return 3;
    AISEG_CalRoiObj(frame, rect, out, false);
    return 0;
}

int32_t AISEG_QueryRoiMap(const af_AISEG_FrameRecord* fr, const af_AISEG_RoiQuery* q, int32_t* width,
                          int32_t* height, uint8_t* map) {
    if (!fr || !q || !width || !height || !map) {
        AF_LOG("input/output buffer is null buf\n");
        return 3;
    }
    const bool person = q->cls == kAisegClassPerson;
    const bool use_portrait = person && fr->portrait_made;
    // A rectangle starting before the crop would give cells before the map's first; no map then.
    if (fr->format == 0 || !fr->has_scene_data || fr->invalid || fr->enable == 0 || q->rect.w <= 0 ||
        q->rect.h <= 0 || !crop_usable(fr->crop) || (!person && !fr->scene_made) || fr->width < 1 ||
        fr->height < 1 || q->rect.x < fr->crop.x || q->rect.y < fr->crop.y) {
        *width = 0;
        *height = 0;
        return 5;
    }
    if (!fr->update) return 0;
    int64_t x0, x1, y0, y1;
    roi_map_span(q->rect.x, q->rect.w, fr->crop.x, fr->crop.w, fr->width, &x0, &x1);
    roi_map_span(q->rect.y, q->rect.h, fr->crop.y, fr->crop.h, fr->height, &y0, &y1);
    const af_AISEG_ClassMap& cells = use_portrait ? fr->portrait : fr->scene;
    int32_t num = 0;
    for (int64_t r = y0; r <= y1; ++r) {
        for (int64_t c = x0; c <= x1; ++c) {
            // The last row and column may lie one beyond the map: they hold no cell of this frame.
            bool hit = false;
            if (r < fr->height && c < fr->width) {
                const af_AISEG_Cell& cell = cells.cells[r][c];
                const bool cls_ok = use_portrait ? cell.cls != 0 : cell.cls == q->cls;
                hit = cls_ok && cell.prob > q->threshold_pct;
            }
            map[(r - y0) * kAisegMapCols + (c - x0)] = hit ? 1 : 0;
            num += hit ? 1 : 0;
        }
    }
    *width = static_cast<int32_t>(x1 - x0 + 1);
    *height = static_cast<int32_t>(y1 - y0 + 1);
    if (g_af_log.level > 0) {
        af_log_print("[AI %s] cal ROI MAP TG(xywh): %d %d %d %d ", person ? "PORTRAIT" : "SCENE", q->rect.x, q->rect.y,
                     q->rect.w, q->rect.h);
        af_log_print("Map(xwyh): %d %d %d %d curr type %d thr %d num %d width %d, height %d\n",
                     static_cast<int32_t>(x0), static_cast<int32_t>(x1), static_cast<int32_t>(y0),
                     static_cast<int32_t>(y1), q->cls, q->threshold_pct, num, *width, *height);
    }
    return 0;
}
