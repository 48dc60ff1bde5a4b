// The face AF module's inner steps: the judgement helpers, the window geometry and the output
// choice. The module's files share them; tests reach them here.
#pragma once

#include <stdint.h>

#include "af_fdaf.h"

// A missing buffer: logged, and the operation gives this.
inline constexpr int32_t kFdafNoBuffer = 7;
int32_t fdaf_no_buffer();

// ---- The set-up's inner steps and the answers the frame record is made of.

// The face tuning's statistics-filter option for a face ROI (0 .. 2).
int32_t FDAF_GetFaceOption0(const af_FDAF_Data* data);
// 1 when this frame's face input is valid (`fdValid`), else 0.
int32_t FDAF_IsInputValid(const af_FDAF_Data* data);
// The face tuning's `faceOption1` (0..2): 0 keeps a face ROI on the contrast search.
int32_t FDAF_GetFaceOption1(const af_FDAF_Data* data);
// 1 with the face's fail position (its size-based lens hint) in *pos when the face tuning lets
// the contrast search fall back to it (fdFlags bit 1), else 0.
int32_t FDAF_GetFailPos(const af_FDAF_Data* data, int32_t* pos);
// The face words of the scene input and faceOption1 (see af_FDAF_FrameOut::scene_face).
void FDAF_GetSceneWords(const af_FDAF_Data* data, int32_t face[32], int32_t* face_option1);
// The face-FV words as they stand.
void FDAF_GetFvWords(const af_FDAF_Data* data, af_FDAF_FvWords* out);
// The module's published face record: the usable face (an af_FdInputBlock).
const void* FDAF_GetFaceRecords(const af_FDAF_Data* data);
int32_t FDAF_SetInput(af_FDAF_Data* data, const af_FDAF_Input* in);
int32_t FDAF_CheckInput(af_FDAF_Data* data);
// With a selected face it also runs FDAF_CalFacePos and FDAF_Judgement.
int32_t FDAF_SelectFace(af_FDAF_Data* data);
// The AF windows 0..6 of the selected face; without one they keep their contents.
int32_t FDAF_CalWin(af_FDAF_Data* data);
// The AF window of output slot `slot`; marks the face output requested.
int32_t FDAF_GetAfWin(af_FDAF_Data* data, int32_t slot);
// AF output slots 1..4.
int32_t FDAF_OutputAfWin(af_FDAF_Data* data);
// The statistics windows, and the output windows as logged (pd3, pd5, pd6, pd8: valid, x, y, w, h).
void FDAF_GetStatWindows(const af_FDAF_Data* data, af_FDAF_StatWindows* out);
void FDAF_GetOutputWindows(const af_FDAF_Data* data, int32_t out[4][5]);
// The frame's face words of af_HandleOutput: face count, rectangle, module word.
void FDAF_GetHandleOutput(const af_FDAF_Data* data, int32_t* count, af_Rect* rect, int32_t* word);
// The face map's query, and the map as stored.
void FDAF_GetMapQuery(const af_FDAF_Data* data, af_FDAF_MapQuery* out);
void FDAF_GetFaceMap(const af_FDAF_Data* data, af_FDAF_FaceMap* out);
// The two ratios (percent) the face statistics window is scaled by; 0: not set.
void FDAF_GetStatRatios(const af_FDAF_Data* data, int32_t* ratio_a, int32_t* ratio_b);

// FDAF_TriState: 2 -> +1, 1 -> -1, anything else 0.
int32_t FDAF_TriState(int32_t v);

// The median of a ring's entries; 0 for an empty ring.
int32_t FDAF_Median(const af_FDAF_Ring* ring);
void FDAF_RingPush(af_FDAF_Ring* ring, int32_t value);

// Pushes `rect` into `history` with the number of earlier rectangles (newest first) it overlaps
// by at least `overlap_pct`; returns that number.
int32_t FDAF_IsFdStable(af_FDAF_RectHistory* history, const af_FDAF_Rect5* rect, int32_t overlap_pct);

// The lens-position hints and the judgement of the selected face.
void FDAF_CalFacePos(af_FDAF_Data* data);
void FDAF_Judgement(af_FDAF_Data* data);

// A window spec: width percent, horizontal shift, height percent, vertical shift; a shift is a
// per-mille of the reference's size kept as magnitude and sign (+1, 0, -1).
struct af_FDAF_WinSpec {
    int32_t width_pct, h_mag, h_sign;
    int32_t height_pct, v_mag, v_sign;
};
// The shift that centres an axis of `pct` percent on the reference's centre.
void FDAF_CentreAxis(int32_t pct, int32_t* mag, int32_t* sign);

