// The depth map's inner steps, shared by its files; tests reach them here. Each works on the
// context's copies of the input and the result block.
#pragma once

#include <stdint.h>

#include "af_depthmap.h"
#include "af_log.h"

// The context's own gate on top of the library's log level.
#define MD_LOG(ctx, ...)                     \
    do {                                     \
        if ((ctx)->log_gate >= 0) AF_LOG(__VA_ARGS__); \
    } while (0)
#define MD_LOGV(ctx, ...)                     \
    do {                                      \
        if ((ctx)->log_gate >= 0) AF_LOGV(__VA_ARGS__); \
    } while (0)

// The list's window count limited to its 36 entries.
int32_t md_list_count(const af_WinStatBuf* list);
// The slots the input names, limited to the 8 it holds.
int32_t md_slot_count(const af_md_Input& in);

// ---- depth-map AF ----

// Results from the list, then per slot the sky, the judgement and the result; 2 without data.
int32_t af_md_runMdaf(af_md_Context* ctx);
// The sky share (percent) of the marked sub-cells of `rect` on `map`, for kind `kind`.
int32_t af_md_skyRatio(af_md_Context* ctx, int32_t kind, const af_Rect& rect, const af_md_MapRecord* map);
// The kind's MD state after this frame's evidence (0 the whole window, 1 the foreground).
int32_t af_md_judgeKind(af_md_Context* ctx, int32_t kind, int32_t conf, int32_t valid, int32_t pos, bool centre,
                        int32_t sky_ratio);
// Writes window `md`'s result for slot `slot` in `state` and keeps it as the window's history.
void af_md_applyResult(af_md_Context* ctx, int32_t slot, int32_t md, int32_t state, int32_t valid);
// A foreground confidence on the hybrid's confidence scale (centre kind only).
int32_t af_md_confRemap(const af_md_Context* ctx, int32_t conf, int32_t kind);

// ---- object tracking ----

void af_md_setOtOutput(af_md_Context* ctx, int32_t used, int32_t md);
void af_md_runMdot(af_md_Context* ctx);
void af_md_isMultiCnt(af_md_Context* ctx);
int32_t af_md_checkAbort(af_md_Context* ctx);
void af_md_activeMap(af_md_Context* ctx);
