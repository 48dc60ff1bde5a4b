// The sync cores through sync_frame.h alone: a state on services whose instances are plain test
// records (the views they give, the stability and record they take), driven through the
// operations with the host's items. No AE library and no platform: what the cores decide from
// the views is all there is to see.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "ae_param_Records.h"
#include "ae_sync.h"
#include "merrow.h"
#include "sync_frame.h"

namespace {

// A camera's AE instance as the services show it.
struct FakeInstance {
    std::unique_ptr<config::ae_group_Param> group = std::make_unique<config::ae_group_Param>();
    std::unique_ptr<config::ae_grouppline_Param> grouppline = std::make_unique<config::ae_grouppline_Param>();
    aesync_lum stat = {};
    ae_exp_setting_info stat_exp = {};
    ae_pline_anchor_table anchors = {};
    ae_pline_info pline = {};
    int32_t lock = 0, sub_skip = 0;
    int32_t is_stable = 0;  // what follow_master_v7 copies
    ae_sync_record record = {};
};

FakeInstance* cams[2];
bool live[2] = {true, true};
int ext_calls = 0;

void* instance(uint32_t id) { return id < 2 && live[id] ? cams[id] : nullptr; }
void view(void* p, aesync_cam_view* v) {
    FakeInstance* c = static_cast<FakeInstance*>(p);
    v->group = c->group.get();
    v->grouppline = c->grouppline.get();
    v->stat = c->stat;
    v->stat_exp = &c->stat_exp;
    v->anchors = &c->anchors;
    v->pline = &c->pline;
    v->lock = c->lock;
    v->sub_skip = c->sub_skip;
    v->record = &c->record;
}
void follow(void* slave, const void* master) {
    static_cast<FakeInstance*>(slave)->is_stable = static_cast<const FakeInstance*>(master)->is_stable;
}
int ext(uint32_t, uint32_t, const void*, uint32_t, void*, uint32_t) { return ++ext_calls, 1; }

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

class SyncCore : public ::testing::Test {
protected:
    void SetUp() override {
        cams[0] = &master;
        cams[1] = &slave;
        live[0] = live[1] = true;
        ext_calls = 0;
        env.instance = instance;
        env.view_v7 = view;
        env.follow_master_v7 = follow;
        env.ext = ext;
        state = std::make_unique<aesync_state>();
        memset(state.get(), 0, sizeof *state);
        state->env = &env;
        state->platform = AESYNC_PLATFORM_V7_0;
        do_sync_platform_init(state.get());
        ASSERT_EQ(do_sync_init(state.get(), nullptr, 0), 1);
        for (FakeInstance* c : cams) c->group->sync.max_evd = 20000;
        aesync_device_ptrs ptrs = {&device, reinterpret_cast<const ae_gain_table*>(gains)};
        ASSERT_EQ(control(AESYNC_CTRL_ONCHANGE, {{1, AESYNC_ONCHANGE_DEVICE, sizeof ptrs, 0, &ptrs}}), 1);
    }

    int control(uint32_t id, std::vector<aesync_item> items) {
        aesync_item_group g = {static_cast<uint32_t>(items.size()), 0, items.data()};
        return do_sync_ctrl(state.get(), id, &g, sizeof g, nullptr, 0);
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
        ASSERT_EQ(do_sync_main(state.get(), &gi, sizeof gi, &go, sizeof go), 1);
    }

    FakeInstance master, slave;
    aesync_services env = {};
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
TEST_F(SyncCore, StatisticsOffsetFromTheViews) {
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
        master.stat = {c.y_m, 0, c.avg_m, 0};
        slave.stat = {c.y_s, 0, c.avg_s, 0};
        master.stat_exp = exposure(c.ev_m);
        slave.stat_exp = exposure(c.ev_s);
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
        const ae_sync_record& r = master.record;
        EXPECT_EQ(r.written, 1);
        EXPECT_EQ(r.master_id, 0);
        EXPECT_EQ(r.cam_num, 2);
        EXPECT_EQ(r.cam[0].cam_id, 0);
        EXPECT_EQ(r.cam[1].cam_id, 1);
        EXPECT_EQ(r.cam[1].total, c.want);
        EXPECT_EQ(r.cam[1].aao_valid, 1);
        EXPECT_EQ(r.cam[1].cwv, static_cast<int32_t>(c.y_s));
        EXPECT_EQ(r.cam[2].cam_id, -1);
        EXPECT_EQ(slave.record.written, 0);
    }
    EXPECT_EQ(ext_calls, 0);  // every camera had its instance
}

// The slave keeps its own exposure while the master's AE is locked on a statistics offset, while
// sub-sampling leaves the slave's frame out, or while the slave has no device; otherwise it is
// synchronised. Either way it takes the master's stability.
TEST_F(SyncCore, SlaveKeepsItsExposureWhileItCannotFollow) {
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
    master.stat = slave.stat = {100, 0, 0, 0};
    master.stat_exp = slave.stat_exp = exposure(5000);
    slave.group->sync.reg_en[0] = 1;
    for (const Case& c : cases) {
        SetUp();
        master.lock = c.lock_m;
        slave.sub_skip = c.sub_skip_s;
        if (!c.device) {
            aesync_device_ptrs none = {nullptr, nullptr};
            ASSERT_EQ(control(AESYNC_CTRL_ONCHANGE, {{1, AESYNC_ONCHANGE_DEVICE, sizeof none, 0, &none}}), 1);
        }
        master.is_stable = 7;
        slave.is_stable = 0;
        memset(&out_exp[1], 0xA5, sizeof out_exp[1]);
        ASSERT_NO_FATAL_FAILURE(frame(0));
        EXPECT_EQ(memcmp(&out_exp[1], &in_exp[1], sizeof in_exp[1]) == 0, !c.synced) << c.lock_m << c.sub_skip_s;
        if (c.synced) {
            EXPECT_EQ(static_cast<int32_t>(out_ev.ev_idx), 5000);
        }
        EXPECT_EQ(slave.is_stable, 7);
    }
}

// An instance the services no longer report is not read again: the sync prepares the camera anew
// through the AE library's extension entry, and the record goes to the live master alone.
TEST_F(SyncCore, InstanceGoneFromTheServicesIsNotRead) {
    master.stat_exp = slave.stat_exp = exposure(5000);
    ASSERT_NO_FATAL_FAILURE(frame(0));
    EXPECT_EQ(ext_calls, 0);
    live[1] = false;
    slave.record.written = 0;
    ASSERT_NO_FATAL_FAILURE(frame(0));
    EXPECT_EQ(ext_calls, 2);  // the platform and the exposure-table parameters of its key
    EXPECT_EQ(master.record.cam[1].cwv, 0);
    EXPECT_EQ(slave.record.written, 0);
}

namespace {

// A v6_s camera whose AE instance runs here: a finer table doubling the exposure every 100 rows
// at gain 1x (rows 0..1000, ten per pline index), its statistics' exposure and CWV.
struct FakeV6s {
    std::vector<ae_ev_setting_v6_s> finer = std::vector<ae_ev_setting_v6_s>(1001);
    std::vector<ae_ev_setting_v6_s> preview = std::vector<ae_ev_setting_v6_s>(101);
    uint32_t gains[2] = {1, 1024};
    ae_device_block_v6_s device = {};
    std::unique_ptr<config::ae_group_Param> tuning = std::make_unique<config::ae_group_Param>();
    uint8_t stat[4] = {};
    ae_ev_setting_v6_s stat_exp = {1000, 1024, 1024, 0};
    uint32_t cwv = 0;

