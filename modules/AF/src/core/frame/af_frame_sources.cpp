// The frame's inputs from the focus sources: the AI segmentation, the multi-camera sync result,
// the face FV, the object tracking with the depth map; the local full scan; and the scene summary
// of the debug information.
#include <stdint.h>
#include "af_device.h"

#include "af_aiseg.h"
#include "af_depthmap.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_mf.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_state_history.h"
#include "af_state_steps.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"

namespace {

// The AF mode AF_SyncInput forces while the exchanged words carry a non-zero sync phase and sync
// mode 1.
constexpr int32_t kSyncModeManual = 6;
// The AF mode that AF_RunLocalFullScanStep returns to once the scan state has dropped to 0.
constexpr int32_t kModeCaf = 2;
// This and the next constant are values of the output's roi_sel word, the ROI choice kept in the
// results.
constexpr int32_t kRoiCentre = 4;
constexpr int32_t kRoiObject = 2;
// The depth map's slots, whatever count the host writes.
constexpr int32_t kMdSlots = 8;
// The record's PD window indexes carry this offset: a stored 103 means window 3.
constexpr int32_t kMdSlotIndexBias = 100;


// An FV as the log prints it: a 32-bit value and the shift that restores it.
void split_fv(int64_t fv, int32_t* value, int32_t* shift) {
    // Each halving drops the lowest bit, so value << shift is only close to the FV. 5,000,000,000
    // is halved twice and gives 1,250,000,000 with shift 2; an FV that already fits keeps shift 0.
    int32_t s = 0;
    while (fv > INT32_MAX || fv < INT32_MIN) {
        fv /= 2;
        ++s;
    }
    *value = static_cast<int32_t>(fv);
    *shift = s;
}

}  // namespace

// Gathers the focus area, ROI choice, tuning and map into one input and leaves the answer in
// aiseg_record, from which HandleObjectTrackingInput takes its AI frame. That step therefore sees
// this frame's answer only when it runs after this one.
void afc_setAisegInput(const af_Device& dev, const af_HandleInput* in, const af_AisegInfo* info, const void* map,
                       int32_t map_size) {
    af_Main_Data* main = dev.main;
    af_AISEG_Data* aiseg = dev.aiseg;
    if (!main || !aiseg) return;
    af_AISEG_Input ai{};
    ai.frame = in;
    ai.info = info;
    ai.coefs = main->tuning.coefs;
    ai.area = main->flow.af_area;
    ai.area_type = main->flow.af_area_type;
    ai.roi_sel = main->results.output.roi_sel;
    // The centre ROI follows the zoomed spot window once the zoom passed the ROI's own ratio.
    if (ai.roi_sel == kRoiCentre && main->zoom.roi_check != 0) {
        // Without the statistics module there is no spot window to follow, and the focus area set
        // above stays.
        if (dev.stats) ai.area = main->flow.stats_record.spot_window;
    }
    // The record is handed over only while the face module exists; otherwise the field keeps its
    // initial value.
    if (dev.fdaf) ai.face_records = &main->flow.fdaf_record.face_record;
    ai.slot_value = main->slots.ai_seg;
    ai.map = map;
    ai.map_size = map_size;
    AISEG_Process(aiseg, &ai, &main->flow.aiseg_record);
}

