// The AI segmentation through its interface: formats by map size, the four orientations, the
// 30-frame invalid rule, the ROI-map and object queries on the published record, the tuning decode
// and the sky weight.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "af_aiseg.h"
#include "af_aiseg_parts.h"
#include "af_hw_items.h"

namespace {

// Map planes: probability then label, size / 2 bytes each.
struct Planes {
    std::vector<uint8_t> bytes;
    explicit Planes(int32_t size) : bytes(size > 0 ? size : 0, 0) {}
    void set(int32_t index, uint8_t label, uint8_t prob = 255) {
        bytes[index] = prob;
        bytes[bytes.size() / 2 + index] = label;
    }
};

struct Aiseg {
    std::unique_ptr<af_AISEG_Data> data{new af_AISEG_Data()};
    af_coefs_View coefs{};
    af_HandleInput in{};
    af_AisegInfo info{};
    int32_t roi_sel = 1;
    int32_t face_count = 0;
    af_Rect roi{0, 0, 1280, 960};

    Aiseg() {
        coefs.ai_enable = 1;
        AISEG_Reset(data.get());
        AISEG_SetParam(data.get(), &coefs);
        in.sensor_width = 1280;
        in.sensor_height = 960;
    }
    af_AISEG_Data* operator->() { return data.get(); }
    const af_AISEG_FrameRecord& rec() const { return *AISEG_GetFrameRecord(data.get()); }

    // A frame with the map of item 3.
    void item3(const Planes& map, int32_t sequence, int32_t orientation = 0) {
        in.ai_words[1] = sequence;
        in.ai_words[2] = orientation;
        in.ai_map_size = static_cast<int32_t>(map.bytes.size());
        run(nullptr, map.bytes.empty() ? nullptr : map.bytes.data(), in.ai_map_size);
    }
    // A frame with the AI record of item 5 naming the two maps.
    void item5(const Planes& scene, const Planes& portrait, int32_t sequence) {
        info.valid = 1;
        info.sequence = sequence;
        info.map_width = 128;
        info.map_height = 96;
        info.map_size = static_cast<int32_t>(scene.bytes.size());
        info.crop = af_Rect{0, 0, 1280, 960};
        info.scene_map = scene.bytes.data();
        info.portrait_map = portrait.bytes.data();
        run(&info, nullptr, 0);
    }
    void run(const af_AisegInfo* record, const void* map, int32_t size) {
        af_FdInputBlock face{};
        face.count = face_count;
        af_AISEG_Input ai{};
        ai.frame = &in;
        ai.info = record;
        ai.coefs = &coefs;
        ai.area = roi;
        ai.roi_sel = roi_sel;
        ai.face_records = &face;
        ai.map = map;
        ai.map_size = size;
        AISEG_Process(data.get(), &ai, nullptr);
    }
    int32_t roi_map(int32_t cls, af_Rect rect, int32_t* w, int32_t* h, std::vector<uint8_t>* out) {
        out->assign(kAisegRoiMapBytes, 0xEE);
        const af_AISEG_RoiQuery q = {cls, 15, rect, 0};
        return AISEG_GetRoiMap(data.get(), &q, w, h, out->data());
    }
};

}  // namespace

