// The video AF start and the table-bound helpers of the searches.
#include "af_video_afc.h"

#include "af_debug_info.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

// Statistics items of the Scnt by FV window kind.
constexpr int32_t kItemScntSecondAp = 43;  // kind 6
constexpr int32_t kItemScntSubWin = 40;    // kind 5, per sub-window
constexpr int32_t kItemScnt = 9;

// The published table, its count held to the table's capacity.
af_Table_Show show_table(uint32_t device) {
    // Starts zeroed, so without a Table buffer the count is 0 and pos[0] reads as 0, which
    // AF_GetStartTableIndex relies on in mode 4.
    af_Table_Show t{};
    if (const af_Table_Data* table = AF_GetBuf_Table(device)) Table_GetShowTable(table, &t);
    if (t.count < 0) t.count = 0;
    if (t.count > kAfTableShowMax) t.count = kAfTableShowMax;
    return t;
}

bool hybrid_on(uint32_t device) {
    const af_Hybrid_Data* hybrid = AF_GetBuf_Hybrid(device);
    return hybrid && Hybrid_IsEnabled(hybrid) != 0;
}

}  // namespace

// The first rule that matches wins: a fixed setting, then face, point light, the scene flag, and
// at last filter 1.
int32_t af_ChooseFilter(const af_FilterChoiceIn* in) {
    // The unsigned comparison covers both ends at once: 0 to 3 are taken as they are, while -1
    // turns into a huge number and falls through to the automatic choice.
    if (static_cast<uint32_t>(in->setting) <= 3) {
        AF_LOG("[AFAdb]hwthr_filter_type set %d \n", in->setting);
        return in->setting;
    }
    if ((in->face_option0 == 2 || in->face_option0 == 3) && in->roi_sel == 3) return 3;
    // The limit itself does not count: with a limit of 500, a Scnt of 501 gives filter 0 and 500
    // goes on to the next rule.
    if (in->point_light_on && in->point_light_scnt_limit < in->scnt) return 0;
    if (in->scene_filter) return 2;
    return 1;
}

// Gathers the inputs for af_ChooseFilter. A module without a buffer leaves its inputs at 0, which
// switches its rule off.
int32_t AFAdb(uint32_t device) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return 0;
    af_FilterChoiceIn in{};
    in.setting = main->slots.hw_set_filter;
    in.roi_sel = main->results.output.roi_sel;
    if (const af_Stats_Data* stats = AF_GetBuf_Stats(device)) {
        const int32_t kind = main->flow.fv_win_kind;
        in.scnt = kind == 6   ? Stats_GetWinStat(stats, kItemScntSecondAp, 0)
                  : kind == 5 ? Stats_GetWinStat(stats, kItemScntSubWin, main->flow.sub_win_index)
                              : Stats_GetWinStat(stats, kItemScnt, 0);
    }
    if (const af_FDAF_Data* fdaf = AF_GetBuf_FDAF(device)) in.face_option0 = FDAF_GetFaceOption0(fdaf);
    if (const af_PointLight_Data* pl = AF_GetBuf_PointLight(device)) {
        in.point_light_on = 1;
        in.point_light_scnt_limit = PointLight_GetScntLimit(pl);
    }
    if (const af_Scene_Data* scene = AF_GetBuf_Scene(device)) in.scene_filter = Scene_GetFilterFlag(scene);
    return af_ChooseFilter(&in);
}

// Turns the previous direction round unless the start already lies at the table end it would then
// run into. After direction 1, a start at the first entry stays 1 and another start gives -1;
// after -1, a start at the last entry stays -1 and another start gives 1.
int32_t AF_SearchDirection(uint32_t device, int32_t start_position, int32_t previous_direction) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return previous_direction;
    int32_t first = 0, last = 0;
    if (const af_Table_Data* table = AF_GetBuf_Table(device)) Table_GetTableBoundary(table, &first, &last, 0);
    int32_t dir = previous_direction;
    if (previous_direction == 1 && start_position != first) dir = -1;
    else if (previous_direction == -1) dir = start_position == last ? -1 : 1;
    if (hybrid_on(device)) {
        // With hybrid on, its target overrides the table rule: start 400 and target 520 give 1,
        // while a start at or above the target gives -1.
        const int32_t target = main->flow.latest_target[0];
        dir = start_position < target ? 1 : -1;
        AF_LOG("[Prepare] direction by hybrid. %d -> %d, dir %d, conf %d\n", main->flow.lens_pos, target, dir,
               main->flow.latest_target[2]);
    }
    return dir;
}

