// The SyncAF commands: one camera's AF instance fills a sync record, the host carries it to the
// other camera's, which maps the sender's lens position into its own DAC scale by linear
// interpolation between the two cameras' calibrations (OTP). With calibrations of three points
// or more the two ranges are first aligned to the conditions both were calibrated at.
#include <algorithm>
#include <string.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_syncaf.h"

namespace {

// i4SyncState once any command 38 ran: the alignment's first camera is then the sender of 38.
constexpr int32_t kStateSynced = 5;
// Frames a slave holds its search while its master searches.
constexpr int32_t kSlaveWaitFrames = 60;
// Calibrations of this many points or more carry references to align.
constexpr int32_t kQtyAligned = 3;
// AF_SET_SYNC_MANUAL_MODE values the tuning's manual mode does not override.
constexpr uint32_t kKeepModeA = 254;
constexpr uint32_t kKeepModeB = 255;
constexpr int32_t kAfModeManualFocus = 6;
// The "[CAT][AF]" line's order word.
constexpr int32_t kCatOrder = 8;
// Tags of the debug lines: the record sent or taken, the result, the kept record.
constexpr int32_t kTagSent = 1;
constexpr int32_t kTagResult = 2;
constexpr int32_t kTagKept = 8;

// Idle (0) and Monitor (7) are the AF states without a running search.
bool searching(int32_t af_state) { return af_state != 0 && af_state != 7; }

// The middle position as the macro point when it lies strictly inside the range.
int32_t middle_or_macro(int32_t inf, int32_t macro, int32_t mid) { return inf < mid && mid < macro ? mid : macro; }

// The highest position a mapping may give: the focus range a master's core gave, or, before any
// frame gave one, the largest DAC (a range of 0 would map every position to 0).
int32_t mapping_max(const af_SyncAF_Data& d) { return d.i4DacMax != 0 ? d.i4DacMax : d.i4MaxDac; }

// Maps `pos` from [a0, a1] to [b0, b1], truncating, then limits it to the mapping limits. False
// when either range is empty, negative or beyond the largest DAC: nothing to map with.
bool map_position(const af_SyncAF_Data& d, int32_t pos, int32_t a0, int32_t a1, int32_t b0, int32_t b1, int32_t* out) {
    const int32_t top = d.i4MaxDac;
    if (!(b1 > b0 && a1 > a0 && a0 >= 0 && b0 >= 0 && a1 <= top && b1 <= top)) return false;
    // Spans are below 65,536 and the position an int32: the product fits 64 bits.
    int64_t v = b0 + static_cast<int64_t>(b1 - b0) * (static_cast<int64_t>(pos) - a0) / (a1 - a0);
    const int32_t hi = mapping_max(d);
    if (v > hi) v = hi;
    if (v < d.i4DacMin) v = d.i4DacMin;
    *out = static_cast<int32_t>(v);
    return true;
}

// One camera's side of an alignment: its calibration and OTP.
struct Side {
    const af_SyncOtpInfo* info;
    int32_t inf, macro, mid;
};

// inf + (macro - inf) x percent / 100, truncated. Calibrations come from the host: the span of
// two int32 times an int32 fits 64 bits, and a result beyond int32 is limited, not wrapped.
int32_t shifted(const Side& s, int32_t percent) {
    const int64_t span = static_cast<int64_t>(s.macro) - s.inf;
    return af_SatI32(s.inf + span * percent / 100);
}

// The second camera's macro point when only it moves: its middle when that lies inside its range.
int32_t macro_point(const Side& s, int32_t percent) {
    return s.inf < s.mid && s.mid < s.macro ? s.mid : shifted(s, percent);
}

// Aligns the two ranges to the calibration conditions: at each end the camera calibrated at the
// lower reference keeps its OTP position and the other's is moved by its shift. Writes the first
// camera's range to record +20/+24 and the second's to +32/+36; returns the tag (1..3 for the
// infinity case, plus 10..30 for the macro case).
int32_t align(const af_SyncAF_Data& d, const Side& first, const Side& second, af_SyncRecord* r) {
    const af_SyncOtpInfo& i1 = *first.info;
    const af_SyncOtpInfo& i2 = *second.info;
    AF_LOG("GetSync Mapping-in M(%d-%d,%d-%d-%d,%d-%d,%d-%d),S(%d-%d,%d-%d-%d,%d-%d,%d-%d)\n", i1.inf_ref, i1.macro_ref,
           first.inf, first.macro, first.mid, i1.inf_shift, i1.macro_shift, i1.qty, i1.tuning_byte, i2.inf_ref,
           i2.macro_ref, second.inf, second.macro, second.mid, i2.inf_shift, i2.macro_shift, i2.qty, i2.tuning_byte);
    int32_t tag;
    if (i2.inf_ref < i1.inf_ref) {
        r->otp1_inf = first.inf;
        r->otp2_inf = shifted(second, i2.inf_shift);
        tag = 1;
    } else if (i2.inf_ref == i1.inf_ref) {
        r->otp1_inf = first.inf;
        r->otp2_inf = second.inf;
        tag = 3;
    } else {
        r->otp1_inf = shifted(first, i1.inf_shift);
        r->otp2_inf = second.inf;
        tag = 2;
    }
    if (i2.macro_ref < i1.macro_ref) {
        r->otp1_macro = first.macro;
        r->otp2_macro = macro_point(second, i2.macro_shift);
        tag += 10;
    } else if (i2.macro_ref > i1.macro_ref) {
        r->otp1_macro = macro_point(first, i1.macro_shift);
        r->otp2_macro = second.macro;
        tag += 20;
    } else {
        r->otp1_macro = first.macro;
        r->otp2_macro = second.macro;
        tag += 30;
    }
    if (d.i4SyncMode == kAfSyncMaster) {
        AF_LOG("GetSync Mappingtag --%d, %d %d %d %d\n", tag, r->otp1_inf, r->otp1_macro, r->otp2_inf, r->otp2_macro);
    }
    return tag;
}

// Before any command 38 the camera that runs the step is the first and its peer of command 17
// the second; after it, the sender of 38 is the first and this camera the second.
int32_t align_by_state(const af_SyncAF_Data& d, af_SyncRecord* r) {
    const Side own = {&d.rOwnInfo, d.i4OtpInf, d.i4OtpMac, d.i4OtpMid};
    if (d.i4SyncState != kStateSynced) {
        const Side peer = {&d.rPeerInfo, d.i4PeerOtpInf, d.i4PeerOtpMac, d.i4PeerOtpMid};
        return align(d, own, peer, r);
    }
    const Side sender = {&d.rPeerInfo38, d.i4PeerOtpInf38, d.i4PeerOtpMac38, d.i4PeerOtpMid38};
    return align(d, sender, own, r);
}

void debug_lines(const af_SyncAF_Data& d, int32_t tag, const af_SyncRecord& r) {
    if (g_af_log.debug_enable == 0) return;
    AF_LOG_CAT("[GetSyncIO][CAT][AF]order:%d sync_mode:%d sync_status:%d MInfDac:%d\n", kCatOrder, r.sync_mode,
               r.sync_status, r.otp1_inf);
    const int32_t mode = d.i4SyncState == kStateSynced ? d.i4SyncMode : r.sync_mode;
    AF_LOG("GetSyncIO%d mode%d, OTP(%d,%d,%d,%d), ret(%d,%d), OriSdac(%d), mxy(%d,%d), mafc(%d), AE(%d) rnglimit(%d "
           "%d)\n",
           tag, mode, r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro, r.af_result, r.sync_dac, r.own_dac, r.carry[1],
           r.carry[2], r.af_state, r.ae, d.i4RngMin, d.i4RngMax);
}

void log_qty_mismatch(const af_SyncOtpInfo& own, const af_SyncOtpInfo& peer) {
    AF_LOG("[syncAF] Parameter Master/Slave Qty is not match (%d, %d)\n", own.qty, peer.qty);
}

// A master takes a new result for its core; a slave holds its search while the sender searches.
void take_result(af_SyncAF_Data* d, int32_t sender_state) {
    if (d->i4SyncMode == kAfSyncMaster) {
        d->i4SyncNew = 1;
        d->i4SyncFrame = std::max(d->i4FrameNo, 0);
    } else if (d->i4SyncMode == kAfSyncSlave) {
        d->i4SlaveWait = searching(sender_state) ? kSlaveWaitFrames : 0;
    }
}

}  // namespace

