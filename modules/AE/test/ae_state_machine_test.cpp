// The transitions of the v7_0 exposure state machine: VSYNC states choose the main state, locks
// and the calculate flag move the sub-state, and states outside the tables are logged and kept.
#include <gtest/gtest.h>

#include <string>

#include "ae_default_tuning_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_state_machine_v7_0.h"
#include "ae_state_v7_0.h"

namespace {

// Adds a settled starting point and a one-frame driver to MeterInstance. The remembered VSYNC
// state and calculate flag equal the current ones, so a first frame with preview and calc 1 brings
// no change of its own; a test sees only the transitions its arguments cause.
struct Machine : MeterInstance {
    Machine() {
        // As after a completed init.
        s().common.state.main_state = AE_MAIN_STATE_PERFRAME;
        s().common.state.sub_state = AE_SUB_STATE_ACTIVE;
        s().common.state.prev_vsync_state = AE_VSYNC_PREVIEW;
        s().common.state.prev_calc = 1;
        s().common.vsync.state = AE_VSYNC_PREVIEW;
        s().common.vsync.calc = 1;
    }
    // Steps 1 and 2 of a frame.
    void frame(int32_t vsync, int32_t lock, int32_t calc, int32_t pending) {
        // The second lock word is not an argument, so a value a test puts in lock2 stays in force
        // over later frames until the test clears it.
        s().common.vsync.state = vsync;
        s().common.vsync.lock = lock;
        s().common.vsync.calc = calc;
        s().common.pending_updates = pending;
        // The main state has to be settled before the lock monitor runs, because the sub-state
        // that an unlock returns to depends on it.
        check_ae_state(d);
        check_lock_monitor(d);
    }
    int32_t main_state() { return s().common.state.main_state; }
    int32_t sub_state() { return s().common.state.sub_state; }
};

}  // namespace

// Every row starts from a fresh PERFRAME/ACTIVE machine, so no row depends on the one before.
// Pending updates matter by mode: PRECAP with 2 pending gives NO_PERFRAME/SKIP in target mode 0,
// but PERFRAME/ACTIVE in target mode 1.
TEST(AeStateMachine, VsyncStatesChooseMainAndSubState) {
    struct Case {
        int32_t vsync, target_mode, afae_perframe, pending, main, sub, no_perframe;
        const char* line;
    };
    const Case cases[] = {
        {AE_VSYNC_PRECAP, 0, 0, 0, AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE, 1,
         "[check_ae_state] change to PRECAP\n"},
        {AE_VSYNC_PRECAP, 0, 0, 2, AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_SKIP, 1,
         "[check_ae_sub_state] change to NO-PERFRAME/SKIP, cnt:2\n"},
        {AE_VSYNC_AFAE, 0, 0, 0, AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE, 1,
         "[check_ae_state] change to AFAE/NON-PERFRAME\n"},
        {AE_VSYNC_AFAE, 0, 1, 0, AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE, 0,
         "[check_ae_state] change to AFAE/PERFRAME\n"},
        {AE_VSYNC_POSTCAP, 0, 0, 0, AE_MAIN_STATE_CAL_INFO, AE_SUB_STATE_MONITOR, 0,
         "[check_ae_state] change to POSTCAP\n"},
        {AE_VSYNC_STROBE, 0, 0, 0, AE_MAIN_STATE_CAL_STROBE, AE_SUB_STATE_MONITOR, 0,
         "[check_ae_state] change to STROBE\n"},
        {AE_VSYNC_PRECAP, 1, 0, 2, AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE, 0,
         "[check_ae_state][HDR] change to PREVIEW\n"},
        {AE_VSYNC_POSTCAP, 1, 0, 0, AE_MAIN_STATE_CAL_INFO, AE_SUB_STATE_MONITOR, 0,
         "[check_ae_state][HDR] change to POSTCAP\n"},
    };
    for (const Case& k : cases) {
        Machine m;
        ae_tuning_group_v7_0(m.d)->flow.afae_perframe = k.afae_perframe;
        m.s().common.target_mode = k.target_mode;
        // Emptying the shared capture for each row keeps a line logged by an earlier row from
        // satisfying the search below.
        std::string& log = capture_log(AE_LOG_INFO);
        m.frame(k.vsync, 0, 1, k.pending);
        EXPECT_EQ(m.main_state(), k.main) << k.line;
        EXPECT_EQ(m.sub_state(), k.sub) << k.line;
        // The flag is 1 in exactly the rows that end in NO_PERFRAME, so AFAE gives 1 or 0
        // depending on the tuning's afae_perframe.
        EXPECT_EQ(m.s().common.no_perframe, k.no_perframe) << k.line;
        EXPECT_NE(log.find(k.line), std::string::npos) << log;
        EXPECT_EQ(m.s().common.state.prev_vsync_state, k.vsync);
        EXPECT_EQ(m.s().common.state_target_mode, k.target_mode);
    }
}

