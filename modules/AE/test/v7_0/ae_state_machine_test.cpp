// The v7_0 exposure state machine: VSYNC states choose the main state, locks and the calculate
// flag move the sub-state, each pair of states acts on the frame (compute, refresh, hold or skip)
// and stores its result into the request's node, and states outside the tables are logged and kept.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "ae_default_tuning_v7_0.h"
#include "ae_handle_ae_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_result_queue_v7_0.h"
#include "ae_adapter_recorder.h"
#include "ae_state_machine_v7_0.h"
#include "ae_state_v7_0.h"

// The switched core is the v7_s platform's, which the platform selection installs: here a double
// that notes the call and, as a strobe frame's face target would, moves the flash LCE pair. It
// takes the v7_s core's name too, so that the v7_s row the front end's table links (the program
// builds none of the v7_s metering) finds it.
void process_ae_perframe_v7_s(ae_algo_data* instance);
void process_ae_perframe_v7_s(ae_algo_data* instance) {
    adapter_recorder().calls.push_back("process_ae_perframe_v7_s");
    for (int32_t& lce : v7_0_state(instance)->face_track.flash_lce) lce += 100;
}

namespace {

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
    // The state and lock checks that start a frame.
    void frame(int32_t vsync, int32_t lock, int32_t calc, int32_t pending) {
        s().common.vsync.state = vsync;
        s().common.vsync.lock = lock;
        s().common.vsync.calc = calc;
        s().common.pending_updates = pending;
        check_ae_state(d);
        check_lock_monitor(d);
    }
    int32_t main_state() { return s().common.state.main_state; }
    int32_t sub_state() { return s().common.state.sub_state; }
};

}  // namespace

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
        std::string& log = capture_log(AE_LOG_INFO);
        m.frame(k.vsync, 0, 1, k.pending);
        EXPECT_EQ(m.main_state(), k.main) << k.line;
        EXPECT_EQ(m.sub_state(), k.sub) << k.line;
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
    m.frame(AE_VSYNC_PRECAP, 1, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    std::string& log = capture_log(AE_LOG_INFO);
    m.frame(AE_VSYNC_PRECAP, 0, 1, 3);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_SKIP);
    EXPECT_EQ(m.s().common.lock_held, 0);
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
    EXPECT_NE(log.find("[set_sub_state] curr:1, next:5\n"), std::string::npos);
    EXPECT_NE(log.find("[check_lock_monitor] lock:0/1, calculate:1\n"), std::string::npos);
    // 1 -> 2 is a lock change again (the bitwise or differs).
    m.s().common.state.sub_state = AE_SUB_STATE_ACTIVE;
    m.frame(AE_VSYNC_PREVIEW, 2, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    // The second lock word counts as a lock too; the same words again change nothing.
    m.s().common.vsync.lock2 = 2;
    m.frame(AE_VSYNC_PREVIEW, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_LOCK);
    m.s().common.vsync.lock2 = 0;
    m.frame(AE_VSYNC_PREVIEW, 0, 1, 0);
    EXPECT_EQ(m.sub_state(), AE_SUB_STATE_ACTIVE);
    EXPECT_EQ(m.s().common.state.prev_calc, 1);

    // An unlock in CAL_INFO returns to MONITOR.
    m.frame(AE_VSYNC_POSTCAP, 1, 1, 0);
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
    m.frame(AE_VSYNC_PREVIEW, 1, 0, 0);
    EXPECT_EQ(log, "[check_lock_monitor][LOCK] error, unsupported main state:0\n");
    EXPECT_EQ(m.sub_state(), 0);
    log.clear();
    ae_v7_0_state_record record{};
    record.main_state = 9;
    record.sub_state = 3;
    check_ae_sub_state(&record, 0);
    EXPECT_EQ(record.sub_state, 3);
    EXPECT_EQ(log, "[check_ae_sub_state] error, unsupported sub state:9\n");
}

