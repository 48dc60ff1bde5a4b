// The table boundary: the AF and hybrid tables fitted to the module's OTP infinity and macro, by
// re-fitting a tuned table or generating one.
#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// Tuned tables this short are never re-fitted: calAFtable refuses them, and updateAFtableBoundary
// hands them to the generators instead.
constexpr int32_t kAutoTableMaxLen = 3;
// The infinity entry of a re-fitted table lies within the first 16 entries.
constexpr int32_t kRefitInfIdxMax = 15;

// Both tuning blocks are brought to one layout so that calAFtable serves either. The initialisers
// are positional and must follow the field order of af_Table_Record.
af_Table_Record record_of(const af_calitable_View& c) {
    af_Table_Record r = {c.offset, c.norm_num, c.macro_num, c.inf_idx_ofst, c.mc_idx_ofst, {}};
    for (int32_t i = 0; i < kAfTableMax; ++i) r.Pos[i] = c.pos[i];
    return r;
}

af_Table_Record record_of(const af_hbtable_View& h) {
    af_Table_Record r = {h.offset, h.norm_num, h.macro_num, h.inf_idx_ofst, h.mc_idx_ofst, {}};
    for (int32_t i = 0; i < kAfTableMax; ++i) r.Pos[i] = h.pos[i];
    return r;
}


// `head` is the format string itself: it must hold exactly six %d, for the device, the offset, the
// length, the macro number and the two index offsets.
void log_working(const af_Table_Data* data, const char* head) {
    AF_LOG(head, data->m_i4Dev, data->m_i4TableOffset, data->m_i4TableNormNum, data->m_i4TableMacroNum,
           data->m_i4InfIdxOfst, data->m_i4McIdxOfst);
    for (int32_t i = 0; i < kAfTableMax; ++i) AF_LOG("%d ", data->m_i4TablePos[i]);
    AF_LOG("\n");
}

}  // namespace

// Stretches the tuned spacing by (mac - inf) / (tuned macro - tuned infinity) and rebuilds the
// positions outwards from the infinity and macro entries. An early return leaves `t` as it came
// in.
void calAFtable(af_Table_Data* data, int32_t inf, int32_t mac, af_Table_Record* t) {
    if (!data || !t) return;
    const int32_t dev = data->m_i4Dev;
    const int32_t n = t->NormNum;
    AF_LOG("[calAFtable(%d)]OTP inf %d mac %d  ori table[normal_num]%d [offset]%d [pos]", dev, inf, mac, n, t->Offset);
    if (n <= kAutoTableMaxLen || n > kAfTableMax) {
        AF_LOG("[calAFtable(%d)] NormalNum %d abnormal!! \n", dev, n);
        return;
    }
    // With 10 entries, InfIdxOfst 2 and McIdxOfst 1, the infinity entry is 2 and the macro entry
    // 8. The macro entry is forced above the infinity entry; at most that gives 16, still inside
    // the 30 positions.
    const int32_t i_inf = t->InfIdxOfst < 0 ? 0 : (t->InfIdxOfst > kRefitInfIdxMax ? kRefitInfIdxMax : t->InfIdxOfst);
    int64_t mac_idx = static_cast<int64_t>(n) - 1 - t->McIdxOfst;
    if (mac_idx > n - 1) mac_idx = n - 1;
    const int32_t i_mac = mac_idx > i_inf ? static_cast<int32_t>(mac_idx) : i_inf + 1;
    const int64_t interval = static_cast<int64_t>(t->Pos[i_mac]) - t->Pos[i_inf];
    // The interval divides every scaled step, so it has to be positive.
    if (interval < 1) {
        AF_LOG("[calAFtable(%d)] Ori Interval %d abnormal!! \n", dev, af_SatI32(interval));
        return;
    }

    // Positions in 64 bits: each scaled step is limited to 32 bits, and 30 of them cannot overflow.
    int64_t next[kAfTableMax];
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        next[i] = t->Pos[i];
        AF_LOG(" %d ", t->Pos[i]);
    }
    AF_LOG(" \n");
    // |step| < 2^32 and 0 <= span < 2^31: the product and the rounding half stay below 2^63.
    const int64_t span = static_cast<int64_t>(mac) - inf;
    const int64_t half = interval / 2;
    // Half the interval is added before dividing, to round: with interval 200 and span 300, a
    // tuned step of 15 becomes (4500 + 100) / 200 = 23.
    auto scaled = [&](int64_t step) { return static_cast<int64_t>(af_SatI32((step * span + half) / interval)); };
    auto pos_step = [&](int32_t k) { return static_cast<int64_t>(t->Pos[k]) - t->Pos[k - 1]; };

    next[i_inf] = inf;
    if (i_inf >= 1) {
        // The estimate is where entry 0 would land with full scaling. If that is not above the
        // lens minimum, all steps below infinity keep their tuned size, and a step that would pass
        // the minimum repeats the previous position. With inf 100, minimum 0, scale 1.5 and tuned
        // positions 0, 60, 120, the estimate is -80, so the entries become 40, 40, 100.
        const int64_t estimate = inf - scaled(static_cast<int64_t>(t->Pos[i_inf]) - t->Pos[0]);
        for (int32_t j = i_inf; j >= 1; --j) {
            const int64_t step = estimate > data->m_i4LensMin ? scaled(pos_step(j)) : pos_step(j);
            next[j - 1] = next[j] - step < data->m_i4LensMin ? next[j] : next[j] - step;
        }
    }
    // The rounded steps add up from infinity, while the macro entry is set to `mac` directly, so
    // the last gap absorbs the accumulated rounding.
    for (int32_t k = i_inf + 1; k < i_mac; ++k) next[k] = next[k - 1] + scaled(pos_step(k));
    next[i_mac] = mac;
    if (i_mac < n - 1) {
        // The same rule mirrored above macro, against the lens maximum.
        const int64_t estimate = mac + scaled(static_cast<int64_t>(t->Pos[n - 1]) - t->Pos[i_mac]);
        for (int32_t k = i_mac + 1; k < n; ++k) {
            const int64_t step = estimate < data->m_i4LensMax ? scaled(pos_step(k)) : pos_step(k);
            next[k] = next[k - 1] + step > data->m_i4LensMax ? next[k - 1] : next[k - 1] + step;
        }
    }

    // Entry 0 becomes the new base, so Pos[0] ends as 0 and the tuned Offset has no influence on
    // the result.
    t->Offset = af_SatI32(next[0]);
    AF_LOG("[calAFtable(%d)]new table [offset]%d [pos]", dev, t->Offset);
    for (int32_t i = 0; i < n; ++i) {
        t->Pos[i] = af_SatI32(next[i] - next[0]);
        AF_LOG("%d ", t->Pos[i]);
    }
    AF_LOG(" \n");
}

