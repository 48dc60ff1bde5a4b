// The face sub-module driven as the core drives it: a record, its operations and its controls,
// with both log callbacks captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "assists/face/face.h"
#include "assists/face/awb_face_types.h"
#include "assists/face/face_internal.h"
#include "awb_face_record.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "awb_test_log.h"
#include "toolbox/awb_toolbox.h"

namespace awb_face_test {

namespace {

using awb_test::HostLog;
using namespace cam3a_camera::awb_scene;

std::vector<std::string>& err_lines() {
    static std::vector<std::string> lines;
    return lines;
}

__attribute__((format(printf, 1, 2))) int err_log(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    err_lines().push_back(text);
    return n;
}

using awb_face_record::FacePtr;

// A record built and initialised as the registry does, on a W x H statistic grid.
FacePtr make_face(int32_t w = 32, int32_t h = 24) { return awb_face_record::make_face(err_log, {{9, 7}, w, h}); }

face_fd_face box(int32_t l, int32_t t, int32_t r, int32_t b) {
    face_fd_face f = {};
    f.box[0] = l;
    f.box[1] = t;
    f.box[2] = r;
    f.box[3] = b;
    return f;
}

// Hands the faces over and runs the two window steps of a frame.
void set_faces(face_ast_data* ctx, std::initializer_list<face_fd_face> faces) {
    face_fd_info fd = {};
    for (const face_fd_face& f : faces) fd.face[fd.count++] = f;
    ASSERT_EQ(face_set_fd_info(ctx, fd), 0);
    ASSERT_EQ(face_set_windows(ctx), 0);
    ASSERT_EQ(face_set_stat_windows(ctx), 0);
}

face_window_list window_list(face_ast_data* ctx) {
    face_window_list list = {};
    EXPECT_EQ(face_get_window_list(ctx, list), 0);
    return list;
}

// Every control refuses a missing record with 3 and writes nothing.
TEST(FaceCtrl, RefusesAMissingRecord) {
    face_ast_data* none = nullptr;
    const face_fd_info fd = {};
    const face_stat_request request = {};
    const face_stat_geometry geometry = {};
    face_window_list list = {};
    const awb_dbg_blocks blocks = {};
    const int32_t levels[2] = {};
    const face_p3_input p3 = {};
    int32_t pair[2] = {-1, -1};
    face_assist_result result = {};
    const face_pref_input pref = {};
    int32_t gain[3] = {-1, -1, -1};
    const face_aifa_info aifa = {};
    face_dbg_points points = {};
    int32_t word = -1;
    const int32_t results[] = {
        face_set_fd_info(none, fd),          face_get_stat_result(none, request),
        face_set_stat_geometry(none, geometry), face_set_windows(none),
        face_set_stat_windows(none),         face_get_window_list(none, list),
        face_write_debug(none, blocks),      face_get_assist_enable(none, word),
        face_assist_predict(none, levels),   face_calc_p3(none, p3, pair),
        face_get_assist_result(none, result), face_get_pref_enable(none, word),
        face_pref_predict(none, pref, gain), face_set_aifa_info(none, aifa),
        face_get_aifa_state(none, word),     face_set_aifa_enable(none, 1),
        face_get_debug_points(none, points), face_free_aifa(none),
    };
    for (int32_t rc : results) EXPECT_EQ(rc, 3);
    EXPECT_EQ(word, -1);
    EXPECT_EQ((std::vector<int32_t>{pair[0], pair[1], gain[0], gain[1], gain[2]}),
              (std::vector<int32_t>{-1, -1, -1, -1, -1}));
}

// The operations refuse a missing context and keep what they are given.
TEST(FaceOps, LifecycleInputAndEnables) {
    face_ast_data* none = nullptr;
    face_ast_config config = {};
    auto ctx = make_face();
    EXPECT_EQ(face_constr(none, config), 4);
    EXPECT_EQ(face_init(none), 3);
    EXPECT_EQ(face_notify(none, 1), 3);
    const awb_face_param param = {};
    EXPECT_EQ(face_set_param(none, param), 4);
    EXPECT_EQ(face_set_param(ctx.get(), param), 0);

    const face_input input = {{0, 1, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(face_set_input(none, input), 4);
    EXPECT_EQ(face_set_input(ctx.get(), input), 0);
    EXPECT_EQ(ctx->first_light, 0);  // a strobe frame
    const face_input no_strobe = {};
    EXPECT_EQ(face_set_input(ctx.get(), no_strobe), 0);
    EXPECT_EQ(ctx->first_light, 1);

    const face_enables enables = {1, 0, 1};
    EXPECT_EQ(face_set_enable(none, enables), 4);
    EXPECT_EQ(face_set_enable(ctx.get(), enables), 0);
    int32_t word = -1;
    EXPECT_EQ(face_get_assist_enable(ctx.get(), word), 0);
    EXPECT_EQ(word, 1);  // the face-assist enable

    err_lines().clear();
    EXPECT_EQ(face_notify(ctx.get(), 0), 0);
    EXPECT_EQ(err_lines(), std::vector<std::string>{"[0][Face] Unknown event(0) \n"});

    // Uninit frees what the initialised record holds, once; a released record is left alone.
    ctx->aifa_buf = static_cast<face_aifa_entry*>(std::malloc(20));
    ctx->aifa_buf_bytes = 20;
    EXPECT_EQ(face_uninit(ctx.get()), 0);
    EXPECT_EQ(ctx->sensor, -1);
    EXPECT_EQ(ctx->aifa_buf, nullptr);
    ctx->aifa_enable = 1;
    EXPECT_EQ(face_uninit(ctx.get()), 0);
    EXPECT_EQ(ctx->aifa_enable, 1);
}

// FD boxes map onto the block grid; the window ratio scales them about the centre and every
// inclusive bound stays inside the grid, however large the ratio.
TEST(FaceWindows, RatioScalesInsideTheGrid) {
    struct Case {
        int32_t ratio;
        face_fd_face face;
        int32_t want[4];  // statistic window left, right, top, bottom
    } cases[] = {
        // -500..500 on 32 x 24 blocks: blocks 8..23 by 6..17.
        {0, box(-500, -500, 500, 500), {8, 23, 6, 17}},
        {401, box(-500, -500, 500, 500), {8, 23, 6, 17}},
        {100, box(-500, -500, 500, 500), {8, 23, 6, 17}},
        {30, box(-500, -500, 500, 500), {12, 19, 9, 14}},   // 30 reads as 50
        {200, box(-500, -500, 500, 500), {0, 31, 0, 23}},
        // A face at the right and bottom edges grown four times stops at the last block.
        {400, box(600, 600, 1000, 1000), {18, 31, 13, 23}},
    };
    for (const Case& c : cases) {
        auto ctx = make_face();
        ctx->param.cmn.window_ratio = c.ratio;
        set_faces(ctx.get(), {c.face});
        const face_window_list list = window_list(ctx.get());
        ASSERT_EQ(list.count & 0xFF, 1) << c.ratio;
        const face_window& w = list.window[0];
        EXPECT_EQ((std::vector<int32_t>{w.left, w.right, w.top, w.bottom}),
                  (std::vector<int32_t>{c.want[0], c.want[1], c.want[2], c.want[3]}))
            << c.ratio;
    }
}

// A face that collapses to no block, or lies outside the face domain, disappears; the faces
// after it move down and the ones before it stay.
TEST(FaceWindows, EmptyFacesAreRemoved) {
    auto ctx = make_face();
    set_faces(ctx.get(), {box(-900, -900, -500, -500), box(100, 100, 100, 400), box(200, 200, 600, 600),
                          box(-1000, 0, -1000, 500), box(-1000, -1000, -1000, -1000)});
    const face_window_list list = window_list(ctx.get());
    ASSERT_EQ(list.count & 0xFF, 2);
    EXPECT_EQ(list.window[0].left, 2);
    EXPECT_EQ(list.window[1].left, 19);
    EXPECT_EQ(list.window[2].right, 0);
    EXPECT_FALSE(HostLog::with("[0][FaceAWB] Face area check error!!! Idx:4").empty());
    EXPECT_FALSE(HostLog::with("[0][FaceAWB] WinBlk convert error, Idx:1").empty());
}

// Three faces, the middle one collapsed: the two that stay keep their own detection records
// (box, landmarks, race and its confidences), which the face statistics and the managed-face list
// read by window index; before, the third face's window was paired with the second face's
// landmarks. The next frame's window step finds the same two faces.
TEST(FaceWindows, RemovedFacesTakeTheirDetectionRecords) {
    auto ctx = make_face();
    face_fd_info fd = {};
    const face_fd_face faces[3] = {box(-900, -900, -500, -500), box(100, 100, 100, 400), box(200, 200, 600, 600)};
    for (int32_t i = 0; i < 3; ++i) {
        fd.face[i] = faces[i];
        for (int32_t k = 0; k < 4; ++k) {
            fd.face[i].left_eye[k] = 10 * i + k;
            fd.face[i].mouth[k] = 100 * i + k;
        }
        fd.race[i] = i;
        fd.race_confidence[i][i] = 50 + i;
    }
    fd.count = 3;
    ASSERT_EQ(face_set_fd_info(ctx.get(), fd), 0);
    for (int32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(face_set_windows(ctx.get()), 0);
        ASSERT_EQ(face_set_stat_windows(ctx.get()), 0);
        ASSERT_EQ(ctx->face_count, 2);
        const int32_t kept[2] = {0, 2};
        for (int32_t j = 0; j < 2; ++j) {
            const face_fd_face& f = ctx->fd.face[j];
            const int32_t from = kept[j];
            EXPECT_EQ(std::memcmp(f.box, faces[from].box, sizeof f.box), 0) << j;
            EXPECT_EQ(f.left_eye[0], 10 * from) << j;
            EXPECT_EQ(f.mouth[3], 100 * from + 3) << j;
            EXPECT_EQ(ctx->fd.race[j], from) << j;
            EXPECT_EQ(ctx->fd.race_confidence[j][from], 50 + from) << j;
        }
        EXPECT_EQ(ctx->win[1].left, 19);
        EXPECT_EQ(ctx->fd.count, 2);
        EXPECT_EQ(ctx->fd.race[2], -1);
        EXPECT_EQ(ctx->fd.face[2].box[2], 0);
    }
}

// The host may report more faces than the limit: the limit is kept and both numbers logged.
TEST(FaceCommon, FaceCountLimited) {
    auto ctx = make_face();
    face_fd_info fd = {};
    fd.count = 20;
    HostLog::lines().clear();
    ASSERT_EQ(face_set_fd_info(ctx.get(), fd), 0);
    EXPECT_EQ(ctx->fd.count, 16);
    EXPECT_EQ(HostLog::with("[0][fcmn_set_fd_info]"),
              std::vector<std::string>{"[0][fcmn_set_fd_info] FaceLimit(16), FaceNum(20 -> 16)\n"});
    fd.count = -3;
    ASSERT_EQ(face_set_fd_info(ctx.get(), fd), 0);
    EXPECT_EQ(ctx->fd.count, 0);
}

// AIFA off: its status says disabled and the state query reports 0; releasing the buffer frees it.
TEST(FaceCommon, AifaEnableAndRelease) {
    auto ctx = make_face();
    ctx->aifa_enable = 1;
    ctx->aifa_valid = 1;
    int32_t state = -1;
    ASSERT_EQ(face_get_aifa_state(ctx.get(), state), 0);
    EXPECT_EQ(state, 1);
    const int32_t off = 0;
    ASSERT_EQ(face_set_aifa_enable(ctx.get(), off), 0);
    EXPECT_EQ(ctx->aifa_status, 1);
    ASSERT_EQ(face_get_aifa_state(ctx.get(), state), 0);
    EXPECT_EQ(state, 0);

    ctx->aifa_buf = static_cast<face_aifa_entry*>(std::malloc(64));
    ctx->aifa_buf_bytes = 64;
    ctx->aifa_valid = 1;
    ASSERT_EQ(face_free_aifa(ctx.get()), 0);
    EXPECT_EQ(ctx->aifa_buf, nullptr);
    EXPECT_EQ(ctx->aifa_buf_bytes, 0);
    EXPECT_EQ(ctx->aifa_valid, 0);
    EXPECT_EQ(HostLog::with("[0][face_ctrl] Free AIFA buffer").size(), 1u);
    EXPECT_EQ(HostLog::with("[0]Ctrl - Free AIFA buffer:").size(), 2u);
}

// A frame's AI face analysis on a W x H grid: the skin map marks skin (label 1) in the given
// rectangle, and the statistic planes hold the block's index in each channel.
struct AifaFrame {
    int32_t w, h;
    std::vector<uint8_t> map;
    std::vector<uint8_t> stat;
    face_aifa_info info = {};
    AifaFrame(int32_t w_, int32_t h_, int32_t version) : w(w_), h(h_), map(2u * w_ * h_), stat(1212424) {
        info.skin_map = map.data();
        info.skin_map_bytes = 2 * w * h;
        info.stat = stat.data();
        info.stat_bytes = 1212424;
        info.map_version = version;
        for (int32_t k = 0; k < w * h && k < 16384; ++k) {
            const uint32_t v = 16u * static_cast<uint32_t>(k + 1);
            for (size_t off : {size_t{8}, size_t{65544}, size_t{131080}}) std::memcpy(&stat[off + 4u * k], &v, 4);
        }
    }
    void skin(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t label) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) map[w * h + y * w + x] = label;
    }
    void colour(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t r, uint32_t g, uint32_t b) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const size_t k = 4u * static_cast<size_t>(y * w + x);
                std::memcpy(&stat[8 + k], &r, 4);
                std::memcpy(&stat[65544 + k], &g, 4);
                std::memcpy(&stat[131080 + k], &b, 4);
            }
        }
    }
    void record(int32_t i, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        face_aifa_record& r = info.record[i];
        r.valid = 1;
        r.index = static_cast<int16_t>(i);
        r.x0 = x0;
        r.y0 = y0;
        r.x1 = x1;
        r.y1 = y1;
    }
};

