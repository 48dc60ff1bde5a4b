// Platform v7_0 initialisation and tuning load: init items over several calls, the built-in
// tuning of ids without a database, real tuning databases with the camera-debug commands, the
// reset, and the tuning read wherever a load left no record.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ae_cam_debug_v7_0.h"
#include "ae_db_fixture.h"
#include "ae_db_param_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_init_items.h"
#include "ae_init_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_tuning_check_v7_0.h"
#include "ae_v7_0_test_util.h"
#include "ae_v7_0_tuning_db.h"

namespace ae_init_v7_0_test {

using ae_v7_0_test::Lines;
using ae_v7_0_test::g_props;
using ae_v7_0_test::lines_of;
using ae_v7_0_test::lines_with;
using ae_v7_0_test::stored_group;
using ae_v7_0_test::TuningFiles;

namespace {


// The init items of one call, each with its record held here.
struct InitCall {
    ae_init_stat_info stat = {};
    ae_init_exp_info exp = {};
    ae_scenario_key key = {};
    ext_func_common functions = {};
    std::vector<ae_algo_item> items;

    InitCall& with_stat(uint32_t init, uint32_t w = 120, uint32_t h = 90) {
        stat = {init, w, h};
        items.push_back({AE_INIT_ITEM_STAT, sizeof stat, &stat});
        return *this;
    }
    InitCall& with_exp(int32_t ev_ext, int32_t ev_comp, uint32_t full_rto = 1000) {
        exp.ev_ext = ev_ext;
        exp.ev_comp = ev_comp;
        exp.exp.exp_cnt = 1;
        ae_exp_entry& e = exp.exp.entry[AE_EXP_IDX_NE].exp;
        e = {1, 5000, 10000000, 0, 2048, 4096, 100, 200, 100};
        exp.exp.ratio.full_rto = full_rto;
        items.push_back({AE_INIT_ITEM_EXP, sizeof exp, &exp});
        return *this;
    }
    // Key ids all 1 but the action, which the load must not use.
    InitCall& with_key(const char* map_path = nullptr, const char* param_path = nullptr, int32_t action = 1) {
        key = {};
        key.sensor = key.app = key.flash = key.project = key.feature = key.sensor_feature = 1;
        key.custom_feature = key.custom = key.sensor_mode = key.fps = key.camera_module = key.custom_feature2 = 1;
        key.action = action;
        key.map_path = map_path;
        key.param_path = param_path;
        items.push_back({AE_INIT_ITEM_KEY, sizeof key, &key});
        return *this;
    }
    InitCall& with_raw(uint32_t type, uint32_t size) {
        items.push_back({type, size, &exp});
        return *this;
    }
    int run(ae_algo_data* instance) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        return ae_algo_init_v7_0(instance, &group, sizeof group);
    }
};

class AeInitV7 : public ::testing::Test {
protected:
    void SetUp() override { ae_v7_0_test::use_fake_properties(); }
};

}  // namespace

// Items may come over several calls: the init waits (saying which ones it holds) until the
// statistics size, the last exposure and the scenario key are all there. The init word counts
// only in the call that brings it.
TEST_F(AeInitV7, ItemsOverSeveralCallsThenPartialOrFullInit) {
    std::string& log = capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);

    EXPECT_EQ(InitCall().with_stat(1).with_exp(3000, 0).run(instance), 1);
    EXPECT_EQ(lines_of(log), Lines{"[ae_algo_init][12] waiting for device and param key, cnt:2, flag:3\n"});

    log.clear();
    EXPECT_EQ(InitCall().with_key().run(instance), 1);
    EXPECT_EQ(lines_with(log, "[ae_algo_init]"), Lines{"[ae_algo_init][12] AE partial init, version:22142001, base:6101\n"});
    EXPECT_EQ(v7_0_state(instance)->init_items, 0u);

    // All three in one call with a non-zero init word: full init, the callbacks not needed.
    log.clear();
    EXPECT_EQ(InitCall().with_stat(1).with_exp(3000, 0).with_key().run(instance), 1);
    EXPECT_EQ(lines_with(log, "[ae_algo_init]"), Lines{"[ae_algo_init][12] AE full init, version:22142001, base:6101\n"});

    // An init word of 0 in the completing call is a partial init.
    log.clear();
    EXPECT_EQ(InitCall().with_key().with_exp(3000, 0).with_stat(0).run(instance), 1);
    EXPECT_EQ(lines_with(log, "[ae_algo_init]"), Lines{"[ae_algo_init][12] AE partial init, version:22142001, base:6101\n"});
}

