// The reports of a v7_0 camera in a closed loop with a face and staggered HDR (the camera
// stand-in, its sensor two frames behind): the "[AE_ALGO]" and "[CAT][AE]" values, the EXIF entries
// and the debug summary each equal the state of the stage that keeps the value, and the values
// that stage holds live show there. The entry points are the front end's, called in this process
// so that the stages' state can be read beside what the reports give.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_algo_data.h"
#include "ae_algo_dispatch.h"
#include "ae_camera.h"
#include "ae_db_fixture.h"
#include "ae_frame_items.h"
#include "ae_info_log_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_loop_tuning.h"
#include "ae_property.h"
#include "ae_report_types.h"
#include "log_capture.h"

namespace {

constexpr uint32_t kSensor = 2;

// The entry points as a host reaches them, without the export layer.
int init_call(uint32_t id, const ae_algo_item_group* in, uint32_t size) {
    ae_set_log_mask(-1);
    ae_algo_data* d = algo_data_select(id);
    d->req_num = 0;
    d->frame_key = -1;
    return do_algo_init(d, in, size);
}
int main_call(uint32_t id, const ae_algo_item_group* in, uint32_t in_size, const ae_algo_item_group* out,
              uint32_t out_size) {
    return do_algo_main(algo_data_select(id), in, in_size, out, out_size);
}
int ctrl_call(uint32_t ctrl, uint32_t id, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    return do_algo_ctrl(ctrl, algo_data_select(id), in, in_size, out, out_size);
}

// The "[AE_ALGO]" line of the captured output: the library writes it in pieces as its line
// buffer fills (each written with a line end), the pieces after the first starting with a label.
std::string algo_line() {
    std::string line;
    bool in = false;
    for (const std::string& piece : cam3a_test::LoggerCapture::lines()) {
        if (in && piece.rfind("[", 0) == 0) break;
        if (piece.rfind("[AE_ALGO]", 0) == 0) in = true;
        if (!in) continue;
        line += piece.substr(0, piece.size() - (!piece.empty() && piece.back() == '\n' ? 1 : 0));
    }
    return line;
}

// The values after "label:" in a line, '/'-separated.
std::vector<long> values_of(const std::string& line, const std::string& label) {
    std::vector<long> v;
    const size_t p = line.find("," + label + ":");
    if (p == std::string::npos) return v;
    const char* c = line.c_str() + p + label.size() + 2;
    for (;;) {
        char* end = nullptr;
        v.push_back(strtol(c, &end, 10));
        if (*end != '/') break;
        c = end + 1;
    }
    return v;
}

class ReportLoop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level", "vendor.debug.ae.cache.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock", "vendor.debug.ae.meter_switch",
                                 "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "0", 1);
        std::string why;
        ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why, [](config::ae_group_Param& g) {
            ae_loop_tuning::face_metering(g);
            // HDR ratios between 2x and 4x at every BV.
            g.hdr.max_rt.cnt = 1;
            g.hdr.max_rt.y[0] = 4096;
            g.hdr.min_rt.cnt = 1;
            g.hdr.min_rt.y[0] = 2048;
        })) << why;
        ae_algo_data* d = algo_data_select(kSensor);
        ASSERT_NE(d, nullptr);
        uint32_t platform = platform_;
        ae_algo_item item = {0, sizeof platform, &platform};
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_SET_PLATFORM, kSensor, &item, sizeof item, nullptr, 0), 1);
        unsigned char ext[AE_ALGO_SET_EXT_SIZE] = {};
        ext_func_common functions = {cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
        memcpy(ext, &functions, sizeof functions);
        ae_algo_item ext_item = {0, AE_ALGO_SET_EXT_SIZE, ext};
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_SET_EXT, kSensor, &ext_item, sizeof ext_item, nullptr, 0), 1);
        host.ae = {init_call, main_call, ctrl_call};
        host.sensor = host.master = kSensor;
        host.sensor_model.histograms = true;
        host.sensor_model.scene = 40;
        host.device.table[0] = 0;
        ASSERT_EQ(host.init(db.map.c_str(), db.param.c_str()), 1);
        host.stat_exp.exp.entry[AE_EXP_IDX_NE].exp = {1, 0, host.sensor_model.exp_ns, 0, host.sensor_model.afe,
                                                      host.sensor_model.isp, 200, 0, 100};
        // Staggered HDR, three exposures (run-time items 0 and 5).
        int32_t modes[8] = {0, 0, 0, 0, 10, 50, 4000, 3000};
        ae_stg_hdr_info stg;
        memset(&stg, 0, sizeof stg);
        stg.stg_valid_exp_num = 3;
        stg.stg_type = 1;
        ae_algo_item on[] = {{0, sizeof modes, modes}, {5, sizeof stg, &stg}};
        ae_algo_item_group change = {2, on};
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_SET_RUN_TIME_INFO, kSensor, &change, sizeof change, nullptr, 0), 1);
        // A face on the brighter centre of the scene, in every frame's VSYNC information.
        faces.count = 1;
        faces.face[0].box[0] = faces.face[0].box[1] = -300;
        faces.face[0].box[2] = faces.face[0].box[3] = 300;
        host.extra_vsync[0] = {AE_VSYNC_ITEM_FACE, sizeof faces, &faces};
        host.extra_count = 1;
        host.vsync.cal = 1;
    }
    void TearDown() override { do_algo_reset(algo_data_select(kSensor)); algo_data_unselect(kSensor); }

    const ae_v7_0_state& state() { return *v7_0_state(algo_data_query(kSensor)); }

    uint32_t platform_ = AE_PLATFORM_V7_0;
    ae_db_test::Files db;
    cam3a_camera::Host host;
    ae_fd_info faces = {};
};

