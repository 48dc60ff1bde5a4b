// The frame's AE target through libmerrow's exports (loaded with dlopen) with the camera stand-in
// and a recording logger: the manual target of VSYNC item 2 in the AE information, the final-CW
// and probability lines of a plain scene, and the face target's frame line and the face words of
// the AE information with a face; the AE information's exposure CWR and target words.
#include <memory>

#include "ae_loop_host.h"
#include "ae_report_types.h"

namespace {

class TargetHost : public ::testing::Test, protected LoopHost {
protected:
    void SetUp() override {
        // Probability (0x4), target (0x20) and face (0x80) lines; face metering with the contrast
        // link, a robust face locking at once.
        ASSERT_NO_FATAL_FAILURE(start("164", [](config::ae_group_Param& g) {
            g.flow.face_en = 1;
            g.face.contrast_link_en = 1;
            for (int i = 0; i < 5; ++i) g.face.fd_lce_maxgain[i] = 308;
            g.face.bound_ratio[1] = 7168;
        }));
    }
};

}  // namespace

TEST_F(TargetHost, ManualPlainAndFace) {
    ae_vsync_target_item manual = {0, {1, 777}};
    host.extra_vsync[0] = {AE_VSYNC_ITEM_TARGET, sizeof manual, &manual};
    host.extra_count = 1;
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[get_ae_target_v7_0] manual target:"), Lines{"[get_ae_target_v7_0] manual target:777\n"});
    EXPECT_EQ(info().cwr, 777);

    // A plain scene: the final CW and the probability lines.
    manual.man_target[0] = 0;
    host_lines().clear();
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[get_cwr] FinalCW:").size(), 1u);
    EXPECT_EQ(host_lines_with("[handle_fd_cwr(before Face)] prob AET:").size(), 1u);
    EXPECT_TRUE(host_lines_with("[get_ae_target_v7_0] manual target:").empty());

    // A face.
    ae_fd_info faces = {};
    faces.count = 1;
    faces.face[0].box[0] = faces.face[0].box[1] = -300;
    faces.face[0].box[2] = faces.face[0].box[3] = 300;
    host.extra_vsync[1] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};
    host.extra_count = 2;
    host_lines().clear();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(host.run_frame(), 1);
    const Lines frame = host_lines_with("[check_face_target_v7_0][0] frm:");
    ASSERT_EQ(frame.size(), 3u);
    const ae_info_record r = info();
    EXPECT_GT(r.face_cwr, 0);
    EXPECT_GT(r.face_link_cwr, 0);
    EXPECT_EQ(r.face_link_max_gain, 308);
    EXPECT_NE(frame.back().find("FinalFaceCWR:" + std::to_string(r.face_cwr)), std::string::npos) << frame.back();
}

// The AE information's second CWR and its two target words follow their owners frame by frame in
// a closed loop: the AE exposure CWR the frame target decided, the main and the histogram-stretch
// targets, as the EXIF block carries them (entries 812, 784 and 785).
TEST_F(TargetHost, InformationCarriesTheExposureCwrAndTheTargets) {
    std::unique_ptr<ae_exif_block> exif(new ae_exif_block);
    ae_algo_item item = {1, sizeof *exif, exif.get()};
    ae_algo_item_group group = {1, &item};
    auto entry = [&](uint32_t n) { return static_cast<int32_t>(exif->info.entry[n].value); };
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(host.run_frame(), 1) << i;
        const ae_info_record r = info();
        memset(exif.get(), 0, sizeof *exif);
        ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &group, sizeof group), 1);
        ASSERT_EQ(exif->info.entry[812].tag, AE_EXIF_TAG_BASE + 812u);
        EXPECT_EQ(r.cwr2, entry(812)) << i;
        EXPECT_EQ(r.target_words[0], entry(784)) << i;
        EXPECT_EQ(r.target_words[1], entry(785)) << i;
        EXPECT_GT(r.cwr2, 0) << i;
        EXPECT_GT(r.target_words[0], 0) << i;
    }
}