// Refused items are logged and do not count; the input itself must be an item group.
TEST_F(AeInitV7, RefusesOversizedUnknownItemsAndWrongInputSize) {
    std::string& log = capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    InitCall call;
    call.with_raw(AE_INIT_ITEM_EXP, sizeof(ae_init_exp_info) + 1).with_raw(7, 4).with_stat(0);
    EXPECT_EQ(call.run(instance), 1);
    EXPECT_EQ(lines_of(log), (Lines{"[ae_algo_init][12] Error, item mismatch, type:1, size:1345/1344\n",
                                    "[ae_algo_init][12] warning, unknown init item, idx:1, type:7\n",
                                    "[ae_algo_init][12] waiting for device and param key, cnt:3, flag:1\n"}));

    log.clear();
    ae_algo_item_group group = {0, nullptr};
    EXPECT_EQ(ae_algo_init_v7_0(instance, &group, 8), 0);
    EXPECT_EQ(lines_of(log), Lines{"[ae_algo_init][12] Error, in struct mismatch, size:8/" +
                                   std::to_string(sizeof(ae_algo_item_group)) + "\n"});
    // A missing group is a call without items.
    log.clear();
    EXPECT_EQ(ae_algo_init_v7_0(instance, nullptr, sizeof group), 1);
    EXPECT_EQ(lines_of(log), Lines{"[ae_algo_init][12] waiting for device and param key, cnt:0, flag:1\n"});
}

static int other_log(const char*, ...) { return 0; }

// The callbacks item installs whole entries only: an entry its size cuts is left out (null, so
// the installed function stays), never called as half an address. The exports fuzzer's
// reproducer: fuzz/regressions/ae_exports/init_callbacks_cut.bin.
TEST_F(AeInitV7, CallbacksItemCutInsideAnEntryInstallsTheWholeOnesOnly) {
    std::string& log = capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    const ext_func_common installed = g_ext_func_common;
    const ext_func_common given = {other_log, nullptr, nullptr, nullptr};
    for (const uint32_t size : {1u, static_cast<uint32_t>(sizeof(void*)) - 1}) {
        InitCall call;
        call.functions = given;
        call.items.push_back({AE_INIT_ITEM_FUNC, size, &call.functions});
        EXPECT_EQ(call.run(instance), 1);
        EXPECT_EQ(g_ext_func_common.log, installed.log) << size;
    }
    EXPECT_EQ(lines_of(log), (Lines{"[ae_algo_init][12] waiting for device and param key, cnt:1, flag:4\n",
                                    "[ae_algo_init][12] waiting for device and param key, cnt:1, flag:4\n"}));
    InitCall call;
    call.functions = given;
    call.items.push_back({AE_INIT_ITEM_FUNC, static_cast<uint32_t>(sizeof(void*)) + 1, &call.functions});
    EXPECT_EQ(call.run(instance), 1);
    EXPECT_EQ(g_ext_func_common.log, given.log);
    EXPECT_EQ(g_ext_func_common.get_prop, installed.get_prop);
}

