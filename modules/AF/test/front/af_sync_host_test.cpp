// Two cameras synchronised through the exports, as a host carries the sync record from one
// device's AF instance to the other's: commands 15 to 19 and 38 on devices 0 and 1 of one loaded
// library, and the synchronised position reaching the follower's lens through its next frame.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <stdlib.h>

#include "af_frame_items.h"
#include "af_front.h"
#include "af_host.h"
#include "af_main.h"
#include "af_syncaf.h"
#include "af_init_items.h"
#include "af_sync_items.h"
#include "af_tuning.h"

using af_host::lines_containing;
using af_host::props;

namespace {

struct Pair {
    af_host::Corvin lib;
    af_SyncRecord record = {};
    bool face[2] = {false, false};  // per device: face AF on and a face in its frames
    int32_t frames = 0;             // the face frames' numbers

    Pair() {
        props()["vendor.debug.af.log.enable"] = "1";
        lib.load();
    }
    ~Pair() {
        for (uint32_t d = 0; d < 2; ++d) lib.finalize(d, nullptr, 0, nullptr, nullptr);
    }

    // af_Init and AF_INIT_V2 with the builders' tuning and the camera's OTP.
    // With `face_on`, face AF is on and the frames carry one face in the middle of the sensor.
    void camera(uint32_t device, int32_t inf, int32_t macro, bool face_on = false) {
        lib.init_with(device, nullptr, 0);
        af_InitInput in = af_tuning::initInput();
        in.otp_inf_pos = inf;
        in.otp_macro_pos = macro;
        in.otp_middle_pos = 0;
        af_tuning::NvramBlock block;
        if (face_on) {
            af_tuning::edit_block<af_face_View>(block.get()->face, [](af_face_View& v) { v.fd_enable = 1; });
            in.zoom_crop = {0, 0, 4000, 3000};
        }
        if (device < 2) face[device] = face_on;
        lib.init_v2(device, &block, &in);
    }

    void manual_mode(uint32_t device, uint32_t mode) {
        af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
        af_ProcessParam param = {1, 0, items};
        lib.process(device, AF_SET_SYNC_MANUAL_MODE, &param, sizeof param);
    }

    // A sync command on the record, with the second item when given.
    void sync(uint32_t device, uint32_t command, int32_t* second = nullptr) {
        af_ProcessItem items[2] = {{0, 0, &record, sizeof record, 0}, {1, 0, second, 4, 0}};
        af_ProcessParam param = {second ? 2 : 1, 0, items};
        lib.process(device, command, &param, sizeof param);
    }

    // One frame of a still scene with the lens at `lens`; the frame's output.
    af_HandleOutput frame(uint32_t device, int32_t lens) {
        af_AfoSetupInfo setup = {};
        if (device < 2 && face[device]) {
            setup.config.blk_num_x = 16;
            setup.config.blk_num_y = 12;
            setup.fd_block.valid = 1;
            setup.fd_block.count = 1;
            const int32_t rect[4] = {1800, 1200, 400, 400};
            memcpy(setup.fd_block.rect, rect, sizeof rect);
            setup.fd_block.cv = 80;
        }
        af_ProcessItem setup_items[1] = {{0, 0, &setup, sizeof setup, 0}};
        af_ProcessParam setup_param = {1, 0, setup_items};
        lib.process(device, AF_SETUP_AFO_V2, &setup_param, sizeof setup_param);
        af_HandleInput in = af_tuning::frameInput();
        if (device < 2 && face[device]) {
            in.sensor_width = 4000;
            in.sensor_height = 3000;
            in.frame_number = ++frames;
        }
        in.cur_pos = lens;
        af_HandleOutput out = {};
        af_HwConfig hw = {};
        af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam param = {3, 0, items};
        lib.process(device, AF_HANDLE_V2, &param, sizeof param);
        return out;
    }
};

// The mapping the test expects: `pos` from [a0, a1] to [b0, b1], truncated.
int32_t mapped(int32_t pos, int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return b0 + (b1 - b0) * (pos - a0) / (a1 - a0);
}

// Device 0 (OTP 100..500) focuses in single AF on a flat scene, its lens following each frame's
// command, until the lens has rested for ten frames: where it rests is its focus result.
int32_t focus_device0(Pair& p) {
    p.camera(0, 100, 500);
    p.lib.process(0, AF_TRIGGER, nullptr, 0);
    int32_t lens = 300, still = 0;
    for (int i = 0; i < 400 && still < 10; ++i) {
        const int32_t next = p.frame(0, lens).focus_pos;
        still = next == lens ? still + 1 : 0;
        lens = next;
    }
    EXPECT_EQ(still, 10);
    EXPECT_GT(lens, 100);  // inside the OTP range, so that the mapping is no extrapolation
    EXPECT_LT(lens, 500);
    return lens;
}

}  // namespace