FacePtr make_aifa_face(int32_t w, int32_t h) {
    auto ctx = make_face(w, h);
    awb_face_param param = {};
    param.cmn.aifa_switch = 1;
    EXPECT_EQ(face_set_param(ctx.get(), param), 0);
    const int32_t on = 1;
    EXPECT_EQ(face_set_aifa_enable(ctx.get(), on), 0);
    return ctx;
}

int32_t set_aifa(face_ast_data* ctx, const AifaFrame& f) {
    return face_set_aifa_info(ctx, f.info);
}

// Version 1 keeps the host's rectangles, shrunk to their skin; version 2 makes a record for each
// FD face the analysis did not cover, from its box.
TEST(FaceAifa, RecordsAndBoundingBoxes) {
    auto ctx = make_aifa_face(8, 6);
    AifaFrame v1(8, 6, 0);
    v1.info.aifa_count = 1;
    v1.record(0, 1, 1, 6, 4);
    v1.skin(2, 2, 4, 3, 1);
    v1.info.fd.count = 1;
    ASSERT_EQ(set_aifa(ctx.get(), v1), 0);
    EXPECT_EQ(ctx->aifa_status, 0);
    EXPECT_EQ(ctx->aifa_valid, 1);
    EXPECT_EQ((std::vector<int32_t>{ctx->aifa_rec[0].x0, ctx->aifa_rec[0].x1, ctx->aifa_rec[0].y0, ctx->aifa_rec[0].y1}),
              (std::vector<int32_t>{2, 4, 2, 3}));
    const face_aifa_entry& e = ctx->aifa_buf[2 * 8 + 3];
    EXPECT_EQ(e.label, 1);
    EXPECT_EQ(e.g, 16 * (2 * 8 + 3 + 1));
    int32_t state = 0;
    ASSERT_EQ(face_get_aifa_state(ctx.get(), state), 0);
    EXPECT_EQ(state, 1);

    AifaFrame v2(8, 6, 4);
    v2.info.aifa_count = 2;
    v2.record(0, 0, 0, 2, 2);
    v2.record(1, 4, 0, 7, 2);
    v2.info.fd.count = 3;
    v2.info.fd.face[2] = box(-1000, 0, 0, 1000);
    v2.skin(0, 3, 7, 5, 7);  // byte 7 reads as skin through the version-2 label map
    ASSERT_EQ(set_aifa(ctx.get(), v2), 0);
    const face_aifa_record& made = ctx->aifa_rec[2];
    EXPECT_EQ(made.valid, 1);
    EXPECT_EQ(made.index, 2);
    // (w - 1) = 7 columns: -1000..0 -> 0..4 (3.5 rounds up); rows 0..1000 -> 3..5, all skin.
    EXPECT_EQ((std::vector<int32_t>{made.x0, made.x1, made.y0, made.y1}), (std::vector<int32_t>{0, 4, 3, 5}));
    EXPECT_EQ(ctx->aifa_valid, 1);
    EXPECT_EQ(ctx->fd.count, 3);
}

// Bad AIFA inputs leave AIFA invalid with their status; nothing is read past the host's buffers.
TEST(FaceAifa, RefusedInputs) {
    struct Case {
        const char* name;
        int32_t w, h;
        int32_t map_bytes;
        int32_t stat_bytes;
        int32_t version;
        int32_t want_rc, want_status;
    } cases[] = {
        {"one-plane skin map", 8, 6, 48, 1212424, 0, 5, 4},
        {"statistic size", 8, 6, 96, 1212423, 0, 7, 3},
        {"grid beyond the planes", 129, 128, 2 * 129 * 128, 1212424, 0, 5, 4},
        {"unknown version", 8, 6, 96, 1212424, 3, 0, 4},
    };
    for (const Case& c : cases) {
        auto ctx = make_aifa_face(c.w, c.h);
        AifaFrame f(c.w, c.h, c.version);
        f.info.skin_map_bytes = c.map_bytes;
        f.info.stat_bytes = c.stat_bytes;
        f.info.aifa_count = 1;
        f.record(0, 0, 0, 3, 3);
        EXPECT_EQ(set_aifa(ctx.get(), f), c.want_rc) << c.name;
        EXPECT_EQ(ctx->aifa_status, c.want_status) << c.name;
        EXPECT_EQ(ctx->aifa_valid, 0) << c.name;
    }
    auto ctx = make_aifa_face(8, 6);
    AifaFrame f(8, 6, 0);
    const int32_t off = 0;
    ASSERT_EQ(face_set_aifa_enable(ctx.get(), off), 0);
    EXPECT_EQ(set_aifa(ctx.get(), f), 6);
    EXPECT_EQ(ctx->aifa_status, 1);
    EXPECT_EQ(HostLog::with("[0][face_ctrl] set AIFA fail, err(6)").size(), 1u);
}

