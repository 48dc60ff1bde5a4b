#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "ae_ev_comp_v7_0.h"
#include "ae_exp_result_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_perframe_v7_0.h"
#include "ae_pline_fixture.h"
#include "ae_pline.h"
#include "ae_property.h"
#include "ae_adapter_recorder.h"

namespace ae_perframe_test {

namespace {

// An instance on the test sensor and its usual exposure table.
struct CoreInstance : MeterInstance {
    ae_device_info device = test_device();
    TestGains gains = test_gains();

    CoreInstance() {
        ae_v7_0_state& st = s();
        st.links.device = &device;
        st.links.gains = gains.get();
        ae_pline_anchor_table anchors = test_anchors();
        uint32_t flicker_ev = 0;
        update_pline_info_v7_0(&anchors, &st.flow.body.pline, &device, gains.get(), &flicker_ev, 0, 100, 0, 0);
        st.flow.inputs.iris = 100;
        adapter_recorder() = AdapterRecorder();
    }
};

void set_iris_table(MeterInstance& inst, std::initializer_list<ae_iris_entry_Param> entries) {
    ae_iris_Param& t = inst.pline_tuning->iris;
    t.cnt = 0;
    for (const auto& e : entries) t.entry[t.cnt++] = e;
}

// The steps up to the iris choice, in the order every action runs them: the EV compensation gives
// the EV index the iris table is read at.
void choose_iris(MeterInstance& inst) {
    cal_ev_comp_v7_0(inst.d);
    check_iris_change(inst.d);
}

}  // namespace

// The core's order: probabilities, gyro, flicker (with the VSYNC flicker words), target, smoothing
// (on the CWV and the target just written, with the result queue's pending-update count, not the
// AE cycle), face tone, HDR detection when tuned, then the reconfiguration setting after the
// exposure lookup.
TEST(PerFrameCore, CallOrderThroughTheAdapters) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    s.metering.in.flk_score[0] = 11;
    s.metering.in.flk_score[1] = 22;
    s.metering.in.flk_active = 1;
    s.metering.stat.cwv_y = 1234;
    s.common.vsync.cycle = 3;
    s.common.pending_updates = 2;
    inst.t().hdr.auto_detect_en = 1;
    adapter_recorder().target_cwr = 1500;
    capture_log(0);
    process_ae_perframe_v7_0(inst.d);
    const std::vector<std::string> want = {
        "cal_target_probs", "cal_gyro_v7_0", "als_flk_detect_ctrl_v7_0", "img_flk_detect_ctrl_v7_0(11,22,1)",
        "get_ae_target_v7_0", "get_ae_smooth_idx_v7_0(1234,1500,2)", "cal_face_tnc_data", "auto_hdr_detect_v7_0",
        "get_recfg_ev_setting_v7_0",
    };
    EXPECT_EQ(adapter_recorder().calls, want);

    adapter_recorder().calls.clear();
    inst.t().hdr.auto_detect_en = 2;  // only 1 switches the detection on
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(adapter_recorder().calls.size(), want.size() - 1);
}

