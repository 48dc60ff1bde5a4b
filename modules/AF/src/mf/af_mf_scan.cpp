// The full scan and the local full scan, and the scan control the AF core sets each frame.
// These symbols stay together: the core's tests replace them as one.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#include "af_log.h"
#include "af_mf.h"
#include "af_mf_internal.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kPdNone = 1073741823;  // |PD| larger than any measured one
constexpr int32_t kPdMinPos = 50;        // positions at or below it never hold a PD minimum
constexpr int32_t kSettleMax = 101;      // settle frames whatever the tuning asks
constexpr int32_t kCurveLast = kAfFullScanCurveLen - 1;

// The windows the grid names; the buffer holds 16.
int32_t window_count(const af_MF_Data& d) {
    const int64_t w = d.m_i4WinW < 0 ? 0 : d.m_i4WinW;
    const int64_t h = d.m_i4WinH < 0 ? 0 : d.m_i4WinH;
    const int64_t n = w * h;
    return n > kAfFullScanWinMax ? kAfFullScanWinMax : static_cast<int32_t>(n);
}

// A history takes the newest point last; a triple is copied whole.
void shift3(int32_t pos[3], int32_t val[3], int32_t p, int32_t v) {
    pos[0] = pos[1];
    pos[1] = pos[2];
    pos[2] = p;
    val[0] = val[1];
    val[1] = val[2];
    val[2] = v;
}
void shift3(int32_t pos[3], int64_t val[3], int32_t p, int64_t v) {
    pos[0] = pos[1];
    pos[1] = pos[2];
    pos[2] = p;
    val[0] = val[1];
    val[1] = val[2];
    val[2] = v;
}
void copy3(int32_t to_pos[3], int32_t to_val[3], const int32_t pos[3], const int32_t val[3]) {
    for (int32_t i = 0; i < 3; ++i) {
        to_pos[i] = pos[i];
        to_val[i] = val[i];
    }
}
void copy3(int32_t to_pos[3], int64_t to_val[3], const int32_t pos[3], const int64_t val[3]) {
    for (int32_t i = 0; i < 3; ++i) {
        to_pos[i] = pos[i];
        to_val[i] = val[i];
    }
}

void reset_pd(af_FullScanPd& p) {
    for (int32_t i = 0; i < 3; ++i) {
        p.min_pos[i] = p.hist_pos[i] = 0;
        p.min_val[i] = p.hist_val[i] = kPdNone;
    }
}

// The smallest |PD| wins only when strictly smaller, away from the near end of the range.
void measure_pd(af_FullScanPd& p, int32_t* pd, int32_t pos) {
    *pd = af_SatI32(af_AbsI64(*pd));
    shift3(p.hist_pos, p.hist_val, pos, *pd);
    if (p.hist_val[1] < p.min_val[1] && p.hist_pos[1] > kPdMinPos) copy3(p.min_pos, p.min_val, p.hist_pos, p.hist_val);
}

// The curve index of a position: the scan's first sample is 0, scaled by k / 100.
int32_t curve_index(int64_t pos, int64_t start, int64_t k) {
    int64_t i = ((pos - start) * k) / 100;
    if (i < 0) i = 0;
    if (i > kCurveLast) i = kCurveLast;
    return static_cast<int32_t>(i);
}

void dump_append(af_MF_Data& d, int64_t pos, int64_t fv) {
    uint32_t i = d.m_u4DumpIdx > static_cast<uint32_t>(kCurveLast) ? kCurveLast : d.m_u4DumpIdx;
    d.m_rDump[i] = {pos, fv};
    d.m_u4DumpIdx = i >= static_cast<uint32_t>(kCurveLast) ? 0 : i + 1;
}

// A log line built from pieces, printed whole; text beyond the buffer is cut.
struct LineBuf {
    char text[1024] = {0};
    size_t len = 0;
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(text + len, sizeof(text) - len, format, args);
        va_end(args);
        if (n > 0) len += static_cast<size_t>(n);
        if (len >= sizeof(text)) len = sizeof(text) - 1;
    }
};

