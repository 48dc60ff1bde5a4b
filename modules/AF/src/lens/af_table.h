// The Table module: the focus table: lens positions by distance, with OTP and posture compensation.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Table_Tuning {
    const af_calitable_View* calitable;
    const af_hbtable_View* hbtable;
    const af_opticalzoom_View* opticalzoom;
};

// The working buffer (1,448 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_Table_Data {
    uint8_t reserved_0[1448];
};
static_assert(sizeof(af_Table_Data) == 1448, "af_Table_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_Table_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_Table_FrameOut {
    int32_t valid;  // 1: the table is built
    int32_t inf_pos;  // infinity position, DAC
    int32_t macro_pos;  // macro position, DAC
};

int32_t AF_Create_Table(uint32_t device);
int32_t AF_Delete_Table(uint32_t device);
af_Table_Data* AF_GetBuf_Table(uint32_t device);
int32_t AF_GetState_Table(uint32_t device);

// One frame of the module.
void Table_RunFrame(af_Table_Data* data, const af_Table_FrameIn* in, af_Table_FrameOut* out);

// The published AF table: the focus positions a search walks, with offset, posture and
// temperature compensation applied.
inline constexpr int32_t kAfTableShowMax = 30;
struct af_Table_Show {
    int32_t count;  // entries in use, 0 .. 30
    int32_t pos[kAfTableShowMax];
};
void Table_GetShowTable(const af_Table_Data* data, af_Table_Show* out);

// The first and last position of the active table: kind 1 the hybrid table, else the AF table.
// A null out-pointer is skipped.
void Table_GetTableBoundary(const af_Table_Data* data, int32_t* first, int32_t* last, int32_t kind);

// Infinity and macro positions of the focus table (at the current zoom with optical zoom).
int32_t Table_GetInfPos(const af_Table_Data* data);
int32_t Table_GetMacroPos(const af_Table_Data* data);
// The focus position that, at `target_zoom`, focuses where `focus` does at `zoom`.
int32_t Table_ConvertPosByZoom(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t target_zoom);

// The posture compensation as the table last computed it.
struct af_Table_Posture {
    int32_t post_comp;  // the current compensation, DAC
    int32_t last_comp;  // the compensation the lens was last moved by
    int32_t scale;      // the posture scale the idle threshold is a percentage of
};
void Table_GetPosture(const af_Table_Data* data, af_Table_Posture* out);
// Records the compensation the lens has now been moved by.
void Table_SetLastPostComp(af_Table_Data* data, int32_t last_comp);
// The table's posture offset, DAC, into `out`; false while no table is built.
bool Table_GetPostureOffset(const af_Table_Data* data, int32_t* out);
// Publishes the AF table with the temperature error `temp_error` applied when `temp_switch` is 1;
// bit 0 of `show_flags` (the AFShowInfoMode slot) prints it.
void AFShowItem_AFTable(af_Table_Data* data, int32_t temp_error, int32_t temp_switch, int32_t show_flags);

// ---- What the AF core's per-frame steps read of the module and hand it.

// The common tuning's infinity reference and posture-compensation setting.
void Table_SetCommonWords(af_Table_Data* data, int32_t inf_pos, int32_t posture_comp);
// The active table's index words: m_i4InfIdxOfst, m_i4TableNormNum, m_i4McIdxOfst.
struct af_Table_IndexWords {
    int32_t inf_idx_ofst;
    int32_t norm_num;
    int32_t mc_idx_ofst;
};
void Table_GetIndexWords(const af_Table_Data* data, af_Table_IndexWords* out);

// ---- initialisation and tuning ----

// AF_INIT_V2: the table from the init record and the tuning (setAFParam included).
void Table_Init(af_Table_Data* data, const af_InitInput* in, const af_Table_Tuning* tuning);
// A reloaded tuning.
void setAFParam(af_Table_Data* data, const af_Table_Tuning* tuning);
// The largest lens DAC of the device.
void Table_SetMaxDac(af_Table_Data* data, int32_t max_dac);
// The optical-zoom OTP entries of the init record (`count` entries of four values).
void ozoom_loadOTP(af_Table_Data* data, const int16_t (*otp)[4], int32_t count);
// Fits the tables to the infinity and macro positions, which it may rewrite; the first and last
// table position go to `first` and `last`.
void updateAFtableBoundary(af_Table_Data* data, int32_t* inf, int32_t* macro, int32_t* first, int32_t* last);
// Adds the posture offset of the four posture inputs (gravity x, y, z, g; none when g is 0) to
// *pos and keeps it as the initial compensation.
void Table_ApplyPostCompOffset(af_Table_Data* data, int32_t* pos, const int32_t posture[4]);
