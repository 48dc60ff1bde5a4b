// The statistics hardware configuration: its initialisation and tuning, the configurations for a
// focus region and an ISO, the requests that steer the next one, the ISO band of the thresholds,
// the hardware threshold calibration, the record made consistent before it leaves, and the limits
// the statistics hardware offers.
#pragma once

#include <stdint.h>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_stats_data.h"
#include "af_v1_items.h"

// AF_INIT_HW_CONFIG_V2: the statistics hardware configuration for the request and the host's
// configuration `in`, written to `out`. Returns 0.
int32_t Stats_InitHwConfigV2(af_Stats_Data* data, const af_HwConfigRequest* request, const af_HwConfig* in,
                             af_HwConfig* out);
// AF_INIT_HW_CONFIG: the same for the first-generation records.
void Stats_InitHwConfig(af_Stats_Data* data, const af_V1HwConfigIn* in, af_V1HwConfigOut* out);

// The frame of the last hardware configuration updateHwConfig made.
int32_t Stats_GetHwConfigNumber(const af_Stats_Data* data);
// The statistics filter type (0..3) the next configurations use.
void Stats_SetFilter(af_Stats_Data* data, int32_t filter);
// updateHwConfig: rebuilds the statistics hardware configuration `out` for the ISO and the AF
// area, with the AFHwSetSgg slot's value; for the face filter the region is also copied to
// `region_copy` when given. A zero-area region keeps `out` and only moves the configuration number.
void Stats_UpdateHwConfig(af_Stats_Data* data, int32_t iso, const af_Rect* area, int32_t sgg_slot, af_HwConfig* out,
                          int32_t region_copy[4]);
// A new focus run's filter and the configuration it needs, in one request: the filter type in
// force becomes `filter`, then the configuration is rebuilt as Stats_UpdateHwConfig does.
void Stats_SetFilterAndUpdate(af_Stats_Data* data, int32_t filter, int32_t iso, const af_Rect* area, int32_t sgg_slot,
                              af_HwConfig* out, int32_t region_copy[4]);
// Clears the "opt active" flag: the statistics optimisation for a settled scene stops.
void Stats_ClearOptActive(af_Stats_Data* data);
// Asks for the statistics configuration to be rebuilt at the next set-up.
void Stats_RequestConfigUpdate(af_Stats_Data* data);

// The tuning-slot values the module reads, handed in with the calls that read them.
struct af_Stats_SlotValues {
    int32_t hw_cali_param[3];  // scan mode, interval, range
    int32_t hw_cali_trigger;
    int32_t hw_set_filter;
    int32_t hw_set_min_thr;
    int32_t hw_set_sgg;
};
// The start values initialisation gives those slots.
inline constexpr af_Stats_SlotValues kAfStatsSlotStart = {{0, 4, 60}, 0, -1, 3000, 0};

// AF_INIT_V2: keeps the tuning record (the ISO lookup may write its level count back) and the
// initial configuration's filter tables; clears the calibration state. Returns 1.
int32_t Stats_Init(af_Stats_Data* data, const af_InitInput* in, const af_HwConfig* hw, af_hwthres_View* hwthres);
// A reloaded tuning record.
void Stats_SetParam(af_Stats_Data* data, af_hwthres_View* hwthres);

// Makes the record consistent before it goes to the host: block counts 16..32 x 16..128, block
// sizes within the limits and the image, grid mode 2..3, options and effective width by the image
// width. A record whose apply flag is 0 stays as it is.
void Stats_OutputHwConfig(af_Stats_Data* data, af_HwConfig* hw);
// The same for the first-generation record, whose hardware part it also fills.
void Stats_ApplyHwConfig(af_Stats_Data* data, af_V1HwConfigOut* rec);
// The mapped fields of the first-generation record into the second-generation one, and back into
// the request part.
void Stats_ConvertV1InitConfig(const af_V1HwConfigOut* rec, af_HwConfig* hw);
void Stats_ConvertV1AfoConfig(const af_HwConfig* hw, af_V1HwConfigOut* rec);
// The statistics filter type in force (0 point light, 1 preview, 2 low contrast, 3 face).
int32_t Stats_GetFilterType(const af_Stats_Data* data);

// The frame's last statistics step, as its hardware configuration leaves: the threshold
// calibration's step while a calibration scan slot is set (its configurations for the ISO and the
// focus region), then the record made consistent (Stats_OutputHwConfig). The filter type in force
// comes back: the record carries it, and the frame's later focus values are read with it.
struct af_Stats_FrameEndIn {
    af_Stats_SlotValues slots;
    int32_t iso;
    af_Rect area;
};
struct af_Stats_FrameEndOut {
    int32_t filter;
};
void Stats_EndFrame(af_Stats_Data* data, const af_Stats_FrameEndIn* in, af_HwConfig* hw, af_Stats_FrameEndOut* out);

// The hardware configuration in use as the core's hardware check reads it: the ISO it was built
// for and that ISO's band, the band of the frame's ISO `iso`, and the frame of the last rebuild
// (Stats_GetHwIso, Stats_GetIsoBand, Stats_GetHwConfigNumber).
struct af_Stats_HwState {
    int32_t hw_iso;
    int32_t hw_iso_band;
    int32_t iso_band;
    int32_t config_number;
};
void Stats_GetHwState(const af_Stats_Data* data, int32_t iso, af_Stats_HwState* out);

// The ISO band of `iso` over the eight ISO limits I1..I8 of the threshold tuning: k when
// I(k+1) <= iso < I(k+2) (k = 0..6), -1 below I1, at or above I8 or without tuning.
inline constexpr int32_t kStatsIsoLimits = 8;
int32_t Stats_GetIsoBand(const af_Stats_Data* data, int32_t iso);
// The ISO the hardware configuration in use was built for.
int32_t Stats_GetHwIso(const af_Stats_Data* data);
struct af_Stats_SlotValues;
// The hardware threshold calibration's step of the frame, by the calibration slots' values; the
// configurations it makes go to `hw` for the focus region `area` (see Stats_UpdateHwConfig).
void Stats_RunHwCalib(af_Stats_Data* data, const af_Stats_SlotValues* slots, af_HwConfig* hw, int32_t iso,
                      const af_Rect* area, int32_t region_copy[4]);
// Limit X (blocks per bank, block width), limit Y, the coordinate width and height, and the
// blocks per row the statistics hardware offers.
int32_t Stats_GetMaxBlkSzX(const af_Stats_Data* data);
int32_t Stats_GetMaxBlkSzY(const af_Stats_Data* data);
int32_t Stats_GetMaxWidth(const af_Stats_Data* data);
int32_t Stats_GetMaxHeight(const af_Stats_Data* data);
int32_t Stats_GetMaxBlkNumX(const af_Stats_Data* data);