// The vertex of a scan triple: the FV peak of a peak triple, or the PD zero of a minimum triple
// of |PD| (negated). Before the scan's first sample a triple holds the cleared history (position
// 0, FV 0 or the largest |PD|), which is no measurement: a parabola through it puts the FV peak
// below the first sample, where the lens is refused or the scan ends short of the sharpest
// position, and the PD zero halfway to the next sample whatever the values. A largest FV (or a
// smallest |PD|) at the first sample is the vertex at that sample, as the vertex rule already
// gives the last sample when it is the largest. The scan's own first sample marks the triple: a
// range start the host moves during the scan is no sample of it, or a later one.
int32_t scan_vertex(const int32_t pos[3], const int64_t y[3], int32_t first) {
    if (pos[1] == first) return first;
    return af_ParabolaVertex(pos, y);
}

// The PD offset of every window for one PD: the PD zero position against the window's FV peak.
void pd_offsets(af_MF_Data& d, int32_t windows, bool second, bool show, const char* details,
                const char* final_hdr) {
    LineBuf line;
    line.add("%s", details);
    for (int32_t w = 0; w < windows; ++w) {
        af_FullScanWin& win = d.m_rWin[w];
        af_FullScanPd& p = second ? win.p2 : win.p1;
        int64_t neg[3];
        for (int32_t i = 0; i < 3; ++i) {
            p.min_val[i] = -p.min_val[i];
            neg[i] = p.min_val[i];
        }
        win.fv_peak = scan_vertex(win.peak_pos, win.peak_fv, d.scan_first);
        p.zero_pos = scan_vertex(p.min_pos, neg, d.scan_first);
        const int32_t diff = af_SatI32(static_cast<int64_t>(p.zero_pos) - win.fv_peak);
        (second ? win.diff2 : win.diff1) = diff;
        line.add("[%d](Cen)(%d - %d = %d)(%.2f)", w, p.zero_pos, win.fv_peak, diff, diff * 16.0 / 40.0);
    }
    if (show) af_log_print("%s\n", line.text);
    line.len = 0;
    line.add("%s", final_hdr);
    for (int32_t w = 0; w < windows; ++w) line.add("[%d] %d ", w, second ? d.m_rWin[w].diff2 : d.m_rWin[w].diff1);
    if (show) af_log_print("%s\n", line.text);
}

void scan_start(af_MF_Data& d, const af_MF_FullScanInput& in, int32_t start, int32_t step, int32_t windows,
                af_MF_ScanResult* out) {
    out->status = 2;
    for (int32_t w = 0; w < windows; ++w) {
        af_FullScanWin& win = d.m_rWin[w];
        for (int32_t i = 0; i < 3; ++i) {
            win.peak_pos[i] = win.hist_pos[i] = 0;
            win.peak_fv[i] = win.hist_fv[i] = 0;
        }
        reset_pd(win.p1);
        if (d.m_i4DualPd == 1) reset_pd(win.p2);
    }
    for (int64_t& fv : d.m_i8FvCurve) fv = 0;
    for (int32_t i = 0; i < 3; ++i) {
        d.m_i8PeakFv[i] = d.m_i8HistFv[i] = 0;
        d.m_i4PeakPos[i] = d.m_i4HistPos[i] = 0;
    }
    d.m_i4PreRunCnt = -2;
    mf_debug(d, 0, 8, 0);
    mf_debug(d, 115, in.mode, 0);
    mf_debug(d, 185, start, 1);
    mf_debug(d, 136, start, 1);
    mf_debug(d, 186, step, 1);
    mf_debug(d, 137, step, 1);
    mf_debug(d, 188, in.macro_pos, 1);
    mf_debug(d, 189, in.inf_pos, 1);
    AF_LOG("[AFMODE]%d step %d\n", in.mode, in.mode == 7 ? 2 : step);
    d.m_i4TargetPos = start;
    d.scan_first = start;
    out->target = start;
    if (d.m_i4DumpFlag >= 1) {
        d.m_u4DumpIdx = 0;
        for (af_FullScanDump& e : d.m_rDump) e = {0, 0};
    }
    mf_setState(d, 2);
}

