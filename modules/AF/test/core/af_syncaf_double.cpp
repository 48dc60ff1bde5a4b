// The multi-camera sync double of the AF core's tests (linked before the SyncAF library, so it
// replaces its frame interface and the state machine's calls).
#include "af_syncaf_double.h"

namespace af_syncaf_double {

SyncAFDouble& syncaf() {
    static SyncAFDouble d;
    return d;
}

}  // namespace af_syncaf_double

using af_syncaf_double::syncaf;

// sync/af_syncaf_frame.cpp
void SyncAF_TakeFrame(af_SyncAF_Data*, af_SyncAF_FrameOut* out) {
    *out = syncaf().answer;
    syncaf().answer.new_result = 0;
}
void SyncAF_RunFrame(af_SyncAF_Data*, const af_SyncAF_FrameIn* in) { syncaf().frame_ins.push_back(*in); }
void SyncAF_EndFrame(af_SyncAF_Data*, const af_SyncAF_FrameEnd* in) { syncaf().frame_ends.push_back(*in); }

// sync/af_syncaf_core.cpp
void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state) {
    if (data) syncaf().states.push_back(state);
}
int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data*) { return syncaf().manual_otp_mid; }
void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid) {
    if (data) syncaf().otp_mids.push_back(otp_mid);
}
int32_t SyncAF_GetSyncMode(const af_SyncAF_Data*) { return syncaf().sync_mode; }
int32_t SyncAF_GetSyncPhase(const af_SyncAF_Data*) { return syncaf().sync_phase; }
void SyncAF_EndFdWait(af_SyncAF_Data*, int32_t lens_pos) { syncaf().fd_wait_ends.push_back(lens_pos); }
