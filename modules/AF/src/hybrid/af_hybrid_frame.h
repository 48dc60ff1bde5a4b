// The Hybrid module's per-frame records: what the core fills before each frame's work and what the
// module hands back.
#pragma once

#include <stdint.h>

#include "af_frame_items.h"
#include "af_hw_items.h"

struct af_PdThresholdSet;

// The sky share of a window, asked of the AI segmentation through the core: `rect` x, y, w, h in
// PD coordinates. Non-zero when no ratio can be given; else `*ratio` is the percent of the window
// that is sky, or -1 when nothing changed since the last answer.
typedef int32_t (*af_HybridSkyRatioFn)(void* context, const int32_t rect[4], int32_t* ratio);

struct af_HybridFrameInput {
    const af_HandleInput* handle;
    const af_WinStatBuf* list_a;
    const af_WinStatBuf* list_b;
    uint8_t moving_track;
    int32_t lens_pos;
    int32_t scene_flag;
    int32_t flat_sky;
    int32_t lens_comp;         // the focus table's offset, added to laser DACs and table positions
    int32_t roi_kind;          // 1 AP, 2 OT, 3 FD, 4 centre
    int32_t face_words[4];     // face blend, AI face, third face, face mode
    int32_t keep_window;
    int32_t frame_number;
    int32_t roi_change;
    int32_t pl_lv_limit;
    int32_t pl_caf_strong;
    int32_t pl_taf_strong;
    int32_t pl_count_thr;
    int64_t stat7;
    int64_t sat_count;         // statistic type 9
    int32_t sat_ratio;         // statistic type 12, per mille
    int32_t inf, mac;          // the focus table's ends
    int32_t range_upper;
    int32_t lv;
    int32_t iso;
    int32_t taf_flag;
    int32_t manual_pd_index;   // -1: none
    int32_t face_roi[4];
    int32_t pd_window_count;
    int64_t win_sat_ratio[25]; // statistic type 14, per mille
    int32_t far_pos;
    int32_t flat_scene;
    int32_t spot_forced;
    uint8_t ot_pd_from_input;
    int32_t ot_window;
    const void* customer_list;
    uint8_t customer_flag;
    int32_t depth_map_flag;
    int32_t customer_word;
    int32_t ai_sky_enable;
    af_HybridSkyRatioFn sky_ratio;  // with its context; null: no ratio
    void* sky_context;
    int32_t sky_ratio_limit;
    int32_t low_light_lv_limit;
};

// A source's result: target DAC, value (PD value or laser distance), confidence, source (2 PD, 4 LD).
struct af_HybridSourceResult {
    int32_t target, value, confidence, source;
};

// The frame's PD words that the core keeps and hands on: the per-region PD results the
// scene-change judges compare, the full scan's words, and the words of the status data and the
// depth map.
inline constexpr int32_t kHybridWinPdMax = 25;
struct af_HybridFrameWords {
    int32_t face_target, face_conf;      // the face result
    int32_t centre_target, centre_conf;  // the centre result of the chosen list
    int32_t ap_target, ap_conf;          // the touch window's (AP) record
    int32_t object_target, object_conf;  // the tracked object's record
    int32_t forced_stable;               // nothing in the module forces a stable scene: 0
    int32_t abnormal;                    // centre windows counted abnormal this frame
    int32_t scan[3];                     // PD value, confidence and target of the frame's PD result
    int32_t win_pd[kHybridWinPdMax];     // the PD value of each centre window (0 past the list)
    int32_t conf_limits[3];              // weak and strong threshold in use, the PD confidence
    int32_t pd_words[2];                 // the PD result's target and confidence
};

// What the core keeps of the module from one load of the tuning to the next: only the loads (the
// enables and the hybrid's initialisation) change it, so the core takes it after each and its
// frame steps read the copy instead of asking every step.
struct af_Hybrid_Record {
    int32_t enabled;           // PD or laser is enabled
    int32_t ap2_enabled;       // the second AP window is on
    int32_t md_source_active;  // a depth-map source is configured
};

struct af_HybridFrameResult {
    int32_t pd_window[5];      // x, y, w, h, tag of the window whose PD result was used
    int32_t sub_index;
    int32_t dafio_mode;
    int32_t pd_source_id;      // 256, 512 or 513
    af_HybridSourceResult multi;
    af_HybridSourceResult pd;
    af_HybridSourceResult ld;
    const af_PdThresholdSet* thr;
    int32_t ld_active;
    int32_t cen_stat_update;
    int32_t selected;          // 2 PD, 4 LD
    int32_t curve_range;
    int32_t face_dac[4];
    uint8_t face_used[4];
    af_HybridFrameWords words;
};