// Takes a new result first, then exchanges the frame's words, then runs the sync module with what
// this camera reports. The return value covers only the first part: it is true when a new result
// was accepted as the focus position, not whenever the sync is active.
bool AF_SyncInput(const af_Device& dev, const af_HandleInput* in) {
    af_Main_Data* main = dev.main;
    af_SyncAF_Data* sync = dev.sync;
    if (!main) return false;
    af_SyncAF_FrameOut& w = main->flow.sync_record;
    // Cleared before the module check, so that a device without the sync module shows phase 0 to
    // later readers such as AF_RunLocalFullScanStep instead of an old frame's words.
    w = af_SyncAF_FrameOut{};
    if (!sync) return false;
    SyncAF_TakeFrame(sync, &w);
    bool placed = false;
    if (w.new_result != 0) {
        af_Scene_RefIn renew{};
        renew.reset_scene = renew.reset_face = renew.set_mtrig = 1;
        AF_RenewSceneRefs(dev, renew);
        AF_SetFocusPos(dev, w.new_dac);
        // Refused out of the focus range or with the lens not ready: the frame's default stands.
        placed = main->results.output.focus_pos == w.new_dac;
        AF_LOG("GetSync--init %d, FD %d\n", w.peer_ref == 0 ? 1 : 0, w.peer_ref);
    }
    // A reference, so the focus position read below already includes one placed by the new result
    // above.
    af_HandleOutput& out = main->results.output;
    af_SyncAF_FrameIn fin{};
    // The "AFSyncParam" slot switches the sync off with 1.
    if (main->slots.sync_param[1] != 1) {
        // A non-zero phase makes this camera follow: it takes mode, lens position and AE stability
        // from the exchange. Phase 0 makes it supply its own AE stability, focus area and focus
        // range instead. With the slot at 1 neither happens and fin carries just the posture
        // offset and lens position.
        if (w.words.sync_phase != 0) {
            if (w.words.sync_mode == 1) {
                main->mode.mode = kSyncModeManual;
                if (af_MF_Data* mf = dev.mf) MF_SetTargetPos(mf, out.focus_pos);
            }
            // The focus position becomes the lens position only inside this frame's lens range,
            // both ends included. Without a frame input the range is unknown and the old lens
            // position stays.
            if (in && in->lens_min <= out.focus_pos && out.focus_pos <= in->lens_max) main->flow.lens_pos = out.focus_pos;
            main->control.ae.soft_ae_stable = w.master_soft_ae_stable;
        } else {
            fin.master_words = 1;
            fin.soft_ae_stable = main->control.ae.soft_ae_stable;
            fin.area = main->flow.af_area;
            fin.area_type = main->flow.af_area_type;
            fin.range_min = main->focus.range_min;
            fin.range_max = main->focus.range_max;
        }
    }
    // The posture offset as the last frame left it: the table takes this frame's after this step.
    fin.posture_offset = main->flow.table_start.posture_offset;
    // Read after the branch above, so a following camera reports the position it has just taken
    // over.
    fin.lens_pos = main->flow.lens_pos;
    SyncAF_RunFrame(sync, &fin);
    return placed;
}

// Picks one FV out of four: 0 the face, 1 the extended face, 2 the landmark window, 3 the extended
// landmark window, as the log line labels them. The choice, the four inputs and the force flag go
// to the face module, which updates the kept words for later frames.
int32_t AF_SelectFaceFv(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_FDAF_Data* fdaf = dev.fdaf;
    if (!main || !fdaf) {
        AF_LOG("FD algo is null pointer");
        return 7;
    }
    const int64_t* fvs = main->flow.stats_record.face_fv;
    af_FDAF_FvWords& kept = main->flow.fdaf_record.fv_words;
    // A copy, because FDAF_TakeFaceFvs may rewrite the kept words; the log then still prints those
    // the choice was based on.
    const af_FDAF_FvWords w = kept;
    const int32_t thr_h = main->control.face_hist_thr[0], thr_v = main->control.face_hist_thr[1];
    int32_t force = w.force_lm_ext;
    int64_t fv;
    // Locked statistics use the plain face FV whatever the landmark words say, and the force flag
    // passes through unchanged.
    if (w.lock_stat != 0) {
        fv = fvs[0];
    } else {
        // Unless held, the flag is worked out afresh: 1 only during a search with the histogram
        // word below at least one threshold. With thresholds 30 and 50, a word of 40 gives 1 and a
        // word of 50 gives 0.
        if (w.hold_force == 0) {
            force = AF_GetCurState(dev) == AF_STATE_SEARCH && (w.hist_word < thr_h || w.hist_word < thr_v) ? 1 : 0;
        }
        if (w.lm_valid != 0) {
            // The extended landmark FV normally has the landmark FV added; the force flag leaves
            // it alone. With fvs[3] = 300 and fvs[2] = 200 the result is 500, or 300 when forced.
            fv = w.extendable != 0 ? (force != 0 ? fvs[3] : fvs[3] + fvs[2]) : fvs[2];
        } else {
            fv = w.extendable != 0 ? fvs[1] : fvs[0];
        }
    }
    af_FDAF_FaceFvs given{};
    for (int32_t k = 0; k < 4; ++k) given.fvs[k] = fvs[k];
    given.fv = fv;
    given.force_lm_ext = force;
    FDAF_TakeFaceFvs(fdaf, &given, &kept);
    // The level is tested here so that the five FVs are split only when they will be printed.
    if (g_af_log.level > 0) {
        int32_t v[5], s[5];
        split_fv(fv, &v[0], &s[0]);
        for (int32_t k = 0; k < 4; ++k) split_fv(fvs[k], &v[k + 1], &s[k + 1]);
        af_log_print("[FDAF][AfWin]FaceFV:FV = %d<<%d Fd:%d<<%d FdExt:%d<<%d Lm:%d<<%d LmExt:%d<<%d isLmValid:%d "
                     "isFaceExtendable:%d isForceGetLmExtFV:%d(%d) lockFaceStatInfo:%d Hist: H/V %d/%d (%d)\n",
                     v[0], s[0], v[1], s[1], v[2], s[2], v[3], s[3], v[4], s[4], w.lm_valid, w.extendable, force,
                     w.hold_force, w.lock_stat, thr_h, thr_v, w.hist_word);
    }
    return 0;
}

