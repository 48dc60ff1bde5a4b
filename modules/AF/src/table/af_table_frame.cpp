// The Table module's frame: the zoom inputs and posture offset of the frame, the limits they move,
// the table entries and hyperfocal position the state machine asks for.
#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// The last entry of a table of `n` entries (lengths are kept within 1..30; this holds any word).
int32_t last_of(int32_t n) { return n < 1 ? 0 : (n > kAfTableMax ? kAfTableMax - 1 : n - 1); }

}  // namespace

// Each limit is the table offset plus the posture offset plus the first or last relative position:
// offset 100, post_comp -5 and positions running from 0 to 300 give 95 and 395. A table whose
// length is 0 or less keeps the limits it had.
void Table_UpdateLimits(af_Table_Data* data, int32_t post_comp) {
    if (!data) return;
    if (data->m_i4TableNormNum > 0) {
        // The two offsets are summed in 64 bits, since 32-bit words could overflow before
        // table_add saturates the result.
        const int64_t base = static_cast<int64_t>(data->m_i4TableOffset) + post_comp;
        data->m_i4TableMin = table_add(base, data->m_i4TablePos[0]);
        data->m_i4TableMax = table_add(base, data->m_i4TablePos[last_of(data->m_i4TableNormNum)]);
    }
    if (data->m_i4HBTableNormNum > 0) {
        const int64_t base = static_cast<int64_t>(data->m_i4HBTableOffset) + post_comp;
        data->m_i4HBTableMin = table_add(base, data->m_i4HBTablePos[0]);
        data->m_i4HBTableMax = table_add(base, data->m_i4HBTablePos[last_of(data->m_i4HBTableNormNum)]);
    }
    if (Table_OzoomEnabled(data)) ozoom_update_limits(data);
}

// The zoom position must be stored before the limits are updated, because the optical-zoom limits
// are taken at that position. The posture offset comes before them too, as the table limits move
// by it. A null argument leaves the previous frame's values in place.
void Table_SetZoomInfo(af_Table_Data* data, const af_HandleInput* in) {
    if (!data || !in) return;
    data->m_i4ZoomPos = in->zoom_pos;
    data->m_i4ZoomFocusMin = in->lens_min;
    data->m_i4ZoomFocusMax = in->lens_max;
    data->m_i4PostComp = Table_CalcPostComp(data, in);
    Table_UpdateLimits(data, data->m_i4PostComp);
}

// The index is checked against the 30 stored positions, not against the table's length. In a table
// built by calAFtable2 the entries past the length repeat the last one, so such an index answers
// the end position.
int32_t AFTblEntry(const af_Table_Data* data, int32_t index, int32_t temp_error) {
    if (!data) return 0;
    // A negative index would read before the table.
    if (index < 0 || index >= kAfTableMax) {
        AF_LOG("AFTblEntry Param abnormal!! [input idx]%d, [TableNormNum]%d\n", index, data->m_i4TableNormNum);
        return 0;
    }
    const int32_t pos = table_add(static_cast<int64_t>(data->m_i4TableOffset) + data->m_i4TablePos[index] + temp_error,
                                  static_cast<int64_t>(data->m_i4PostComp) + data->cali.fail_pos);
    AF_LOG("AFTblEntry[%d]=%d, postComp=%d, TempError=%d, FAIL_POS=%d\n", index, pos, data->m_i4PostComp, temp_error,
           data->cali.fail_pos);
    return pos;
}

// The base position comes from the optical-zoom infinity, the tuned table or the generated table,
// in that order of preference; the same temperature, posture and fail_pos terms are then added to
// whichever was chosen.
int32_t HyperFocusFactor(const af_Table_Data* data, int32_t temp_error) {
    if (!data) return 0;
    const int64_t extra = static_cast<int64_t>(temp_error) + data->m_i4PostComp + data->cali.fail_pos;
    const bool show = g_af_log.level > 0 || g_af_log.pdoffset > 0;
    if (Table_OzoomEnabled(data)) {
        const int32_t inf = ozoomZpGetData(data, data->m_i4ZoomPos, OZ_INF);
        const int32_t pos = table_add(inf, extra);
        AF_LOG("HyperFocusFactor OZoom inf=%d, postComp=%d, TempError=%d, FAIL_POS=%d, HyperFocusPos=%d\n", inf,
               data->m_i4PostComp, temp_error, data->cali.fail_pos, pos);
        return pos;
    }
    // A tuned table answers with its second entry: offset 100, position 20, posture 5, temperature
    // error -3 and fail_pos 0 give 122.
    if (data->m_i4AutoTable == 0) {
        const int32_t base = table_add(data->m_i4TableOffset, data->m_i4TablePos[1]);
        const int32_t pos = table_add(base, extra);
        if (show) {
            af_log_print("HyperFocusFactor TablePos[1]=%d, postComp=%d, TempError=%d, FAIL_POS=%d, HyperFocusPos=%d\n",
                         base, data->m_i4PostComp, temp_error, data->cali.fail_pos, pos);
        }
        return pos;
    }
    // calAFtable2 stores m_i4RealInf as an absolute position, so the table offset must not be
    // added again here.
    const int32_t pos = table_add(data->m_i4RealInf, extra);
    if (show) {
        af_log_print("HyperFocusFactor RealInf=%d, postComp=%d, TempError=%d, FAIL_POS=%d, HyperFocusPos=%d\n",
                     data->m_i4RealInf, data->m_i4PostComp, temp_error, data->cali.fail_pos, pos);
    }
    return pos;
}

int32_t Table_GetInitInf(const af_Table_Data* data) { return data ? data->m_i4InitInf : 0; }

int32_t Table_GetSearchRange(const af_Table_Data* data) {
    if (!data) return 0;
    // Any non-zero enable word counts here, where the other optical-zoom paths ask for 1.
    if (data->ozoom && data->ozoom->enable != 0) return table_add(data->m_i4OzMax, -static_cast<int64_t>(data->m_i4OzMin));
    // The difference is signed: a macro position below infinity gives a negative range.
    return table_add(data->m_i4Mac, -static_cast<int64_t>(data->m_i4Inf));
}

// Null data leaves both outputs as they were, so the caller should set them beforehand. Either
// pointer may be null when just the other limit is wanted.
void Table_GetLimits(const af_Table_Data* data, int32_t* min, int32_t* max) {
    if (!data) return;
    const bool oz = Table_OzoomEnabled(data);
    if (min) *min = oz ? data->m_i4OzMin : data->m_i4TableMin;
    if (max) *max = oz ? data->m_i4OzMax : data->m_i4TableMax;
}
