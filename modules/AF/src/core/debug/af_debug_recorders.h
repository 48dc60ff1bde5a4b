// The recorders of the AF core: each writes one record of the device's debug information (list
// entries and debug items) when its moment in the flow comes. They only record: nothing they do
// changes how the device focuses.
#pragma once

#include <stddef.h>
#include "af_device.h"
#include <stdint.h>

#include "af_debug_history.h"

struct af_search_Handle;

// The version record: ids 0, 1, 3, 4, 5 (the version words) and 28 (the first word of the
// revisions tuning block in use, 0 without one).
void afc_recordVersion(const af_Device& dev);

// What the step record copies, gathered by the caller when video AF prepares.
struct afc_StepValues {
    int32_t table_boundary[2];     // 31, 32: the focus table's two boundaries
    int32_t zoom_effect;           // 37
    int32_t point_light_a[5];      // 39 .. 43
    int32_t point_light_b[9];      // 44 .. 52
    int32_t temperature;           // 53: the temperature compensation's value
    int32_t inf_pos;               // 33
    int32_t macro_pos;             // 34
    int32_t main_35;               // 35
    int32_t ltc_active;            // 286 and 287 only while temperature compensation is active
    int32_t ltc[2];                // 286, 287
    int32_t iso;                   // 85
    int32_t main_92_94[3];         // 92, 93, 94
    int32_t af_mode;               // 83 and 115
    int32_t face_active;           // 101: the scene module's face-active flag
    int32_t zoom_crop[4];          // 97 .. 100: width, height, x, y
    int32_t af_area[4];            // 86 .. 89: x, y, width, height
    int32_t main_122_123[2];       // 122, 123
    const int32_t* table_positions;  // the focus table's positions, logged; null: none
    int32_t table_count;
};

// The step record, in its order: 31, 32, 37, 39 .. 52, 53, 33, 34, 35, (286, 287), 85, 92 .. 94,
// 95 (0), 83, 115, 101, 97 .. 100, 86 .. 89, 122, 123, 120 and 121 (0). Logs its tag line and the
// focus table's positions. Writes the point-light module's step part and the device id into the
// AF information record (item 10), keeping the rest of it.
void afc_recordStep(const af_Device& dev, const afc_StepValues* in);

// The AF information record (item 10, 80 bytes): written by the search record, except the step
// record's point-light part, which the step record writes.
struct af_DebugAfInfo {
    int16_t zoom_crop_w;       // +0
    int16_t zoom_crop_h;       // +2
    int32_t revision;          // +4   the library's revision
    int32_t inf_pos;           // +8   the focus table's infinity and macro positions
    int32_t macro_pos;         // +12
    int32_t hyperfocal;        // +16  the hyperfocal position of the frame's output
    uint8_t pl_step;           // +20  point light: the step value
    uint8_t pl_nonsat_mean;    // +21  and the non-saturated mean
    int16_t pl_value16;        // +22
    int64_t pl_value64;        // +24
    int16_t step16[8];         // +32  the step record's part
    int32_t step32;            // +48
    int32_t reserved_52;       // keeps step64 on its 8-byte boundary; 0
    int64_t step64;            // +56
    int16_t step_tail16[4];    // +64
    int8_t step_tail8[4];      // +72
    int32_t device;            // +76
};
static_assert(sizeof(af_DebugAfInfo) == 80, "the AF information record is 80 bytes");
static_assert(offsetof(af_DebugAfInfo, pl_value64) == 24, "AF information +24");
static_assert(offsetof(af_DebugAfInfo, step64) == 56, "AF information +56");
static_assert(offsetof(af_DebugAfInfo, device) == 76, "AF information +76");

// What the state machine knows of the search that just ended.
struct afc_SearchEnd {
    const af_search_Handle* handle;  // the device's contrast search; null: none
    int32_t search_enabled;          // the contrast search is in use
    int32_t point_light_scene;       // the scene is a point-light scene
    int32_t end_flag;                // the search-end flag
    int32_t end_second;              // the second search-end flag: 1 records id 128, 0 id 129
    int32_t best_position;           // the search's best position, DAC
    int32_t zoom_crop_w;             // the zoom crop in use
    int32_t zoom_crop_h;
    int32_t frame_number;            // the device's frame number
    int32_t state_frame;             // the frame of the newest state change
};

// The search record: the parameter-map row into item 0 when the database has one; the search's
// points, config, info, id text, parameters and time tag into items 1 .. 9 while the contrast
// search is in use outside a point-light scene (else those items keep what they held); item 12
// as 32 zero bytes; the database date into item 125 (once per device); the AF information record
// (item 10; logged with the AF-dynamics gate on when the state changed in this frame); then,
// with the end flag, id 128 or 129 (1) and 127 (the best position); then 91 (the focus table's
// posture offset v, as 10000 - v when negative; 99999 without a table), 202 .. 204 (the point-light
// module's search values; 203 adds 1000 x the non-saturated mean while point light is active)
// and 107 (the zoom-effect compensation's enable for the ROI selection).
void afc_recordSearch(const af_Device& dev, const afc_SearchEnd* end);

// The position record: ids 20 and 127 (the best position), 287 (the best position less the
// temperature compensation), 223 (the hyperfocal position).
void afc_recordPosition(const af_Device& dev, int32_t best_position, int32_t temperature_offset, int32_t hyperfocal);