// Counts beyond the records the input holds are clamped to them; a grid that grows after the
// buffer was made gets a buffer of its new size.
TEST(FaceAifa, HostileCountsAndGridGrowth) {
    auto ctx = make_aifa_face(8, 6);
    AifaFrame v1(8, 6, 0);
    v1.info.aifa_count = 9;
    for (int32_t i = 0; i < 8; ++i) v1.record(i, 0, 0, 7, 5);
    v1.skin(0, 0, 7, 5, 1);
    err_lines().clear();
    ASSERT_EQ(set_aifa(ctx.get(), v1), 0);
    EXPECT_EQ(ctx->aifa_count, 8);
    EXPECT_EQ(err_lines(), std::vector<std::string>{"[0][fcmn_set_aifa_info] AIFA count(9) beyond capacity(8)\n"});

    AifaFrame v2(8, 6, 4);
    v2.info.fd.count = 17;
    err_lines().clear();
    ASSERT_EQ(set_aifa(ctx.get(), v2), 0);
    EXPECT_EQ(ctx->aifa_record_count, 16);
    // The made records are single points (empty FD boxes): each is refused after the count line.
    ASSERT_FALSE(err_lines().empty());
    EXPECT_EQ(err_lines().front(), "[0][fcmn_set_aifa_info] FD count(17) beyond capacity(16)\n");
    EXPECT_EQ(ctx->aifa_status, 7);

    const face_stat_geometry grown = {{0, 0}, 64, 48};
    ASSERT_EQ(face_set_stat_geometry(ctx.get(), grown), 0);
    AifaFrame big(64, 48, 0);
    big.info.aifa_count = 1;
    big.record(0, 60, 40, 63, 47);
    big.skin(60, 40, 63, 47, 1);
    ASSERT_EQ(set_aifa(ctx.get(), big), 0);
    EXPECT_EQ(ctx->aifa_buf_bytes, 64 * 48 * 20);
    EXPECT_EQ(ctx->aifa_buf[47 * 64 + 63].label, 1);
    ASSERT_EQ(face_free_aifa(ctx.get()), 0);
}

// The tuning's fields are bounded and derived as the face steps read them.
TEST(FaceParam, ClampsAndDerivations) {
    auto ctx = make_face();
    HostLog::lines().clear();  // only this record's lines
    awb_face_param p = {};
    p.cmn.ratio_k = 300;
    p.cmn.dist_limit = -5;
    p.cmn.low_bound = -1;
    p.cmn.high_bound = 999;
    p.cmn.speed = 0x1234;
    p.cmn.step = 0;
    p.cmn.step2 = 0;
    p.cmn.reduce = 150;
    p.cmn.reduce2 = 101;
    p.cmn.face_limit = 17;
    p.cmn.dist_switch = 5;
    p.cmn.dist_level[0] = 3;
    p.cmn.dist_level[1] = 0;
    p.pref.curve_a[0] = 64;
    p.pref.curve_a[1] = 300;  // reads as 255
    p.pref.curve_a[2] = 0;
    p.pref.curve_a[3] = 200;  // reads as 128
    p.pref.hue_sat[0][0] = 400000;
    p.pref.offset[1] = -100000;
    p.pref.speed = 120;
    p.pref.area[1] = {100, 50, 80, 20};
    p.pref.area[2] = {0, 0, 0, 0};  // all zero: not enlarged
    p.pref.area[6] = {300, 200, 90, 10};
    p.ast.enlarge = 5;
    p.ast.percentage = 1;
    p.ast.scale = 5000;
    p.ast.gain_ratio = 50;
    p.ast.penalty_mode = 300;
    p.ast.penalty_factor = 0;
    p.ast.speed2 = 0;
    ASSERT_EQ(face_set_param(ctx.get(), p), 0);
    const face_cmn_config& c = ctx->param.cmn;
    EXPECT_EQ((std::vector<int32_t>{c.ratio_k, c.dist_limit, c.low_bound, c.high_bound}),
              (std::vector<int32_t>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int32_t>{ctx->step, ctx->step2, ctx->reduce, ctx->reduce2, ctx->face_limit}),
              (std::vector<int32_t>{1, 1, 100, 100, 16}));
    EXPECT_EQ((std::vector<int32_t>{c.dist_switch, c.dist_level[0], c.dist_level[1]}), (std::vector<int32_t>{1, 20, 20}));
    EXPECT_EQ((std::vector<int32_t>{ctx->speed, ctx->speed2, ctx->percentage, ctx->scale, ctx->gain_ratio}),
              (std::vector<int32_t>{100, 100, 5, 2048, 128}));
    EXPECT_EQ((std::vector<int32_t>{ctx->penalty_mode, ctx->penalty_factor}), (std::vector<int32_t>{255, 32}));
    EXPECT_EQ(ctx->param.pref.hue_sat[0][0], 360000);
    EXPECT_EQ(ctx->param.pref.offset[1], -99000);
    // Curve A: 0 up to x = 64, rising to 128 at 255.
    EXPECT_EQ(ctx->table_a[0], 0);
    EXPECT_EQ(ctx->table_a[64], 0);
    EXPECT_EQ(ctx->table_a[255], 128);
    EXPECT_EQ(ctx->table_a[160], awb_interp_clamped(160, 64, 255, 0, 128));
    // The luminance weight: 3 at black, 22 for dark mid-tones, falling towards white, never below 1
    // or above 32.
    EXPECT_EQ(ctx->lum_table[0], 3);
    EXPECT_EQ(ctx->lum_table[32], 22);
    EXPECT_EQ(ctx->lum_table[80], 12);
    for (int32_t i = 0; i < 256; ++i) ASSERT_TRUE(ctx->lum_table[i] >= 1 && ctx->lum_table[i] <= 32) << i;
    // Areas: tungsten reaches left and up, shade right, up and down; an empty area stays empty.
    const face_light_area& a1 = ctx->param.pref.area[1];
    const face_light_area& a6 = ctx->param.pref.area[6];
    EXPECT_EQ((std::vector<int32_t>{a1.right, a1.left, a1.up, a1.down}), (std::vector<int32_t>{100, 45, 85, 20}));
    EXPECT_EQ((std::vector<int32_t>{a6.right, a6.left, a6.up, a6.down}), (std::vector<int32_t>{305, 200, 95, 5}));
    EXPECT_EQ(ctx->param.pref.area[2].left, 0);
    EXPECT_EQ(HostLog::with("[0][face_set_param] Enlarge light area").size(), 2u);
    EXPECT_EQ(HostLog::with("[0][face_set_param] SmoothParam"),
              std::vector<std::string>{
                  "[0][face_set_param] SmoothParam Speed(4660 -> 100, 100), Step(0 -> 1, 1), ReduceProb(150 -> 100, 100)\n"});
}

// The target list takes the enabled entries whose LV knots rise, with their points looked up in the
// point table; an index past the table is no point.
TEST(FaceParam, TargetList) {
    auto ctx = make_face();
    auto p = std::make_unique<awb_face_param>();
    std::memset(p.get(), 0, sizeof(*p));
    face_ast_tuning& a = p->ast;
    a.target_enable = 1;
    a.race_points = 1;
    a.race_weight[0] = 0;  // reads as 1
    a.race_weight[1] = 200;  // reads as 100
    for (int32_t k = 0; k < 8; ++k) a.point[k] = {100 * k, -10 * k};
    face_target_entry& t0 = a.target[0];
    t0 = {};
    t0.enable = 1;
    t0.lv_count = 3;
    t0.lv_knot[0] = 10;
    t0.lv_knot[1] = 20;
    t0.lv_knot[2] = 20;  // not rising: skipped
    face_target_entry& t3 = a.target[3];
    t3 = {};
    t3.enable = 1;
    t3.tolerance = 9;
    t3.level_type = 1;
    t3.lv_count = 2;
    t3.lv_knot[0] = 10;
    t3.lv_knot[1] = 30;
    t3.skin_ref = 2;
    t3.race_point[0] = 3;
    t3.race_point[1] = 200;  // past the table
    a.race_point_more[3][0] = 4;
    a.race_point_more[3][1] = 5;
    t3.low_neutral[0] = 6;
    t3.high_neutral[1] = 7;
    a.target[5].enable = 1;  // no knots: skipped
    ASSERT_EQ(face_set_param(ctx.get(), *p), 0);
    ASSERT_EQ(ctx->target_count, 1);
    const fast_target& f = ctx->target[0];
    EXPECT_EQ(f.entry, 3);
    EXPECT_EQ(f.tolerance, 9);
    EXPECT_EQ(f.lv_count, 2);
    EXPECT_EQ((std::vector<int32_t>{f.skin_ref.x, f.race_point[0].x, f.race_point[1].x, f.race_point[2].x,
                                    f.race_point[3].x, f.low_neutral[0].x, f.high_neutral[1].x}),
              (std::vector<int32_t>{200, 300, 0, 400, 500, 600, 700}));
    EXPECT_EQ((std::vector<int32_t>{ctx->race.weight[0], ctx->race.weight[1]}), (std::vector<int32_t>{1, 100}));
    EXPECT_EQ(HostLog::with("[0][face_set_param] Neutral theshold table(10, 20, 20, 0, 0, 0, 0, 0)are not in increasing order\n")
                  .size(),
              1u);
}

// Faces measured on the AIFA skin map: a face outside the channel bounds is dropped and the largest
// of the others is the golden face; the frame colour is the size-weighted mean of the kept faces,
// and faces far in colour from the golden face lose their weight when that is switched on.
struct SkinFace {
    int32_t x0, y0, x1, y1;     // blocks of its AIFA rectangle
    face_fd_face fd;            // its FD box (sizes the face)
    uint32_t rgb[3];
    uint32_t lower_r;           // R of the rectangle's lower half, when not 0
};

