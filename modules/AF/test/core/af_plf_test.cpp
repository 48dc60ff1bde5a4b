// The point-light table walk: the pass-0 and pass-1 decision trees on scripted scan values, the
// walk's move, the full-path end, and the search end's point-light clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_table_double.h"
#include "af_debug_list.h"
#include "af_main.h"
#include "af_plf.h"
#include "af_pointlight_double.h"
#include "af_pointlight.h"
#include "af_state_history.h"
#include "af_table.h"
#include "af_test_host.h"

namespace af_plf_test {

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 6;
constexpr int32_t kUnmoved = 555;
// Table entries 100, 200, .. 800.
constexpr int32_t kEntries = 8;

struct Device {
    af_Main_Data* main;
    af_PointLight_Data* pl;
};

Device made(int32_t entries = kEntries) {
    // Each case starts from fresh buffers.
    AF_Delete_Main(kDev);
    AF_Delete_Table(kDev);
    AF_Delete_PointLight(kDev);
    AF_Create_Main(kDev);
    AF_Create_Table(kDev);
    AF_Create_PointLight(kDev);
    af_test::install(1);
    LoggerCapture::clear();
    af_Main_Data* main = AF_GetBuf_Main(kDev);
    main->focus.range_min = 0;
    main->focus.range_max = 1023;
    af_table_double::table().words.show.count = entries;
    for (int32_t k = 0; k < 30; ++k) af_table_double::table().words.show.pos[k] = k < entries ? 100 * (k + 1) : 0;
    af_table_double::table().words.boundary[0] = 100;
    af_table_double::table().words.boundary[1] = 100 * entries;
    af_table_double::put_record(AF_GetBuf_Main(kDev));
    af_pointlight_double::pointlight().enabled = 1;
    main->flow.table_min = 100;
    main->flow.table_max = 100 * entries;
    main->results.output.focus_pos = kUnmoved;
    main->tuning_words.hyperfocal_pos = 150;
    AF_state(af_Device(kDev), AF_STATE_SEARCH);
    af_PointLight_Data* pl = AF_GetBuf_PointLight(kDev);
    pl->s.state = 2;  // a point-light scene
    return {main, pl};
}

int32_t debug_value(const af_Main_Data* main, uint32_t id) {
    const af_DebugInfo& list = main->debug.list;
    for (int32_t k = list.count - 1; k >= 0; --k)
        if ((list.entries[k].tag & 0xFFFFu) == id) return static_cast<int32_t>(list.entries[k].value);
    return -1;
}

bool logged(const std::string& head) {
    for (const std::string& l : LoggerCapture::lines())
        if (l.rfind(head, 0) == 0) return true;
    return false;
}

enum Outcome { kMove, kStop, kDirchg };

struct Case {
    const char* name;
    int32_t at_start, pass, i, p, dir;  // dir: the direction a pass-1 step walks (pass 0 chooses its own)
    af_PointLight_WalkValues v;
    Outcome outcome;
    int32_t code;    // STOP's code (205), or the line a DIRCHG logs
    int32_t target;  // the lens target written
    const char* line;
};

af_PointLight_WalkValues values(int32_t wmin, int32_t tmin, int32_t pmax, int32_t pmin, int32_t gmax, int32_t lr,
                                int32_t lpr, int32_t rpr) {
    af_PointLight_WalkValues v{};
    v.wmin = wmin;
    v.tmin = tmin;
    v.pmax = pmax;
    v.pmin = pmin;
    v.gmax = gmax;
    v.lr = lr;
    v.lpr = lpr;
    v.rpr = rpr;
    v.scene = 1;  // as made() leaves the module: a point-light scene
    v.t[0] = 30;
    v.t[1] = 60;
    v.t[2] = 62;
    v.t[3] = 50;
    return v;
}

}  // namespace