void scan_settle(af_MF_Data& d, int32_t cur) {
    ++d.m_i4PreRunCnt;
    AF_LOG("[Fullscan] p mData->m_i4PreRunCnt %d/%d (cur/tar) %d/%d\n", d.m_i4PreRunCnt, d.m_i4PreRunTar, cur,
           d.m_i4TargetPos);
    if (cur != d.m_i4TargetPos) {
        mf_setState(d, 2);
    } else if (d.m_i4PreRunCnt >= d.m_i4PreRunTar || d.m_i4PreRunCnt >= kSettleMax) {
        mf_setState(d, 3);
    }
}

void scan_peak(af_MF_Data& d, int64_t k, int32_t windows, af_MF_ScanResult* out) {
    const int32_t peak = scan_vertex(d.m_i4PeakPos, d.m_i8PeakFv, d.scan_first);
    const bool show = g_af_log.pdoffset > 0 || g_af_log.level > 0;
    if (show) af_log_print("[Fullscan] [max] %d\n", peak);
    const bool dual = d.m_i4DualPd == 1;
    pd_offsets(d, windows, false, show, dual ? "[PDCAF][Details][LR]: " : "[PDCAF][Details]: ",
               dual ? "[PDCAF][Final][LR]: " : "[PDCAF][Final]: ");
    if (dual) pd_offsets(d, windows, true, show, "[PDCAF][Details][TB]: ", "[PDCAF][Final][TB]: ");
    LineBuf line;
    line.add("[Fullscan][Peak][%d]: ", d.m_i4ScanCnt);
    for (int32_t w = 0; w < windows; ++w) line.add("[%d](Cen) %d ", w, d.m_rWin[w].fv_peak);
    if (show) af_log_print("%s\n", line.text);
    mf_debug(d, 199, d.m_i4HbWord, 0);
    mf_debug(d, 190, peak, 0);
    mf_debug(d, 127, peak, 0);
    if (d.m_i4DumpFlag >= 1) {
        AF_LOG("[Fullscan] ***Peak %d\n", peak);
        AF_LOG("Fullscan_check [Peak]\t%d\t \n", peak);
        dump_append(d, peak, d.m_i8FvCurve[curve_index(peak, d.scan_first, k)]);
    }
    d.m_i8LastResult = peak;
    out->status = 1;
    d.m_i4PreRunCnt = 0;
    out->target = peak;
    mf_setState(d, 6);
}

void scan_measure(af_MF_Data& d, const af_MF_FullScanInput& in, int32_t end, int32_t step, int64_t k, int32_t windows,
                  af_MF_ScanResult* out) {
    const int32_t p = d.m_i4TargetPos;
    const int64_t f = in.frame_fv;
    shift3(d.m_i4HistPos, d.m_i8HistFv, p, f);
    for (int32_t w = 0; w < windows; ++w) {
        af_FullScanWin& win = d.m_rWin[w];
        shift3(win.hist_pos, win.hist_fv, p, d.m_i8WinFv[w]);
        if (win.hist_fv[1] > win.peak_fv[1]) copy3(win.peak_pos, win.peak_fv, win.hist_pos, win.hist_fv);
        measure_pd(win.p1, &win.pd1, p);
        if (d.m_i4DualPd == 1) measure_pd(win.p2, &win.pd2, p);
    }
    mf_debug(d, 198, static_cast<int32_t>(static_cast<uint32_t>(f)), 0);
    if (d.m_i8HistFv[1] > d.m_i8PeakFv[1]) copy3(d.m_i4PeakPos, d.m_i8PeakFv, d.m_i4HistPos, d.m_i8HistFv);
    AF_LOG("[p]%d [v]%d [m]%d %d %d\n", p, static_cast<int32_t>(f), static_cast<int32_t>(d.m_i8PeakFv[0]),
           static_cast<int32_t>(d.m_i8PeakFv[1]), static_cast<int32_t>(d.m_i8PeakFv[2]));
    AF_LOG("Fullscan_check [DAC]\t%d\t [Stp]%d\t, [PD value]\t%d\t , [CONF]\t%d\t , [FV]\t%d\t  \n", p, step,
           d.m_i4PdVal, d.m_i4PdConf, static_cast<int32_t>(f));
    if (d.m_i4DumpFlag >= 1) {
        d.m_i8FvCurve[curve_index(p, d.scan_first, k)] = f;
        AF_LOG("[Fullscan] %d/%d [p]%d [v]%ld [m]%d %d %d\n", p, end, p, static_cast<long>(f),
               static_cast<int32_t>(d.m_i8PeakFv[0]), static_cast<int32_t>(d.m_i8PeakFv[1]),
               static_cast<int32_t>(d.m_i8PeakFv[2]));
        dump_append(d, p, f);
    }
    const int64_t next = static_cast<int64_t>(p) + step;
    d.m_i4TargetPos = af_SatI32(next);
    if (next <= end) {
        out->target = d.m_i4TargetPos;
        d.m_i4PreRunCnt = 0;
        AF_LOG("[Fullscan] s mData->m_i4PreRunCnt %d/%d\n", 0, d.m_i4PreRunTar);
        mf_setState(d, d.m_i4PreRunTar == 0 && in.scan[0] == d.m_i4TargetPos ? 3 : 2);
    } else {
        mf_setState(d, 5);
        scan_peak(d, k, windows, out);
    }
}

}  // namespace

