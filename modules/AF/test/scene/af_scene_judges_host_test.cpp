// The face judge through libcorvin's exports, loaded as a camera host loads it: a face held in
// item 0 of AF_SETUP_AFO_V2 over several continuous-AF frames becomes face AF's region.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_process_items.h"

using af_host::lines_containing;
using af_host::props;

namespace {

constexpr uint32_t kDev = 4;

af_FaceDetectInfo host_face() {
    af_FaceDetectInfo f{};
    f.valid = 1;
    f.count = 1;
    const int32_t rect[4] = {1800, 1200, 400, 400};
    memcpy(f.rect, rect, sizeof rect);
    f.cv = 80;
    return f;
}

}  // namespace

// The face judge sees the face on its first frame, finds it away from the (empty) reference on the
// second and, the scene at rest, hands face AF the region: fd_status (+128) turns 1 and the
// monitor refocuses on the face.
TEST(SceneJudgesHost, HeldFaceTakesTheRegion) {
    props()["vendor.debug.af.log.enable"] = "1";
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    af_tuning::edit_block<af_face_View>(block.get()->face, [](af_face_View& v) {
        v.fd_enable = 1;
        v.fd_af_chg_mode = 1;  // a move counts
        v.fd_af_chg_thr = 70;
    });
    // The faces are given in the 4000 x 3000 sensor output: the init record's zoom crop names it
    // for the first set-up, the frame input for the others.
    af_InitInput record = af_tuning::initInput();
    record.zoom_crop = {0, 0, 4000, 3000};
    lib.init_v2(kDev, &block, &record);
    uint32_t mode = 2;
    af_ProcessItem mode_item = {0, 0, &mode, sizeof mode, 0};
    af_ProcessParam mode_param = {1, 0, &mode_item};
    lib.process(kDev, AF_SET_MODE, &mode_param, sizeof mode_param);

    af_AfoSetupInfo setup{};
    setup.config.blk_num_x = 16;  // the statistics grid
    setup.config.blk_num_y = 12;
    setup.fd_block = host_face();
    af_HandleInput in = af_tuning::frameInput();
    in.sensor_width = 4000;
    in.sensor_height = 3000;
    af_HandleOutput out{};
    af_HwConfig hw{};
    std::vector<int32_t> status, search, roi;
    std::vector<size_t> face_lines, refocus;
    for (int32_t f = 0; f < 4; ++f) {
        cam3a_test::LoggerCapture::clear();
        af_ProcessItem setup_items[1] = {{0, 0, &setup, sizeof setup, 0}};
        af_ProcessParam setup_param = {1, 0, setup_items};
        lib.process(kDev, AF_SETUP_AFO_V2, &setup_param, sizeof setup_param);
        ++in.frame_number;
        af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        lib.process(kDev, AF_HANDLE_V2, &param, sizeof param);
        status.push_back(out.fd_status);
        search.push_back(out.is_af_search);
        roi.push_back(out.roi_sel);
        face_lines.push_back(lines_containing("[FDAF][isFD] dCnt ").size());
        refocus.push_back(lines_containing("SCD_R: monitor, FaceAF 1/0 ").size());
    }
    lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(status, (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(face_lines, (std::vector<size_t>{1, 1, 1, 1}));
    EXPECT_EQ(refocus, (std::vector<size_t>{0, 1, 0, 0}));
    // The refocus: INIT, then a contrast search on the face region (ROISel 3).
    EXPECT_EQ(search.back(), 3);
    EXPECT_EQ(roi.back(), 3);
    EXPECT_EQ(roi.front(), 4);
}