// Each index set leads to its outcome and lens target (T1..T4 = 30, 60, 62, 50; the walk goes up
// from 300 unless it says otherwise, the table's upper bound is 800).
TEST(AfPlf, DecisionTree) {
    const Case cases[] = {
        // Pass 0, no point light at the start.
        {"tmin behind with wmin", 0, 0, 3, 300, 1, values(2, 1, 0, 0, 0, 0, 0, 0), kStop, 1, kUnmoved, "[PLF Stop1] move to 1"},
        {"tmin behind without wmin", 0, 0, 3, 300, 1, values(0, 1, 0, 0, 0, 0, 0, 0), kDirchg, -1, 300, "[PLF DIRCHG] start at 300 and move to 300"},
        {"tmin here, pmax too close", 0, 0, 3, 300, 1, values(0, 3, 1, 0, 0, 0, 0, 0), kMove, 0, 400, "[PLF Mov]Move to 400"},
        {"tmin here, pmax behind", 0, 0, 3, 300, 1, values(0, 3, 2, 0, 0, 0, 0, 0), kStop, 1, kUnmoved, "[PLF Stop1]PLFV find maximum value, move to 2.totIdx= 3"},
        {"wmin here, tmin ahead", 0, 0, 3, 300, 1, values(3, 5, 2, 0, 0, 0, 0, 0), kStop, 1, kUnmoved, "[PLF Stop1]PLFV find maximum value"},
        {"bound without wmin", 0, 0, 2, 800, 1, values(0, 5, 0, 0, 0, 0, 0, 0), kDirchg, -1, 800, "[PLF DIRCHG on account of Boundary Stop] start at 800 and move to 800"},
        {"bound with wmin", 0, 0, 2, 800, 1, values(4, 5, 0, 0, 0, 0, 0, 0), kStop, 1, kUnmoved, "[PLF 1st Boundary Stop]Move to 4"},
        {"no bound, tmin ahead", 0, 0, 2, 300, 1, values(4, 5, 0, 0, 0, 0, 0, 0), kMove, 0, 400, "[PLF Mov]Move to 400"},
        // Pass 0 on a point light from the start.
        {"first step, no peak", 1, 0, 0, 300, 1, values(0, 0, 0, 0, 0, 0, 0, 0), kMove, 0, 400, "[PLF Mov]Move to 400"},
        {"no pmax, no pmin: peak", 1, 0, 3, 300, 1, values(2, 1, 0, 0, 0, 10, 0, 0), kStop, 1, kUnmoved, "[PLF Stop1] move to 1"},
        {"no pmax, no pmin, gmax here", 1, 0, 3, 300, 1, values(2, 1, 0, 0, 3, 10, 0, 0), kMove, 0, 400, "[PLF Mov]"},
        {"no pmax, no pmin, nothing", 1, 0, 3, 300, 1, values(0, 0, 0, 0, 0, 10, 0, 0), kDirchg, -1, 400, "[PLF DIRCHG] start at 300"},
        {"no pmax, LR high", 1, 0, 3, 300, 1, values(0, 0, 0, 2, 0, 40, 0, 0), kDirchg, -1, 400, "[PLF DIRCHG on account of PLFV] start at 300 and move to 300"},
        {"no pmax, tmin behind", 1, 0, 3, 300, 1, values(0, 1, 0, 2, 0, 10, 0, 0), kStop, 1, kUnmoved, "[PLF Stop1] move to 1"},
        {"no pmax, gmax here", 1, 0, 3, 300, 1, values(0, 3, 0, 2, 3, 10, 0, 0), kDirchg, -1, 400, "[PLF DIRCHG on account of PLFV]"},
        {"pmax here, LR high", 1, 0, 3, 300, 1, values(0, 3, 3, 2, 0, 40, 0, 0), kMove, 0, 400, "[PLF Mov]"},
        {"LPR high, both behind", 1, 0, 5, 300, 1, values(2, 1, 2, 1, 0, 0, 70, 0), kStop, 1, kUnmoved, "[PLF Stop1]PLFV find maximum value, move to 2.totIdx= 5"},
        {"RPR high, tmin here", 1, 0, 5, 300, 1, values(2, 5, 2, 1, 0, 0, 0, 70), kMove, 0, 400, "[PLF Mov]"},
        {"peak ratios mid, LR above T2", 1, 0, 5, 300, 1, values(7, 7, 2, 1, 0, 70, 55, 55), kStop, 1, kUnmoved, "[PLF Stop1]PLFV"},
        {"peak ratios mid, LR above T2, early", 1, 0, 3, 300, 1, values(0, 0, 2, 1, 0, 70, 55, 55), kDirchg, -1, 400, "[PLF DIRCHG] start"},
        {"peak ratios mid, LR at T2", 1, 0, 4, 300, 1, values(4, 4, 2, 1, 0, 60, 55, 55), kStop, 1, kUnmoved, "[PLF Stop1]PLFV"},
        {"peak ratios low: tail, tmin behind", 1, 0, 3, 300, 1, values(2, 1, 2, 1, 0, 0, 40, 40), kStop, 1, kUnmoved, "[PLF Stop1] move to 1"},
        {"tail at the bound", 1, 0, 3, 800, 1, values(0, 5, 2, 1, 0, 0, 40, 40), kDirchg, -1, 800, "[PLF DIRCHG on account of Boundary Stop]"},
        {"tail at the bound, both ahead", 1, 0, 3, 800, 1, values(6, 5, 2, 1, 0, 0, 40, 40), kStop, 1, kUnmoved, "[PLF 1st Boundary Stop]Move to 6"},
        // Pass 1.
        {"pass 1, bound without a peak", 0, 1, 3, 100, -1, values(0, 0, 0, 0, 0, 0, 0, 0), kStop, 2, kUnmoved, "[PLF 2nd Boundary Stop] Move to 0"},
        {"pass 1, wmin behind", 0, 1, 3, 300, -1, values(2, 0, 0, 0, 0, 0, 0, 0), kStop, 2, kUnmoved, "[PLF Stop2] move to 2"},
        {"pass 1, nothing yet", 0, 1, 3, 300, -1, values(0, 0, 0, 0, 0, 0, 0, 0), kMove, 0, 200, "[PLF Mov]Move to 200"},
        {"pass 1 on a light, peak", 1, 1, 3, 300, -1, values(2, 1, 0, 0, 0, 10, 0, 0), kStop, 1, kUnmoved, "[PLF Stop2] move to 1"},
        {"pass 1 on a light, ratio", 1, 1, 3, 300, -1, values(0, 0, 2, 1, 0, 0, 70, 0), kStop, 1, kUnmoved, "[PLF Stop2]PLFV find maximum value"},
    };
    for (const Case& c : cases) {
        const Device d = made();
        af_MainFlow& f = d.main->flow;
        f.plf.at_start = c.at_start;
        f.plf_pass = c.pass;
        f.search_dir = c.dir;
        f.lens_pos = c.p;
        af_pointlight_double::pointlight().walk = c.v;
        af_pointlight_double::pointlight().reset_stats.clear();
        AF_PlfStep(af_Device(kDev), c.i, c.p);
        const int32_t state = AF_GetCurState(af_Device(kDev));
        EXPECT_EQ(d.main->results.output.focus_pos, c.target) << c.name;
        EXPECT_TRUE(logged(c.line)) << c.name << ": " << c.line;
        switch (c.outcome) {
            case kStop:
                EXPECT_EQ(state, AF_STATE_SEARCH_END) << c.name;
                EXPECT_EQ(debug_value(d.main, 205), c.code) << c.name;
                EXPECT_EQ(f.search_success, 1) << c.name;
                EXPECT_EQ(f.search_finished, 1) << c.name;
                break;
            case kDirchg:
                EXPECT_EQ(state, AF_STATE_SEARCH) << c.name;
                EXPECT_EQ(f.plf_pass, 1) << c.name;
                EXPECT_EQ(f.plf.searching, 1) << c.name;
                EXPECT_EQ(f.search_dir, -1) << c.name;
                EXPECT_EQ(f.step_index, 0) << c.name;
                EXPECT_EQ(af_pointlight_double::pointlight().reset_stats, (std::vector<std::vector<int32_t>>{{0, 1023}})) << c.name;
                break;
            case kMove:
                EXPECT_EQ(state, AF_STATE_SEARCH) << c.name;
                EXPECT_EQ(f.step_index, c.i + 1) << c.name;
                EXPECT_EQ(debug_value(d.main, 205), -1) << c.name;
                break;
        }
    }
}

