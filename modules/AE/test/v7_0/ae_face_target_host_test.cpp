// The face target's state through libmerrow's exports (loaded with dlopen) with the camera
// stand-in: after init, a frame without faces starts face metering over (the reset line), and the
// EXIF block's face-target words show no face, a fail count far above any lock limit (1024, and
// the frame's own face target counted one more) and no face found.
#include "ae_loop_host.h"
#include "ae_report_types.h"

namespace {

class FaceTargetHost : public ::testing::Test, protected LoopHost {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("4", [](config::ae_group_Param&) {})); }
};

}  // namespace

TEST_F(FaceTargetHost, ResetAfterInitInTheExif) {
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[init_fd_info]"), Lines{"[init_fd_info] init fd info due to no face\n"});

    std::unique_ptr<ae_exif_block> exif(new ae_exif_block);
    memset(exif.get(), 0xCD, sizeof *exif);
    ae_algo_item item = {1, sizeof *exif, exif.get()};
    ae_algo_item_group group = {1, &item};
    ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &group, sizeof group), 1);
    const ae_exif_entry* e = exif->info.entry;
    struct Case { uint32_t entry, value; } cases[] = {
        {77, 3},     // face state: no face
        {675, 3},
        {676, 0},    // found count
        {677, 1025}, // fail count: 1024 from the reset, then the frame without a face
        {678, 0},    // trust count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e[c.entry].tag, AE_EXIF_TAG_BASE + c.entry) << c.entry;
        EXPECT_EQ(e[c.entry].value, c.value) << c.entry;
    }
}
