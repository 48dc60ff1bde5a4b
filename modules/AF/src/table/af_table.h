// The Table module: the focus table: lens positions by distance, with OTP and posture compensation,
// and the optical-zoom tables that move infinity and macro with the zoom lens.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and the per-frame records it takes. It knows no other module's state: the
// core hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_frame_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Table_Tuning {
    const af_calitable_View* calitable;
    const af_hbtable_View* hbtable;
    const af_opticalzoom_View* opticalzoom;
};

// Entries of the AF, hybrid and optical-zoom tables.
inline constexpr int32_t kAfTableMax = 30;

// One lens-position table as the tuning writes it: the calibration's first 140 bytes and the whole
// hybrid block.
struct af_Table_Record {
    int32_t Offset;      // absolute position of entry 0
    int32_t NormNum;     // length
    int32_t MacroNum;
    int32_t InfIdxOfst;  // entries below the infinity entry
    int32_t McIdxOfst;   // entries above the macro entry
    int32_t Pos[kAfTableMax];  // relative to Offset
};
static_assert(sizeof(af_Table_Record) == 140, "af_Table_Record size");

// The working buffer (1,448 bytes, allocated zeroed at af_Init). Positions are lens DAC codes.
struct af_Table_Data {
    int32_t m_i4Dev;                      // camera id, printed in the log heads
    af_calitable_View cali;               // copy of the device's calibration block
    af_hbtable_View hb;                   // copy of the device's hybrid table block
    union {                               // the optical-zoom block of the tuning cache (not a copy)
        const af_opticalzoom_View* ozoom;
        uint64_t ozoom_word;              // keeps the layout whatever the pointer size
    };
    int32_t m_i4ShowNum;                  // published AF table: length
    int32_t m_i4ShowPos[kAfTableMax];     // published AF table: offset, posture and temperature applied
    int32_t m_i4MaxDac;                   // largest actuator DAC; 14 or less reads as 1023
    int32_t m_i4TableOffset;              // working AF table: absolute position of entry 0
    int32_t m_i4TableNormNum;             // working AF table length 1..30
    int32_t m_i4TableMacroNum;
    int32_t m_i4InfIdxOfst;
    int32_t m_i4McIdxOfst;
    int32_t m_i4TablePos[kAfTableMax];    // relative to m_i4TableOffset; past the length: the last entry
    int32_t m_i4HBTablePos[kAfTableMax];  // relative to m_i4HBTableOffset
    int32_t m_i4HBTableOffset;
    int32_t m_i4HBTableNormNum;
    int32_t m_i4AutoTable;                // 1: generated from OTP; 0: a tuned table, only re-fitted
    int32_t m_i4HBAutoTable;
    int32_t m_i4RealInf;                  // real infinity of a generated AF table
    int32_t m_i4InitInf;                  // infinity reference (common tuning); also the mode-5 preset
    int32_t m_i4Inf;                      // infinity and macro of the last boundary update
    int32_t m_i4Mac;
    int32_t m_i4InfD;                     // posture OTP: lens facing down, then up; 65535 until stored
    int32_t m_i4MacD;
    int32_t m_i4InfU;
    int32_t m_i4MacU;
    int32_t m_i4PostureOtp;               // 1 once setOTPInfo stored posture OTP
    int32_t m_i4PostureSetting;           // 0 off; sign the direction; |value| = up x 1000 + down
    int32_t m_i4PostComp;                 // posture offset of the current frame
    int32_t m_i4InitPostComp;             // posture offset applied at initialisation
    int32_t m_i4PostCompMax;              // largest offset of the last posture computation
    int32_t m_i4TableMin;                 // first and last AF table position, offsets applied
    int32_t m_i4TableMax;
    int32_t m_i4HBTableMin;
    int32_t m_i4HBTableMax;
    int32_t m_i4LensMax;                  // lens limits every generated table is clamped to
    int32_t m_i4LensMin;
    int32_t m_i4OzIdx[kAfTableMax];       // optical zoom per zoom position: zoom-factor index 0..100
    int32_t m_i4OzFl[kAfTableMax];        // focal length
    int32_t m_i4OzZDac[kAfTableMax];      // zoom-motor DAC
    int32_t m_i4OzInf[kAfTableMax];       // infinity focus DAC
    int32_t m_i4OzMac[kAfTableMax];       // macro focus DAC
    int32_t m_i4OzMin;                    // optical-zoom focus limits of the frame
    int32_t m_i4OzMax;
    int32_t m_i4OriInfIdxOfst;            // tuned index offsets: optical-zoom margins, tenths of the span
    int32_t m_i4OriMcIdxOfst;
    int32_t m_i4ZoomPos;                  // the frame's zoom DAC, lower and upper focus bound
    int32_t m_i4ZoomFocusMin;
    int32_t m_i4ZoomFocusMax;
    int32_t m_i4LastPostComp;             // posture offset the lens was last moved by (idle step)
};
static_assert(sizeof(af_Table_Data) <= 1448, "af_Table_Data fits its slot");
static_assert(sizeof(void*) != 8 || sizeof(af_Table_Data) == 1448, "af_Table_Data size");
static_assert(offsetof(af_Table_Data, m_i4ShowNum) == 336, "af_Table_Data published table");
static_assert(offsetof(af_Table_Data, m_i4OzIdx) == 816, "af_Table_Data optical-zoom tables");

