// The Prepare states: the hybrid Prepare states wait for a phase-detection or laser target and
// decide between a hybrid move and a contrast search by its confidence; CAF Prepare sets up a
// contrast search (its window, the AE settling, the zoom tracking) before it starts.
#include "af_state_prepare.h"
#include <string.h>
#include "af_device.h"

#include "af_debug_info.h"
#include "af_hybrid.h"
#include "af_log.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_search_Function.h"
#include "af_state_history.h"
#include "af_state_search.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

// Debug information of the latest-target Prepare: id 178 with the trigger target's last word.
constexpr uint32_t kDebugIdPrepareTarget = 178;
// The search ROI is held to this share of the image, percent.
constexpr int32_t kSearchRoiMinPct = 10;
constexpr int32_t kSearchRoiMaxPct = 100;

void tell_zoom_effect_lens(const af_Device& dev, int32_t lens_pos) {
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) ZoomEffect_SetLensPos(ze, lens_pos);
}

// A point-light scene in focus keeps its own statistics configuration: a new run asks for the
// plain one again, and the configuration the host takes next is rebuilt with it.
void point_light_prepare(const af_Device& dev, int32_t kind, af_Main_Data& main, bool reset) {
    af_PointLight_Data* pl = dev.pointlight;
    if (!pl) return;
    const af_PointLight_PrepareIn in{kind, reset ? 1 : 0, {main.focus.range_min, main.focus.range_max}};
    if (!PointLight_Prepare(pl, &in)) return;
    if (af_Stats_Data* stats = dev.stats) {
        Stats_RequestConfigUpdate(stats);
        // The frame's later steps read their focus values with the filter now in force.
        main.flow.stats_record.filter = Stats_GetFilterType(stats);
        Stats_UpdateHwConfig(stats, main.flow.iso, &main.flow.af_area, main.slots.hw_set_sgg,
                             &main.results.hw_config, nullptr);
    }
}

void copy_target(const int32_t from[4], int32_t to[4]) {
    for (int32_t i = 0; i < 4; ++i) to[i] = from[i];
}

// The confidence decision of a hybrid Prepare state on the trigger target: below the threshold a
// contrast search, else a hybrid move. `low` and `mid` are the two log lines.
void decide_by_confidence(const af_Device& dev, af_Main_Data& main, int32_t threshold, const char* low, const char* mid) {
    af_MainFlow& f = main.flow;
    if (f.trigger_target[2] < threshold) {
        f.trigger_type = 2;
        AF_state(dev, AF_STATE_INIT);
        AF_LOG(low, f.trigger_target[0], f.trigger_target[2]);
        return;
    }
    f.trigger_type = 1;
    if (af_Hybrid_Data* hybrid = dev.hybrid) {
        const af_Table_Posture posture = dev.table ? f.table_record.posture : af_Table_Posture{};
        Hybrid_ResetTracking(hybrid, f.frame_number, posture.post_comp);
    }
    AF_state(dev, AF_STATE_HYBRID_TRACK);
    AF_LOG(mid, f.trigger_target[0], f.trigger_target[2]);
}

// A search ROI side held to 10..100 % of the image.
int32_t roi_pct(int64_t v) {
    return static_cast<int32_t>(v < kSearchRoiMinPct ? kSearchRoiMinPct : (v > kSearchRoiMaxPct ? kSearchRoiMaxPct : v));
}

// |a - b| as a DAC distance, held to the int32 range.
int32_t distance(int32_t a, int32_t b) {
    const int64_t d = static_cast<int64_t>(a) - b;
    const int64_t m = d < 0 ? -d : d;
    return m > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m);
}

// The search ROI of the contrast search that starts: the CAF ROI, extended at high ISO and
// shrunk by a digital zoom, held to 10..100 % of the image.
void size_search_roi(const af_Device& dev, af_Main_Data& main) {
    af_MainFlow& f = main.flow;
    AF_LOG("[Prepare] CAF ROI ");
    int64_t w = f.caf_roi_pct[0], h = f.caf_roi_pct[1];
    if (AF_HybridIsOn(dev) && f.caf_ext_iso > 0 && f.caf_ext_iso < f.iso) {
        w = f.caf_ext_pct[0];
        h = f.caf_ext_pct[1];
        AF_LOG("[extend %d x %d by ISO %d(%d)]", f.caf_ext_pct[0], f.caf_ext_pct[1], f.iso, f.caf_ext_iso);
    }
    const int32_t ratio = f.zoom_words[2];
    if (f.zoom_words[0] > 1 && ratio > 100) {
        w = w * 100 / ratio;
        h = h * 100 / ratio;
        AF_LOG("[shrink %d x %d by digital zoom ratio %d]", static_cast<int32_t>(w), static_cast<int32_t>(h), ratio);
    }
    f.search_roi_pct[0] = roi_pct(w);
    f.search_roi_pct[1] = roi_pct(h);
    AF_LOG("=%d x %d\n", f.search_roi_pct[0], f.search_roi_pct[1]);
    const af_pl_View pl = main.tuning.pl ? *main.tuning.pl : af_pl_View{};
    for (int32_t i = 0; i < 2; ++i) {
        f.search_roi_used[i] = pl.caf_roi_pct[i] != 0 ? pl.caf_roi_pct[i] : f.search_roi_pct[i];
    }
    f.fv_win_kind = 1;
    AF_SetSearchType(dev, 3);
}

}  // namespace

