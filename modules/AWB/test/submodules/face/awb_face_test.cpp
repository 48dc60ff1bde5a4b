// The face sub-module driven as the core drives it: a record, its operations and its control
// switch, with both log callbacks captured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "awb_test_log.h"
#include "submodules/awb_assist_services.h"
#include "submodules/face/awb_face_types.h"

namespace {

using awb_test::HostLog;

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

// A record built and initialised as the registry does, on a W x H statistic grid.
std::unique_ptr<face_ast_data> make_face(int32_t w = 32, int32_t h = 24) {
    auto ctx = std::make_unique<face_ast_data>();
    std::memset(ctx.get(), 0, sizeof(face_ast_data));
    face_ast_config config = {};
    config.log = HostLog::log;
    config.log2 = err_log;
    config.log_enable = 1;
    EXPECT_EQ(face_constr(ctx.get(), &config, sizeof config), 0);
    EXPECT_EQ(face_init(0, ctx.get()), 0);
    const int32_t geometry[4] = {7, 9, w, h};
    EXPECT_EQ(face_ctrl(ctx.get(), FACE_CTRL_SET_STAT_GEOMETRY, geometry, sizeof geometry, nullptr, 0), 0);
    return ctx;
}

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
    ASSERT_EQ(face_ctrl(ctx, FACE_CTRL_SET_FD_INFO, &fd, sizeof fd, nullptr, 0), 0);
    ASSERT_EQ(face_ctrl(ctx, FACE_CTRL_FRAME_STEP, nullptr, 0, nullptr, 0), 0);
    ASSERT_EQ(face_ctrl(ctx, FACE_CTRL_STAT_WINDOWS, nullptr, 0, nullptr, 0), 0);
}

face_window_list window_list(face_ast_data* ctx) {
    face_window_list list = {};
    EXPECT_EQ(face_ctrl(ctx, FACE_CTRL_WINDOW_LIST, nullptr, 0, &list, sizeof list), 0);
    return list;
}

