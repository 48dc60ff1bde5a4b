// The default platform's per-frame flow and controls through libmerrow's exports, as a host that
// never selects a platform drives it (recording logger, one test per process).
#include <gtest/gtest.h>
#include <math.h>
#include <stddef.h>

#include <algorithm>

#include "ae_camera_v6_s.h"
#include "ae_loop_tuning.h"
#include "ae_v6_s_host.h"
#include "ae_v6_s_report_records.h"

namespace ae_v6_s_flow_host_test {

using namespace ae_v6_s_host;

namespace {

// A tuning with a target to meter toward: 600 of 4095, thresholds of 0.3 and 0.5 EV.
void sane_tuning(Host& h) {
    h.nvram->meter.base_target = 600;
    h.nvram->meter.main_en = 1;
    h.nvram->flow.stable_in = 3;
    h.nvram->flow.stable_out = 5;
}

size_t count_with(const char* text) { return host_lines_containing(text).size(); }

// An ONCHANGE record of the same ranges as the init's, over `table`.
ae_onchange_v6_s onchange_record(const std::vector<ae_ev_setting_v6_s>& table, void* nvram) {
    ae_onchange_v6_s r = {};
    r.bv_max = 120;
    r.bv_min = -80;
    r.idx_f_max = r.idx_max = kSteps - 1;
    r.finer_base = 1;
    r.preview_table = reinterpret_cast<uintptr_t>(table.data());
    r.finer_table = reinterpret_cast<uintptr_t>(table.data());
    r.nvram = reinterpret_cast<uintptr_t>(nvram);
    return r;
}

}  // namespace

// Refused records: each control and the main check presence and minimum size, log their line and
// return 0; the main leaves the output as it was.
TEST(V6sFlowHost, RefusesShortAndMissingRecords) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    ae_main_out_v6_s out;
    memset(&out, 0x5A, sizeof out);
    const ae_main_out_v6_s before = out;
    auto main = [&](uint32_t in_size, uint32_t out_size) {
        return h.lib.main(kSensor, reinterpret_cast<const ae_algo_item_group*>(&h.in), in_size,
                          reinterpret_cast<const ae_algo_item_group*>(&out), out_size);
    };
    host_lines().clear();
    EXPECT_EQ(main(47, sizeof out), 0);
    EXPECT_EQ(main(49, sizeof out), 0);
    EXPECT_EQ(main(sizeof h.in, 287), 0);
    EXPECT_EQ(main(sizeof h.in, 289), 0);
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
    EXPECT_EQ(host_lines_without_props(), (Lines{"[ae_algo_main][6] error, in struct mismatch, size:47/48\n",
                                                 "[ae_algo_main][6] error, in struct mismatch, size:49/48\n",
                                                 "[ae_algo_main][6] error, out struct mismatch, size:287/288\n",
                                                 "[ae_algo_main][6] error, out struct mismatch, size:289/288\n"}));

    unsigned char buf[2048] = {};
    struct Case {
        uint32_t id;
        uint32_t size;  // one byte short of the record
        bool output;
        const char* line;
    };
    const Case cases[] = {
        {AE_V6_S_CTRL_VSYNC, 1283, false, "[ae_algo_ctrl][Vsync][6] error, in struct mismatch, size:1283/1284\n"},
        {AE_V6_S_CTRL_ONCHANGE, 103, false, "[ae_algo_ctrl][Onchange][6] error, in struct mismatch, size:103/104\n"},
        {AE_V6_S_CTRL_LAST_RESULT, 11, false, "[ae_algo_ctrl][LastResult][6] error, in struct mismatch, size:11/12\n"},
        {AE_V6_S_CTRL_AF_NOTIFY, 3, false, "[ae_algo_ctrl][AFNotify][6] error, in struct mismatch, size:3/4\n"},
        {AE_V6_S_CTRL_SET_FD, 903, false, "[ae_algo_ctrl][SetFD][6] error, in struct mismatch, size:903/904\n"},
        {AE_V6_S_CTRL_GET_AE_INFO, 7, true, "[ae_algo_ctrl][GetAEInfo][6] error, out struct mismatch, size:7/8\n"},
        {AE_V6_S_CTRL_GET_EXIF, 15, true, "[ae_algo_ctrl][GetExif][6] error, out struct mismatch, size:15/16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (bool null_record : {false, true}) {
            host_lines().clear();
            void* rec = null_record ? nullptr : buf;
            const uint32_t size = null_record ? c.size + 1 : c.size;
            const int r = c.output ? h.ctrl(c.id, nullptr, 0, rec, size) : h.ctrl(c.id, rec, size);
            EXPECT_EQ(r, 0);
            ASSERT_EQ(host_lines_without_props().size(), 1u);
            if (!null_record) {
                EXPECT_EQ(host_lines_without_props()[0], c.line);
            }
        }
    }
    // A LastResult whose record address is null is refused the same way.
    host_lines().clear();
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_LAST_RESULT, buf, 12), 0);
    EXPECT_EQ(count_with("[ae_algo_ctrl][LastResult][6] error, in struct mismatch"), 1u);
    // Item controls: a wrong item size.
    ae_algo_item item = {0, 255, buf};
    host_lines().clear();
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_SET_RUNTIME_V2, &item, sizeof item), 0);
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_GET_AE_INFO_V2, nullptr, 0, &item, sizeof item), 0);
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_SET_CAP, nullptr, 0), 0);
    EXPECT_EQ(host_lines_without_props(),
              (Lines{"[ae_algo_ctrl][SetRuntimeInfo_V2][6] error, input para invalid, size:255/256, data:" +
                         std::string(host_lines_without_props()[0].substr(host_lines_without_props()[0].find("0x"))),
                     "[ae_algo_ctrl][GetAEInfoV2][6] error, input para invalid, size:255, data:" +
                         std::string(host_lines_without_props()[1].substr(host_lines_without_props()[1].find("0x"))),
                     "[ae_algo_ctrl][SetCap][6] error, input para invalid\n"}));
    // Ids without a control are accepted without effect.
    EXPECT_EQ(h.ctrl(5, nullptr, 0), 1);
    EXPECT_EQ(h.ctrl(16, nullptr, 0), 1);
}

