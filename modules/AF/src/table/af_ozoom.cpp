// Optical zoom: per zoom position the zoom-factor index, focal length, zoom-motor DAC and the
// infinity and macro focus DACs, from the tuning or the built-in table, and the getters that
// interpolate them.
#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// The zoom DAC of zoom-factor index 1, and the zoom travel of the built-in table.
constexpr int32_t kZoomDacBase = 2048;
constexpr int32_t kDefaultZoomRange = 3604;
// Zoom-factor indexes run 1..100 on the zoom DAC axis (entry 0 is index 0, entry 29 index 100).
constexpr int32_t kIndexMax = 100;
constexpr int64_t kIndexSteps = 99;
// Ratios are thousandths.
constexpr int64_t kRatioOne = 1000;

// The built-in table: zoom-factor index, focal length, infinity and macro DAC by zoom position.
constexpr int32_t kDefaultTable[kAfTableMax][4] = {
    {0, 4019, 5942, 5985},   {3, 4135, 5658, 5701},   {4, 4193, 5523, 5566},   {6, 4308, 5268, 5311},
    {8, 4423, 5029, 5072},   {10, 4539, 4807, 4850},  {12, 4654, 4599, 4642},  {14, 4769, 4405, 4448},
    {16, 4884, 4223, 4266},  {18, 4999, 4053, 4096},  {20, 5114, 3894, 3937},  {23, 5286, 3675, 3718},
    {26, 5459, 3477, 3520},  {29, 5631, 3297, 3340},  {32, 5804, 3135, 3178},  {35, 5976, 2988, 3031},
    {38, 6148, 2856, 2899},  {41, 6321, 2737, 2780},  {45, 6550, 2597, 2640},  {49, 6780, 2477, 2519},
    {53, 7009, 2374, 2417},  {57, 7239, 2287, 2329},  {61, 7468, 2214, 2257},  {65, 7697, 2154, 2197},
    {70, 7984, 2096, 2139},  {75, 8270, 2055, 2098},  {80, 8556, 2029, 2072},  {85, 8842, 2016, 2059},
    {91, 9186, 2017, 2060},  {100, 9700, 2048, 2091},
};

const int32_t* column(const af_Table_Data* data, int32_t sel) {
    switch (sel) {
        case OZ_FACTOR: return data->m_i4OzIdx;
        case OZ_ZDAC: return data->m_i4OzZDac;
        case OZ_FL: return data->m_i4OzFl;
        case OZ_INF: return data->m_i4OzInf;
        case OZ_MAC: return data->m_i4OzMac;
        default: return data->m_i4OzFl;  // OZ_RATIO: focal lengths
    }
}

// Column c at x on axis a: linear between the first pair of entries around x, the end value beyond
// either end; then limited to 0 .. twice the larger end value.
int32_t lookup(const int32_t* a, const int32_t* c, int32_t x) {
    int64_t v = c[0];
    if (x > a[kAfTableMax - 1]) {
        v = c[kAfTableMax - 1];
    } else if (x >= a[0]) {
        for (int32_t i = 0; i + 1 < kAfTableMax; ++i) {
            if (a[i] <= x && x <= a[i + 1]) {
                v = c[i];
                // Column values stay within +-2^24 and the axis gap below 2^32: no overflow.
                if (a[i + 1] > a[i]) {
                    v = (static_cast<int64_t>(c[i]) * (static_cast<int64_t>(a[i + 1]) - x) +
                         static_cast<int64_t>(c[i + 1]) * (static_cast<int64_t>(x) - a[i])) /
                        (static_cast<int64_t>(a[i + 1]) - a[i]);
                }
                break;
            }
        }
    }
    const int64_t ends = c[0] > c[kAfTableMax - 1] ? c[0] : c[kAfTableMax - 1];
    const int64_t hi = 2 * ends;
    if (v > hi) v = hi;
    if (v < 0) v = 0;
    return static_cast<int32_t>(v);
}

// The lookup shared by both axes: `axis` is OZ_ZDAC or OZ_FACTOR; the texts are the getter's.
struct GetTexts {
    const char* off;
    const char* range;
    const char* end;
    const char* axis;
};
const GetTexts kZpTexts = {"[ozoomZpGetData]Ozoom not enable !\n", "[ozoomZpGetData] sel out of range %d\n",
                           "[ozoomZpGetData] OZ_ENUM_END error\n", "[ozoomZpGetData] OZ_ZDAC error\n"};
