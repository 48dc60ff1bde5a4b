// The v6_s synchronisation (sync platform 0) with both cameras' v6_s instances in this process's
// slots: the slave's offset from the two instances' statistics, read through the views the
// platform answers of them, and its exposure on its own table.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ae_algo_data.h"
#include "ae_param_Records.h"
#include "ae_platform.h"
#include "ae_state_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_sync.h"
#include "merrow.h"

namespace {

// A v6_s camera whose AE instance runs here: a finer table doubling the exposure every 100 rows
// at gain 1x (rows 0..1000, ten per pline index), its statistics' exposure and CWV.
struct CameraV6s {
    std::vector<ae_ev_setting_v6_s> finer = std::vector<ae_ev_setting_v6_s>(1001);
    std::vector<ae_ev_setting_v6_s> preview = std::vector<ae_ev_setting_v6_s>(101);
    uint32_t gains[2] = {1, 1024};
    ae_device_block_v6_s device = {};
    std::unique_ptr<config::ae_group_Param> tuning = std::make_unique<config::ae_group_Param>();
    std::vector<uint8_t> stat = std::vector<uint8_t>(AE_V6_S_CALC_CWV + 4);
    ae_ev_setting_v6_s stat_exp = {1000, 1024, 1024, 0};
    uint32_t cwv = 0;
    ae_algo_data* ae = nullptr;

    CameraV6s() {
        for (int32_t i = 0; i <= 1000; ++i) {
            finer[i] = {static_cast<uint32_t>(llround(100.0 * pow(2.0, i / 100.0))), 1024, 1024, 0};
        }
        for (size_t k = 0; k < preview.size(); ++k) preview[k] = finer[k * 10];
        device.min_gain = 1024;
        device.max_gain = 16384;
        device.iso_base = 100;
        tuning->sync.max_evd = 20000;
        tuning->sync.reg_en[0] = 1;
    }

    // The camera's instance in slot `id` on platform v6_s, as its view and statistics show it.
    void select(uint32_t id) {
        ae = algo_data_select(id);
        ASSERT_NE(ae, nullptr);
        ae->func = ae_platform_row_v6_s;
        ae_v6_s_state* st = v6_s_state(ae);
        memset(st, 0, sizeof *st);
        st->res.stat_raw = st->res.stat_calc = st->res.stat_block = stat.data();
        v6_s_store_u32(stat.data(), AE_V6_S_CALC_CWV, cwv);
        ae_v6_s_pline_state& p = st->algo.pline;
        p.idx_f_max = 1000;
        p.idx_max = 100;
        p.finer_base = 10;
        p.finer_step = 10;
        st->res.preview_table = preview.data();
        st->res.finer_table = finer.data();
        st->res.gain_list = reinterpret_cast<const ae_gain_table*>(gains);
        st->algo.device = device;
        // One queued setting, of the frame the statistics were taken at.
        st->algo.meter.stat_key = 0;
        st->algo.ev_queue.head = st->algo.ev_queue.tail = 0;
        st->algo.ev_queue.slot[0].frame_idx = 0;
        st->algo.ev_queue.slot[0].setting = stat_exp;
    }

    // The camera's header and result at finer row `row` (ISP gain 4096 = 1x).
    aesync_cam_in_v6_s record(uint32_t id, int32_t row) {
        aesync_cam_in_v6_s r;
        memset(&r, 0, sizeof r);
        r.cam_id = id;
        r.with_aao = 1;
        r.nvram = reinterpret_cast<uintptr_t>(tuning.get());
        r.result.exp = finer[row].exp;
        r.result.afe_gain = finer[row].afe_gain;
        r.result.isp_gain = finer[row].isp_gain * 4;
        r.result.idx_f = row;
        r.result.idx = row / 10;
        return r;
    }
};

}  // namespace

// With both cameras' instances here, a v6_s slave's offset is the log2 of the ratio of the two
// cameras' CWV at the exposures their statistics were taken at (or the tuning's fixed offset),
// and its exposure the master's moved by it on the slave's table from its instance's view.
TEST(SyncV6sViews, StatisticsOffsetFromTheInstancesViews) {
    struct Case {
        uint32_t cwv_m, cwv_s;
        uint32_t exp_s;  // the slave's statistics exposure time (the master's: 1000)
        int32_t fix;     // the tuning's fixed offset in place of the statistics one, when non-zero
        int32_t want_row;
    } cases[] = {
        {100, 200, 1000, 0, 400},  // the slave sees twice as bright: one stop down
        {200, 100, 1000, 0, 600},
        {100, 100, 2000, 0, 600},  // the same CWV at twice the exposure: one stop up
        {100, 200, 1000, 1500, 650},
    };
    for (const Case& c : cases) {
        CameraV6s m, s;
        m.cwv = c.cwv_m;
        s.cwv = c.cwv_s;
        s.stat_exp.exp = c.exp_s;
        s.tuning->sync.reg_en[1] = c.fix ? 1 : 0;
        s.tuning->sync.fix_evd = c.fix;
        ASSERT_NO_FATAL_FAILURE(m.select(1));
        ASSERT_NO_FATAL_FAILURE(s.select(2));
        const aesync_wiring wiring = {{&aesync_row_v6_s, nullptr, nullptr}, nullptr};
        auto state = std::make_unique<aesync_state>();
        memset(state.get(), 0, sizeof *state);
        state->env = &wiring;
        state->platform = AESYNC_PLATFORM_V6_S;
        state->func = aesync_row_v6_s;
        aesync_init_v6_s init = {2, 0};
        ASSERT_EQ(state->func.init(state.get(), &init, sizeof init), 1);
        aesync_vsync_v6_s vsync = {{0, 0}, 1, 0, 0, 1000};
        ASSERT_EQ(state->func.ctrl(state.get(), AESYNC_CTRL_VSYNC, &vsync, sizeof vsync, nullptr, 0), 1);
        aesync_main_in_v6_s in = {};
        aesync_main_out_v6_s out = {};
        in.cam[0] = m.record(1, 500);
        in.cam[1] = s.record(2, 300);
        ASSERT_EQ(state->func.main(state.get(), &in, sizeof in, &out, sizeof out), 1);
        EXPECT_EQ(memcmp(&out.cam[0], &in.cam[0].result, sizeof out.cam[0]), 0);
        EXPECT_EQ(out.cam[1].idx_f, c.want_row) << c.want_row;
        EXPECT_EQ(out.cam[1].exp, s.finer[c.want_row].exp) << c.want_row;
        algo_data_unselect(1);
        algo_data_unselect(2);
    }
}