// A frame whose statistics are not ready writes no output and returns 1: a missing buffer, and an
// mVHDR frame whose mHDR statistics are not valid yet.
TEST(V6sFlowHost, UnreadyFrameWritesNothing) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    memset(&h.out, 0x5A, sizeof h.out);
    const ae_main_out_v6_s before = h.out;
    const uint64_t block = h.in.stat_block;
    h.in.stat_block = 0;
    EXPECT_EQ(h.frame(), 1);
    EXPECT_EQ(memcmp(&h.out, &before, sizeof h.out), 0);
    EXPECT_EQ(count_with("[ae_algo_main][6] skip algo, hdr:0, stat:0\n"), 1u);

    h.in.stat_block = block;
    int32_t runtime[64] = {6};  // target mode 6: mVHDR
    ae_algo_item item = {0, sizeof runtime, runtime};
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_SET_RUNTIME_V2, &item, sizeof item), 1);
    uint32_t sensor_buf[AE_V6_S_MHDR_SENSOR_BUF_BYTES / 4] = {};
    ae_mhdr_stat_v6_s mhdr = {0, 400, {0, 0}, reinterpret_cast<uintptr_t>(sensor_buf)};
    h.in.mhdr_stat = reinterpret_cast<uintptr_t>(&mhdr);
    host_lines().clear();
    EXPECT_EQ(h.frame(), 1);
    EXPECT_EQ(memcmp(&h.out, &before, sizeof h.out), 0);
    EXPECT_EQ(count_with("[ae_algo_main][6] skip algo, hdr:1, stat:0\n"), 1u);
    EXPECT_EQ(mhdr.ratio, 400u);  // the ratio word is converted only on a frame that runs
    mhdr.valid = 1;
    host_lines().clear();
    EXPECT_EQ(h.frame(), 1);
    EXPECT_EQ(mhdr.ratio, 4000u);  // percent to per mille, in place
    EXPECT_EQ(count_with("[process_mvhdr_ae] HDR-AE Algo. Version:0005, AETargetMode:6\n"), 1u);
    EXPECT_EQ(h.out.target_mode, 6);
}

// End to end on the simulated v6_s camera (two-frame sensor delay, the loop tuning): the exposure
// follows a two-stop brightness step, converges to the target and does not oscillate on the way.
TEST(V6sFlowHost, ExposureFollowsABrightnessStep) {
    Host h;  // for the library and the logger
    ASSERT_NO_FATAL_FAILURE(h.start());
    setenv("vendor.debug.ae.log.level", "0", 1);
    cam3a_camera::V6sHost cam;
    auto tuning = ae_loop_tuning::v6_s_record();
    cam.ae = {h.lib.init, h.lib.main, h.lib.ctrl};
    cam.sensor = kSensor;
    cam.tuning = tuning.get();
    ASSERT_EQ(cam.init(), 1);
    const double target = ae_loop_tuning::kTarget;
    std::vector<int32_t> idx;
    std::vector<uint32_t> y;
    for (int f = 0; f < 120; ++f) {
        if (f == 60) cam.sensor_model.scene *= 4;  // two stops brighter
        y.push_back(cam.sensor_model.luminance());
        ASSERT_EQ(cam.run_frame(), 1);
        idx.push_back(cam.out.idx_f);
        if (f == 59) {
            EXPECT_LT(fabs(log2(y.back() / target)), 0.2) << y.back();
            EXPECT_EQ(cam.out.ae_stable, 1);
        }
    }
    EXPECT_LT(fabs(log2(y.back() / target)), 0.2) << y.back();
    EXPECT_EQ(cam.out.ae_stable, 1);
    // After the step the index only goes down (less exposure), never back up.
    for (int f = 61; f < 120; ++f) EXPECT_LE(idx[f], idx[f - 1]) << f;
    EXPECT_NEAR(idx[59] - idx[119], 20, 3);  // two stops: 20 steps of 0.1 EV
}

// Precapture (NO_PERFRAME): an ACTIVE frame decides and pushes the result for frame f = key +
// cycle; the frames before f are SKIP frames; then ACTIVE again.
TEST(V6sFlowHost, NoPerframeSkipsUntilTheResultIsDue) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);  // far too bright: never stable
    h.vs.ae_state = 2;
    h.vs.cycle_cnt = 3;
    std::vector<std::string> kinds;
    for (int f = 0; f < 8; ++f) {
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        if (count_with("[handle_ae][NO_PERFRAME][ACTIVE] update ev, move to SKIP")) kinds.push_back("A");
        else if (count_with("[handle_ae][NO_PERFRAME][SKIP] skip frame")) kinds.push_back("S");
        else kinds.push_back("?");
    }
    // Pushed at key 1 for frame 4; frames 2 and 3 skip; the result arrives at 4 (SKIP moves to ACTIVE).
    EXPECT_EQ(kinds, (std::vector<std::string>{"A", "S", "S", "A", "S", "S", "A", "S"}));
}

