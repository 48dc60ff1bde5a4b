// The AI segmentation's class maps: the source planes turned upright, each cell's label through
// the class table and the class's probability threshold, with per-class statistics.
#include <stdio.h>
#include <string.h>

#include "af_aiseg_parts.h"
#include "af_log.h"

namespace {

// Turns the source's probability and label planes into upright maps of class and probability, with
// a count and a probability sum for each class. AISEG_UpdateMaps runs once AISEG_BuildSource has
// filled data->source. With a new map it tries the portrait map first if there is a face, and
// makes the scene map only if no portrait map was made. Without a new map it counts frames until
// the last map is marked invalid. Both kinds go through AISEG_CalMap, which fills data->frame and
// the statistics, and sets the kind's result to 0.
constexpr int32_t kNoUpdateMax = 30;
// Cells beyond this count are not a map of any format.
constexpr int64_t kMaxSourceCells = 49152;
constexpr int32_t kRoiFace = 3;

const char* kind_name(int32_t portrait) { return portrait ? "PORTRAIT" : "SCENE"; }

// The source index of upright cell (r, c) of a w x h map turned by `orientation` degrees; source
// rows have the oriented width. An orientation the engine does not name is taken as upright.
int32_t source_index(int32_t orientation, int32_t r, int32_t c, int32_t w, int32_t h) {
    switch (orientation) {
        // For a 120 x 90 map, upright cell (0, 0) is read at index 89, the end of the first
        // 90-cell source row.
        case 90: return c * h + (h - 1 - r);
        case 180: return (h - 1 - r) * w + (w - 1 - c);
        case 270: return (w - 1 - c) * h + r;
        default: return r * w + c;
    }
}

void dump_map(const af_AISEG_ClassMap& map, int32_t w, int32_t h, int32_t portrait) {
    af_log_print("[AI %s] cal map out \n", kind_name(portrait));
    // A class takes four characters, or five with three digits, so kAisegMapCols cells and the
    // closing null fit.
    char row[kAisegMapCols * 5 + 2];
    for (int32_t r = 0; r < h; ++r) {
        size_t n = 0;
        for (int32_t c = 0; c < w; ++c) n += snprintf(row + n, sizeof row - n, " %02d,", map.cells[r][c].cls);
        af_log_print("%s\n", row);
    }
}

}  // namespace

int32_t AISEG_CalMap(af_AISEG_Data* data, int32_t portrait) {
    af_AisegSource& s = data->source;
    af_AISEG_FrameRecord& fr = data->frame;
    const uint8_t* planes = portrait ? s.portrait_data : s.scene_data;
    const int32_t class_count = portrait ? s.portrait_class_count : s.scene_class_count;
    AF_LOGV("[AI %s] cal map start update(%d),null(%d),Param(%d)\n", kind_name(portrait), s.update, planes ? 0 : 1,
            class_count);
    // Only formats 2, 3 and 4 hold class maps.
    if (s.format == 2) {
        s.width = 120;
        s.height = 90;
    } else if (s.format == 3 || s.format == 4) {
        s.width = 128;
        s.height = 96;
    } else {
        // Formats 1 and 5 get no size here and end at the next check.
        s.width = s.height = 0;
    }
    const int32_t w = s.width, h = s.height;
    // The class count must be positive because class_count - 1 is used as a table index below;
    // item 3 gives -1 for the portrait.
    if (!planes || w * h == 0 || class_count <= 0) return 0;
    // Only a map that passed the check above restarts the count towards invalid.
    if (s.update) {
        s.no_update_count = 0;
        s.invalid = 0;
    }
    const bool turned = s.orientation == 90 || s.orientation == 270;
    // These are the source's row length and row count: 90 and 120 for a 120 x 90 map turned by 90.
    // The finished map stays 120 x 90.
    s.oriented_w = turned ? h : w;
    s.oriented_h = turned ? w : h;
    af_AISEG_Stat* stats = portrait ? data->portrait_stats : data->scene_stats;
    const int32_t n_stats = portrait ? kAisegPortraitClasses : kAisegSceneClasses;
    memset(stats, 0, sizeof(af_AISEG_Stat) * n_stats);
    for (int32_t k = 0; k < n_stats; ++k) stats[k].cls = k;
    const uint8_t* table = portrait ? s.portrait_table : s.scene_table;
    const uint8_t* thr = portrait ? data->param.portrait_thr : data->param.scene_thr;
    af_AISEG_ClassMap& map = portrait ? fr.portrait : fr.scene;
    // The format's size holds both planes: labels follow the probabilities.
    const uint8_t* labels = planes + s.size / 2;
    // Halving the size drops the extra byte a map may have: 21601 / 2 is 10800, still 120 * 90
    // cells.
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const int32_t i = source_index(s.orientation, r, c, w, h);
            // Scales 0..255 to a percentage of 0..99: 128 gives 50 and 255 gives 99.
            const int32_t q = planes[i] * 100 / 256;
            // A label past the table is read as its last entry, which keeps the index inside the
            // table.
            const int32_t label = labels[i] < class_count ? labels[i] : class_count - 1;
            int32_t cls = table[label];
            if (cls >= n_stats) cls = 0;
            // The probability must exceed the threshold: with a threshold of 50, a cell at 50
            // falls to class 0. It keeps its q, so class 0's sum includes such cells.
            if (q <= thr[cls]) cls = 0;
            map.cells[r][c] = af_AISEG_Cell{static_cast<uint8_t>(cls), static_cast<uint8_t>(q)};
            stats[cls].count += 1;
            stats[cls].sum += q;
        }
    }
    fr.width = w;
    fr.height = h;
    (portrait ? s.portrait_result : s.scene_result) = 0;
    if ((data->head.debug_word & 1) != 0 && (data->head.frame_number & 3) == 0) dump_map(map, w, h, portrait);
    return 1;
}