// Finds the table step around search_start and returns the end of it that lies behind the search.
// With positions 100, 200, 300 and a start of 250, direction 1 gives index 1 (200) and direction
// -1 gives index 2 (300). A start below the first entry matches no step, so previous_index is kept
// and held to the table at the end.
int32_t AF_GetStartTableIndex(uint32_t device, int32_t previous_index, int32_t table_count) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return 0;
    const af_Table_Show t = show_table(device);
    // The caller's count, held to the entries the table has.
    const int32_t n = table_count < 0 ? 0 : (table_count > t.count ? t.count : table_count);
    const int32_t s = main->flow.search_start;
    const int32_t d = main->flow.search_dir;
    int32_t index = previous_index;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (d == 1 && t.pos[k] <= s && s < t.pos[k + 1]) index = k;
        else if (d != 1 && t.pos[k] < s && s <= t.pos[k + 1]) index = k + 1;
        else if (s >= t.pos[n - 1]) index = n - 1;
    }
    if (n <= 1 && main->mode.mode != 4) return 0;
    // Mode 4 ignores the step found above and also rewrites the flow, so callers must read
    // search_dir and search_start after this call. With positions 100, 200, 300 the start becomes
    // 200, the direction -1 and the index 2.
    if (main->mode.mode == 4) {
        main->flow.search_dir = -1;
        main->flow.search_start = n >= 2 ? t.pos[n - 2] : t.pos[0];
        return n >= 1 ? n - 1 : 0;
    }
    return index < 0 ? 0 : (index > n - 1 ? n - 1 : index);
}

// Only the end the search is moving towards counts: at table_min with direction 1 the answer is 0.
// A direction other than 1 or -1 gives 0 as well.
int32_t AF_IsAtTableBound(uint32_t device, int32_t position) {
    const af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return 0;
    if (main->flow.search_dir == -1) return position <= main->flow.table_min ? 1 : 0;
    if (main->flow.search_dir == 1) return position >= main->flow.table_max ? 1 : 0;
    return 0;
}

void AF_ResetSearchRecords(uint32_t device) {
    af_Main_Data* main = AF_GetBuf_Main(device);
    if (!main) return;
    af_MainFlow& f = main->flow;
    f.table_start_index = 0;
    f.step_index = 0;
    f.search_success = 0;
    f.search_finished = 0;
    f.plf_pass = 0;
    f.fine_search_status = 1;
    f.fine_search_done = 0;
    if (af_Scene_Data* scene = AF_GetBuf_Scene(device)) Scene_ClearMTrig(scene);
    f.back_jump_index = 0;
    // The second speed_move entry applies when it is above 0, else the first: {3, 5} gives 5 and
    // {3, 0} gives 3.
    f.reverse_delay = f.speed_move[1] > 0 ? f.speed_move[1] : f.speed_move[0];
    // This empties the whole debug list, so entries meant for the new search have to be appended
    // after this reset.
    afc_clearDebugInfo(device);
    f.exif_written = 0;
}

void GetSync_OTPMid(uint32_t device, int32_t otp_middle) {
    af_SyncAF_Data* sync = AF_GetBuf_SyncAF(device);
    if (!sync) return;
    int32_t mid = otp_middle;
    // A manual value of 1 or more replaces the caller's middle; 0 or less leaves it in force.
    const int32_t manual = SyncAF_GetManualOtpMid(sync);
    if (manual >= 1) {
        AF_LOG("[GetSync(%d)]Manual OTP mid %d\n", static_cast<int32_t>(device), manual);
        mid = manual;
    }
    SyncAF_SetOtpMid(sync, mid);
    AF_LOG("[GetSync(%d)] set OTPMid %d\n", static_cast<int32_t>(device), mid);
}
