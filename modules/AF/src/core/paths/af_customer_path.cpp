// The customer commands: the statistics hardware in the customer's simplified form, the
// statistics parsed into a plain block grid, and the built-in contrast scan of
// AF_CUSTOMER_HANDLE.
#include <string.h>
#include "af_device.h"

#include "af_core.h"
#include "af_init.h"
#include "af_log.h"
#include "af_main.h"
#include "af_property.h"
#include "af_stats.h"

namespace {

constexpr int32_t kSatThreshold = 240;
constexpr int32_t kThresholdH = 4;
constexpr int32_t kThresholdV = 5;
constexpr int32_t kFilterPreview = 1;
constexpr int32_t kDefaultStart = 200;
constexpr int32_t kDefaultEnd = 800;
// Frames after a finished scan before a rising AE-stable may start another.
constexpr int32_t kRestartFrames = 30;
constexpr int32_t kVerticalWeight = 4;
constexpr int32_t kSearchFirst = 4;   // search type while the scan's first point is pending
constexpr int32_t kSearchRunning = 3;
constexpr int32_t kRoiSel = 4;
constexpr int32_t kEvDiffReq = 1600;
constexpr int32_t kEvDiffX1000 = 2000;

// The previous AE-stable value of the scan, one for the process: every device's frames move it.
int32_t g_prev_ae_stable = 0;

// Totals over the block grid, in 64 bits because they add up many blocks. The two grid dimensions
// are kept beside them for the log.
struct Sums {
    int64_t fvh, fvv, r, g, b;
    int32_t h_num, v_num;
};

// The customer statistics the input names: a null pointer sums nothing; a grid beyond the
// record's blocks sums nothing and is logged.
Sums sum_blocks(const af_CusHandleInput& in) {
    Sums s = {};
    const af_CusStatsOutput* stats = static_cast<const af_CusStatsOutput*>(in.stats.ptr);
    if (!stats) return s;
    s.h_num = stats->blk_num_x;
    s.v_num = stats->blk_num_y;
    // Multiplied in 64 bits so that two large dimensions cannot overflow and slip under the block
    // limit.
    const int64_t blocks = static_cast<int64_t>(s.h_num) * s.v_num;
    // Each dimension is tested for its sign as well as the product, since -2 by -3 gives 6 blocks
    // and would pass a test of the product alone. On refusal the sums stay 0 but the dimensions
    // are still returned.
    if (s.h_num < 0 || s.v_num < 0 || blocks > AF_CUSTOMER_MAX_BLOCKS) {
        AF_LOG("[handleCusAF] fail! block grid %d x %d beyond %d blocks. no sums\n", static_cast<int>(s.h_num),
               static_cast<int>(s.v_num), AF_CUSTOMER_MAX_BLOCKS);
        return s;
    }
    for (int64_t k = 0; k < blocks; ++k) {
        const af_CustomerAfoBlock& b = stats->blocks[k];
        s.fvh += b.h0;
        s.fvv += b.v;
        s.r += b.r;
        s.g += b.g;
        s.b += b.b;
    }
    return s;
}

struct ScanRange {
    int32_t start, end, num;
};

// Reads the scan's limits from the device's properties and replaces unusable values. With none
// set, each property reads as 0 and the scan runs from 200 towards 800 with kAfCusScanMax points.
ScanRange scan_range(const af_Device& dev) {
    ScanRange r;
    r.start = af_GetProperty(dev.id, AF_PROP_CUST_START, 0);
    r.end = af_GetProperty(dev.id, AF_PROP_CUST_END, 0);
    r.num = af_GetProperty(dev.id, AF_PROP_CUST_NUM, 0);
    if (r.start <= 0) r.start = kDefaultStart;
    if (r.end <= 0) r.end = kDefaultEnd;
    // A count out of range becomes the maximum, also when it is too small: 0 gives kAfCusScanMax,
    // not 1. The result is at least 1, which the division by num in handleCusAF relies on.
    if (r.num < 1 || r.num > kAfCusScanMax) r.num = kAfCusScanMax;
    return r;
}

// The scan's best position: the first with the largest FV.
int32_t finish_scan(af_CusContext& x) {
    int32_t best = 0;
    for (int32_t k = 0; k < x.points; ++k) {
        AF_LOG("Num %d, POS %d,%d, FV %ld,%ld \n", static_cast<int>(k), static_cast<int>(x.positions[k]),
               static_cast<int>(x.positions[best]), static_cast<long>(x.fv[k]), static_cast<long>(x.fv[best]));
        // The strict comparison keeps the earliest of equal values: FVs of 5, 9, 9 choose index 1.
        if (x.fv[k] > x.fv[best]) best = k;
    }
    return x.positions[best];
}

// A scan may start again once none has finished or the last finished more than 30 frames ago
// (or at a larger frame number than this one: the host's frame numbers wrapped).
bool may_restart(const af_CusContext& x, int32_t frame) {
    if (!x.finished) return true;
    // With a finish at frame 100, frame 130 is 30 frames later and still refused, 131 is accepted,
    // and frame 5 gives -95 and is accepted as a wrap.
    const int64_t since = static_cast<int64_t>(frame) - x.finish_frame;
    return since > kRestartFrames || since < 0;
}

}  // namespace