namespace {

constexpr uint32_t kGrey = 752;    // CWV and CWR of a converged frame
constexpr uint32_t kBright = 3000; // a CWV far above the target

// A frame of the master camera through handle_ae, with the request and statistics numbers and the
// metering result the core will see.
struct Flow : Machine {
    Flow() {
        s().common.evc.cur.ev_idx = 5000;
        s().common.evc.cur.ev_ext = 5000;
        for (ae_v7_0_queue_node& node : s().flow.body.queue.node) node.frame = INT32_MIN;
        adapter_recorder() = AdapterRecorder();
        adapter_recorder().target_cwr = kGrey;
        adapter_recorder().smooth_step = 100;
        d->switched_core = process_ae_perframe_v7_s;
        steady(true);
    }
    // Whether the core's convergence test will find the frame stable.
    void steady(bool stable) { s().metering.stat.cwv_y = stable ? kGrey : kBright; }
    // The state pair as the previous frame left it: the transitions change nothing this frame.
    void at(int32_t main, int32_t sub, int32_t calc = 1) {
        ae_v7_0_common_state& c = s().common;
        c.state.main_state = main;
        c.state.sub_state = sub;
        c.state.prev_vsync_state = c.vsync.state;
        c.state.prev_calc = calc;
        c.vsync.calc = calc;
    }
    // One frame for request req.
    void run(int32_t req, int32_t vsync, int32_t lock, int32_t calc, int32_t pending) {
        ae_v7_0_common_state& c = s().common;
        c.stat_req = req;
        c.stat_mag = req - 2;
        c.vsync.state = vsync;
        c.vsync.lock = lock;
        c.vsync.calc = calc;
        c.pending_updates = pending;
        adapter_recorder().calls.clear();
        handle_ae(d);
    }
    void run(int32_t req) {
        const ae_v7_0_common_state& c = s().common;
        run(req, c.vsync.state, c.vsync.lock, c.vsync.calc, c.pending_updates);
    }
    ae_v7_0_queue_node* node(int32_t frame) {
        for (ae_v7_0_queue_node* n = s().flow.body.queue.head.node; n; n = n->next.node) {
            if (n->frame == frame) return n;
        }
        return nullptr;
    }
    bool called(const char* name) {
        const std::vector<std::string>& calls = adapter_recorder().calls;
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    bool core_ran() { return called("cal_target_probs"); }
};

bool has(const std::string& log, const char* line) { return log.find(line) != std::string::npos; }

}  // namespace

// Each pair of main state and sub-state: whether the frame computes, issues a new exposure (the
// update flag of the request's node), where the sub-state goes, and the line it logs. Every pair
// that computes or refreshes stores the result into the request's node.
TEST(AeStateMachineActions, EachStatePairActsOnTheFrame) {
    struct Case {
        int32_t main, sub, calc;
        bool stable, core, update;
        int32_t sub_after;
        const char* line;
    };
    const Case cases[] = {
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE, 1, false, true, true, AE_SUB_STATE_ACTIVE,
         "[handle_ae][PERFRAME][ACTIVE] update ev, cnt:0\n"},
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE, 1, true, true, false, AE_SUB_STATE_ACTIVE,
         "[handle_ae][PERFRAME][ACTIVE] skip update ev with STABLE\n"},
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_MONITOR, 0, false, false, false, AE_SUB_STATE_MONITOR,
         "[handle_ae][PERFRAME][MONITOR] skip AE algo\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE, 1, false, true, true, AE_SUB_STATE_SKIP,
         "[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP, cnt:0\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE, 1, true, true, false, AE_SUB_STATE_STABLE,
         "[handle_ae][PERFRAME][ACTIVE] skip update ev, move to STABLE\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_STABLE, 1, true, true, false, AE_SUB_STATE_STABLE,
         "[handle_ae][NO_PERFRAME][STABLE] skip update ev with STABLE\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_STABLE, 1, false, true, true, AE_SUB_STATE_SKIP,
         "[handle_ae][NO_PERFRAME][STABLE] do AE algo when UNSTABLE\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_MONITOR, 0, false, false, false, AE_SUB_STATE_MONITOR,
         "[handle_ae][NO_PERFRAME][MONITOR] skip AE algo\n"},
        {AE_MAIN_STATE_CAL_INFO, AE_SUB_STATE_MONITOR, 1, false, false, false, AE_SUB_STATE_MONITOR,
         "[handle_ae][CAL_INFO][MONITOR] skip AE algo\n"},
    };
    for (const Case& k : cases) {
        Flow f;
        f.at(k.main, k.sub, k.calc);
        f.steady(k.stable);
        std::string& log = capture_log(AE_LOG_INFO);
        f.run(40);
        EXPECT_EQ(f.core_ran(), k.core) << k.line;
        EXPECT_EQ(f.sub_state(), k.sub_after) << k.line;
        EXPECT_EQ(f.main_state(), k.main) << k.line;
        EXPECT_TRUE(has(log, k.line)) << log;
        EXPECT_TRUE(has(log, "[ae_algo_main][0] handle ae, master cam:0/0\n")) << log;
        ae_v7_0_queue_node* n = f.node(40);
        ASSERT_NE(n, nullptr) << k.line;
        EXPECT_EQ(n->update, k.update ? 1 : 0) << k.line;
        // The result as the frame left it: indexes, exposure entries and the HDR ratio.
        const ae_exp_setting_info& r = f.s().flow.body.result;
        EXPECT_EQ(n->ev_idx, f.s().common.evc.cur.ev_idx) << k.line;
        EXPECT_EQ(n->ev_ext, f.s().common.evc.cur.ev_ext) << k.line;
        EXPECT_EQ(n->ev_idx, k.core ? 5100 : 5000) << k.line;
        EXPECT_EQ(n->exp_cnt, 1u) << k.line;
        EXPECT_EQ(memcmp(n->entry, r.entry, sizeof n->entry), 0) << k.line;
        EXPECT_EQ(n->entry[AE_EXP_IDX_NE].exp.valid, 1) << k.line;
        EXPECT_EQ(n->hdr_ratio, 1000) << k.line;
        EXPECT_EQ(n->skip_stat, 0) << k.line;
    }
}