// The same camera on platform v7_s (the v7_0 state, its own per-frame stability step).
class ReportLoopV7s : public ReportLoop {
protected:
    ReportLoopV7s() { platform_ = AE_PLATFORM_V7_S; }
};

struct Row {
    const char* what;  // a label and value index, or an EXIF entry
    long shown;
    long source;
    bool live;         // the stage holds a non-zero value here in this scene
};

void expect_rows(const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        EXPECT_EQ(r.shown, r.source) << r.what;
        if (r.live) {
            EXPECT_NE(r.source, 0) << r.what << ": the scene no longer exercises it";
        }
    }
}

}  // namespace

TEST_F(ReportLoop, ReportsCarryTheStagesValues) {
    for (int i = 0; i < 12; ++i) ASSERT_EQ(host.run_frame(), 1) << i;
    setenv("vendor.debug.ae.log.level", "1", 1);  // the parameter lines: "[AE_ALGO]"
    setenv("vendor.autotesttool.enable", "1", 1);
    cam3a_test::LoggerCapture::clear();
    ASSERT_EQ(host.run_frame(), 1);
    const std::string line = algo_line();
    ASSERT_NE(line.find(",g1:"), std::string::npos) << line;  // the whole line, to its last fragment
    const std::vector<std::string> cat = cam3a_test::LoggerCapture::linesWith("[CAT][AE]sensor_index:2 delay_cnt:");
    ASSERT_EQ(cat.size(), 1u);

    const ae_v7_0_state& s = state();
    const ae_target_info& ti = s.nb.target.own.info;
    const ae_frame_target_state& fr = s.meter.frame;
    const ae_face_y_state& fy = s.face_track.fy;
    const ae_face_target_state& ft = s.face_track.target;
    const int32_t* prob = ti.prob.prob;
    auto at = [&](const char* label, size_t k) {
        const std::vector<long> v = values_of(line, label);
        return k < v.size() ? v[k] : -999999L;
    };
    expect_rows({
        {"cwr 0: the frame's", at("cwr", 0), static_cast<long>(s.nb.target.cwr), true},
        {"cwr 1: AE exposure CWR", at("cwr", 1), fr.exp_cwr, true},
        {"cwr 3: face link CWR", at("cwr", 3), fr.face_cwr, false},
        {"cwr 5: normal CWR", at("cwr", 5), fr.nor_cwr, true},
        {"cwr 6: final CW", at("cwr", 6), fr.final_cw, true},
        {"cwr 7: normal target", at("cwr", 7), fr.normal_target, true},
        {"cwr 9: main target", at("cwr", 9), ti.t_mt, true},
        {"cwr 12: face target", at("cwr", 12), ft.final_target, true},
        {"tsfso 1: flags", at("tsfso", 1), ti.flags, true},
        {"hist 0: stretch dark mean", at("hist", 0), ti.hs.hs_y[0], false},
        {"face_prob 0: face link total", at("face_prob", 0), fr.total_prob, false},
        {"meter_y 0: metered face", at("meter_y", 0), fy.meter_fdy, true},
        {"meter_y 1: current face", at("meter_y", 1), fy.crnt_fdy, true},
        {"thd 0: main threshold", at("thd", 0), ti.main_thd, true},
        {"thd 1: face threshold", at("thd", 1), ft.thd, false},
        {"dr 0: bright to dark", at("dr", 0), ti.dr_b2d, true},
        {"dr 2: mid to dark", at("dr", 2), ti.dr_m2d, true},
        {"target 0: main", at("target", 0), ti.t_mt, true},
        {"target 3: normal", at("target", 3), fr.normal_target, true},
        {"cae_cwr", at("cae_cwr", 0), fr.exp_cwr, true},
        {"evc: de-flicker link gain", at("evc", 0), ti.deflk.gain, false},
    });
    // "[CAT][AE]" probabilities: AET, ABL, MT, NS, Touch, FLT and Face entries of the record.
    const int idx[7] = {0, 1, 6, 11, 23, 27, 19};
    const char* names[7] = {"aet_prob", "abl_prob", "mt_prob", "ns_prob", "touch_prob", "face_flt_prob", "face_prob"};
    for (int k = 0; k < 7; ++k) {
        const size_t p = cat[0].find(std::string(" ") + names[k] + ":");
        ASSERT_NE(p, std::string::npos) << names[k];
        EXPECT_EQ(atol(cat[0].c_str() + p + strlen(names[k]) + 2), prob[idx[k]]) << names[k];
    }
    EXPECT_NE(prob[6], 0) << "the main target's probability";

    // The metering detail of the same frame, with the meter switch on for this line alone.
    ae_algo_data* d = algo_data_query(kSensor);
    d->props[AE_PROP_METER_SWITCH].current = 1;
    cam3a_test::LoggerCapture::clear();
    print_ae_algo_info(d);
    d->props[AE_PROP_METER_SWITCH].current = 0;
    const std::string detail = algo_line();
    ASSERT_NE(detail.find(",fd_ori_s:"), std::string::npos) << detail;
    auto dat = [&](const char* label, size_t k) {
        const std::vector<long> v = values_of(detail, label);
        return k < v.size() ? v[k] : -999999L;
    };
    expect_rows({
        {"prob 0: AET", dat("prob", 0), prob[0], false},
        {"prob 6: MT", dat("prob", 6), prob[6], true},
        {"prob 8: NS", dat("prob", 8), prob[11], false},
        {"hs_prob 0", dat("hs_prob", 0), prob[8], false},
        {"ns_prob 0", dat("ns_prob", 0), prob[12], false},
        {"toh_prob 0", dat("toh_prob", 0), prob[24], false},
        {"fd_prob", dat("fd_prob", 0), prob[19], false},
        {"mt_tg", dat("mt_tg", 0), ti.t_mt, true},
        {"mt_y", dat("mt_y", 0), ti.main_y, true},
        {"hs_dry 0: dark tone", dat("hs_dry", 0), ti.dt_y, false},
        {"hs_dry 2: bright tone", dat("hs_dry", 2), ti.bt_y, true},
        {"hs_drc", dat("hs_drc", 0), ti.hs_diff, true},
    });

    // The EXIF block.
    std::unique_ptr<ae_exif_block> exif(new ae_exif_block);
    memset(exif.get(), 0xCD, sizeof *exif);
    ae_algo_item item = {1, sizeof *exif, exif.get()};
    ae_algo_item_group group = {1, &item};
    ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &group, sizeof group), 1);
    const ae_exif_entry* e = exif->info.entry;
    auto entry = [&](uint32_t n) {
        EXPECT_EQ(e[n].tag, AE_EXIF_TAG_BASE + n) << n;
        return static_cast<long>(static_cast<int32_t>(e[n].value));
    };
    const ae_face_area_state& area = s.face_track.area;
    const ae_v7_0_hdr_link& h = s.nb.hdr;
    expect_rows({
        {"477: face 0 x low", entry(477), area.entry[0][AE_FE_X_LO], true},
        {"478: face 0 x high", entry(478), area.entry[0][AE_FE_X_HI], true},
        {"482: face 0 block mean", entry(482), fy.face[0].mean, true},
        {"483: face 0 luminance", entry(483), fy.face[0].fdy, true},
        {"540: face 0 area", entry(540), static_cast<long>(static_cast<int32_t>(area.area[0])), true},
        {"551: face 0 box received, right", entry(551), area.recv[0][2], true},
        {"587: face 0 box, right", entry(587), area.cur[0][2], true},
        {"723: the frame's CWR", entry(723), static_cast<long>(s.nb.target.cwr), true},
        {"724: the frame's dynamic range", entry(724), s.nb.target.dr, true},
        {"781: main target luminance", entry(781), ti.main_y, true},
        {"784: main target", entry(784), ti.t_mt, true},
        {"790: main weight share", entry(790), ti.main_wet, true},
        {"812: AE exposure CWR", entry(812), fr.exp_cwr, true},
        {"817: metered face luminance", entry(817), fy.meter_fdy, true},
        {"819: current face luminance", entry(819), fy.crnt_fdy, true},
        {"941: first dynamic range copy", entry(941), ti.hs_diff, true},
        {"944: dark tone", entry(944), ti.dt_y, false},
        {"946: bright tone", entry(946), ti.bt_y, true},
        {"948: bright to dark", entry(948), ti.dr_b2d, true},
        {"970: last night-scene word", entry(970), ti.ns_bv_corr_prob, false},
        {"986: HDR ratio", entry(986), static_cast<long>(s.common.hdr_ratio[0]), true},
        {"1003: exposures split", entry(1003), static_cast<long>(h.calc_exp_num), true},
        {"1008: seamless result", entry(1008), h.seamless_res, true},
        {"1025: staggered exposures", entry(1025), static_cast<long>(s.ctrl.stg_hdr.stg_valid_exp_num), true},
        {"1031: staggered type", entry(1031), static_cast<long>(s.ctrl.stg_hdr.stg_type), true},
    });

    // The debug summary.
    ae_dbg_summary summary;
    memset(&summary, 0xCD, sizeof summary);
    ae_algo_item sitem = {3, sizeof summary, &summary};
    ae_algo_item_group sgroup = {1, &sitem};
    ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &sgroup, sizeof sgroup), 1);
    expect_rows({
        {"summary target 0: main", summary.target[0], ti.t_mt, true},
        {"summary target 5: AE exposure CWR", summary.target[5], fr.exp_cwr, true},
        {"summary mt_y", summary.target2[3], ti.main_y, true},
        {"summary dr 5: bright tone", summary.dr[5], ti.bt_y, true},
        {"summary dr 7: bright to dark", summary.dr[7], ti.dr_b2d, true},
        {"summary byte 344: AE exposure CWR", summary.face[(344 - 292) / 4], fr.exp_cwr, true},
        {"summary byte 348: the frame's CWR", summary.face[(348 - 292) / 4], static_cast<long>(s.nb.target.cwr), true},
    });
}

