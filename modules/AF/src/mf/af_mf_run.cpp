// Manual focus: approach the target in up to four shrinking steps from the side the lens comes
// from, then report the FV reached.
#include <stdint.h>

#include "af_log.h"
#include "af_mf.h"
#include "af_mf_internal.h"
#include "af_numeric.h"

namespace {

// The lens stops short of the target by the level's step, on the side it comes from.
int32_t approach(const af_MF_Data& d, int32_t level, int32_t cur) {
    const int64_t step = d.m_i4SeekStep[level];
    const int64_t t = d.m_i4TargetPos;
    return af_SatI32(t > cur ? t - step : t + step);
}

void start_entries(const af_MF_Data& d, const af_MF_RunInput& in) {
    const struct {
        int32_t id, value;
        uint32_t flag;
    } entries[] = {
        {0, 8, 0},           {83, in.mode, 0},      {115, in.mode, 0},     {92, in.th_h0, 1},
        {93, in.th_h1, 1},   {94, in.th_v, 1},      {97, in.crop.w, 0},    {98, in.crop.h, 1},
        {99, in.crop.x, 1},  {100, in.crop.y, 1},   {122, in.crop.w, 0},   {123, in.crop.h, 1},
        {120, in.crop.x, 1}, {121, in.crop.y, 1},   {86, in.area.x, 0},    {87, in.area.y, 1},
        {88, in.area.w, 1},  {89, in.area.h, 1},    {116, in.area.x, 0},   {117, in.area.y, 1},
        {118, in.area.w, 1}, {119, in.area.h, 1},
    };
    for (const auto& e : entries) mf_debug(d, e.id, e.value, e.flag);
}

bool run(af_MF_Data* data, const af_MF_RunInput* in, int32_t* target) {
    af_MF_Data& d = *data;
    const int32_t cur = in->cur_pos;
    *target = cur;
    // The core refuses a target while the lens is not ready: a step taken then would be lost,
    // and the lens left short of the target by the steps it missed. The run waits for the lens,
    // so that every approach is reached and the report is the FV at the target.
    const bool steps = d.m_i4State == 1 || d.m_i4State == 3 || d.m_i4State == 5;
    if (steps && in->lens_not_ready == 1) return false;
    switch (d.m_i4State) {
        case 1: {
            start_entries(d, *in);
            AF_LOG("[runMF]init[CurrPos]%d [Target]%d\n", cur, d.m_i4TargetPos);
            const int32_t level = MF_GetStepLevel(data, d.m_i4TargetPos, cur);
            d.m_i4SeekLevel = level;
            if (level == 0) {
                *target = d.m_i4TargetPos;
                mf_setState(d, 5);
            } else {
                mf_setState(d, 3);
                *target = approach(d, level, cur);
            }
            return true;
        }
        case 3: {
            int32_t level = d.m_i4SeekLevel - 1;
            if (level < 0) level = 0;
            if (level > 4) level = 4;
            d.m_i4SeekLevel = level;
            *target = approach(d, level, cur);
            AF_LOG("[runMF]seek[CurrPos]%d\n", *target);
            if (level == 0) mf_setState(d, 5);
            return true;
        }
        case 5: {
            const uint64_t fv = static_cast<uint64_t>(in->fv);
            const int32_t hi = static_cast<int32_t>(static_cast<uint32_t>(fv >> 32));
            const int32_t lo = static_cast<int32_t>(static_cast<uint32_t>(fv));
            mf_debug(d, 223, cur, 0);
            mf_debug(d, 224, hi, 1);
            mf_debug(d, 225, lo, 1);
            AF_LOG("[MF]%d,{%d<<%d}\n", cur, hi, lo);
            mf_setState(d, 0);
            return false;
        }
        case 6:
            if (d.m_i4PreRunCnt++ >= 10) mf_setState(d, 3);
            return false;
        default: return false;
    }
}

}  // namespace

bool runMF(af_MF_Data* data, const af_MF_RunInput* in, af_MF_ScanResult* out) {
    if (!out) return false;
    *out = {-1, 0, data ? data->m_i4State : 0};
    if (!data || !in) return false;
    const bool drive = run(data, in, &out->target);
    out->state = data->m_i4State;
    return drive;
}
