// Depth-map AF: per PD window kind, whether the focus follows the window's foreground. Its
// interface to the AF core: the object-tracking configuration the core builds from the tuning.
#pragma once

#include <stdint.h>

// The object-tracking configuration (80 bytes, 20 words, in this order).
struct af_md_OtConfig {
    int32_t otCnt;
    int32_t otSkipFaceEn;
    int32_t mdIsoThr;
    int32_t mdLvThr;
    int32_t stbThd;
    int32_t mdCurPosDiff;
    int32_t word6;  // not read
    int32_t mdMode;
    int32_t demoEn;
    int32_t fdDist;
    int32_t otOverlapThr;
    int32_t faceDepthRange;
    int32_t mdOutMode;
    int32_t mdChgCntIn;
    int32_t mdChgCntOut;
    int32_t mdChgCntInFD;
    int32_t mdChgCntOutFD;
    int32_t sky;
    int32_t skyRatioThr;
    int32_t word19;  // not read
};
static_assert(sizeof(af_md_OtConfig) == 80, "af_md_OtConfig is 20 words");

// Takes the configuration for the device's depth-map context (its rules applied); 0, or 2 for a
// missing configuration.
int32_t af_md_setOtConfig(uint32_t device, const af_md_OtConfig* config);