// The line before the action names the host's state and the flow's state as the frame found them.
TEST(AeStateMachineActions, LogsTheFrameStateBeforeTheTransitions) {
    Flow f;
    f.s().common.target_mode = 0;
    f.s().common.vsync.lock2 = 0;
    std::string& log = capture_log(AE_LOG_INFO);
    f.run(12, AE_VSYNC_PRECAP, 1, 1, 0);
    const size_t state_line = log.find("[handle_ae] Vsync state:2, lock:0/1, is_cal:1, flow_state:1/1/1, is_hdr:0\n");
    ASSERT_NE(state_line, std::string::npos) << log;
    EXPECT_LT(log.find("[ae_algo_main][0] handle ae, master cam:0/0\n"), state_line);
    EXPECT_GT(log.find("[check_ae_state] change to PRECAP\n"), state_line);
}

// Precapture without HDR: an ACTIVE frame that is not stable issues an exposure and waits in SKIP
// while updates are pending; the first frame with none pending computes again.
TEST(AeStateMachineActions, PrecaptureAlternatesActiveAndSkipByPendingUpdates) {
    Flow f;
    f.steady(false);
    std::string& log = capture_log(AE_LOG_INFO);
    f.run(10, AE_VSYNC_PRECAP, 0, 1, 0);
    EXPECT_EQ(f.main_state(), AE_MAIN_STATE_NO_PERFRAME);
    EXPECT_TRUE(f.core_ran());
    EXPECT_EQ(f.node(10)->update, 1);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_SKIP);
    EXPECT_TRUE(has(log, "[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP, cnt:0\n")) << log;

    for (int32_t req : {11, 12}) {
        log.clear();
        f.run(req, AE_VSYNC_PRECAP, 0, 1, 1);
        EXPECT_FALSE(f.core_ran()) << req;
        EXPECT_EQ(f.sub_state(), AE_SUB_STATE_SKIP);
        EXPECT_EQ(f.node(req)->update, 0);
        EXPECT_EQ(f.node(req)->ev_idx, f.s().common.evc.cur.ev_idx);
        EXPECT_TRUE(has(log, "[handle_ae][NO_PERFRAME][SKIP] skip frame, cnt:1\n")) << log;
    }

    log.clear();
    f.run(13, AE_VSYNC_PRECAP, 0, 1, 0);
    EXPECT_TRUE(has(log, "[set_sub_state] curr:2, next:1\n[handle_ae][NO_PERFRAME][SKIP] move to ACTIVE, cnt:0\n"))
        << log;
    EXPECT_TRUE(f.core_ran());
    EXPECT_EQ(f.node(13)->update, 1);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_SKIP);
}