struct StatRun {
    FacePtr ctx;
    std::unique_ptr<AifaFrame> frame;
};

StatRun run_skin_faces(const std::vector<SkinFace>& faces, int32_t high, int32_t dist_switch) {
    StatRun run;
    run.ctx = make_face(16, 12);
    awb_face_param param = {};
    param.cmn.aifa_switch = 1;
    param.cmn.low_bound = 8;
    param.cmn.high_bound = high;
    param.cmn.ratio_k = 4;
    param.cmn.skinmap_threshold = 50;
    param.cmn.dist_switch = static_cast<uint8_t>(dist_switch);
    param.cmn.dist_level[0] = 20;
    param.cmn.dist_level[1] = 100;
    param.pref.curve_b[0] = 0;
    param.pref.curve_b[1] = 255;
    param.pref.curve_b[2] = 128;
    param.pref.curve_b[3] = 128;
    EXPECT_EQ(face_set_param(run.ctx.get(), param), 0);
    const int32_t on = 1;
    EXPECT_EQ(face_set_aifa_enable(run.ctx.get(), on), 0);
    run.frame = std::make_unique<AifaFrame>(16, 12, 0);
    AifaFrame& f = *run.frame;
    f.info.aifa_count = static_cast<int32_t>(faces.size());
    f.info.fd.count = static_cast<int32_t>(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const SkinFace& sf = faces[i];
        f.record(static_cast<int32_t>(i), sf.x0, sf.y0, sf.x1, sf.y1);
        f.skin(sf.x0, sf.y0, sf.x1, sf.y1, 1);
        f.colour(sf.x0, sf.y0, sf.x1, sf.y1, sf.rgb[0], sf.rgb[1], sf.rgb[2]);
        const int32_t half = (sf.y0 + sf.y1 + 1) / 2;
        if (sf.lower_r != 0) f.colour(sf.x0, half, sf.x1, sf.y1, sf.lower_r, sf.rgb[1], sf.rgb[2]);
        f.info.fd.face[i] = sf.fd;
    }
    EXPECT_EQ(set_aifa(run.ctx.get(), f), 0);
    EXPECT_EQ(run.ctx->aifa_valid, 1);
    EXPECT_EQ(face_set_windows(run.ctx.get()), 0);
    EXPECT_EQ(face_set_stat_windows(run.ctx.get()), 0);
    std::vector<awb_face_block> blocks(16 * 12);
    const face_stat_request req = {blocks.data(), 16};
    EXPECT_EQ(face_get_stat_result(run.ctx.get(), req), 0);
    return run;
}

int32_t fd_size(const face_fd_face& f) { return (f.box[2] - f.box[0] + 1) * (f.box[3] - f.box[1] + 1); }