// Device 1 (OTP 120..560, master) hands over its OTP and table range with command 16; device 0
// maps its focus result into device 1's scale with command 17 (item 1 and record +56); device 1
// takes it with command 18 and its next frame takes the new result, waiting for the peer's face.
TEST(AfSyncHost, SixteenSeventeenEighteen) {
    Pair p;
    const int32_t result0 = focus_device0(p);
    p.camera(1, 120, 560);
    p.manual_mode(1, 3);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    EXPECT_EQ(p.record.sync_mode, 3);
    EXPECT_EQ(p.record.otp2_inf, 120);
    EXPECT_EQ(p.record.otp2_macro, 560);
    EXPECT_EQ(p.record.sync_dac, 120 * 65536 + 560);  // device 1's table range

    int32_t answer = -7;
    p.sync(0, AF_GET_SYNC_IO, &answer);
    const int32_t want = mapped(result0, 100, 500, 120, 560);
    EXPECT_EQ(answer, want);
    EXPECT_EQ(p.record.sync_dac, want);
    EXPECT_EQ(p.record.otp1_inf, 100);
    EXPECT_EQ(p.record.otp1_macro, 500);

    p.sync(1, AF_SET_SYNC_DATA);
    cam3a_test::LoggerCapture::clear();
    p.frame(1, 300);
    EXPECT_EQ(lines_containing("GetSync--init 1, FD 0\n").size(), 1u);
}

// The same through the pair of command 38 calls: device 0 sends (flag 0), device 1 receives
// (flag 1), maps the sender's position and focuses there at once: its command 16 reports it as
// its current focus DAC.
TEST(AfSyncHost, ThirtyEightPair) {
    Pair p;
    const int32_t result0 = focus_device0(p);
    p.camera(1, 120, 560);
    int32_t flag = 0;
    p.record.sync_mode = 0;
    p.sync(0, AF_SYNC_AF, &flag);
    EXPECT_EQ(p.record.af_result, result0);
    EXPECT_EQ(p.record.otp1_inf, 100);
    EXPECT_EQ(p.record.otp1_macro, 500);
    flag = 1;
    p.sync(1, AF_SYNC_AF, &flag);
    EXPECT_EQ(p.record.otp2_inf, 120);
    EXPECT_EQ(p.record.otp2_macro, 560);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    EXPECT_EQ(p.record.own_dac, mapped(result0, 100, 500, 120, 560));
    EXPECT_EQ(p.record.sync_mode, 3);  // the sender's word 0 made device 1 the master
}

// A position that cannot be mapped moves no lens: command 17 answers 65535 in item 1 and record
// +56, and command 38 leaves the receiver's focus where its frame had it.
TEST(AfSyncHost, InvalidMappingMovesNothing) {
    Pair p;
    p.camera(0, 100, 500);
    p.camera(1, 120, 560);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    p.record.otp2_inf = 560;  // crossed
    p.record.otp2_macro = 120;
    int32_t answer = -7;
    p.sync(0, AF_GET_SYNC_IO, &answer);
    EXPECT_EQ(answer, 65535);
    EXPECT_EQ(p.record.sync_dac, 65535);

    p.frame(0, 300);
    p.frame(1, 333);
    p.record = af_SyncRecord{};
    int32_t flag = 0;
    p.sync(0, AF_SYNC_AF, &flag);
    p.record.otp1_inf = 600;  // the sender's range crossed on the way
    flag = 1;
    p.sync(1, AF_SYNC_AF, &flag);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    EXPECT_EQ(p.record.own_dac, 333);
}