const GetTexts kZfTexts = {"[ozoomZfGetData]Ozoom not enable !\n", "[ozoomZfGetData] sel out of range %d\n",
                           "[ozoomZfGetData] OZ_ENUM_END error\n", "[ozoomZfGetData] OZ_FACTOR error\n"};

int32_t get_data(const af_Table_Data* data, int32_t axis, int32_t x, int32_t sel, const GetTexts& tx) {
    if (!data) return 0;
    if (!Table_OzoomEnabled(data)) {
        AF_LOGV("%s", tx.off);
        return sel == OZ_RATIO ? static_cast<int32_t>(kRatioOne) : 0;
    }
    if (sel > OZ_ENUM_END || sel < 0) {
        AF_LOG(tx.range, sel);
        return 0;
    }
    if (sel == OZ_ENUM_END) {
        AF_LOG("%s", tx.end);
        return 0;
    }
    if (sel == axis) {
        AF_LOG("%s", tx.axis);
        // As the getters have always answered: 1000 on the zoom DAC axis, 0 on the index axis.
        return axis == OZ_ZDAC ? static_cast<int32_t>(kRatioOne) : 0;
    }
    const int32_t v = lookup(column(data, axis), column(data, sel), x);
    if (sel != OZ_RATIO) return v;
    const int32_t fl0 = data->m_i4OzFl[0];
    return fl0 < 1 ? static_cast<int32_t>(kRatioOne) : static_cast<int32_t>(v * kRatioOne / fl0);
}

// v within [lo, hi] of int32 bounds.
int32_t limited(int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(af_ClampI64(v, lo, hi)); }

}  // namespace

bool Table_OzoomEnabled(const af_Table_Data* data) { return data && data->ozoom && data->ozoom->enable == 1; }

void ozoom_table_init(af_Table_Data* data) {
    const af_opticalzoom_View* oz = data->ozoom;
    if (!oz) {
        AF_LOG("optical zoom param is null \n");
        return;
    }
    if (oz->enable != 1) {
        AF_LOG("[ozoom_table_init]Ozoom not enable !\n");
        return;
    }
    int64_t range = kDefaultZoomRange;
    if (oz->inf_dac[0] == 0 && oz->inf_dac[1] == 0) {
        for (int32_t i = 0; i < kAfTableMax; ++i) {
            data->m_i4OzIdx[i] = kDefaultTable[i][0];
            data->m_i4OzFl[i] = kDefaultTable[i][1];
            data->m_i4OzInf[i] = kDefaultTable[i][2];
            data->m_i4OzMac[i] = kDefaultTable[i][3];
        }
    } else {
        data->m_i4OzIdx[0] = 0;
        for (int32_t i = 1; i < kAfTableMax - 1; ++i) data->m_i4OzIdx[i] = oz->zoom_index[i - 1];
        data->m_i4OzIdx[kAfTableMax - 1] = kIndexMax;
        for (int32_t i = 0; i < kAfTableMax; ++i) {
            data->m_i4OzFl[i] = oz->focal[i];
            data->m_i4OzInf[i] = oz->inf_dac[i];
            data->m_i4OzMac[i] = oz->macro_dac[i];
        }
        range = static_cast<int64_t>(oz->zoom_pos_max) - oz->zoom_pos_min;
    }
    for (int32_t i = 0; i < kAfTableMax; ++i) {
        const int64_t v = data->m_i4OzIdx[i] < 1 ? 1 : (data->m_i4OzIdx[i] > kIndexMax ? kIndexMax : data->m_i4OzIdx[i]);
        const int64_t w = (v - 1) * range;
        const int64_t step = w / kIndexSteps;
        data->m_i4OzZDac[i] = w < -(kIndexSteps - 1) ? kZoomDacBase : table_add(kZoomDacBase, step < range ? step : range);
    }
}

void ozoom_update_limits(af_Table_Data* data) {
    const int32_t inf = ozoomZpGetData(data, data->m_i4ZoomPos, OZ_INF);
    const int32_t mac = ozoomZpGetData(data, data->m_i4ZoomPos, OZ_MAC);
    // The tuned index offsets are margins in tenths of the infinity-macro span.
    const int64_t span10 = (static_cast<int64_t>(mac) - inf) * 10;
    const int64_t lo = inf - span10 * data->m_i4OriInfIdxOfst / 100;
    const int64_t hi = mac + span10 * data->m_i4OriMcIdxOfst / 100;
    data->m_i4OzMin = limited(lo, data->m_i4ZoomFocusMin, data->m_i4ZoomFocusMax);
    data->m_i4OzMax = limited(hi, data->m_i4ZoomFocusMin, data->m_i4ZoomFocusMax);
}