// PERFRAME with a long cycle: every unstable frame pushes; the sixth pending result is dropped.
TEST(V6sFlowHost, FullResultQueueDropsTheResult) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    h.vs.cycle_cnt = 20;
    for (int f = 0; f < 5; ++f) ASSERT_EQ(h.frame(), 1);
    EXPECT_TRUE(host_lines_containing("[push_result_queue] error").empty());
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(host_lines_containing("[push_result_queue] error"),
              (Lines{"[push_result_queue] error, find no queue, idx:26\n"}));
    // The first result leaves at frame 21, freeing its node.
    while (h.key < 20) ASSERT_EQ(h.frame(), 1);
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[update_result_queue] cycle:20, delay:0, frame:21, N:4\n"), 1u);
    EXPECT_TRUE(host_lines_containing("[push_result_queue] error").empty());
}

// A slave camera never meters: its indices stay, the exposure is the entry of its output index.
TEST(V6sFlowHost, SlaveOnlyRederivesItsExposure) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    h.in.master_id = kSensor + 1;
    for (int f = 0; f < 5; ++f) {
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(h.out.idx_f, 100);
        EXPECT_EQ(h.out.exp, h.table[100].exp);
        EXPECT_EQ(h.out.afe_gain, h.table[100].afe_gain);
    }
    EXPECT_TRUE(host_lines_containing("[handle_ae]").empty());
}

// Locks: lock word A locks (the index holds); both lock words 0 with the calculate flag set return
// to ACTIVE on the next frame.
TEST(V6sFlowHost, UnlockReturnsToActive) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    h.vs.lock_a = 1;
    ASSERT_EQ(h.frame(), 1);
    const int32_t locked_at = h.out.idx_f;
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[handle_ae][PERFRAME][LOCK] ev_comp:0"), 1u);
    EXPECT_EQ(h.out.idx_f, locked_at);
    h.vs.lock_a = 0;
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[set_sub_state] curr:5, next:1\n"), 1u);
    EXPECT_EQ(count_with("[handle_ae][PERFRAME][ACTIVE] update ev"), 1u);
    EXPECT_LT(h.out.idx_f, locked_at);
}

// With cycle count 2, AE stable is reported from the third consecutive stable frame on.
TEST(V6sFlowHost, CycleTwoReportsStableFromTheThirdStableFrame) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.vs.cycle_cnt = 2;
    h.scene(600);  // on target
    std::vector<int32_t> stable;
    for (int f = 0; f < 4; ++f) {
        ASSERT_EQ(h.frame(), 1);
        stable.push_back(h.out.ae_stable);
    }
    EXPECT_EQ(stable, (std::vector<int32_t>{0, 0, 1, 1}));
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.ae_stable, 0);
}

// ONCHANGE: a null tuning record keeps the one in force (refused); finer base 0 returns 0 after the
// new tables are stored; a BV maximum lower by more than the index sets both indices to 0 and
// clamps them to the new minima.
TEST(V6sFlowHost, OnchangeTablesAndIndices) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    std::vector<ae_ev_setting_v6_s> table2(kSteps, ae_ev_setting_v6_s{777, 1024, 4096, 0});
    ae_onchange_v6_s r = onchange_record(table2, nullptr);
    host_lines().clear();
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 0);
    EXPECT_EQ(count_with("error, nvram record is null, keep the current one"), 1u);
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.exp, h.table[h.out.idx_f].exp);  // the old tables stay

    r.nvram = reinterpret_cast<uintptr_t>(h.nvram.get());
    r.finer_base = 0;
    host_lines().clear();
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 0);
    EXPECT_EQ(count_with("[ae_algo_ctrl][Onchange][6] error, AEFinerEVIdxBase is zero\n"), 1u);
    h.vs.lock_a = 1;  // the lock step reads the table at the output index without moving it
    ASSERT_EQ(h.frame(), 1);
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.exp, 777u);

    r.finer_base = 1;
    r.bv_max = 120 - 150;  // the index was about 100
    r.idx_min = r.idx_f_min = 5;
    host_lines().clear();
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 1);
    EXPECT_EQ(count_with("[transform_pline_idx] pline minimum index limitation!\n"), 1u);
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.idx, 5);
    EXPECT_EQ(h.out.idx_f, 5);
}

// LastResult's frame rate: with a frame-rate range, 33,333 us gives 300 (30.0 fps) and 5 us 50;
// with equal limits, the limit. The manual-exposure flag makes a skip frame.
TEST(V6sFlowHost, LastResultFrameRateAndManualSkip) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    struct Case {
        uint32_t fps_min, fps_max, exp;
        const char* line;
    };
    const Case cases[] = {
        {50, 300, 33333, "[get_frame_rate] u2FrameRate:300, u4Eposuretime:33333\n"},
        {50, 300, 5, "[get_frame_rate] u2FrameRate:50, u4Eposuretime:5\n"},
        {50, 300, 4000, "[get_frame_rate] u2FrameRate:2400, u4Eposuretime:4000\n"},
        {240, 240, 33333, "[get_frame_rate] u2FrameRate:240, u4Eposuretime:33333\n"},
    };
    for (const Case& c : cases) {
        h.vs.fps_min = c.fps_min;
        h.vs.fps_max = c.fps_max;
        ASSERT_EQ(h.vsync(), 1);
        ae_main_out_v6_s applied = {};
        applied.exp = c.exp;
        applied.afe_gain = 1024;
        applied.isp_gain = 4096;
        host_lines().clear();
        ASSERT_EQ(h.last_result(applied), 1);
        EXPECT_EQ(host_lines_with("[get_frame_rate]"), (Lines{c.line}));
    }
    ASSERT_EQ(h.frame(), 1);
    h.vs.cycle_cnt = 1;
    ASSERT_EQ(h.vsync(), 1);
    host_lines().clear();
    ASSERT_EQ(h.last_result(h.out, 1), 1);
    EXPECT_EQ(count_with("[ae_algo_ctrl][LastResult][ManualExp][6] curr:1, skip:2\n"), 1u);
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[ae_algo_main][ManualExp][6] found skip frame curr:2\n"), 1u);
}

