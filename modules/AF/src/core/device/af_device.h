// One device as a frame or a command works on it: its id and its buffers, looked up once when the
// front end takes the call. A module buffer the device does not have is null, as the module's own
// look-up answers it; the context is never copied, so it cannot outlive the call that made it.
#pragma once

#include <stdint.h>

struct af_Main_Data;
struct af_Stats_Data;
struct af_Hybrid_Data;
struct af_Scene_Data;
struct af_PointLight_Data;
struct af_FDAF_Data;
struct af_AISEG_Data;
struct af_ZoomEffect_Data;
struct af_Table_Data;
struct af_SyncAF_Data;
struct af_LTC_Data;
struct af_ZoomTrack_Data;
struct af_MF_Data;

struct af_Device {
    // Looks up every buffer of device `device_id` (an id of 20 or more has none).
    explicit af_Device(uint32_t device_id);
    af_Device(const af_Device&) = delete;
    af_Device& operator=(const af_Device&) = delete;

    uint32_t id;
    af_Main_Data* main;
    af_Stats_Data* stats;
    af_Hybrid_Data* hybrid;
    af_Scene_Data* scene;
    af_PointLight_Data* pointlight;
    af_FDAF_Data* fdaf;
    af_AISEG_Data* aiseg;
    af_ZoomEffect_Data* zoom_effect;
    af_Table_Data* table;
    af_SyncAF_Data* sync;
    af_LTC_Data* ltc;
    af_ZoomTrack_Data* zoom_track;
    af_MF_Data* mf;
};
