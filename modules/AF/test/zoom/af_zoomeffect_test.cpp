// Zoom effect compensation through the ZoomEffect interface: the enable from the tuning, each
// getter's compensated position (a search step's one call gives the same), and the window
// rescaled about the image centre.
#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_test_host.h"
#include "af_zoomeffect.h"

namespace af_zoomeffect_test {

using cam3a_test::LoggerCapture;

namespace {

bool logged(const std::string& text) {
    const auto& l = LoggerCapture::lines();
    return std::find(l.begin(), l.end(), text) != l.end();
}

// A 4000 x 3000 image, a 400 x 300 window, a table span of 1000, positions 100..900, 1 %.
struct Zec {
    af_ZoomEffect_Data data = {};
    af_ze_View ze = {};

    Zec() {
        af_test::install(1);
        ze.enable = 1;
        ze.scale_ratio = 100;
        ZoomEffect_Init(&data, &ze);
        af_ZoomEffect_PrepareIn in = {};
        in.lens_pos = 500;
        in.table_span = 1000;
        in.bound_min = 100;
        in.bound_max = 900;
        in.area = {1800, 1350, 400, 300};
        in.area_type = 7;
        in.image_w = 4000;
        in.image_h = 3000;
        ZoomEffect_SetPrepareInputs(&data, &in);
    }
    af_Rect rescaled(int32_t zec_pos) {
        data.zec_pos = zec_pos;
        int32_t out[5] = {};
        ZoomEffect_RescaleRoi(&data, out);
        EXPECT_EQ(out[4], data.prev_roi[4]);
        return {out[0], out[1], out[2], out[3]};
    }
};

}  // namespace

// Enabled for touch and face ROIs while the tuning's enable is set; a scale ratio of 0 clears
// that enable in the record itself, at initialisation and at a reload.
TEST(AfZoomEffect, EnableFromTheTuning) {
    Zec z;
    for (int32_t roi : {0, 1, 2, 3, 4}) {
        EXPECT_EQ(ZoomEffect_IsEnabled(&z.data, roi), roi == 1 || roi == 3 ? 1 : 0) << roi;
        EXPECT_EQ(ZoomEffect_IsEnabledInSearch(&z.data, roi), roi == 1 || roi == 3 ? 1 : 0) << roi;
    }
    z.ze.scale_ratio = 0;
    LoggerCapture::clear();
    ZoomEffect_SetParam(&z.data, &z.ze);
    EXPECT_EQ(z.ze.enable, 0);
    EXPECT_EQ(ZoomEffect_IsEnabled(&z.data, 1), 0);
    EXPECT_TRUE(logged("[ZEC] No scale ratio data !!\n"));
    af_ZoomEffect_Data none = {};
    EXPECT_EQ(ZoomEffect_IsEnabled(&none, 1), 0);
}

// The rescale: at 1 % over the table span a centred window stays centred; one off centre moves
// outward with the lens travel (upward travel magnifies), inward against it; x and y stay even
// and inside the border less the margin; an empty window or table leaves it where it was.
TEST(AfZoomEffect, RescaleAboutTheImageCentre) {
    struct Case { const char* name; af_Rect prev; int32_t margin, span, pos; af_Rect want; } cases[] = {
        {"centred, full span", {1800, 1350, 400, 300}, 0, 1000, 1500, {1800, 1350, 400, 300}},
        // Without travel: t = 40000 x -800 / 400, x1 = 2000 + (-80000 - 20000 + 50) / 100 = 1001 -> 1002
        // (the rounding truncates toward zero, then the start is made even).
        {"no travel", {1000, 600, 400, 300}, 0, 1000, 500, {1002, 602, 400, 300}},
        // x: t = 40400 x -800 / 400 = -80800, x1 = 2000 + (-80800 - 20200 + 50) / 100 = 991 -> 992
        {"left of centre, full span up", {1000, 600, 400, 300}, 0, 1000, 1500, {992, 592, 400, 300}},
        {"left of centre, full span down", {1000, 600, 400, 300}, 0, 1000, -500, {1012, 610, 400, 300}},
        {"right border with margin", {3590, 2690, 400, 300}, 10, 1000, 1500, {3589, 2689, 400, 300}},
        {"left border with margin", {0, 0, 400, 300}, 20, 1000, 1500, {20, 20, 400, 300}},
        {"empty width", {1000, 600, 0, 300}, 0, 1000, 1500, {1000, 600, 0, 300}},
        {"empty height", {1000, 600, 400, 0}, 0, 1000, 1500, {1000, 600, 400, 0}},
        {"empty table", {1000, 600, 400, 300}, 0, 0, 1500, {1000, 600, 400, 300}},
    };
    for (const Case& c : cases) {
        Zec z;
        const int32_t prev[5] = {c.prev.x, c.prev.y, c.prev.w, c.prev.h, 7};
        std::copy(prev, prev + 5, z.data.prev_roi);
        z.ze.margin = c.margin;
        z.data.table_span = static_cast<uint32_t>(c.span);
        const af_Rect r = z.rescaled(c.pos);
        EXPECT_EQ(r.x, c.want.x) << c.name;
        EXPECT_EQ(r.y, c.want.y) << c.name;
        EXPECT_EQ(r.w, c.want.w) << c.name;
        EXPECT_EQ(r.h, c.want.h) << c.name;
    }
}

// Hostile sizes and travel saturate instead of wrapping: the window stays within the image.
TEST(AfZoomEffect, HugeTravelStaysInTheImage) {
    Zec z;
    z.ze.scale_ratio = INT32_MAX;
    z.data.prev_pos = INT32_MIN;
    const int32_t prev[5] = {3000, 2000, 400, 300, 0};
    std::copy(prev, prev + 5, z.data.prev_roi);
    const af_Rect r = z.rescaled(INT32_MAX);
    EXPECT_EQ(r.x, 4000 - 400 - 1);
    EXPECT_EQ(r.y, 3000 - 300 - 1);
    const af_Rect s = z.rescaled(INT32_MIN);
    EXPECT_GE(s.x, 0);
    EXPECT_LE(s.x, 4000 - 400 - 1);
}

// Each getter's compensated position, held to the bounds 100..900.
TEST(AfZoomEffect, GetterPositions) {
    struct Case {
        const char* name;
        int32_t kind;  // 0 step, 1 fine, 2 prepare, 3 search
        af_ZoomEffect_StepIn step;
        int32_t zec_pos, counter, position, reference;
        int32_t want;
    } cases[] = {
        {"step toward the target", 0, {500, 0, 40, 0, 0, 0, 700}, 0, 0, 0, 0, 540},
        {"step onto a near target", 0, {500, 0, 40, 0, 0, 0, 530}, 0, 0, 0, 0, 530},
        {"step down, held to the minimum", 0, {120, 0, 40, 0, 0, 0, 10}, 0, 0, 0, 0, 100},
        {"ZEC step up for a target below", 0, {500, 1, 40, 25, 0, 0, 400}, 600, 0, 0, 0, 625},
        {"ZEC step down for a target above", 0, {500, 3, 40, 25, 0, 0, 700}, 600, 0, 0, 0, 575},
        {"fine base at the reference", 1, {0, 0, 0, 0, 450, 300, 300}, 600, 0, 0, 0, 450},
        {"fine difference", 1, {0, 0, 0, 0, 450, 330, 300}, 600, 0, 0, 0, 630},
        {"fine held to the maximum", 1, {0, 0, 0, 0, 450, 900, 300}, 600, 0, 0, 0, 900},
        {"prepare, first frame", 2, {}, 600, 0, 0, 0, 500},
        {"prepare, later frame", 2, {}, 600, 1, 0, 0, 560},
        {"search at the reference", 3, {0, 0, 0, 0, 0, 0, 300}, 600, 0, 333, 300, 333},
        {"search, target below the reference", 3, {0, 0, 0, 0, 0, 0, 200}, 600, 0, 333, 300, 640},
        {"search, target above the reference", 3, {0, 0, 0, 0, 0, 0, 400}, 600, 0, 333, 300, 560},
    };
    for (const Case& c : cases) {
        Zec z;
        ZoomEffect_SetStepSize(&z.data, 40);
        ZoomEffect_SetStepInputs(&z.data, &c.step);
        ZoomEffect_SetLensPos(&z.data, c.zec_pos);
        ZoomEffect_SetPrepareCount(&z.data, c.counter);
        af_Rect window = {};
        switch (c.kind) {
            case 0: ZoomEffect_GetStepPos(&z.data, &window); break;
            case 1: ZoomEffect_GetFinePos(&z.data, &window); break;
            case 2: ZoomEffect_GetPreparePos(&z.data, &window); break;
            default:
                ZoomEffect_SetTarget(&z.data, c.step.target);
                ZoomEffect_GetSearchPos(&z.data, c.position, c.reference, &window);
                break;
        }
        EXPECT_EQ(z.data.zec_pos, c.want) << c.name;
        EXPECT_EQ(window.w, 400) << c.name;
        if (c.kind > 1) continue;
        // A search step's one call: the same window, with the enable for the ROI selection.
        Zec one;
        ZoomEffect_SetLensPos(&one.data, c.zec_pos);
        af_ZoomEffect_FrameIn in = {};
        in.window_kind = c.kind == 1 ? kAfZeFineWindow : kAfZeStepWindow;
        in.roi_sel = c.kind == 1 ? 3 : 2;
        in.where = {500, 1000, 100, 900, {1800, 1350, 400, 300}, 7, {}, 0, 4000, 3000};
        in.step = c.step;
        af_ZoomEffect_FrameOut out = {};
        ZoomEffect_RunStep(&one.data, &in, &out);
        EXPECT_EQ(one.data.zec_pos, c.want) << c.name;
        EXPECT_EQ(out.window.x, window.x) << c.name;
        EXPECT_EQ(out.window.y, window.y) << c.name;
        EXPECT_EQ(out.enabled, c.kind == 1 ? 1 : 0) << c.name;
    }
    EXPECT_EQ(ZoomEffect_StepToward(10, 4, 6), 4);
    EXPECT_EQ(ZoomEffect_StepToward(10, 3, 6), 4);
}

// The CAF prepare frame's and the contrast-search step's one call each answer what the calls they
// replace answered one by one, leave the module as those left it and log the same lines: over
// the prepare counter (first frame, later frame, the prepare window standing for the first
// step), the ROI selection (touch: compensated; centre: not) and the target against the reference.
TEST(AfZoomEffect, PrepareAndSearchCallsAnswerAsTheirParts) {
    const af_ZoomEffect_PrepareIn where = {520, 1000, 100, 900, {1000, 600, 400, 300}, 7, {10, 20, 30, 40}, 2, 4000, 3000};
    // The module's state without its tuning pointer (each side has its own record).
    const auto state = [](const af_ZoomEffect_Data& d) {
        af_ZoomEffect_Data c = d;
        c.ze = nullptr;
        return std::string(reinterpret_cast<const char*>(&c), sizeof c);
    };
    for (int32_t counter : {0, 1, 2}) {
        for (int32_t roi : {1, 4}) {
            for (int32_t target : {250, 300, 350}) {
                const std::string name = std::to_string(counter) + "/" + std::to_string(roi) + "/" + std::to_string(target);
                Zec parts, one;
                ZoomEffect_SetPrepareCount(&parts.data, counter);
                ZoomEffect_SetPrepareCount(&one.data, counter);
                // The CAF prepare frame, lens at 600, a step of 40.
                LoggerCapture::clear();
                ZoomEffect_SetLensPos(&parts.data, 600);
                ZoomEffect_SetStepSize(&parts.data, 40);
                const int32_t enabled = ZoomEffect_IsEnabled(&parts.data, roi);
                af_Rect window = {};
                int32_t first = 0;
                if (enabled) {
                    ZoomEffect_SetPrepareInputs(&parts.data, &where);
                    ZoomEffect_GetPreparePos(&parts.data, &window);
                    first = ZoomEffect_GetPrepareCount(&parts.data) == 0 ? 1 : 0;
                }
                ZoomEffect_SetPrepareCount(&parts.data, ZoomEffect_GetPrepareCount(&parts.data) + 1);
                const std::vector<std::string> parts_lines = LoggerCapture::lines();
                LoggerCapture::clear();
                const af_ZoomEffect_CafPrepareIn prep = {600, 40, roi, where};
                af_ZoomEffect_CafPrepareOut prep_out = {};
                ZoomEffect_RunCafPrepare(&one.data, &prep, &prep_out);
                EXPECT_EQ(LoggerCapture::lines(), parts_lines) << name;
                EXPECT_EQ(prep_out.enabled, enabled) << name;
                EXPECT_EQ(prep_out.first_frame, first) << name;
                EXPECT_EQ(std::vector<int32_t>({prep_out.window.x, prep_out.window.y, prep_out.window.w, prep_out.window.h}),
                          std::vector<int32_t>({window.x, window.y, window.w, window.h})) << name;
                EXPECT_EQ(state(one.data), state(parts.data)) << name;
                // A contrast-search step, the reference at 300, from the counter as given.
                ZoomEffect_SetPrepareCount(&parts.data, counter);
                ZoomEffect_SetPrepareCount(&one.data, counter);
                LoggerCapture::clear();
                window = {};
                int32_t search_enabled = 0;
                const bool has_window = ZoomEffect_GetPrepareCount(&parts.data) != 2;
                if (has_window) {
                    ZoomEffect_SetPrepareInputs(&parts.data, &where);
                    ZoomEffect_SetTarget(&parts.data, target);
                    ZoomEffect_GetSearchPos(&parts.data, target, 300, &window);
                    search_enabled = ZoomEffect_IsEnabled(&parts.data, roi);
                }
                ZoomEffect_SetPrepareCount(&parts.data, 0);
                const std::vector<std::string> search_lines = LoggerCapture::lines();
                LoggerCapture::clear();
                const af_ZoomEffect_SearchIn search = {target, 300, roi, where};
                af_ZoomEffect_SearchOut search_out = {};
                ZoomEffect_RunSearch(&one.data, &search, &search_out);
                EXPECT_EQ(LoggerCapture::lines(), search_lines) << name;
                EXPECT_EQ(search_out.has_window, has_window ? 1 : 0) << name;
                EXPECT_EQ(search_out.enabled, search_enabled) << name;
                EXPECT_EQ(std::vector<int32_t>({search_out.window.x, search_out.window.y, search_out.window.w, search_out.window.h}),
                          std::vector<int32_t>({window.x, window.y, window.w, window.h})) << name;
                EXPECT_EQ(state(one.data), state(parts.data)) << name;
            }
        }
    }
    // Without a record or a buffer the answer is empty and nothing is touched.
    af_ZoomEffect_SearchOut out = {1, 1, {1, 2, 3, 4}};
    ZoomEffect_RunSearch(nullptr, nullptr, &out);
    EXPECT_EQ(out.has_window + out.enabled + out.window.x, 0);
    af_ZoomEffect_CafPrepareOut prep_out = {1, 1, {1, 2, 3, 4}};
    ZoomEffect_RunCafPrepare(nullptr, nullptr, &prep_out);
    EXPECT_EQ(prep_out.enabled + prep_out.first_frame + prep_out.window.x, 0);
    ZoomEffect_RunSearch(nullptr, nullptr, nullptr);
    ZoomEffect_RunCafPrepare(nullptr, nullptr, nullptr);

    // A prepare frame never ends without a search stops the counter at its largest value rather
    // than wrapping past it (undefined) back through 0 and 2, which mean the first frame and a
    // standing window.
    Zec held;
    ZoomEffect_SetPrepareCount(&held.data, INT32_MAX - 1);
    const af_ZoomEffect_CafPrepareIn prep = {600, 40, 1, where};
    for (int32_t k = 0; k < 3; ++k) ZoomEffect_RunCafPrepare(&held.data, &prep, &prep_out);
    EXPECT_EQ(ZoomEffect_GetPrepareCount(&held.data), INT32_MAX);
    EXPECT_EQ(prep_out.first_frame, 0);
}

}  // namespace af_zoomeffect_test