TEST(AeStateMachine, UnknownVsyncStateIsLoggedAndKeepsTheMainState) {
    for (int32_t target_mode : {0, 1}) {
        Machine m;
        m.s().common.target_mode = target_mode;
        // With the remembered target mode already equal, the unknown VSYNC state is the only
        // change in the frame, and the log can be compared as a whole.
        m.s().common.state_target_mode = target_mode;
        std::string& log = capture_log(0);  // error lines whatever the mask
        m.frame(6, 0, 1, 0);
        EXPECT_EQ(m.main_state(), AE_MAIN_STATE_PERFRAME);
        EXPECT_EQ(m.sub_state(), AE_SUB_STATE_ACTIVE);
        EXPECT_EQ(log, target_mode ? "[check_ae_state][HDR] error, unknown state:6\n"
                                   : "[check_ae_state] error, unknown state:6\n");
    }
}

TEST(AeStateMachine, PrecaptureWaitsWhileUpdatesArePendingAndResumesOnUnlock) {
    Machine m;
    m.frame(AE_VSYNC_PRECAP, 0, 1, 1);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_SKIP);
    // A lock in NO_PERFRAME holds LOCK until the lock clears.
    m.frame(AE_VSYNC_PRECAP, 1, 1, 1);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    EXPECT_EQ(m.s().common.lock_held, 1);
    // Pending updates dropping to 0 do not end LOCK; only the lock word clearing does, in the next
    // frame.
    m.frame(AE_VSYNC_PRECAP, 1, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    std::string& log = capture_log(AE_LOG_INFO);
    m.frame(AE_VSYNC_PRECAP, 0, 1, 3);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_SKIP);
    EXPECT_EQ(m.s().common.lock_held, 0);
    // The VSYNC state is still PRECAP, so this SKIP comes from the lock monitor, which looks at
    // the pending count (3) again on unlock.
    EXPECT_NE(log.find("[check_lock_monitor][LOCK] change to NO-PERFRAME/SKIP, cnt:3\n"), std::string::npos);
    // The calculate flag off and back on: MONITOR, then ACTIVE with nothing pending.
    m.frame(AE_VSYNC_PRECAP, 0, 0, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_MONITOR);
    m.frame(AE_VSYNC_PRECAP, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_ACTIVE);
}

TEST(AeStateMachine, LockChangesReenterLockAndUnlockReturnsByMainState) {
    Machine m;
    std::string& log = capture_log(AE_LOG_INFO);
    m.frame(AE_VSYNC_PREVIEW, 1, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    // The numbers are sub-state values: 1 is ACTIVE and 5 is LOCK.
    EXPECT_NE(log.find("[set_sub_state] curr:1, next:5\n"), std::string::npos);
    EXPECT_NE(log.find("[check_lock_monitor] lock:0/1, calculate:1\n"), std::string::npos);
    // 1 -> 2 is a lock change again (the bitwise or differs).
    m.s().common.state.sub_state = AE_SUB_STATE_ACTIVE;
    m.frame(AE_VSYNC_PREVIEW, 2, 1, 0);
    // The sub-state was put back to ACTIVE by hand, so finding LOCK here proves it was entered
    // again and not merely kept.
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    // The second lock word counts as a lock too; the same words again change nothing.
    m.s().common.vsync.lock2 = 2;
    // The combined lock stays 2 (2|0 before, 0|2 now), so nothing changes and LOCK holds. Clearing
    // lock2 then makes it 0, which is the unlock.
    m.frame(AE_VSYNC_PREVIEW, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    m.s().common.vsync.lock2 = 0;
    m.frame(AE_VSYNC_PREVIEW, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_ACTIVE);
    EXPECT_EQ(m.s().common.state.prev_calc, 1);

    // An unlock in CAL_INFO returns to MONITOR.
    m.frame(AE_VSYNC_POSTCAP, 1, 1, 0);
    // One frame does both steps: POSTCAP selects CAL_INFO, then the new lock puts LOCK in place of
    // the MONITOR that an unlocked POSTCAP gives.
    EXPECT_EQ(m.main_state(), AE_MAIN_STATE_CAL_INFO);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    m.frame(AE_VSYNC_POSTCAP, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_MONITOR);
}

TEST(AeStateMachine, UnsupportedMainStatesAreLoggedAndKept) {
    Machine m;
    m.s().common.state.main_state = AE_MAIN_STATE_INIT;
    m.s().common.state.sub_state = 0;
    std::string& log = capture_log(0);
    // The VSYNC state equals the remembered one, so INIT is still the main state when the lock
    // monitor runs. Lock and calculate flag both change here, yet just the lock error is logged.
    m.frame(AE_VSYNC_PREVIEW, 1, 0, 0);
    EXPECT_EQ(log, "[check_lock_monitor][LOCK] error, unsupported main state:0\n");
    EXPECT_EQ(m.sub_state(), 0);
    log.clear();
    ae_v7_0_state_record record{};
    record.main_state = 9;
    record.sub_state = 3;
    // Called directly on a bare record, without an instance or a frame. The number in the expected
    // line is main_state, 9; sub_state stays 3.
    check_ae_sub_state(&record, 0);
    EXPECT_EQ(record.sub_state, 3);
    EXPECT_EQ(log, "[check_ae_sub_state] error, unsupported sub state:9\n");
}
