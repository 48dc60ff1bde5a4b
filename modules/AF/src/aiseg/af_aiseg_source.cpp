// The AI segmentation's map source of a frame: from the AI record (item 5) or from the map item
// (item 3) with the frame's words, its format chosen by the map's size.
#include "af_aiseg_parts.h"
#include "af_log.h"

namespace {

// Item 5's scene labels name these classes; its portrait labels and item 3's labels are the
// classes themselves.
const uint8_t kInfoSceneTable[10] = {0, 16, 12, 7, 1, 3, 4, 10, 6, 21};
const uint8_t kIdentityTable[kAisegSceneClasses] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

struct Format {
    int32_t id, size, width, height;
};
// A map may come with one byte more than its planes.
const Format kItem3Formats[] = {
    {1, 32768, 128, 128}, {2, 21600, 120, 90}, {3, 24576, 128, 96}, {5, 98304, 256, 192}};
constexpr Format kInfoFormat = {4, 24576, 128, 96};

bool size_fits(const Format& f, int32_t size) { return size == f.size || size == f.size + 1; }

void set_format(af_AisegSource& s, const Format& f) {
    s.format = f.id;
    s.width = f.width;
    s.height = f.height;
}

}  // namespace

int32_t aiseg_item3_format(int32_t size, int32_t* width, int32_t* height) {
    for (const Format& f : kItem3Formats) {
        if (!size_fits(f, size)) continue;
        *width = f.width;
        *height = f.height;
        return f.id;
    }
    *width = 0;
    *height = 0;
    return 0;
}

void AISEG_BuildSource(af_AISEG_Data* data, const af_AISEG_Input* in) {
    af_AisegSource& s = data->source;
    const int32_t last_sequence = s.sequence;
    s.format = 0;
    s.width = s.height = 0;
    s.scene_data = s.portrait_data = nullptr;
    if (const af_AisegInfo* info = in->info) {
        s.device = 0;
        s.orientation = 0;
        s.sequence = info->sequence;
        s.size = info->map_size;
        s.scene_version = info->scene_version;
        s.portrait_version = info->portrait_version;
        s.crop = info->crop;
        s.scene_class_count = 10;
        s.scene_table = kInfoSceneTable;
        s.portrait_class_count = kAisegPortraitClasses;
        s.portrait_table = kIdentityTable;
        s.scene_data = info->scene_map;
        s.portrait_data = info->portrait_map;
        s.update = info->valid != 0 && s.sequence != last_sequence ? 1 : 0;
        const int64_t cells = static_cast<int64_t>(info->map_width) * info->map_height;
        if (size_fits(kInfoFormat, s.size) && cells == kInfoFormat.width * kInfoFormat.height) {
            set_format(s, kInfoFormat);
        }
    } else {
        const af_HandleInput* f = in->frame;
        s.device = f ? f->ai_words[0] : 0;
        s.sequence = f ? f->ai_words[1] : 0;
        s.orientation = f ? f->ai_words[2] : 0;
        // The map item's own size: the frame's size word names it, the item holds it.
        s.size = in->map ? in->map_size : 0;
        s.scene_version = s.portrait_version = -1;
        s.crop = af_Rect{0, 0, f ? f->sensor_width : 0, f ? f->sensor_height : 0};
        s.scene_class_count = kAisegSceneClasses;
        s.scene_table = kIdentityTable;
        s.portrait_class_count = -1;
        s.portrait_table = nullptr;
        s.scene_data = static_cast<const uint8_t*>(in->map);
        s.update = s.sequence != last_sequence ? 1 : 0;
        s.format = aiseg_item3_format(s.size, &s.width, &s.height);
    }
    AF_LOG("AI SCENE %s Dev %d, stt num %d, ori %d ", "updateInputSource", s.device, s.sequence, s.orientation);
    AF_LOG("SA ver %d, Person ver %d, platform %d buf_addr %p buf_size %d ,(%d x %d) update %d\n", s.scene_version,
           s.portrait_version, s.format, static_cast<const void*>(s.scene_data), s.size, s.width, s.height, s.update);
    // The tuning tool's switch: bit 3 turns the module on where the tuning has it off, and off
    // where it is on.
    if ((data->head.debug_word & 8) != 0 && in->coefs) data->param.enable = in->coefs->ai_enable == 0 ? 1 : 0;
}