void MF_GetScanControl(const af_MF_Data* data, af_MF_ScanControl* out) {
    if (!out) return;
    *out = af_MF_ScanControl{};
    if (!data) return;
    out->state = data->m_i4State;
    out->scan_step = data->m_i4ScanStep;
    out->dump_flag = data->m_i4DumpFlag;
    out->pre_run_tar = data->m_i4PreRunTar;
    out->win_w = data->m_i4WinW;
    out->win_h = data->m_i4WinH;
    out->local_center = data->m_i4LocalCenter;
    out->local_range = data->m_i4LocalRange;
    out->last_result = data->m_i8LastResult;
}

void MF_SetScanControl(af_MF_Data* data, const af_MF_ScanControl* in) {
    if (!data || !in) return;
    if (data->m_i4State != in->state) mf_setState(*data, in->state);
    data->m_i4ScanStep = in->scan_step;
    data->m_i4DumpFlag = in->dump_flag;
    data->m_i4PreRunTar = in->pre_run_tar;
    data->m_i4WinW = in->win_w;
    data->m_i4WinH = in->win_h;
    data->m_i4LocalCenter = in->local_center;
    data->m_i4LocalRange = in->local_range;
    data->m_i8LastResult = in->last_result;
}

void MF_SetLensGroup(af_MF_Data* data, const int32_t steps[4], int32_t word36) {
    if (!data || !steps) return;
    for (int32_t i = 0; i < 4; ++i) data->m_i4SeekStep[i] = steps[i];
    data->m_i4SeekStep[4] = word36;
}