void SyncAF_SetFrameNumber(af_SyncAF_Data* data, int32_t frame_number) {
    if (data) data->i4FrameNo = frame_number;
}

void SyncAF_SetManualSyncMode(af_SyncAF_Data* data, uint32_t mode, int32_t manual_mode, int32_t* af_mode) {
    if (!data) return;
    if (manual_mode > 0 && mode != kKeepModeA && mode != kKeepModeB) {
        mode = static_cast<uint32_t>(manual_mode);
        AF_LOG("GetSyncIO Manual AF sync mode %d\n", manual_mode);
    }
    if (mode == kAfSyncMaster) {
        data->i4SyncMode = kAfSyncMaster;
    } else if (mode == kAfSyncSlave) {
        data->i4SyncMode = kAfSyncSlave;
        data->i4SyncPhase = 2;
        if (af_mode) *af_mode = kAfModeManualFocus;
    }
}

void SyncAF_GetSyncOutput(af_SyncAF_Data* data, af_SyncRecord* record, int32_t focus_pos) {
    if (!data || !record) return;
    record->output_otp = data->rOwnInfo;
    record->otp2_inf = data->i4OtpInf;
    record->otp2_macro = data->i4OtpMac;
    record->otp2_mid = data->i4OtpMid;
    if (data->rOwnInfo.qty < kQtyAligned) {
        record->otp2_macro = middle_or_macro(data->i4OtpInf, data->i4OtpMac, data->i4OtpMid);
    }
    record->own_dac = focus_pos;
    record->sync_mode = data->i4SyncMode;
    // The table range packed for the peer's command 17; positions are 16-bit.
    record->sync_dac = static_cast<int32_t>(static_cast<uint32_t>(data->i4TableMin) * 65536u +
                                            static_cast<uint32_t>(data->i4TableMax));
}

