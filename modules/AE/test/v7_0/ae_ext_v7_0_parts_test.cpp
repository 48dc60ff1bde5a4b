// Parts of the v7_0 extended queries that the exports cannot reach: an id the front end keeps for
// itself arriving at the platform entry, and the exposure ratio of the uncalculated pipe
// information between an instance's result and its statistics.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "ae_ext_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log_capture.h"
#include "ae_pipe_info_v7_0.h"

namespace ae_ext_v7_0_parts_test {

namespace {

// A zeroed instance outside the slot table, freed at the end of the test.
struct ScopedInstance {
    ae_algo_data* p = static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)));
    ~ScopedInstance() { free(p); }
};

}  // namespace

TEST(AeExtEntry, AnIdTheFrontEndKeepsIsUnknownHere) {
    ScopedInstance instance;
    instance.p->sensor_id = 2;
    std::string& log = capture_log(0);
    ae_algo_item_group group = {0, nullptr};
    EXPECT_EQ(ae_algo_ext_v7_0(instance.p, AE_EXT_CTRL_SET_FUNC, &group, sizeof group, &group, sizeof group), 1);
    EXPECT_EQ(log, "[ae_algo_ext][2] warning, unknown ctrl item, type:4\n");
}

// exposure x AFE gain of the result over that of the statistics, x1024; entry 6 stands for a
// result of several exposures, and a zero statistics product counts as 1.
TEST(AePipeInfo, ExposureRatioOfResultAndStatistics) {
    struct Case {
        uint32_t result_cnt;
        uint64_t result_exp;
        uint32_t result_afe;
        uint32_t stat_cnt;
        uint64_t stat_exp;
        uint32_t stat_afe;
        int32_t want;
    } cases[] = {
        {1, 20000000, 2048, 1, 10000000, 1024, 4096},  // four times the light
        {1, 10000000, 1024, 1, 20000000, 1024, 512},
        {2, 5000000, 1024, 1, 10000000, 1024, 512},    // the result's SE entry
        {1, 1, 1024, 1, 0, 1024, 1024 * 1024},         // nothing to divide by
        // The host's statistics exposure (or the result) at 2^54 ns: the product passes 64 bits
        // (it wrapped to 0, and read the opposite move).
        {1, 10000000, 1024, 1, 1ull << 54, 2048, 0},
        {1, 1ull << 54, 2048, 1, 10000000, 1024, INT32_MAX},
        {1, UINT64_MAX, UINT32_MAX, 1, UINT64_MAX, UINT32_MAX, 1024},
    };
    for (const auto& c : cases) {
        ScopedInstance instance;
        ae_v7_0_flow_body& f = v7_0_state(instance.p)->flow.body;
        f.result.exp_cnt = c.result_cnt;
        const int r = c.result_cnt < 2 ? AE_EXP_IDX_NE : AE_EXP_IDX_SE;
        f.result.entry[r].exp = {1, 0, c.result_exp, 0, c.result_afe, 5000, 200, 0, 100};
        f.result.entry[AE_EXP_IDX_NE].exp.isp = 5000;
        f.stat_exp.exp_cnt = c.stat_cnt;
        f.stat_exp.entry[AE_EXP_IDX_NE].exp = {1, 0, c.stat_exp, 0, c.stat_afe, 6000, 200, 0, 100};
        instance.p->req_num = 9;
        instance.p->frame_key = 10;
        ae_pipe_info info;
        memset(&info, 0xab, sizeof info);
        get_ae_pipe_v7_0(&info, instance.p);
        EXPECT_EQ(info.exp_ratio, c.want);
        EXPECT_EQ(info.stat_isp, 6000);
        EXPECT_EQ(info.result_isp, 5000);
        EXPECT_EQ(info.req, 9);
        EXPECT_EQ(info.mag, 10);
        EXPECT_EQ(info.fd_state, static_cast<int32_t>(0xabababab));
    }
}

}  // namespace ae_ext_v7_0_parts_test
