// Recording doubles the per-frame steps' tests link in place of the neutral bodies of the modules
// not built yet: each answers what the test set and records what the core handed it.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_mf.h"
#include "af_scene.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace af_frame_doubles {

struct Modules {
    // Table.
    af_Table_Show show{};
    int32_t boundary[2] = {};     // the AF table's first and last position
    int32_t hb_boundary[2] = {};  // the hybrid table's
    int32_t inf_pos = 0, macro_pos = 0;
    af_Table_Posture posture{};
    af_Table_IndexWords index_words{};
    std::vector<std::vector<int32_t>> table_common;  // {inf, posture comp} of every call
    // Hybrid.
    int32_t hybrid_enabled = 0;
    int32_t wait_count = 0;      // of the PD source of every ROI kind
    int32_t conf_threshold = 0;
    // SyncAF.
    af_SyncAF_FrameWords sync{};
    std::vector<int32_t> fd_status_given;
    int32_t sync_new = 0, sync_dac = 0, peer_ref = 0;  // a new synchronised result
    int32_t master_soft = 0;
    std::vector<int32_t> master_soft_given;
    int32_t refreshed_pos = -1;
    // Scene.
    af_Scene_FrameWords scene{};
    int32_t fv_history_reset = 0, fv_history_clear = 0;
    // MF.
    af_MF_ScanControl scan{};
    std::vector<af_MF_FullScanInput> full_scans;
    af_MF_ScanResult scan_result{};
    std::vector<int32_t> lens_group;                  // the 4 steps and word 36 last given
    std::vector<af_MF_LocalScanInput> local_scans;
    int32_t local_state_after = 1;                    // the MF state a local-scan frame leaves
    // FDAF.
    int32_t face_block[32] = {};
    int32_t face_option1 = 0;
    af_FDAF_FvWords fv_words{};
    int64_t face_fv = -1;
    int32_t force_lm_ext = -1;
};
Modules& modules();

}  // namespace af_frame_doubles