// A lock in PERFRAME holds the exposure of the current EV index: the core does not run, the HDR
// ratio record is unity, the values the HDR ratio reads are held, and under EV compensation the
// request's node is marked so that its statistics skip the BV. A lock word going from 1 to 2 holds
// again; the unlock computes on the same frame.
TEST(AeStateMachineActions, LockHoldsAndMarksSkipStatisticsUnderEvCompensation) {
    Flow f;
    ae_v7_0_state& s = f.s();
    s.metering.bv.real_x1000 = 6100;
    s.metering.bv.sm_x1000 = 5900;
    s.nb.target.cwr = 800;
    s.nb.target.touch.meter_word = 7;
    s.hdr.ratio_stb_cnt = 3;
    s.common.hdr_ratio[AE_HDR_RATIO_CURRENT] = 4000;
    s.common.evc.ev_comp = 500;
    s.common.evc.ev_comp_stat = 300;
    s.common.evc.cur.ev_idx = 5500;  // ev_ext 5000 with the compensation
    std::string& log = capture_log(AE_LOG_INFO);
    f.run(21, AE_VSYNC_PREVIEW, 1, 1, 0);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_LOCK);
    EXPECT_FALSE(f.core_ran());
    EXPECT_EQ(f.node(21)->skip_stat, 1);
    EXPECT_EQ(f.node(21)->update, 0);
    EXPECT_EQ(f.node(21)->ev_comp, 500);
    EXPECT_EQ(f.node(21)->ev_ext, 5000);
    EXPECT_EQ(f.node(21)->hdr_ratio, 1000);
    EXPECT_TRUE(has(log, "[handle_ae][PERFRAME][LOCK] update skip frame, curr:19, skip:21\n"
                         "[handle_ae][PERFRAME][LOCK] ev_comp:500, ev_stat:300, ev_idx:5500\n"))
        << log;
    for (uint32_t ratio : s.common.hdr_ratio) EXPECT_EQ(ratio, 1000u);
    EXPECT_EQ(s.hdr.hold_bv[0], 5900);
    EXPECT_EQ(s.hdr.hold_bv[1], 6100);
    EXPECT_EQ(s.hdr.hold_meter[0], kGrey);
    EXPECT_EQ(s.hdr.hold_meter[1], 800u);
    EXPECT_EQ(s.nb.target.touch.meter_word, 0);
    EXPECT_EQ(s.hdr.ratio_stb_cnt, 0);
    EXPECT_EQ(s.hdr.ae_lock, 1);

    // 1 -> 2 is a lock change: LOCK is entered again and the frame holds.
    log.clear();
    f.run(22, AE_VSYNC_PREVIEW, 2, 1, 0);
    EXPECT_TRUE(has(log, "[set_sub_state] curr:5, next:5\n")) << log;
    EXPECT_EQ(f.node(22)->skip_stat, 1);
    EXPECT_FALSE(f.core_ran());

    // Without EV compensation a held frame's statistics are used.
    s.common.evc.ev_comp = 0;
    log.clear();
    f.run(23, AE_VSYNC_PREVIEW, 2, 1, 0);
    EXPECT_EQ(f.node(23)->skip_stat, 0);
    EXPECT_FALSE(has(log, "update skip frame")) << log;

    // The unlock returns to ACTIVE and the frame computes; the lock flag is the held frames' only.
    f.steady(false);
    f.run(24, AE_VSYNC_PREVIEW, 0, 1, 0);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_ACTIVE);
    EXPECT_TRUE(f.core_ran());
    EXPECT_EQ(f.node(24)->update, 1);
    EXPECT_EQ(s.hdr.ae_lock, 0);
}