// Describes the hardware setup for the area and ISO that handleCusAF last stored in the context.
// It also consumes the update request, so a second call before the next scan start reports no
// update.
void afc_GetCustHwConfig(const af_Device& dev, af_CusHwConfig* c, af_CusContext* x) {
    if (!c || !x) return;
    c->region[0] = x->area.x;
    c->region[1] = x->area.y;
    c->region[2] = x->area.w;
    c->region[3] = x->area.h;
    c->region[4] = x->area_word;
    c->config_frame = x->frame_number;
    c->update = x->lock;
    c->iso = x->iso;
    c->sat_r = c->sat_g = c->sat_b = kSatThreshold;
    af_Stats_Data* stats = dev.stats;
    c->th_h0 = Stats_GetHwThreshold(stats, x->iso, kThresholdH);
    c->th_v = Stats_GetHwThreshold(stats, x->iso, kThresholdV);
    // Cleared only after it has been copied into update above. Reversing the two would lose the
    // request that handleCusAF raises when a scan starts.
    x->lock = 0;
    AF_LOG("[%s%d] AREA %d %d %d %d, iso %d , hw config %d, H %d, V %d \n", "afc_GetCustHwConfig",
           static_cast<int>(dev.id), static_cast<int>(c->region[0]), static_cast<int>(c->region[1]),
           static_cast<int>(c->region[2]), static_cast<int>(c->region[3]), static_cast<int>(c->iso),
           static_cast<int>(c->update), static_cast<int>(c->th_h0), static_cast<int>(c->th_v));
}

void cus_initCustomerHWConfig(const af_Device& dev, const af_V1HwConfigIn* in, af_V1HwConfigOut* out) {
    af_Stats_Data* stats = dev.stats;
    if (!stats || !in || !out) return;
    Stats_InitHwConfig(stats, in, out);
    // Runs second on the same output record, after the general initialisation has filled it.
    Stats_InitCustomerHwConfig(stats, in, out);
    AF_LOG("[cus_initCustomerHWConfig] ver. %d\n", static_cast<int>(kAfRevision));
}

void cus_parseCustomerHWStats(const af_Device& dev, const af_CusStatsInput* in, af_CusStatsOutput* out, int64_t afo_size) {
    af_Stats_Data* stats = dev.stats;
    if (stats && in && out) ParseCustomerAFO(stats, in, out, afo_size);
}

