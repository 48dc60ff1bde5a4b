// The SyncAF words the AF core's frame exchanges with the module: the new result, the slave's
// hold, the first-launch wait, the master's words and the refreshed references, and the frame's
// three calls made of them (the answer at the sync input, the input step's record, the end).
#include "af_syncaf.h"

#include "af_numeric.h"

void SyncAF_GetFrameWords(const af_SyncAF_Data* data, af_SyncAF_FrameWords* out) {
    if (!out) return;
    *out = {};
    if (!data) return;
    out->sync_phase = data->i4SyncPhase;
    out->sync_mode = data->i4SyncMode;
    out->slave_countdown = data->i4SlaveWait;
    out->first_launch = data->i4FirstLaunch;
    out->launch_frame = data->i4SyncFrame;
}

void SyncAF_SetSlaveCountdown(af_SyncAF_Data* data, int32_t count) {
    if (data) data->i4SlaveWait = count;
}

void SyncAF_ClearFirstLaunch(af_SyncAF_Data* data) {
    if (data) data->i4FirstLaunch = 0;
}

void SyncAF_SetMasterFdStatus(af_SyncAF_Data* data, int32_t fd_status) {
    if (data) data->i4CoreRef = fd_status;
}

int32_t SyncAF_TakeNewResult(af_SyncAF_Data* data, int32_t* dac, int32_t* peer_ref) {
    if (!data || data->i4SyncNew == 0) return 0;
    data->i4SyncNew = 0;
    if (dac) *dac = data->i4SyncDac;
    if (peer_ref) *peer_ref = data->i4PeerRef;
    return 1;
}

void SyncAF_SetFirstLaunch(af_SyncAF_Data* data, int32_t first_launch) {
    if (data) data->i4FirstLaunch = first_launch;
}

void SyncAF_SetMasterWords(af_SyncAF_Data* data, int32_t soft_ae_stable, const af_Rect* area, int32_t area_type,
                           int32_t range_min, int32_t range_max) {
    if (!data) return;
    data->i4Ae = soft_ae_stable;
    if (area) {
        data->rCarry[1] = area->x;
        data->rCarry[2] = area->y;
        data->rCarry[3] = area->w;
        data->rCarry[4] = area->h;
    }
    data->rCarry[5] = area_type;
    data->i4DacMin = range_min;
    data->i4DacMax = range_max;
}

int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data* data) { return data ? data->i4Ae : 0; }

// The references follow the posture: the bases are what initialisation computed, the offset is
// the Table module's of this frame. Sums beyond int32 are not lens positions: limited.
void SyncAF_RefreshReferences(af_SyncAF_Data* data, int32_t posture_offset, int32_t lens_pos) {
    if (!data) return;
    auto moved = [posture_offset](int32_t base) { return af_SatI32(static_cast<int64_t>(base) + posture_offset); };
    data->i4OtpMid = moved(data->i4OtpMidBase);
    data->i4OtpInf = moved(data->i4OtpInfBase);
    data->i4OtpMac = moved(data->i4OtpMacBase);
    data->i4TableMin = moved(data->i4TableMinBase);
    data->i4TableMax = moved(data->i4TableMaxBase);
    data->i4LastAfResult = lens_pos;
}

void SyncAF_TakeFrame(af_SyncAF_Data* data, af_SyncAF_FrameOut* out) {
    if (!out) return;
    *out = {};
    if (!data) return;
    if (SyncAF_TakeNewResult(data, &out->new_dac, &out->peer_ref) != 0) {
        out->new_result = 1;
        // The peer saw no face: the first launch waits for it.
        SyncAF_SetFirstLaunch(data, out->peer_ref == 0 ? 1 : 0);
    }
    SyncAF_GetFrameWords(data, &out->words);
    out->master_soft_ae_stable = SyncAF_GetMasterSoftAeStable(data);
}

void SyncAF_RunFrame(af_SyncAF_Data* data, const af_SyncAF_FrameIn* in) {
    if (!data || !in) return;
    if (in->master_words) {
        SyncAF_SetMasterWords(data, in->soft_ae_stable, &in->area, in->area_type, in->range_min, in->range_max);
    }
    SyncAF_RefreshReferences(data, in->posture_offset, in->lens_pos);
}

void SyncAF_EndFrame(af_SyncAF_Data* data, const af_SyncAF_FrameEnd* in) {
    if (!data || !in) return;
    if (in->slave_held && data->i4SlaveWait > 0) SyncAF_SetSlaveCountdown(data, data->i4SlaveWait - 1);
    if (in->launch_timed_out) SyncAF_ClearFirstLaunch(data);
    if (in->master) SyncAF_SetMasterFdStatus(data, in->fd_status);
}