// The unlock goes back by main state: CAL_INFO to MONITOR (its action on the same frame), and
// NO_PERFRAME to SKIP while updates are pending; both hold while locked.
TEST(AeStateMachineActions, UnlockReturnsByMainState) {
    {
        Flow f;
        f.s().common.evc.ev_comp = 200;
        std::string& log = capture_log(AE_LOG_INFO);
        f.run(30, AE_VSYNC_POSTCAP, 1, 1, 0);
        EXPECT_EQ(f.main_state(), AE_MAIN_STATE_CAL_INFO);
        EXPECT_EQ(f.sub_state(), AE_SUB_STATE_LOCK);
        EXPECT_EQ(f.node(30)->skip_stat, 1);
        EXPECT_TRUE(has(log, "[handle_ae][CAL_INFO][LOCK] update skip frame, curr:28, skip:30\n"
                             "[handle_ae][CAL_INFO][LOCK] ev_comp:200, ev_stat:0, ev_idx:5000\n"))
            << log;
        log.clear();
        f.run(31, AE_VSYNC_POSTCAP, 0, 1, 0);
        EXPECT_EQ(f.sub_state(), AE_SUB_STATE_MONITOR);
        EXPECT_TRUE(has(log, "[handle_ae][CAL_INFO][MONITOR] skip AE algo\n")) << log;
        EXPECT_FALSE(f.core_ran());
    }
    {
        Flow f;
        f.s().common.evc.ev_comp = -200;
        f.s().nb.target.touch.meter_word = 5;
        std::string& log = capture_log(AE_LOG_INFO);
        f.run(40, AE_VSYNC_PRECAP, 1, 1, 2);
        EXPECT_EQ(f.main_state(), AE_MAIN_STATE_NO_PERFRAME);
        EXPECT_EQ(f.sub_state(), AE_SUB_STATE_LOCK);
        EXPECT_FALSE(f.core_ran());
        EXPECT_EQ(f.node(40)->skip_stat, 1);
        EXPECT_EQ(f.s().nb.target.touch.meter_word, 0);
        EXPECT_EQ(f.s().hdr.ae_lock, 1);
        EXPECT_TRUE(has(log, "[handle_ae][NO_PERFRAME][LOCK] update skip frame, curr:38, skip:40\n"
                             "[handle_ae][NO_PERFRAME][LOCK] ev_comp:-200, ev_stat:0, ev_idx:5000\n"))
            << log;
        log.clear();
        f.run(41, AE_VSYNC_PRECAP, 0, 1, 2);
        EXPECT_EQ(f.sub_state(), AE_SUB_STATE_SKIP);
        EXPECT_TRUE(has(log, "[handle_ae][NO_PERFRAME][SKIP] skip frame, cnt:2\n")) << log;
        EXPECT_EQ(f.node(41)->skip_stat, 0);
    }
}