// Item-3 maps are told apart by size alone, one byte over allowed; only formats 2 and 3 make
// class maps, so format 1 is a source whose ROI queries fail.
TEST(AfAiseg, FormatsBySize) {
    struct Case {
        int32_t size, format, width, height, made;
    } cases[] = {
        {21600, 2, 120, 90, 1}, {21601, 2, 120, 90, 1}, {24576, 3, 128, 96, 1}, {24577, 3, 128, 96, 1},
        {32768, 1, 0, 0, 0},    {32769, 1, 0, 0, 0},    {98304, 5, 0, 0, 0},    {98305, 5, 0, 0, 0},
        {21599, 0, 0, 0, 0},    {21602, 0, 0, 0, 0},    {24578, 0, 0, 0, 0},    {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Aiseg a;
        Planes map(c.size);
        if (c.size > 0) map.set(0, 3);
        a.item3(map, 1);
        EXPECT_EQ(a.rec().format, c.format) << c.size;
        EXPECT_EQ(a.rec().width, c.width) << c.size;
        EXPECT_EQ(a.rec().height, c.height) << c.size;
        EXPECT_EQ(a.rec().scene_made, c.made) << c.size;
        int32_t w = -1, h = -1;
        std::vector<uint8_t> out;
        EXPECT_EQ(a.roi_map(3, af_Rect{0, 0, 100, 100}, &w, &h, &out), c.made ? 0 : 5) << c.size;
        if (!c.made) {
            EXPECT_EQ(w * 1000 + h, 0) << c.size;
        }
    }
}

// One marked source cell under each orientation lands on upright cell (row 10, column 30) of the
// 120 x 90 map; source rows have the turned width (90 at 90 and 270 degrees).
TEST(AfAiseg, OrientationsTurnTheMapUpright) {
    struct Case {
        int32_t orientation, source_index;
    } cases[] = {
        {0, 10 * 120 + 30},              // row 10, column 30
        {90, 30 * 90 + (89 - 10)},       // row 30, column 79
        {180, (89 - 10) * 120 + 119 - 30},
        {270, (119 - 30) * 90 + 10},
    };
    for (const auto& c : cases) {
        Aiseg a;
        Planes map(21600);
        map.set(c.source_index, 5);
        a.item3(map, 7, c.orientation);
        const af_AISEG_FrameRecord& r = a.rec();
        ASSERT_EQ(r.scene_made, 1) << c.orientation;
        int32_t marked = 0;
        for (int32_t row = 0; row < 90; ++row) {
            for (int32_t col = 0; col < 120; ++col) marked += r.scene.cells[row][col].cls == 5 ? 1 : 0;
        }
        EXPECT_EQ(marked, 1) << c.orientation;
        EXPECT_EQ(r.scene.cells[10][30].cls, 5) << c.orientation;
        EXPECT_EQ(r.scene.cells[10][30].prob, 99) << c.orientation;  // 255 x 100 / 256
    }
}

// A map keeps for 29 frames without a new sequence number; the 30th sets the invalid flag and
// a new map clears it. Queries fail on an invalid map.
TEST(AfAiseg, SameSequenceThirtyFramesInvalidates) {
    Aiseg a;
    Planes map(24576);
    a.item3(map, 4);
    int32_t updated = 0, valid = 0;
    AISEG_GetMapStatus(a.data.get(), &updated, &valid);
    EXPECT_EQ(updated * 10 + valid, 11);
    for (int32_t k = 1; k <= 29; ++k) a.item3(map, 4);
    AISEG_GetMapStatus(a.data.get(), &updated, &valid);
    EXPECT_EQ(updated * 10 + valid, 1);
    a.item3(map, 4);
    AISEG_GetMapStatus(a.data.get(), &updated, &valid);
    EXPECT_EQ(updated * 10 + valid, 0);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> out;
    EXPECT_EQ(a.roi_map(0, af_Rect{0, 0, 100, 100}, &w, &h, &out), 5);
    a.item3(map, 5);
    AISEG_GetMapStatus(a.data.get(), &updated, &valid);
    EXPECT_EQ(updated * 10 + valid, 11);
    // Switched off, the module counts as never updated: invalid at once.
    a.coefs.ai_enable = 0;
    AISEG_SetParam(a.data.get(), &a.coefs);
    a.item3(map, 6);
    AISEG_GetMapStatus(a.data.get(), &updated, &valid);
    EXPECT_EQ(updated * 10 + valid, 0);
}

// With a face, the AI record's portrait map is made in place of the scene map: a sky query fails,
// a person query reads the portrait parts. Rectangle (100, 200, 50, 30) on 10-pixel cells covers
// columns 10..15 and rows 20..23.
TEST(AfAiseg, PortraitMapAnswersPersonQueries) {
    Aiseg a;
    a.face_count = 1;
    Planes scene(24576), portrait(24576);
    for (int32_t i = 0; i < 12288; ++i) scene.set(i, 1);  // source label 1: sky
    for (int32_t r = 20; r <= 22; ++r) {
        for (int32_t c = 10; c <= 14; ++c) portrait.set(r * 128 + c, 6);  // body
    }
    a.item5(scene, portrait, 3);
    ASSERT_EQ(a.rec().format, 4);
    EXPECT_EQ(a.rec().portrait_made, 1);
    EXPECT_EQ(a.rec().scene_made, 0);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> out;
    EXPECT_EQ(a.roi_map(16, af_Rect{100, 200, 50, 30}, &w, &h, &out), 5);
    EXPECT_EQ(w * 1000 + h, 0);
    ASSERT_EQ(a.roi_map(12, af_Rect{100, 200, 50, 30}, &w, &h, &out), 0);
    ASSERT_EQ(w, 6);
    ASSERT_EQ(h, 4);
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) EXPECT_EQ(out[r * 256 + c], r < 3 && c < 5 ? 1 : 0) << r << "," << c;
    }
    EXPECT_EQ(out[w], 0xEE);  // nothing beyond the answer's width

    // Without a face the scene map is made: source label 1 is the sky.
    a.face_count = 0;
    a.item5(scene, portrait, 4);
    EXPECT_EQ(a.rec().scene_made, 1);
    EXPECT_EQ(a.roi_map(16, af_Rect{100, 200, 50, 30}, &w, &h, &out), 0);
    EXPECT_EQ(out[0], 1);
    // Without a new map nothing is written.
    a.item5(scene, portrait, 4);
    out.assign(kAisegRoiMapBytes, 0xEE);
    const af_AISEG_RoiQuery q = {16, 15, af_Rect{100, 200, 50, 30}, 0};
    w = h = -7;
    EXPECT_EQ(AISEG_GetRoiMap(a.data.get(), &q, &w, &h, out.data()), 0);
    EXPECT_EQ(w * 1000 + h, -7007);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(AISEG_GetRoiMap(a.data.get(), &q, &w, &h, nullptr), 3);
}