// The stop flag of the point-light module ends the walk on its first step with code 0, silently.
TEST(AfPlf, StopFlagEndsAtOnce) {
    const Device d = made();
    d.main->flow.lens_pos = 300;
    af_pointlight_double::pointlight().walk = values(0, 0, 0, 0, 0, 0, 0, 0);
    af_pointlight_double::pointlight().walk.stop = 1;
    AF_PlfStep(af_Device(kDev), 0, 300);
    EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_SEARCH_END);
    EXPECT_EQ(debug_value(d.main, 205), 0);
    EXPECT_EQ(d.main->results.output.focus_pos, kUnmoved);
    EXPECT_FALSE(logged("[PLF"));
}

// A walk begun on a point light whose next entry lies within half the first interval of the start
// takes one entry more for the lens; the stored index keeps the next entry.
TEST(AfPlf, MoveSkipsAnEntryNearTheStart) {
    const Device d = made();
    af_MainFlow& f = d.main->flow;
    f.plf.at_start = 1;
    f.lens_pos = 390;
    af_pointlight_double::pointlight().walk = values(0, 0, 0, 0, 0, 0, 0, 0);
    AF_PlfStep(af_Device(kDev), 0, 390);
    EXPECT_EQ(f.table_start_index, 3);
    EXPECT_EQ(d.main->results.output.focus_pos, 500);
    EXPECT_TRUE(logged("[PLF Mov]Move to 400"));
}

