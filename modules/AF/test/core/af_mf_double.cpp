// The MF double of the AF core's tests (linked before the MF library, so it replaces the scan
// file whole: the scan control and the scan runs).
#include "af_mf_double.h"

namespace af_mf_double {

MFDouble& mf() {
    static MFDouble d;
    return d;
}

}  // namespace af_mf_double

using af_mf_double::mf;

// mf/af_mf_scan.cpp
void MF_GetScanControl(const af_MF_Data*, af_MF_ScanControl* out) { *out = mf().scan; }
void MF_SetScanControl(af_MF_Data*, const af_MF_ScanControl* in) { mf().scan = *in; }
void MF_SetLensGroup(af_MF_Data*, const int32_t steps[4], int32_t word36) {
    mf().lens_group = {steps[0], steps[1], steps[2], steps[3], word36};
}
void runAFLocalFullScan(af_MF_Data*, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    mf().local_scans.push_back(*in);
    *out = mf().scan_result;
    out->state = mf().scan.state = mf().state_after;
}
void runAFFullScan(af_MF_Data*, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    mf().full_scans.push_back(*in);
    *out = mf().scan_result;
    out->state = mf().scan.state = mf().state_after;
}
