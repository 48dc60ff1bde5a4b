// AF_INIT_V2: initAF, which initialises a device's algorithm from the init record, the
// statistics hardware configuration and the tuning; and the routines only initialisation, the
// parameter reload and the statistics set-up share with it.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

// The library's revision, as the version lines and the search interface report it.
inline constexpr int32_t kAfRevision = 6076;

// Initialises the device `dev` (its module buffers made by af_Init): refreshes the debug
// settings, chooses the parameter source (a given `nvram` block first replaces the kept one),
// resets the Main state and initialises every module in order, installs the contrast search and
// fills `out`. Returns 0; nothing is done without a Main buffer or an init record, and a null
// `hw` or `out` is skipped.
int32_t initAF(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
               af_InitOutput* out);
// Command 40's call of initAF.
int32_t afc_initV2(const af_Device& dev, const af_InitInput* in, const af_HwConfig* hw, const af_NvramData* nvram,
                   af_InitOutput* out);

// The largest lens DAC of the init record: values outside 15..65,535 read as 1,023.
int32_t initAF_maxDac(int32_t value);

// The build type, read from "ro.build.type" on the first call of the process and kept: 1 "eng",
// 2 "userdebug", 3 "user", 0 anything else.
int32_t initAF_buildType();

// Hands the Hybrid module its tuning, the debug slots it reads and the focus table's range, then
// resets its history and initialises it. Nothing without the Main, Hybrid and Table buffers.
void initAF_hybrid(const af_Device& dev);

// The dual-camera tuning to the SyncAF module.
void GetSync_Param(const af_Device& dev, const af_dual_View* dual);

// The object-tracking configuration from the revs, coefs and scene2 tuning; a change count above
// 0 replaces the first two change counts (in = value mod 1,000, out = thousands mod 1,000), a
// non-zero face change count the last two.
void afc_setOtConfig(const af_Device& dev, int32_t change_count, int32_t change_count_fd);

// The statistics window of a frame of `width` x `height`, rotation and mode as the statistics
// set-up asks for it.
struct af_StatWindowIn {
    uint32_t width;
    uint32_t height;
    int32_t rotation;   // 0, -90, -180, ...: the face statistics' orientation (mode 3)
    int32_t mode;       // 3 the face statistics; 0 and 4 follow the zoom crop
    af_Rect crop;       // the zoom crop; only its width and height are read
    int32_t full_w;     // the full-frame size the crop is a part of
    int32_t full_h;
    int32_t ratio_a;    // the face module's window ratios, percent
    int32_t ratio_b;
};
struct af_StatWindow {
    uint32_t w;
    uint32_t h;
    int32_t x;
    int32_t y;
};
af_StatWindow afc_statWindowOf(const af_StatWindowIn& in);

// The device's statistics window (its zoom crop, full-frame size and face ratios); 0, or 2 for
// a null result pointer.
int32_t afc_calcStatWindow(const af_Device& dev, uint32_t width, uint32_t height, uint32_t* win_w, uint32_t* win_h,
                           int32_t* off_x, int32_t* off_y, int32_t rotation, int32_t mode);
