// Tables generated from OTP: the AF and the hybrid table of a calibration whose tuned length is 3
// or less, built as even steps around the OTP infinity and macro within the lens limits.
#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// The generation's settings in the table record's positions.
constexpr int32_t kStepAt = 21;
constexpr int32_t kOriRangeAt = 24;
constexpr int32_t kRealInfAt = 25;
// Bounds of the tuned settings.
constexpr int32_t kMacroNumMin = 7;
constexpr int32_t kMacroNumMax = 29;
constexpr int32_t kMacroNumDefault = 16;
constexpr int32_t kIdxMin = 2;
constexpr int32_t kIdxMax = 8;
constexpr int32_t kStepsMin = 11;
// An OTP span below this is taken as this.
constexpr int32_t kRangeMin = 90;
constexpr int32_t kStepMin = 2;
// The fallback table's step: the lens range in fifteenths.
constexpr int32_t kFallbackSteps = 15;
// Lengths above this are logged as a warning.
constexpr int32_t kLengthWarn = 28;

// The log texts of the two tables.
struct GenTexts {
    const char* head;
    const char* offset;
    const char* range;
    const char* macro_num;
    const char* step;
    const char* step_set;
    const char* inf_zero;
    const char* mac_zero;
    const char* fail;
    const char* gen_rel;
    const char* gen_abs;
    const char* warn;
};
const GenTexts kAfTexts = {
    "[calAFtable2(%d)]+ (%d, %d)\n ",
    "[calAFtable2(%d)] Offset %d must < %d, set default %d\n",
    "[calAFtable2(%d)] Ori_OTP_range pos[24] invalid(%d), set default %d.\n",
    "[calAFtable2(%d)] macro_num invalid <7 or >29, set to default(16).\n",
    "[calAFtable2(%d)] Step[21]%d < %d/(%d-1) invalid, ",
    "set size(%d), TabNum = %d\n",
    "[calAFtable2(%d)] OTP inf = 0, set to Lens Param offset (%d).\n",
    "[calAFtable2(%d)] OTP macro = 0, set to (%d).\n",
    "[calAFtable2(%d)] Table build fail, set to default table %d %d %d\n",
    "[calAFtable2(%d)] af_table_gen(-offset) :",
    "\n[calAFtable2(%d)] af_table_gen(+offset) :",
    "[calAFtable2(%d)] Table Length abnormal warning >28 (%d)\n",
};
const GenTexts kHbTexts = {
    "[calHBAFtable2(%d)]+\n ",
    "[calHBAFtable2(%d)] Offset %d must < %d, set default %d\n",
    "[calHBAFtable2(%d)] Ori_OTP_range pos[24] invalid(%d), set default %d.\n",
    "[calHBAFtable2(%d)] macro_num invalid <7 or >29, set to default(16).\n",
    "[calHBAFtable2(%d)] Step[21]%d < %d/(%d-1) invalid, ",
    "set size(%d), TabNum = %d\n",
    "[calHBAFtable2(%d)] OTP inf = 0, set to Lens Param offset (%d).\n",
    "[calHBAFtable2(%d)] OTP macro = 0,set to (%d).\n",
    "[calHBAFtable2(%d)] Table build fail, set to default table %d %d %d\n",
    "[calHBAFtable2(%d)] af_HBtable_gen(-offset) :",
    "\n[calHBAFtable2(%d)] af_HBtable_gen(+offset) :",
    "[calHBAFtable2(%d)] Table Length abnormal warning >28 (%d)\n",
};

// What the generation takes from a table block and gives back.
struct GenIn {
    int32_t offset, macro_num, inf_idx, mc_idx, step, ori_range, real_inf;
};
struct GenOut {
    int32_t start;  // absolute position of entry 0
    int32_t length;
    int32_t inf_idx, mc_idx;
    int32_t pos[kAfTableMax];  // relative to start
    int32_t real_inf;          // the real infinity in the generated table
};

// v within the lens limits; where a host's limits cross, the lower one wins (base's af_ClampI64
// would answer the upper one from the lower one up).
int32_t clamp64(int64_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return static_cast<int32_t>(v);
}