TEST(FaceCommon, SkinMapFacesDroppedAndWeighted) {
    // Half its blocks at R 129 (inside the bounds), half at 125 but near in colour: R = L x 16 - 1.
    const SkinFace big_dark = {8, 1, 11, 4, box(-200, -900, 600, -100), {129, 1000, 600}, 125};
    const SkinFace mid = {1, 1, 4, 4, box(-900, -900, -300, -300), {800, 1000, 600}, 0};
    const SkinFace small = {12, 7, 14, 9, box(500, 300, 800, 600), {900, 1000, 500}, 0};
    const int32_t s_mid = fd_size(mid.fd) >> 4, s_small = fd_size(small.fd) >> 4;
    struct Case {
        const char* name;
        std::vector<SkinFace> faces;
        int32_t high, dist_switch;
        int32_t golden;
        std::vector<int32_t> rgb;
    } cases[] = {
        {"dark face dropped", {big_dark, mid, small}, 250, 0, 1,
         {awb_div_round(800 * s_mid + 900 * s_small, s_mid + s_small), 1000,
          awb_div_round(600 * s_mid + 500 * s_small, s_mid + s_small)}},
        {"far colour loses its weight", {big_dark, mid, small}, 250, 1, 1, {800, 1000, 600}},
        {"all dropped", {mid, small}, 40, 0, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostLog::lines().clear();
        StatRun run = run_skin_faces(c.faces, c.high, c.dist_switch);
        const face_frame_result& r = run.ctx->result;
        EXPECT_EQ(r.golden, c.golden);
        EXPECT_EQ((std::vector<int32_t>{r.final_rgb[0], r.final_rgb[1], r.final_rgb[2]}), c.rgb);
        if (c.golden < 0) {
            EXPECT_EQ(r.final_size_sum, 0);
            EXPECT_EQ(HostLog::with("[0][FaceAWB] Face Final Total Size Sum is 0\n").size(), 1u);
        } else {
            EXPECT_EQ(r.skinmap_faces, 3);
            EXPECT_EQ(run.ctx->stat[0].type, 2);
            EXPECT_EQ(run.ctx->face_size[0], 0);
            EXPECT_EQ(HostLog::with("[0][FaceAWB] Face RGB too bright or too dark Idx:0, RGB(127, 1000, 600), Bound(128, 4000)\n")
                          .size(),
                      1u);
        }
    }
}

// The grid grows after the AIFA information arrived: the skin map no longer covers it, so the faces
// fall back to the statistic blocks instead of reading past the buffer.
TEST(FaceCommon, GridGrowthAfterAifaFallsBack) {
    StatRun run = run_skin_faces({{1, 1, 4, 4, box(-900, -900, -300, -300), {800, 1000, 600}, 0}}, 250, 0);
    const face_stat_geometry grown = {{0, 0}, 64, 48};
    ASSERT_EQ(face_set_stat_geometry(run.ctx.get(), grown), 0);
    std::vector<awb_face_block> blocks(64 * 48);
    const face_stat_request req = {blocks.data(), 64};
    err_lines().clear();
    ASSERT_EQ(face_get_stat_result(run.ctx.get(), req), 0);
    EXPECT_EQ(run.ctx->stat[0].type, 0);
    ASSERT_EQ(err_lines().size(), 1u);
    EXPECT_EQ(err_lines()[0].rfind("[0] AIFA error! revert to original statistic algo.", 0), 0u);
}

// The debug words carry the golden face's boxes, window, colour and the frame's colour; the debug
// points the light areas and the face colour's XY. A short block is not written.
TEST(FaceDebug, WordsAndPoints) {
    const SkinFace mid = {1, 1, 4, 4, box(-900, -900, -300, -300), {800, 1000, 600}, 0};
    const SkinFace small = {12, 7, 14, 9, box(500, 300, 800, 600), {900, 1000, 500}, 0};
    StatRun run = run_skin_faces({mid, small}, 250, 0);
    face_ast_data* ctx = run.ctx.get();
    std::vector<int32_t> words(FACE_DBG_BLOCK_BYTES / 4, -7);
    awb_dbg_blocks req = {words.data(), FACE_DBG_BLOCK_BYTES - 4, nullptr, 0};
    ASSERT_EQ(face_write_debug(ctx, req), 0);
    EXPECT_EQ(words[722], -7);  // a short block is left alone
    req.size1 = FACE_DBG_BLOCK_BYTES;
    ASSERT_EQ(face_write_debug(ctx, req), 0);
    EXPECT_EQ(words[722], 2);
    EXPECT_EQ((std::vector<int32_t>(words.begin() + 723, words.begin() + 727)),
              (std::vector<int32_t>{-300, -900, -900, -300}));
    const face_window& w0 = ctx->win[0];
    EXPECT_EQ((std::vector<int32_t>(words.begin() + 755, words.begin() + 759)),
              (std::vector<int32_t>{w0.right, w0.left, w0.top, w0.bottom}));
    EXPECT_EQ(words[759], 1);
    EXPECT_EQ(words[777], 0);
    EXPECT_EQ(words[778], 2);
    const face_frame_result& r = ctx->result;
    EXPECT_EQ((std::vector<int32_t>(words.begin() + 779, words.begin() + 782)),
              (std::vector<int32_t>{(r.final_rgb[0] + 8) >> 4, (1000 + 8) >> 4, (r.final_rgb[2] + 8) >> 4}));
    EXPECT_EQ((std::vector<int32_t>(words.begin() + 788, words.begin() + 790)), (std::vector<int32_t>{800, 600}));
    EXPECT_EQ(words[795], 0);
    EXPECT_EQ(words[796], 3);  // AIFA faces 0 and 1
    EXPECT_EQ(words[718], -7);
    EXPECT_EQ(words[1045], -7);

    face_dbg_points points;
    std::memset(&points, 0xEE, sizeof points);
    ctx->param.pref.area[3] = {40, 30, 20, 10};
    ASSERT_EQ(face_get_debug_points(ctx, points), 0);
    const face_dbg_area& a = points.area[3];
    EXPECT_EQ((std::vector<int32_t>{a.right, a.left, a.up, a.down}), (std::vector<int32_t>{40, 30, 20, 10}));
    EXPECT_EQ((std::vector<int32_t>{points.face_xy.x, points.face_xy.y}), (std::vector<int32_t>{r.xy[0], r.xy[1]}));
    // No target list: seven targets, the first entry 1.
    EXPECT_EQ((std::vector<int32_t>{points.target_count, points.target_entry[0]}), (std::vector<int32_t>{7, 1}));
    int32_t kept;
    std::memset(&kept, 0xEE, sizeof kept);
    EXPECT_EQ(points.word_136_137[0], kept);  // not written
}

// ---- The skin-colour light predictor ----

// Lights i = 0..7 with their skin reference at (100 i, 50) (the same at every level), their
// neutral point at (100 i, 0), a tolerance of 10 and a light area of +-50 about the neutral point.
awb_face_param predictor_param() {
    awb_face_param p = {};
    for (int32_t i = 0; i < 8; ++i) {
        face_skin_light& l = p.ast.light[i];
        for (face_point& r : l.ref) r = {100 * i, 50};
        l.neutral = {100 * i, 0};
        l.tolerance = 10;
        l.gain_r = l.gain_b = 512;
        p.pref.area[i] = {100 * i + 50, 100 * i - 50, 50, -50};
    }
    p.ast.near_weight = 60;
    p.ast.spread_weight = 40;
    return p;
}

FacePtr make_predictor(int32_t strobe) {
    auto ctx = make_face();
    awb_face_param p = predictor_param();
    EXPECT_EQ(face_set_param(ctx.get(), p), 0);
    const face_input input = {{0, strobe, 1, 100, 140, 0, 0, 0, 0}};
    EXPECT_EQ(face_set_input(ctx.get(), input), 0);
    return ctx;
}

std::vector<int32_t> weights_of(const int32_t* w) { return std::vector<int32_t>(w, w + 8); }

TEST(FacePredictor, Weighting) {
    struct Case {
        const char* name;
        int32_t strobe;
        bool distance;
        face_point skin;
        std::vector<int32_t> want;
    } cases[] = {
        {"on the cwf reference", 0, true, {400, 50}, {0, 0, 0, 0, 100, 0, 0, 0}},
        {"on the strobe reference, strobe fired", 1, true, {0, 50}, {100, 0, 0, 0, 0, 0, 0, 0}},
        {"left of tungsten", 0, false, {50, 50}, {0, 100, 0, 0, 0, 0, 0, 0}},
        {"right of shade", 0, false, {650, 90}, {0, 0, 0, 0, 0, 0, 100, 0}},
        {"between tungsten and warm fluorescent", 0, false, {130, 50}, {0, 70, 30, 0, 0, 0, 0, 0}},
        {"between fluorescent and daylight", 0, false, {450, 80}, {0, 0, 0, 25, 0, 75, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = make_predictor(c.strobe);
        face_point refs[8] = {};
        fast_interp_skin_refs(ctx.get(), 1000, refs);
        int32_t w[8] = {};
        const int32_t rc = c.distance ? fast_calc_distance_weight(ctx.get(), c.skin, refs, w)
                                      : fast_calc_locus_weight(c.skin, refs, w);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(weights_of(w), c.want);
    }
}

// Without the strobe, light 0 takes no weight however near its reference the skin lies; weights
// fall with the squared distance and vanish beyond two and a half times the reach.
TEST(FacePredictor, DistanceWeightsSkipTheStrobeWithoutIt) {
    auto ctx = make_predictor(0);
    face_point refs[8] = {};
    fast_interp_skin_refs(ctx.get(), 1000, refs);
    int32_t w[8] = {};
    ASSERT_EQ(fast_calc_distance_weight(ctx.get(), {10, 50}, refs, w), 0);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(ctx->nearest_light, 1);
    EXPECT_EQ(ctx->nearest_dist, 90);
    // Light 1 at 90 takes most, light 2 at 190 the rest; the others lie beyond 2.5 x 90.
    EXPECT_GT(w[1], w[2]);
    EXPECT_GT(w[2], 0);
    EXPECT_EQ(w[1] + w[2], 100);
    for (int32_t i = 3; i < 8; ++i) EXPECT_EQ(w[i], 0) << i;
    EXPECT_EQ(fast_calc_distance_weight(ctx.get(), {10, 50}, refs, nullptr), 3);
}

// Skin points and references at the int32 ends (XY points follow the host's rotation pair): the
// squared distances and the locus projection saturate instead of overflowing, the weights stay
// shares of 100.
TEST(FacePredictor, PointsAtTheInt32Ends) {
    const int32_t ends[] = {INT32_MIN, -1, 0, INT32_MAX};
    for (int32_t sx : ends) {
        for (int32_t sy : ends) {
            for (int32_t rx : ends) {
                SCOPED_TRACE(testing::Message() << sx << " " << sy << " " << rx);
                auto ctx = make_predictor(0);
                face_point refs[8];
                for (int32_t i = 0; i < 8; ++i) refs[i] = {i % 2 == 0 ? rx : i < 4 ? INT32_MIN : INT32_MAX, rx / -2};
                int32_t w[8] = {};
                fast_calc_distance_weight(ctx.get(), {sx, sy}, refs, w);
                for (int32_t v : w) {
                    EXPECT_GE(v, 0);
                    EXPECT_LE(v, 100);
                }
                int32_t lw[8] = {};
                ASSERT_EQ(fast_calc_locus_weight({sx, sy}, refs, lw), 0);
                int32_t sum = 0;
                for (int32_t v : lw) sum += v;
                EXPECT_EQ(sum, 100);
            }
        }
    }
}

TEST(FacePredictor, NeutralShiftLightAndGain) {
    struct Case {
        const char* name;
        face_point skin;
        face_point neutral;
        int32_t light;
    } cases[] = {
        {"deviation inside the tolerance", {505, 45}, {500, 0}, 5},
        {"deviation beyond the tolerance", {530, 25}, {520, -15}, 5},
        {"neutral outside every area", {500, 200}, {500, 140}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = make_predictor(0);
        face_point refs[8] = {};
        fast_interp_skin_refs(ctx.get(), 1000, refs);
        int32_t w[8] = {};
        w[5] = 100;
        fast_predict_result r;
        ASSERT_EQ(fast_predict_neutral(ctx.get(), c.skin, 900, refs, w, &r), 0);
        EXPECT_EQ((std::vector<int32_t>{r.neutral.x, r.neutral.y}), (std::vector<int32_t>{c.neutral.x, c.neutral.y}));
        EXPECT_EQ((std::vector<int32_t>{r.shift.x, r.shift.y}),
                  (std::vector<int32_t>{c.neutral.x - 500, c.neutral.y}));
        EXPECT_EQ((std::vector<int32_t>{r.skin_ref.x, r.skin_ref.y}), (std::vector<int32_t>{c.skin.x - 500, c.skin.y - 50}));
        EXPECT_EQ(r.light, c.light);
        awb_gain_triple g;
        awb_xy_to_gain({c.neutral.x, c.neutral.y}, &g, ctx->xy_conv[0], ctx->xy_conv[1]);
        EXPECT_EQ((std::vector<int32_t>{r.gain[0], r.gain[1], r.gain[2]}), (std::vector<int32_t>{g.r, g.g, g.b}));
        EXPECT_EQ(r.rgb[1], 900);
    }
    auto ctx = make_predictor(0);
    face_point refs[8] = {};
    int32_t w[8] = {};
    fast_predict_result r;
    err_lines().clear();
    EXPECT_EQ(fast_predict_neutral(ctx.get(), {500, 0}, 900, refs, w, &r), 2);
    EXPECT_EQ((std::vector<int32_t>{r.gain[0], r.gain[1], r.gain[2], r.gain_factor[0], r.gain_factor[1], r.light,
                                    r.neutral.x, r.neutral.y}),
              (std::vector<int32_t>{512, 512, 512, 512, 512, 8, 0, 0}));
    EXPECT_EQ(err_lines(), std::vector<std::string>{"[FaceAstPredict][Error] FaceAst WeightSum is zero!! \n"});
}

// ---- The face statistic on statistic blocks ----

// A 12 x 10 grid of grey background blocks with a 6 x 6 skin patch at columns 3..8, rows 2..7.
constexpr int32_t kStatW = 12, kStatH = 10;
constexpr awb_face_block kGrey = {1000, 1000, 1000, 0};
constexpr awb_face_block kSkin = {1200, 800, 800, 0};

std::vector<awb_face_block> skin_grid() {
    std::vector<awb_face_block> g(kStatW * kStatH, kGrey);
    for (int32_t y = 2; y <= 7; ++y)
        for (int32_t x = 3; x <= 8; ++x) g[y * kStatW + x] = kSkin;
    return g;
}

struct StatCase {
    int32_t mode;
    int32_t window[4];  // left, right, top, bottom
    int32_t k = 4;
    int32_t low = 8;
    int32_t confidence = 100;
    int32_t landmark_weight = 0;
    int32_t dist_limit = 300;
};

// The tuning of the statistic cases: bounds L..H, the colour-distance limit, central and whole
// weights 1, landmarks trusted half, and the StatCV curve 100 down to 0 over distances 0..200.
FacePtr stat_face(const StatCase& c) {
    auto ctx = make_face(kStatW, kStatH);
    awb_face_param p = {};
    p.cmn.stat_mode = c.mode;
    p.cmn.ratio_k = c.k;
    p.cmn.low_bound = c.low;
    p.cmn.high_bound = 250;
    p.cmn.dist_limit = c.dist_limit;
    p.cmn.central_weight = 1;
    p.cmn.landmark_curve[0] = 0;
    p.cmn.landmark_curve[1] = 100;
    p.cmn.landmark_curve[2] = 50;
    p.cmn.landmark_curve[3] = 50;
    p.cmn.landmark_weight = c.landmark_weight;
    p.cmn.statcv_x[0] = 0;
    p.cmn.statcv_x[1] = 100;
    p.cmn.statcv_x[2] = 200;
    p.cmn.statcv_y[0] = 100;
    p.cmn.statcv_y[1] = 50;
    p.cmn.statcv_y[2] = 0;
    EXPECT_EQ(face_set_param(ctx.get(), p), 0);
    // One face whose FD box covers the window; the windows are set as the statistic-window step would.
    face_fd_info fd = {};
    fd.count = 1;
    fd.face[0] = box(-500, -600, 500, 600);
    fd.face[0].confidence = c.confidence;
    EXPECT_EQ(face_set_fd_info(ctx.get(), fd), 0);
    EXPECT_EQ(face_set_windows(ctx.get()), 0);
    EXPECT_EQ(face_set_stat_windows(ctx.get()), 0);
    for (face_window* w : {&ctx->win[0], &ctx->stat_win[0]}) {
        w->left = c.window[0];
        w->right = c.window[1];
        w->top = c.window[2];
        w->bottom = c.window[3];
        w->confidence = c.confidence;
    }
    return ctx;
}

void measure_blocks(face_ast_data* ctx, const std::vector<awb_face_block>& grid, int32_t per_row) {
    const face_stat_request req = {grid.data(), per_row};
    ASSERT_EQ(face_get_stat_result(ctx, req), 0);
}

void measure(face_ast_data* ctx, const std::vector<awb_face_block>& grid) { measure_blocks(ctx, grid, kStatW); }

TEST(FaceStat, Modes) {
    const auto grid = skin_grid();
    struct Case {
        const char* name;
        StatCase stat;
        std::vector<int32_t> rgb;
        int32_t color_ratio;   // -1: not checked
        const char* line;      // a line the case logs, or null
    } cases[] = {
        {"one block, mode 0", {0, {4, 4, 3, 3}}, {1200, 800, 800}, -1, nullptr},
        // Central columns 4..7 of row 1 (grey only), the window 2..9 of row 1: the central region has
        // one row, so the window is averaged whole.
        {"mode 1, one-row centre", {1, {2, 9, 1, 1}}, {1000, 1000, 1000}, -1,
         "[0][FaceAWB][fstat_get_stat_result_mode1]ERROR: Central statistic data is Abnormal! Idx:0\n"},
        // Mode 1 drops the grey blocks around the skin centre.
        {"mode 1, grey border dropped", {1, {2, 9, 1, 8}}, {1200, 800, 800}, -1, nullptr},
        // k = 0: G must be exactly L x 16 = 800: the 36 skin blocks of the 64 count.
        {"mode 2, k = 0", {2, {2, 9, 1, 8}, 0, 50}, {1200, 800, 800}, 563, nullptr},
        {"mode 3 on skin only", {3, {3, 8, 2, 7}}, {1200, 800, 800}, 1000, nullptr},
        // L x 16 = 1120: no block of the face is inside the bounds, so there is no reference.
        {"mode 2, nothing inside the bounds", {2, {3, 8, 2, 7}, 4, 70}, {0, 0, 0}, 0,
         "[0] Face Statistic Error!! Cen(0, 50), LM(0, 0) \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostLog::lines().clear();
        auto ctx = stat_face(c.stat);
        measure(ctx.get(), grid);
        const face_stat& st = ctx->stat[0];
        EXPECT_EQ((std::vector<int32_t>{st.rgb[0], st.rgb[1], st.rgb[2]}), c.rgb);
        if (c.color_ratio >= 0) {
            EXPECT_EQ(st.color_ratio, c.color_ratio);
        }
        if (c.line != nullptr) {
            EXPECT_EQ(HostLog::with(c.line).size(), 1u);
        }
    }
}

// The face confidence penalises the mean colour distance: a confidence of 0 adds twice the spread
// of the face centre, a full confidence adds the spread once (no landmarks) and no penalty.
TEST(FaceStat, ConfidencePenalty) {
    auto grid = skin_grid();
    // A centre of two skin tones, so that its sub-regions spread.
    for (int32_t y = 2; y <= 7; ++y)
        for (int32_t x = 3; x <= 5; ++x) grid[y * kStatW + x] = {1260, 800, 760, 0};
    for (int32_t confidence : {0, 100}) {
        SCOPED_TRACE(confidence);
        StatCase c = {2, {3, 8, 2, 7}};
        c.confidence = confidence;
        auto ctx = stat_face(c);
        measure(ctx.get(), grid);
        const face_stat& st = ctx->stat[0];
        EXPECT_GT(st.dist_var, 0);
        EXPECT_EQ(st.dist_l, st.mean_dist + (confidence == 0 ? 2 : 1) * st.dist_var);
        EXPECT_EQ(st.stat_cv, st.dist_l < 100 ? awb_interp_clamped(st.dist_l, 0, 100, 100, 50)
                                              : awb_interp_clamped(st.dist_l, 100, 200, 50, 0));
        EXPECT_EQ(st.eff_color_ratio, awb_div_round(st.color_ratio * st.stat_cv, 100));
    }
}

// With the landmark weight on but no feature region the skin tables trust, the landmark weight
// falls to 0 and the centre and the whole window decide.
TEST(FaceStat, NoUsableFeatureRegion) {
    const auto grid = skin_grid();
    StatCase c = {2, {3, 8, 2, 7}};
    c.landmark_weight = 1;
    auto ctx = stat_face(c);
    ASSERT_EQ(ctx->landmark_flag, 1);
    measure(ctx.get(), grid);
    EXPECT_EQ(ctx->landmark_weight[0], 0);
    const face_stat& st = ctx->stat[0];
    EXPECT_EQ((std::vector<int32_t>{st.rgb[0], st.rgb[1], st.rgb[2]}), (std::vector<int32_t>{1200, 800, 800}));
    EXPECT_EQ(HostLog::with("[0]FaceFeaCan WeightSumRGB,0,0,0, WeightCount,0").size(), 1u);
}

// Faces in the image corners with landmarks anywhere (beyond the domain, negative, extreme): every
// feature region is cut to the grid and keeps at least one block of the face.
TEST(FaceStat, CornerFacesAndWildLandmarks) {
    std::vector<awb_face_block> grid(kStatW * kStatH, kSkin);
    const int32_t corners[4][4] = {{0, 3, 0, 3}, {8, 11, 0, 3}, {0, 3, 6, 9}, {8, 11, 6, 9}};
    const int32_t wild[] = {-5000, 5000, INT32_MIN, INT32_MAX, -1001, 1001};
    int32_t k = 0;
    for (const auto& w : corners) {
        for (int32_t v : wild) {
            SCOPED_TRACE(testing::Message() << w[0] << "," << w[2] << " landmark " << v);
            StatCase c = {3, {w[0], w[1], w[2], w[3]}};
            c.landmark_weight = 1;
            auto ctx = stat_face(c);
            // A confidence table that trusts every region.
            for (auto& pair : ctx->param.ast.shift_conf)
                for (auto& table : pair)
                    for (int32_t& e : table) e = 256;
            face_fd_face& f = ctx->fd.face[0];
            const int32_t other = (k++ % 2 == 0) ? -(v / 2) : v;
            for (int32_t* lm : {f.left_eye, f.right_eye, f.mouth}) {
                lm[0] = v;
                lm[1] = other;
                lm[2] = other;
                lm[3] = v;
            }
            f.nose[0] = other;
            f.nose[1] = v;
            HostLog::lines().clear();
            measure(ctx.get(), grid);
            for (const char* region : {"FH", "CE", "VN", "LC", "RC"}) {
                const auto lines = HostLog::with(std::string("[0]") + region + " - SumRGB,");
                ASSERT_EQ(lines.size(), 1u) << region;
                EXPECT_EQ(lines[0].find("ValidCnt,0,"), std::string::npos) << lines[0];
            }
            const face_stat& st = ctx->stat[0];
            EXPECT_EQ((std::vector<int32_t>{st.rgb[0], st.rgb[1], st.rgb[2]}), (std::vector<int32_t>{1200, 800, 800}));
        }
    }
}

// ---- The predictor on the scene model ----

// A predictor tuning made from the scene model: each light's skin reference is the model skin's XY
// under it and its neutral point the XY whose gain makes the model grey neutral, with a light area
// around that point.
struct ModelLight {
    int32_t light;
    Spectrum spectrum;
};

std::vector<ModelLight> model_lights() {
    return {{AWB_LIGHT_T, tungsten()},           {AWB_LIGHT_WF, black_body(3300.0)},
            {AWB_LIGHT_F, fluorescent()},        {AWB_LIGHT_CWF, black_body(4000.0)},
            {AWB_LIGHT_DAYLIGHT, daylight_6500k()}, {AWB_LIGHT_SHADE, black_body(7500.0)},
            {AWB_LIGHT_DF, black_body(5000.0)}};
}

// The scene's 12-bit block values of a surface under a light.
std::array<int32_t, 3> model_block(const Sensor& sensor, const Spectrum& light, const Spectrum& surface) {
    const double scale = Scene().white_g / sensor.response(light, grey(1.0))[1];
    const std::array<double, 3> v = sensor.response(light, surface);
    return {static_cast<int32_t>(std::lround(v[0] * scale)), static_cast<int32_t>(std::lround(v[1] * scale)),
            static_cast<int32_t>(std::lround(v[2] * scale))};
}

face_point gain_xy_of_grey(const Spectrum& light) {
    const awb_xy_point p = awb_tuning::neutral_grey_xy(light);
    return {p.x, p.y};
}

TEST(FacePredictor, SkinOnTheSceneModelPredictsTheLight) {
    const Sensor sensor;
    auto ctx = make_face(kGridX, kGridY);
    const face_stat_geometry geometry = {{awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB}, kGridX, kGridY};
    ASSERT_EQ(face_set_stat_geometry(ctx.get(), geometry), 0);
    awb_face_param p = {};
    p.cmn.stat_mode = 0;
    p.cmn.low_bound = 2;
    p.cmn.high_bound = 250;
    p.cmn.window_ratio = 100;
    p.cmn.dist_weight_flag = 1;
    p.ast.near_weight = 100;
    p.ast.spread_weight = 100;
    for (int32_t& d : p.ast.dist_limit) d = 10;
    const awb_box_set boxes = awb_tuning::neutral_boxes();
    for (const ModelLight& m : model_lights()) {
        face_skin_light& l = p.ast.light[m.light];
        const std::array<int32_t, 3> skin = model_block(sensor, m.spectrum, skin_patch());
        face_point ref = {};
        awb_rgb_to_xy(&ref.x, &ref.y, skin[0], skin[1], skin[2], awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
        for (face_point& r : l.ref) r = ref;
        l.neutral = gain_xy_of_grey(m.spectrum);
        l.tolerance = 3;
        l.gain_r = l.gain_b = 512;
        // The light boxes of the grey points.
        const awb_xy_box& b = boxes.box[m.light];
        p.pref.area[m.light] = {b.x_upper, b.x_lower, b.y_upper, b.y_lower};
    }
    ASSERT_EQ(face_set_param(ctx.get(), p), 0);
    const face_input input = {{0, 0, 1, 100, 140, 0, 0, 0, 0}};
    ASSERT_EQ(face_set_input(ctx.get(), input), 0);

    for (const ModelLight& m : {model_lights()[0], model_lights()[4]}) {
        SCOPED_TRACE(m.light);
        // A grey world with a skin face, measured in its face window.
        Scene scene;
        scene.light = m.spectrum;
        scene.patches = {{6, 4, 4, 4, skin_patch()}};
        std::vector<awb_face_block> blocks;
        for (const auto& v : scene.render(sensor)) {
            blocks.push_back({static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2]), 0});
        }
        face_fd_info fd = {};
        fd.count = 1;
        fd.face[0] = box(-500, -556, -167, -111);  // blocks 30..49 x 20..39: the patch
        ASSERT_EQ(face_set_fd_info(ctx.get(), fd), 0);
        ASSERT_EQ(face_set_windows(ctx.get()), 0);
        ASSERT_EQ(face_set_stat_windows(ctx.get()), 0);
        measure_blocks(ctx.get(), blocks, kGridX);
        const face_stat& st = ctx->stat[0];
        ASSERT_GT(st.rgb[1], 0);

        face_point skin = {};
        awb_rgb_to_xy(&skin.x, &skin.y, st.rgb[0], st.rgb[1], st.rgb[2], awb_tuning::kNeutralRotA,
                      awb_tuning::kNeutralRotB);
        face_point refs[8] = {};
        int32_t w[8] = {};
        fast_interp_skin_refs(ctx.get(), st.rgb[1], refs);
        ASSERT_EQ(fast_calc_distance_weight(ctx.get(), skin, refs, w), 0);
        fast_predict_result r;
        ASSERT_EQ(fast_predict_neutral(ctx.get(), skin, st.rgb[1], refs, w, &r), 0);
        EXPECT_EQ(r.light, m.light);
        const face_point want = gain_xy_of_grey(m.spectrum);
        EXPECT_LE(awb_approx_distance(r.neutral.x, r.neutral.y, want.x, want.y), 4);
        // Within what the closed loop allows: the grey under the predicted gain is as neutral as one
        // XY step of gain at the light's point and the rounding of two Q9 gains leave it.
        awb_gain_triple g0;
        awb_xy_to_gain({want.x, want.y}, &g0, awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
        double step = 0.0;
        for (const awb_xy_point& e : {awb_xy_point{1, 0}, awb_xy_point{-1, 0}, awb_xy_point{0, 1}, awb_xy_point{0, -1}}) {
            awb_gain_triple g1;
            awb_xy_to_gain({want.x + e.x, want.y + e.y}, &g1, awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
            const double rr = (static_cast<double>(g1.r) / g1.g) / (static_cast<double>(g0.r) / g0.g);
            const double rb = (static_cast<double>(g1.b) / g1.g) / (static_cast<double>(g0.b) / g0.g);
            step = std::max({step, std::fabs(rr - 1.0), std::fabs(rb - 1.0)});
        }
        const double tol = step + 2.0 * 0.5 / std::min({g0.r, g0.g, g0.b});
        const std::array<double, 3> v = sensor.response(m.spectrum, grey(0.4));
        const double c[3] = {v[0] * r.gain[0], v[1] * r.gain[1], v[2] * r.gain[2]};
        EXPECT_LE(*std::max_element(c, c + 3) / *std::min_element(c, c + 3) - 1.0, tol)
            << r.gain[0] << " " << r.gain[1] << " " << r.gain[2];
    }
}

}  // namespace

// The face assist on the lights of make_predictor: a face on the daylight skin reference, a stable
// tolerance of 1 (one delay frame, stable threshold 5), P3 reaching 100 at a stable count of 4,
// full P0, P1, P2 and P4, speed 100 (no lag), a reduce step of 10 and a scene-change limit of 30.
struct AssistFixture {
    FacePtr ctx;
    explicit AssistFixture(int32_t portrait = 0, const std::function<void(awb_face_param&)>& tune = {})
        : ctx(make_face()) {
        awb_face_param p = predictor_param();
        p.cmn.dist_weight_flag = 1;
        p.cmn.reduce = 10;
        p.pref.speed = 100;
        p.ast.percentage = 1;
        p.ast.scale = 128;
        p.ast.gain_ratio = 100;
        for (auto& group : p.ast.shift_conf)
            for (auto& table : group)
                for (int32_t& v : table) v = 256;
        fast_tuning t = {};
        const int32_t stable[4] = {0, 4, 0, 100}, size[4] = {0, 100, 0, 100}, ratio[4] = {0, 1000, 0, 100};
        const int32_t strength[8] = {0, 100, 10, 50, 100, 0, 50, 100};
        std::memcpy(t.stable_curve, stable, sizeof stable);
        std::memcpy(t.size_curve, size, sizeof size);
        std::memcpy(t.ratio_curve, ratio, sizeof ratio);
        std::memcpy(t.strength, strength, sizeof strength);
        t.scene_lv_limit = 30;
        t.portrait_enable = portrait;
        for (auto& table : t.p1)
            for (int16_t& v : table) v = 100;
        std::memcpy(p.ast.assist_tuning, &t, sizeof t);
        if (tune) tune(p);
        EXPECT_EQ(face_set_param(ctx.get(), p), 0);
    }
    // One frame: input, enables, the frame's face colour, then the prediction and its result.
    int32_t frame(bool face, face_point xy = {500, 50}, int32_t lv = 100, int32_t smooth = 1, int32_t strobe = 0) {
        const face_input input = {{smooth, strobe, 1, lv, lv + 40, 0, 0, 0, 0}};
        EXPECT_EQ(face_set_input(ctx.get(), input), 0);
        const face_enables enables = {0, 0, 1};
        EXPECT_EQ(face_set_enable(ctx.get(), enables), 0);
        face_frame_result& r = ctx->result;
        r = face_frame_result{};
        if (face) {
            r.face_detect = 1;
            r.xy[0] = xy.x;
            r.xy[1] = xy.y;
            r.avg_rgb[0] = r.avg_rgb[1] = r.avg_rgb[2] = 900;
            r.avg_wei_rgb[0] = r.avg_wei_rgb[1] = r.avg_wei_rgb[2] = 900;
            r.max_size = 4000;
            r.avg_extra[0] = 1000;
        }
        const int32_t levels[2] = {0, 0};
        const int32_t rc = face_assist_predict(ctx.get(), levels);
        EXPECT_EQ(face_get_assist_result(ctx.get(), result), 0);
        return rc;
    }
    std::vector<int32_t> p3_of(int32_t light, int32_t p, face_point xy) {
        const face_p3_input in = {light, p, xy, {0, 0}};
        int32_t out[2] = {p, 100};
        EXPECT_EQ(face_calc_p3(ctx.get(), in, out), 0);
        return {out[0], out[1]};
    }
    face_assist_result result = {};
};

// A new face waits a delay frame (its R and B gain 0), stays unsteady until the history holds four
// frames, then steadies; P3 climbs with the stable count and the result carries the prediction.
TEST(FaceAssist, FrameSequence) {
    AssistFixture f;
    struct Step {
        int32_t status, stable, p3;
        bool delay;
        int32_t history;
    } steps[] = {
        {6, 0, 0, true, 1},    // delay frame, compared with an empty history
        {4, 0, 0, false, 2},   // history shorter than four
        {4, 0, 0, false, 3},
        {4, 0, 0, false, 4},
        {1, 1, 25, false, 5},  // the history agrees
        {1, 2, 50, false, 6},
    };
    for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.frame(true), 0);
        const Step& s = steps[k];
        EXPECT_EQ(f.ctx->fast.stable_status, s.status);
        EXPECT_EQ(f.ctx->fst.stable_cnt, s.stable);
        EXPECT_EQ(f.result.p3, s.p3);
        const int32_t* pred = f.ctx->fast.pred.gain;
        EXPECT_GT(pred[0], 0);
        EXPECT_EQ((std::vector<int32_t>(f.result.gain, f.result.gain + 3)),
                  (std::vector<int32_t>{s.delay ? 0 : pred[0], s.delay ? 512 : pred[1], s.delay ? 0 : pred[2]}));
        EXPECT_EQ(f.ctx->fst.hist_count, s.history);
        EXPECT_EQ(f.result.detect, 1);
        EXPECT_EQ(f.result.light, 5);  // daylight
        EXPECT_EQ((std::vector<int32_t>{f.result.neutral.x, f.result.neutral.y}), (std::vector<int32_t>{500, 0}));
    }
    // Confidence P0 P2 P3 P4 / 10^6 and P0 P3 / 100 with P0 = P2 = P4 = 100.
    EXPECT_EQ(f.result.confidence, 50);
    EXPECT_EQ(f.result.p0_p3, 50);
    // A face that jumps away from the history is unsteady again and not yet enqueued.
    EXPECT_EQ(f.frame(true, {300, 50}), 0);
    EXPECT_EQ(f.ctx->fast.stable_status, 4);
    EXPECT_EQ(f.ctx->fst.stable_cnt, 1);
    EXPECT_EQ(f.ctx->fst.hist_count, 6);
    EXPECT_EQ(f.result.light, 3);
    // The debug words show the frame: status, stable count, P3, the light and the neutral point.
    std::vector<int32_t> words(FACE_DBG_BLOCK_BYTES / 4, -7);
    awb_dbg_blocks req = {words.data(), FACE_DBG_BLOCK_BYTES, nullptr, 0};
    ASSERT_EQ(face_write_debug(f.ctx.get(), req), 0);
    EXPECT_EQ((std::vector<int32_t>{words[961], words[962], words[968], words[976], words[977], words[978]}),
              (std::vector<int32_t>{4, 1, 25, 3, 300, 0}));
}

// P3 and the face probability of a light by its distance to the face's neutral point; with the
// assist off every light keeps P3 100 and the face takes nothing.
TEST(FaceAssist, P3ByDistance) {
    AssistFixture f;
    for (int32_t k = 0; k < 5; ++k) f.frame(true);
    ASSERT_EQ(f.ctx->fast.p[5], 25);  // P3 25 at a stable count of 1
    struct Case {
        int32_t light, p;
        face_point xy;
        std::vector<int32_t> want;  // Pface, P3
    } cases[] = {
        {5, 80, {500, 0}, {0, 100}},     // on the neutral point: up to D0 nothing is taken
        {5, 80, {500, 100}, {20, 75}},   // at D2: 100 - 25 x R2 / 100
        {5, 80, {530, 40}, {9, 88}},     // at D1 = 50
        {8, 40, {600, 0}, {10, 75}},     // non-neutral uses its own P
        {9, 80, {500, 100}, {80, 100}},  // no such light: the preset stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        EXPECT_EQ(f.p3_of(c.light, c.p, c.xy), c.want);
    }
    const face_enables off = {0, 0, 0};
    ASSERT_EQ(face_set_enable(f.ctx.get(), off), 0);
    EXPECT_EQ(f.p3_of(5, 80, {500, 100}), (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(f.p3_of(8, 80, {500, 100}), (std::vector<int32_t>{0, 100}));
}

// Without a face the held probabilities fall by the reduce step per frame (light 0, the strobe,
// never) until they are spent and the assist resets; an LV jump resets at once.
TEST(FaceAssist, FacesGoneFadeAndReset) {
    struct Case {
        const char* name;
        int32_t lv_gone;
        int32_t portrait;
        std::vector<int32_t> fade;  // light 5's P on each gone frame
    } cases[] = {
        {"fade to the reset", 100, 0, {15, 5, 0}},
        {"scene change", 140, 0, {0}},
        {"portrait holds", 100, 2, {25, 25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssistFixture f(c.portrait);
        f.frame(true, {500, 50}, 100, 1, 1);  // a strobe frame lets light 0 take part
        for (int32_t k = 0; k < 4; ++k) f.frame(true);
        ASSERT_EQ(f.ctx->fst.p[5], 25);
        f.ctx->fst.p[0] = 7;
        for (size_t k = 0; k < c.fade.size(); ++k) {
            EXPECT_EQ(f.frame(false, {0, 0}, c.lv_gone), 0);
            EXPECT_EQ(f.ctx->fst.p[5], c.fade[k]) << k;
            const bool reset = c.fade[k] == 0;
            EXPECT_EQ(f.ctx->fst.p[0], reset ? 0 : 7) << k;
            EXPECT_EQ(f.ctx->fst.hist_count, reset ? 0 : 5) << k;
            EXPECT_EQ(f.result.detect, reset ? 0 : 1) << k;
            if (!reset) {
                EXPECT_EQ(f.result.light, 5) << k;
            }
        }
    }
}

// A strobe frame without smoothing takes the face as it comes: no XY smoothing, no history
// comparison, the face gain equal to the prediction; a zero face G is unusable.
TEST(FaceAssist, StrobeWithoutSmoothingAndBadFaceData) {
    AssistFixture f;
    for (int32_t k = 0; k < 5; ++k) f.frame(true);
    EXPECT_EQ(f.frame(true, {300, 50}, 100, 0, 1), 0);
    EXPECT_EQ(f.ctx->fast.stable_status, 1);
    EXPECT_EQ(f.result.light, 3);
    EXPECT_EQ(f.ctx->fst.tempo_face.x, 300);
    f.ctx->result.avg_wei_rgb[1] = 0;
    const int32_t levels[2] = {0, 0};
    HostLog::lines().clear();
    EXPECT_EQ(face_assist_predict(f.ctx.get(), levels), 2);
    EXPECT_NE(HostLog::printed().find("[FaceAst-Target] Statistic error! (0)\n"), std::string::npos);
}

// The target list with one face (the race points off): the nearest target's neutral point replaces
// the default prediction; a target whose skin point lies far beyond the nearest one weighs 0.
TEST(FaceAssist, TargetListOneFace) {
    auto tune = [](awb_face_param& p) {
        face_ast_tuning& a = p.ast;
        a.target_enable = 1;
        a.point[0] = {500, 50};  // skin
        a.point[1] = {520, 0};   // its neutral point
        a.point[2] = {900, 50};  // a far skin
        a.point[3] = {100, 0};
        for (int32_t k = 0; k < 2; ++k) {
            face_target_entry& t = a.target[k];
            t = {};
            t.enable = 1;
            t.tolerance = 10;
            t.lv_count = 1;
            t.skin_ref = static_cast<uint8_t>(2 * k);
            t.low_neutral[0] = static_cast<uint8_t>(2 * k + 1);
        }
    };
    AssistFixture list(0, tune);
    ASSERT_EQ(list.ctx->target_count, 2);
    HostLog::lines().clear();
    EXPECT_EQ(list.frame(true), 0);
    EXPECT_EQ((std::vector<int32_t>{list.ctx->fast.pred.neutral.x, list.ctx->fast.pred.neutral.y}),
              (std::vector<int32_t>{520, 0}));
    EXPECT_EQ(list.ctx->fast.pred.light, 5);
    EXPECT_EQ((std::vector<int32_t>{list.ctx->assist_value[0], list.ctx->assist_value[1]}),
              (std::vector<int32_t>{100, 0}));
    EXPECT_EQ(HostLog::with("[FaceAst-Target-List] FinalNeutXY(520, 0)\n").size(), 1u);
    EXPECT_EQ(HostLog::with("[FaceAst-Target-List] MgrFaceIdx(-1), Race(-1), RaceCV(0), FaceWei(100), FaceXY(500, 50), "
                            "PredNeuXY(520, 0), RefWei0(100), RefWei1(0), ")
                  .size(),
              1u);
    // Without the list the skin-colour predictor's own point stands.
    AssistFixture plain;
    EXPECT_EQ(plain.frame(true), 0);
    EXPECT_EQ(plain.ctx->fast.pred.neutral.x, 500);
}

// Merging the faces: a face far from the consensus leaves it; the others weigh by how near they
// stay (full below the near limit, fading to 0 at the far limit); nothing to merge is a failure.
TEST(FaceAssist, CombineDropsAFarFace) {
    AssistFixture f(0, [](awb_face_param& p) {
        fast_tuning t;
        std::memcpy(&t, p.ast.assist_tuning, sizeof t);
        t.near_limit = 20;
        t.far_limit = 200;
        std::memcpy(p.ast.assist_tuning, &t, sizeof t);
    });
    auto face = [](int32_t weight, int32_t x) {
        fast_list_face lf = {};
        lf.weight = weight;
        lf.g = 900;
        lf.pred.neutral = {x, 0};
        lf.pred.ref = {x, 50};
        lf.pred.tolerance = 10;
        return lf;
    };
    const fast_list_face faces[3] = {face(300, 500), face(100, 540), face(100, 900)};
    fast_predict_result out = {};
    ASSERT_EQ(fast_combine_target_list(f.ctx.get(), faces, 3, &out), 0);
    // First mean 588: the face at 900 (312 away) leaves; second mean 510: the face at 540 is 30
    // away and weighs 94 %: (300 x 100 x 500 + 100 x 94 x 540) / 39,400.
    EXPECT_EQ(out.neutral.x, 510);
    EXPECT_EQ(out.ref.x, 510);
    EXPECT_EQ(out.light, 5);
    const fast_list_face none[2] = {face(0, 500), face(0, 600)};
    EXPECT_EQ(fast_combine_target_list(f.ctx.get(), none, 2, &out), 2);
    EXPECT_EQ(fast_combine_target_list(f.ctx.get(), faces, 0, &out), 2);
}

}  // namespace awb_face_test