// A strobe frame computes and keeps the flash LCE pair it began with.
TEST(AeStateMachineActions, StrobeRecomputesAndKeepsTheFlashLcePair) {
    Flow f;
    f.s().face_track.flash_lce[0] = 11;
    f.s().face_track.flash_lce[1] = 22;
    f.d->props[AE_PROP_METER_SWITCH].current = 1;  // the core double moves the pair
    std::string& log = capture_log(AE_LOG_INFO);
    f.run(50, AE_VSYNC_STROBE, 0, 1, 0);
    EXPECT_EQ(f.main_state(), AE_MAIN_STATE_CAL_STROBE);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_MONITOR);
    EXPECT_TRUE(f.called("process_ae_perframe_v7_s"));
    EXPECT_TRUE(has(log, "[handle_ae][CAL_STROBE][MONITOR] recalc flash lce:(111, 122), (11, 22)\n")) << log;
    EXPECT_EQ(f.s().face_track.flash_lce[0], 11);
    EXPECT_EQ(f.s().face_track.flash_lce[1], 22);
}

// "vendor.debug.ae.meter_switch" set: every step that computes runs the v7_s core instead.
TEST(AeStateMachineActions, MeterSwitchRunsTheV7sCore) {
    const int32_t computing[][2] = {
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_STABLE},
        {AE_MAIN_STATE_CAL_STROBE, AE_SUB_STATE_MONITOR},
    };
    for (const auto& pair : computing) {
        for (int32_t meter_switch : {0, 1}) {
            Flow f;
            f.d->props[AE_PROP_METER_SWITCH].current = meter_switch;
            f.at(pair[0], pair[1]);
            capture_log(0);
            f.run(60);
            EXPECT_EQ(f.called("process_ae_perframe_v7_s"), meter_switch == 1) << pair[0] << "/" << pair[1];
            EXPECT_EQ(f.core_ran(), meter_switch == 0) << pair[0] << "/" << pair[1];
        }
    }
}

// States outside the action table are logged whatever the mask and nothing is computed.
TEST(AeStateMachineActions, UnknownStatePairsAreLogged) {
    struct Case {
        int32_t main, sub;
        const char* line;
    };
    const Case cases[] = {
        {AE_MAIN_STATE_INIT, 0, ""},
        {AE_MAIN_STATE_INIT, AE_SUB_STATE_ACTIVE, "[handle_ae][INIT] error, unknown state:1\n"},
        {AE_MAIN_STATE_PERFRAME, 9, "[handle_ae][PERFRAME] error, unknown state:9\n"},
        {AE_MAIN_STATE_NO_PERFRAME, 0, "[handle_ae][NO_PERFRAME] error, unknown state:0\n"},
        {AE_MAIN_STATE_CAL_INFO, AE_SUB_STATE_ACTIVE, "[handle_ae][CAL_INFO] error, unknown state:1\n"},
        {AE_MAIN_STATE_CAL_STROBE, AE_SUB_STATE_LOCK, "[handle_ae][CAL_STROBE] error, unknown state:5\n"},
        {7, AE_SUB_STATE_ACTIVE, "[handle_ae] error, unsupported main state:7\n"},
    };
    for (const Case& k : cases) {
        Flow f;
        f.at(k.main, k.sub);
        std::string& log = capture_log(0);
        f.run(70);
        EXPECT_EQ(log, k.line);
        EXPECT_FALSE(f.core_ran()) << k.line;
        EXPECT_EQ(f.sub_state(), k.sub) << k.line;
        EXPECT_EQ(f.node(70)->update, 0) << k.line;
    }
    Flow f;
    f.at(AE_MAIN_STATE_INIT, 0);
    std::string& log = capture_log(AE_LOG_INFO);
    f.run(71);
    EXPECT_TRUE(has(log, "[handle_ae][INIT][INIT] skip AE algo\n")) << log;
}