int32_t AF_Create_Table(uint32_t device);
int32_t AF_Delete_Table(uint32_t device);
af_Table_Data* AF_GetBuf_Table(uint32_t device);
int32_t AF_GetState_Table(uint32_t device);

// ---- initialisation and tuning ----

// AF_INIT_V2: the table from the init record and the tuning (setAFParam included).
void Table_Init(af_Table_Data* data, const af_InitInput* in, const af_Table_Tuning* tuning);
// A reloaded tuning: both tables and the optical-zoom tables anew (a loaded zoom OTP is dropped).
void setAFParam(af_Table_Data* data, const af_Table_Tuning* tuning);
// The largest lens DAC of the device.
void Table_SetMaxDac(af_Table_Data* data, int32_t max_dac);
// Fits the tables to the infinity and macro positions (clamped to 0 or more, and written back); the
// first and last AF table position go to `first` and `last`.
void updateAFtableBoundary(af_Table_Data* data, int32_t* inf, int32_t* macro, int32_t* first, int32_t* last);
// Re-fits the tuned table `t` so that its infinity entry lands on `inf` and its macro entry on `mac`.
void calAFtable(af_Table_Data* data, int32_t inf, int32_t mac, af_Table_Record* t);
// Generates the AF and the hybrid table from OTP (0: none) and the calibration's settings.
void calAFtable2(af_Table_Data* data, int32_t inf, int32_t mac);
void calHBAFtable2(af_Table_Data* data, int32_t inf, int32_t mac);
// Posture OTP: inf, mac, infD, macD, infU, macU; stored for version 1 only.
void setOTPInfo(af_Table_Data* data, const int32_t values[6], int32_t version);

// ---- posture ----

// The posture offset, DAC, of gravity x, y, z with g the gravity's scale.
int32_t getPostCompOffset(af_Table_Data* data, int32_t x, int32_t y, int32_t z, int32_t g);
// The lens's angle to the horizontal plane, degrees (0 or negative).
int32_t getPostCompAngle(const af_Table_Data* data, int32_t x, int32_t y, int32_t z, int32_t g);
// Adds the posture offset of the four posture inputs (gravity x, y, z, g; none when g is 0) to
// *pos and keeps it as the initial compensation.
void Table_ApplyPostCompOffset(af_Table_Data* data, int32_t* pos, const int32_t posture[4]);
// The frame's posture offset as Table_SetZoomInfo computes it, without keeping it (0 for no input).
int32_t Table_CalcPostComp(af_Table_Data* data, const af_HandleInput* in);
// The table's posture offset, DAC, into `out`.
bool Table_GetPostureOffset(const af_Table_Data* data, int32_t* out);