// The step the smoothing takes becomes the exposure of the output record (at the EV index without
// compensation); a frame at its target is stable, and final-stable after a full cycle.
TEST(PerFrameCore, StepToExposureAndStability) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    s.common.evc.cur.ev_idx = 3000;
    s.common.evc.ev_comp = 500;
    s.common.vsync.cycle = 2;
    s.metering.stat.cwv_y = 1500;
    adapter_recorder().target_cwr = 1500;
    adapter_recorder().smooth_step = 1000;
    capture_log(0);
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.evc.cur.ev_idx, 4000);
    EXPECT_EQ(s.common.evc.cur.ev_ext, 3500);
    ae_exp_entry want;
    memset(&want, 0, sizeof want);
    ASSERT_EQ(get_exp_setting_v7_0(&want, &s.flow.body.pline, &inst.device, inst.gains.get(), 3500, 0, 100), 1);
    const ae_exp_setting_info& out = s.flow.body.result;
    EXPECT_EQ(out.exp_cnt, 1u);
    EXPECT_EQ(out.entry[AE_EXP_IDX_NE].exp.valid, 1);
    EXPECT_EQ(out.entry[AE_EXP_IDX_NE].exp.exp, want.exp);
    EXPECT_EQ(out.entry[AE_EXP_IDX_NE].exp.afe, want.afe);
    EXPECT_NE(out.entry[AE_EXP_IDX_NE].exp.ev, 0);
    EXPECT_EQ(out.ratio.entry[AE_EXP_IDX_NE].valid, 1u);

    EXPECT_EQ(s.common.stable.is_stable, 1);
    EXPECT_EQ(s.common.stable.stable_cnt, 1);
    EXPECT_EQ(s.common.stable.final_stable, 0);  // one stable frame of a two-frame cycle
    adapter_recorder().smooth_step = 0;
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.stable.stable_cnt, 2);
    EXPECT_EQ(s.common.stable.final_stable, 1);

    s.metering.stat.cwv_y = 3000;  // a stop too bright: unstable, the count restarts
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.stable.is_stable, 0);
    EXPECT_EQ(s.common.stable.stable_cnt, 0);
    EXPECT_EQ(s.common.stable.final_stable, 0);
}

// The first core after an init starts the face metering over unless faces have arrived.
TEST(PerFrameCore, FaceInformationAfterInit) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    s.common.face_info_pending = 1;
    s.face_track.fd_state = 0;
    s.face_track.fd_cnt[0] = 5;
    s.face_track.fd_cnt[1] = 7;
    s.nb.target.face.lock = 1;
    std::string& log = capture_log(AE_LOG_INFO);
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.face_info_pending, 0);
    EXPECT_EQ(s.face_track.fd_state, 3);
    EXPECT_EQ(s.face_track.fd_gain, 1024);
    EXPECT_EQ(s.face_track.fd_cnt[0], 0);     // found count
    EXPECT_EQ(s.face_track.fd_cnt[1], 1024);  // fail count
    EXPECT_EQ(s.nb.target.face.lock, 0);
    EXPECT_NE(log.find("[init_fd_info] init fd info due to no face\n"), std::string::npos);

    CoreInstance with_face;
    ae_v7_0_state& f = with_face.s();
    f.common.face_info_pending = 1;
    f.face.fd_num = 1;
    f.face_track.fd_state = 0;
    log = capture_log(AE_LOG_INFO);
    process_ae_perframe_v7_0(with_face.d);
    EXPECT_EQ(f.face_track.fd_state, 0);
    EXPECT_NE(captured_log().find("[init_fd_info] found face after init, keep fd info\n"), std::string::npos);
}