// Entries from `start` in steps of `step`, within the lens limits, until one reaches `end` or 30
// are written; returns the count.
int32_t fill(const af_Table_Data* data, int32_t start, int64_t step, int64_t end, int32_t out[kAfTableMax]) {
    out[0] = start;
    int32_t n = 1;
    for (int32_t i = 1; i < kAfTableMax; ++i) {
        if (out[i - 1] >= end) break;
        out[i] = clamp64(start + i * step, data->m_i4LensMin, data->m_i4LensMax);
        n = i + 1;
    }
    return n;
}

void generate(af_Table_Data* data, const GenTexts& tx, bool with_real_inf, GenIn g, int32_t inf, int32_t mac,
              GenOut* out) {
    const int32_t dev = data->m_i4Dev;
    const int32_t m = table_max_dac(data);
    if (g.offset > m * 8 / 10) {
        AF_LOG(tx.offset, dev, g.offset, m * 8 / 10, m / 10);
        g.offset = m / 10;
    }
    if (g.ori_range < 1 || g.ori_range > m * 9 / 10) {
        AF_LOG(tx.range, dev, g.ori_range, m * 9 / 10);
        g.ori_range = m * 9 / 10;
    }
    if (g.macro_num < kMacroNumMin || g.macro_num > kMacroNumMax) {
        AF_LOG(tx.macro_num, dev);
        g.macro_num = kMacroNumDefault;
    }
    g.inf_idx = g.inf_idx < kIdxMin ? kIdxMin : (g.inf_idx > kIdxMax ? kIdxMax : g.inf_idx);
    g.mc_idx = g.mc_idx < kIdxMin ? kIdxMin : (g.mc_idx > kIdxMax ? kIdxMax : g.mc_idx);
    if (g.step < 1) {
        AF_LOG(tx.step, dev, g.step, g.ori_range, g.macro_num);
        int32_t steps = g.macro_num - g.inf_idx - g.mc_idx - 1;
        if (steps < kStepsMin) steps = kStepsMin;
        g.step = g.ori_range / steps;
        AF_LOG(tx.step_set, g.step, steps);
    }
    if (inf <= 0) {
        inf = af_SatI32(g.offset + static_cast<int64_t>(g.step) * g.inf_idx);
        AF_LOG(tx.inf_zero, dev, inf);
    }
    if (mac <= 0) {
        mac = table_add(inf, g.ori_range);
        AF_LOG(tx.mac_zero, dev, mac);
    }
    if (with_real_inf && g.real_inf <= g.offset) {
        AF_LOG("[calAFtable2(%d)] RealInf pos[25] invalid, set to Ori_OTP inf(%d).\n", dev, inf);
        g.real_inf = af_SatI32(g.offset + static_cast<int64_t>(g.step) * g.inf_idx);
    }
    const int64_t otp_span = static_cast<int64_t>(mac) - inf;
    const int32_t range = otp_span < kRangeMin ? kRangeMin : static_cast<int32_t>(otp_span < g.ori_range ? otp_span : g.ori_range);
    if (with_real_inf) {
        AF_LOG("[calAFtable2(%d)] OTP(%d, %d)[Offset]%d [PTabNum]%d [Idx](%d, %d) [StepSz](%d) [OriOTPrg]%d [realInf]%d\n",
               dev, inf, mac, g.offset, g.macro_num, g.inf_idx, g.mc_idx, g.step, g.ori_range, g.real_inf);
    } else {
        AF_LOG("[calHBAFtable2(%d)] OTP(%d, %d)[Offset]%d [PTabNum]%d [Idx](%d, %d) [StepSz](%d) [OriOTPrg]%d\n", dev,
               inf, mac, g.offset, g.macro_num, g.inf_idx, g.mc_idx, g.step, g.ori_range);
    }
    int64_t step = static_cast<int64_t>(range) * g.step / g.ori_range;
    if (step < kStepMin) step = kStepMin;
    if (step > m / 5) step = m / 5;
    int64_t start = inf - step * g.inf_idx;
    if (start > data->m_i4LensMax) start = data->m_i4LensMax;
    if (start < data->m_i4LensMin) start = data->m_i4LensMin;
    const int64_t ext = step * g.mc_idx;
    int64_t end = ext < 0 ? mac : mac + ext;
    if (end > data->m_i4LensMax) end = data->m_i4LensMax;

    int32_t n[kAfTableMax] = {};
    int32_t len = fill(data, static_cast<int32_t>(start), step, end, n);
    if (len < g.macro_num - 1) {
        AF_LOG(tx.fail, dev, static_cast<int32_t>(step), static_cast<int32_t>(start), static_cast<int32_t>(end));
        // A lens range below 15 would give a step of 0 that never reaches the limit.
        int64_t fallback = (static_cast<int64_t>(data->m_i4LensMax) - data->m_i4LensMin) / kFallbackSteps;
        if (fallback < 1) fallback = 1;
        len = fill(data, static_cast<int32_t>(start), fallback, data->m_i4LensMax, n);
    }
    out->start = static_cast<int32_t>(start);
    out->length = len;
    out->inf_idx = g.inf_idx;
    out->mc_idx = g.mc_idx;
    AF_LOG(tx.gen_rel, dev);
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        out->pos[i] = table_add(n[i < len ? i : len - 1], -start);
        AF_LOG("%d ", out->pos[i]);
    }
    AF_LOG(tx.gen_abs, dev);
    for (int32_t i = 0; i < len; ++i) AF_LOG("%d ", n[i]);
    // The tuned real infinity keeps its share of the reference range.
    if (with_real_inf) out->real_inf = af_SatI32(start + (static_cast<int64_t>(g.real_inf) - g.offset) * range / g.ori_range);
}

}  // namespace

