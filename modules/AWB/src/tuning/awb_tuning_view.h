// Named views of the AWB tuning member records. A member record is the byte image of one member
// of the database's group record (awb_param_Records.h), and the host's NVRAM block holds the same
// images: code reaches a tuning word through its name here, never through a word number. A
// record's words are named by the code that reads them; a word no code reads keeps an indexed
// name. Every view has its record's size and every named word the offset the tuning tools write.
// All words are little-endian signed 32-bit.
#ifndef AWB_TUNING_VIEW_H
#define AWB_TUNING_VIEW_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "awb_param_Records.h"

// The view of a member record: a copy of its bytes under the view's names.
template <typename View, typename Record>
View awb_view_of(const Record& record) {
    static_assert(sizeof(View) == sizeof(record.raw), "a view covers its record exactly");
    View v;
    std::memcpy(&v, record.raw, sizeof(v));
    return v;
}

// Writes a view back into its member record (tools and tests set tuning words by name).
template <typename View, typename Record>
void awb_view_store(Record* record, const View& view) {
    static_assert(sizeof(View) == sizeof(record->raw), "a view covers its record exactly");
    std::memcpy(record->raw, &view, sizeof(view));
}

// awb_convergency_Param: how fast the output gain follows the estimate.
struct awb_convergency_View {
    int32_t speed;       // the smoothing speed of the output gain (also the panel damping's default)
    int32_t stable_thr;  // the squared R and B distance to the target up to which the gain is stable
    int32_t min_step;    // 1: each smoothing step moves the gain at least one unit
};
static_assert(sizeof(awb_convergency_View) == sizeof(awb_convergency_Param), "awb_convergency_View size");
static_assert(offsetof(awb_convergency_View, stable_thr) == 4, "convergency.stable_thr");
static_assert(offsetof(awb_convergency_View, min_step) == 8, "convergency.min_step");

// awb_oneshot_Param: a one-shot (not streaming) frame's blend of the last gain into the estimate.
struct awb_oneshot_View {
    int32_t enable;   // 1: the blend runs
    int32_t lv_low;   // the LV band (1/10 EV) over which the frame's gain goes from the last gain
    int32_t lv_high;  // to the estimate
};
static_assert(sizeof(awb_oneshot_View) == sizeof(awb_oneshot_Param), "awb_oneshot_View size");
static_assert(offsetof(awb_oneshot_View, lv_low) == 4, "oneshot.lv_low");
static_assert(offsetof(awb_oneshot_View, lv_high) == 8, "oneshot.lv_high");

// awb_chip_Param: the output gain's normalisation and the statistic rotation's unit.
struct awb_chip_View {
    int32_t gain_min;       // the smallest channel of an output gain becomes this
    int32_t gain_max;       // every channel is held to at most this
    int32_t rotation_unit;  // the unit of the XY rotation pair
};
static_assert(sizeof(awb_chip_View) == sizeof(awb_chip_Param), "awb_chip_View size");
static_assert(offsetof(awb_chip_View, gain_max) == 4, "chip.gain_max");
static_assert(offsetof(awb_chip_View, rotation_unit) == 8, "chip.rotation_unit");

// awb_cct_Param: the colour-temperature scale over the X axis.
struct awb_cct_View {
    int32_t kelvin[5];  // the knots' colour temperatures, K
    int32_t knot_x[5];  // the knots' X positions
};
static_assert(sizeof(awb_cct_View) == sizeof(awb_cct_Param), "awb_cct_View size");
static_assert(offsetof(awb_cct_View, knot_x) == 20, "cct.knot_x");

// awb_info_Param: the tuning's switches and the assists' NVRAM versions.
struct awb_info_View {
    int32_t cct_source;      // the gain the colour temperature is taken from: 1 the estimation's
                             // further gain, 2 the second gain, else the final gain
    int32_t predict_enable;  // 1: the gain prediction runs
    int32_t word_2;
    int32_t word_3;
    int32_t ma_version;  // the AI-map NVRAM's version, four bytes high first
    int32_t sa_version;  // the sun/sky NVRAM's version, four bytes high first
    int32_t zoom_word;   // its low byte is the zoom weighting's level (signed); the word as a whole,
                         // non-zero, joins the weight control in asking the estimation to leave HDR
                         // white balance alone
    int32_t word_7;
};
static_assert(sizeof(awb_info_View) == sizeof(awb_info_Param), "awb_info_View size");
static_assert(offsetof(awb_info_View, predict_enable) == 4, "info.predict_enable");
static_assert(offsetof(awb_info_View, ma_version) == 16, "info.ma_version");
static_assert(offsetof(awb_info_View, sa_version) == 20, "info.sa_version");
static_assert(offsetof(awb_info_View, zoom_word) == 24, "info.zoom_word");

#endif  // AWB_TUNING_VIEW_H