// Every control refuses a missing or mis-sized buffer with 5 and says which size it saw.
TEST(FaceCtrl, RefusesEachTypesBadSize) {
    auto ctx = make_face();
    uint8_t buf[5000] = {};
    struct Case {
        int32_t type;
        const void* in;
        int32_t in_size;
        void* out;
        int32_t out_size;
        const char* line;
    } cases[] = {
        {1, buf, 3293, nullptr, 0, "[0]Ctrl(1) - nullptr or size mismatch (3293, 3292)\n"},
        {1, nullptr, 8, nullptr, 0, "[0]Ctrl(1) - nullptr or size mismatch (8, 3292)\n"},
        {2, buf, 17, nullptr, 0, "[0]Ctrl(2) - nullptr or size mismatch (17, 16)\n"},
        {3, buf, 20, nullptr, 0, "[0]Ctrl(3) - nullptr or size mismatch (20, 16)\n"},
        {6, nullptr, 0, buf, 1795, "[0]Ctrl(6) - nullptr or size mismatch(1795)\n"},
        {6, nullptr, 0, buf, 1797, "[0]Ctrl(6) - nullptr or size mismatch(1797)\n"},
        {7, nullptr, 0, buf, 31, "[0]Ctrl(7) - nullptr or size mismatch (31, 32)\n"},
        {8, nullptr, 0, buf, 8, "[0]Ctrl(8) - nullptr or size mismatch(8)\n"},
        {9, buf, 7, nullptr, 0, "[0]Ctrl(9) - nullptr or size mismatch(IN-7, OUT-0)\n"},
        {10, buf, 24, buf, 4, "[0]Ctrl(10) - nullptr or size mismatch(IN-24, OUT-4)\n"},
        {11, nullptr, 0, nullptr, 60, "[0]Ctrl(11) - nullptr or size mismatch(IN-0, OUT-60)\n"},
        {12, nullptr, 0, buf, 0, "[0]Ctrl(12) - nullptr or size mismatch(0)\n"},
        {13, buf, 60, buf, 8, "[0]Ctrl(13) - nullptr or size mismatch(IN-60, OUT-8)\n"},
        {14, buf, 4529, nullptr, 0, "[0]Ctrl(14) - nullptr or size mismatch (4529, 4528)\n"},
        {15, nullptr, 0, nullptr, 4, "[0]Ctrl(15) - nullptr or size mismatch(4)\n"},
        {16, buf, 8, nullptr, 0, "[0]Ctrl(16) - nullptr or size mismatch (8)\n"},
        {17, nullptr, 0, buf, 609, "[0]Ctrl(17) - nullptr or size mismatch (609, 608)\n"},
    };
    for (const Case& c : cases) {
        err_lines().clear();
        EXPECT_EQ(face_ctrl(ctx.get(), c.type, c.in, c.in_size, c.out, c.out_size), 5) << c.type;
        EXPECT_EQ(err_lines(), std::vector<std::string>{c.line}) << c.type;
    }
    // Types outside 1..18 do nothing; a missing record is 3.
    err_lines().clear();
    EXPECT_EQ(face_ctrl(ctx.get(), 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(face_ctrl(ctx.get(), 19, nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(err_lines().empty());
    EXPECT_EQ(face_ctrl(nullptr, 1, buf, 3292, nullptr, 0), 3);
}

// The operations refuse null and oversized arguments and keep what they are given.
TEST(FaceOps, LifecycleInputAndEnables) {
    face_ast_data* none = nullptr;
    face_ast_config config = {};
    auto ctx = make_face();
    EXPECT_EQ(face_constr(ctx.get(), nullptr, 72), 4);
    EXPECT_EQ(face_constr(ctx.get(), &config, 73), 4);
    EXPECT_EQ(face_init(0, none), 3);
    EXPECT_EQ(face_notify(none, 1), 3);
    uint8_t param[FACE_PARAM_BYTES + 1] = {};
    EXPECT_EQ(face_set_param(ctx.get(), param, FACE_PARAM_BYTES + 1), 4);
    EXPECT_EQ(face_set_param(ctx.get(), param, FACE_PARAM_BYTES), 0);

    const int32_t input[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(face_set_input(ctx.get(), input, 40), 4);
    EXPECT_EQ(face_set_input(ctx.get(), input, 36), 0);
    EXPECT_EQ(ctx->first_light, 0);  // a strobe frame
    const int32_t no_strobe[9] = {};
    EXPECT_EQ(face_set_input(ctx.get(), no_strobe, 36), 0);
    EXPECT_EQ(ctx->first_light, 1);

    const int32_t enables[4] = {1, 0, 1, 1};
    EXPECT_EQ(face_set_enable(ctx.get(), enables, 16), 4);
    EXPECT_EQ(face_set_enable(ctx.get(), enables, 12), 0);
    int32_t word = -1;
    EXPECT_EQ(face_ctrl(ctx.get(), FACE_CTRL_QUERY_8, nullptr, 0, &word, 4), 0);
    EXPECT_EQ(word, 1);  // the face-assist enable

    err_lines().clear();
    EXPECT_EQ(face_notify(ctx.get(), 0), 0);
    EXPECT_EQ(err_lines(), std::vector<std::string>{"[0][Face] Unknown event(0) \n"});

    // Uninit for another sensor leaves the record; for its own it frees it.
    EXPECT_EQ(face_uninit(1, ctx.get()), 0);
    EXPECT_EQ(ctx->sensor, 0);
    ctx->aifa_buf = static_cast<uint8_t*>(std::malloc(20));
    ctx->aifa_buf_bytes = 20;
    EXPECT_EQ(face_uninit(0, ctx.get()), 0);
    EXPECT_EQ(ctx->sensor, -1);
    EXPECT_EQ(ctx->aifa_buf, nullptr);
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
        ctx->cfg_window_ratio = c.ratio;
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

// The host may report more faces than the limit: the limit is kept and both numbers logged.
TEST(FaceCommon, FaceCountLimited) {
    auto ctx = make_face();
    face_fd_info fd = {};
    fd.count = 20;
    HostLog::lines().clear();
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_SET_FD_INFO, &fd, sizeof fd, nullptr, 0), 0);
    EXPECT_EQ(ctx->fd.count, 16);
    EXPECT_EQ(HostLog::with("[0][fcmn_set_fd_info]"),
              std::vector<std::string>{"[0][fcmn_set_fd_info] FaceLimit(16), FaceNum(20 -> 16)\n"});
    fd.count = -3;
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_SET_FD_INFO, &fd, sizeof fd, nullptr, 0), 0);
    EXPECT_EQ(ctx->fd.count, 0);
    // A short record reads as zeros past its end.
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_SET_FD_INFO, &fd, 100, nullptr, 0), 0);
    EXPECT_EQ(ctx->fd.count, 0);
}

// AIFA off: its status says disabled and the state query reports 0; releasing the buffer frees it.
TEST(FaceCommon, AifaEnableAndRelease) {
    auto ctx = make_face();
    ctx->aifa_enable = 1;
    ctx->aifa_valid = 1;
    int32_t state = -1;
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_AIFA_STATE, nullptr, 0, &state, 4), 0);
    EXPECT_EQ(state, 1);
    const int32_t off = 0;
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_SET_AIFA_ENABLE, &off, 4, nullptr, 0), 0);
    EXPECT_EQ(ctx->aifa_status, 1);
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_AIFA_STATE, nullptr, 0, &state, 4), 0);
    EXPECT_EQ(state, 0);

    ctx->aifa_buf = static_cast<uint8_t*>(std::malloc(64));
    ctx->aifa_buf_bytes = 64;
    ctx->aifa_valid = 1;
    ASSERT_EQ(face_ctrl(ctx.get(), FACE_CTRL_FREE_AIFA, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(ctx->aifa_buf, nullptr);
    EXPECT_EQ(ctx->aifa_buf_bytes, 0);
    EXPECT_EQ(ctx->aifa_valid, 0);
    EXPECT_EQ(HostLog::with("[0][face_ctrl] Free AIFA buffer").size(), 1u);
    EXPECT_EQ(HostLog::with("[0]Ctrl - Free AIFA buffer:").size(), 2u);
}

}  // namespace