// A scenario key cut inside a path pointer takes neither that path nor, with it, the other: the
// load runs on the default databases, never on a text at half an address. The exports fuzzer's
// reproducer: fuzz/regressions/ae_exports/init_key_path_cut.bin.
TEST_F(AeInitV7, KeyItemCutInsideAPathTakesNoPath) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    std::string& log = capture_log(0);
    const size_t map_at = offsetof(ae_scenario_key, map_path), param_at = offsetof(ae_scenario_key, param_path);
    struct Case { size_t size; bool map, param; } cases[] = {
        {map_at + 1, false, false},
        {param_at, true, false},
        {param_at + 3, true, false},
        {sizeof(ae_scenario_key), true, true},
    };
    for (const Case& c : cases) {
        InitCall call;
        call.with_key(db.files.map.c_str(), db.files.param.c_str());
        ae_scenario_key key;
        call.items[0].size = static_cast<uint32_t>(c.size);
        read_scenario_key_v7_0(&call.items[0], &key);
        EXPECT_EQ(key.map_path, c.map ? db.files.map.c_str() : nullptr) << c.size;
        EXPECT_EQ(key.param_path, c.param ? db.files.param.c_str() : nullptr) << c.size;
        EXPECT_EQ(key.sensor, 1) << c.size;
    }
    // Through the init: the cut key names no path.
    ae_algo_data* instance = ae_v7_0_test::new_instance(3);
    InitCall call;
    call.with_key(db.files.map.c_str(), db.files.param.c_str());
    call.items[0].size = static_cast<uint32_t>(map_at + 2);
    log.clear();
    EXPECT_EQ(call.run(instance), 1);
    EXPECT_EQ(lines_with(log, "[init_ae_db_param]"),
              Lines{"[init_ae_db_param][3] allocate db by map path:(null), param path:(null)\n"});
}

// Item 0 starts the flow over: a key that came before it (earlier in the same list) is wiped with
// the anchor table, while the tuning it loaded stays.
TEST_F(AeInitV7, StatItemAfterKeyWipesKeyAndAnchorsButKeepsTuning) {
    capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    InitCall().with_key().with_exp(0, 0).with_stat(1).run(instance);
    EXPECT_EQ(v7_0_state(instance)->flow.key[0], 0);
    EXPECT_EQ(v7_0_state(instance)->flow.body.anchors.anchor_cnt, 0u);
    EXPECT_EQ(instance->group_param, &ae_default_group_v7_0);
    EXPECT_EQ(instance->grouppline_param, &ae_default_pline_v7_0);
}

// An id above 9 never has a database: the built-in tuning, its ten anchors without priorities,
// and the init still completes.
TEST_F(AeInitV7, IdAboveNineRunsOnBuiltInTuning) {
    std::string& log = capture_log(AE_LOG_PARAM);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    EXPECT_EQ(InitCall().with_stat(1).with_exp(3000, 0).with_key("/no/map.db", "/no/param.db").run(instance), 1);
    EXPECT_EQ(lines_of(log),
              ae_v7_0_test::built_in_init_lines(12));
    EXPECT_EQ(instance->db_handle, nullptr);
    EXPECT_EQ(has_db_param_v7_0(instance), 1);
    const ae_pline_anchor_table& anchors = v7_0_state(instance)->flow.body.anchors;
    ASSERT_EQ(anchors.anchor_cnt, 10u);
    EXPECT_EQ(anchors.anchor[0].exp_min, 43000u);
    EXPECT_EQ(anchors.anchor[9].exp_max, 58823000u);
    EXPECT_EQ(anchors.anchor[9].iso_max, 168000u);
    for (const ae_pline_anchor& a : anchors.anchor) EXPECT_EQ(a.prior, 0u);
}

