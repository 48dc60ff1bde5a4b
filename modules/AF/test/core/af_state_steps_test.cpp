// The search-end routing and the idle posture step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_table_double.h"
#include "af_main.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_test_host.h"

namespace af_state_steps_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 7;
af_common_View g_common;

af_Main_Data* made() {
    AF_Create_Main(kDev);
    AF_Create_Table(kDev);
    AF_Create_SyncAF(kDev);
    af_test::install(1);
    LoggerCapture::clear();
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    g_common = {};
    main->tuning.common = &g_common;
    return main;
}

}  // namespace

// After a search: INIT in the calibration run, Monitor in the continuous modes without the
// convergence override, idle otherwise.
TEST(AfStateSteps, SearchEndRouting) {
    struct Case { int32_t mode, set_inf, want; } cases[] = {
        {10, 0, 1}, {10, 5, 1}, {2, 0, 7}, {3, 0, 7}, {2, 1, 0}, {3, -1, 0}, {1, 0, 0}, {4, 0, 0}, {0, 0, 0},
    };
    af_Main_Data* main = made();
    main->flow.sync_record.words.sync_mode = 3;  // the role as the frame's sync input step kept it
    for (const Case& c : cases) {
        main->mode.mode = c.mode;
        main->slots.set_convg_pos[0] = c.set_inf;
        LoggerCapture::clear();
        EXPECT_EQ(AF_GetSearchEndNextState(af_Device(kDev)), c.want) << c.mode << " " << c.set_inf;
        EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"get Search end to next status, AFMode " +
                                                                   std::to_string(c.mode) + ", SyncMode 3, SetInf " +
                                                                   std::to_string(c.set_inf) + " \n"});
    }
}

// The idle step follows the posture when it moved by at least P x S / 100 either way; a target
// outside the focus range is not written but still counts as followed; P <= 0 does nothing.
TEST(AfStateSteps, IdlePosture) {
    struct Case {
        const char* name;
        int32_t percent, post, last, scale;
        int32_t want_focus;
        std::vector<int32_t> last_set;
        std::vector<std::string> lines;
    } cases[] = {
        {"below the limit", 10, 14, 0, 150, 333, {},
         {"[Posture] compensate skip. position 500, posture 14 last comp 0 diff 14(15)\n"}},
        {"at the limit", 10, 15, 0, 150, 515, {15},
         {"[Posture] compensate posture. position 515, posture 15 last comp 0 diff 15(15)\n"}},
        {"downwards", 10, -40, 10, 150, 450, {-40},
         {"[Posture] compensate posture. position 450, posture -40 last comp 10 diff -50(15)\n"}},
        {"out of range", 10, 600, 0, 150, 333, {600},
         {"Set error position(1100) to focus group valid range from 0 to 1023",
          "[Posture] compensate posture. position 1100, posture 600 last comp 0 diff 600(15)\n"}},
        {"off", 0, 600, 0, 150, 333, {}, {}},
        {"negative setting", -5, 600, 0, 150, 333, {}, {}},
    };
    for (const Case& c : cases) {
        af_Main_Data* main = made();
        main->focus.range_min = 0;
        main->focus.range_max = 1023;
        main->flow.lens_pos = 500;
        main->results.output.focus_pos = 333;
        g_common.posture_comp_mode = c.percent;
        af_table_double::table().words.posture.post_comp = c.post;
        af_table_double::table().words.posture.last_comp = c.last;
        af_table_double::table().words.posture.scale = c.scale;
        af_table_double::put_record(AF_GetBuf_Main(kDev));
        af_table_double::table().last_comp_set.clear();
        AF_RunIdleStep(af_Device(kDev));
        EXPECT_EQ(main->results.output.focus_pos, c.want_focus) << c.name;
        EXPECT_EQ(af_table_double::table().last_comp_set, c.last_set) << c.name;
        EXPECT_EQ(LoggerCapture::lines(), c.lines) << c.name;
    }
}

}  // namespace af_state_steps_test
