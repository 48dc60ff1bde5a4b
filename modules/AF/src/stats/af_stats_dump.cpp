// The "[s]" statistics dump for the tuning engineer, printed after the last bank of a frame the
// log-statistics period divides, and the period itself.
#include <stdio.h>
#include <string.h>

#include "af_log.h"
#include "af_stats_afo.h"
#include "af_stats_frame.h"

namespace {

// Lines are printed in pieces below the log function's 2,047-character cut.
constexpr size_t kChunk = 1024;

// Collects get(0) to get(n - 1) in a local array so that one member of an array of structs can go
// to Stats_PrintList, which needs contiguous values. A count above kStatsProfile is cut to it, the
// size of both buffers. Any width other than 64 is narrowed to 32 bits.
template <typename Get>
void list_of(int32_t count, Get get, int32_t bits) {
    int64_t v[kStatsProfile];
    const int32_t n = count < kStatsProfile ? count : kStatsProfile;
    for (int32_t i = 0; i < n; ++i) v[i] = get(i);
    if (bits == 64) {
        Stats_PrintList(v, n, 64);
        return;
    }
    int32_t w[kStatsProfile];
    for (int32_t i = 0; i < n; ++i) w[i] = static_cast<int32_t>(v[i]);
    Stats_PrintList(w, n, 32);
}

}  // namespace

void Stats_PrintList(const void* values, int32_t count, int32_t bits) {
    if (!values) return;
    // A value is appended only while len is below kChunk, so at least 33 bytes are free. The
    // longest 64-bit value takes 20 characters, a comma and the terminator, 22 bytes, so snprintf
    // never truncates and len stays the true length.
    char text[kChunk + 32];
    size_t len = static_cast<size_t>(snprintf(text, sizeof text, "[s]"));
    for (int32_t i = 0; i < count; ++i) {
        if (bits == 64) {
            int64_t v;
            memcpy(&v, static_cast<const int64_t*>(values) + i, sizeof v);
            len += static_cast<size_t>(snprintf(text + len, sizeof text - len, "%ld,", static_cast<long>(v)));
        } else if (bits == 16) {
            int16_t v;
            memcpy(&v, static_cast<const int16_t*>(values) + i, sizeof v);
            len += static_cast<size_t>(snprintf(text + len, sizeof text - len, "%d,", v));
        } else {
            int32_t v;
            memcpy(&v, static_cast<const int32_t*>(values) + i, sizeof v);
            len += static_cast<size_t>(snprintf(text + len, sizeof text - len, "%d,", v));
        }
        // A full piece goes out without a newline, and only the first piece carries "[s]". The
        // call after the loop ends the line, even when nothing is left in text or count was 0.
        if (len >= kChunk) {
            af_log_print("%s", text);
            len = 0;
            text[0] = '\0';
        }
    }
    af_log_print("%s\n", text);
}

void stats_PrintDump(const af_Stats_Data* s) {
    if (g_af_log.level <= 0) return;
    const af_StatsSums& sp = s->spot;
    // Fields 8, 9, 11 and 12 are constant zeros, which keeps the saturated count in the tenth
    // place.
    af_log_print("[s][spot] %d %d %ld %ld %ld %ld %d %d %d %d %d %d\n", s->spot_num, static_cast<int32_t>(sp.gcnt),
                 static_cast<long>(sp.fv[kFvH0]), static_cast<long>(sp.fv[kFvH1]), static_cast<long>(sp.fv[kFvH2]),
                 static_cast<long>(sp.fv[kFvV]), static_cast<int32_t>(sp.col[kColG]), 0, 0,
                 static_cast<int32_t>(sp.col[kColSat]), 0, 0);

    af_log_print("[s][mul] %d\n", s->mul_win_num);
    // Lists cover the table's whole capacity, not mul_win_num, so the number of values per line is
    // the same for every set-up. Entries past the count in the header line show whatever their
    // slots hold.
    list_of(kStatsMultiMax, [s](int32_t i) { return static_cast<int64_t>(s->multi[i].gcnt); }, 32);
    for (int32_t f = kFvH0; f <= kFvV; ++f) list_of(kStatsMultiMax, [s, f](int32_t i) { return s->multi[i].fv[f]; }, 64);
    for (int32_t c = 0; c < kColCount; ++c) {
        list_of(kStatsMultiMax, [s, c](int32_t i) { return static_cast<int64_t>(s->multi[i].col[c]); }, 32);
    }

    af_log_print("[s][full] %d\n", s->full_win_num);
    list_of(kStatsFullMax, [s](int32_t i) { return static_cast<int64_t>(s->full[i].gcnt); }, 32);
    for (int32_t f = kFvH0; f <= kFvV; ++f) list_of(kStatsFullMax, [s, f](int32_t i) { return s->full[i].fv[f]; }, 64);

    af_log_print("[s][zec] %d\n", s->zec_ext_tot_blk);
    // One line per component, with the windows along the line: all first values, then all second
    // ones.
    for (int32_t f = 0; f < 2; ++f) list_of(kStatsZecMax, [s, f](int32_t i) { return s->zec_fv[i][f]; }, 64);

    af_log_print("[s][scene] %d\n", s->scene_win_num);
    list_of(kStatsSceneMax, [s](int32_t i) { return static_cast<int64_t>(s->scene[i].fv); }, 32);
    list_of(kStatsSceneMax, [s](int32_t i) { return static_cast<int64_t>(s->scene[i].g); }, 32);
    list_of(kStatsSceneMax, [s](int32_t i) { return static_cast<int64_t>(s->scene[i].r); }, 32);
    list_of(kStatsSceneMax, [s](int32_t i) { return static_cast<int64_t>(s->scene[i].b); }, 32);
    list_of(kStatsSceneMax, [s](int32_t i) { return static_cast<int64_t>(s->scene[i].sat); }, 32);

    af_log_print("[s][fd] %d\n", s->face_win_ext_num);
    // mf_my_checkAFO refreshes these values from zec_fv in face mode only; in other modes it
    // leaves the earlier ones standing.
    for (int32_t f = 0; f < 2; ++f) list_of(kStatsZecMax, [s, f](int32_t i) { return s->face_ext_fv[i][f]; }, 64);

    af_log_print("[s][ghist]\n");
    // Column entries come first and row entries directly after them, with no separator; the split
    // lies at the width of ghist_rect.
    Stats_PrintList(s->profile, kStatsProfile, 32);
    Stats_PrintList(s->hist256, 256, 16);
}

void Stats_SetDumpInterval(af_Stats_Data* s, int32_t frames) {
    if (s) s->logstat = frames;
}