// Works on a local full record: the caller's body is copied in, updated if asked, and copied back
// at the end. Returns 7 for a null argument and 0 otherwise, also when there is no statistics
// module and nothing was done.
int32_t cus_transferCustomerHWConfig(const af_Device& dev, const af_CusHwConfig* c, af_CusHwConfigOut* o) {
    if (!c || !o) {
        AF_LOG("hw input is null pointer");
        return 7;
    }
    af_Stats_Data* stats = dev.stats;
    if (!stats) return 0;
    Stats_SetFrameNumber(stats, c->config_frame);
    // The statistics functions work on the whole first-generation record.
    af_V1HwConfigOut rec = {};
    rec.body = o->body;
    rec.body.request.coord_w = 0;  // the output's first word; the module's scaling replaces it on update
    // Only the value 1 triggers an update. Otherwise the caller gets its own body back with
    // coord_w set to 0.
    if (c->update == 1) {
        Stats_SetFilter(stats, kFilterPreview);
        const af_Main_Data* main = dev.main;
        // The general configuration is computed first, the customer's settings are then laid over
        // the same record, and only the combined result is applied.
        updateHwConfig_Customer(stats, c->iso, c->region, main ? main->slots.hw_set_sgg : 0, &rec, nullptr);
        updateCustomerHwConfig(stats, c, &rec);
        Stats_ApplyHwConfig(stats, &rec);
    }
    o->body = rec.body;
    AF_LOG("[cus_transferCustomerHWConfig] update %d , iso %d, config_frm %d \n", static_cast<int>(c->update),
           static_cast<int>(c->iso), static_cast<int>(c->config_frame));
    return 0;
}

