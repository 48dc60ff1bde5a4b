// The SyncAF module through its interface: two cameras' buffers exchanging sync records as the
// host carries them, the DAC mapping with its limits, the calibration alignment, the manual mode,
// the failures (no mapping, missing OTP, unequal calibrations, sync off) and what the module keeps
// for the core and the debug information.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "af_syncaf.h"
#include "af_test_host.h"

namespace af_syncaf_test {

using cam3a_test::LoggerCapture;

namespace {

bool logged(const std::string& text) {
    const auto& l = LoggerCapture::lines();
    return std::find(l.begin(), l.end(), text) != l.end();
}

// One camera's buffer after initialisation: its OTP, its table range, a focus area.
struct Cam {
    std::unique_ptr<af_SyncAF_Data> data{new af_SyncAF_Data()};
    af_SyncAF_Data* d = data.get();

    explicit Cam(int32_t inf, int32_t macro, int32_t mid = 0, int32_t table_min = 0, int32_t table_max = 0) {
        af_test::install(1);
        af_InitInput in = {};
        in.otp_inf_pos = inf;
        in.otp_macro_pos = macro;
        in.otp_middle_pos = mid;
        in.focus_area = {10, 20, 30, 40};
        in.focus_area_type = 2;
        SyncAF_Init(d, &in, 1023);
        SyncAF_SetOtp(d, inf, macro, table_min, table_max);
        SyncAF_SetOtpMid(d, mid);
    }
    // This camera's calibration as command 22 gives it.
    void calibration(uint8_t qty, int32_t inf_ref = 0, int32_t macro_ref = 0, int32_t inf_shift = 0,
                     int32_t macro_shift = 0) {
        af_SyncOtpInfo info = {};
        info.qty = qty;
        info.inf_ref = inf_ref;
        info.macro_ref = macro_ref;
        info.inf_shift = inf_shift;
        info.macro_shift = macro_shift;
        updateAFOTPInfo(d, &info, sizeof info);
    }
};

// The master's example: OTP 100..500 against the slave's 120..560; at 300 the slave is at
// 120 + 440 x 200 / 400 = 340. The slave's command 16 hands over its OTP and table range, the
// master's command 17 maps its position and fills the record for the slave's command 18.
TEST(SyncAF, MapsThePositionIntoThePeersScale) {
    Cam master(100, 500);
    Cam slave(120, 560, 0, 100, 900);
    af_SyncRecord r = {};
    SyncAF_GetSyncOutput(slave.d, &r, 250);
    EXPECT_EQ(r.otp2_inf, 120);
    EXPECT_EQ(r.otp2_macro, 560);
    EXPECT_EQ(r.own_dac, 250);
    EXPECT_EQ(r.sync_dac, 100 * 65536 + 900);

    master.d->i4AfResult = 111;
    SyncAF_RefreshReferences(master.d, 0, 290);
    EXPECT_EQ(GetSyncIO(master.d, &r, 300, 1, -1), 340);
    EXPECT_EQ(r.sync_dac, 340);
    EXPECT_EQ(r.otp1_inf, 100);
    EXPECT_EQ(r.otp1_macro, 500);
    EXPECT_EQ(r.af_result, 290);  // the lens, the master not searching
    EXPECT_EQ(r.reference, 1);
    EXPECT_EQ(r.carry[1], 10);
    EXPECT_EQ(r.carry[5], 2);
    EXPECT_EQ(r.ae, 1);
    EXPECT_EQ(master.d->i4RngMin, 100);
    EXPECT_EQ(master.d->i4RngMax, 900);

    // While the master searches it reports where its run started.
    SyncAF_SetManualSyncMode(master.d, kAfSyncMaster, -1, nullptr);
    r.sync_mode = kAfSyncMaster;
    SyncAF_SetAfState(master.d, 3);
    GetSyncIO(master.d, &r, 300, 1, -1);
    EXPECT_EQ(r.af_result, 111);

    // The slave takes the result: its core moves the lens there.
    SyncAF_SetManualSyncMode(slave.d, kAfSyncMaster, -1, nullptr);
    SyncAF_SetFrameNumber(slave.d, 41);
    SyncAF_SetSyncData(slave.d, &r);
    int32_t dac = 0, ref = 0;
    EXPECT_EQ(SyncAF_TakeNewResult(slave.d, &dac, &ref), 1);
    EXPECT_EQ(dac, 340);
    EXPECT_EQ(ref, 1);
    EXPECT_EQ(slave.d->i4SyncFrame, 41);
    EXPECT_EQ(SyncAF_TakeNewResult(slave.d, &dac, &ref), 0);
}

// Record +56 of command 16 limits the mapped position; a range whose high end is not above its
// low end gives way to the whole mapping range (the focus range, or the largest DAC before any).
TEST(SyncAF, RangeLimitsFromTheRecord) {
    struct Case {
        int32_t packed, dac_min, dac_max, want_min, want_max, want;
    } cases[] = {
        {100 * 65536 + 50, 0, 0, 0, 1023, 340},     // high not above low
        {150 * 65536 + 900, 0, 0, 150, 900, 340},   // inside
        {400 * 65536 + 900, 0, 0, 400, 900, 400},   // the result limited up
        {100 * 65536 + 300, 0, 0, 100, 300, 300},   // and down
        {0 * 65536 + 5000, 50, 800, 50, 800, 340},  // ends outside the focus range: to it
        {100 * 65536 + 50, 50, 800, 50, 800, 340},
    };
    for (const Case& c : cases) {
        Cam master(100, 500);
        if (c.dac_max) SyncAF_SetMasterWords(master.d, 1, nullptr, 0, c.dac_min, c.dac_max);
        af_SyncRecord r = {};
        r.otp2_inf = 120;
        r.otp2_macro = 560;
        r.sync_dac = c.packed;
        EXPECT_EQ(GetSyncIO(master.d, &r, 300, 0, 0), c.want) << c.packed;
        EXPECT_EQ(master.d->i4RngMin, c.want_min) << c.packed;
        EXPECT_EQ(master.d->i4RngMax, c.want_max) << c.packed;
        EXPECT_EQ(r.sync_dac, c.want) << c.packed;
    }
}

// Below three calibration points the middle position, when it lies inside the range, is the
// macro point: of the slave's range in command 16 and of the own range in command 17.
TEST(SyncAF, MiddleAsMacroPointBelowThreePoints) {
    struct Case {
        int32_t mid;
        uint8_t qty;
        int32_t want_macro;
    } cases[] = {{400, 0, 400}, {400, 2, 400}, {600, 0, 500}, {100, 0, 500}, {400, 3, 500}};
    for (const Case& c : cases) {
        Cam slave(100, 500, c.mid);
        slave.calibration(c.qty);
        af_SyncRecord r = {};
        SyncAF_GetSyncOutput(slave.d, &r, 0);
        EXPECT_EQ(r.otp2_macro, c.want_macro) << c.mid << " " << int(c.qty);
        EXPECT_EQ(r.otp2_mid, c.mid);
        EXPECT_EQ(r.output_otp.qty, c.qty);
    }
    Cam master(100, 500, 400);
    af_SyncRecord r = {};
    r.otp2_inf = 120;
    r.otp2_macro = 560;
    EXPECT_EQ(GetSyncIO(master.d, &r, 250, 0, 0), 120 + 440 * 150 / 300);
    EXPECT_EQ(r.otp1_macro, 400);
}

// With three points or more both ranges are aligned to the calibration conditions: at each end
// the camera calibrated at the lower reference keeps its OTP and the other moves by its shift (at
// the macro end to its middle when it has one).
TEST(SyncAF, CalibrationAlignment) {
    struct Case {
        int32_t inf_ref1, inf_ref2, mac_ref1, mac_ref2, mid2;
        int32_t want[4];  // first infinity, first macro, second infinity, second macro
        int32_t tag;
    } cases[] = {
        {50, 40, 70, 70, 400, {100, 500, 200 + 400 * 10 / 100, 600}, 31},
        {50, 60, 70, 70, 400, {100 + 400 * 5 / 100, 500, 200, 600}, 32},
        {50, 50, 70, 70, 400, {100, 500, 200, 600}, 33},
        {50, 50, 70, 60, 400, {100, 500, 200, 400}, 13},
        {50, 50, 70, 60, 0, {100, 500, 200, 200 + 400 * 90 / 100}, 13},
        {50, 50, 70, 80, 400, {100, 300, 200, 600}, 23},
        {50, 40, 70, 80, 400, {100, 300, 240, 600}, 21},
    };
    for (const Case& c : cases) {
        Cam first(100, 500, 300);
        first.calibration(3, c.inf_ref1, c.mac_ref1, 5, 80);
        af_SyncRecord r = {};
        r.sync_mode = kAfSyncMaster;
        r.otp2_inf = 200;
        r.otp2_macro = 600;
        r.otp2_mid = c.mid2;
        r.output_otp.qty = 3;
        r.output_otp.inf_ref = c.inf_ref2;
        r.output_otp.macro_ref = c.mac_ref2;
        r.output_otp.inf_shift = 10;
        r.output_otp.macro_shift = 90;
        LoggerCapture::clear();
        GetSyncIO(first.d, &r, 300, 0, 0);
        const int32_t got[4] = {r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.want[i]) << c.tag << " word " << i;
        char line[96];
        snprintf(line, sizeof line, "GetSync Mappingtag --%d, %d %d %d %d\n", c.tag, c.want[0], c.want[1], c.want[2],
                 c.want[3]);
        EXPECT_TRUE(logged(line)) << line;
    }
}

// A shift from the host far beyond a percent gives a position limited to int32, not a wrapped one;
// such a range maps nothing.
TEST(SyncAF, HostileShiftSaturates) {
    Cam first(100, 500);
    first.calibration(3, 50, 70, 0, 0);
    af_SyncRecord r = {};
    r.otp2_inf = -2000000000;
    r.otp2_macro = 2000000000;
    r.output_otp.qty = 3;
    r.output_otp.inf_ref = 40;
    r.output_otp.macro_ref = 70;
    r.output_otp.inf_shift = INT32_MAX;
    EXPECT_EQ(GetSyncIO(first.d, &r, 300, 0, 0), kAfSyncNoMapping);
    EXPECT_EQ(r.otp2_inf, INT32_MAX);
}

// A position that cannot be mapped (a range crossed, beyond the largest DAC or negative) stays
// 65535 in the answer and in record +56 instead of being limited into a plausible DAC; missing
// OTP answers 65535 but leaves the computed value in +56; unequal calibrations answer the own DAC.
TEST(SyncAF, CommandSeventeenFailures) {
    struct Case {
        int32_t inf2, macro2;
        uint8_t qty2;
        int32_t want, want_record;
    } cases[] = {
        {560, 120, 0, kAfSyncNoMapping, kAfSyncNoMapping},  // crossed
        {120, 2000, 0, kAfSyncNoMapping, kAfSyncNoMapping},  // beyond the largest DAC
        {-5, 560, 0, kAfSyncNoMapping, kAfSyncNoMapping},    // negative
        {0, 560, 0, kAfSyncNoMapping, 280},                  // missing OTP
        {120, 560, 3, 432, 432},                             // unequal Qty: the own DAC
    };
    for (const Case& c : cases) {
        Cam master(100, 500);
        af_SyncRecord r = {};
        r.sync_mode = kAfSyncMaster;
        r.own_dac = 432;
        r.otp1_inf = 100;  // as an earlier exchange left them
        r.otp1_macro = 500;
        r.otp2_inf = c.inf2;
        r.otp2_macro = c.macro2;
        r.output_otp.qty = c.qty2;
        EXPECT_EQ(GetSyncIO(master.d, &r, 300, 0, 0), c.want) << c.inf2 << " " << c.macro2;
        EXPECT_EQ(r.sync_dac, c.want_record) << c.inf2 << " " << c.macro2;
    }
    EXPECT_TRUE(logged("[syncAF] Parameter Master/Slave Qty is not match (0, 3)\n"));
    EXPECT_TRUE(logged("GetSyncIO AF_OTP_zero (100,500,0,560), return 65535\n"));
}

// Switched off by the tuning slot the command answers the record's own DAC and leaves it whole.
TEST(SyncAF, SyncOffAnswersTheOwnDac) {
    Cam master(100, 500);
    af_SyncRecord r = {};
    r.own_dac = 432;
    r.otp2_inf = 120;
    r.otp2_macro = 560;
    const af_SyncRecord before = r;
    EXPECT_EQ(GetSyncIO(master.d, &r, 300, 0, 1), 432);
    EXPECT_EQ(memcmp(&r, &before, sizeof r), 0);
    EXPECT_TRUE(logged("GetSyncIO AF sync OFF"));
}

// Command 38: the sender fills the record (flag 0), the receiver maps the sender's position into
// its own scale and takes it; the sender's word 0, 1, 2 makes the receiver a master, a slave or
// the stored mode with phases 3, 2, 4.
TEST(SyncAF, CommandThirtyEightPair) {
    struct Case {
        int32_t word, mode, phase, sender_state, want_new, want_wait;
    } cases[] = {{0, 3, 3, 3, 1, 0}, {1, 1, 2, 3, 0, 60}, {1, 1, 2, 7, 0, 0}, {2, 2, 4, 3, 0, 0}};
    for (const Case& c : cases) {
        Cam sender(100, 500, 0);
        Cam receiver(120, 560, 0, 130, 900);
        SyncAF_RefreshReferences(sender.d, 0, 300);
        SyncAF_SetMasterFdStatus(sender.d, 1);
        SyncAF_SetAfState(sender.d, c.sender_state);
        af_SyncRecord r = {};
        r.sync_mode = c.word;
        EXPECT_EQ(syncAF(sender.d, 0, &r), -1);
        EXPECT_EQ(sender.d->i4SyncPhase, 0);
        EXPECT_EQ(r.otp1_inf, 100);
        EXPECT_EQ(r.otp1_macro, 500);
        EXPECT_EQ(r.af_result, 300);
        EXPECT_EQ(r.reference, 1);
        EXPECT_EQ(r.af_state, c.sender_state);

        SyncAF_SetFrameNumber(receiver.d, -4);
        receiver.d->i4SyncFrame = 99;
        // No frame gave the receiver a focus range yet: the mapping is bounded by the largest DAC.
        EXPECT_EQ(syncAF(receiver.d, 1, &r), 340) << c.word;
        EXPECT_EQ(receiver.d->i4SyncMode, c.mode) << c.word;
        EXPECT_EQ(receiver.d->i4SyncPhase, c.phase) << c.word;
        EXPECT_EQ(receiver.d->i4SyncState, 5);
        EXPECT_EQ(receiver.d->i4SyncDac, 340);
        EXPECT_EQ(receiver.d->i4SyncNew, c.want_new) << c.word;
        EXPECT_EQ(receiver.d->i4SyncFrame, c.want_new ? 0 : 99) << c.word;
        EXPECT_EQ(receiver.d->i4SlaveWait, c.want_wait) << c.word;
        EXPECT_EQ(receiver.d->i4PeerRef, 1);
        EXPECT_EQ(r.otp2_inf, 120);
        EXPECT_EQ(r.otp2_macro, 560);
    }
    // The receiver's table limits the result.
    Cam sender(100, 500);
    Cam receiver(120, 560, 0, 350, 900);
    SyncAF_RefreshReferences(sender.d, 0, 300);
    af_SyncRecord r = {};
    syncAF(sender.d, 0, &r);
    EXPECT_EQ(syncAF(receiver.d, 1, &r), 350);
}

// After any command 38 the alignment's first camera is the sender of 38 and the second the
// camera that runs the step.
TEST(SyncAF, CommandThirtyEightAlignsSenderFirst) {
    Cam sender(100, 500, 300);
    sender.calibration(3, 50, 70, 5, 80);
    Cam receiver(200, 600, 400);
    receiver.calibration(3, 40, 80, 10, 90);
    SyncAF_RefreshReferences(sender.d, 0, 300);
    af_SyncRecord r = {};
    syncAF(sender.d, 0, &r);
    syncAF(receiver.d, 1, &r);
    EXPECT_EQ(r.otp1_inf, 100);
    EXPECT_EQ(r.otp2_inf, 240);
    EXPECT_EQ(r.otp1_macro, 300);
    EXPECT_EQ(r.otp2_macro, 600);
    EXPECT_EQ(receiver.d->i4SyncDac, 240 + 360 * 200 / 200);
}

// A sender's position that cannot be mapped, or unequal calibrations, give no position: -1, the
// new-result flag untouched, the synchronised DAC the receiver's own last position.
TEST(SyncAF, CommandThirtyEightFailures) {
    struct Case {
        int32_t inf2, macro2;
        uint8_t qty;
    } cases[] = {{560, 120, 0}, {120, 5000, 0}, {120, 560, 3}};
    for (const Case& c : cases) {
        Cam sender(100, 500);
        Cam receiver(c.inf2, c.macro2, 0, 130, 900);
        sender.calibration(c.qty);
        SyncAF_RefreshReferences(sender.d, 0, 300);
        SyncAF_RefreshReferences(receiver.d, 0, 77);
        af_SyncRecord r = {};
        syncAF(sender.d, 0, &r);
        EXPECT_EQ(syncAF(receiver.d, 1, &r), -1) << c.inf2;
        EXPECT_EQ(receiver.d->i4SyncDac, 77) << c.inf2;
        EXPECT_EQ(receiver.d->i4SyncNew, 0) << c.inf2;
    }
}

// Command 18 as master: the new result, its frame (not below 0) and phase 0; as slave: the hold
// while the sender searches.
TEST(SyncAF, CommandEighteen) {
    struct Case {
        uint32_t mode;
        int32_t frame, sender_state, want_new, want_frame, want_wait, want_phase;
    } cases[] = {{3, 17, 3, 1, 17, 0, 0}, {3, -3, 0, 1, 0, 0, 0}, {1, 17, 3, 0, 0, 60, 2}, {1, 17, 7, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        Cam cam(120, 560);
        SyncAF_SetManualSyncMode(cam.d, c.mode, -1, nullptr);
        SyncAF_SetFrameNumber(cam.d, c.frame);
        af_SyncRecord r = {};
        r.sync_dac = 345;
        r.reference = 1;
        r.ae = 7;
        r.af_state = c.sender_state;
        r.carry[1] = 66;
        SyncAF_SetSyncData(cam.d, &r);
        EXPECT_EQ(cam.d->i4SyncDac, 345);
        EXPECT_EQ(cam.d->i4SyncNew, c.want_new) << c.mode;
        EXPECT_EQ(cam.d->i4SyncFrame, c.want_frame) << c.mode;
        EXPECT_EQ(cam.d->i4SlaveWait, c.want_wait) << c.mode;
        EXPECT_EQ(cam.d->i4SyncPhase, c.want_phase) << c.mode;
        EXPECT_EQ(SyncAF_GetMasterSoftAeStable(cam.d), 7);
        EXPECT_EQ(cam.d->rCarry[1], 66);
    }
}

// Command 15: the tuning's manual mode overrides the host's unless the host says 254 or 255;
// slave mode asks the core for manual focus.
TEST(SyncAF, ManualSyncMode) {
    struct Case {
        int32_t manual;
        uint32_t mode;
        int32_t want_mode, want_phase, want_af_mode;
    } cases[] = {{1, 3, 1, 2, 6}, {1, 254, 0, 0, 12}, {1, 255, 0, 0, 12}, {-1, 3, 3, 0, 12},
                 {0, 1, 1, 2, 6},  {3, 1, 3, 0, 12},   {-1, 7, 0, 0, 12}};
    for (const Case& c : cases) {
        Cam cam(120, 560);
        int32_t af_mode = 12;
        SyncAF_SetManualSyncMode(cam.d, c.mode, c.manual, &af_mode);
        EXPECT_EQ(SyncAF_GetSyncMode(cam.d), c.want_mode) << c.manual << " " << c.mode;
        EXPECT_EQ(SyncAF_GetSyncPhase(cam.d), c.want_phase) << c.manual << " " << c.mode;
        EXPECT_EQ(af_mode, c.want_af_mode) << c.manual << " " << c.mode;
    }
}

// Command 19 keeps the record for the debug information and sets the phase: a slave out of
// manual focus ends its wait, a master becomes the receiver of its peer.
TEST(SyncAF, CommandNineteen) {
    struct Case {
        uint32_t mode;
        int32_t af_mode, want_phase;
    } cases[] = {{1, 1, 0}, {1, 6, 2}, {3, 1, 3}};
    for (const Case& c : cases) {
        Cam cam(120, 560);
        af_SyncAF_DebugValues v = {};
        EXPECT_EQ(SyncAF_GetDebugValues(cam.d, &v), 0);
        SyncAF_SetManualSyncMode(cam.d, c.mode, -1, nullptr);
        af_SyncRecord r = {};
        r.sync_mode = 3;
        r.otp1_inf = 100;
        r.otp2_macro = 560;
        r.af_result = 300;
        r.sync_dac = 340;
        r.own_dac = 250;
        r.af_state = 7;
        r.ae = 1;
        SyncAF_SetSyncInfo(cam.d, &r, c.af_mode);
        EXPECT_EQ(SyncAF_GetSyncPhase(cam.d), c.want_phase) << c.mode << " " << c.af_mode;
        ASSERT_EQ(SyncAF_GetDebugValues(cam.d, &v), 1);
        const int32_t want[kAfSyncDebugCount] = {3, 100, 0, 0, 560, 300, 340, 250, 7, 1};
        for (int32_t i = 0; i < kAfSyncDebugCount; ++i) EXPECT_EQ(v.values[i], want[i]) << i;
    }
}

// Command 22: the host's bytes up to the record's 68, the rest zero.
TEST(SyncAF, CommandTwentyTwo) {
    uint8_t bytes[100];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        int32_t size, want_copied;
    } cases[] = {{23, 23}, {68, 68}, {100, 68}, {0, 0}};
    for (const Case& c : cases) {
        Cam cam(120, 560);
        memset(&cam.d->rOwnInfo, 0xee, sizeof cam.d->rOwnInfo);
        updateAFOTPInfo(cam.d, bytes, c.size);
        const uint8_t* got = reinterpret_cast<const uint8_t*>(&cam.d->rOwnInfo);
        for (int32_t i = 0; i < 68; ++i) EXPECT_EQ(got[i], i < c.want_copied ? bytes[i] : 0) << c.size << " " << i;
    }
    EXPECT_TRUE(logged("[updateAFOTPInfo] 513 1027 5 6 2055 2569 11 12 3597 4111 17 18 5139 21 22 23\n"));
}

// Initialisation: the start state and the dual-camera tuning, whose zero references fall back to
// the calibration's own codes.
TEST(SyncAF, InitAndTuning) {
    af_test::install(1);
    std::unique_ptr<af_SyncAF_Data> data{new af_SyncAF_Data()};
    af_InitInput in = {};
    in.otp_inf_pos = 120;
    in.otp_macro_pos = 560;
    in.otp_middle_pos = 300;
    in.focus_area = {1, 2, 3, 4};
    in.focus_area_type = 5;
    SyncAF_Init(data.get(), &in, 10);
    const af_SyncAF_Data& d = *data;
    EXPECT_EQ(d.i4MaxDac, 1023);
    EXPECT_EQ(d.i4SyncState, 3);
    EXPECT_EQ(d.i4RngMax, 818);
    EXPECT_EQ(d.i4RngMin, 204);
    EXPECT_EQ(d.i4Ae, 1);
    EXPECT_EQ(d.rCarry[1], 1);
    EXPECT_EQ(d.rCarry[5], 5);
    EXPECT_EQ(d.i4OtpMid, 300);

    data->rOwnInfo.cal4 = 44;
    data->rOwnInfo.cal5 = 55;
    af_SyncAF_Param p = {{0, 80, 5, 0x1234, 0x103, 0, 66}, 9, {11, 22, 33, 44}};
    SyncAF_SetParam(data.get(), &p);
    EXPECT_EQ(d.rOwnInfo.qty, 3);
    EXPECT_EQ(d.rOwnInfo.tuning_byte, 0x34);
    EXPECT_EQ(d.rOwnInfo.inf_ref, 44);
    EXPECT_EQ(d.rOwnInfo.macro_ref, 66);
    EXPECT_EQ(d.rOwnInfo.macro_shift, 80);
    EXPECT_EQ(d.rOwnInfo.inf_shift, 5);
    af_SyncAF_ManualOtp manual = {};
    SyncAF_GetManualOtp(data.get(), &manual);
    EXPECT_EQ(manual.mid, 33);
    EXPECT_EQ(SyncAF_GetManualOtpMid(data.get()), 33);
}

// The core's per-frame words: the references follow the posture offset from what initialisation
// set, the face wait is the first-launch wait and ends with the run's start position.
TEST(SyncAF, FrameWords) {
    Cam cam(120, 560, 300, 100, 900);
    SyncAF_RefreshReferences(cam.d, -20, 412);
    EXPECT_EQ(cam.d->i4OtpInf, 100);
    EXPECT_EQ(cam.d->i4OtpMac, 540);
    EXPECT_EQ(cam.d->i4OtpMid, 280);
    EXPECT_EQ(cam.d->i4TableMin, 80);
    EXPECT_EQ(cam.d->i4TableMax, 880);
    EXPECT_EQ(cam.d->i4LastAfResult, 412);
    SyncAF_RefreshReferences(cam.d, 10, 412);
    EXPECT_EQ(cam.d->i4OtpInf, 130);

    cam.d->i4SyncFrame = 55;
    SyncAF_SetFirstLaunch(cam.d, 1);
    int32_t frame = 0;
    EXPECT_EQ(SyncAF_GetFdWait(cam.d, &frame), 1);
    EXPECT_EQ(frame, 55);
    af_SyncAF_FrameWords w = {};
    SyncAF_GetFrameWords(cam.d, &w);
    EXPECT_EQ(w.first_launch, 1);
    EXPECT_EQ(w.launch_frame, 55);
    SyncAF_EndFdWait(cam.d, 333);
    EXPECT_EQ(SyncAF_GetFdWait(cam.d, &frame), 0);
    EXPECT_EQ(cam.d->i4AfResult, 333);
}

// The frame's three calls: the answer takes a new result once (the first launch waits when the
// peer saw no face) with the words the later steps read; the input step's record hands over the
// master's words and moves the references; the end's record holds the slave, ends the wait and
// hands the master's face status over.
TEST(SyncAF, FrameRecords) {
    Cam cam(120, 560, 300, 100, 900);
    cam.d->i4SyncNew = 1;
    cam.d->i4SyncDac = 640;
    cam.d->i4PeerRef = 0;
    cam.d->i4SyncFrame = 55;
    cam.d->i4SyncPhase = 2;
    cam.d->i4SyncMode = 1;
    cam.d->i4SlaveWait = 3;
    cam.d->i4Ae = 7;
    af_SyncAF_FrameOut out{};
    SyncAF_TakeFrame(cam.d, &out);
    EXPECT_EQ(out.new_result, 1);
    EXPECT_EQ(out.new_dac, 640);
    EXPECT_EQ(out.peer_ref, 0);
    EXPECT_EQ(out.words.sync_phase, 2);
    EXPECT_EQ(out.words.sync_mode, 1);
    EXPECT_EQ(out.words.slave_countdown, 3);
    EXPECT_EQ(out.words.first_launch, 1);
    EXPECT_EQ(out.words.launch_frame, 55);
    EXPECT_EQ(out.master_soft_ae_stable, 7);
    SyncAF_TakeFrame(cam.d, &out);  // taken once
    EXPECT_EQ(out.new_result, 0);
    EXPECT_EQ(out.words.first_launch, 1);
    cam.d->i4SyncNew = 1;
    cam.d->i4PeerRef = 1;  // the peer saw a face: no wait
    SyncAF_TakeFrame(cam.d, &out);
    EXPECT_EQ(out.words.first_launch, 0);

    af_SyncAF_FrameIn in{};
    in.posture_offset = -20;
    in.lens_pos = 412;
    in.soft_ae_stable = 1;
    in.area = {1, 2, 3, 4};
    in.range_max = 999;
    SyncAF_RunFrame(cam.d, &in);  // not leading: the master's words stay
    EXPECT_EQ(cam.d->i4OtpInf, 100);
    EXPECT_EQ(cam.d->i4LastAfResult, 412);
    EXPECT_EQ(cam.d->i4Ae, 7);
    in.master_words = 1;
    SyncAF_RunFrame(cam.d, &in);
    EXPECT_EQ(cam.d->i4Ae, 1);
    EXPECT_EQ(cam.d->rCarry[3], 3);
    EXPECT_EQ(cam.d->i4DacMax, 999);

    cam.d->i4FirstLaunch = 1;
    af_SyncAF_FrameEnd end{};
    end.slave_held = 1;
    end.launch_timed_out = 1;
    end.fd_status = 4;
    SyncAF_EndFrame(cam.d, &end);
    EXPECT_EQ(cam.d->i4SlaveWait, 2);
    EXPECT_EQ(cam.d->i4FirstLaunch, 0);
    EXPECT_EQ(cam.d->i4CoreRef, 0);  // not the master: its face status stays
    end = {};
    end.master = 1;
    end.fd_status = 4;
    SyncAF_EndFrame(cam.d, &end);
    EXPECT_EQ(cam.d->i4SlaveWait, 2);
    EXPECT_EQ(cam.d->i4CoreRef, 4);

    // Without a buffer the answer is empty and nothing is touched.
    out.new_result = 1;
    SyncAF_TakeFrame(nullptr, &out);
    EXPECT_EQ(out.new_result, 0);
    SyncAF_RunFrame(nullptr, &in);
    SyncAF_EndFrame(nullptr, &end);
}

// The debug forwarder reaches the recorder initialisation handed over, and nothing without one.
uint32_t g_hook[4];
int32_t record_hook(uint32_t device, uint32_t id, uint32_t value, uint32_t flag) {
    g_hook[0] = device;
    g_hook[1] = id;
    g_hook[2] = value;
    g_hook[3] = flag;
    return 0;
}

TEST(SyncAF, DebugHook) {
    af_test::install(0);
    EXPECT_EQ(AF_DbgHook_SyncAF(4, 1, 2, 3), -1);
    ASSERT_EQ(AF_Create_SyncAF(4), 0);
    EXPECT_EQ(AF_DbgHook_SyncAF(4, 1, 2, 3), -1);
    SyncAF_SetDebugHook(AF_GetBuf_SyncAF(4), record_hook);
    EXPECT_EQ(AF_DbgHook_SyncAF(4, 301, 77, 3), 0);
    EXPECT_EQ(g_hook[0], 4u);
    EXPECT_EQ(g_hook[1], 301u);
    EXPECT_EQ(g_hook[2], 77u);
    EXPECT_EQ(g_hook[3], 1u);
    AF_Delete_SyncAF(4);
}

}  // namespace

}  // namespace af_syncaf_test
