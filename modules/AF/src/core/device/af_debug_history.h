// The debug block's frame record and its 32-frame histories. Every field of the frame record has
// two history items of 32 elements of the field's width: the search history, written for each
// frame of a search, and the monitor history, kept in a working copy every frame and copied into
// its items on demand. Histories are rings: an item's ring start is where its oldest element
// begins.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_debug_pack.h"

// The frame record (item 13): the current frame's values, one field per history pair.
struct af_DebugFrame {
    int32_t fv;                 // +0   the current statistics value
    int16_t hybrid_a;           // +4   hybrid value by ROI selection
    int16_t hybrid_b;           // +6
    int16_t position;           // +8   the core's current position
    int16_t stats_word;         // +10
    int16_t hist_diff;          // +12  the scene module's histDiff
    int16_t win_stat;           // +14
    int16_t main_16;            // +16
    int16_t main_18;            // +18
    int16_t fv_window_stat;     // +20  window statistic chosen by the FV window kind
    int16_t main_22;            // +22
    int8_t state;               // +24  the AF state
    int8_t hybrid_c;            // +25
    int8_t pd_kind_second;      // +26  list kind: 256 -> 1, 512 -> 2, 513 -> 3, else 9
    int8_t hybrid_d;            // +27
    int8_t pd_kind_first;       // +28
    int8_t main_29;             // +29
    int8_t main_30;             // +30
    int8_t main_31;             // +31  coded as +26
    int8_t main_32;             // +32
    int8_t accel[3];            // +33  accelerometer values / 10
    int8_t main_36;             // +36
    uint8_t reserved_37[3];
    int32_t iso;                // +40
    int16_t hb_change_word;     // +44
    int16_t hb_stable_word;     // +46
    int8_t hist_chg_cnt;        // +48
    int8_t hist_stb_cnt;        // +49
    int8_t status_bits;         // +50
    uint8_t pd_flags;           // +51  bit 0 valid, bit 1 confident; other bits kept
    int16_t pd_target;          // +52  PD target DAC
    int8_t pd_confidence;       // +54
    int8_t pd_kind;             // +55
    int16_t scene16[4];         // +56 .. +62
    int8_t scene8[6];           // +64 .. +69; +67 holds three flag bits, +69 is not written
    uint8_t reserved_70[2];
};
static_assert(sizeof(af_DebugFrame) == 72, "the frame record is 72 bytes");
static_assert(offsetof(af_DebugFrame, state) == 24, "frame record +24");
static_assert(offsetof(af_DebugFrame, main_36) == 36, "frame record +36");
static_assert(offsetof(af_DebugFrame, iso) == 40, "frame record +40");
static_assert(offsetof(af_DebugFrame, pd_flags) == 51, "frame record +51");
static_assert(offsetof(af_DebugFrame, scene16) == 56, "frame record +56");
static_assert(offsetof(af_DebugFrame, scene8) == 64, "frame record +64");

// Bytes of one full set of monitor histories: 32 elements of every field.
inline constexpr int32_t kAfDebugMonitorSize = 32 * 67;

// The monitor histories' working copy: each field's 32 elements in field order.
struct af_DebugMonitor {
    int32_t count;  // 0..32: elements written since the last wrap
    int32_t full;   // 1 once the ring has wrapped
    uint8_t work[kAfDebugMonitorSize];
};

// The search frame count: frames of the current search recorded so far (kept below 64; only its
// value mod 32 and whether it reached 32 matter).
struct af_DebugSearchFrames {
    int32_t count;
};

// Writes the frame record's fields into element (n mod 32) of each search history; afterwards
// each holds min(n + 1, 32) elements with the oldest at ((n + 1) mod 32).
void af_debugRecordSearchFrame(af_DebugItem* items, const af_DebugFrame* frame, af_DebugSearchFrames* search);

// Writes the frame record's fields into the monitor working copy at element n and counts it; at
// 32 the ring wraps: element 0, n = 1, and the full mark set.
void af_debugRecordMonitorFrame(af_DebugMonitor* monitor, const af_DebugFrame* frame);

// Copies the working copy into the monitor items: 32 elements once full (or n = 32), else n,
// with the oldest at (n mod 32).
void af_debugSnapshotMonitor(af_DebugItem* items, const af_DebugMonitor* monitor);

// The groups of history items a frame empties when their source is missing.
enum af_DebugHistoryGroup : int32_t {
    kAfDebugHistPd = 0,     // +52, +54, +55: hybrid AF off or without PD data
    kAfDebugHistHost = 1,   // +4, +6, +18, +25 .. +28, +30, +31: no host per-frame item
    kAfDebugHistScene = 2,  // +56 .. +67: no Scene buffer
};
void af_debugEmptyHistories(af_DebugItem* items, af_DebugHistoryGroup group);

// One hybrid search step s (1-based; below 2 counts as 1) at element (s - 1) mod 32 of the step
// history: the statistics value (103), the step's target (108), the search flag (109) and the
// confidence (110); each then holds min(s, 32) elements with the oldest at (s mod 32).
struct af_DebugStep {
    int16_t stat;
    int16_t target;
    int8_t search_flag;
    int8_t confidence;
};
void af_debugRecordStep(af_DebugItem* items, int32_t step, const af_DebugStep* values);

// State words of the AF core that the frame record copies. The state machine and the hybrid
// exchange keep them current; until they do they stay 0.
struct af_DebugStateWords {
    int32_t hunting_timeout;
    int32_t pd_source_id;        // the PD source id of the hybrid result: 256, 512 or 513
    int32_t source_mode;         // the hybrid source mode
    int32_t point_light_scene;   // 1: the scene is a point-light scene
};

// The AF-dynamics history: one frame's values for the "exif_afdyn_History" line, gathered while
// the frame runs and cleared once logged. The face values are the face module's to write.
struct af_DebugDynHistory {
    int32_t af_mode;
    int32_t state;
    int32_t roi_sel;
    int32_t lens_pos;
    int32_t hybrid_dac;         // frame record +4
    int32_t hybrid_conf;        // frame record +6
    float fv;                   // the frame's focus value
    int32_t win_stat;           // frame record +14
    int32_t fv_window_stat;     // frame record +20
    int32_t stats_word;         // frame record +10
    int32_t hist_diff;
    int32_t trigger_type;
    int32_t hybrid_target_pos;
    int32_t hunting_timeout;
    int32_t hybrid_wait;        // frame record +25
    int32_t hybrid_source;      // frame record +27
    int32_t fv_window_kind;
    int32_t sub_window;
    int32_t search_type;
    int32_t source_mode;
    int32_t pd_target;          // frame record +52
    int32_t pd_confidence;      // frame record +54
    int32_t search_frames;      // search frames recorded so far
    int32_t monitor_frames;     // monitor ring count
    int32_t search_countdown;
    int32_t face[7];
    int32_t iso;
    int32_t pd_flags;
    int32_t pd_kind;
    int32_t pd_kind_first;
    int32_t pd_kind_second;
    int32_t status_bits;
};
static_assert(sizeof(af_DebugDynHistory) == 38 * 4, "one value per field of the history line");