int32_t GetSyncIO(af_SyncAF_Data* data, af_SyncRecord* record, int32_t requested_pos, int32_t reference,
                  int32_t sync_off) {
    if (!data || !record) return kAfSyncNoMapping;
    af_SyncAF_Data& d = *data;
    af_SyncRecord& r = *record;
    d.i4MaxDac = af_LargestDac(d.i4MaxDac);
    if (sync_off == 1) {
        AF_LOG("GetSyncIO AF sync OFF");
        return r.own_dac;
    }

    d.i4SyncMode = r.sync_mode;
    d.i4PeerOtpInf = r.otp2_inf;
    d.i4PeerOtpMac = r.otp2_macro;
    d.i4PeerOtpMid = r.otp2_mid;
    if (d.i4SyncMode == kAfSyncMaster && searching(d.i4AfState)) {
        d.i4LastAfResult = d.i4AfResult;
        AF_LOG("[GetSyncIO] AF doing, use last af result %d ", d.i4LastAfResult);
    }
    r.af_result = d.i4LastAfResult;
    d.rPeerInfo = r.output_otp;
    r.sender_otp = d.rOwnInfo;
    if (d.i4DacMax == 0) d.i4DacMax = d.i4MaxDac;

    // The peer's table range, packed by its command 16.
    int32_t low = af_ClampI32(r.sync_dac / 65536, d.i4DacMin, d.i4DacMax);
    int32_t high = af_ClampI32(r.sync_dac % 65536, d.i4DacMin, d.i4DacMax);
    if (high <= low) {
        low = d.i4DacMin;
        high = d.i4DacMax;
    }
    d.i4RngMin = low;
    d.i4RngMax = high;
    if (d.i4SyncMode == kAfSyncMaster) debug_lines(d, kTagSent, r);

    int32_t result = kAfSyncNoMapping;
    bool mapped = false;
    if (d.rOwnInfo.qty == d.rPeerInfo.qty || d.i4SyncMode == 0) {
        if (d.rOwnInfo.qty < kQtyAligned) {
            r.otp1_inf = d.i4OtpInf;
            r.otp1_macro = middle_or_macro(d.i4OtpInf, d.i4OtpMac, d.i4OtpMid);
        } else {
            align_by_state(d, &r);
        }
        mapped = map_position(d, requested_pos, r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro, &result);
        if (!mapped) result = kAfSyncNoMapping;
    } else {
        log_qty_mismatch(d.rOwnInfo, d.rPeerInfo);
        result = r.own_dac;
        mapped = true;
    }

    r.sync_dac = result;
    r.reference = reference;
    memcpy(r.carry, d.rCarry, sizeof r.carry);
    r.af_state = d.i4AfState;
    r.ae = d.i4Ae;
    if (r.otp1_inf == 0 || r.otp1_macro == 0 || r.otp2_inf == 0 || r.otp2_macro == 0) {
        AF_LOG("GetSyncIO AF_OTP_zero (%d,%d,%d,%d), return %d\n", r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro,
               kAfSyncNoMapping);
        return kAfSyncNoMapping;
    }
    // A failed mapping stays 65535: limiting it would hand the peer a plausible position.
    if (!mapped) {
        AF_LOG("[GetSyncIO] mapping fail! return %d\n", kAfSyncNoMapping);
        debug_lines(d, kTagResult, r);
        return kAfSyncNoMapping;
    }
    if (d.i4RngMax != 0 && (result < d.i4RngMin || result > d.i4RngMax)) {
        AF_LOG("[GetSyncIO!]ret %d out of range, ", result);
        result = af_ClampI32(result, d.i4RngMin, d.i4RngMax);
        AF_LOG("limit to %d (%d-%d)!\n ", result, d.i4RngMin, d.i4RngMax);
    }
    r.sync_dac = result;
    debug_lines(d, kTagResult, r);
    return result;
}