// A rectangle reaching the crop's right and bottom edges ends one cell beyond the 128 x 96 map:
// the store's cells there, stale from any earlier map, count as clear.
TEST(AfAiseg, RoiMapEdgeCountsNoStaleCell) {
    Aiseg a;
    for (int32_t r = 0; r < kAisegMapRows; ++r) {
        for (int32_t c = 0; c < kAisegMapCols; ++c) a->frame.scene.cells[r][c] = af_AISEG_Cell{5, 99};
    }
    Planes map(24576);
    for (int32_t i = 0; i < 12288; ++i) map.set(i, 5);
    a.item3(map, 1);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> out;
    ASSERT_EQ(a.roi_map(5, af_Rect{1200, 900, 80, 60}, &w, &h, &out), 0);
    ASSERT_EQ(w, 9);  // columns 120..128
    ASSERT_EQ(h, 7);  // rows 90..96
    int32_t set = 0;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) set += out[r * 256 + c];
    }
    EXPECT_EQ(set, 8 * 6);
    for (int32_t r = 0; r < h; ++r) EXPECT_EQ(out[r * 256 + 8], 0) << r;
    for (int32_t c = 0; c < w; ++c) EXPECT_EQ(out[6 * 256 + c], 0) << c;
    // A rectangle starting before the crop has no cells on the map.
    EXPECT_EQ(a.roi_map(5, af_Rect{-10, 0, 80, 60}, &w, &h, &out), 5);
}