// What one init item sets: EV pairs from ev_ext and ev_comp, HDR ratios held at 1x and above,
// and the bookkeeping of a completed init.
TEST_F(AeInitV7, CompletedInitSetsEvPairsRatiosAndBookkeeping) {
    std::string& log = capture_log(AE_LOG_INFO);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    InitCall().with_stat(1).with_exp(3000, -500, 800).with_key().run(instance);
    const ae_v7_0_common_state& c = v7_0_state(instance)->common;
    EXPECT_EQ(lines_with(log, "[ae_algo_init][12] ev_idx"),
              Lines{"[ae_algo_init][12] ev_idx:3000, ev_comp:-500, exp:10000000/2048/4096/200/100, "
                    "hdr_ratio:1000/1000/1000/1000\n"});
    EXPECT_EQ(c.evc.cur.ev_idx, 2500);
    EXPECT_EQ(c.evc.real.ev_idx, 2500);
    EXPECT_EQ(c.evc.normal.ev_ext, 3000);
    EXPECT_EQ(c.evc.ev_base, 10);
    EXPECT_EQ(c.state.main_state, AE_MAIN_STATE_PERFRAME);
    EXPECT_EQ(c.state.sub_state, AE_SUB_STATE_ACTIVE);
    EXPECT_EQ(c.stat_key, INT_MIN);
    EXPECT_EQ(c.face_info_pending, 1);
    EXPECT_EQ(c.highlight_gain, 1024u);
    EXPECT_EQ(v7_0_state(instance)->flow.body.queue.node[19].frame, INT_MIN);
    EXPECT_EQ(v7_0_state(instance)->face_track.fd_state, 3);
    EXPECT_EQ(v7_0_state(instance)->face_track.track_id, -1);
    EXPECT_EQ(instance->log2_table, ae_get_log2_table());

    InitCall().with_exp(0, 0, 1800).run(instance);
    for (uint32_t word : c.hdr_ratio) EXPECT_EQ(word, 1800u);
}

// Ids 0..9 with a real database: the records of the chosen sets, the tuning log from them, the
// anchors with their priorities, the EV extension when a compensation is on, and the tuning
// words the face and metering states copy.
TEST_F(AeInitV7, RealDatabaseLoadsRecordsAndLogsTheirVersions) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    std::string& log = capture_log(AE_LOG_PARAM | AE_LOG_INFO);
    ae_algo_data* instance = ae_v7_0_test::new_instance(2);
    EXPECT_EQ(InitCall().with_stat(1).with_exp(0, 500).with_key(db.files.map.c_str(), db.files.param.c_str(), 5)
                  .run(instance),
              1);
    EXPECT_EQ(lines_with(log, "[init_ae_db_param]"),
              Lines{"[init_ae_db_param][2] allocate db by map path:" + db.files.map + ", param path:" + db.files.param +
                    "\n"});
    EXPECT_EQ(lines_with(log, "[AE_NVRAM]"),
              (Lines{"[AE_NVRAM][2] param:5, pline:7, key:sensor(0x1)/app(1)/action(5)/flash(1)/project(1)/"
                     "feature(1/1/1)/custom(1)/mode(1)/fps(1)/module(1)/custom2(1)\n",
                     "[AE_NVRAM][2] flow_ver:111,meter_ver:222,face_ver:333,smooth_ver:444,sync_ver:555,hdr_ver:666,"
                     "rsv_ver:777,pline_ver:11,iris_ver:12,prior_ver:13,mshot_ver:888\n"}));
    EXPECT_EQ(lines_with(log, "[load_db_pline]"),
              (Lines{"[load_db_pline] anchor[0]: exp:100000/10000000, iso_ratio:1000/1000, prior:1\n",
                     "[load_db_pline] anchor[1]: exp:10000000/20000000, iso_ratio:1000/2000, prior:2\n",
                     "[load_db_pline] anchor[2]: exp:20000000/20000000, iso_ratio:2000/8000, prior:4\n",
                     "[load_db_pline] iris[0]: iris:280, ev_start:999999, ev_end:-999999\n"}));
    ASSERT_NE(instance->db_handle, nullptr);
    EXPECT_EQ(instance->db_handle, ae_db_handle_table[2]);
    EXPECT_EQ(instance->param_map->ae_group_ParamID, 5);
    EXPECT_EQ(instance->group_param->flow.ver[0], 111);
    EXPECT_EQ(instance->grouppline_param->pline.ev_ext, 1000);
    // The compensation is on: the extension adds one anchor at the dark end.
    EXPECT_EQ(v7_0_state(instance)->flow.body.anchors.anchor_cnt, 4u);

    const ae_v7_0_face_track_state& face = v7_0_state(instance)->face_track;
    EXPECT_EQ(face.face_en, 1);
    EXPECT_EQ(face.contrast_link_en, 1);
    EXPECT_EQ(face.fd_rbcnt_th, 7);
    EXPECT_EQ(face.smooth_return_frm, 8);
    EXPECT_EQ(face.trust_cnt, 10);  // full init: no face, so the trust count of that state
    EXPECT_EQ(face.ot_timeout_lock, 11);
    EXPECT_EQ(face.lock_max_cnt, 12);
    EXPECT_EQ(v7_0_state(instance)->meter.base_target, 512);

    // A partial init after item 0 leaves the face state cleared, face state 0: the other count.
    InitCall().with_stat(0).with_exp(0, 0).with_key().run(instance);
    EXPECT_EQ(v7_0_state(instance)->face_track.trust_cnt, 9);
    EXPECT_EQ(v7_0_state(instance)->flow.body.anchors.anchor_cnt, 3u);
}