namespace {

void full_scan(af_MF_Data* data, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    if (!out) return;
    *out = {-1, 0, 0};
    if (!data || !in) return;
    af_MF_Data& d = *data;
    d.m_i4PdVal = in->pd_val;
    d.m_i4PdConf = in->pd_conf;
    d.m_i4HbWord = in->hb_word;
    d.m_i4DualPd = in->dual_pd;
    const int32_t windows = window_count(d);
    for (int32_t w = 0; w < windows; ++w) {
        d.m_rWin[w].pd1 = in->win_pd[w][0];
        if (d.m_i4DualPd == 1) d.m_rWin[w].pd2 = in->win_pd[w][1];
        d.m_i8WinFv[w] = in->win_fv[w];
    }

    d.m_i4MaxDac = af_LargestDac(d.m_i4MaxDac);
    const int32_t end = in->scan[1] == 0 ? d.m_i4MaxDac : in->scan[1];
    const int32_t start = in->scan[2];
    const int64_t range = static_cast<int64_t>(end) - start;
    uint32_t step = static_cast<uint32_t>(d.m_i4ScanStep) & 0xFFFFu;
    if (range < 1 || step == 0) {
        if (range < 0) AF_LOG("[runAFFullScan]Scan range NG or Scan %d ~ %d!!\n", start, end);
        if (step == 0) AF_LOG("[runAFFullScan]Scan step NG %d !!\n", 0);
        return;
    }
    if (start < 0) return;
    const uint64_t n = static_cast<uint64_t>(range) + 1;
    const int64_t k = n / step <= 1024 ? 100 : static_cast<int64_t>(102400 / n);
    if (step > n / 10) {
        AF_LOG("[runAFFullScan]Scan step NG %d !! fixed to %d\n", static_cast<int32_t>(step), static_cast<int32_t>(n / 10));
        // A range under ten codes would leave no step at all: scan it code by code.
        step = n / 10 == 0 ? 1 : static_cast<uint32_t>(n / 10);
    }
    const int32_t s = static_cast<int32_t>(step);
    switch (d.m_i4State) {
        case 1:
            // The core refuses a target while the lens is not ready: a scan started then would
            // wait at its first position for a lens that was never sent there.
            if (in->lens_not_ready != 1) scan_start(d, *in, start, s, windows, out);
            break;
        case 2: scan_settle(d, in->scan[0]); break;
        case 3: scan_measure(d, *in, end, s, k, windows, out); break;
        case 6:
            // The scan ends once the lens rests at its peak: the frames while the host reports the
            // lens not ready do not count, so a host is not told the scan is done while the lens
            // is still on its way there.
            if (in->lens_not_ready == 1) break;
            if (d.m_i4PreRunCnt++ >= 2) {
                if (d.m_i4DumpFlag >= 1) {
                    AF_LOG("[Fullscan] ====== Done ======\n");
                    AF_LOG("Fullscan_check ====== Done ====== \n");
                    d.m_i4DumpFlag = -1;
                }
                mf_setState(d, 0);
                ++d.m_i4ScanCnt;
            }
            break;
        default: break;
    }
}

void local_scan(af_MF_Data* data, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    if (!out) return;
    *out = {-1, 0, 0};
    if (!data || !in) return;
    af_MF_Data& d = *data;
    const int32_t cur = in->lens_pos;
    if (d.m_i4State == 1) {
        d.m_i4LocalStart = af_SatI32(static_cast<int64_t>(d.m_i4LocalCenter) - d.m_i4LocalRange);
        d.m_i4LocalEnd = af_SatI32(static_cast<int64_t>(d.m_i4LocalCenter) + d.m_i4LocalRange);
        AF_LOG("[AfAlgo]localfullscan%d ScanPos (From %d to %d), ", in->sync_phase, d.m_i4LocalStart, d.m_i4LocalEnd);
        AF_LOG("CenterPos=%d, Temp.=%d, frameT=%d\n", d.m_i4LocalCenter, in->temperature, in->frame_time);
        d.m_i8LocalMaxFv = 0;
        out->target = d.m_i4LocalStart;
        d.m_i4LocalWait = d.m_i4PreRunTar;
        mf_setState(d, 3);
    } else if (d.m_i4State == 3) {
        if (d.m_i4LocalWait > 0) {
            --d.m_i4LocalWait;
            return;
        }
        d.m_i4LocalWait = d.m_i4PreRunTar;
        const uint64_t fv = static_cast<uint64_t>(in->fv);
        if (fv > d.m_i8LocalMaxFv) {
            d.m_i8LocalMaxFv = fv;
            d.m_i4LocalMaxPos = cur;
        }
        if (in->sync_phase == 0) {
            AF_LOG("[AfAlgo]localfullscan%d Pos/FV result (%d %lld)max(%d)      ", in->sync_phase, cur,
                   static_cast<long long>(in->fv), d.m_i4LocalMaxPos);
        } else {
            AF_LOG("[AfAlgo]localfullscan%d Pos/FV result (%d %lld)max(        %d)", in->sync_phase, cur,
                   static_cast<long long>(in->fv), d.m_i4LocalMaxPos);
        }
        AF_LOG("Tempe %d frameT %d\n", in->temperature, in->frame_time);
        if (cur > d.m_i4LocalEnd) {
            out->target = d.m_i4LocalMaxPos;
            d.m_i8LastResult = d.m_i4LocalMaxPos;
            mf_setState(d, 0);
        } else {
            out->target = af_SatI32(static_cast<int64_t>(cur) + 1);
        }
    }
}

}  // namespace

void runAFFullScan(af_MF_Data* data, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    full_scan(data, in, out);
    if (out) out->state = data ? data->m_i4State : 0;
}

void runAFLocalFullScan(af_MF_Data* data, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    local_scan(data, in, out);
    if (out) out->state = data ? data->m_i4State : 0;
}