// The statistics record: ids 116 .. 119 (the statistics module's four words, 0 without its
// buffer) and 24 (1 when the point-light max enable is set in a point-light scene, else 0).
void afc_recordStatistics(const af_Device& dev, int32_t point_light_scene);

// What the hybrid window record copies, gathered by the caller from the hybrid and face modules.
struct afc_HybridWindows {
    int32_t hybrid_enabled;
    int32_t roi_sel;            // 1 touch area, 2 tracked object, 3 face, 4 centre
    int32_t hybrid_first[4];    // the hybrid module's two window groups
    int32_t hybrid_second[4];
    int32_t face_valid;         // a face window is valid
    int32_t face_window[4];     // the first valid face window: x, y, width, height
    int32_t af_area[4];         // x, y, width, height
};

// The hybrid window record: with hybrid AF enabled and ROI selection 1, ids 116 .. 119 and
// 180 .. 183 from the hybrid's two groups; with ROI selection 3, 180 .. 183 from the first valid
// face window (none without one); then 116 .. 119 the AF area.
void afc_recordHybridWindow(const af_Device& dev, const afc_HybridWindows* in);

// The database's modification date "YYYY-MM-DD hh:mm:ss" as item 125 holds it: int16 year, then
// month, day, hour, minute, second as int8. False (and `out` untouched) for a null text or one of
// another length or form.
bool af_debugParseDate(const char* text, uint8_t out[8]);

// ---- frame bookkeeping ----

// The list kind of a phase-detection result list as the frame record codes it: 256 -> 1,
// 512 -> 2, 513 -> 3, anything else 9.
int8_t af_debugListKindCode(int32_t kind);

// What a frame of the auto modes had besides its frame record.
struct afc_FrameSources {
    int32_t hybrid_pd;   // hybrid AF is enabled and has phase-detection data
    int32_t host_item;   // the host's per-frame input item was given
    int32_t scene;       // the Scene module has its buffer
};

// One frame of AF modes 1 to 4: the frame record becomes item 13; it is a search frame while
// the AF state is neither 0 nor 7, or while the search countdown is positive (which it then
// decrements); it always goes into the monitor ring; then the histories without a source this
// frame are emptied.
void afc_recordDebugFrame(const af_Device& dev, const af_DebugFrame* frame, const afc_FrameSources* sources);

// Sets the search countdown (the frames after a search still recorded as search frames).
void afc_setDebugSearchCountdown(const af_Device& dev, int32_t frames);

// Restarts the search ring ("Clear search frame info. EXIF.").
void afc_clearSearchFrames(const af_Device& dev);
// Restarts the monitor ring ("Clear monitor frame info. EXIF.").
void afc_clearMonitorFrames(const af_Device& dev);
// Copies the monitor ring into its items ("Snapshot monitor frame info. EXIF %d." with the count).
void afc_snapshotMonitorFrames(const af_Device& dev);

// The AF information summary's per-frame words, written at the end of every frame (narrowed to
// the summary's widths: positions wrap as int16).
struct afc_AfInfoFrame {
    int32_t dac_curr;        // from the host's frame input
    int32_t frame_word_25;
    int32_t af_mode;
    int32_t frame_word_27;   // from the host's frame input
    int32_t win_stat;        // window statistic of type 0
    int32_t frame_word_32;   // from the host's frame input
    int32_t output_words[2]; // from the frame's output record
};
void afc_recordAfInfoFrame(const af_Device& dev, const afc_AfInfoFrame* frame);

// A phase-detection window list as the hybrid lists keep it: per entry one int8, one int16 and a
// second int8.
inline constexpr int32_t kAfDebugHybridListMax = 36;
struct afc_HybridList {
    int32_t count;  // entries given; at most 36 are kept
    int8_t first8[kAfDebugHybridListMax];
    int16_t value16[kAfDebugHybridListMax];
    int8_t second8[kAfDebugHybridListMax];
};

// The hybrid lists: with hybrid AF on and PD data (both lists given), items 98, 100 and 102 from
// the first list and 99 and 101 from the second, one element per entry; otherwise all five
// absent.
void afc_recordHybridLists(const af_Device& dev, const afc_HybridList* first, const afc_HybridList* second);

// The face windows as the ROI record keeps them.
inline constexpr int32_t kAfDebugFaceWindowMax = 12;
struct afc_RoiWindows {
    int32_t count;                            // windows given; at most 12 are kept
    int8_t kind[kAfDebugFaceWindowMax];       // 0 .. 4 faces, 5 the AF window, 6 .. 9 extra windows; +100 flagged
    int16_t values[4][kAfDebugFaceWindowMax]; // four values per window, one array each
    uint8_t summary[60];                      // the face module's summary
    int32_t face_state;                       // the face module's state
    int32_t code_values[4];                   // the face module's values for codes 3, 5, 6, 8
};

// The ROI record. Items 117 .. 122: with ROI selection 3 (face) the windows, one element per
// window, and the summary; for any other selection all six absent. With ROI selection 3 and the
// face module in state 2 also the pairs 326 (code 3, 5, 6, 8) and 325 (its value).
void afc_recordRoi(const af_Device& dev, int32_t roi_sel, const afc_RoiWindows* windows);

// One hybrid search step into the step history (see af_debugRecordStep).
void afc_recordHybridStep(const af_Device& dev, int32_t step, const af_DebugStep* values);