// With the result queue full and no node for the request, the frame still acts (and logs) but no
// node is written.
TEST(AeStateMachineActions, AFullQueueStoresNothing) {
    struct Case {
        int32_t main, sub, lock;
        const char* line;
    };
    const Case cases[] = {
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_ACTIVE, 0, "[handle_ae][PERFRAME][ACTIVE] update ev, cnt:0\n"},
        {AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_LOCK, 1,
         "[handle_ae][PERFRAME][LOCK] update skip frame, curr:3, skip:5\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_ACTIVE, 0,
         "[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP, cnt:0\n"},
        {AE_MAIN_STATE_NO_PERFRAME, AE_SUB_STATE_LOCK, 1,
         "[handle_ae][NO_PERFRAME][LOCK] update skip frame, curr:3, skip:5\n"},
    };
    for (const Case& k : cases) {
        Flow f;
        ae_v7_0_result_queue& q = f.s().flow.body.queue;
        for (int32_t frame = 100; frame < 100 + AE_RESULT_QUEUE_NODES; ++frame) {
            ASSERT_NE(push_result_queue(&q, frame), nullptr);
        }
        const ae_v7_0_result_queue before = q;
        f.steady(false);
        f.s().common.evc.ev_comp = 100;
        f.s().common.vsync.lock = k.lock;
        f.s().common.state.prev_lock[0] = k.lock;
        f.at(k.main, k.sub);
        std::string& log = capture_log(AE_LOG_INFO);
        f.run(5);
        EXPECT_TRUE(has(log, "[push_result_queue] error, find no queue, idx:5\n")) << log;
        EXPECT_TRUE(has(log, k.line)) << log;
        EXPECT_EQ(memcmp(&before, &q, sizeof q), 0) << k.line;
    }
}

// An HDR frame that computes splits the exposure by the host's manual HDR mode: automatic takes
// the frame's HDR ratio, modes 1 and 2 the manual ratio (1,000 to 64,000), mode 3 the host's
// exposures themselves; the stable count still counts the frame once.
TEST(AeStateMachineActions, HdrActiveSplitsByTheManualMode) {
    ae_device_info device{};
    device.fno = 180;
    device.iso_base = 100;
    device.min_gain = 1024;
    device.max_gain = 16384;
    device.exp_unit = 1000;
    struct Case {
        int32_t manual_ae;
        uint32_t manual_ratio;
        const char* call;
        const char* line;
        uint32_t ratio;
    };
    const Case cases[] = {
        {0, 0, "get_hdr_ratio_v7_0", nullptr, 4000},
        {2, 70000, "dbg_hdr_ev_set", "hdr_ratio:70000/64000\n", 4000},
        {1, 500, "dbg_hdr_ev_set", "hdr_ratio:500/1000\n", 4000},
        {3, 0, nullptr,
         "[process_vhdr_ae] manual_ae:3, ne:10000000/2048/4096, me:5000000/1024/4096, se:1250000/1024/4096, "
         "vse:0/0/0, hdr_ratio:16000\n",
         16000},
    };
    for (const Case& k : cases) {
        Flow f;
        ae_v7_0_state& s = f.s();
        s.links.device = &device;
        s.common.target_mode = 10;
        s.common.state_target_mode = 10;
        s.hdr.stg_valid_exp = 3;
        s.hdr.manual_ae = k.manual_ae;
        s.hdr.manual_ratio = k.manual_ratio;
        s.common.hdr_ratio[AE_HDR_RATIO_CURRENT] = 4000;  // what the split or the ratio step left
        s.common.vsync.cycle = 3;
        ae_exp_setting_info& m = s.flow.body.manual_exp;
        const uint64_t exps[] = {10000000, 5000000, 1250000};
        const uint32_t afes[] = {2048, 1024, 1024};
        const int idx[] = {AE_EXP_IDX_NE, AE_EXP_IDX_ME, AE_EXP_IDX_SE};
        for (int i = 0; i < 3; ++i) {
            m.entry[idx[i]].exp.valid = 1;
            m.entry[idx[i]].exp.exp = exps[i];
            m.entry[idx[i]].exp.afe = afes[i];
            m.entry[idx[i]].exp.isp = 4096;
        }
        std::string& log = capture_log(AE_LOG_INFO);
        for (int32_t req = 80; req < 82; ++req) f.run(req);
        EXPECT_TRUE(f.core_ran()) << k.manual_ae;
        if (k.call) {
            EXPECT_TRUE(f.called(k.call)) << k.manual_ae;
        }
        EXPECT_TRUE(f.called("vhdr_update_seamless_result_v7_0")) << k.manual_ae;
        if (k.line) {
            EXPECT_TRUE(has(log, k.line)) << log;
        }
        EXPECT_EQ(s.flow.body.result.ratio.full_rto, k.ratio) << k.manual_ae;
        EXPECT_EQ(f.node(81)->hdr_ratio, static_cast<int32_t>(k.ratio)) << k.manual_ae;
        EXPECT_EQ(f.node(81)->entry[AE_EXP_IDX_ME].exp.valid, 1) << k.manual_ae;
        EXPECT_EQ(s.common.stable.stable_cnt, 2) << k.manual_ae;
        EXPECT_EQ(s.common.stable.final_stable, 0) << k.manual_ae;
    }
}