// The posture compensation as the table last computed it.
struct af_Table_Posture {
    int32_t post_comp;  // the current compensation, DAC
    int32_t last_comp;  // the compensation the lens was last moved by
    int32_t scale;      // the posture scale the idle threshold is a percentage of
};
void Table_GetPosture(const af_Table_Data* data, af_Table_Posture* out);
// Records the compensation the lens has now been moved by.
void Table_SetLastPostComp(af_Table_Data* data, int32_t last_comp);

// ---- every frame ----

// The frame's zoom position and focus bounds, the posture offset and the limits it moves.
void Table_SetZoomInfo(af_Table_Data* data, const af_HandleInput* in);
// The AF, hybrid and optical-zoom limits with the posture offset `post_comp`.
void Table_UpdateLimits(af_Table_Data* data, int32_t post_comp);
// The common tuning's infinity reference and posture-compensation setting.
void Table_SetCommonWords(af_Table_Data* data, int32_t inf_pos, int32_t posture_comp);

// The published AF table: the focus positions a search walks, with offset, posture and
// temperature compensation applied.
inline constexpr int32_t kAfTableShowMax = kAfTableMax;
struct af_Table_Show {
    int32_t count;  // entries in use, 0 .. 30
    int32_t pos[kAfTableShowMax];
};
void Table_GetShowTable(const af_Table_Data* data, af_Table_Show* out);
// Publishes the AF table with the temperature error `temp_error` applied when `temp_switch` is 1;
// bit 0 of `show_flags` (the AFShowInfoMode slot) prints it.
void AFShowItem_AFTable(af_Table_Data* data, int32_t temp_error, int32_t temp_switch, int32_t show_flags);

// Table entry `index` with the temperature error, posture offset and FAIL_POS; 0 for an index
// outside 0..29.
int32_t AFTblEntry(const af_Table_Data* data, int32_t index, int32_t temp_error);
// The hyperfocal position with the temperature error, posture offset and FAIL_POS.
int32_t HyperFocusFactor(const af_Table_Data* data, int32_t temp_error);

// The first and last position of the active table: kind 1 the hybrid table, else the AF table;
// the optical-zoom limits with optical zoom. A null out-pointer is skipped.
void Table_GetTableBoundary(const af_Table_Data* data, int32_t* first, int32_t* last, int32_t kind);
// Infinity and macro positions of the focus table (at the current zoom with optical zoom).
int32_t Table_GetInfPos(const af_Table_Data* data);
int32_t Table_GetMacroPos(const af_Table_Data* data);
// The infinity reference m_i4InitInf: the common tuning's, else the first OTP infinity; AF mode 5
// focuses there.
int32_t Table_GetInitInf(const af_Table_Data* data);
// Macro minus infinity (the optical-zoom limits' span with optical zoom).
int32_t Table_GetSearchRange(const af_Table_Data* data);
// The search limits of the frame. A null out-pointer is skipped.
void Table_GetLimits(const af_Table_Data* data, int32_t* min, int32_t* max);
// The active table's index words: m_i4InfIdxOfst, m_i4TableNormNum, m_i4McIdxOfst.
struct af_Table_IndexWords {
    int32_t inf_idx_ofst;
    int32_t norm_num;
    int32_t mc_idx_ofst;
};
void Table_GetIndexWords(const af_Table_Data* data, af_Table_IndexWords* out);

// ---- the frame interface ----

// What the focus table answers before the frame's zoom and posture update: the positions as the
// last frame left them, which the lens temperature and the synchronised cameras read before the
// table takes the new frame, and the zoom DAC the frame's zoom factor asks for.
struct af_Table_FrameStart {
    int32_t inf_pos;          // infinity and macro positions (at the last zoom with optical zoom)
    int32_t macro_pos;
    int32_t posture_offset;   // the last frame's posture offset, DAC
    int32_t zoom_factor_dac;  // zoom DAC of the frame's zoom factor; 0 without optical zoom or when not asked
};
// `zoom_factor` null: the frame does not ask for the zoom DAC (a manual zoom position stands).
void Table_GetFrameStart(const af_Table_Data* data, const int32_t* zoom_factor, af_Table_FrameStart* out);