namespace {

uint32_t rtt_desc(uint32_t op, uint32_t kind, uint32_t size, uint32_t offset) {
    return op | (kind << 4) | (size << 8) | (offset << 16);
}

}  // namespace

// Real-time tuning reaches only the value region of the algorithm state (the EV compensation,
// the flow words and the current settings: bytes 400 to 668 of the instance in a 64-bit build),
// each kind within its own limit; a refused write changes nothing; cleared, the flag restores
// what the writes replaced.
TEST(V6sFlowHost, RealTimeTuningWritesOnlyTheValueRegion) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    ASSERT_EQ(h.frame(), 1);
    const uint32_t begin = 400, end = 668;
    const uint32_t fps_min = 468, fps_max = 472, lock_a = 436;  // flow words inside the region
    h.vs.rtt_on = 1;
    h.vs.rtt_count = 1;
    const uint32_t refused[] = {
        rtt_desc(1, 0, 4, 4),            // the front end's sensor id word
        rtt_desc(1, 0, 4, 16),           // the function table
        rtt_desc(1, 0, 4, 352),          // the indices (before the region)
        rtt_desc(1, 0, 4, begin - 2),    // straddles the start
        rtt_desc(1, 0, 4, end - 2),      // straddles the end
        rtt_desc(1, 0, 4, end),          // the device block (after the region)
        rtt_desc(1, 1, 4, 488),          // kind 1 at its limit
        rtt_desc(1, 2, 4, 1284),         // kind 2 at its limit
        rtt_desc(1, 3, 4, fps_min),      // no such kind
        rtt_desc(1, 0, 4, 0xFFFC),       // far past the region
    };
    for (uint32_t desc : refused) {
        SCOPED_TRACE(desc);
        h.vs.rtt[0] = {desc, 123};
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(count_with("[check_rtt_ctrl] error, item:0, not support type:"), 1u);
        EXPECT_TRUE(host_lines_with("[check_rtt_ctrl][SET]").empty());
        EXPECT_NE(h.out.frame_rate, 123);
    }
    h.vs.rtt_on = 0;
    host_lines().clear();
    ASSERT_EQ(h.vsync(), 1);
    EXPECT_TRUE(host_lines_with("[check_rtt_ctrl]").empty());  // nothing was saved

    // Seven items, five used: kind 1 and kind 0 (2 bytes) set the frame-rate range, kind 2 (size 9
    // counts as 4) lock word A; one accepted no-op and one unknown operation.
    h.vs.rtt_on = 1;
    h.vs.rtt_count = 7;
    h.vs.rtt[0] = {rtt_desc(1, 1, 4, fps_min), 123};
    h.vs.rtt[1] = {rtt_desc(2, 2, 4, fps_max), 0};
    h.vs.rtt[2] = {rtt_desc(1, 0, 2, fps_max), 123};
    h.vs.rtt[3] = {rtt_desc(7, 0, 4, fps_max), 0};
    h.vs.rtt[4] = {rtt_desc(1, 2, 9, lock_a), 1};
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[check_rtt_ctrl][SET] item:"), 3u);
    EXPECT_EQ(count_with("[check_rtt_ctrl] error, not support type:7\n"), 1u);
    EXPECT_EQ(h.out.frame_rate, 123);
    EXPECT_EQ(h.out.lock[0], 1);
    h.vs.rtt_on = 0;
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[check_rtt_ctrl][Restore] item:"), 3u);
    EXPECT_EQ(h.out.lock[0], 0);
    EXPECT_NE(h.out.frame_rate, 123);
    host_lines().clear();
    ASSERT_EQ(h.vsync(), 1);
    EXPECT_TRUE(host_lines_with("[check_rtt_ctrl]").empty());
}

// Freeze: the first VSYNC with freeze on takes a backup of the values; each VSYNC restores it
// while the request number and frame key follow the host; an ONCHANGE with new tables and tuning
// record while frozen keeps them (the backup holds no address); a reset while frozen frees the
// backup once (sanitizer build).
TEST(V6sFlowHost, FreezeRestoresValuesAndKeepsNewAddresses) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    setenv("vendor.debug.ae.freeze", "1", 1);
    ASSERT_EQ(h.frame(), 1);  // the main reads the property; the next VSYNC takes the backup
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("[ae_algo_ctrl][6] create backup instance, bk:6\n"), 1u);
    const int32_t frozen_idx = h.out.idx_f;
    for (int f = 0; f < 3; ++f) {
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(host_lines_with("[check_backup_flow]").size(), 1u);
        EXPECT_EQ(h.out.idx_f, frozen_idx);  // every frame starts again from the snapshot
    }
    std::vector<ae_ev_setting_v6_s> table2(kSteps, ae_ev_setting_v6_s{555, 1024, 4096, 0});
    auto nvram2 = std::make_unique<config::ae_group_Param>(*h.nvram);
    const ae_onchange_v6_s r = onchange_record(table2, nvram2.get());
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 1);
    h.table.assign(kSteps, ae_ev_setting_v6_s{1, 1, 1, 1});  // the old table must not be read again
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.exp, 555u);
    unsetenv("vendor.debug.ae.freeze");
    host_lines().clear();
    h.lib.reset(kSensor);
    EXPECT_EQ(host_lines_with("[ae_algo_reset]"), (Lines{"[ae_algo_reset][6] release backup instance, bk:6\n"}));
}