// The window of `spec` on the reference R for a face turned by `direction` (0, -90, 90, -180).
af_FDAF_Rect5 FDAF_BuildWin(const af_FDAF_Rect5& r, const af_FDAF_WinSpec& spec, int32_t direction);
// `rect` clamped into `bound`: never smaller than 32 pixels a side.
af_FDAF_Rect5 FDAF_ClampRect(const af_FDAF_Rect5& rect, const af_FDAF_Rect5& bound);
// Window 0's clamp: 32 pixels from each edge of the tg_w x tg_h frame.
af_FDAF_Rect5 FDAF_MarginClamp(const af_FDAF_Rect5& rect, int32_t tg_w, int32_t tg_h);
// The box of the eye and mouth points the face's turn (rop) leaves visible, clamped into `face`.
af_FDAF_Rect5 FDAF_LandmarkBox(const af_FdInputBlock& f, const af_FDAF_Rect5& face);

// The window index that choice type `type` takes.
int32_t FDAF_WinSelect(const af_FDAF_Data* data, int32_t type);
// The stable pick of a PD slot's history.
af_FDAF_Rect5 FDAF_PickStableRect(const af_FDAF_RectHistory* history);
// Appends one PD block entry at index *count of a list of `capacity` entries (count taken within
// 0..capacity - 1 first); once the list is full each further entry overwrites the last one. Returns
// the index written, or -1 for a capacity below 1 (nothing written).
int32_t FDAF_AppendPdEntry(int32_t capacity, af_PdWindow* entries, int32_t* count, int32_t* words, int32_t* ids,
                           int32_t type, const af_FDAF_Rect5& rect);

// The uncalled hybrid-select clear with its devMode 2 histogram log.
int32_t FDAF_ClearHybridSelect(af_FDAF_Data* data);

// ---- Body fitting on the AI map's body cells (the face map over window 0).

// A rectangle of map cells, both ends inclusive.
struct af_FDAF_Cells {
    int32_t x0, y0, x1, y1;
};
inline bool operator==(const af_FDAF_Cells& a, const af_FDAF_Cells& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline bool operator!=(const af_FDAF_Cells& a, const af_FDAF_Cells& b) { return !(a == b); }

// The cells a rectangle covers on the map, each clamped to 0..the map's size.
af_FDAF_Cells FDAF_RectToMapCells(const af_FDAF_Data* data, const af_FDAF_Rect5& rect);
// `ref` with the edges whose cell differs between `old_cells` and `new_cells` moved to the new
// cells, then kept 32 pixels inside the frame.
af_FDAF_Rect5 FDAF_MapCellsToRect(const af_FDAF_Data* data, const af_FDAF_Rect5& ref, const af_FDAF_Cells& old_cells,
                                  const af_FDAF_Cells& new_cells);
// The window's far edge (the body side of a face turned by `direction`) cut back where the body
// thins out; `face` the face's cells.
af_FDAF_Cells CutScan(const af_FDAF_Data* data, const af_FDAF_Cells& face, const af_FDAF_Cells& win,
                      int32_t direction);
// The window's far edge moved on while the body goes on beyond it.
af_FDAF_Cells ExtendScan(const af_FDAF_Data* data, const af_FDAF_Cells& win, int32_t direction);
// The fitted window `fitted` of window `before`: its far edge moved by at most max_cut percent of
// the window's length towards the face and max_ext percent away; then kept inside the frame.
af_FDAF_Rect5 FDAF_LimitCutExt(const af_FDAF_Data* data, const af_FDAF_Rect5& before, const af_FDAF_Rect5& fitted,
                               int32_t direction, int32_t max_cut, int32_t max_ext);
// The body's cross span on the narrowest of the five lines beyond the face's cells, as cells of
// the line (first, last).
void FDAF_BodyLineSpan(const af_FDAF_Data* data, const af_FDAF_Cells& face, int32_t direction, int32_t* first,
                       int32_t* last);
// Fits window `win` of the face `face` to the body on the map; 0, or 7 without a buffer.
int32_t AIScene(af_FDAF_Data* data, const af_FDAF_Rect5& face, af_FDAF_Rect5* win, int32_t max_cut,
                int32_t max_ext);
// The largest cut and extension (percent) of a PD window of height percent `height_pct` shifted
// by sign x magnitude percent.
void FDAF_BodyLimits(int32_t height_pct, int32_t shift_sign, int32_t shift_mag, int32_t* max_cut, int32_t* max_ext);