// The handle of an id outlives its instances: the next instance of the id reuses it and only
// forgets its keys, whatever paths it names.
TEST_F(AeInitV7, NextInstanceOfAnIdReusesTheHandle) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    std::string& log = capture_log(AE_LOG_PARAM | AE_LOG_DB_PARAM);
    ae_algo_data* first = ae_v7_0_test::new_instance(2);
    InitCall().with_stat(1).with_exp(0, 0).with_key(db.files.map.c_str(), db.files.param.c_str()).run(first);
    ae_db_DBHandle* handle = first->db_handle;
    ASSERT_NE(handle, nullptr);

    log.clear();
    EXPECT_EQ(ae_algo_reset_v7_0(first), 1);
    EXPECT_EQ(lines_of(log), Lines{"[reset_ae_db_param][2] reset db handle\n"});
    EXPECT_EQ(first->db_handle, nullptr);
    algo_data_unselect(2);

    log.clear();
    ae_algo_data* second = ae_v7_0_test::new_instance(2);
    InitCall().with_stat(1).with_exp(0, 0).with_key("/elsewhere/map.db", nullptr).run(second);
    EXPECT_EQ(second->db_handle, handle);
    EXPECT_EQ(lines_with(log, "[init_ae_db_param]"),
              Lines{"[init_ae_db_param][2] allocate db by map path:/elsewhere/map.db, param path:(null)\n"});
    // The keys were forgotten, so the same key was looked up again and logged.
    EXPECT_EQ(lines_with(log, "[AE_NVRAM][2] param:5, pline:7").size(), 1u);
    EXPECT_EQ(second->group_param->flow.ver[0], 111);
}

// The reset frees the dump buffers the instance holds.
TEST_F(AeInitV7, ResetFreesDumpBuffers) {
    capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    v7_0_state(instance)->main_dump = {300, 64, malloc(64)};
    v7_0_state(instance)->ctrl_dump = {1, 32, malloc(32)};
    EXPECT_EQ(ae_algo_reset_v7_0(instance), 1);
    EXPECT_EQ(v7_0_state(instance)->main_dump.data, nullptr);
    EXPECT_EQ(v7_0_state(instance)->ctrl_dump.bytes, 0u);
}

