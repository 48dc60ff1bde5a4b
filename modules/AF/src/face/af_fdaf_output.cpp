// What the face AF module hands out: the window each output slot takes, the AF windows of the
// statistics set-up, the PD face windows of a PD block request with their stable picks, and the
// face words the core reads.
#include <string.h>

#include "af_fdaf_parts.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kFace = 5;
// The three four-entry tables for PD slots (types, choices, and `enable` in FDAF_OutputPdWin)
// share one index, so reordering one means reordering the others.
constexpr int32_t kPdTypes[kFdafPdSlots] = {3, 9, 10, 12};
constexpr int32_t kPdChoices[kFdafPdSlots] = {6, 7, 8, 9};
constexpr int32_t kPdIdBase = 100;

// The flag alone is not enough: FDAF_CheckInput can leave `valid` at 1 with a count of 0 for a
// frame without a usable face.
bool has_face(const af_FdInputBlock& f) { return f.valid != 0 && f.count != 0; }

// The window of choice type `type`, window 5 when that one is not valid.
int32_t usable_window(const af_FDAF_Data* d, int32_t type) {
    const int32_t w = FDAF_WinSelect(d, type);
    // The bounds test has to come before the array access. Window 5 is the last resort and is
    // returned without testing its own valid flag.
    return w >= 0 && w < kFdafWindows && d->windows[w].valid ? w : kFace;
}

// Copies the window by value, so later changes to `windows` do not reach the slot. The fallback to
// window 5 is not tested for validity; instead its flag is copied along, and a slot filled from an
// unbuilt window 5 comes out with `valid` 0. `select` records the window really taken, not the one
// asked for.
void fill_af_slot(af_FDAF_Data* d, int32_t slot, int32_t window) {
    const int32_t w = window >= 0 && window < kFdafWindows && d->windows[window].valid ? window : kFace;
    af_FDAF_AfSlot& s = d->af_slots[slot];
    s.rect = d->windows[w].rect;
    s.valid = d->windows[w].valid;
    s.select = w;
}

// Ring index of the entry `back` steps before the newest. The remainder can be negative in C++,
// hence the added ring size: with newest 1 and back 2, -1 becomes the last entry of the ring.
int32_t at(const af_FDAF_RectHistory* h, int32_t back) {
    return ((h->newest - back) % kFdafRing + kFdafRing) % kFdafRing;
}

}  // namespace

// Maps a choice type to a window index from the tuning and the current judgement, so
// FDAF_Judgement must have run for this face. The answer may name a window that is not valid;
// fill_af_slot and usable_window then replace it with window 5.
int32_t FDAF_WinSelect(const af_FDAF_Data* d, int32_t type) {
    const af_FDAF_Param& p = d->param;
    const af_FDAF_Judge& j = d->judge;
    if (type < 0 || type > 9) return kFace;
    if (p.dev_mode == 1 || p.dev_mode == 2) {
        // In these two modes the judgement plays no part: types 1 to 4 and 6 all take window 7,
        // and type 9 takes window 8. The range test above keeps `type` inside the ten entries.
        static const int32_t kDev[10] = {0, 7, 7, 7, 7, 5, 7, 9, 10, 8};
        return kDev[type];
    }
    if (p.dev_mode != 0) return kFace;
    switch (type) {
        case 6:
            // Tested first, so a side face wins over a small one. Extreme ISO or fdFlags bit 0
            // turns this branch off, and the face is then treated by size and cv.
            if (j.is_side_face_ratio > 0 && !j.is_extre_high_iso && (p.fd_flags & 1) == 0) return 1;
            if (j.is_small_face) return 7;
            return d->selected.cv < p.lm_cv_thr ? 5 : 6;
        case 7: return 5;
        case 8: return 1;
        case 9:
            if (!j.is_big_face) return 8;
            // A cv equal to the threshold already takes window 6: with the default of 25, 25 gives
            // 6 and 24 gives 5.
            return d->selected.cv >= p.stable_cv_thr ? 6 : 5;
        default: return type;
    }
}

// The slot number doubles as the choice type. FDAF_OutputAfWin starts at slot 1, so slot 0 has to
// be filled through here. A slot out of range returns 0 and leaves both the slots and
// `af_requested` as they were.
int32_t FDAF_GetAfWin(af_FDAF_Data* data, int32_t slot) {
    if (!data) return fdaf_no_buffer();
    if (slot < 0 || slot >= kFdafAfSlots) return 0;
    fill_af_slot(data, slot, FDAF_WinSelect(data, slot));
    data->af_requested = 1;
    return 0;
}