// Inside the library (its parts linked, the same commands through af_Process's dispatch): the
// synchronised DAC command 18 hands the master's core is the position command 17 mapped, and the
// one command 38 maps; neither is the requested position itself.
TEST(AfSyncHost, SyncDacOfEighteenAndThirtyEight) {
    af_tuning::NvramBlock block;
    auto init = [&block](uint32_t device, int32_t inf, int32_t macro) {
        af_front_init(device, nullptr, 0, nullptr, nullptr);
        af_InitInput in = af_tuning::initInput();
        in.otp_inf_pos = inf;
        in.otp_macro_pos = macro;
        in.otp_middle_pos = 0;
        af_HwConfig hw = {};
        af_InitOutput out = {};
        af_ProcessItem items[4] = {{0, 0, &in, sizeof in, 0}, {1, 0, &hw, sizeof hw, 0}, {2, 0, block.get(), 6408, 0},
                                   {3, 0, &out, sizeof out, 0}};
        af_ProcessParam param = {4, 0, items};
        af_front_process(device, AF_INIT_V2, &param, sizeof param);
    };
    af_SyncRecord record = {};
    auto sync = [&record](uint32_t device, uint32_t command, void* second) {
        af_ProcessItem items[2] = {{0, 0, &record, sizeof record, 0}, {1, 0, second, 4, 0}};
        af_ProcessParam param = {second ? 2 : 1, 0, items};
        af_front_process(device, command, &param, sizeof param);
    };
    init(0, 100, 500);
    init(1, 120, 560);
    AF_GetBuf_Main(0)->focus.requested_pos = 300;
    uint32_t master = 3;
    af_ProcessItem mode_item[1] = {{0, 0, &master, sizeof master, 0}};
    af_ProcessParam mode_param = {1, 0, mode_item};
    af_front_process(1, AF_SET_SYNC_MANUAL_MODE, &mode_param, sizeof mode_param);
    sync(1, AF_GET_SYNC_OUTPUT, nullptr);
    int32_t answer = 0;
    sync(0, AF_GET_SYNC_IO, &answer);
    EXPECT_EQ(answer, 340);
    sync(1, AF_SET_SYNC_DATA, nullptr);
    const af_SyncAF_Data* d1 = AF_GetBuf_SyncAF(1);
    EXPECT_EQ(d1->i4SyncDac, 340);
    EXPECT_EQ(d1->i4SyncNew, 1);

    SyncAF_RefreshReferences(AF_GetBuf_SyncAF(0), 0, 400);  // device 0's lens as its last frame saw it
    record = af_SyncRecord{};
    int32_t flag = 0;
    sync(0, AF_SYNC_AF, &flag);
    flag = 1;
    sync(1, AF_SYNC_AF, &flag);
    EXPECT_EQ(d1->i4SyncDac, mapped(400, 100, 500, 120, 560));
    EXPECT_EQ(AF_GetBuf_Main(1)->results.output.focus_pos, mapped(400, 100, 500, 120, 560));
    af_front_finalize(0, nullptr, 0, nullptr, nullptr);
    af_front_finalize(1, nullptr, 0, nullptr, nullptr);
}

// The "AFSyncParam" tuning slot reaches the commands: its manual mode 1 turns the host's master
// request into slave mode, which switches the AF mode to manual focus (254 and 255 are left
// alone), and its switch 1 turns command 17 into an answer of the record's own DAC.
TEST(AfSyncHost, TuningSlotReachesTheCommands) {
    af_front_init(0, nullptr, 0, nullptr, nullptr);
    af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = {};
    af_InitOutput out = {};
    af_ProcessItem init_items[4] = {{0, 0, &in, sizeof in, 0}, {1, 0, &hw, sizeof hw, 0}, {2, 0, nullptr, 0, 0},
                                    {3, 0, &out, sizeof out, 0}};
    af_ProcessParam init_param = {4, 0, init_items};
    af_front_process(0, AF_INIT_V2, &init_param, sizeof init_param);
    af_Main_Data* main = AF_GetBuf_Main(0);
    EXPECT_EQ(main->slots.sync_param[0], -1);  // initialisation's start values
    EXPECT_EQ(main->slots.sync_param[1], -1);
    main->slots.sync_param[0] = 1;
    auto manual = [](uint32_t mode) {
        af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
        af_ProcessParam param = {1, 0, items};
        af_front_process(0, AF_SET_SYNC_MANUAL_MODE, &param, sizeof param);
    };
    manual(254);
    EXPECT_EQ(main->mode.mode, 1);
    EXPECT_EQ(SyncAF_GetSyncMode(AF_GetBuf_SyncAF(0)), 0);
    manual(3);
    EXPECT_EQ(main->mode.mode, 6);
    EXPECT_EQ(SyncAF_GetSyncMode(AF_GetBuf_SyncAF(0)), 1);

    main->slots.sync_param[1] = 1;
    af_SyncRecord record = {};
    record.own_dac = 432;
    int32_t answer = 0;
    af_ProcessItem items[2] = {{0, 0, &record, sizeof record, 0}, {1, 0, &answer, 4, 0}};
    af_ProcessParam param = {2, 0, items};
    af_front_process(0, AF_GET_SYNC_IO, &param, sizeof param);
    EXPECT_EQ(answer, 432);
    af_front_finalize(0, nullptr, 0, nullptr, nullptr);
}