int32_t ozoomZpGetData(const af_Table_Data* data, int32_t zoom_dac, int32_t sel) {
    return get_data(data, OZ_ZDAC, zoom_dac, sel, kZpTexts);
}

int32_t ozoomZfGetData(const af_Table_Data* data, int32_t index, int32_t sel) {
    return get_data(data, OZ_FACTOR, index, sel, kZfTexts);
}

float Table_GetZoomFactor(const af_Table_Data* data, int32_t zoom_dac) {
    return static_cast<float>(ozoomZpGetData(data, zoom_dac, OZ_RATIO)) / static_cast<float>(kRatioOne);
}

int32_t Table_ConvertPosByZoomAlways(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t target_zoom) {
    const int64_t inf_a = ozoomZpGetData(data, zoom, OZ_INF);
    const int64_t mac_a = ozoomZpGetData(data, zoom, OZ_MAC);
    const int64_t inf_b = ozoomZpGetData(data, target_zoom, OZ_INF);
    const int64_t mac_b = ozoomZpGetData(data, target_zoom, OZ_MAC);
    const int64_t span = mac_a - inf_a;
    // Looked-up values are below 2^26: the product stays far inside 64 bits.
    int64_t p = focus;
    if (span > 0) p = inf_b + ((mac_b - inf_b) * (focus - inf_a) + span / 2) / span;
    if (p > mac_b) p = mac_b;
    if (p < inf_b) p = inf_b;
    return table_add(p, 0);
}

void Table_GetZoomInfMac(const af_Table_Data* data, int32_t zoom_dac, int32_t* inf, int32_t* mac, int32_t* span) {
    const int32_t i = ozoomZpGetData(data, zoom_dac, OZ_INF);
    const int32_t m = ozoomZpGetData(data, zoom_dac, OZ_MAC);
    if (inf) *inf = i;
    if (mac) *mac = m;
    if (span) *span = table_add(m, -static_cast<int64_t>(i));
}

void Table_GetZoomRange(const af_Table_Data* data, int32_t* min, int32_t* max) {
    const bool on = Table_OzoomEnabled(data);
    if (min) *min = on ? data->ozoom->zoom_pos_min : 0;
    if (max) *max = on ? data->ozoom->zoom_pos_max : 0;
}

int32_t ozoomAfDacGetZpDac(const af_Table_Data* data, int32_t zoom, int32_t focus, int32_t wanted) {
    if (!Table_OzoomEnabled(data)) {
        AF_LOG("[ozoomAfDacGetZpDac]Ozoom not enable !\n");
        return 0;
    }
    auto distance = [&](int32_t zdac) {
        const int64_t d = static_cast<int64_t>(Table_ConvertPosByZoomAlways(data, zoom, focus, zdac)) - wanted;
        return d * d;
    };
    const int32_t* z = data->m_i4OzZDac;
    int32_t best = 0;
    int64_t best_d = distance(z[0]);
    for (int32_t i = 1; i < kAfTableMax; ++i) {
        const int64_t d = distance(z[i]);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    constexpr int32_t kMiddle = 15;
    const int32_t left = best == 0 ? 0 : (best == kAfTableMax - 1 ? kMiddle : best - 1);
    const int32_t right = best == 0 ? kMiddle : (best == kAfTableMax - 1 ? kAfTableMax - 1 : best + 1);
    const int32_t lo = z[left] < z[right] ? z[left] : z[right];
    const int32_t hi = z[left] < z[right] ? z[right] : z[left];
    // Equal neighbours leave nothing to search: the best position's own zoom DAC.
    int32_t result = z[best];
    if (lo != hi) {
        result = lo;
        best_d = distance(lo);
        for (int64_t d = static_cast<int64_t>(lo) + 1; d < hi; ++d) {
            const int64_t dist = distance(static_cast<int32_t>(d));
            if (dist < best_d) {
                best_d = dist;
                result = static_cast<int32_t>(d);
            }
        }
    }
    return limited(result, z[0], z[kAfTableMax - 1]);
}
