// The depth map's object-tracking configuration. Alone in its file: core tests replace it.
#include "af_md_parts.h"
#include "af_numeric.h"

// Builds the tracking configuration in a local copy, bounding or defaulting selected words, and
// stores it in one assignment, so the caller's record stays unchanged and the context holds the
// adjusted values. A missing argument leaves the context as it was.
int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config) {
    if (!context || !config) {
        AF_LOG("[OT] intput Null");
        return 2;
    }
    af_md_OtConfig c = *config;
    c.otCnt = af_OrDefault(c.otCnt, 5);
    // Clamping moves an outlying value to the nearer end: an fdDist of 0 becomes 2 and 80 becomes
    // 50. The sky words pass through unchanged.
    c.stbThd = af_ClampI32(c.stbThd, 0, 1000);
    c.mdCurPosDiff = af_OrDefault(c.mdCurPosDiff, 3);
    c.fdDist = af_ClampI32(c.fdDist, 2, 50);
    c.otOverlapThr = af_ClampI32(c.otOverlapThr, 2, 70);
    c.mdChgCntIn = af_OrDefault(c.mdChgCntIn, 3);
    c.mdChgCntOut = af_OrDefault(c.mdChgCntOut, 3);
    c.mdChgCntInFD = af_OrDefault(c.mdChgCntInFD, 3);
    c.mdChgCntOutFD = af_OrDefault(c.mdChgCntOutFD, 3);
    context->config = c;
    MD_LOG(context,
           "[OT] demoEn(%d)otCnt(%d)stbThd(%d)fdDist(%d) faceDepthRange(%d) otSkipFaceEn(%d) mdCurPosDiff(%d) "
           "mdChgCntIn(%d) mdChgCntOut(%d) mdChgCntInFD(%d) mdChgCntOutFD(%d) sky(%d) mdMode(%d)\n",
           c.demoEn, c.otCnt, c.stbThd, c.fdDist, c.faceDepthRange, c.otSkipFaceEn, c.mdCurPosDiff, c.mdChgCntIn,
           c.mdChgCntOut, c.mdChgCntInFD, c.mdChgCntOutFD, c.sky, c.mdMode);
    return 0;
}