// The frame handed to the table: the host's zoom position, focus limits and gravity, and the lens
// temperature error the hyperfocal position is moved by.
struct af_Table_FrameIn {
    const af_HandleInput* handle;
    int32_t temp_error;
};
// Everything the frame's later steps and the state that runs read of the table, taken once the
// table has the frame's zoom and posture.
struct af_Table_FrameWords {
    int32_t inf_pos;             // infinity and macro positions (at the frame's zoom with optical zoom)
    int32_t macro_pos;
    af_Table_Posture posture;    // posture.post_comp is the frame's posture offset
    int32_t boundary[2];         // first and last position of the AF table (the optical-zoom limits with optical zoom)
    int32_t hb_boundary[2];      // the same of the hybrid table
    int32_t limits[2];           // the search limits
    int32_t zoom_range[2];       // the zoom group's position range; 0, 0 without optical zoom
    int32_t search_range;        // macro minus infinity
    int32_t hyperfocal_pos;      // with the temperature error; only the frame's run answers it (0 otherwise)
    af_Table_IndexWords index_words;
    af_Table_Show show;          // the published AF table
};
static_assert(sizeof(af_Table_FrameWords) == 196, "af_Table_FrameWords size");
// The frame's run: zoom position, focus bounds, posture offset and the limits they move, then the
// hyperfocal position and the words above.
void Table_RunFrame(af_Table_Data* data, const af_Table_FrameIn* in, af_Table_FrameWords* out);
// The words above as the table stands, outside the frame's run (no hyperfocal position): after a
// step that changed the table, and where the core needs them without a frame.
void Table_GetFrameWords(const af_Table_Data* data, af_Table_FrameWords* out);

// ---- optical zoom ----

// The columns of the optical-zoom tables (getter selectors).
enum af_OzSel : int32_t {
    OZ_FACTOR = 0,  // zoom-factor index
    OZ_ZDAC = 1,    // zoom DAC
    OZ_FL = 2,      // focal length
    OZ_INF = 3,     // infinity DAC
    OZ_MAC = 4,     // macro DAC
    OZ_RATIO = 5,   // zoom ratio x 1000: focal length relative to entry 0
    OZ_ENUM_END = 6,
};
// 1 while the optical-zoom block's enable word is 1.
bool Table_OzoomEnabled(const af_Table_Data* data);
// Column `sel` at zoom DAC `zoom_dac` (ozoomZpGetData) or at zoom-factor index `index`
// (ozoomZfGetData), interpolated between table positions.
int32_t ozoomZpGetData(const af_Table_Data* data, int32_t zoom_dac, int32_t sel);
int32_t ozoomZfGetData(const af_Table_Data* data, int32_t index, int32_t sel);
// The zoom ratio at `zoom_dac` (1.0 at the wide end).
float Table_GetZoomFactor(const af_Table_Data* data, int32_t zoom_dac);
// The focus position that, at `target_zoom`, focuses where `focus` does at `zoom`. The twin works
// whether or not optical zoom is on.
int32_t Table_ConvertPosByZoom(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t target_zoom);
int32_t Table_ConvertPosByZoomAlways(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t target_zoom);
// Infinity, macro and their span at `zoom_dac`. A null out-pointer is skipped.
void Table_GetZoomInfMac(const af_Table_Data* data, int32_t zoom_dac, int32_t* inf, int32_t* mac, int32_t* span);
// The zoom group's position range (0, 0 without optical zoom). A null out-pointer is skipped.
void Table_GetZoomRange(const af_Table_Data* data, int32_t* min, int32_t* max);
// The zoom DAC at which `focus` (at `zoom`) converts closest to `wanted`.
int32_t ozoomAfDacGetZpDac(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t wanted);
// AF_INIT_V2: re-shapes the focal, infinity and macro columns through the init record's OTP.
void ozoom_loadOTP(af_Table_Data* data, const af_InitInput* in);