void calAFtable2(af_Table_Data* data, int32_t inf, int32_t mac) {
    if (!data) return;
    const int32_t dev = data->m_i4Dev;
    AF_LOG(kAfTexts.head, dev, inf, mac);
    const af_calitable_View& c = data->cali;
    const GenIn g = {c.offset, c.macro_num, c.inf_idx_ofst, c.mc_idx_ofst, c.pos[kStepAt], c.pos[kOriRangeAt],
                     c.pos[kRealInfAt]};
    GenOut o = {};
    generate(data, kAfTexts, true, g, inf, mac, &o);
    data->m_i4TableOffset = o.start;
    data->m_i4TableNormNum = o.length;
    data->m_i4TableMacroNum = o.length;
    data->m_i4InfIdxOfst = o.inf_idx;
    data->m_i4McIdxOfst = o.mc_idx;
    for (int32_t i = 0; i < kAfTableMax; ++i) data->m_i4TablePos[i] = o.pos[i];
    data->m_i4RealInf = o.real_inf;
    AF_LOG("\n[calAFtable2(%d)] RealInfi(%d) offset(%d) NormNum(%d) MacoNum(%d) InfIdx(%d) MacroIdx(%d)\n", dev,
           data->m_i4RealInf, o.start, o.length, o.length, o.inf_idx, o.mc_idx);
    if (o.length > kLengthWarn) AF_LOG(kAfTexts.warn, dev, o.length);
}

void calHBAFtable2(af_Table_Data* data, int32_t inf, int32_t mac) {
    if (!data) return;
    const int32_t dev = data->m_i4Dev;
    AF_LOG(kHbTexts.head, dev);
    const af_hbtable_View& h = data->hb;
    const GenIn g = {h.offset, h.macro_num, h.inf_idx_ofst, h.mc_idx_ofst, h.pos[kStepAt], h.pos[kOriRangeAt], 0};
    GenOut o = {};
    generate(data, kHbTexts, false, g, inf, mac, &o);
    data->m_i4HBTableOffset = o.start;
    data->m_i4HBTableNormNum = o.length;
    for (int32_t i = 0; i < kAfTableMax; ++i) data->m_i4HBTablePos[i] = o.pos[i];
    AF_LOG("\n[calHBAFtable2(%d)] offset(%d) NormNum(%d)\n", dev, o.start, o.length);
    if (o.length > kLengthWarn) AF_LOG(kHbTexts.warn, dev, o.length);
}
