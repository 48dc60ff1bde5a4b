// The adapter's search tuning: the built-in block, the word names, the active block and the
// search parameters made from it for each (re)initialised search.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "af_numeric.h"
#include "af_search_Adapter.h"
#include "af_search_Move.h"

static_assert(sizeof(af_search_View) == AFSearch_kWordCount * sizeof(int32_t), "the search block is 64 words");
static_assert(std::is_standard_layout<af_search_View>::value, "the search block is read word by word");

namespace {

// The built-in block by name, the rest 0; made at compile time, so nothing runs when the library
// loads.
constexpr af_search_View defaultParam() {
    af_search_View p{};
    p.IsAFSearchEnabled = 1;
    p.StepSizeMaxStart = 100;
    p.StepSizeMaxSearch = 8;
    p.ContrastFVRatioFlat = 99;
    p.ContrastFVRatioSharp = 88;
    p.ContrastFVRatioSub = 92;
    p.ContrastSearchSpeed = 100;
    p.PDFVRatioFlat = 99;
    p.PDFVRatioSharp = 99;
    p.PDFVRatioSub = 99;
    p.PDSearchSpeed = 50;
    p.PDSearchSpeedLowLight = 50;
    p.ModeFlag = 0xA80;  // no outer full steps, the small-move rule, high-boundary peaks accepted
    return p;
}

}  // namespace

constexpr af_search_View AFSearch_kDefaultParam = defaultParam();

const char* const AFSearch_kParamNames[AFSearch_kWordCount] = {
    "IsAFSearchEnabled", "StepSizeMaxStart", "StepSizeMaxSearch", "ContrastFVRatioFlat",
    "ContrastFVRatioSharp", "ContrastFVRatioSub", "ContrastFVDiffMinFlat", "ContrastFVDiffMinSharp",
    "ContrastFVDiffMinSub", "ContrastSearchSpeed", "PDFVRatioFlat", "PDFVRatioSharp",
    "PDFVRatioSub", "PDFVDiffMinFlat", "PDFVDiffMinSharp", "PDFVDiffMinSub",
    "PDSearchSpeed", "PDSearchRange", "PDFailPosConfidence", "PDSearchSpeedLowLight",
    "ISOLowLightMin", "ISOLowLightMax", "MovingFrameMinS", "MovingFrameMinM",
    "MovingFrameMinL", "MovingDACDiffSM", "MovingDACDiffML", "ModeFlag",
    "PDFailPosConfidenceFace", "ContrastSearchSpeedZoom", "ZoomRatioMin", "ZoomRatioMax",
    "BoundaryMinExtension", "BoundaryMaxExtension", "Reserved34", "Reserved35",
    "Reserved36", "Reserved37", "Reserved38", "Reserved39",
    "Reserved40", "Reserved41", "Reserved42", "Reserved43",
    "Reserved44", "Reserved45", "Reserved46", "Reserved47",
    "Reserved48", "Reserved49", "Reserved50", "Reserved51",
    "Reserved52", "Reserved53", "Reserved54", "Reserved55",
    "Reserved56", "Reserved57", "Reserved58", "Reserved59",
    "Reserved60", "Reserved61", "Reserved62", "Reserved63",
};

int32_t AFSearch_ReadWord(const af_search_View& block, int32_t i) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&block) + static_cast<size_t>(i) * sizeof v, sizeof v);
    return v;
}

void AFSearch_WriteWord(af_search_View& block, int32_t i, int32_t value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&block) + static_cast<size_t>(i) * sizeof value, &value, sizeof value);
}

int32_t AFSearch_SetParams(AFSearch_Data* adapter, const af_search_View* block) {
    if (!adapter) return InvalidParam;
    adapter->own = block ? *block : AFSearch_kDefaultParam;
    adapter->ownValid = 1;
    return Success;
}

const af_search_View* AFSearch_GetParams(const AFSearch_Data* adapter) {
    if (!adapter) return &AFSearch_kDefaultParam;
    if (adapter->overrideActive) return &adapter->override;
    if (adapter->ownValid) return &adapter->own;
    return &AFSearch_kDefaultParam;
}

int32_t AFSearch_IsEnabled(const AFSearch_Data* adapter) { return AFSearch_GetParams(adapter)->IsAFSearchEnabled; }

void AFSearch_ResetRunning(const AFSearch_Data* adapter, af_search_Handle* handle) {
    if (!adapter || !handle) return;
    const uint32_t* status = af_search_getStatus(handle);
    if (AFSearch_IsEnabled(adapter) && status && *status > 1) af_search_init(handle, af_search_getSearchParam(handle));
}

