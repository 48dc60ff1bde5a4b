// The default platform's per-frame flow and controls through libmerrow's exports, as a host that
// never selects a platform drives it (recording logger, one test per process).
#include <gtest/gtest.h>
#include <math.h>
#include <stddef.h>

#include "ae_v6_s_host.h"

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

// A frame whose statistics are not ready writes no output and returns 1.
TEST(V6sFlowHost, UnreadyFrameWritesNothing) {
    Host h;
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    h.in.stat_block = 0;
    memset(&h.out, 0x5A, sizeof h.out);
    const ae_main_out_v6_s before = h.out;
    EXPECT_EQ(h.frame(), 1);
    EXPECT_EQ(memcmp(&h.out, &before, sizeof h.out), 0);
    EXPECT_EQ(count_with("[ae_algo_main][6] skip algo, hdr:0, stat:0\n"), 1u);
}

// End to end: the exposure follows a brightness step with the two-frame delay, converges to the
// target and does not oscillate on the way.
TEST(V6sFlowHost, ExposureFollowsABrightnessStep) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    setenv("vendor.debug.ae.log.level", "0", 1);
    h.vs.cycle_cnt = 2;
    std::vector<double> applied(3, 33000.0 * 2964 / 1024);
    double refl = 0.02;
    std::vector<int32_t> idx;
    double y = 0;
    int stable_frames = 0;
    for (int f = 0; f < 80; ++f) {
        if (f == 40) refl *= 4;  // two stops brighter
        y = refl * applied[applied.size() - 3];
        if (y > 4095) y = 4095;
        h.scene(static_cast<uint32_t>(y));
        ASSERT_EQ(h.frame(), 1);
        idx.push_back(h.out.idx_f);
        applied.push_back(static_cast<double>(h.out.exp) * h.out.afe_gain / 1024 * h.out.isp_gain / 4096);
        ASSERT_EQ(h.last_result(h.out), 1);
        if (f == 39) {
            EXPECT_LT(fabs(log2(y / 600.0)), 0.35);
            EXPECT_EQ(h.out.ae_stable, 1);
        }
        if (f >= 40) stable_frames = h.out.ae_stable ? stable_frames + 1 : 0;
    }
    EXPECT_LT(fabs(log2(y / 600.0)), 0.35);
    EXPECT_GE(stable_frames, 3);
    // After the step the index only goes down (less exposure), never back up.
    for (int f = 41; f < 80; ++f) EXPECT_LE(idx[f], idx[f - 1]) << f;
    EXPECT_LT(idx[79], idx[39] - 10);  // about two stops: 20 steps of 0.1 EV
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
    ae_onchange_v6_s r = {};
    r.bv_max = 120;
    r.bv_min = -80;
    r.idx_f_max = r.idx_max = kSteps - 1;
    r.finer_base = 1;
    r.preview_table = reinterpret_cast<uintptr_t>(table2.data());
    r.finer_table = reinterpret_cast<uintptr_t>(table2.data());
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