// HDR-stable is 1 without an HDR target mode; the face-stable flag is ignored at a table bound,
// under touch metering, without face metering or faces, or while the tracker reports state 10.
TEST(FinalStable, Flags) {
    struct Case {
        int32_t stable, target_mode, hdr_state, fd_num, face_stable, fd_ot, ev_idx;
        int32_t hdr_out, face_out;
    } cases[] = {
        {1, 0, 0, 1, 0, 0, 0, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 1, 1},
        {0, 7, 0, 0, 0, 0, 0, 0, 1},
        {1, 7, 0, 0, 0, 0, 0, 1, 1},
        {0, 7, 1, 0, 0, 0, 0, 1, 1},
        {1, 0, 0, 1, 1, 0, 0, 1, 1},
        {1, 0, 0, 1, 0, 10, 0, 1, 1},
        {1, 0, 0, 1, 0, 0, 20000, 1, 1},
    };
    capture_log(0);
    for (const auto& c : cases) {
        MeterInstance inst;
        ae_v7_0_state& s = inst.s();
        inst.t().flow.face_en = 1;
        s.common.stable.is_stable = c.stable;
        s.common.vsync.cycle = 1;  // final-stable needs one stable frame
        s.common.target_mode = c.target_mode;
        s.nb.hdr.stb_state = c.hdr_state;
        s.face.fd_num = c.fd_num;
        s.nb.target.face.stable = c.face_stable;
        s.face_track.fd_ot = c.fd_ot;
        s.common.evc.cur.ev_idx = c.ev_idx;
        check_final_stable(inst.d);
        EXPECT_EQ(s.common.stable.hdr_stable, c.hdr_out) << &c - cases;
        EXPECT_EQ(s.common.stable.face_stable, c.face_out) << &c - cases;
        EXPECT_EQ(s.common.stable.final_stable, c.stable && c.hdr_out && c.face_out ? 1 : 0) << &c - cases;
    }
    MeterInstance inst;
    inst.s().common.stable.is_stable = 1;
    inst.s().common.vsync.cycle = 3;
    std::string& log = capture_log(AE_LOG_INFO);
    for (int i = 0; i < 2; ++i) check_final_stable(inst.d);
    EXPECT_EQ(inst.s().common.stable.final_stable, 0);
    check_final_stable(inst.d);
    EXPECT_EQ(inst.s().common.stable.final_stable, 1);
    EXPECT_NE(log.find("[check_final_stable] stable:1, stable_cnt:3, hdr1, fd:1, final:1\n"), std::string::npos);
}

