// The depth-map context's life and the lookups between PD windows, kinds and slots.
#include <stdlib.h>
#include <string.h>

#include "af_md_parts.h"
#include "af_numeric.h"

// Manages the context's memory and translates between window kinds, list positions and depth-map
// slots. The lookups work on the input copy inside the context, so that copy must be filled first
// and its list must still be alive. Both counts are clamped to their table sizes before a loop
// uses them.
int32_t md_list_count(const af_WinStatBuf* list) { return list ? af_ClampI32(list->count, 0, kMdWindows) : 0; }

int32_t md_slot_count(const af_md_Input& in) { return af_ClampI32(in.slot_count, 0, kMdSlotMax); }

int32_t af_md_createContext(af_md_Context** out) {
    if (!out) return 2;
    *out = static_cast<af_md_Context*>(calloc(1, sizeof(af_md_Context)));
    return *out ? 0 : 6;
}

int32_t af_md_destroyContext(af_md_Context** context) {
    if (!context) return 2;
    free(*context);
    *context = nullptr;
    return 0;
}

int32_t af_md_resetContext(af_md_Context* context) {
    if (!context) return 2;
    // This wipes the configuration and the judgement history too, so the configuration has to be
    // set again afterwards.
    memset(static_cast<void*>(context), 0, sizeof *context);
    return 0;
}

namespace {

// With duplicate kinds the lowest index wins; -1 lets each caller choose its own fallback.
int32_t first_of_kind(const af_WinStatBuf* list, int32_t kind) {
    const int32_t n = md_list_count(list);
    for (int32_t i = 0; i < n; ++i) {
        if (list->kind[i] == kind) return i;
    }
    return -1;
}

// The slot holding PD window `pd`, or 0 with the mismatch warning.
int32_t slot_of(const af_md_Context* ctx, int32_t pd) {
    const af_md_Input& in = ctx->in;
    const int32_t n = md_slot_count(in);
    for (int32_t k = 0; k < n; ++k) {
        if (in.slot_pd_index[k] == pd) return k;
    }
    MD_LOG(ctx, "[MDAF] warning: mdroi mismatch [0]:%d [1]:%d, pdIdx:%d\n", in.slot_pd_index[0], in.slot_pd_index[1],
           pd);
    return 0;
}

}  // namespace

int32_t af_md_getPdIdxFromPdType(const af_md_Context* context, int32_t kind) {
    if (!context) return 2;
    if (!context->in.pd_list) {
        MD_LOG(context, "[MDAF] %s Null\n", "af_md_getPdIdxFromPdType");
        return 2;
    }
    const int32_t i = first_of_kind(context->in.pd_list, kind);
    return i < 0 ? 8 : i;
}

int32_t af_md_getMdIdxFromPdType(const af_md_Context* context, int32_t kind) {
    if (!context || !context->in.pd_list) return 2;
    const int32_t pd = first_of_kind(context->in.pd_list, kind);
    // A kind absent from the list gives slot 0 silently, whereas a listed window without a slot
    // gives 0 through the warning path.
    return pd < 0 ? 0 : slot_of(context, pd);
}

int32_t af_md_getMdIdxFromPdIdx(const af_md_Context* context, int32_t pd_index) {
    if (!context || !context->in.pd_list) return 2;
    return slot_of(context, pd_index);
}