// ONCHANGE with finer base 0 and tables of four rows: refused with 0 after the tables are stored,
// their limits with them, so frames read within the new rows.
TEST(V6sFlowHost, OnchangeWithFinerBaseZeroKeepsReadsInTheNewTables) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    ASSERT_GT(h.out.idx_f, 3);
    constexpr int32_t kRows = 4;
    std::vector<ae_ev_setting_v6_s> table2(kRows, ae_ev_setting_v6_s{777, 1024, 4096, 0});
    ae_onchange_v6_s r = onchange_record(table2, h.nvram.get());
    r.idx_f_max = r.idx_max = kRows - 1;
    r.finer_base = 0;
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 0);
    h.vs.lock_a = 1;  // the lock step reads the table at the output index without moving it
    for (int f = 0; f < 2; ++f) {
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(h.out.exp, 777u);
    }
}

// Freeze with a shorter table: an ONCHANGE while frozen brings tables of four rows; the restore
// brings back the frozen values but the new tables' limits, so every read stays within the host's
// rows (the frozen index, beyond them, is held to their end).
TEST(V6sFlowHost, FreezeRestoreKeepsTheNewTablesLimits) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    setenv("vendor.debug.ae.freeze", "1", 1);
    ASSERT_EQ(h.frame(), 1);
    ASSERT_EQ(h.frame(), 1);
    ASSERT_GT(h.out.idx_f, 3);
    constexpr int32_t kRows = 4;
    std::vector<ae_ev_setting_v6_s> table2(kRows, ae_ev_setting_v6_s{555, 1024, 4096, 0});
    auto nvram2 = std::make_unique<config::ae_group_Param>(*h.nvram);
    ae_onchange_v6_s r = onchange_record(table2, nvram2.get());
    r.idx_f_max = r.idx_max = kRows - 1;
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 1);
    for (int f = 0; f < 2; ++f) {
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(host_lines_with("[check_backup_flow]").size(), 1u);
        EXPECT_LE(h.out.idx_f, kRows - 1);
        EXPECT_EQ(h.out.exp, 555u);
    }
    unsetenv("vendor.debug.ae.freeze");
    h.lib.reset(kSensor);
}

// GetExp: the exposure of a sensor-mode switch goes from the input record to the output record
// (no binning: unchanged, ISP gains in the host's base); the binning ratio is normalised in the
// request; missing record addresses are refused.
TEST(V6sFlowHost, GetExpConvertsWithoutTouchingTheInstance) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    ae_main_out_v6_s in = {}, out = {};
    in.exp = 20000;
    in.afe_gain = 2048;
    in.isp_gain = 8192;
    int32_t w[64] = {};
    w[5] = 2;  // a whole binning ratio: 2000
    ae_algo_item item = {0, sizeof w, w};
    EXPECT_EQ(h.ctrl(AE_V6_S_CTRL_GET_EXP, &item, sizeof item), 0);  // no records
    const uint64_t in_addr = reinterpret_cast<uintptr_t>(&in), out_addr = reinterpret_cast<uintptr_t>(&out);
    memcpy(&w[50], &in_addr, sizeof in_addr);
    memcpy(&w[52], &out_addr, sizeof out_addr);
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_GET_EXP, &item, sizeof item), 1);
    EXPECT_EQ(w[5], 2000);
    EXPECT_EQ(out.exp, 20000u);
    EXPECT_EQ(out.afe_gain, 2048u);
    EXPECT_EQ(out.isp_gain, 8192u);
}

// Strobe: the flash recalculation runs the metering on a saved copy of the state and keeps only
// its two face words; the exposure stays at the output index; a reset frees the scratch block
// (sanitizer build).
TEST(V6sFlowHost, StrobeRecalculationLeavesTheState) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(3000);
    ASSERT_EQ(h.frame(), 1);
    const int32_t idx = h.out.idx_f;
    h.vs.ae_state = 5;
    for (int f = 0; f < 3; ++f) {
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(count_with("[handle_ae][CAL_STROBE][MONITOR] recalc flash lce:"), 1u);
        EXPECT_EQ(h.out.idx_f, idx);  // the metering step ran on the copy: the index did not move
        EXPECT_EQ(h.out.exp, h.table[idx].exp);
    }
    h.lib.reset(kSensor);
}