int32_t AF_RoiCallback(int32_t device, const int32_t* roi, void* map, void* out1, void* out2, void* result) {
    if (!roi) {
        AF_LOG("input roi is null\n");
        return 3;
    }
    // The sign is tested before the cast, since a negative device would turn into a huge unsigned
    // index.
    af_AISEG_Data* aiseg = device >= 0 ? AF_GetBuf_AISEG(static_cast<uint32_t>(device)) : nullptr;
    if (!aiseg) return 3;
    const af_Rect rect = {roi[0], roi[1], roi[2], roi[3]};
    int32_t status = 0;
    if (map || out1 || out2) {
        // The request header: the class the window's fifth word names, no probability threshold.
        const af_AISEG_RoiQuery query = {roi[4], 0, rect, roi[4]};
        // Statuses are combined bit by bit, so two different failures can merge into a value
        // neither query returned. Only zero against non-zero is dependable.
        status |= AISEG_GetRoiMap(aiseg, &query, static_cast<int32_t*>(out1), static_cast<int32_t*>(out2),
                                  static_cast<uint8_t*>(map));
    }
    if (result) status |= AISEG_GetObjectRoi(aiseg, &rect, static_cast<AISEG_ObjInfo*>(result));
    return status;
}

// Prepares the tracking and depth-map input, runs both steps, then publishes the object words. The
// frame's own object is held over short gaps here; an external tracker's object skips that and is
// published only after the run, from its output.
void HandleObjectTrackingInput(const af_Device& dev, const af_HandleInput* in, const af_WinStatBuf* list,
                               const af_AfoFrameRecord* md_values) {
    af_Main_Data* main = dev.main;
    if (!main || !in) return;
    af_MainFrameControl& fc = main->control;
    af_md_Input& r = fc.md_input;
    const int32_t rect[5] = {in->ot_rect.x, in->ot_rect.y, in->ot_rect.w, in->ot_rect.h, in->ot_words[0]};
    if (in->ext_track_source != 0) {
        r.updated = in->ot_valid;
        r.rect_valid = in->ext_track_valid;
    } else {
        const int32_t frame = in->frame_number;
        if (in->ot_valid != 0) fc.ot_last_valid_frame = frame;
        // Taken in 64 bits and made positive, so a frame number that jumps backwards counts as a
        // gap too instead of a negative distance that would pass the limit.
        const int64_t d = static_cast<int64_t>(frame) - fc.ot_last_valid_frame;
        const int32_t gap = af_SatI32(d < 0 ? -d : d);
        const af_revs_View* revs = main->tuning.revs;
        const af_face_View* face = main->tuning.face;
        // The revs block's limit comes first and the face block's word replaces a 0. If both give
        // 0 nothing is held, as the gap is never below 0.
        int32_t limit = revs ? revs->ot_gap_limit : 0;
        if (limit == 0 && face) limit = face->off_input_num;
        // With limit 5 and the last valid object at frame 100, frames 101 to 104 repeat the last
        // value and frame 105 gives 0. That 0 is stored as well, so the object stays off until a
        // valid input arrives.
        const int32_t updated = in->ot_valid != 0 ? in->ot_valid : (gap < limit ? fc.ot_last_updated : 0);
        fc.ot_last_updated = updated;
        r.updated = updated;
        // Multiplied in 64 bits so that large sides cannot overflow.
        r.rect_valid = static_cast<int64_t>(rect[2]) * rect[3] > 0 ? 1 : 0;
        fc.object_words[0] = updated;
        for (int32_t k = 0; k < 5; ++k) fc.object_words[1 + k] = rect[k];
        AF_LOG("%s in: valid %d, out: valid %d frm %d gap %d out %d rect %d %d %d %d ", "HandleObjectTrackingInput",
               in->ot_valid, updated, fc.ot_last_valid_frame, gap, limit, rect[0], rect[1], rect[2], rect[3]);
    }
    for (int32_t k = 0; k < 5; ++k) r.rect[k] = rect[k];
    r.input_type = in->ext_track_source;
    r.stability = in->ext_track_words[0];
    r.face_count = dev.fdaf ? main->flow.fdaf_record.fv_words.face_count : 0;
    r.cur_pos = in->cur_pos;
    r.iso = main->flow.iso;
    r.lv = fc.lv;
    r.table_end = main->flow.table_record.boundary[1];
    r.hyperfocal = main->tuning_words.hyperfocal_pos;
    r.track_pos = in->ext_track_words[1];
    r.track_conf = in->ext_track_words[2];
    const bool hybrid_on = dev.hybrid && AF_HybridIsOn(dev);
    // With the hybrid off the limits are zeroed, so none from an earlier hybrid frame remain in
    // this lasting record.
    for (int32_t k = 0; k < 3; ++k) r.conf_limits[k] = hybrid_on ? main->flow.hybrid_words.conf_limits[k] : 0;
    r.last_decision = main->results.output.roi_sel == kRoiObject ? 1 : 0;
    r.reset = fc.af_request;
    r.pd_list = list;
    r.r_words = list ? list->r_words : nullptr;
    r.frame_w = main->flow.image_w;
    r.frame_h = main->flow.image_h;
    AF_FillMdSlots(&r, md_values);
    r.flat_sky = flatSky(dev) != 0 ? 1 : 0;
    const af_Scene_FrameWords& sw = main->flow.scene_record.words;
    r.scene_words[0] = sw.refocus_roi;
    r.scene_words[1] = sw.masked_change;
    r.scene_words[2] = sw.masked_stable;
    r.scene_words[3] = sw.refocus_target;
    // A point light found during the hybrid move takes the background estimate for the full
    // centre (and touch) window until the next run starts.
    r.full_cen_bg = main->flow.bg_to_full;
    r.ai_frame = dev.aiseg ? main->flow.aiseg_record.frame : nullptr;
    // The context carries over from frame to frame. The output is also kept, and AF_DepthMapWindow
    // reads its PD result from there.
    af_md_RunFrame(&fc.md_context, &r, &fc.md_output);
    // The object block the scene judges read: an external tracker's object as the tracking
    // reports it, and for every source the object count and the tracker's stable permission.
    const af_md_OtOutput& ot = fc.md_output.ot;
    if (in->ext_track_source != 0) {
        fc.object_words[0] = ot.updated;
        for (int32_t k = 0; k < 5; ++k) fc.object_words[1 + k] = ot.rect[k];
    }
    fc.object_words[6] = ot.updated != 0 && ot.valid != 0 ? 1 : 0;
    fc.object_words[7] = ot.info_stable;
}

