// The v7 synchronisation (sync platforms 1 and 2) over two v7_0 instances in this process's slots:
// the views the platform answers of them (their statistics, exposures, lock and sub-sampling),
// the stability the slave takes from its master and the record the master keeps, driven through
// the sync state's operations with the host's items. The AE library's extension entry, through
// which the sync prepares a camera without an instance, is a counter here.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ae_algo_data.h"
#include "ae_instance_v7_0.h"
#include "ae_param_Records.h"
#include "ae_platform.h"
#include "ae_sync.h"
#include "merrow.h"

namespace {

constexpr uint32_t kCams = 2;
int ext_calls = 0;

int ext(uint32_t, uint32_t, const void*, uint32_t, void*, uint32_t) { return ++ext_calls, 1; }

const aesync_wiring kWiring = {{nullptr, &aesync_row_v7_0, &aesync_row_v7_0}, ext};

// A camera's v7_0 instance in its slot, on tuning of its own; the fields the sync's view reads.
struct Camera {
    uint32_t id = 0;
    ae_algo_data* ae = nullptr;
    std::unique_ptr<config::ae_group_Param> group = std::make_unique<config::ae_group_Param>();
    std::unique_ptr<config::ae_grouppline_Param> grouppline = std::make_unique<config::ae_grouppline_Param>();

    void select(uint32_t cam) {
        id = cam;
        ae = algo_data_select(cam);
        ASSERT_NE(ae, nullptr);
        memset(ae->platform_state, 0, sizeof ae->platform_state);
        ae->group_param = group.get();
        ae->grouppline_param = grouppline.get();
    }
    ae_v7_0_state& s() { return *v7_0_state(ae); }
    void stat(uint32_t y, uint32_t avg) {
        s().metering.stat.cwv_y = y;
        s().metering.stat.cwv_l = 0;
        s().metering.stat.avg_y = avg;
        s().metering.stat.avg_l = 0;
    }
    const ae_sync_record& record() { return s().sync; }
};

// One valid normal exposure at `ev`.
ae_exp_setting_info exposure(int32_t ev) {
    ae_exp_setting_info x;
    memset(&x, 0, sizeof x);
    x.exp_cnt = 1;
    x.entry[AE_EXP_IDX_NE].exp = {1, ev, 10000000, 0, 1024, 4096, 100, 100, 200};
    x.ratio.count = 1;
    x.ratio.full_rto = 1000;
    return x;
}

class SyncV7 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(master.select(0));
        ASSERT_NO_FATAL_FAILURE(slave.select(1));
        ext_calls = 0;
        state = std::make_unique<aesync_state>();
        memset(state.get(), 0, sizeof *state);
        state->env = &kWiring;
        state->platform = AESYNC_PLATFORM_V7_0;
        state->func = aesync_row_v7_0;
        ASSERT_EQ(state->func.init(state.get(), nullptr, 0), 1);
        for (Camera* c : {&master, &slave}) c->group->sync.max_evd = 20000;
        aesync_device_ptrs ptrs = {&device, reinterpret_cast<const ae_gain_table*>(gains)};
        ASSERT_EQ(control(AESYNC_CTRL_ONCHANGE, {{1, AESYNC_ONCHANGE_DEVICE, sizeof ptrs, 0, &ptrs}}), 1);
    }

    int control(uint32_t id, std::vector<aesync_item> items) {
        aesync_item_group g = {static_cast<uint32_t>(items.size()), 0, items.data()};
        return state->func.ctrl(state.get(), id, &g, sizeof g, nullptr, 0);
    }

    // One frame in sync mode `mode`: both cameras meter AAO here, camera 0 the master.
    void frame(uint32_t mode) {
        aesync_vsync_cam v = {0, 1, 0, 0, mode};
        ASSERT_EQ(control(AESYNC_CTRL_VSYNC, {{0, AESYNC_VSYNC_CAM, sizeof v, 0, &v}, {1, AESYNC_VSYNC_CAM, sizeof v, 0, &v}}),
                  1);
        aesync_master_info mi = {0, 2};
        std::vector<aesync_item> in = {{0, AESYNC_MAIN_IN_MASTER, sizeof mi, 0, &mi},
                                       {0, AESYNC_MAIN_IN_EXP, sizeof in_exp[0], 0, &in_exp[0]},
                                       {1, AESYNC_MAIN_IN_EXP, sizeof in_exp[1], 0, &in_exp[1]}};
        std::vector<aesync_item> out = {{0, AESYNC_MAIN_OUT_EXP, sizeof out_exp[0], 0, &out_exp[0]},
                                        {1, AESYNC_MAIN_OUT_EXP, sizeof out_exp[1], 0, &out_exp[1]},
                                        {1, AESYNC_MAIN_OUT_EV, sizeof out_ev, 0, &out_ev}};
        aesync_item_group gi = {static_cast<uint32_t>(in.size()), 0, in.data()};
        aesync_item_group go = {static_cast<uint32_t>(out.size()), 0, out.data()};
        ASSERT_EQ(state->func.main(state.get(), &gi, sizeof gi, &go, sizeof go), 1);
    }

    void TearDown() override {
        for (uint32_t id = 0; id < kCams; ++id) algo_data_unselect(id);
    }

    Camera master, slave;
    std::unique_ptr<aesync_state> state;
    ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
    uint32_t gains[2] = {1, 1024};
    ae_exp_setting_info in_exp[2] = {exposure(5000), exposure(6000)};
    ae_exp_setting_info out_exp[2] = {};
    aesync_ev_pair out_ev = {};
};

}  // namespace