// A table of N entries walked without a peak ends after N moves: BestPos at the hyperfocal
// position, the search failed, the full-path flag and code 3 of id 18. A walk that takes over from
// a contrast search already some steps in keeps the search's step index for its samples and still
// walks N entries before it calls the path searched.
TEST(AfPlf, FullPathWithoutPeak) {
    for (const int32_t first : {0, 5}) {
        const Device d = made(4);
        af_MainFlow& f = d.main->flow;
        f.table_max = 1000;  // the lens reports late: the bound is never seen
        af_pointlight_double::pointlight().walk = values(0, 99, 0, 0, 0, 0, 0, 0);
        f.lens_pos = 100;
        f.step_index = first;
        int32_t steps = 0;
        while (AF_GetCurState(af_Device(kDev)) == AF_STATE_SEARCH && steps < 10) {
            EXPECT_EQ(f.step_index, first + steps) << first;
            AF_PlfStep(af_Device(kDev), f.step_index, f.lens_pos);
            f.lens_pos = d.main->results.output.focus_pos;
            ++steps;
        }
        EXPECT_EQ(steps, 4) << first;
        EXPECT_EQ(f.lens_pos, 400) << first;
        EXPECT_EQ(f.step_index, 0) << first;
        EXPECT_EQ(AF_GetCurState(af_Device(kDev)), AF_STATE_SEARCH_END) << first;
        EXPECT_EQ(d.main->search.best_pos, 150) << first;
        EXPECT_EQ(f.search_success, 0) << first;
        EXPECT_EQ(f.search_finished, 1) << first;
        EXPECT_EQ(f.plf.full_path, 1) << first;
        EXPECT_EQ(debug_value(d.main, 18), 3) << first;
        EXPECT_TRUE(logged("[No peak stop] Full path searched")) << first;
    }
}

// The search step hands over to the walk only with point light enabled and a point-light scene
// (or search mode 1); then the adapter is skipped.
TEST(AfPlf, SearchStepBranch) {
    struct Case { int32_t enabled, state, mode, want; } cases[] = {
        {1, 2, 0, 1}, {1, 3, 0, 1}, {1, 0, 1, 1}, {1, 0, 0, 0}, {0, 2, 1, 0},
    };
    for (const Case& c : cases) {
        const Device d = made();
        af_pointlight_double::pointlight().enabled = c.enabled;
        d.pl->s.state = c.state;
        d.main->flow.plf.search_mode = c.mode;
        d.main->flow.lens_pos = 300;
        af_pointlight_double::pointlight().walk = values(0, 99, 0, 0, 0, 0, 0, 0);
        af_pointlight_double::pointlight().walk.scene = c.state == 2 || c.state == 3 ? 1 : 0;
        EXPECT_EQ(AF_PlfSearchStep(af_Device(kDev), 0, 300), c.want) << c.enabled << c.state << c.mode;
        EXPECT_EQ(logged("[af_search] Skip:"), c.want == 1);
        EXPECT_EQ(AF_IsNotPlScene(af_Device(kDev)), c.state == 2 || c.state == 3 ? 0 : 1);
    }
}

// The search end clears the mark, the result and the scene and abnormal flags, each set flag with
// its line.
TEST(AfPlf, SearchEndClears) {
    const Device d = made();
    af_MainPlfWords& w = d.main->flow.plf;
    w.contrast_mark = 1;
    w.scene_flag = 1;
    d.pl->s.abnormal_scene = 1;
    AF_PlfSearchEndClear(af_Device(kDev));
    EXPECT_EQ(w.contrast_mark, 0);
    EXPECT_EQ(w.scene_flag, 0);
    EXPECT_EQ(d.pl->s.state, 0);
    EXPECT_EQ(d.pl->s.abnormal_scene, 0);
    EXPECT_TRUE(logged("[PLF] Reset PL Scene = 0"));
    EXPECT_TRUE(logged("[PLF] Reset abnormal_flag = 0"));
}

}  // namespace af_plf_test