void SyncAF_SetSyncData(af_SyncAF_Data* data, af_SyncRecord* record) {
    if (!data || !record) return;
    memcpy(data->rCarry, record->carry, sizeof data->rCarry);
    data->i4Ae = record->ae;
    data->i4SyncDac = record->sync_dac;
    data->i4PeerRef = record->reference;
    if (data->i4SyncMode == kAfSyncMaster) data->i4SyncPhase = 0;
    take_result(data, record->af_state);
}

void SyncAF_KeepSyncInfo(af_SyncAF_Data* data, const af_SyncRecord* record) {
    if (!data || !record) return;
    const af_SyncRecord& r = *record;
    data->rSnapshot = {r.sync_mode, r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro,
                       r.af_result, r.sync_dac, r.own_dac, r.af_state, r.ae};
}

void SyncAF_SetSyncInfo(af_SyncAF_Data* data, af_SyncRecord* record, int32_t af_mode) {
    if (!data || !record) return;
    SyncAF_KeepSyncInfo(data, record);
    debug_lines(*data, kTagKept, *record);
    if (data->i4SyncMode == kAfSyncSlave && af_mode != kAfModeManualFocus) {
        data->i4SyncPhase = 0;
    } else if (data->i4SyncMode == kAfSyncMaster) {
        data->i4SyncPhase = 3;
    }
}

void updateAFOTPInfo(af_SyncAF_Data* data, const void* otp, int32_t size) {
    if (!data || !otp) return;
    // The host may give only the 16 values: what it gives is taken, the rest is zero.
    af_SyncOtpInfo info = {};
    const int32_t n = size < 0 ? 0 : (size > static_cast<int32_t>(sizeof info) ? static_cast<int32_t>(sizeof info) : size);
    memcpy(&info, otp, static_cast<size_t>(n));
    data->rOwnInfo = info;
    AF_LOG("[updateAFOTPInfo] %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", info.cal0, info.cal1, info.cal2,
           info.cal3, info.cal4, info.cal5, info.cal6, info.cal7, info.cal8, info.cal9, info.cal10, info.cal11,
           info.cal12, info.cal13, info.cal14, info.cal15);
}