// A load that leaves the records unset (here: an unchanged key, which writes no record, after
// the records were lost) is logged; the instance then reports no tuning of its own, and every
// step that reads tuning runs on the built-in records instead of a null pointer.
TEST_F(AeInitV7, ReadersFallBackToBuiltInTuningWhileNoRecordIsHeld) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    std::string& log = capture_log(AE_LOG_PARAM);
    g_props["vendor.autotesttool.enable"] = "1";
    ae_algo_data* instance = ae_v7_0_test::new_instance(4);
    InitCall().with_stat(1).with_exp(0, 0).with_key(db.files.map.c_str(), db.files.param.c_str()).run(instance);
    ASSERT_NE(instance->db_handle, nullptr);
    instance->group_param = nullptr;
    instance->grouppline_param = nullptr;

    log.clear();
    load_db_param(instance, v7_0_state(instance)->flow.key);
    char failed[160];
    snprintf(failed, sizeof failed, "[load_db_param] load param failed, handle:0x%08x, key:(1/1/0/1/1/1/1/1/1/1/1/1)\n",
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance->db_handle)));
    EXPECT_EQ(lines_with(log, "[load_db_param]"), Lines{failed});
    EXPECT_EQ(has_db_param_v7_0(instance), 0);
    EXPECT_EQ(ae_tuning_group_v7_0(instance), &ae_default_group_v7_0);
    EXPECT_EQ(ae_tuning_pline_v7_0(instance), &ae_default_pline_v7_0);

    log.clear();
    load_db_pline(instance, &v7_0_state(instance)->flow.body.anchors);
    print_nvram_param_v7_0(instance);
    EXPECT_EQ(v7_0_state(instance)->flow.body.anchors.anchor_cnt, 10u);
    EXPECT_EQ(lines_of(log),
              (Lines{"[load_db_pline] warning, pline/prior para mismatch, cnt:10/0\n",
                     ae_v7_0_test::built_in_versions_line(4),
                     "[CAT][AE]sensor_index:4 ae_db_id:5 pline_db_id:7 flow_para_ver:21354001 meter_para_ver:21415001 "
                     "face_para_ver:21354001 smooth_para_ver:9385001 sync_para_ver:21362001 hdr_para_ver:21422001\n",
                     "[CAT][AE]sensor_index:4 fd_lce_maxgain_0:0 fd_lce_maxgain_1:0 fd_lce_maxgain_2:0 "
                     "fd_lce_maxgain_3:0 fd_lce_maxgain_4:0\n",
                     "[CAT][AE]sensor_index:4 fd_tmp_smooth:0 fd_1st_stb_en:0 fd_smooth_fdy_en:0 fd_smooth_cwr_en:0 "
                     "fd_tar_dr_en:0 fd_rbt_upd_en:0 fd_front_ot_en:0 fd_smooth_1stto2nd_en:0\n",
                     "[CAT][AE]sensor_index:4 face_en:0\n"}));
}

// Without paths and without the default databases there is no handle; the paths print as
// "(null)" and the instance runs on the built-in tuning.
TEST_F(AeInitV7, NoPathsAndNoDefaultDatabasesGiveBuiltInTuning) {
    setenv("ZOV_INSTALL_SLASH", "/nonexistent-install-root", 1);
    std::string& log = capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(3);
    InitCall().with_stat(1).with_exp(0, 0).with_key().run(instance);
    EXPECT_EQ(lines_with(log, "[init_ae_db_param]"),
              Lines{"[init_ae_db_param][3] allocate db by map path:(null), param path:(null)\n"});
    EXPECT_EQ(instance->db_handle, nullptr);
    EXPECT_EQ(instance->group_param, &ae_default_group_v7_0);
}

