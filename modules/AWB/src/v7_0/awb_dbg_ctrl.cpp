// The items of awb_algo_dbg_ctrl for debug tools: images of the per-block maps, the AI-map
// debug area, the XrYr points of the estimate and the face debug information. They read the core
// context and change nothing in it.
#include <cstring>

#include "assists/aimap/aimap.h"
#include "assists/face/face.h"
#include "assists/sunsky/sunsky.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "v7_0/awb_dbg_ctrl.h"

namespace {

// The number the face debug control's lines carry.
constexpr int32_t kFaceDebugControl = 17;

constexpr int32_t kImageHdrMap = 1;
constexpr int32_t kImageSaClass = 0x101;
constexpr int32_t kImageSaValue = 0x102;
constexpr int32_t kImageClass2 = 0x201;
constexpr int32_t kImageClass2Value = 0x202;

constexpr int32_t kFormatRaw = 0;
constexpr int32_t kFormatPalette = 3;
constexpr int32_t kFormats = 6;
// Minimum bytes per block of the value images by format.
constexpr int32_t kValueBytesPerBlock[kFormats] = {1, 2, 3, 3, 6, 12};

// The class palette; image 0x101 uses entry = class, image 0x201 entry = 22 + class.
constexpr int32_t kPaletteEntries = 32;
constexpr int32_t kClass2PaletteBase = 22;
constexpr uint8_t kPalette[kPaletteEntries][3] = {
    {0, 0, 0},       {180, 120, 120}, {0, 102, 125},  {60, 60, 60},     {120, 120, 70}, {80, 50, 50},
    {137, 47, 80},   {4, 250, 7},     {0, 102, 200},  {255, 6, 82},     {61, 230, 250}, {224, 255, 8},
    {150, 5, 61},    {160, 150, 20},  {0, 194, 255},  {180, 180, 180},  {6, 230, 230},  {255, 204, 0},
    {255, 41, 10},   {255, 184, 6},   {255, 7, 71},   {60, 196, 160},   {0, 0, 0},      {150, 5, 61},
    {0, 51, 0},      {204, 204, 0},   {51, 51, 255},  {0, 0, 0},        {0, 0, 0},      {184, 30, 133},
    {235, 81, 184},  {206, 191, 18},
};


// Where one image's blocks come from: a grid of `width` x `height` blocks read from rows of
// `pitch` records of `stride` bytes, of which `rows` exist; a block's value is the byte at
// `offset` (the low byte of a little-endian word).
struct Source {
    const uint8_t* base;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t rows;
    int32_t stride;
    int32_t offset;
    int32_t palette_base;  // -1: the image has no palette format
};

// The source of an image id, or AWB_E_NOT_SUPPORTED for an unknown id or a source that is off.
int32_t source_of(awb_core_data* core, int32_t id, Source* s) {
    const awb_pb_config& pb = core->sensor_setup.pb;
    switch (id) {
        case kImageHdrMap: {
            const awb_hdr_block_map& map = core->estimate.hdr_map;
            *s = {&map.elem[0][0][0], map.width,        map.height, AWB_HDR_MAP_COLS, AWB_HDR_MAP_ROWS,
                  AWB_HDR_MAP_ELEM,   0,                -1};
            return AWB_OK;
        }
        case kImageSaClass:
        case kImageSaValue: {
            if (sa_is_enabled(&core->sub.sunast) == 0) return AWB_E_NOT_SUPPORTED;
            const sunast_data& sa = core->sub.sunast;
            *s = {reinterpret_cast<const uint8_t*>(&sa.block[0][0]), pb.pb_width, pb.pb_height,
                  SUNAST_BLOCK_COLS, SUNAST_BLOCK_ROWS, static_cast<int32_t>(sizeof(sunast_block)),
                  id == kImageSaClass ? 0 : 4, id == kImageSaClass ? 0 : -1};
            return AWB_OK;
        }
        case kImageClass2:
        case kImageClass2Value: {
            const awb_class2_state& c2 = core->estimate.class2;
            if (c2.enable[0] == 0 || c2.enable[1] == 0 || c2.list == nullptr || c2.list->records == nullptr) {
                return AWB_E_NOT_SUPPORTED;
            }
            *s = {c2.list->records, pb.pb_width, pb.pb_height, c2.list->pitch, c2.list->rows, AWB_CLASS2_RECORD,
                  id == kImageClass2 ? 0 : 4, id == kImageClass2 ? kClass2PaletteBase : -1};
            return AWB_OK;
        }
        default:
            return AWB_E_NOT_SUPPORTED;
    }
}

// Bytes per block the format asks of the image, or 0 for a format the image does not take.
int32_t bytes_per_block(int32_t id, int32_t format, const Source& s) {
    if (id == kImageSaValue || id == kImageClass2Value) {
        return format >= 0 && format < kFormats ? kValueBytesPerBlock[format] : 0;
    }
    if (format == kFormatRaw) return 1;
    if (format == kFormatPalette && s.palette_base >= 0) return 3;
    return 0;
}

// One descriptor: AWB_OK with the image written, else the code of its failure.
int32_t serve_image(awb_core_data* core, const awb_dbg_image_t& d) {
    Source s;
    if (source_of(core, d.id, &s) != AWB_OK) return AWB_E_NOT_SUPPORTED;
    const int32_t per_block = bytes_per_block(d.id, d.format, s);
    if (d.buffer == nullptr || d.size <= 0 || per_block == 0 || d.width <= 0 || d.height <= 0) {
        return AWB_E_BAD_ARGUMENT;
    }
    // In 64 bits: a host's width and height may multiply past the int32 range.
    const int64_t blocks = static_cast<int64_t>(d.width) * d.height;
    // The count is held against the blocks the buffer has room for: times the bytes a block
    // takes, 2^62 blocks would pass 64 bits.
    if (blocks > d.size / per_block) return AWB_E_BAD_ARGUMENT;
    if (d.width != s.width || d.height != s.height) return AWB_E_BAD_ARGUMENT;
    // A grid wider than the source's rows or taller than its store would be read past it.
    if (s.width > s.pitch || s.height > s.rows) return AWB_E_BAD_ARGUMENT;

    const bool palette = d.format == kFormatPalette && s.palette_base >= 0;
    auto* out = static_cast<uint8_t*>(d.buffer);
    for (int32_t y = 0; y < d.height; ++y) {
        for (int32_t x = 0; x < d.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * s.pitch + x) * s.stride + s.offset;
            const uint8_t value = s.base[at];
            if (!palette) {
                *out++ = value;
                continue;
            }
            int32_t cls = 0;
            std::memcpy(&cls, s.base + at, sizeof(cls));
            const int32_t entry = s.palette_base + cls;
            // A class beyond the palette shows black.
            const uint8_t* rgb = kPalette[entry >= 0 && entry < kPaletteEntries ? entry : 0];
            std::memcpy(out, rgb, 3);
            out += 3;
        }
    }
    return AWB_OK;
}