void AISEG_UpdateMaps(af_AISEG_Data* data) {
    af_AisegSource& s = data->source;
    const int64_t cells = static_cast<int64_t>(s.width) * s.height;
    // Format 5 stops here, since 256 * 192 is exactly 49152. The last maps, the count and the
    // invalid flag then stay as they were.
    if (s.format == 0 || cells == 0 || cells >= kMaxSourceCells) return;
    if (data->param.enable == 0) {
        s.update = 0;
        // A full count makes the check below set invalid in this same call, without waiting for 30
        // frames.
        s.no_update_count = kNoUpdateMax;
    }
    if (s.update) {
        // Clears the earlier outcome first, so an older map is not reported as made if this one
        // fails.
        s.scene_result = s.portrait_result = 1;
        data->frame.width = data->frame.height = 0;
        const af_AISEG_Head& head = data->head;
        if (s.portrait_data && s.portrait_table && s.portrait_class_count > 0 &&
            (head.roi_type == kRoiFace || head.face_count != 0)) {
            if (AISEG_CalMap(data, 1)) {
                if (g_af_log.level > 0) {
                    af_log_print("[AI PORTRAIT] cal map done Ori %d size %d StatNum %d ", s.orientation, s.size,
                                 s.sequence);
                    const af_AISEG_Stat* st = data->portrait_stats;
                    AF_LOGV("Hat %d %d %d,", st[1].cls, st[1].count, st[1].sum);
                    AF_LOGV("Hair %d %d %d,", st[2].cls, st[2].count, st[2].sum);
                    AF_LOGV("Face %d %d %d,", st[3].cls, st[3].count, st[3].sum);
                    AF_LOGV("Body %d %d %d, ", st[6].cls, st[6].count, st[6].sum);
                    af_log_print("Class %d \n", s.portrait_version);
                }
                // scene_result stays 1 here, so the frame has a portrait map but no scene map.
                return;
            }
        }
        if (s.scene_data && s.scene_table && s.scene_class_count > 0 && AISEG_CalMap(data, 0)) {
            AF_LOG("[AI SCENE] cal scene map done Ori %d size %d StatNum %d Class %d \n", s.orientation, s.size,
                   s.sequence, s.scene_version);
        }
        return;
    }
    // The count is tested before it grows: the 30th frame in a row without a map sees 29, which is
    // above 28, and sets invalid.
    s.invalid = s.no_update_count > kNoUpdateMax - 2 ? 1 : s.invalid;
    if (s.no_update_count < kNoUpdateMax) s.no_update_count += 1;
    AF_LOGV("[AI SEG] cal map no update cnt:%d invalid:%d , ena %d\n", s.no_update_count, s.invalid,
            data->param.enable);
}
