// The Table module's answers to the state machine: the published AF table, the boundaries, the
// infinity and macro positions, the posture words and the zoom conversion.
#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// Limits the stored count to 0..30 so that it can be used to index m_i4ShowPos.
int32_t shown(const af_Table_Data* data) {
    const int32_t n = data->m_i4ShowNum;
    return n < 0 ? 0 : (n > kAfTableMax ? kAfTableMax : n);
}

}  // namespace

// Publishes absolute positions by adding offset, posture and temperature error to each relative
// entry. Table_GetShowTable and Table_GetTableBoundary read this result, so it must run again
// after any of those inputs change.
void AFShowItem_AFTable(af_Table_Data* data, int32_t temp_error, int32_t temp_switch, int32_t show_flags) {
    if (!data) return;
    const int32_t n = data->m_i4TableNormNum < 0 ? 0 : (data->m_i4TableNormNum > kAfTableMax ? kAfTableMax : data->m_i4TableNormNum);
    const int64_t posture = data->m_i4PostureSetting != 0 ? data->m_i4PostComp : 0;
    // With offset 100, posture -10 and temperature error -120 the base is 90, so the error is cut
    // to -90 and the start becomes 0.
    const int64_t base = data->m_i4TableOffset + posture;
    // The temperature error never moves the table's start below 0.
    const int64_t temp = temp_switch == 1 ? (base + temp_error < 0 ? -base : temp_error) : 0;
    data->m_i4ShowNum = n;
    // Entries from n onwards keep what an earlier, longer table left there.
    for (int32_t i = 0; i < n; ++i) data->m_i4ShowPos[i] = table_add(base + temp, data->m_i4TablePos[i]);
    // Bit 0 controls just the log; the table is already published by this point.
    if ((show_flags & 1) == 0) return;
    AF_LOG("[AFShowItem(%d)][AFTable]Length %d,Table:", data->m_i4Dev, n);
    for (int32_t i = 0; i < n; ++i) AF_LOG("%d,", data->m_i4ShowPos[i]);
    AF_LOG("\n[AFShowItem(%d)][Table Start]%d, [Table End]%d\n", data->m_i4Dev, data->m_i4ShowPos[0],
           data->m_i4ShowPos[n > 0 ? n - 1 : 0]);
}

// The output is cleared first, so null data yields an empty table. All 30 positions are copied,
// but those at or past count are not part of the table.
void Table_GetShowTable(const af_Table_Data* data, af_Table_Show* out) {
    if (!out) return;
    *out = {};
    if (!data) return;
    out->count = shown(data);
    for (int32_t i = 0; i < kAfTableMax; ++i) out->pos[i] = data->m_i4ShowPos[i];
}

// Optical zoom takes precedence over kind. The AF boundary comes from the published table, so
// unlike m_i4TableMin and m_i4TableMax it includes the temperature error.
void Table_GetTableBoundary(const af_Table_Data* data, int32_t* first, int32_t* last, int32_t kind) {
    if (!data) return;
    int32_t a = 0;
    int32_t b = 0;
    if (Table_OzoomEnabled(data)) {
        a = data->m_i4OzMin;
        b = data->m_i4OzMax;
    } else if (kind == 1) {
        a = data->m_i4HBTableMin;
        b = data->m_i4HBTableMax;
    } else {
        const int32_t n = shown(data);
        a = data->m_i4ShowPos[0];
        b = data->m_i4ShowPos[n > 0 ? n - 1 : 0];
    }
    if (first) *first = a;
    if (last) *last = b;
}

// With optical zoom on, infinity follows the stored zoom position; otherwise it is the OTP word,
// without posture or temperature offsets.
int32_t Table_GetInfPos(const af_Table_Data* data) {
    if (!data) return 0;
    return Table_OzoomEnabled(data) ? ozoomZpGetData(data, data->m_i4ZoomPos, OZ_INF) : data->m_i4Inf;
}

int32_t Table_GetMacroPos(const af_Table_Data* data) {
    if (!data) return 0;
    return Table_OzoomEnabled(data) ? ozoomZpGetData(data, data->m_i4ZoomPos, OZ_MAC) : data->m_i4Mac;
}

// Without optical zoom the focus position is returned unchanged.
int32_t Table_ConvertPosByZoom(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t target_zoom) {
    if (!data || !Table_OzoomEnabled(data)) return focus;
    return Table_ConvertPosByZoomAlways(data, zoom, focus, target_zoom);
}

void Table_GetPosture(const af_Table_Data* data, af_Table_Posture* out) {
    if (!out) return;
    *out = data ? af_Table_Posture{data->m_i4PostComp, data->m_i4LastPostComp, data->m_i4PostCompMax} : af_Table_Posture{};
}

// The value is kept for Table_GetPosture; Table_Init does not reset it.
void Table_SetLastPostComp(af_Table_Data* data, int32_t last_comp) {
    if (data) data->m_i4LastPostComp = last_comp;
}