int32_t get_image(awb_core_data* core, const void* in, uint32_t in_size, uint32_t out_size) {
    awb_dbg_image_list_t list = {};
    if (in != nullptr && in_size == sizeof(list)) std::memcpy(&list, in, sizeof(list));
    if (in == nullptr || in_size != sizeof(list) || (list.count > 0 && list.images == nullptr)) {
        core->log(core->log_enable, "[%d][AWB_ALGO_DBG_CTRL_GET_IMAGE] output size incorrect %d\n", core->log_sensor,
                  static_cast<int32_t>(out_size));
        return AWB_E_BAD_ARGUMENT;
    }
    int32_t result = AWB_OK;
    for (int32_t i = 0; i < list.count; ++i) {
        awb_dbg_image_t d;
        std::memcpy(&d, &list.images[i], sizeof(d));
        const int32_t code = serve_image(core, d);
        if (code == AWB_OK) continue;
        if (code == AWB_E_NOT_SUPPORTED) {
            core->err_log("[%d][AWB_ALGO_CTRL_GET_DBG_IMG] Unsupport mode! err_code(0x%X)\n", core->log_sensor,
                          static_cast<unsigned>(code));
        } else {
            core->err_log("[%d][AWB_ALGO_CTRL_GET_DBG_IMG] get image fail! err_code(0x%X)\n", core->log_sensor,
                          static_cast<unsigned>(code));
        }
        result = code;
    }
    return result;
}