int32_t syncAF(af_SyncAF_Data* data, int32_t flag, af_SyncRecord* record) {
    if (!data || !record) return -1;
    af_SyncAF_Data& d = *data;
    af_SyncRecord& r = *record;
    d.i4SyncState = kStateSynced;
    // The sender's word: 0 makes this camera a master, 1 a slave, 2 the stored mode.
    static const int32_t kModes[3] = {kAfSyncMaster, kAfSyncSlave, kAfSyncStored};
    static const int32_t kPhases[3] = {3, 2, 4};
    const bool known = r.sync_mode >= 0 && r.sync_mode <= 2;
    if (known) d.i4SyncMode = kModes[r.sync_mode];

    if (flag == 0) {
        r.otp1_inf = d.i4OtpInf;
        r.otp1_macro = d.i4OtpMac;
        r.otp1_mid = d.i4OtpMid;
        r.af_result = d.i4LastAfResult;
        memcpy(r.carry, d.rCarry, sizeof r.carry);
        r.reference = d.i4CoreRef;
        r.af_state = d.i4AfState;
        r.ae = d.i4Ae;
        r.sender_otp = d.rOwnInfo;
        d.i4SyncPhase = 0;
        debug_lines(d, kTagSent, r);
        return -1;
    }

    if (known) d.i4SyncPhase = kPhases[r.sync_mode];
    r.otp2_inf = d.i4OtpInf;
    r.otp2_macro = d.i4OtpMac;
    d.i4Ae = r.ae;
    d.i4PeerRef = r.reference;
    d.i4SyncDac = d.i4LastAfResult;
    d.rPeerInfo38 = r.sender_otp;
    d.i4PeerOtpInf38 = r.otp1_inf;
    d.i4PeerOtpMac38 = r.otp1_macro;
    d.i4PeerOtpMid38 = r.otp1_mid;
    if (d.rOwnInfo.qty != d.rPeerInfo38.qty) {
        log_qty_mismatch(d.rOwnInfo, d.rPeerInfo38);
        return -1;
    }
    debug_lines(d, kTagResult, r);

    if (d.rOwnInfo.qty < kQtyAligned) {
        if (r.otp1_inf < r.otp1_mid && r.otp1_mid < r.otp1_macro) r.otp1_macro = r.otp1_mid;
    } else {
        align_by_state(d, &r);
    }
    int32_t result = 0;
    // No mapping is no position: the lens is not sent anywhere.
    if (!map_position(d, r.af_result, r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro, &result)) {
        AF_LOG("[syncAF] mapping fail! (%d,%d)->(%d,%d)\n", r.otp1_inf, r.otp1_macro, r.otp2_inf, r.otp2_macro);
        return -1;
    }
    if (d.i4TableMax != 0 && (result < d.i4TableMin || result > d.i4TableMax)) {
        AF_LOG("[GetSyncIO!]ret %d out of range, %d ~ %d ", result, d.i4TableMin, d.i4TableMax);
        result = af_ClampI32(result, d.i4TableMin, d.i4TableMax);
    }
    d.i4SyncDac = result;
    take_result(&d, r.af_state);
    debug_lines(d, kTagKept, r);
    return result;
}

int32_t SyncAF_GetDebugValues(const af_SyncAF_Data* data, af_SyncAF_DebugValues* out) {
    if (!out) return 0;
    *out = {};
    if (!data) return 0;
    const af_SyncAF_Snapshot& s = data->rSnapshot;
    const int32_t values[kAfSyncDebugCount] = {s.sync_mode, s.otp1_inf, s.otp1_macro, s.otp2_inf, s.otp2_macro,
                                               s.af_result, s.sync_dac, s.own_dac, s.af_state, s.ae};
    int32_t any = 0;
    for (int32_t i = 0; i < kAfSyncDebugCount; ++i) {
        out->values[i] = values[i];
        if (values[i] != 0) any = 1;
    }
    return any;
}