// Refreshes the slots only while a face is selected; without one they keep the last face's
// windows, which are still logged.
int32_t FDAF_OutputAfWin(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    if (has_face(data->selected)) {
        const int32_t dev = data->param.dev_mode;
        fill_af_slot(data, 1, dev == 0 ? 1 : (dev == 1 || dev == 2 ? 7 : kFace));
        for (int32_t slot = 2; slot < kFdafAfSlots; ++slot) {
            if (dev == 0) {
                fill_af_slot(data, slot, FDAF_WinSelect(data, slot));
            } else {
                // Outside mode 0 only slot 1 is handed out. Clearing the flag is enough, but the
                // old rectangle stays, so readers must test `valid`.
                data->af_slots[slot].valid = 0;
            }
        }
        data->out_direction = data->judge.direction;
        data->out_lm_valid = data->judge.is_lm_valid;
        data->out_extendable = data->judge.is_face_extendable;
    }
    if (g_af_log.level > 0) {
        af_log_print("[FDAF][Output]AfWin:");
        for (int32_t i = 0; i < kFdafAfSlots; ++i) {
            const af_FDAF_AfSlot& s = data->af_slots[i];
            if (s.valid) af_log_print("[%d](%d,%d,%d,%d)select:%d ", i, s.rect.x, s.rect.y, s.rect.w, s.rect.h, s.select);
        }
        af_log_print("\n");
    }
    return 0;
}

// Looks for the newest of the last three rectangles that overlapped at least three earlier ones
// when it was pushed. If the newest has 1 match and the one before it has 3, the older is
// returned, so a single jump does not move the window. When none qualifies, the newest is used.
af_FDAF_Rect5 FDAF_PickStableRect(const af_FDAF_RectHistory* h) {
    const int32_t n = af_ClampI32(h->count, 0, kFdafRing);
    const int32_t newest = at(h, 0);
    if (h->match[newest] > 2 || n <= 1) return h->rects[newest];
    // No count test is needed here, as the line above has already returned for fewer than two
    // entries.
    if (h->match[at(h, 1)] > 2) return h->rects[at(h, 1)];
    if (n >= 3 && h->match[at(h, 2)] >= 3) return h->rects[at(h, 2)];
    return h->rects[newest];
}

int32_t FDAF_AppendPdEntry(int32_t capacity, af_PdWindow* entries, int32_t* count, int32_t* words, int32_t* ids,
                           int32_t type, const af_FDAF_Rect5& rect) {
    if (capacity < 1 || !entries || !count || !words || !ids) return -1;
    // Keeps the write inside the lists whatever count the caller brings: with capacity 4, a count
    // of 9 is taken as 3 and -2 as 0.
    const int32_t n = af_ClampI32(*count, 0, capacity - 1);
    entries[n] = {type, rect.x, rect.y, rect.w, rect.h, rect.word};
    words[n] = 0;
    // The id follows from the position alone, starting at 100, so an overwritten last entry keeps
    // its id.
    ids[n] = n + kPdIdBase;
    *count = n + 1 < capacity - 1 ? n + 1 : capacity - 1;
    return n;
}

// Works in two passes: the PD slots are refreshed while a face is selected, then the valid slots
// are appended to the request. Without a face the first pass is skipped and the slots go out as
// last filled.
int32_t FDAF_OutputPdWin(af_FDAF_Data* data, af_PdBlockAnswer* out) {
    if (!data) return fdaf_no_buffer();
    const af_FDAF_Param& p = data->param;
    if (has_face(data->selected)) {
        data->face_out = data->windows[kFace].rect;
        data->face_out_select = kFace;
        const int32_t enable[kFdafPdSlots] = {1, p.pd5_enable, p.pd6_enable, p.pd8_enable};
        for (int32_t i = 0; i < kFdafPdSlots; ++i) {
            af_FDAF_PdSlot& s = data->pd_slots[i];
            s.type = kPdTypes[i];
            s.choice = kPdChoices[i];
            // A disabled slot also skips the history push, so its history does not advance while
            // it is off.
            if (enable[i] == 0) {
                s.valid = 0;
                continue;
            }
            const int32_t w = usable_window(data, s.choice);
            data->choice_select[s.choice] = w;
            s.rect = data->windows[w].rect;
            s.valid = 1;
            // The push must precede the pick, which reads the newest entry. It also stores the
            // window as built, before the stable pick replaces `s.rect`, so picks never feed back
            // into the history.
            FDAF_IsFdStable(&s.history, &s.rect, p.stable_overlap_pct);
            if (data->judge.is_fd_stable) {
                // A picked rectangle may come from an earlier frame and lie outside the present
                // window 0, so it is clamped again; before window 0 is valid the whole image is
                // the bound.
                const af_FDAF_Rect5& bound = data->windows[0].valid ? data->windows[0].rect : data->frame.image;
                s.rect = FDAF_ClampRect(FDAF_PickStableRect(&s.history), bound);
            }
        }
    }
    if (!out) return 0;
    // A count beyond the list is taken as its last entry.
    int32_t n = out->count > static_cast<uint32_t>(AF_PD_WINDOW_MAX) ? AF_PD_WINDOW_MAX : static_cast<int32_t>(out->count);
    if (g_af_log.level > 0) af_log_print("[FDAF][Output]PdWin:");
    for (int32_t i = 0; i < kFdafPdSlots; ++i) {
        const af_FDAF_PdSlot& s = data->pd_slots[i];
        if (!s.valid) continue;
        // Entries go behind those already in the request, and `n` moves on with each call; it is
        // written back to `out->count` once after the loop.
        const int32_t k = FDAF_AppendPdEntry(AF_PD_WINDOW_MAX, out->windows, &n, out->md_flags, out->serials, s.type, s.rect);
        AF_LOG("Type%d[%d](%d,%d,%d,%d)select:%d(%d,%d,%d) ", s.type, i, s.rect.x, s.rect.y, s.rect.w, s.rect.h,
               data->choice_select[s.choice], k, out->serials[k], out->md_flags[k]);
    }
    if (g_af_log.level > 0) af_log_print("\n");
    out->count = static_cast<uint32_t>(n);
    return 0;
}