int32_t get_ma_dbg(awb_core_data* core, void* out, uint32_t out_size) {
    if (out == nullptr || out_size != sizeof(void*)) {
        core->log(core->log_enable, "[%d][AWB_ALGO_DBG_CTRL_GET_MA_DBG] onput size incorrect\n", core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    const moonast_dbg_image* image = &core->sub.moonast.dbg_image;
    std::memcpy(out, &image, sizeof(image));
    return AWB_OK;
}

int32_t get_avg_xryr_point(awb_core_data* core, void* out, uint32_t out_size) {
    if (out == nullptr || out_size != sizeof(awb_xryr_point_t)) {
        core->log(core->log_enable, "[%d][AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT] output size incorrect\n",
                  core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    const awb_estimate_points& p = core->estimate.points;
    awb_xryr_point_t r = {};
    std::memcpy(r.points, p.block, sizeof(r.points));
    awb_gain_triple target;
    awb_gain_multiply(&target, core->sub.core.target.target, core->post_gain[0]);
    const awb_nvram_layout& nv = core->sub.tuning.nvram;
    awb_gain_normalize_to_min(&target, awb_chip_norm_of(nv.chip).min, awb_chip_norm_of(nv.chip).max);
    awb_gain_to_xy(&r.target[0], &r.target[1], target.r, target.g, target.b, core->stat.conf.rotation[0],
                   core->stat.conf.rotation[1]);
    r.pair_a[0] = p.pair_a.x;
    r.pair_a[1] = p.pair_a.y;
    std::memcpy(r.values, p.values, sizeof(r.values));
    r.pair_b[0] = p.pair_b.x;
    r.pair_b[1] = p.pair_b.y;
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t light = p.light_index[k];
        // -1 names no light; an index beyond the lights reads as none too.
        if (light < 0 || light >= AWB_LIGHT_COUNT) continue;
        r.light[k][0] = core->sub.core.light.xy[light].x;
        r.light[k][1] = core->sub.core.light.xy[light].y;
    }
    std::memcpy(out, &r, sizeof(r));
    return AWB_OK;
}

// The host may ask for the face debug points' leading part, not for more than the record: bytes
// its buffer holds that the face sub-module does not name keep the host's values. The refusal's
// line is the one the face sub-module's control has always written.
int32_t get_face_dbg(awb_core_data* core, void* out, uint32_t out_size) {
    if (out == nullptr) return AWB_OK;
    if (out_size > sizeof(face_dbg_points)) {
        const int32_t size = out_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(out_size);
        core->err_log("[%d]Ctrl(%d) - nullptr or size mismatch (%d, %d)\n", core->sensor, kFaceDebugControl, size,
                      FACE_DBG_POINT_BYTES);
        return AWB_E_BAD_ARGUMENT;
    }
    face_dbg_points points = {};
    std::memcpy(&points, out, out_size);
    if (face_get_debug_points(&core->sub.face, points) != 0) return AWB_E_BAD_ARGUMENT;
    std::memcpy(out, &points, out_size);
    return AWB_OK;
}

}  // namespace

int32_t awb_dbg_ctrl_v7_0(int32_t sensor, uint32_t item, void* in, uint32_t in_size, void* out, uint32_t out_size) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return AWB_E_BAD_SENSOR;
    core->log(core->log_enable, "[%d][%s] Ctrl(%d), in_sz(%d), out_sz(%d)\n", core->log_sensor, "awb_algo_dbg_ctrl",
              static_cast<int32_t>(item), static_cast<int32_t>(in_size), static_cast<int32_t>(out_size));
    switch (item) {
        case AWB_ALGO_DBG_CTRL_GET_IMAGE:
            return get_image(core, in, in_size, out_size);
        case AWB_ALGO_DBG_CTRL_GET_MA_DBG:
            return get_ma_dbg(core, out, out_size);
        case AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT:
            return get_avg_xryr_point(core, out, out_size);
        case AWB_ALGO_DBG_CTRL_GET_FACE_DBG:
            return get_face_dbg(core, out, out_size);
        default:
            core->log(core->log_enable, "[%d]Not supported debug-ctrl enum (%d)\n", core->log_sensor,
                      static_cast<int32_t>(item));
            return AWB_E_BAD_ARGUMENT;
    }
}