namespace {

// A host of the touch tests: touch metering on with a band that holds, a 32 x 24 statistics grid
// whose luminance plane reads `y` everywhere, one frame run so the grid is known, and the touch,
// target and info lines logged.
struct TouchHost : Host {
    void begin(uint16_t y) {
        sane_tuning(*this);
        nvram->flow.touch_en = 1;
        nvram->flow.touch_band[0] = 150;
        nvram->flow.touch_band[1] = 50;
        nvram->flow.touch_ratio[0] = 256;
        nvram->flow.touch_ratio[1] = 4096;
        nvram->flow.touch_prob = 1024;
        nvram->flow.touch_thd[0] = nvram->flow.touch_thd[1] = 600;
        ASSERT_NO_FATAL_FAILURE(start_and_init());
        const uint32_t cols = 32, rows = 24;
        memcpy(raw.data() + AE_V6_S_RAW_COLS, &cols, sizeof cols);
        memcpy(raw.data() + AE_V6_S_RAW_ROWS, &rows, sizeof rows);
        paint(0, 31, 0, 23, y);
        scene(600);
        setenv("vendor.debug.ae.log.level", "100", 1);  // info, target and touch lines
        ASSERT_EQ(frame(), 1);
        host_lines().clear();
    }
    // Luminance y on the blocks [x0, x1] x [y0, y1] of the long-exposure plane.
    void paint(int x0, int x1, int y0, int y1, uint16_t y) {
        for (int r = y0; r <= y1; ++r) {
            for (int c = x0; c <= x1; ++c) {
                memcpy(raw.data() + AE_V6_S_RAW_PLANE_Y + 2u * (static_cast<size_t>(r) * AE_V6_S_RAW_MAX_COLS + c), &y,
                       sizeof y);
            }
        }
    }
    void touch(const std::vector<ae_touch_window>& wins, uint32_t count) {
        memset(&vs.touch, 0, sizeof vs.touch);
        int k = 0;
        for (const ae_touch_window& w : wins) {
            vs.touch.win[k][0] = w.x_lo;
            vs.touch.win[k][1] = w.x_hi;
            vs.touch.win[k][2] = w.y_lo;
            vs.touch.win[k][3] = w.y_hi;
            vs.touch.win[k][4] = static_cast<int32_t>(w.weight);
            ++k;
        }
        vs.touch.count = count;
    }
    // The touch words of the frame's info line.
    std::string touch_words() const {
        for (const std::string& l : host_lines()) {
            const size_t at = l.find("touch:");
            if (l.find("[AE_ALGO][6]") == 0 && at != std::string::npos) return l.substr(at, l.find(", tbx") - at);
        }
        return "";
    }
};

Lines lines_with(const char* text) { return host_lines_containing(text); }

}  // namespace

