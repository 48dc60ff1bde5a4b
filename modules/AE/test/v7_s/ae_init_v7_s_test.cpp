// Platform v7_s initialisation, tuning load and camera-debug commands on instances of the slot
// table, with the property store of the v7_0 tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_cam_debug_v7_s.h"
#include "ae_db_fixture.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_init_items.h"
#include "ae_init_v7_s.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_v7_0_test_util.h"
#include "ae_v7_0_tuning_db.h"

namespace ae_init_v7_s_test {

using ae_v7_0_test::g_props;
using ae_v7_0_test::Lines;
using ae_v7_0_test::lines_with;
using ae_v7_0_test::TuningFiles;

namespace {

ae_algo_data* new_v7_s_instance(uint32_t id) {
    ae_algo_data* instance = ae_v7_0_test::new_instance(id);
    instance->platform_id = AE_PLATFORM_V7_S;
    instance->func = ae_platform_row_v7_s;
    return instance;
}

int init(ae_algo_data* instance, uint32_t init_word, const char* map = nullptr, const char* param = nullptr) {
    ae_init_stat_info stat = {init_word, 120, 90};
    ae_init_exp_info exp = {};
    exp.ev_ext = 3000;
    exp.ev_comp = 250;
    ae_scenario_key key = {};
    key.sensor = key.app = key.flash = key.project = key.feature = key.sensor_feature = 1;
    key.custom_feature = key.custom = key.sensor_mode = key.fps = key.camera_module = key.custom_feature2 = 1;
    key.action = 1;
    key.map_path = map;
    key.param_path = param;
    ae_algo_item items[] = {{AE_INIT_ITEM_STAT, sizeof stat, &stat},
                            {AE_INIT_ITEM_EXP, sizeof exp, &exp},
                            {AE_INIT_ITEM_KEY, sizeof key, &key}};
    ae_algo_item_group group = {3, items};
    return ae_algo_init_v7_s(instance, &group, sizeof group);
}

class AeInitV7s : public ::testing::Test {
protected:
    void SetUp() override { ae_v7_0_test::use_fake_properties(); }
};

}  // namespace

// An id without a database runs on the v7_s built-in tuning, not on v7_0's; the tone path starts
// at unity LTM gain and the full sensor exposure, also after a partial init; item 1 gives the EV
// indexes with the compensation under the v7_s head.
TEST_F(AeInitV7s, DefaultTuningAndStartValues) {
    std::string& log = capture_log(AE_LOG_EV_COMP);
    ae_algo_data* instance = new_v7_s_instance(12);
    ASSERT_EQ(init(instance, 1), 1);
    EXPECT_EQ(instance->group_param, &ae_default_group_v7_s);
    EXPECT_EQ(instance->grouppline_param, &ae_default_pline_v7_s);
    EXPECT_EQ(lines_with(log, "[load_db_param]"), Lines{"[load_db_param] warning, load default parameter\n"});
    EXPECT_EQ(lines_with(log, "[rev_ev_comp_v7_s]"),
              Lines{"[rev_ev_comp_v7_s] ev_idx:3250/3250, ev_ext:3000/3000, ev_comp:250\n"});
    ae_v7_0_state* s = v7_0_state(instance);
    EXPECT_EQ(s->meter.ltm_gain, 1024);
    EXPECT_EQ(s->meter.dgn_idx, 0);
    EXPECT_EQ(s->nb.v7_s.face_hold_cnt, 0);
    EXPECT_EQ(s->common.evc.ev_base, 10);
    // The LTM anchors take their next G1 whole; the control-point meter starts at unity LTM gain.
    EXPECT_EQ(s->nb.v7_s.tone.anchor.blend_reset, 1);
    EXPECT_EQ(s->nb.v7_s.tone.anchor.pre_g1, 0);
    EXPECT_EQ(s->nb.v7_s.cntrl.ltm_gain, 1024);

    s->meter.ltm_gain = 77;
    s->meter.dgn_idx = 5;
    s->nb.v7_s.face_hold_cnt = 9;
    s->nb.v7_s.tone.anchor.blend_reset = 0;
    s->nb.v7_s.tone.anchor.pre_g1 = 300;
    log.clear();
    ASSERT_EQ(init(instance, 0), 1);
    EXPECT_EQ(lines_with(log, "[ae_algo_init]").back(), "[ae_algo_init][12] AE partial init, version:22142001, base:6101\n");
    EXPECT_EQ(s->meter.ltm_gain, 1024);
    EXPECT_EQ(s->meter.dgn_idx, 0);
    EXPECT_EQ(s->nb.v7_s.face_hold_cnt, 0);
    EXPECT_EQ(s->nb.v7_s.tone.anchor.blend_reset, 1);
    EXPECT_EQ(s->nb.v7_s.tone.anchor.pre_g1, 0);
}

// The commands through the channel, as a tuning tool writes them into "input" and reads "output".
// A submodule index outside 0..15 is refused before anything is dropped or reloaded.
TEST_F(AeInitV7s, CameraDebugCommandsThroughTheChannel) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    capture_log(0);
    g_props["vendor.debug.ae.enable.2"] = "1";
    ae_algo_data* instance = new_v7_s_instance(2);
    ASSERT_EQ(init(instance, 1, db.files.map.c_str(), db.files.param.c_str()), 1);
    ASSERT_EQ(cam_debug_is_enabled(&instance->debug_channel), 1);
    auto command = [&](const char* input) {
        g_props["vendor.debug.ae.input.2"] = input;
        g_props["vendor.debug.ae.output.2"] = "";
        cam_debug_run(&instance->debug_channel);
        return g_props["vendor.debug.ae.output.2"];
    };
    EXPECT_EQ(command("4"), "DBIDAssign 5 7 ");
    EXPECT_EQ(command("4 6"), "DBIDAssign 6 ");
    EXPECT_TRUE(ae_db_test::holdsGroup(instance->group_param, 6));
    EXPECT_EQ(command("4 5 7"), "DBIDAssign 5 7 ");
    EXPECT_EQ(instance->group_param->flow.ver[0], 111);

    ASSERT_TRUE(ae_db_test::storeGroup(db.files.param, 5, *ae_v7_0_test::stored_group(999)));
    struct Case { const char* input; const char* reply; int32_t ver; } cases[] = {
        {"3 -1 5", "[ERROR] InvalidParam 2 ", 111},
        {"3 16 5", "[ERROR] InvalidParam 2 ", 111},
        {"3 15 5", "DBParamReload mshot 5 ", 111},
        {"3 0 5", "DBParamReload group 5 ", 999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command(c.input), c.reply) << c.input;
        EXPECT_EQ(instance->group_param->flow.ver[0], c.ver) << c.input;
    }
}

// The handlers registered are the v7_s ones, and they refuse what they cannot serve.
TEST_F(AeInitV7s, HandlersRefuseWithoutDatabase) {
    ae_db_test::Capture accessor_lines;
    capture_log(0);
    ae_algo_data* instance = new_v7_s_instance(12);
    ASSERT_EQ(init(instance, 1), 1);
    const cam_debug_msg query = {1, {DBIDAssign}};
    const cam_debug_msg reload = {3, {DBParamReload, 16, 1}};
    EXPECT_EQ(cb_assign_db_id_v7_s(instance, &query), InvalidParam);
    EXPECT_EQ(cb_reload_db_param_v7_s(instance, &reload), InvalidParam);
    EXPECT_EQ(cb_reload_db_param_v7_s(nullptr, &reload), InvalidParam);
    EXPECT_EQ(instance->group_param, &ae_default_group_v7_s);
    accessor_lines.take();
}

}  // namespace ae_init_v7_s_test
