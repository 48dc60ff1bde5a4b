// The SyncAF words the AF state machine reads and writes: the mirrored AF state, the role, the
// phase, the OTP middle and the wait for the peer's face.
#include "af_syncaf.h"

void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state) {
    if (data) data->i4AfState = state;
}

int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data* data) { return data ? data->i4ManualOtpMid : 0; }

void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid) {
    if (data) data->i4OtpMid = data->i4OtpMidBase = otp_mid;
}

int32_t SyncAF_GetSyncMode(const af_SyncAF_Data* data) { return data ? data->i4SyncMode : 0; }

int32_t SyncAF_GetSyncPhase(const af_SyncAF_Data* data) { return data ? data->i4SyncPhase : 0; }

// The face wait is the first-launch wait: it began when the new result arrived.
int32_t SyncAF_GetFdWait(const af_SyncAF_Data* data, int32_t* frame) {
    if (frame) *frame = data ? data->i4SyncFrame : 0;
    return data && data->i4FirstLaunch != 0 ? 1 : 0;
}

void SyncAF_EndFdWait(af_SyncAF_Data* data, int32_t lens_pos) {
    if (!data) return;
    data->i4FirstLaunch = 0;
    data->i4AfResult = lens_pos;
}