af_Rect AF_DepthMapWindow(const af_Main_Data& main) {
    const af_MainFrameControl& c = main.control;
    const int32_t i = c.md_output.roi_pd_index;
    // The index comes from the run's output and is checked against the result array before use; a
    // result without area falls back to the stored window as well.
    if (c.md_flag != 0 && i >= 0 && i < kMdWindows) {
        const af_PdWindowResult& r = c.md_output.results[i];
        if (r.w > 0 && r.h > 0) return af_Rect{r.x, r.y, r.w, r.h};
    }
    const int32_t* w = c.md_input.stat_window;
    return af_Rect{w[0], w[1], w[2], w[3]};
}

// Stores pointers into the record rather than copies of its tables, so the record must outlive
// every use of them through r.
void AF_FillMdSlots(af_md_Input* r, const af_AfoFrameRecord* md_values) {
    if (!r) return;
    if (!md_values) {
        // A set-up without the record leaves no depth-map data, rather than the last record's.
        r->bg = r->fg = nullptr;
        r->map_records = nullptr;
        r->slot_valid = nullptr;
        r->slot_count = 0;
        return;
    }
    r->bg = &md_values->bg[0][0];
    r->fg = &md_values->fg[0][0];
    r->map_records = md_values->map;
    r->slot_valid = md_values->slot_valid;
    r->slot_count = md_values->slot_count;
    // Limits the loop to the slot array while slot_count keeps the host's number: a count of 12
    // fills 8 indexes, a negative one fills none.
    const int32_t n = r->slot_count < 0 ? 0 : (r->slot_count > kMdSlots ? kMdSlots : r->slot_count);
    for (int32_t k = 0; k < n; ++k) {
        // Subtracted in 64 bits, so that an index near the lowest 32-bit value saturates instead
        // of overflowing.
        r->slot_pd_index[k] = af_SatI32(static_cast<int64_t>(md_values->slot_pd_index[k]) - kMdSlotIndexBias);
    }
}