    FakeV6s() {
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

FakeV6s* v6_cams[2];

void* instance_v6_s(uint32_t id) { return id >= 1 && id <= 2 ? v6_cams[id - 1] : nullptr; }
void view_v6_s(void* p, aesync_v6_s_view* v) {
    FakeV6s* c = static_cast<FakeV6s*>(p);
    v->stat_raw = v->stat_calc = v->stat_block = c->stat;
    v->pline.idx_f_max = 1000;
    v->pline.idx_max = 100;
    v->pline.finer_base = 10;
    v->pline.finer_ev_base = 10;
    v->pline.preview_table = reinterpret_cast<uintptr_t>(c->preview.data());
    v->pline.finer_table = reinterpret_cast<uintptr_t>(c->finer.data());
    v->pline.gain_table = reinterpret_cast<uintptr_t>(c->gains);
    v->device = &c->device;
}
void stat_exposure_v6_s(void* p, uint32_t, ae_ev_setting_v6_s* exp, uint32_t* cwv) {
    *exp = static_cast<FakeV6s*>(p)->stat_exp;
    *cwv = static_cast<FakeV6s*>(p)->cwv;
}
uint32_t hdr_ratio_v6_s(uint32_t, uint32_t, uint32_t, uint32_t) { return 1000; }

}  // namespace

// With both cameras' instances here, a v6_s slave's offset is the log2 of the ratio of the two
// cameras' CWV at the exposures their statistics were taken at (or the tuning's fixed offset),
// and its exposure the master's moved by it on the slave's table from its instance's view.
TEST(SyncCoreV6s, StatisticsOffsetFromTheInstancesViews) {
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
        FakeV6s m, s;
        v6_cams[0] = &m;
        v6_cams[1] = &s;
        m.cwv = c.cwv_m;
        s.cwv = c.cwv_s;
        s.stat_exp.exp = c.exp_s;
        s.tuning->sync.reg_en[1] = c.fix ? 1 : 0;
        s.tuning->sync.fix_evd = c.fix;
        aesync_services env = {};
        env.instance_v6_s = instance_v6_s;
        env.view_v6_s = view_v6_s;
        env.stat_exposure_v6_s = stat_exposure_v6_s;
        env.hdr_ratio_v6_s = hdr_ratio_v6_s;
        auto state = std::make_unique<aesync_state>();
        memset(state.get(), 0, sizeof *state);
        state->env = &env;
        state->platform = AESYNC_PLATFORM_V6_S;
        do_sync_platform_init(state.get());
        aesync_init_v6_s init = {2, 0};
        ASSERT_EQ(do_sync_init(state.get(), &init, sizeof init), 1);
        aesync_vsync_v6_s vsync = {{0, 0}, 1, 0, 0, 1000};
        ASSERT_EQ(do_sync_ctrl(state.get(), AESYNC_CTRL_VSYNC, &vsync, sizeof vsync, nullptr, 0), 1);
        aesync_main_in_v6_s in = {};
        aesync_main_out_v6_s out = {};
        in.cam[0] = m.record(1, 500);
        in.cam[1] = s.record(2, 300);
        ASSERT_EQ(do_sync_main(state.get(), &in, sizeof in, &out, sizeof out), 1);
        EXPECT_EQ(memcmp(&out.cam[0], &in.cam[0].result, sizeof out.cam[0]), 0);
        EXPECT_EQ(out.cam[1].idx_f, c.want_row) << c.want_row;
        EXPECT_EQ(out.cam[1].exp, s.finer[c.want_row].exp) << c.want_row;
    }
}
