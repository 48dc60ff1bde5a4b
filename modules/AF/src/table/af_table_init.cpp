// The Table module's initialisation and tuning: the working tables from the calibration and hybrid
// blocks, the lens limits, and the posture OTP.
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_slot.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// The posture OTP words before any is stored.
constexpr int32_t kNoPostureOtp = 65535;
// The index offset a tuned value outside the table becomes.
constexpr int32_t kIndexFix = 2;
// Tables of this length or less are generated from OTP.
constexpr int32_t kAutoTableMaxLen = 3;

// A tuned length outside 1..30 would index past the 30 positions: limited here, once, so that every
// later step may trust it.
int32_t checked_length(const af_Table_Data* data, int32_t n) {
    // A length of 0 or less becomes 1 and a length of 31 becomes 30; the value is logged before it
    // is changed.
    if (n >= 1 && n <= kAfTableMax) return n;
    AF_LOG("[updateAFtableBoundary(%d)]tData->m_i4TableNormNum %d abnormal\n", data->m_i4Dev, n);
    return n < 1 ? 1 : kAfTableMax;
}

// Loads the working AF table from the copied calibration block. It relies on setAFParam having
// limited norm_num first, and it does not check data for null.
void AFTableParaInit(af_Table_Data* data) {
    const int32_t dev = data->m_i4Dev;
    AF_LOG("[AFTableParaInit(%d)] + \n", dev);
    const af_calitable_View& c = data->cali;
    data->m_i4TableOffset = c.offset;
    data->m_i4TableNormNum = c.norm_num;
    data->m_i4TableMacroNum = c.macro_num;
    data->m_i4InfIdxOfst = c.inf_idx_ofst;
    data->m_i4McIdxOfst = c.mc_idx_ofst;
    AF_LOG("[setAFParam(%d)]Table [Offset]%d [NormNum]%d [MacoNum]%d ", dev, c.offset, c.norm_num, c.macro_num);
    AF_LOG("[InfIdxOfst]%d [McIdxOfst]%d [Pos]", c.inf_idx_ofst, c.mc_idx_ofst);
    // The tuned index offsets are kept here as they came, before the checks below may replace the
    // working ones.
    data->m_i4OriInfIdxOfst = c.inf_idx_ofst;
    data->m_i4OriMcIdxOfst = c.mc_idx_ofst;
    const int32_t n = data->m_i4TableNormNum;
    // The infinity index must leave at least one entry after it: with 10 entries 0 to 8 are
    // accepted, and 9 becomes 2.
    if (data->m_i4InfIdxOfst < 0 || data->m_i4InfIdxOfst > n - 2) {
        data->m_i4InfIdxOfst = kIndexFix;
        AF_LOG("[InfIdxOfst][inf fix]%d", data->m_i4InfIdxOfst);
    }
    // This bound uses the infinity index already corrected above, so the two checks must stay in
    // this order. With 10 entries and an infinity index of 2, macro offsets 0 to 6 are accepted
    // and 7 becomes 2.
    if (data->m_i4McIdxOfst < 0 || data->m_i4McIdxOfst > n - data->m_i4InfIdxOfst - 2) {
        data->m_i4McIdxOfst = kIndexFix;
        AF_LOG("[InfIdxOfst][macro fix]%d", data->m_i4McIdxOfst);
    }
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        data->m_i4TablePos[i] = c.pos[i];
        AF_LOG(" %d", c.pos[i]);
    }
    // The flag set here also decides which position HyperFocusFactor starts from: the second table
    // entry for a tuned table, m_i4RealInf for a generated one.
    if (n > kAutoTableMaxLen) {
        data->m_i4AutoTable = 0;
        AF_LOG("\n[setAFParam(%d)]Manual AF Table\n ", dev);
    } else {
        data->m_i4AutoTable = 1;
        AF_LOG("\n[setAFParam(%d)]Auto AF Table\n", dev);
    }
    AF_LOG("[AFTableParaInit(%d)] - \n", dev);
}

// Loads the hybrid table in the same way, with its own automatic flag, so one table may be tuned
// while the other is generated. No index offsets are kept for it.
void HybridTableParaInit(af_Table_Data* data) {
    const int32_t dev = data->m_i4Dev;
    AF_LOG("[HybridTableParaInit(%d)] + \n", dev);
    const af_hbtable_View& h = data->hb;
    data->m_i4HBTableOffset = h.offset;
    data->m_i4HBTableNormNum = h.norm_num;
    AF_LOG("[setAFParam(%d)]HB Table [Offset]%d [NormNum]%d [Pos]", dev, h.offset, h.norm_num);
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        data->m_i4HBTablePos[i] = h.pos[i];
        AF_LOG(" %d", h.pos[i]);
    }
    if (h.norm_num > kAutoTableMaxLen) {
        data->m_i4HBAutoTable = 0;
        AF_LOG("\n[setAFParam(%d)]Manual HB Table\n ", dev);
    } else {
        data->m_i4HBAutoTable = 1;
        AF_LOG("\n[setAFParam(%d)]Auto HB Table\n", dev);
    }
    AF_LOG("[HybridTableParaInit(%d)] - \n", dev);
}

}  // namespace