void updateAFtableBoundary(af_Table_Data* data, int32_t* inf, int32_t* macro, int32_t* first, int32_t* last) {
    if (!data || !inf || !macro) return;
    const int32_t dev = data->m_i4Dev;
    AF_LOG("[updateAFtableBoundary(%d)]%d, %d + \n", dev, *inf, *macro);
    // Zero or negative input counts as no calibration. The clamped values go back to the caller at
    // the end.
    const int32_t inf_c = *inf > 0 ? *inf : 0;
    const int32_t mac_c = *macro > 0 ? *macro : 0;

    if (*macro <= 0 && *inf >= 1) {
        AF_LOG("[updateAFtableBoundary(%d)] input Only inf calib %d, %d\n ", dev, inf_c, 0);
        data->m_i4TableOffset = inf_c;
        // The calibration copy takes the new offset too, because the branch without OTP restores
        // the working offset from it.
        data->cali.offset = inf_c;
        if (data->m_i4AutoTable) calAFtable2(data, inf_c, 0);
        if (data->m_i4HBAutoTable) calHBAFtable2(data, inf_c, 0);
        log_working(data, "[updateAFtableBoundary(%d)] update inf,%d %d %d %d %d, ");
    } else if (*macro <= 0) {
        AF_LOG("[updateAFtableBoundary(%d)] input no OTP %d, %d\n ", dev, inf_c, mac_c);
        data->m_i4TableOffset = data->cali.offset;
        if (data->m_i4AutoTable) calAFtable2(data, 0, 0);
        if (data->m_i4HBAutoTable) calHBAFtable2(data, 0, 0);
        log_working(data, "[updateAFtableBoundary(%d)] input inf/macro 0,%d %d %d %d %d, ");
    } else {
        AF_LOG("[updateAFtableBoundary(%d)] cal caf table.\n", dev);
        if (data->m_i4AutoTable == 0 && data->cali.norm_num > kAutoTableMaxLen) {
            // The fit runs on a copy, so the tuned positions in `cali` stay intact and a later
            // call scales from them, not from an already fitted table.
            af_Table_Record r = record_of(data->cali);
            calAFtable(data, inf_c, mac_c, &r);
            data->m_i4TableOffset = r.Offset;
            data->m_i4TableNormNum = r.NormNum;
            data->m_i4TableMacroNum = r.NormNum;
            data->m_i4InfIdxOfst = r.InfIdxOfst;
            data->m_i4McIdxOfst = r.McIdxOfst;
            for (int32_t i = 0; i < kAfTableMax; ++i) data->m_i4TablePos[i] = r.Pos[i];
        } else {
            calAFtable2(data, inf_c, mac_c);
        }
        AF_LOG("[updateAFtableBoundary(%d)] cal hybrid af table.", dev);
        // The hybrid table chooses between re-fitting and generating by its own flag and length,
        // independently of the AF table.
        if (data->m_i4HBAutoTable == 0 && data->hb.norm_num > kAutoTableMaxLen) {
            af_Table_Record r = record_of(data->hb);
            calAFtable(data, inf_c, mac_c, &r);
            data->m_i4HBTableOffset = r.Offset;
            data->m_i4HBTableNormNum = r.NormNum;
            for (int32_t i = 0; i < kAfTableMax; ++i) data->m_i4HBTablePos[i] = r.Pos[i];
        } else {
            calHBAFtable2(data, inf_c, mac_c);
        }
    }

    // Only an unset reference is filled, so a non-zero one survives later calls.
    if (data->m_i4InitInf == 0) data->m_i4InitInf = inf_c;
    data->m_i4Inf = inf_c;
    data->m_i4Mac = mac_c;
    // A length of at least 1 keeps the index of the last entry below from going negative.
    if (data->m_i4TableNormNum < 1) {
        AF_LOG("[updateAFtableBoundary(%d)]tData->m_i4TableNormNum %d abnormal\n", dev, data->m_i4TableNormNum);
        data->m_i4TableNormNum = 1;
    }
    if (first) *first = table_add(data->m_i4TableOffset, data->m_i4TablePos[0]);
    if (last) *last = table_add(data->m_i4TableOffset, data->m_i4TablePos[data->m_i4TableNormNum - 1]);
    *inf = inf_c;
    *macro = mac_c;
    AF_LOG("[updateAFtableBoundary(%d)] - \n", dev);
}
