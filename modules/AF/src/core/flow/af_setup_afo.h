// The statistics set-up of a frame (AF_SETUP_AFO_V2, AF_SETUP_AFO) and the PD block requests
// (AF_GET_PD_BLOCKS_V2, AF_GET_PD_BLOCKS): where the focus windows are this frame, and which
// phase-detection windows the host's PD library is to evaluate.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_frame_items.h"
#include "af_hw_items.h"

// The set-up record's fields the set-up reads, whichever generation carried them.
struct afc_SetupFields {
    int32_t flags;                    // the requested hybrid source mode
    const af_FdInputBlock* fd_block;  // null: none
    int32_t image_w, image_h;         // the frame (TG) the windows and faces are given in
    af_SetupWindow pd_window;
    af_SetupWindow fd_window;
    int32_t md_word_a, md_word_b;
    const af_AfoConfig* config;       // null: none (first generation)
};
// The frame number advanced, the face, hybrid and depth-map inputs, the statistics windows.
// The statistics set-up's result; 0 without a Main buffer.
// `md_values`: the set-up's 676-byte record as the device keeps it (null: none).
int32_t afc_setupAFOCore(const af_Device& dev, const afc_SetupFields* in, const af_AfoFrameRecord* md_values);

// The face module's input of the frame from the set-up's face block: 0, or 7 without the face or
// Main buffer ("FD algo is null pointer").
int32_t AF_FillFaceInput(const af_Device& dev, const af_FdInputBlock* fd_block, int32_t image_w, int32_t image_h);

// Keeps the type-5 entries of `windows` (the first `count`) as the PD sub-window table.
void AF_StorePdSubWindows(const af_Device& dev, const af_PdWindow* windows, int32_t count);

// The AI-scene face map of the face module from the AI segmentation's map. Returns 0.
int32_t AF_CheckAiSceneFaceMap(const af_Device& dev);

// The two centre windows of the statistics set-up for an image of `w` x `h`: for ROI selection
// 4 sized by the search ROI shares `search` and `used` over the CAF window shares `caf`
// (percent), else the hardware ROI's size; each centred. out: {x, y, w, h} twice.
void afc_centreWindows(int32_t w, int32_t h, int32_t roi_sel, const int32_t caf[2], const int32_t search[2],
                       const int32_t used[2], const int32_t hw_size[2], int32_t out[2][4]);
