// The start of every focus run (video AF start): the per-run resets, the statistics filter,
// where on the published AF table the search starts and in which direction; and the table-bound
// test the searches use.
#pragma once

#include <stdint.h>
#include "af_device.h"

// Starts a focus run: resets the last search's records, chooses the statistics filter and
// rebuilds the statistics configuration, takes the table bounds from the published AF table and
// fixes where the search starts and in which direction. Returns the table start index (0
// without a Main buffer).
int32_t AppVAFC(const af_Device& dev);

// What the statistics filter choice depends on.
struct af_FilterChoiceIn {
    int32_t setting;           // the AFHwSetFilter slot: 0..3 fixed, else (read unsigned) chosen here
    int32_t face_option0;      // the face tuning's filter option; 0 while face AF is off
    int32_t roi_sel;
    int32_t point_light_on;    // the point-light module is in use
    int32_t point_light_scnt_limit;
    int32_t scnt;              // Scnt of the current FV window
    int32_t scene_filter;      // the scene asks for the low-light filter
};
// The filter type 0..3: the setting when fixed (logged); else 3 for a face ROI whose face option
// is 2 or 3, 0 when the Scnt is above the point-light limit, 2 when the scene asks, else 1.
int32_t af_ChooseFilter(const af_FilterChoiceIn* in);

// The device's statistics filter for the run (the inputs gathered from the modules). 0 without
// a Main buffer.
int32_t AFAdb(const af_Device& dev);

// The search direction from the start position and the previous direction: from +1 anywhere but
// the table's first position -1; from -1, -1 at its last position, else +1; otherwise unchanged.
// With hybrid AF on: towards the latest hybrid target instead.
int32_t AF_SearchDirection(const af_Device& dev, int32_t start_position, int32_t previous_direction);

// The index on the published AF table the search starts from (see the loop in the source); in
// AF mode 4 the search runs down from the last entry. With no table or no Main buffer 0.
int32_t AF_GetStartTableIndex(const af_Device& dev, int32_t previous_index, int32_t table_count);

// 1 when the position is at or beyond the table bound ahead in the search direction, else 0.
int32_t AF_IsAtTableBound(const af_Device& dev, int32_t position);

// Clears the records of the last search: the start-index, step and result words, the
// fine-search status, the scene's manual trigger, the back-jump index; reloads the reverse delay;
// empties the debug information.
void AF_ResetSearchRecords(const af_Device& dev);
// The run's own records: table and step index, success and finished flags, PLF pass, and the
// fine-search record with its status 1.
struct af_MainFlow;
void AF_ClearSearchRun(af_MainFlow& f);

// The OTP middle position the synchronisation maps with: the manual one when set (1 or more),
// else `otp_middle`.
void GetSync_OTPMid(const af_Device& dev, int32_t otp_middle);
