// Recording doubles the AF core's tests link in place of the neutral bodies of modules not built
// yet: each records what the core handed it and answers what the test set.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "af_depthmap.h"
#include "af_hybrid_track.h"
#include "af_pointlight.h"
#include "af_zoomeffect.h"
#include "af_zoomtrack.h"

struct af_Main_Data;

namespace af_core_doubles {

// The states the history records as entered in frame `frame_number`, oldest first.
std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number);

// SyncAF: the mirrored AF states, and the manual OTP middle it reports.
struct SyncAFDouble {
    std::vector<int32_t> states;
    int32_t manual_otp_mid = 0;
    std::vector<int32_t> otp_mids;
    int32_t sync_mode = 0;
    int32_t sync_phase = 0;            // i4SyncPhase: another camera runs AF
    int32_t fd_wait = 0;               // a focus run waits for the face detector
    int32_t fd_wait_frame = 0;
    std::vector<int32_t> fd_wait_ends;  // the lens position of every end of the wait
};
SyncAFDouble& syncaf();

// The modules the state machine queries: the answers they give, and what they were told.
struct ModulesDouble {
    int32_t hybrid_enabled = 0;
    int32_t show_count = 0;           // the published AF table
    int32_t show_pos[30] = {};
    int32_t boundary[2] = {};         // the AF table's first and last position
    int32_t hb_boundary[2] = {};      // the hybrid table's
    int32_t face_option0 = 0;
    int32_t scene_filter = 0;
    int32_t clear_mtrig_calls = 0;
    std::vector<int32_t> filters_set;
    std::vector<std::vector<int32_t>> hw_updates;  // {iso, x, y, w, h} of every rebuild
    int32_t zoom_effect_roi = -1;     // the ROI selection zoom-effect compensation applies to
    int32_t inf_pos = 0, macro_pos = 0;
    int32_t convert_gain = 0;         // the converter answers focus + gain x (target zoom - zoom)
    uint32_t scene_bits = 0;
    int32_t focusing_ref_updates = 0;
    af_ZoomPosConverter converter = nullptr;  // installed by the core
    void* converter_context = nullptr;
    std::vector<af_ZoomTrack_Record> track_runs;  // the records the zoom-tracking step got
    af_ZoomTrack_Record track_answer{};           // what it decides
    int32_t post_comp = 0, last_comp = 0, posture_scale = 0;  // the table's posture words
    std::vector<int32_t> last_comp_set;
    // The hybrid's Prepare answers: wait counts by ROI kind 0..4, the threshold set in use.
    int32_t wait_counts[5] = {};
    int32_t conf_threshold = 0, wait_max = 0;
    std::vector<std::vector<int32_t>> tracking_resets;  // {frame, compensation}
    // Point light.
    // The hybrid move's point-light feed: the frames handed over, the confidence answered, and
    // the {scene ISO, result} of every scene-word write.
    // Statistics.
    int32_t opt_active_clears = 0, config_update_requests = 0;
    // Face AF.
    int32_t fd_valid = 0, face_option1 = 0, fdaf_resets = 0;
    // Zoom effect.
    std::vector<int32_t> ze_lens_positions;
    std::vector<int32_t> ze_step_sizes;
    int32_t ze_prepare_count = 0;
    std::vector<af_ZoomEffect_PrepareIn> ze_prepare_inputs;
    af_Rect ze_window{};                                // what the prepare window answers
    // The published table's show item: {temperature error, switch, flags} of every call.
    std::vector<std::vector<int32_t>> show_items;
    // The hybrid tracking step: the inputs it was given and the output it answers.
    std::vector<af_HybridTrackInput> hybrid_track_inputs;
    af_HybridTrackOutput hybrid_track_answer{};
    std::vector<const af_md_Context*> ot_contexts;  // the depth-map configurations the core handed over
    std::vector<af_md_OtConfig> ot_configs;
};
ModulesDouble& modules();

}  // namespace af_core_doubles