void AF_RunPrepare(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    const bool face = AF_GetCurState(dev) == AF_STATE_PREPARE_FD;
    tell_zoom_effect_lens(dev, f.lens_pos);
    const af_Hybrid_Data* hybrid = dev.hybrid;
    const int32_t kind = main->results.output.roi_sel;
    af_Hybrid_PrepareWords pw{};
    if (hybrid) Hybrid_GetPrepareWords(hybrid, kind, &pw);
    const int32_t threshold = pw.conf_threshold;
    // Whether the ROI kind's source has waited longer than `limit` frames.
    auto waited = [&pw](int32_t limit) { return pw.has_source && pw.wait_count > limit; };

    if (hybrid && waited(pw.wait_max)) {
        f.trigger_type = 2;
        f.trigger_target[2] = threshold - 1;
        AF_state(dev, AF_STATE_INIT);
        AF_LOG(face ? "HBTrackS1 [Prepare] get FD target timeout, go to contrast search.\n"
                    : "HBTrackS1 [Prepare] get TAF target timeout, go to contrast search.\n");
    } else if (main->debug.state_words.source_mode == 2 && hybrid && waited(0)) {
        AF_LOG("HBTrackS1 [Prepare] source not ready, try next frame. Cen %d AP %d FD %d\n", pw.wait_cen, pw.wait_ap,
               pw.wait_fd);
    } else if (hybrid && pw.has_source && pw.wait_count == 0) {
        copy_target(f.latest_target, f.trigger_target);
        if (face) {
            decide_by_confidence(dev, *main, threshold,
                                 "HBTrackS1 [Prepare] FD Low Conf. Start Contrast Search. trig tar %d, conf %d\n",
                                 "HBTrackS1 [Prepare] FD Mid Conf. Start PDAF search. trig tar %d, conf %d\n");
        } else {
            decide_by_confidence(dev, *main, threshold,
                                 "HBTrackS1 [Prepare] TAF Low Conf. Start Contrast Search. trig tar %d, conf %d\n",
                                 "HBTrackS1 [Prepare] TAF Mid Conf. Start PDAF search. trig tar %d, conf %d\n");
        }
    } else {
        AF_LOG("HBTrackS1 [Prepare] unknow state\n");
    }
    AF_SetSearchType(dev, 1);
}

void AF_RunPrepareLatest(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    AF_SetSearchType(dev, 1);
    f.fine_search_status = 0;
    point_light_prepare(dev, kAfPointLightPrepareHybrid, *main, false);
    tell_zoom_effect_lens(dev, f.lens_pos);
    if (f.trigger_target[0] == 0 && f.trigger_target[1] == 0 && f.trigger_target[2] == 0) {
        copy_target(f.latest_target, f.trigger_target);
        AF_LOG("HBTrackS1 [Prepare] No change target, use lastest. trig tar %d, conf %d\n", f.trigger_target[0],
               f.trigger_target[2]);
    }
    afc_addDebugInfo(dev, kDebugIdPrepareTarget, static_cast<uint32_t>(f.trigger_target[3]), 0);
    int32_t threshold = 0, wait_max = 0;
    if (const af_Hybrid_Data* hybrid = dev.hybrid) {
        Hybrid_GetActiveThresholds(hybrid, &threshold, &wait_max);
    }
    decide_by_confidence(dev, *main, threshold,
                         "HBTrackS1 [Prepare] Low Conf. Start Contrast Search. trig tar %d, conf %d\n",
                         "HBTrackS1 [Prepare] Mid Conf. Start PDAF search. trig tar %d, conf %d\n");
}

void AF_RunCafPrepare(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    point_light_prepare(dev, kAfPointLightPrepareContrast, *main, true);
    AF_SearchFeed(dev);
    f.target_info[0] = 0;
    f.target_info[1] = 0;

    int32_t inf = 0, macro = 0;
    if (dev.table) {
        inf = main->flow.table_record.inf_pos;
        macro = main->flow.table_record.macro_pos;
    }
    const af_search_View search = main->tuning.search ? *main->tuning.search : af_search_View{};
    // The search's step: ContrastSearchSpeed % of StepSizeMaxSearch % of the table's span.
    const int32_t step =
        af_search_scaleStepSize(search.StepSizeMaxSearch, distance(macro, inf), search.ContrastSearchSpeed);
    // The zoom effect restarts from the lens, takes the run's step and, where it applies, answers
    // the prepare window; its prepare counter advances with the frame.
    af_ZoomEffect_CafPrepareOut zec{};
    if (af_ZoomEffect_Data* ze = dev.zoom_effect) {
        af_ZoomEffect_CafPrepareIn in{f.lens_pos, step, main->results.output.roi_sel, {}};
        AF_ZoomEffectInputs(dev, &in.where);
        ZoomEffect_RunCafPrepare(ze, &in, &zec);
    }

    int32_t next = AF_STATE_SEARCH;
    if (zec.enabled) {
        AF_ZoomEffectSetWindow(dev, zec.window, 1);
        // The first prepare frame lets the moved window's statistics arrive.
        next = zec.first_frame ? AF_STATE_CAF_PREPARE : AF_STATE_SEARCH;
    } else if (f.ae_settle_enable && f.ae_settle_count > 0) {
        next = AF_STATE_CAF_PREPARE;
        AF_LOG("CAF_Prepare i4AEsCdCnt(%d) before seek, afStatus(%d)", f.ae_settle_count, AF_GetCurState(dev));
        --f.ae_settle_count;
    } else {
        next = f.zoom_track_request == 1 ? AF_STATE_ZOOM_TRACK : AF_STATE_SEARCH;
    }
    AF_state(dev, next);
    if (next == AF_STATE_SEARCH || next == AF_STATE_ZOOM_TRACK) size_search_roi(dev, *main);
    AF_LOG("AFv4 nextStatus %d, zec %d zoom track %d\n", AF_GetCurState(dev), f.zec_active, f.zoom_track_request);
    f.zoom_track_request = 0;
}
