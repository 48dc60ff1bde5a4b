#include "ae_loop_tuning.h"

#include <string.h>

#include <memory>

#include "ae_db_fixture.h"
#include "ae_demo_tuning.h"
#include "smooth_frame.h"

namespace ae_loop_tuning {

namespace {

std::unique_ptr<config::ae_group_Param> loop_group() {
    auto g = std::make_unique<config::ae_group_Param>();
    g->flow.ver[0] = 1;
    namespace demo = cam3a_camera::ae_demo_tuning;
    g->meter.base_target = kTarget;
    g->flow.stable_in = demo::kStableIn;
    g->flow.stable_out = demo::kStableOut;
    ae_smooth_default_tuning(g->smooth);  // the library's built-in smoothing
    return g;
}

config::ae_grouppline_Param loop_pline() {
    config::ae_grouppline_Param p = {};
    // Exposure first at base ISO, then ISO at the longest exposure.
    namespace demo = cam3a_camera::ae_demo_tuning;
    p.pline.anchor_cnt = sizeof demo::kAnchors / sizeof demo::kAnchors[0];
    for (uint32_t i = 0; i < p.pline.anchor_cnt; ++i) {
        const demo::Anchor& a = demo::kAnchors[i];
        p.pline.anchor[i] = {a.exp_max_us, a.exp_min_us, a.iso_max_x1000, a.iso_min_x1000};
    }
    // One gain priority per anchor (the library warns when the counts differ); all 0: sensor gain
    // first, every exposure rounded to the flicker period.
    p.prior.cnt = p.pline.anchor_cnt;
    return p;
}

bool check(const ::testing::AssertionResult& made, std::string* why) {
    if (!made && why) *why = made.message();
    return static_cast<bool>(made);
}

}  // namespace

void face_metering(config::ae_group_Param& g) {
    g.flow.face_en = 1;
    for (int k = 0; k < 4; ++k) g.face.shape_pct[k] = 100;
    g.face.crop_pct[0] = g.face.crop_pct[1] = 100;
    g.face.fd_rbcnt_th = 100;
    g.face.lock_max_cnt = 10;
    g.meter.mixed_en = 1;
    g.meter.main_en = 1;
    g.meter.hs_weight_scale = 2048;
    const int32_t ramp[4] = {-1000, 688, 8000, 992};
    memcpy(g.meter.main_thd_ramp, ramp, sizeof ramp);
}

std::unique_ptr<config::ae_group_Param> v6_s_record() {
    auto g = loop_group();
    g->meter.main_en = 1;
    return g;
}

bool build(const std::string& map_path, const std::string& param_path, std::string* why,
           const std::function<void(config::ae_group_Param&)>& tweak) {
    std::unique_ptr<config::ae_group_Param> group = loop_group();
    if (tweak) tweak(*group);
    // The parameter map names the sets for the key of ids 1; a rule names them for any other key.
    const std::vector<ae_db_test::MapRow> rows = {{ae_db_test::modules(), 5, 7}};
    const std::vector<ae_db_test::Rule> rules = {{1, {}, 5, 7}};
    // The library asks for every key with action 0 (the action does not choose the tuning).
    const std::string action0 = "INSERT INTO \"db_Action\" (\"db_ActionID\", \"db_ActionIDAE\") VALUES (0, 10)";
    return check(ae_db_test::createMap(map_path, rows, &rules), why) &&
           check(cam3a_test::runSql(map_path, action0, {}), why) &&
           check(ae_db_test::createParam(param_path, {5}, {7}), why) &&
           check(ae_db_test::storeGroup(param_path, 5, *group), why) &&
           check(ae_db_test::storePline(param_path, 7, loop_pline()), why);
}

void touch_metering(config::ae_group_Param& g) {
    g.flow.touch_en = 1;
    g.flow.touch_prob = 1024;
    g.flow.touch_ratio[0] = 256;
    g.flow.touch_ratio[1] = 4096;
    g.flow.touch_thd[0] = g.flow.touch_thd[1] = kTarget;
    g.flow.touch_band[0] = g.face.touch_band[0] = 200;
    g.flow.touch_band[1] = g.face.touch_band[1] = 50;
}

}  // namespace ae_loop_tuning