// A master in continuous AF takes a new synchronised result: the frame that takes it commands the
// lens to the synchronised DAC (the frame's default of keeping the lens where it is does not undo
// it), and the frames after it, the lens there, keep it there.
TEST(AfSyncHost, NewResultMovesTheMastersLens) {
    Pair p;
    const int32_t result0 = focus_device0(p);
    p.camera(1, 120, 560);
    uint32_t caf = 2;
    af_ProcessItem mode_item[1] = {{0, 0, &caf, sizeof caf, 0}};
    af_ProcessParam mode_param = {1, 0, mode_item};
    p.lib.process(1, AF_SET_MODE, &mode_param, sizeof mode_param);
    int32_t lens = 300;
    for (int i = 0; i < 10; ++i) lens = p.frame(1, lens).focus_pos;
    p.manual_mode(1, 3);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    int32_t answer = -7;
    p.sync(0, AF_GET_SYNC_IO, &answer);
    const int32_t want = mapped(result0, 100, 500, 120, 560);
    ASSERT_EQ(answer, want);
    ASSERT_NE(want, lens);
    p.sync(1, AF_SET_SYNC_DATA);
    EXPECT_EQ(p.frame(1, lens).focus_pos, want);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.frame(1, want).focus_pos, want) << i;
    // Without a new result the frame's default holds: the lens stays where it is.
    EXPECT_EQ(p.frame(1, lens).focus_pos, lens);
}

// The same master with face AF on and a face held in every frame: the new result also asks the
// face judge for a search (the monitor's trigger, in the frame that takes the result), and that
// search starts where the synchronised result put the lens: its first frame commands the
// synchronised DAC and its steps go on from there, not from where the lens was before the result.
TEST(AfSyncHost, NewResultsSearchStartsAtTheSyncedLens) {
    Pair p;
    const int32_t result0 = focus_device0(p);
    p.camera(1, 120, 560, true);
    uint32_t caf = 2;
    af_ProcessItem mode_item[1] = {{0, 0, &caf, sizeof caf, 0}};
    af_ProcessParam mode_param = {1, 0, mode_item};
    p.lib.process(1, AF_SET_MODE, &mode_param, sizeof mode_param);
    int32_t lens = 300;
    for (int i = 0; i < 10; ++i) {
        const af_HandleOutput out = p.frame(1, lens);
        ASSERT_EQ(out.is_af_search, 0) << i;  // at rest: any search after the result is the result's
        lens = out.focus_pos;
    }
    p.manual_mode(1, 3);
    p.sync(1, AF_GET_SYNC_OUTPUT);
    p.sync(0, AF_GET_SYNC_IO);
    p.sync(1, AF_SET_SYNC_DATA);
    const int32_t want = mapped(result0, 100, 500, 120, 560);
    ASSERT_GT(lens - want, 20);  // far enough apart that a search from the old lens shows
    cam3a_test::LoggerCapture::clear();
    EXPECT_EQ(p.frame(1, lens).focus_pos, want);
    EXPECT_EQ(lines_containing("SCD_R: monitor, FaceAF 1/0").size(), 1u);  // the face judge's trigger
    const af_HandleOutput first = p.frame(1, want);
    EXPECT_NE(first.is_af_search, 0);
    EXPECT_EQ(first.roi_sel, 3);  // on the face
    EXPECT_EQ(first.focus_pos, want);
    const af_HandleOutput second = p.frame(1, first.focus_pos);
    EXPECT_NE(second.is_af_search, 0);
    EXPECT_LE(std::abs(second.focus_pos - want), 10);
}
