// The recording doubles of the AF core's tests.
#include "af_core_doubles.h"

#include "af_syncaf.h"

namespace af_core_doubles {

SyncAFDouble& syncaf() {
    static SyncAFDouble d;
    return d;
}

}  // namespace af_core_doubles

void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state) {
    if (data) af_core_doubles::syncaf().states.push_back(state);
}

int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data*) { return af_core_doubles::syncaf().manual_otp_mid; }

void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid) {
    if (data) af_core_doubles::syncaf().otp_mids.push_back(otp_mid);
}