// The VSYNC touch windows become touch blocks of the statistics grid (clamped at its edges), the
// frame meters their luminance and takes the touch target; a record of no-touch windows or of
// none ends touch metering.
TEST(V6sFlowHost, TouchAreaMetersTheTouchedBlocks) {
    TouchHost h;
    ASSERT_NO_FATAL_FAILURE(h.begin(200));
    h.paint(16, 24, 6, 12, 1000);  // the touched region is bright

    struct Case {
        const char* name;
        std::vector<ae_touch_window> wins;
        uint32_t count;
        Lines blocks;       // the touch lines of the VSYNC
        const char* words;  // touch flag and luminance of the frame
    };
    const Case cases[] = {
        {"whole frame, clamped to the last block", {{-1000, 1000, -1000, 1000, 1}}, 1,
         {"[set_touch_area_v6_s] Idx:0, XLow:0, XHi:31, YLow:0, YHi:23, Weight:1\n"}, "touch:1, touchy:"},
        {"one region", {{0, 500, -500, 0, 2}}, 1,
         {"[set_touch_area_v6_s] Idx:0, XLow:16, XHi:24, YLow:6, YHi:12, Weight:2\n"}, "touch:1, touchy:1000"},
        {"moved by one: kept", {{1, 501, -499, 1, 2}}, 1, {}, "touch:1, touchy:1000"},
        {"two regions weighted 3:1",
         {{0, 500, -500, 0, 3}, {-1000, -500, 500, 1000, 1}},
         2,
         {"[set_touch_area_v6_s] Idx:0, XLow:16, XHi:24, YLow:6, YHi:12, Weight:3\n",
          "[set_touch_area_v6_s] Idx:1, XLow:0, XHi:8, YLow:18, YHi:23, Weight:1\n"},
         "touch:1, touchy:800"},
        {"no-touch window clears", {{-1000, -1000, -1000, -1000, 0}}, 1,
         {"[check_touch_clear] touch roi reset to default\n"}, "touch:0, touchy:"},
        {"another region", {{-500, 0, 0, 500, 2}}, 1,
         {"[set_touch_area_v6_s] Idx:0, XLow:8, XHi:16, YLow:12, YHi:18, Weight:2\n"}, "touch:1, touchy:"},
        {"count 0 clears", {{0, 500, -500, 0, 2}}, 0, {}, "touch:0, touchy:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.touch(c.wins, c.count);
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        Lines touch_lines = lines_with("[set_touch_area_v6_s]");
        for (const std::string& l : lines_with("[check_touch_clear]")) touch_lines.push_back(l);
        EXPECT_EQ(touch_lines, c.blocks);
        const std::string words = h.touch_words();
        EXPECT_EQ(words.substr(0, strlen(c.words)), c.words) << words;
        const bool on = std::string(c.words).find("touch:1") == 0;
        EXPECT_EQ(lines_with("[cal_touch_y_v6_s] Roi:0").size(), on ? 1u : 0u);
        EXPECT_EQ(lines_with("[cal_face_touch_target_v6_s] touchcwr:").size(), on ? 1u : 0u);
    }
}

// Hostile touch records: windows beyond the coordinate range, inverted or empty, extreme values,
// more windows than the record holds, extreme weights. None crashes or reads outside the grid; an
// invalid window leaves touch metering off.
TEST(V6sFlowHost, HostileTouchAreas) {
    TouchHost h;
    ASSERT_NO_FATAL_FAILURE(h.begin(300));
    const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case {
        const char* name;
        ae_touch_window win;
        uint32_t count;
        bool on;  // touch metering after the record
    };
    const Case cases[] = {
        {"beyond the right edge", {0, 1001, -500, 500, 1}, 1, false},
        {"beyond the top edge", {-500, 500, -1001, 500, 1}, 1, false},
        {"inverted", {500, -500, -500, 500, 1}, 1, false},
        {"empty", {500, 500, -500, 500, 1}, 1, false},
        {"extreme coordinates", {kMin, kMax, kMin, kMax, 1}, 1, false},
        {"extreme, inverted", {kMax, kMin, kMax, kMin, 1}, 1, false},
        {"huge count reads as all windows", {-1000, 1000, -1000, 1000, 1}, 0xFFFFFFFFu, true},
        {"huge weights", {-1000, 990, -1000, 1000, 0xFFFFFFFFu}, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every slot holds the case's window, so a count beyond the slots meets valid windows. (A clear
    // keeps the last accepted windows for the resend check: the cases' windows differ.)
        memset(&h.vs.touch, 0, sizeof h.vs.touch);
        for (int k = 0; k < 9; ++k) {
            const int32_t words[5] = {c.win.x_lo, c.win.x_hi, c.win.y_lo, c.win.y_hi, static_cast<int32_t>(c.win.weight)};
            memcpy(h.vs.touch.win[k], words, sizeof words);
        }
        h.vs.touch.count = c.count;
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(lines_with("[set_touch_area_v6_s] error, check touch valid failed").size(), c.on ? 0u : 1u);
        const std::string words = h.touch_words();
        EXPECT_EQ(words.substr(0, 8), c.on ? "touch:1," : "touch:0,") << words;
        // Reset between cases: a no-touch record.
        h.touch({}, 0);
        ASSERT_EQ(h.frame(), 1);
    }
    // The single column maps to one block column: its luminance is refused, not read past the grid.
    h.touch({{999, 1000, -1000, 1000, 1}}, 1);
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(lines_with("[set_touch_area_v6_s] Idx:0, XLow:31, XHi:31, YLow:0, YHi:23, Weight:1\n").size(), 1u);
    EXPECT_EQ(lines_with("[cal_touch_y_v6_s] error, invalid region x:31/31, y:0/23\n").size(), 1u);
}

// A staggered three-exposure frame (target mode 10, DOL readout) through the exports: the ratio
// range by BV lifts the queue's 1x to the tuning's minimum of 4x (no histogram of these modes moves
// it), and the split gives LE > ME > SE at that ratio, ME at its square root, with the readout of
// the previous frame checked on every frame.
TEST(V6sFlowHost, StaggeredFramesSplitAtTheRatio) {
    Host h;
    sane_tuning(h);
    ae_hdr_Param& t = h.nvram->hdr;
    t.max_rt.cnt = t.min_rt.cnt = 1;
    t.max_rt.y[0] = 8000;
    t.min_rt.y[0] = 4000;
    t.oe1_tgt = 500;  // outside the stable band: no hold at the previous ratio
    t.rtsm_max_v6_s = 64000;
    t.exp_trans = 1;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(600);
    // Target mode 10, three exposures, 10 us offset, 10 ms readout, DOL.
    int32_t runtime[64] = {10, 3, 10, 0, 0, 10000000, 0, 2};
    ae_algo_item item = {0, sizeof runtime, runtime};
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_SET_RUNTIME_V2, &item, sizeof item), 1);
    setenv("vendor.debug.ae.log.level", "516", 1);  // HDR lines too
    for (int f = 0; f < 4; ++f) {
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        ASSERT_EQ(h.last_result(h.out), 1);
        const ae_out_exp_v6_s* e = h.out.hdr;
        EXPECT_EQ(h.out.target_mode, 10);
        EXPECT_EQ(e[0].exp, h.out.exp) << f;
        EXPECT_NEAR(h.out.ratio_aec, 400u, 4u) << f;  // percent outward
        EXPECT_NEAR(h.out.ratio_cur, 200u, 2u) << f;
        EXPECT_NEAR(e[0].exp / 4.0, e[2].exp, e[0].exp / 200.0) << f;
        EXPECT_NEAR(e[0].exp / 2.0, e[1].exp, e[0].exp / 200.0) << f;
        EXPECT_EQ(count_with("[vhdr_get_me_se_max_exp_v6_s] max_me:"), 1u) << f;
        EXPECT_EQ(count_with("[dbg_hdr_ev_set] DOL cur_rd_ofs:"), 1u) << f;
        EXPECT_EQ(count_with("[dbg_hdr_rt] HDRMode:10, valid_exp_num:3,"), 1u) << f;
    }
    // The sensor drops to one exposure: 1x, the reconfiguration path.
    runtime[1] = 1;
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_SET_RUNTIME_V2, &item, sizeof item), 1);
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.ratio_aec, 100u);
    EXPECT_EQ(count_with("[dbg_hdr_rt] stg iso reconfig\n"), 1u);
}