// The corrected value is written back, so later readers of m_i4MaxDac see the same figure that was
// used here. data must not be null.
int32_t table_max_dac(af_Table_Data* data) {
    data->m_i4MaxDac = af_LargestDac(data->m_i4MaxDac);
    return data->m_i4MaxDac;
}

// The word is stored unchecked and corrected at the next table_max_dac call. Table_Init does not
// reset it, so a value set beforehand can serve there as the upper lens limit.
void Table_SetMaxDac(af_Table_Data* data, int32_t max_dac) {
    if (data) data->m_i4MaxDac = max_dac;
}

// The calibration and hybrid blocks are copied, and a null one keeps the copy already held. The
// optical-zoom block is kept as a pointer, so it must outlive its use by this buffer.
void setAFParam(af_Table_Data* data, const af_Table_Tuning* tuning) {
    if (!data || !tuning) return;
    if (tuning->calitable) data->cali = *tuning->calitable;
    if (tuning->hbtable) data->hb = *tuning->hbtable;
    data->ozoom = tuning->opticalzoom;
    // Lengths are limited in the copies before the tables are loaded, because the load steps take
    // both the working length and the automatic flag from them.
    data->cali.norm_num = checked_length(data, data->cali.norm_num);
    data->hb.norm_num = checked_length(data, data->hb.norm_num);
    AFTableParaInit(data);
    HybridTableParaInit(data);
    ozoom_table_init(data);
}

void Table_Init(af_Table_Data* data, const af_InitInput* in, const af_Table_Tuning* tuning) {
    if (!data || !in) return;
    data->m_i4Dev = in->camera_id;
    data->m_i4AutoTable = 0;
    data->m_i4TableOffset = 0;
    data->m_i4TableNormNum = 0;
    data->m_i4TableMacroNum = 0;
    data->m_i4InfIdxOfst = 0;
    data->m_i4McIdxOfst = 0;
    // While this is 0, getPostCompOffset takes its largest offsets from the posture setting
    // instead of the OTP words; setOTPInfo turns it to 1.
    data->m_i4PostureOtp = 0;
    data->m_i4TableMin = 0;
    data->m_i4TableMax = 0;
    data->m_i4ShowNum = 0;
    memset(data->m_i4ShowPos, 0, sizeof data->m_i4ShowPos);

    data->m_i4Inf = in->otp_inf_pos;
    data->m_i4Mac = in->otp_macro_pos;
    data->m_i4InfD = kNoPostureOtp;
    data->m_i4MacD = kNoPostureOtp;
    data->m_i4InfU = kNoPostureOtp;
    data->m_i4MacU = kNoPostureOtp;

    const int32_t max_dac = table_max_dac(data);
    data->m_i4LensMax = in->lens_max;
    data->m_i4LensMin = in->lens_min;
    // Equal or crossed limits, such as 0 and 0, are replaced by the full range from 0 to the
    // largest DAC.
    if (data->m_i4LensMax <= data->m_i4LensMin) {
        data->m_i4LensMax = max_dac;
        data->m_i4LensMin = 0;
    }
    // Tuning is applied last because it fills the table fields cleared above. Without it the AF
    // table length stays 0 and Table_UpdateLimits leaves the AF limits alone.
    if (tuning) setAFParam(data, tuning);
}

// The words are taken just for version 1 with a non-null array; otherwise nothing is stored. It
// must run after Table_Init, which would overwrite the positions and clear the flag.
void setOTPInfo(af_Table_Data* data, const int32_t values[6], int32_t version) {
    if (!data) return;
    AF_LOG("[setOTPInfo] start ver %d\n", version);
    if (version == 1 && values) {
        constexpr int32_t kWords = 6;
        AF_LOG("[setOTPInfo] data num %d\n", kWords);
        data->m_i4Inf = values[0];
        data->m_i4Mac = values[1];
        data->m_i4InfD = values[2];
        data->m_i4MacD = values[3];
        data->m_i4InfU = values[4];
        data->m_i4MacU = values[5];
        AF_LOG("[setOTPInfo] inf %d mac %d infD %d macD %d infU %d macU %d\n", values[0], values[1], values[2],
               values[3], values[4], values[5]);
        // With this flag the largest offsets become distances between OTP words: infinity 300 and
        // m_i4InfD 280 give 20 for facing down.
        data->m_i4PostureOtp = 1;
    }
    AF_LOG("[setOTPInfo] end ver %d\n", version);
}

// The Table module's device slots and texts.
namespace {

// The texts are matched to the fields of af_SlotTexts by position, so their order must not change.
const af_SlotTexts kTexts = {
    "[AF_Create][Table] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][Table] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
// The size given here is what lets AF_GetBuf_Table treat a slot's buffer as af_Table_Data.
const af_SlotKind kKind = {kAfSlotB, sizeof(af_Table_Data), &kTexts, nullptr, nullptr};
// The four functions below share this one table, indexed by device.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Table(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Table(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_Table_Data* AF_GetBuf_Table(uint32_t device) { return static_cast<af_Table_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Table(uint32_t device) { return af_slot_state(g_slots, device); }