namespace {

// A host's debug image restores the per-frame counters as the image holds them. Counters at the
// int32 top stay there frame after frame (or restart from 0 where the frame resets them), never
// wrapping to negative counts; the images: every counter at the top, and the result cache one
// frame short of its stable threshold with its skip count at the top.
void restored_counters_hold_at_the_top(cam3a_camera::Host& host, bool face_case) {
    setenv("vendor.debug.ae.cache.enable", "1", 1);
    for (int i = 0; i < 30; ++i) ASSERT_EQ(host.run_frame(), 1) << i;
    ae_v7_0_state& s = *v7_0_state(algo_data_query(kSensor));
    struct Counter {
        const char* name;
        int32_t* at;
    };
    const Counter counters[] = {
        {"stable count", &s.common.stable.stable_cnt},   {"cache hits", &s.stat.cache.hit_cnt},
        {"cache frames", &s.stat.cache.frame_cnt},      {"cache skips", &s.stat.cache.skip_cnt},
        {"cache stable count", &s.stat.cache.stable_cnt}, {"face stable count", &s.meter.frame.face_stable_cnt},
    };
    struct Image {
        const char* what;
        int32_t cache_stable;  // the cache's stable count in the image (the rest at the top)
    };
    // The cache's stable threshold is 5 without a tuned one.
    const Image images[] = {{"all at the top", INT32_MAX}, {"cache one short of its threshold", 4}};
    bool any_face_stable = false, any_stable = false, any_cache_stable = false;
    for (const Image& image : images) {
        SCOPED_TRACE(image.what);
        for (const Counter& c : counters) *c.at = INT32_MAX;
        s.stat.cache.stable_cnt = image.cache_stable;
        // The image as the host captures it.
        struct {
            uint32_t size, unused;
            void* buffer;
        } d = {0, 0, nullptr};
        ae_algo_item get = {2, sizeof d, &d};
        ae_algo_item_group out = {1, &get};
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
        ASSERT_GT(d.size, 0u);
        std::vector<uint8_t> ring(d.size);
        d.buffer = ring.data();
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
        // The live counters cleared: the restore alone brings them back.
        for (const Counter& c : counters) *c.at = 0;
        ae_algo_item set = {1, sizeof d, &d};
        ae_algo_item_group in = {1, &set};
        ASSERT_EQ(ctrl_call(AE_ALGO_CTRL_DBG_INFO, kSensor, &in, sizeof in, nullptr, 0), 1);
        for (const Counter& c : counters) {
            EXPECT_EQ(*c.at, c.at == &s.stat.cache.stable_cnt ? image.cache_stable : INT32_MAX) << c.name;
        }
        for (int i = 0; i < 12; ++i) {
            ASSERT_EQ(host.run_frame(), 1) << i;
            for (const Counter& c : counters) EXPECT_GE(*c.at, 0) << c.name << ", frame " << i;
            any_stable |= s.common.stable.is_stable != 0;
            any_cache_stable |= s.common.stable.final_stable != 0;
            any_face_stable |= s.nb.target.face.stable == 1;
        }
        // Counted every frame: held at the top.
        EXPECT_EQ(s.stat.cache.frame_cnt, INT32_MAX);
    }
    unsetenv("vendor.debug.ae.cache.enable");
    // The scene reaches every counter (the face case's on v7_0; v7_s does not hold it stable here).
    EXPECT_TRUE(any_stable);
    EXPECT_TRUE(any_cache_stable);
    if (face_case) {
        EXPECT_TRUE(any_face_stable);
    }
}

}  // namespace

TEST_F(ReportLoop, RestoredCountersHoldAtTheTop) { restored_counters_hold_at_the_top(host, true); }
TEST_F(ReportLoopV7s, RestoredCountersHoldAtTheTop) { restored_counters_hold_at_the_top(host, false); }