// The per-frame step runs the AI-HDR EV choice and the automatic HDR detection only while their
// tuning words are 1 (2 counts as off), in that order; the detection keeps its state in the
// instance from frame to frame and the AI-HDR line reports its decision.
TEST(V6sFlowHost, AiHdrAndAutoHdrGates) {
    Host h;
    sane_tuning(h);
    ae_hdr_Param& t = h.nvram->hdr;
    t.hdrdt_on_evd = 0;  // every frame qualifies: two qualifying frames switch on
    t.hdrdt_off_evd = 0;
    t.hdrdt_hlpcnt_thd = 0;
    t.hdrdt_on_frm = 2;
    t.hdrdt_off_frm = 1;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    setenv("vendor.debug.ae.log.level", "516", 1);  // HDR and information lines
    h.scene(600);
    struct Step {
        int32_t ai_en, det_en;
        size_t ai_lines, det_lines;
        const char* state;  // the detection line's state, or null
    } steps[] = {
        {0, 0, 0, 0, nullptr},
        {1, 0, 1, 0, nullptr},
        {2, 2, 0, 0, nullptr},
        {0, 1, 0, 2, "[auto_hdr_detect_v6_s] hdrdt_state:0, "},
        {1, 1, 1, 2, "[auto_hdr_detect_v6_s] hdrdt_state:1, "},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.ai_en << "/" << s.det_en);
        t.aihdr_en = s.ai_en;
        t.auto_detect_en = s.det_en;
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        EXPECT_EQ(count_with("[aihdr_ev_select_v6_s] ver200225_1 "), s.ai_lines);
        EXPECT_EQ(count_with("[aihdr_cal_oe_count] "), 3 * s.ai_lines);
        EXPECT_EQ(count_with("[auto_hdr_detect_v6_s] "), s.det_lines);
        if (s.state) {
            EXPECT_EQ(count_with(s.state), 1u);
        }
    }
    // The detection switched on at its second frame, after that frame's AI-HDR choice; the next
    // frame's choice reports it.
    EXPECT_EQ(count_with("auto_det_hdr:0, "), 1u);
    host_lines().clear();
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(count_with("auto_det_hdr:1, "), 1u);
    EXPECT_EQ(count_with("[auto_hdr_detect_v6_s] hdrdt_state:1, "), 1u);
    EXPECT_EQ(count_with("auto_hdr_detect_v7_0"), 0u);
}

namespace {

// The value after "label:" in a line.
long field(const std::string& line, const char* label) {
    const size_t p = line.find(std::string(label) + ":");
    return p == std::string::npos ? -1 : atol(line.c_str() + p + strlen(label) + 1);
}

}  // namespace

// mVHDR (target mode 6) through the exports: the HDR CW value is the mHDR CW value of each frame's
// sensor statistics (its LE histogram's mean level x16), not the frame's CWV; the ratio smoothing's
// EV-change weight reads its change from the previous frame, so it rises on the frame the scene
// steps by a stop and falls back once the level holds; the EXIF record carries both values.
TEST(V6sFlowHost, MvhdrCwValueFollowsTheSensorStatistics) {
    Host h;
    sane_tuning(h);
    ae_hdr_Param& t = h.nvram->hdr;
    t.rtsm_en = 1;  // weight 100 with no EV change, 900 at two stops
    t.rtsm_wt.cnt = 2;
    t.rtsm_wt.x[0] = 0;
    t.rtsm_wt.x[1] = 2000;
    t.rtsm_wt.y[0] = 100;
    t.rtsm_wt.y[1] = 900;
    // A target the frames stay far below, so that AE keeps moving (a stable AE takes the first
    // weight whatever the change).
    t.mvhdr_tgt.cnt = 1;
    t.mvhdr_tgt.y[0] = 3000;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.scene(600);  // the frame's CWV, which the mVHDR frames no longer converge on
    std::vector<uint32_t> sensor(AE_V6_S_MHDR_SENSOR_BUF_BYTES / 4);
    ae_mhdr_stat_v6_s mhdr = {1, 200, {10, 10}, reinterpret_cast<uintptr_t>(sensor.data())};
    h.in.mhdr_stat = reinterpret_cast<uintptr_t>(&mhdr);
    int32_t runtime[64] = {6, 2};
    ae_algo_item item = {0, sizeof runtime, runtime};
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_SET_RUNTIME_V2, &item, sizeof item), 1);
    setenv("vendor.debug.ae.log.level", "516", 1);  // HDR lines too
    // LE histogram level by frame: bin 40 (CW value 640), then a stop brighter (bin 80, 1280).
    struct Frame { uint32_t bin; long cwv, cwv_prev, delta, weight; } frames[] = {
        {40, 640, 0, -1, -1},  // the first frame's change counts from nothing
        {40, 640, 640, 0, 100},
        {80, 1280, 640, 1000, 500},
        {80, 1280, 1280, 0, 100},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.bin);
        std::fill(sensor.begin(), sensor.end(), 0u);
        sensor[96 + f.bin] = 100;   // LE histogram at word 96
        sensor[352 + f.bin] = 100;  // SE histogram at word 352
        mhdr.valid = 1;
        mhdr.ratio = 200;           // percent; the main converts it in place
        host_lines().clear();
        ASSERT_EQ(h.frame(), 1);
        const Lines smooth = host_lines_with("[set_mhdr_ratio_smooth] LimitRatioTbl");
        ASSERT_EQ(smooth.size(), 1u);
        EXPECT_EQ(field(smooth[0], "CWV"), f.cwv);
        if (f.delta >= 0) {
            EXPECT_EQ(field(smooth[0], "u4DeltaIndex"), f.delta);
            EXPECT_EQ(field(smooth[0], "HdrRatioConvergeLimit"), f.weight);
        }
        ae_exif_info_v6_s info;
        ae_exif_data_v6_s data;
        uint64_t exif[2] = {reinterpret_cast<uintptr_t>(&info), reinterpret_cast<uintptr_t>(&data)};
        ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_GET_EXIF, nullptr, 0, exif, sizeof exif), 1);
        EXPECT_EQ(static_cast<long>(info.entry[1001].value), f.cwv);
        EXPECT_EQ(static_cast<long>(info.entry[1002].value), f.cwv_prev);
    }
}

}  // namespace ae_v6_s_flow_host_test