// The commands through the channel, as a tuning tool writes them into "input" and reads "output":
// the query, assignments, reloads that see a row changed on disk, and refusals.
TEST_F(AeInitV7, CameraDebugCommandsThroughTheChannel) {
    TuningFiles db;
    ASSERT_TRUE(db.build());
    capture_log(0);
    g_props["vendor.debug.ae.enable.2"] = "1";
    ae_algo_data* instance = ae_v7_0_test::new_instance(2);
    InitCall().with_stat(1).with_exp(0, 0).with_key(db.files.map.c_str(), db.files.param.c_str()).run(instance);
    ASSERT_EQ(cam_debug_is_enabled(&instance->debug_channel), 1);

    auto command = [&](const char* input) {
        g_props["vendor.debug.ae.input.2"] = input;
        g_props["vendor.debug.ae.output.2"] = "";
        cam_debug_run(&instance->debug_channel);
        EXPECT_EQ(g_props["vendor.debug.ae.input.2"], "") << input;
        return g_props["vendor.debug.ae.output.2"];
    };

    EXPECT_EQ(command("4"), "DBIDAssign 5 7 ");
    EXPECT_EQ(command("4 6"), "DBIDAssign 6 ");
    EXPECT_TRUE(ae_db_test::holdsGroup(instance->group_param, 6));
    EXPECT_EQ(command("4"), "DBIDAssign 6 0 ");
    EXPECT_EQ(command("4 6 8 9 9"), "DBIDAssign 6 8 ");
    EXPECT_TRUE(ae_db_test::holdsPline(instance->grouppline_param, 8));
    EXPECT_EQ(command("4 5 7"), "DBIDAssign 5 7 ");
    EXPECT_EQ(instance->group_param->flow.ver[0], 111);

    // The stored set changes on disk; the cached record stays until the reload drops it.
    ASSERT_TRUE(ae_db_test::storeGroup(db.files.param, 5, *stored_group(999)));
    EXPECT_EQ(command("3 4 5"), "DBParamReload flowft 5 ");
    EXPECT_EQ(instance->group_param->flow.ver[0], 111);
    EXPECT_EQ(command("3 16 5"), "[ERROR] InvalidParam 2 ");
    EXPECT_EQ(command("3 -1 5"), "[ERROR] InvalidParam 2 ");
    EXPECT_EQ(instance->group_param->flow.ver[0], 111);
    EXPECT_EQ(command("3 0 5"), "DBParamReload group 5 ");
    EXPECT_EQ(instance->group_param->flow.ver[0], 999);
}

// The handlers refuse a missing instance or message, and an instance without a database.
TEST_F(AeInitV7, CameraDebugHandlersRefuseWhatTheyCannotServe) {
    ae_db_test::Capture accessor_lines;  // the accessor reports the null handle on standard output
    capture_log(0);
    ae_algo_data* instance = ae_v7_0_test::new_instance(12);
    InitCall().with_stat(1).with_exp(0, 0).with_key().run(instance);
    const cam_debug_msg query = {1, {DBIDAssign}};
    const cam_debug_msg reload = {3, {DBParamReload, 0, 1}};
    const cam_debug_msg too_many = {11, {DBIDAssign}};
    EXPECT_EQ(cb_assign_db_id(nullptr, &query), InvalidParam);
    EXPECT_EQ(cb_assign_db_id(instance, nullptr), InvalidParam);
    EXPECT_EQ(cb_assign_db_id(instance, &too_many), InvalidParam);
    EXPECT_EQ(cb_reload_db_param(nullptr, &reload), InvalidParam);
    EXPECT_EQ(cb_assign_db_id(instance, &query), InvalidParam);
    EXPECT_EQ(cb_reload_db_param(instance, &reload), InvalidParam);
    EXPECT_EQ(instance->group_param, &ae_default_group_v7_0);
    accessor_lines.take();
}

TEST(TuningCheck, BothRecordsNeeded) {
    std::unique_ptr<ae_algo_data> instance(new ae_algo_data());
    EXPECT_EQ(has_db_param_v7_0(instance.get()), 0);
    alignas(8) static unsigned char group[8], pline[8];
    instance->group_param = reinterpret_cast<config::ae_group_Param*>(group);
    EXPECT_EQ(has_db_param_v7_0(instance.get()), 0);
    instance->grouppline_param = reinterpret_cast<config::ae_grouppline_Param*>(pline);
    EXPECT_EQ(has_db_param_v7_0(instance.get()), 1);
}

}  // namespace ae_init_v7_0_test
