// The diagnostic summaries: the "[AE_ALGO]" line as tools parse it, and the "[CAT][AE]" lines of
// the auto-test tool.
#include <gtest/gtest.h>

#include <string>

#include "ae_db_param_v7_0.h"
#include "ae_info_log_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_v7_0_test_util.h"

namespace ae_info_log_v7_0_test {

using ae_v7_0_test::g_props;
using ae_v7_0_test::Lines;
using ae_v7_0_test::lines_of;
using ae_v7_0_test::lines_with;

namespace {

// Counts the occurrences of a text.
size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The "[AE_ALGO]" line as written: longer than the line buffer, it goes out in two pieces (the
// buffer is written out, with a line end, when a fragment no longer fits). Returns the pieces
// joined back into the line.
std::string algo_line(const std::string& log) {
    const Lines pieces = lines_of(log);
    EXPECT_EQ(pieces.size(), 2u) << log;
    if (pieces.empty()) return "";
    EXPECT_EQ(pieces[0].rfind("[AE_ALGO][", 0), 0u) << pieces[0];
    std::string line;
    for (size_t i = 0; i < pieces.size(); ++i) {
        line += i + 1 < pieces.size() ? pieces[i].substr(0, pieces[i].size() - 1) : pieces[i];
    }
    return line;
}

class AeInfoLogV7 : public ::testing::Test {
protected:
    void SetUp() override {
        ae_v7_0_test::use_fake_properties();
        instance = ae_v7_0_test::new_instance(12);
        ASSERT_NE(instance, nullptr);
    }
    ae_algo_data* instance = nullptr;
};

}  // namespace

// Nothing at all while the parameter lines are off, not even the line end.
TEST_F(AeInfoLogV7, AlgoLineNeedsTheParameterBit) {
    std::string& log = capture_log(~AE_LOG_PARAM);
    print_ae_algo_info(instance);
    EXPECT_EQ(log, "");
}

// A single-exposure frame shows one statistics and one result exposure (entry 4) and only the
// valid ratio entries; the line is one log call led by its own head, whatever prefix another
// line left behind.
TEST_F(AeInfoLogV7, AlgoLineShowsValidExposuresUnderItsOwnHead) {
    std::string& log = capture_log(AE_LOG_PARAM);
    print_nvram_param_v7_0(instance);  // leaves its prefix in the line buffer
    log.clear();
    instance->req_num = 41;
    instance->frame_key = 40;
    ae_v7_0_flow_body& body = v7_0_state(instance)->flow.body;
    body.stat_exp.entry[AE_EXP_IDX_NE].exp = {1, 6000, 20000000, 0, 2048, 4096, 100, 400, 100};
    body.stat_exp.ratio.entry[0] = {1, 1000, 1024, {}};
    body.stat_exp.ratio.entry[1] = {0, 2000, 1024, {}};
    body.result.entry[AE_EXP_IDX_NE].exp = {1, 6100, 10000000, 0, 4096, 4096, 100, 800, 100};
    body.result.entry[AE_EXP_IDX_LE].exp.valid = 2;  // only 1 counts as valid
    v7_0_state(instance)->common.evc.cur.ev_idx = 6100;
    print_ae_algo_info(instance);
    const std::string line = algo_line(log);
    EXPECT_EQ(line.rfind("[AE_ALGO][12]ver:6101,req:41,key:40,cwv:0/0/0/0,", 0), 0u) << line;
    EXPECT_EQ(count_of(line, "stt_exp"), 1u);
    EXPECT_EQ(count_of(line, "alg_exp"), 1u);
    EXPECT_EQ(count_of(line, "stt_rto"), 1u);
    EXPECT_EQ(count_of(line, "alg_rto"), 0u);
    EXPECT_NE(line.find(",ev_idx:6100,delta:0,"), std::string::npos);
    EXPECT_NE(line.find(",stt_exp4:6000/20000000/2048/4096/400,stt_rto0:1000,alg_exp4:6100/10000000/4096/4096/800,"
                        "win_oft:"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(",fail_load_db:1,"), std::string::npos);
}

// The metering fragments read the frame's metering statistics, its CWR and its BV, each value
// under its own label (distinct values catch a swap; the saturated sum needs all 64 bits).
TEST_F(AeInfoLogV7, AlgoLineReadsTheFramesMetering) {
    std::string& log = capture_log(AE_LOG_PARAM);
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_stat_calc_result& st = s.metering.stat;
    st.cwv_y = 1;
    st.cwv_l = 2;
    st.cwv_l_hdr = 3;
    st.cwv_l_max = 7;
    st.avg_y = 4;
    st.avg_l = 5;
    st.avg_l_hdr = 6;
    st.sat_l_sum = 40000000000ull;
    st.sat_cnt = 8;
    st.blocks = 10800;
    st.blocks2 = 10799;
    s.nb.target.cwr = 9;
    s.metering.bv.real_x1000 = -1250;
    print_ae_algo_info(instance);
    const std::string line = algo_line(log);
    EXPECT_NE(line.find(",cwv:1/2/3/7,cwr:9/0/0/0/0/0/0/0/0/0/0/0/0,"), std::string::npos) << line;
    EXPECT_NE(line.find(",bv:-1250,"), std::string::npos) << line;
    EXPECT_NE(line.find(",avgy:4/5/6,stat_oe:40000000000/8,tol_cnt:10800/10799,"), std::string::npos) << line;
}

// The metering switch chooses the tail: the target summary ends without a comma, the metering
// detail with one.
TEST_F(AeInfoLogV7, AlgoLineTailFollowsTheMeteringSwitch) {
    std::string& log = capture_log(AE_LOG_PARAM);
    print_ae_algo_info(instance);
    std::string line = algo_line(log);
    EXPECT_NE(line.find(",anchor_tone:0/0/0,"), std::string::npos);
    const std::string summary_tail = ",max_x:0,g1:0\n";
    EXPECT_EQ(line.substr(line.size() - summary_tail.size()), summary_tail);
    EXPECT_EQ(line.find("fd_pre"), std::string::npos);

    g_props["vendor.debug.ae.meter_switch"] = "1";
    update_property_info(instance);
    log.clear();
    print_ae_algo_info(instance);
    line = algo_line(log);
    EXPECT_EQ(line.find("anchor_tone"), std::string::npos);
    const std::string detail_tail = ",fd_ori_s:0/0,\n";
    EXPECT_EQ(line.substr(line.size() - detail_tail.size()), detail_tail);
}

// The frame lines need the auto-test tool and a calibration frame; the tuning lines only the tool.
TEST_F(AeInfoLogV7, CatLinesForTheAutoTestTool) {
    std::string& log = capture_log(0);
    print_cat_frame_info(instance);
    print_cat_param_info(instance);
    EXPECT_EQ(log, "");

    g_props["vendor.autotesttool.enable"] = "1";
    update_property_info(instance);
    print_cat_frame_info(instance);
    EXPECT_EQ(log, "");
    print_cat_param_info(instance);
    EXPECT_EQ(lines_with(log, "[CAT][AE]sensor_index:12 ").size(), 4u);

    log.clear();
    ae_v7_0_state& s = *v7_0_state(instance);
    s.common.vsync.cal = 1;
    s.common.delay = 2;
    s.nb.target.own.info.prob.prob[0] = 10;   // AET
    s.nb.target.own.info.prob.prob[19] = 70;  // Face
    s.common.stable.is_stable = 1;
    s.metering.stat.cwv_y = 500;
    s.nb.target.cwr = 600;
    s.flow.inputs.fps = 15;
    s.common.evc.cur.ev_idx = 7000;
    s.flow.body.result.entry[AE_EXP_IDX_NE].exp = {1, 7000, 33000000, 0, 3072, 4096, 100, 300, 100};
    s.common.aao_w = 120;
    s.common.aao_h = 90;
    s.metering.bv.real_x1000 = 2500;
    s.common.target_mode = 6;
    s.hdr.stg_valid_exp = 2;
    instance->req_num = 8;
    instance->frame_key = 7;
    s.face.fd_num = 1;
    s.face.fd_mag = 6;
    s.aisa.sa_mag = 5;
    s.aifa.fa_cnt = 2;
    s.aifa.fa_mag = 4;
    print_cat_frame_info(instance);
    EXPECT_EQ(lines_of(log),
              (Lines{"[CAT][AE]sensor_index:12 delay_cnt:2 aet_prob:10 abl_prob:0 mt_prob:0 ns_prob:0 touch_prob:0 "
                     "face_flt_prob:0 face_prob:70\n",
                     "[CAT][AE]sensor_index:12 is_stable:1 cwv:500 cwr:600 touch:0 face:1 is_cal:1 min_fps:15 "
                     "ev_idx:7000 exp_ns:33000000 afe_gain:3072 isp_gain:4096 iso:300 aao_w:120 aao_h:90\n",
                     "[CAT][AE]sensor_index:12 hdr_bv:2500 target_mode:6 stg_valid_exp:2\n",
                     "[CAT][AE]sensor_index:12 req_num:8 mag_num:7 fd_cnt:1 fd_mag_num:6 sa_en:0 sa_mag_num:5 "
                     "fa_cnt:2 fa_mag_num:4\n"}));
}

}  // namespace ae_info_log_v7_0_test
