// Stands in for the MF module's scan control and full scan until its own code comes: nothing
// scanned. Nothing may rely on these values; the module's issue replaces this file.
#include "af_mf.h"

void MF_GetScanControl(const af_MF_Data*, af_MF_ScanControl* out) {
    if (out) *out = af_MF_ScanControl{};
}

void MF_SetScanControl(af_MF_Data*, const af_MF_ScanControl*) {}

void MF_SetLensGroup(af_MF_Data*, const int32_t*, int32_t) {}

void runAFFullScan(af_MF_Data*, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    if (out) *out = {in ? in->scan[0] : 0, 0};
}

void runAFLocalFullScan(af_MF_Data*, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    if (out) *out = {in ? in->lens_pos : 0, 0};
}
