// The controls of a v7_0 instance: how the host feeds the flow between frames (VSYNC information,
// run-time scenario changes, the exposure it applied), and the two checks the controls run.
#pragma once

#include <stdint.h>

#include "ae_item_rule_v7_0.h"
#include "ae_pline_types.h"
#include "ae_report_types.h"

struct ae_algo_data;

// The ctrl entry of the v7_0 row. Input and output are item groups of 16 bytes each. Returns 1
// when handled (also when single items were refused), 0 when refused or ended by a fatal item.
int ae_algo_ctrl_v7_0(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size,
                      void* output, uint32_t output_size);

// One accepted item of a control; 0 when the item ends the whole call.
typedef int (*ae_ctrl_item_handler)(ae_algo_data* instance, uint32_t type, const ae_item_record& record);

// The largest debug-information record a platform fills (out item 3 of the debug control).
#define AE_DBG_RECORD_MAX 1132u

// What sets a v7 platform's controls apart: its VSYNC item sizes and handler, its run-time item
// handler, and the builders of its AE information, EXIF block and debug-information record.
struct ae_v7_ctrl_policy {
    const uint32_t* vsync_max;
    uint32_t vsync_types;
    ae_ctrl_item_handler vsync;
    ae_ctrl_item_handler onchange;
    void (*info)(ae_info_record*, const ae_algo_data*);
    void (*exif)(ae_exif_info*, ae_exif_data*, const ae_algo_data*, uint32_t);
    uint32_t dbg_size;  // at most AE_DBG_RECORD_MAX
    void (*dbg)(void* record, const ae_algo_data*);
};
extern const ae_v7_ctrl_policy ae_ctrl_policy_v7_0;

// The v7 controls with a platform's policy.
int ae_algo_ctrl_v7(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                    uint32_t output_size, const ae_v7_ctrl_policy& policy);

// The v7_0 handlers of one VSYNC item and one run-time item, for a platform's own handler to pass
// on what it does not change.
int ae_ctrl_vsync_item_v7_0(ae_algo_data* instance, uint32_t type, const ae_item_record& record);
int ae_ctrl_onchange_item_v7_0(ae_algo_data* instance, uint32_t type, const ae_item_record& record);

// The metering window from the stored AAO window: the AAO window itself, or with the centre meter
// mode a centred window of a third of its size (at least 5 blocks unless the window is smaller).
void check_meter_win(ae_algo_data* instance);

// Fixes the shortest exposure (from the legacy microseconds when 0) and the DCG gain (at least
// 1024); out and in may be the same record.
void check_device_valid(ae_device_info* out, const ae_device_info* in);

// The log lines of one caller of the per-frame face, AI-scene, AI-face and colour records: the
// VSYNC control and the pipe-information query take the records alike and differ only in these.
struct ae_frame_record_texts {
    const char* fd;       // (sensor id, magic, EV index, count, first box X(x0, x1) Y(y0, y1), landmarks
                          // 24/23/21, first face window X, Y, three bound ratios)
    const char* sa_size;  // (sensor id, table size, maximum)
    const char* sa;       // (sensor id, magic, EV index, EV compensation)
    const char* fa_size;  // (sensor id, table size, maximum)
    const char* fa;       // (sensor id, magic, EV index, EV compensation, fa count, fd count, fa valid)
    int fa_windows;       // 1: the fa line goes on with the window of every face
    const char* color;    // (sensor id, r, g, b, cct, nine ccm values)
};

// The face record (ae_fd_info): magic, bound block, face area, count (at most 16) and EV index
// into the face state; the line only when the record holds faces.
void take_fd_record_v7_0(ae_algo_data* instance, const ae_item_record& record, const ae_frame_record_texts* texts);

// The AI-scene record (read whole, its table by pointer). 0 with the size line when the table
// exceeds 32,768 bytes (nothing taken), else 1.
int take_sa_record_v7_0(ae_algo_data* instance, const ae_item_record& record, const ae_frame_record_texts* texts);

// The AI-face record (read whole, its table by pointer); sets the fa-valid flag. 0 with the size
// line when the table exceeds 32,768 bytes (nothing taken), else 1.
int take_fa_record_v7_0(ae_algo_data* instance, const ae_item_record& record, const ae_frame_record_texts* texts);

// The colour record: r, g, b, cct and the colour matrix.
void take_color_record_v7_0(ae_algo_data* instance, const ae_item_record& record, const ae_frame_record_texts* texts);