// Real-time tuning reaches only the value region of the algorithm state (from the start of the
// indices to the end of the metering words), each kind within its own limit; a refused write leaves
// the instance as it was.
TEST(V6sFlowHost, RealTimeTuningWritesOnlyTheValueRegion) {
    Host h;
    sane_tuning(h);
    ASSERT_NO_FATAL_FAILURE(h.start_and_init());
    ASSERT_EQ(h.frame(), 1);
    const ae_main_out_v6_s before = h.out;
    h.vs.rtt_on = 1;
    h.vs.rtt_count = 1;
    struct Case {
        uint32_t desc;
        bool accepted;
    };
    // Offsets: 0 is the front end's head (sensor id), 16 the function table; the region starts at
    // the platform state (byte 344 on 64-bit builds).
    const uint32_t region = 344;
    const Case cases[] = {
        {rtt_desc(1, 0, 4, 4), false},               // the sensor id word
        {rtt_desc(1, 0, 4, 16), false},              // the function table
        {rtt_desc(1, 0, 4, region - 2), false},      // straddles the start
        {rtt_desc(1, 1, 4, 488), false},             // kind 1 at its limit
        {rtt_desc(1, 2, 4, 1284), false},            // kind 2 at its limit
        {rtt_desc(1, 3, 4, region + 12), false},     // no such kind
        {rtt_desc(1, 0, 4, 0xFFFC), false},          // far past the region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        h.vs.rtt[0] = {c.desc, 0x7FFFFFFF};
        host_lines().clear();
        ASSERT_EQ(h.vsync(), 1);
        EXPECT_EQ(count_with("[check_rtt_ctrl] error, item:0, not support type:"), 1u);
        h.vs.rtt_on = 0;
        ASSERT_EQ(h.vsync(), 1);
        h.vs.rtt_on = 1;
    }
    // The instance still runs the same frame: same indices and exposure.
    h.vs.rtt_on = 0;
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.finer_base, before.finer_base);
    EXPECT_EQ(h.out.idx, h.out.idx_f);

    // Kind 1 inside its limit: the output pline index word (third word of the indices, region + 8)
    // and kind 2 the finer step (region + 36); seven items, five used; cleared flag restores them.
    h.vs.rtt_on = 1;
    h.vs.rtt_count = 7;
    h.vs.rtt[0] = {rtt_desc(1, 1, 4, region + 8), 42};
    h.vs.rtt[1] = {rtt_desc(2, 2, 4, region + 36), 0};  // accepted, does nothing
    h.vs.rtt[2] = {rtt_desc(1, 0, 2, region + 32), 3};  // finer base low half: 3
    h.vs.rtt[3] = {rtt_desc(7, 0, 4, region + 40), 0};  // unknown operation
    h.vs.rtt[4] = {rtt_desc(1, 2, 9, region + 48), 0};  // size 9 counts as 4: bv (x1000) := 0
    host_lines().clear();
    ASSERT_EQ(h.vsync(), 1);
    EXPECT_EQ(host_lines_with("[check_rtt_ctrl]").size(), 4u);
    EXPECT_EQ(count_with("[check_rtt_ctrl] error, not support type:7\n"), 1u);
    EXPECT_EQ(count_with("[check_rtt_ctrl][SET] item:"), 3u);
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.finer_base, 3);
    h.vs.rtt_on = 0;
    host_lines().clear();
    ASSERT_EQ(h.vsync(), 1);
    EXPECT_EQ(count_with("[check_rtt_ctrl][Restore] item:"), 3u);
    host_lines().clear();
    ASSERT_EQ(h.vsync(), 1);
    EXPECT_TRUE(host_lines_with("[check_rtt_ctrl]").empty());
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.finer_base, 1);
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
    ae_onchange_v6_s r = {};
    r.bv_max = 120;
    r.bv_min = -80;
    r.idx_f_max = r.idx_max = kSteps - 1;
    r.finer_base = 1;
    r.preview_table = reinterpret_cast<uintptr_t>(table2.data());
    r.finer_table = reinterpret_cast<uintptr_t>(table2.data());
    r.nvram = reinterpret_cast<uintptr_t>(nvram2.get());
    ASSERT_EQ(h.ctrl(AE_V6_S_CTRL_ONCHANGE, &r, sizeof r), 1);
    h.table.assign(kSteps, ae_ev_setting_v6_s{1, 1, 1, 1});  // the old table must not be read again
    ASSERT_EQ(h.frame(), 1);
    EXPECT_EQ(h.out.exp, 555u);
    unsetenv("vendor.debug.ae.freeze");
    host_lines().clear();
    h.lib.reset(kSensor);
    EXPECT_EQ(host_lines_with("[ae_algo_reset]"), (Lines{"[ae_algo_reset][6] release backup instance, bk:6\n"}));
}
