// Inside the Stats module: the bank readers, the per-bank window extraction and the statistics
// dump, shared by the module's files; the core reaches them only through af_stats.h.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "af_stats_data.h"

// A 32-bit or 16-bit field of a host's statistics block, read where it lies (at any alignment).
inline uint32_t stats_U32At(const uint8_t* p, size_t at) {
    uint32_t v;
    memcpy(&v, p + at, sizeof v);
    return v;
}
inline uint32_t stats_U16At(const uint8_t* p, size_t at) {
    uint16_t v;
    memcpy(&v, p + at, sizeof v);
    return v;
}

// Effective bytes per block: the configured size, or 32 for AFO version 3 and 48 otherwise
// when it is 0.
int32_t stats_BlockBytes(const af_Stats_Data* s);

// One bank at `bank` of `blocks` blocks into the prefix records, then its part of every window.
void doBankAFO(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks);
void doBankAFO_v3(af_Stats_Data* s, const uint8_t* bank, int32_t bank_index, int32_t blocks);
// Adds bank row `row` of every window from the prefix records and the per-block greens.
void mf_my_doBankAFO(af_Stats_Data* s, int32_t row);
// The per-row lists of the multi, full and ZEC windows from their rectangles and counts: run by
// the set-up once it laid them out.
void stats_BuildRowLists(af_Stats_Data* s);

// One axis of the multi-window extension: [lo, hi] grown by `e` on each side, or by 2e on the
// side away from the edge of [start, start + size]; nothing for e <= 0. Not clipped.
void stats_Extend(int64_t* lo, int64_t* hi, int32_t e, int64_t start, int64_t size);
// One axis of the centre sub-window rule: the side [o, o + size) changed by `grow`, shrunk by
// half of it on each end and never grown; the length (0..limit) and its start in *start.
int64_t stats_CentreSide(int64_t o, int64_t size, int64_t grow, int64_t limit, int64_t* start);

// The "[s]" statistics dump of the frame.
void stats_PrintDump(const af_Stats_Data* s);
