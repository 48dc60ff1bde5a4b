// The scene-change detectors as the monitor's tests see them: linked in place of the module's
// detector files, each reports the flags the test set (af_scene_fixture.h).
#include "af_scene_fixture.h"
#include "af_scene_parts.h"

namespace af_scene_test {

DetectorFlags& detectors() {
    static DetectorFlags f;
    return f;
}

}  // namespace af_scene_test

namespace {

void report(af_Scene_Data* d, int32_t bit) {
    d->chg[bit] = af_scene_test::detectors().chg[bit];
    d->stb[bit] = af_scene_test::detectors().stb[bit];
}

}  // namespace

void scd_detectGMV(af_Scene_Data* d) { report(d, kScdBitGmv); }
void scd_detectGyro(af_Scene_Data* d) { report(d, kScdBitGyro); }
void scd_detectAcce(af_Scene_Data* d) { report(d, kScdBitAcce); }
void scd_detectPD(af_Scene_Data* d) {
    report(d, kScdBitPd);
    report(d, kScdBitPdTarget);
    d->pd_target_fixed = af_scene_test::detectors().target_fixed;
}
void scd_detectLD(af_Scene_Data* d) { report(d, kScdBitLd); }
void scd_detectFV(af_Scene_Data* d) { report(d, kScdBitFv); }
void scd_detectGSum(af_Scene_Data* d) { report(d, kScdBitGSum); }
void scd_detectHist(af_Scene_Data* d) { report(d, kScdBitHist); }
void scd_detectAE(af_Scene_Data* d) { report(d, kScdBitAe); }
void scd_detectAER(af_Scene_Data* d) { report(d, kScdBitAer); }
void scd_detectAPSel(af_Scene_Data* d) { report(d, kScdBitApSel); }
void scd_detectZoom(af_Scene_Data* d) {
    d->zoom_tracking = 0;
    report(d, kScdBitZoom);
}
void scd_detectRefocus(af_Scene_Data* d) { report(d, kScdBitRefocus); }