// Runs one frame of the contrast scan. Each call records the FV for the position asked for by the
// call before, then returns the next position, so a scan of N points needs one starting frame and
// N measuring frames. All scan state lives in the context except the shared previous AE-stable
// value.
int32_t handleCusAF(const af_Device& dev, const af_CusHandleInput* in, af_V1FrameOutput* out, af_CusContext* x) {
    if (!in || !out || !x) return 0;
    const af_CusHandleInput& i = *in;
    x->iso = i.iso;
    x->frame_number = i.frame_number;
    x->area = i.area;
    x->area_word = i.area_type;
    const Sums s = sum_blocks(i);
    const ScanRange range = scan_range(dev);
    AF_LOG("[handleCusAFin] fram %d pos %d, fvh %ld fvv %ld, cmv %d, iso %d, shutter %d stable %d ",
           static_cast<int>(i.frame_number), static_cast<int>(i.pos), static_cast<long>(s.fvh), static_cast<long>(s.fvv),
           static_cast<int>(i.cmv), static_cast<int>(i.iso), static_cast<int>(i.exposure), static_cast<int>(i.ae_stable));
    AF_LOG("start %d, end %d, num %d hNum %d, vNum %d, R/G/B %ld/%ld/%ld\n", static_cast<int>(range.start),
           static_cast<int>(range.end), static_cast<int>(range.num), static_cast<int>(s.h_num), static_cast<int>(s.v_num),
           static_cast<long>(s.r), static_cast<long>(s.g), static_cast<long>(s.b));

    // Lowers the update request on every frame, so it is up only after the frame that starts a
    // scan. A request not fetched by afc_GetCustHwConfig before the next frame is gone.
    x->lock = 0;
    // Outside a scan the lens is told to stay where it is.
    int32_t target = i.pos;
    int32_t best = 0;
    // The scan's length was fixed when it started; a property changed since does not cut it.
    if (x->scanning && x->points < kAfCusScanMax) {
        // Vertical contrast counts four times: a horizontal sum of 1000 and a vertical sum of 50
        // store 1200.
        x->fv[x->points++] = s.fvh + kVerticalWeight * s.fvv;
        if (x->points < x->scan_num && x->points < kAfCusScanMax) {
            target = x->positions[x->points];
        } else {
            best = finish_scan(*x);
            x->scanning = 0;
            // The finish frame is set before the restart test below, so a scan cannot start again
            // in the frame that ended the last one.
            x->finish_frame = i.frame_number;
            x->finished = 1;
            target = best;
        }
    }
    // Starts on the rising edge only: AE must be stable now and not in the previous call. A scene
    // that simply stays stable does not scan again.
    if (g_prev_ae_stable != 1 && i.ae_stable == 1 && !x->scanning && may_restart(*x, i.frame_number)) {
        // Integer step that never reaches the end value: 200 to 800 in 10 points gives a step of
        // 60 and positions 200, 260 and so on up to 740. An end below the start gives a negative
        // step and scans downwards.
        const int32_t step = (range.end - range.start) / range.num;
        for (int32_t k = 0; k < range.num; ++k) {
            x->positions[k] = range.start + k * step;
            x->fv[k] = 0;
        }
        x->scan_num = range.num;
        x->points = 0;
        x->scanning = 1;
        x->lock = 1;
        target = x->positions[0];
    }
    // Must stay after the edge test, which needs the value of the previous call.
    g_prev_ae_stable = i.ae_stable;

    // Reports the horizontal sum alone, not the weighted value by which the scan ranks its
    // positions.
    out->fv = s.fvh;
    // Gives 4 on the frame that starts a scan, 3 while points are being collected and 0 on the
    // frame that finishes it.
    out->is_af_search = x->scanning ? (x->points == 0 ? kSearchFirst : kSearchRunning) : 0;
    out->is_focused = x->scanning ? 0 : 1;
    out->roi_sel = kRoiSel;
    // Nonzero only on the frame that ends a scan; on other frames best is still 0, so a caller has
    // to keep the value itself.
    out->best_pos = best;
    out->focus_pos = target;
    out->fd_status = 0;
    out->pd_win = x->area;
    out->pd_win_type = x->area_word;
    out->face_words[0] = i.area_extra;
    out->face_words[1] = i.area.x;
    out->face_words[2] = i.area.y;
    out->face_words[3] = i.area.w;
    out->face_words[4] = i.area.h;
    out->face_words[5] = i.area_type;
    out->scene_change = 0;
    out->scene_stable = 1;
    out->scene_flags = 0;
    out->word_1784 = 0;
    out->caf_searching = 0;
    out->caf_ev_diff_req = kEvDiffReq;
    out->thermal_pos = target;
    out->posture_dac = target;
    out->zec_active = 0;
    out->area[0] = x->area.x;
    out->area[1] = x->area.y;
    out->area[2] = x->area.w;
    out->area[3] = x->area.h;
    out->area[4] = x->area_word;
    out->from_hybrid = 0;
    out->cleared_1832 = 0;
    out->caf_evdiff_x1000 = kEvDiffX1000;
    AF_LOG("[handleCusAFout] fram %d pos %d, is_af_search %d, is_focused %d, best_pos %d, is_lock_ae_req %d\n",
           static_cast<int>(i.frame_number), static_cast<int>(target), static_cast<int>(out->is_af_search),
           static_cast<int>(out->is_focused), static_cast<int>(best), 0);
    return 0;
}

// Maps the first-generation input to the scan's input. The stats pointer is not set here, so the
// caller must set it, or null it, before handleCusAF reads it.
void cus_fillHandleInput(const af_V1HandleInput* v1, af_CusHandleInput* in) {
    if (!v1 || !in) return;
    in->frame_number = v1->frame_number;
    in->area_extra = v1->area_extra;
    in->area = v1->focus_area;
    in->area_type = v1->focus_area_type;
    in->cmv = v1->cmv;
    in->iso = v1->iso;
    in->exposure = v1->exposure;
    in->ae_stable = v1->ae_stable;
    in->lens_words[0] = v1->cur_pos;
    in->lens_words[1] = v1->lens_max;
    in->lens_words[2] = v1->lens_min;
    in->lens_words[3] = v1->lens_word;
    in->lens_words[4] = v1->main_word;
    in->lens_words[5] = v1->lens_word_148;
    // The current position is stored both here and in lens_words[0]. This copy is the one
    // handleCusAF holds the lens at outside a scan.
    in->pos = v1->cur_pos;
    in->lens_word = v1->lens_word;
    in->input_word_a = v1->lens_temp;
    in->input_word_b = v1->pass_3528;
}