// The upper half of the view is sky: half of the view's cells and all of a rectangle in that half.
// The sky's probability is weighted by LV: full from the day LV, 1 percent below it.
TEST(AfAiseg, ObjectsAndSkyWeight) {
    struct Case {
        int32_t lv, sky_prob;
    } cases[] = {{80, 99}, {79, 0}};
    for (const auto& c : cases) {
        Aiseg a;
        a.coefs.ai_day_sky_lv = 80;
        a.coefs.ai_night_sky_lv = 20;
        AISEG_SetParam(a.data.get(), &a.coefs);
        a.in.lv = c.lv;
        a.roi = af_Rect{0, 0, 1280, 240};  // rows 0..23: all sky
        Planes map(24576);
        for (int32_t i = 0; i < 12288 / 2; ++i) map.set(i, 16);
        a.item3(map, 1);
        const AISEG_ObjInfo& view = a->scene_objects[16];
        EXPECT_EQ((std::vector<int32_t>{view.valid, view.cls, view.prob, view.area}),
                  (std::vector<int32_t>{1, 16, c.sky_prob, 50}))
            << c.lv;
        const AISEG_ObjInfo& roi = a->roi_objects[16];
        EXPECT_EQ((std::vector<int32_t>{roi.valid, roi.cls, roi.prob, roi.area}),
                  (std::vector<int32_t>{1, 16, c.sky_prob, 100}))
            << c.lv;
        AISEG_ObjInfo out[22] = {};
        ASSERT_EQ(AISEG_GetObjectRoi(a.data.get(), &a.roi, out), 0);
        EXPECT_EQ(out[16].prob, c.sky_prob);
        EXPECT_EQ(out[0].area, 0);
        // A rectangle before the crop's origin: only entry 0 changes, to class 23.
        AISEG_ObjInfo before[22] = {};
        const af_Rect r = {-1, 0, 100, 100};
        ASSERT_EQ(AISEG_GetObjectRoi(a.data.get(), &r, before), 0);
        EXPECT_EQ(before[0].cls, kAisegNoObject);
        EXPECT_EQ(before[16].valid, 0);
    }
}

// Word 22 below 5 (1003 -> 3) becomes 4 and is written back; the class words keep their value
// modulo 1000, at least 16 (else 15).
TEST(AfAiseg, TuningThresholds) {
    Aiseg a;
    a.coefs.ai_default_thr = 1003;
    a.coefs.ai_sky_thr = 1030;   // class 16
    a.coefs.ai_class2_thr = 12;  // class 2 -> 15
    a.coefs.ai_person_thr = 40;  // class 12, portrait 1..7
    a.coefs.ai_class1_thr = 16;
    ASSERT_EQ(AISEG_SetParam(a.data.get(), &a.coefs), 0);
    EXPECT_EQ(a.coefs.ai_default_thr, 4);
    const af_AISEG_Param& p = a->param;
    for (int32_t k = 0; k < kAisegSceneClasses; ++k) {
        const int32_t want = k == 1 ? 16 : k == 2 ? 15 : k == 12 ? 40 : k == 16 ? 30 : 4;
        EXPECT_EQ(p.scene_thr[k], want) << k;
    }
    EXPECT_EQ(p.portrait_thr[0], 4);
    for (int32_t k = 1; k < kAisegPortraitClasses; ++k) EXPECT_EQ(p.portrait_thr[k], 40) << k;
    EXPECT_EQ(AISEG_SetParam(a.data.get(), nullptr), 3);
}

// The stored ramps have zero width: 100 from the day LV up, 1 between the night and the day LV,
// 100 below the night LV; a day LV of 0 leaves the weight at 100.
TEST(AfAiseg, SkyWeightByLv) {
    const af_AISEG_SkyRamp ramp = {{{80, 1}, {80, 100}}, {{20, 100}, {20, 1}}};
    const af_AISEG_SkyRamp off = {{{0, 1}, {0, 100}}, {{20, 100}, {20, 1}}};
    struct Case {
        const af_AISEG_SkyRamp* ramp;
        int32_t lv, weight;
    } cases[] = {{&ramp, 80, 100}, {&ramp, 79, 1}, {&ramp, 20, 1}, {&ramp, 19, 100}, {&ramp, 200, 100}, {&off, 10, 100}};
    for (const auto& c : cases) EXPECT_EQ(AISEG_SkyWeight(c.ramp, c.lv), c.weight) << c.lv;
}