void FDAF_GetStatWindows(const af_FDAF_Data* data, af_FDAF_StatWindows* out) {
    *out = af_FDAF_StatWindows{};
    if (!data) return;
    const af_FDAF_AfSlot* s = data->af_slots;
    out->valid = s[0].valid;
    out->count = has_face(data->usable) ? data->usable.count : 0;
    const af_FDAF_Rect5& hw = s[0].rect;
    const int32_t ref[5] = {hw.x, hw.y, hw.w, hw.h, hw.word};
    // Copied even when slot 0 is not valid, so the reader has to look at `out->valid` first.
    memcpy(out->stat_win, ref, sizeof ref);
    for (int32_t i = 0; i < kFdafAfSlots; ++i) out->slot_valid[i] = s[i].valid;
    for (int32_t i = 1; i < kFdafAfSlots; ++i) {
        if (!s[i].valid) continue;
        const af_FDAF_Rect5& r = s[i].rect;
        const int32_t w[5] = {r.x, r.y, r.w, r.h, r.word};
        // Slot 0 has its own place in `stat_win`, which is why slot 1 lands in `win[0]`.
        memcpy(out->win[i - 1], w, sizeof w);
    }
}

// Writes all four rows in any case: zeros without a buffer, and for a slot that is not valid its
// remaining rectangle behind a 0 flag.
void FDAF_GetOutputWindows(const af_FDAF_Data* data, int32_t out[4][5]) {
    for (int32_t i = 0; i < kFdafPdSlots; ++i) {
        const af_FDAF_PdSlot* s = data ? &data->pd_slots[i] : nullptr;
        const int32_t w[5] = {s ? s->valid : 0, s ? s->rect.x : 0, s ? s->rect.y : 0, s ? s->rect.w : 0,
                              s ? s->rect.h : 0};
        memcpy(out[i], w, sizeof w);
    }
}

void FDAF_GetHandleOutput(const af_FDAF_Data* data, int32_t* count, af_Rect* rect, int32_t* word) {
    *count = 0;
    *rect = af_Rect{};
    *word = 0;
    if (!data || !has_face(data->usable)) return;
    const af_FdInputBlock& f = data->usable;
    *count = f.count;
    *rect = af_Rect{f.rect[0], f.rect[1], f.rect[2], f.rect[3]};
    *word = f.words_28[0];
}

void FDAF_GetMapQuery(const af_FDAF_Data* data, af_FDAF_MapQuery* out) {
    *out = af_FDAF_MapQuery{};
    if (!data) return;
    const af_FdInputBlock& f = data->usable;
    out->faces = has_face(f) ? 1 : 0;
    out->prob_thr = data->param.prob_thr;
    // The map is laid over window 0, which reaches below the face to the body; before window 0
    // is built, over the face itself.
    const af_FDAF_Window& hw = data->windows[0];
    // With neither window 0 nor a usable face this gives an empty rectangle, since FDAF_CheckInput
    // clears the face block.
    out->window = hw.valid ? af_Rect{hw.rect.x, hw.rect.y, hw.rect.w, hw.rect.h}
                           : af_Rect{f.rect[0], f.rect[1], f.rect[2], f.rect[3]};
}

void FDAF_GetFaceMap(const af_FDAF_Data* data, af_FDAF_FaceMap* out) { *out = data ? data->face_map : af_FDAF_FaceMap{}; }

// Stores a copy. With either pointer null the map already held stays in force.
void FDAF_SetFaceMap(af_FDAF_Data* data, const af_FDAF_FaceMap* map) {
    if (data && map) data->face_map = *map;
}

int32_t FDAF_ClearHybridSelect(af_FDAF_Data* data) {
    if (!data) return fdaf_no_buffer();
    data->fv.hybrid_select = 0;
    if (data->param.dev_mode == 2) {
        AF_LOG("[FDAF][HYBRID]gHistDiffH:%d gHistDiffV:%d selectEnable:%d\n", data->fv.hist_diff[0], data->fv.hist_diff[1],
               0);
    }
    return 0;
}