// A lock on an HDR frame splits the held NE at the previous request's HDR ratio and keeps that
// ratio in the HDR ratio record; MONITOR splits at the record's current ratio.
TEST(AeStateMachineActions, HdrLockKeepsThePreviousRequestsRatio) {
    Flow f;
    ae_v7_0_state& s = f.s();
    s.common.target_mode = 7;
    s.common.state_target_mode = 7;
    s.hdr.stg_valid_exp = 2;
    s.common.hdr_ratio[AE_HDR_RATIO_CURRENT] = 2500;
    ae_v7_0_queue_node* before = push_result_queue(&s.flow.body.queue, 89);
    before->hdr_ratio = 6000;
    capture_log(0);
    f.run(90, AE_VSYNC_PREVIEW, 1, 1, 0);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_LOCK);
    EXPECT_TRUE(f.called("dbg_hdr_ev_set"));
    EXPECT_FALSE(f.core_ran());
    for (uint32_t ratio : s.common.hdr_ratio) EXPECT_EQ(ratio, 6000u);
    EXPECT_EQ(f.node(90)->hdr_ratio, 6000);
    // Mode 7 delivers its second exposure in the SE slot.
    EXPECT_EQ(f.node(90)->entry[AE_EXP_IDX_SE].exp.valid, 1);
    EXPECT_EQ(f.node(90)->entry[AE_EXP_IDX_ME].exp.valid, 0);

    s.common.hdr_ratio[AE_HDR_RATIO_CURRENT] = 2500;
    f.run(91, AE_VSYNC_PREVIEW, 0, 0, 0);
    EXPECT_EQ(f.sub_state(), AE_SUB_STATE_MONITOR);
    EXPECT_TRUE(f.called("dbg_hdr_ev_set"));
    EXPECT_EQ(f.node(91)->hdr_ratio, 2500);
}

// The reconfiguration check runs on computing PERFRAME frames only while the tuning switches it on.
TEST(AeStateMachineActions, ReconfigurationCheckFollowsTheTuningSwitch) {
    for (int32_t rcfg_en : {0, 1}) {
        Flow f;
        f.t().rsv.rcfg_en = rcfg_en;
        capture_log(0);
        f.run(95);
        EXPECT_TRUE(f.core_ran());
        EXPECT_EQ(f.called("check_rcfg_ev"), rcfg_en == 1);
        f.at(AE_MAIN_STATE_PERFRAME, AE_SUB_STATE_MONITOR, 0);
        f.run(96);
        EXPECT_FALSE(f.called("check_rcfg_ev"));
    }
}
