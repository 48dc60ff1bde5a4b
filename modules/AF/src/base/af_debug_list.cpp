/*
 * Builds entry tags and appends values to a debug list; groups go through the single append, so
 * the bounds are kept in one place.
 */
#include "af_debug_list.h"

uint32_t af_debugTag(uint32_t id, uint32_t flag) {
    return kAfDebugTagBase | (id & 0xffffu) | ((flag & 1u) ? kAfDebugTagFollow : 0u);
}

void af_debugAppend(af_DebugInfo* list, uint32_t id, uint32_t value, uint32_t flag) {
    if (!list) return;
    int32_t at = list->count;
    if (at < 0) at = 0;
    if (at > kAfDebugCountMax) at = kAfDebugCountMax;
    list->entries[at].tag = af_debugTag(id, flag);
    list->entries[at].value = value;
    list->count = at + 1 < kAfDebugCountMax ? at + 1 : kAfDebugCountMax;
}

void af_debugAppendGroup(af_DebugInfo* list, uint32_t id, const uint32_t* values, int32_t count) {
    if (!values) return;
    // Three values get flags 0, 1, 1; a count of zero or less appends nothing.
    for (int32_t i = 0; i < count; ++i) af_debugAppend(list, id, values[i], i > 0 ? 1u : 0u);
}