namespace {

// The speed for x between the limits (x0, s0) and (x1, s1): s1 at and above x1, the line between
// them in between, rounded half up and truncated; the tuning's own speed while x is 0, a limit
// is 0 or x does not exceed x0. (Equal or crossed limits thus never reach the line.)
int32_t interpolatedSpeed(int32_t x, int32_t x0, int32_t x1, int32_t s0, int32_t s1) {
    if (x == 0 || x0 == 0 || x1 == 0 || x <= x0) return s0;
    if (x >= x1) return s1;
    const double t = static_cast<double>(static_cast<int64_t>(x) - x0) / static_cast<double>(static_cast<int64_t>(x1) - x0);
    return af_SatI32(static_cast<int64_t>(s0 + (static_cast<double>(s1) - s0) * t + 0.5));
}

// A search type's six FV thresholds as the tuning gives them: ratios in percent, differences in
// FV units.
struct Thresholds {
    int32_t ratioFlat, ratioSharp, ratioSub;
    int32_t diffMinFlat, diffMinSharp, diffMinSub;
};

void setThresholds(af_search_SearchParam& sp, const Thresholds& t) {
    sp.fvRatioFlat = t.ratioFlat;
    sp.fvRatioSharp = t.ratioSharp;
    sp.fvRatioSub = t.ratioSub;
    sp.fvDiffMinFlat = static_cast<float>(t.diffMinFlat);
    sp.fvDiffMinSharp = static_cast<float>(t.diffMinSharp);
    sp.fvDiffMinSub = static_cast<float>(t.diffMinSub);
}

}  // namespace

void AFSearch_MakeSearchParam(const AFSearch_Data* adapter, AFSearch_Run* run) {
    const af_search_View& p = run->tuning ? *run->tuning : AFSearch_kDefaultParam;
    const AFSearch_Request& rq = run->request;
    af_search_SearchParam& sp = run->searchParam;
    const int32_t lo = adapter->bounds.low == 0 ? 1 : adapter->bounds.low;
    const int32_t hi = adapter->bounds.high == 0 ? 1023 : adapter->bounds.high;

    sp.dacValidMin = af_SatI32(af_ClampI64(rq.validMin, lo, hi));
    sp.dacValidMax = af_SatI32(af_ClampI64(rq.validMax, lo, hi));
    sp.dacStepSizeLimited = rq.stepLimit;

    // A PD search looks around the PD target, from the lens's side of it to the far edge.
    int64_t searchMin = rq.validMin, searchMax = rq.validMax, innerMin = rq.validMin, innerMax = rq.validMax;
    if (rq.searchType == AFSearch_kTypePD) {
        const af_search_Config* config = af_search_getConfig(run->handle);
        const int64_t total = config ? config->totalDistance : 0;
        const int64_t t = rq.pdTarget;
        const int64_t u = (total * p.PDSearchRange + 50) / 100;
        innerMin = t - u;
        innerMax = t + u;
        const int64_t curr = run->input.dacCurr;
        searchMin = curr < t ? curr : t - u;
        searchMax = curr < t ? t + u : curr;
    }
    sp.dacSearchMin = af_SatI32(af_ClampI64(searchMin, sp.dacValidMin, sp.dacValidMax));
    sp.dacSearchMax = af_SatI32(af_ClampI64(searchMax, sp.dacValidMin, sp.dacValidMax));
    sp.dacSearchInnerMin = af_SatI32(af_ClampI64(innerMin, sp.dacValidMin, sp.dacValidMax));
    sp.dacSearchInnerMax = af_SatI32(af_ClampI64(innerMax, sp.dacValidMin, sp.dacValidMax));

    sp.dacFail = rq.failPos;
    if (rq.searchType == AFSearch_kTypePD) {
        const int32_t trusted = rq.faceFlag ? p.PDFailPosConfidenceFace : p.PDFailPosConfidence;
        if (rq.pdConfidence > trusted) sp.dacFail = rq.pdTarget;
    }

    // Thresholds by type; the speed slows with the ISO (PD) or the zoom (contrast). Another
    // type keeps what the caller left.
    if (rq.searchType == AFSearch_kTypePD) {
        sp.searchSpeed = interpolatedSpeed(rq.iso, p.ISOLowLightMin, p.ISOLowLightMax, p.PDSearchSpeed, p.PDSearchSpeedLowLight);
        setThresholds(sp, {p.PDFVRatioFlat, p.PDFVRatioSharp, p.PDFVRatioSub, p.PDFVDiffMinFlat, p.PDFVDiffMinSharp,
                           p.PDFVDiffMinSub});
    } else if (rq.searchType == AFSearch_kTypeContrast) {
        sp.searchSpeed = interpolatedSpeed(rq.zoomRatio100, p.ZoomRatioMin, p.ZoomRatioMax, p.ContrastSearchSpeed,
                                           p.ContrastSearchSpeedZoom);
        setThresholds(sp, {p.ContrastFVRatioFlat, p.ContrastFVRatioSharp, p.ContrastFVRatioSub, p.ContrastFVDiffMinFlat,
                           p.ContrastFVDiffMinSharp, p.ContrastFVDiffMinSub});
    }
}