// The statistics offset: the slave's statistics EV minus the master's, the log2 of their
// luminance ratio (the mean in place of the weighted value where the slave's tuning says so),
// the two cameras' compensation difference when both switch it on, held to the slave's largest
// offset. The slave's target EV is the master's plus that offset.
TEST_F(SyncV7, StatisticsOffsetFromTheViews) {
    struct Case {
        uint32_t y_m, y_s;      // weighted Y
        uint32_t avg_m, avg_s;  // mean Y
        int32_t ev_m, ev_s;     // EV of the statistics' exposures
        int32_t en_avg, comp_m, comp_s, max_evd;
        int32_t want;
    } cases[] = {
        {100, 200, 0, 0, 5000, 5500, 0, 0, 0, 20000, 1500},     // one stop brighter, half a stop more exposure
        {200, 100, 0, 0, 5000, 5000, 0, 0, 0, 20000, -1000},    // one stop darker
        {100, 400, 0, 0, 5000, 5000, 0, 0, 0, 1200, 1200},      // held to the largest offset
        {100, 100, 100, 800, 5000, 5000, 1, 0, 0, 20000, 3000}, // the means: three stops
        {100, 100, 0, 0, 5000, 5000, 0, 250, 700, 20000, 450},  // compensation, slave's minus master's
    };
    for (const Case& c : cases) {
        master.stat(c.y_m, c.avg_m);
        slave.stat(c.y_s, c.avg_s);
        master.s().flow.body.stat_exp = exposure(c.ev_m);
        slave.s().flow.body.stat_exp = exposure(c.ev_s);
        slave.group->sync.reg_en[0] = 1;
        slave.group->sync.reg_en[1] = c.en_avg;
        slave.group->sync.max_evd = c.max_evd;
        master.group->sync.aao_comp_en = slave.group->sync.aao_comp_en = c.comp_m || c.comp_s;
        master.group->sync.aao_comp = c.comp_m;
        slave.group->sync.aao_comp = c.comp_s;
        ASSERT_NO_FATAL_FAILURE(frame(0));
        EXPECT_EQ(static_cast<int32_t>(out_ev.ev_idx), 5000 + c.want) << c.want;
        // The master keeps its input; the record in the master's instance holds both cameras.
        EXPECT_EQ(memcmp(&out_exp[0], &in_exp[0], sizeof in_exp[0]), 0);
        const ae_sync_record& r = master.record();
        EXPECT_EQ(r.written, 1);
        EXPECT_EQ(r.master_id, 0);
        EXPECT_EQ(r.cam_num, 2);
        EXPECT_EQ(r.cam[0].cam_id, 0);
        EXPECT_EQ(r.cam[1].cam_id, 1);
        EXPECT_EQ(r.cam[1].total, c.want);
        EXPECT_EQ(r.cam[1].aao_valid, 1);
        EXPECT_EQ(r.cam[1].cwv, static_cast<int32_t>(c.y_s));
        EXPECT_EQ(r.cam[2].cam_id, -1);
        EXPECT_EQ(slave.record().written, 0);
    }
    EXPECT_EQ(ext_calls, 0);  // every camera had its instance
}

// The slave keeps its own exposure while the master's AE is locked on a statistics offset, while
// sub-sampling leaves the slave's frame out, or while the slave has no device; otherwise it is
// synchronised. Either way it takes the master's stability.
TEST_F(SyncV7, SlaveKeepsItsExposureWhileItCannotFollow) {
    struct Case {
        int32_t lock_m, sub_skip_s;
        bool device;
        bool synced;
    } cases[] = {
        {0, 0, true, true},
        {1, 0, true, false},
        {0, 1, true, false},
        {0, 0, false, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        master.stat(100, 0);
        slave.stat(100, 0);
        master.s().flow.body.stat_exp = slave.s().flow.body.stat_exp = exposure(5000);
        slave.group->sync.reg_en[0] = 1;
        master.s().common.vsync.lock = c.lock_m;
        slave.s().common.sub_skip = c.sub_skip_s;
        if (!c.device) {
            aesync_device_ptrs none = {nullptr, nullptr};
            ASSERT_EQ(control(AESYNC_CTRL_ONCHANGE, {{1, AESYNC_ONCHANGE_DEVICE, sizeof none, 0, &none}}), 1);
        }
        master.s().common.stable.is_stable = 7;
        slave.s().common.stable.is_stable = 0;
        memset(&out_exp[1], 0xA5, sizeof out_exp[1]);
        ASSERT_NO_FATAL_FAILURE(frame(0));
        EXPECT_EQ(memcmp(&out_exp[1], &in_exp[1], sizeof in_exp[1]) == 0, !c.synced) << c.lock_m << c.sub_skip_s;
        if (c.synced) {
            EXPECT_EQ(static_cast<int32_t>(out_ev.ev_idx), 5000);
        }
        EXPECT_EQ(slave.s().common.stable.is_stable, 7);
    }
}

// An instance gone from the AE library's slots is not read again: the sync prepares the camera
// anew through the AE library's extension entry, and the record goes to the live master alone.
TEST_F(SyncV7, InstanceGoneFromTheSlotsIsNotRead) {
    master.s().flow.body.stat_exp = slave.s().flow.body.stat_exp = exposure(5000);
    ASSERT_NO_FATAL_FAILURE(frame(0));
    EXPECT_EQ(ext_calls, 0);
    algo_data_unselect(1);
    ASSERT_NO_FATAL_FAILURE(frame(0));
    EXPECT_EQ(ext_calls, 2);  // the platform and the exposure-table parameters of its key
    EXPECT_EQ(master.record().cam[1].cwv, 0);
}