// Advances the scan by one frame: the stored state decides whether the statistics hardware is set
// up, the scan answers with a new state and a target, and the state is kept for the next call. The
// sync phase it passes on comes from AF_SyncInput, which has to run earlier in the frame.
void AF_RunLocalFullScanStep(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_MF_Data* mf = dev.mf;
    af_Stats_Data* stats = dev.stats;
    if (!main || !mf || !stats) return;
    Stats_ClearOptActive(stats);
    af_MF_ScanControl& sc = main->flow.mf_record;
    // Tests the state left by the previous step, before this step's answer replaces it.
    if (sc.state == 1) Stats_UpdateHwConfig(stats, main->flow.iso, &main->flow.af_area, main->slots.hw_set_sgg, &main->results.hw_config,
                                           nullptr);
    const af_MF_LocalScanInput in = {main->flow.sync_record.words.sync_phase, Stats_GetCurValue(stats, 1, 0),
                                     main->control.lens_temp, main->flow.frame_time, main->flow.lens_pos};
    af_MF_ScanResult r{};
    runAFLocalFullScan(mf, &in, &r);
    sc.state = r.state;
    if (sc.state == 0) main->mode.mode = kModeCaf;
    // A negative target means no move. The test does not depend on the state, so the step that
    // ends the scan can still place the lens.
    if (r.target >= 0) AF_SetFocusPos(dev, r.target);
}

void collect_isd_data(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    const af_PointLight_Data* pl = dev.pointlight;
    const af_Scene_Data* scene = dev.scene;
    const af_Hybrid_Data* hybrid = dev.hybrid;
    const af_SyncAF_Data* sync = dev.sync;
    const af_FDAF_Data* fdaf = dev.fdaf;
    // All six modules must exist, even those whose words are read from Main's records rather than
    // from the module itself.
    if (!main || !pl || !scene || !hybrid || !sync || !fdaf) {
        AF_LOG("[%s]get dev fail, dev %d \n", "collect_isd_data", static_cast<int>(dev.id));
        return;
    }
    // With the slot at 0 the summary is left as it was, not cleared.
    if (main->slots.inf_scn_data_en == 0) return;
    af_Rect& crop = main->zoom.crop;
    // Raised to 1 because the face percentages divide by it. The crop is a reference, so the zoom
    // record itself keeps the raised size.
    if (crop.w < 1) crop.w = 1;
    if (crop.h < 1) crop.h = 1;
    const af_Scene_FrameWords& sw = main->flow.scene_record.words;
    const af_FDAF_FvWords& face = main->flow.fdaf_record.fv_words;
    const int32_t* pd = main->flow.hybrid_words.pd_words;
    af_PointLight_DebugValues plv{};
    PointLight_GetDebugValues(pl, &plv);
    const af_SyncAF_FrameWords& w = main->flow.sync_record.words;
    int32_t* isd = main->control.isd;
    isd[0] = sw.face_status;
    const int64_t w_pct = af_SatI32(static_cast<int64_t>(face.face_rect.w) * 100 / crop.w);
    const int64_t h_pct = af_SatI32(static_cast<int64_t>(face.face_rect.h) * 100 / crop.h);
    // The product of two whole percentages, in ten-thousandths of the crop. A 400 x 300 face in a
    // 4000 x 3000 crop gives 10 * 10 = 100, a full crop 10000; a side under one percent truncates
    // to 0 and makes the whole product 0.
    isd[1] = af_SatI32(w_pct * h_pct);
    isd[2] = main->control.tilt;
    isd[3] = main->control.lv;
    isd[4] = pd[0];
    isd[5] = pd[1];
    isd[6] = plv.active;
    isd[7] = sw.hist_flat;
    isd[8] = main->zoom.crop_value;
    isd[9] = main->mode.mode;
    AF_LOG("[%s%d/%d]Face(%d,%d), A(%d), Lv(%d), pd(%d,%d), PL(%d), flat(%d), zr(%d), afm(%d)\n", "collect_isd_data",
           w.sync_phase, static_cast<int>(dev.id), isd[0], isd[1], isd[2], isd[3], isd[4], isd[5], isd[6], isd[7],
           isd[8], isd[9]);
}