// The iris table: from the entry of the current target, keep it while the EV lies in its range,
// else search toward the side the EV left to; fall back to the end entry on that side.
TEST(IrisChoice, Table) {
    struct Case {
        int32_t target, ev_ext;
        int32_t want, request_after;
        const char* line;
    } cases[] = {
        {400, 3000, 280, 0, "[check_iris_change] found mapping iris para II, iris:280, ev:3000, range:5000/-999999\n"},
        {400, 6000, 400, 1, "[check_iris_change] iris keep the same, iris:400, ev:6000, range:999999/4000\n"},
        {280, 6000, 400, 0, "[check_iris_change] found mapping iris para I, iris:400, ev:6000, range:999999/4000\n"},
        {0, 3000, 280, 0, "[check_iris_change] found mapping iris para II, iris:280, ev:3000, range:5000/-999999\n"},
        {200, 500, 200, 1, "[check_iris_change] iris keep the same, iris:200, ev:500, range:1000/0\n"},
        {200, -10, 200, 0, "[check_iris_change] warning, mapping iris para failed, iris:200, ev:-10, range:1000/0\n"},
    };
    for (const auto& c : cases) {
        CoreInstance inst;
        ae_v7_0_state& s = inst.s();
        if (c.target == 200) {
            set_iris_table(inst, {{400, 999999, 4000}, {280, 3999, 1001}, {200, 1000, 0}});
        } else {
            set_iris_table(inst, {{400, 999999, 4000}, {280, 5000, -999999}});
        }
        s.flow.inputs.iris_state = 2;
        s.metering.iris.request = 1;
        s.metering.iris.target = c.target;
        s.common.evc.cur.ev_idx = c.ev_ext;
        std::string& log = capture_log(AE_LOG_INFO);
        choose_iris(inst);
        EXPECT_EQ(s.metering.iris.target, c.want) << c.target << "/" << c.ev_ext;
        EXPECT_EQ(s.metering.iris.request, c.request_after) << c.target << "/" << c.ev_ext;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

// An iris that cannot move, or a check nobody requested, leaves the target; a fixed iris (the
// host's, then "vendor.debug.ae.iris") wins over the table; an empty table keeps the request.
TEST(IrisChoice, ModeRequestAndOverrides) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    set_iris_table(inst, {{400, 999999, 4000}, {280, 5000, -999999}});
    s.metering.iris.target = 400;
    s.metering.iris.request = 1;
    s.common.evc.cur.ev_idx = 3000;
    std::string& log = capture_log(AE_LOG_INFO);
    s.flow.inputs.iris_state = 1;
    choose_iris(inst);
    EXPECT_EQ(s.metering.iris.target, 400);
    EXPECT_NE(log.find("[check_iris_change] iris motor not ready, skip check\n"), std::string::npos);

    s.flow.inputs.iris_state = 2;
    s.metering.iris.request = 0;
    choose_iris(inst);
    EXPECT_EQ(s.metering.iris.target, 400);
    EXPECT_NE(log.find("[check_iris_change] iris algo wait for stable, skip check\n"), std::string::npos);

    setenv("vendor.debug.ae.iris", "280", 1);
    update_property_info(inst.d);
    s.metering.iris.request = 1;
    s.common.evc.cur.ev_idx = 9000;  // the table would keep 400
    log.clear();
    choose_iris(inst);
    EXPECT_EQ(s.metering.iris.target, 280);
    EXPECT_EQ(s.metering.iris.request, 0);
    EXPECT_NE(log.find("[check_iris_change] found fixed iris:280 by adb, skip check\n"), std::string::npos);

    s.metering.in.iris_fixed = 220;
    s.metering.iris.request = 1;
    choose_iris(inst);
    EXPECT_EQ(s.metering.iris.target, 220);
    EXPECT_NE(log.find("[check_iris_change] found fixed iris:220 by rt, skip check\n"), std::string::npos);

    unsetenv("vendor.debug.ae.iris");
    update_property_info(inst.d);
    s.metering.in.iris_fixed = 0;
    s.metering.iris.request = 1;
    set_iris_table(inst, {});
    choose_iris(inst);
    EXPECT_EQ(s.metering.iris.target, 220);
    EXPECT_EQ(s.metering.iris.request, 1);
    EXPECT_NE(log.find("[check_iris_change] iris para is null, skip check\n"), std::string::npos);
}

// The highlight switch gain is the inverse of the ramp's gain; a gain of 0 divides by 1. While the
// flow is stable a switch gain above 1x is kept.
TEST(PerFrameCore, HighlightSwitchGain) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    ae_v7_0_target_link& t = s.nb.target;
    t.hl_switch = 1;
    t.hl_x[0] = 100;
    t.hl_x[1] = 200;
    t.bt_sg_gain = 512;
    t.hl_gain = 0;  // reads as 1024
    t.oe = 150;     // halfway: 768
    s.common.highlight_gain = 1024;
    s.metering.stat.cwv_y = 1000;
    adapter_recorder().target_cwr = 3000;  // far from the target: not stable
    capture_log(0);
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.highlight_gain, (384u + 1048576u) / 768u);

    t.bt_sg_gain = 0;
    t.hl_gain = 0;
    t.hl_x[1] = 100;
    t.oe = 50;  // at or below the first point: the gain there, 0
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.highlight_gain, 1048576u);

    s.common.stable.is_stable = 1;
    t.bt_sg_gain = 2048;
    const uint32_t kept = s.common.highlight_gain;
    s.metering.stat.cwv_y = 3000;  // at the target: stays stable
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.common.highlight_gain, kept);
}

// The first stable frame under touch metering keeps the touch luminance.
TEST(PerFrameCore, TouchStableLuminance) {
    CoreInstance inst;
    ae_v7_0_state& s = inst.s();
    s.touch.touch = 1;
    s.touch.toh_y = 900;
    s.nb.target.touch.meter_word = 5;
    s.metering.stat.cwv_y = 1500;
    adapter_recorder().target_cwr = 1500;
    std::string& log = capture_log(AE_LOG_INFO);
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.nb.target.touch.stable_y, 900);
    EXPECT_EQ(s.nb.target.touch.meter_word, 0);
    EXPECT_NE(log.find("[update_stable_info] set touch stable y:900\n"), std::string::npos);
    s.touch.toh_y = 1200;
    process_ae_perframe_v7_0(inst.d);
    EXPECT_EQ(s.nb.target.touch.stable_y, 900);
}

}  // namespace ae_perframe_test
