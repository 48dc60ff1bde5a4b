// The point-light steps of the search states, each one call of the core a frame step: the hybrid
// fine search's start, permission and step, and the walk's feed and scan end. Each runs the
// module's parts in the order the frame needs them (the sample, the statistics, the scene
// decision, the step) and answers what the core reads.
#include <stdint.h>

#include "af_log.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_search.h"
#include "af_pointlight_walk.h"
#include "af_pointlight_parts.h"

void PointLight_StartFineSearch(af_PointLight_Data* data, const af_PointLight_RunRange* range,
                                af_PointLight_FineStart* out) {
    if (out) *out = af_PointLight_FineStart{};
    if (!data) return;
    // The reset does not depend on the output: a null out still restarts the scan, and a null
    // range leaves the statistics alone while the tuning words are still answered.
    if (range) PointLight_ResetStat(data, range->min_pos, range->max_pos);
    if (!out) return;
    const af_PointLight_Param& p = data->s.param;
    out->table_divisor = PointLight_GetTableDivisor(data);
    out->centre_pct = p.core_64;
    out->angle_limit = p.core_56;
    out->scene_video_iso = p.scene_video_iso;
    out->scene_cap_iso = p.scene_cap_iso;
}

int32_t PointLight_PermitFineSearch(af_PointLight_Data* data, const af_PointLight_FinePermitIn* in) {
    if (!data || !in) return 0;
    PointLight_SetDirection(data, in->dir);
    const int32_t plfv = in->check_plfv ? PointLight_CheckPLFV(data) : 0;
    // Only a result that came from the fine search is dropped; one set by another path stands. The
    // PLFV check has already run by then, so it sees the result as it was.
    if (in->drop_fs_result && PointLight_GetResult(data) == kAfPlResultFineSearch) PointLight_SetResult(data, 0);
    return plfv;
}

void PointLight_FineStep(af_PointLight_Data* data, const af_PointLight_FineStepIn* in, af_PointLight_FineStepOut* out) {
    if (!out) return;
    *out = af_PointLight_FineStepOut{};
    out->level = 100;
    if (!in) return;
    // The defaults are set before data is tested, so without a module state the core still gets
    // the table's interval, unscaled, at level 100.
    out->step = in->table_step;
    if (!data) return;
    af_PointLight_State& s = data->s;
    const af_PointLight_StepSample& smp = in->sample;
    // The position range widens to the equivalent positions seen.
    af_PointLight_Scan& c = s.scan;
    if (in->eq_pos > c.pos_max) c.pos_max = in->eq_pos;
    if (in->eq_pos < c.pos_min) c.pos_min = in->eq_pos;
    // This must come before the judgement below, which is made only while the result is 0.
    if (in->clear_result) PointLight_SetResult(data, 0);
    // The fine-search window has no green sum: the point-light judgement goes by its Scnt.
    PointLight_SetSample(data, smp.index, smp.pos, in->eq_pos, smp.fv, 0, smp.scnt, smp.spot_plfv, in->pd_target,
                         in->pd_conf);
    // The input has to be loaded before pl_stats, which takes index, counts and histogram from it.
    PointLight_SetStepSample(data, &smp);
    pl_stats(data, in->frame_number);
    if (in->has_iso_axis) out->level = PointLight_GetLevel(data, in->iso_axis);
    // The product is formed in 64 bits before the division: an interval of 40 at level 50 gives
    // 20.
    int32_t step = af_SatI32(int64_t{in->table_step} * out->level / 100);
    out->scene = PointLight_IsPlScene(data);
    const int32_t i = smp.index;
    // FsOnPL stands last because it can restart the extremes; it runs only when all the cheaper
    // conditions hold.
    if (i >= 1 && PointLight_GetResult(data) == 0 && s.param.pl_fs != 0 && in->permit && FsOnPL(data)) {
        PointLight_SetResult(data, kAfPlResultFineSearch);
        AF_LOG("HBTrackM2 fs__pl__ %d FineSearch on PL.\n", in->frames);
    }
    // The scene is asked again because the result may have been set just above. The search needs a
    // third sample, so a result set at index 1 first steers the lens on a later step.
    if (i > 1 && PointLight_IsPlScene(data)) {
        // Starting from the scaled interval means the step stays usable if the search leaves it
        // unwritten.
        int32_t pl_step = step;
        PDAF_pl_FS(data, smp.pos, in->eq_pos, step, in->inf_pos, in->table_start, in->table_end, &pl_step, &out->fit,
                   in->eq_flag, in->sample_limit, in->pd_min_init);
        step = pl_step;
        out->searched = 1;
    }
    out->step = step;
    out->result = PointLight_GetResult(data);
    out->timeout = s.param.timeout;
}

void PointLight_FeedStep(af_PointLight_Data* data, const af_PointLight_FeedIn* in, af_PointLight_FeedOut* out) {
    if (!out) return;
    *out = af_PointLight_FeedOut{};
    if (!data || !in) return;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    // The count must be taken before the new sample is loaded, or it would no longer be that of
    // the previous step.
    out->prev_scnt = s.in.scnt;
    if (in->has_frame) PointLight_RunFrame(data, &in->frame, nullptr);
    PointLight_SetStepSample(data, &in->sample);
    pl_stats(data, in->frame_number);
    const int32_t iso_limit = in->video_mode ? p.scene_video_iso : p.scene_cap_iso;
    if (PointLight_GetResult(data) == 0 && in->may_enter && iso_limit < in->sample.iso) {
        const int64_t c = p.core_64;
        const int64_t wd = in->image_w, ht = in->image_h;
        // Values are clamped before the cast, so a negative coordinate becomes 0 instead of
        // wrapping to a very large one.
        auto u32 = [](int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > UINT32_MAX ? UINT32_MAX : v)); };
        // The window is the central core_64 percent of the image: with 50 and a width of 4000 it
        // runs from 50 * 4000 / 200 = 1000 to 150 * 4000 / 200 = 3000.
        const int32_t result =
            PointLight_CheckEnter(data, u32(in->cx), u32(in->cy), u32((100 - c) * wd / 200), u32((100 + c) * wd / 200),
                                  u32((100 - c) * ht / 200), u32((100 + c) * ht / 200), in->display);
        // The result is stored first, since the confidence and scene questions that follow are
        // asked of the module's state.
        PointLight_SetResult(data, result);
        PointLight_CalcConfidence(data);
        out->checked = 1;
        out->at_start = PointLight_IsPlScene(data);
        out->confident =
            PointLight_GetConfidence(data) > p.scene_conf_th && PointLight_IsPlScene(data) && PointLight_GetAbnormal(data) != 1 ? 1 : 0;
    }
    // The two cancellations below come after the entry check and override its result, but at_start
    // and confident keep what the check found.
    if (in->flash && p.core_bit10) PointLight_SetResult(data, 0);
    out->scnt_min = p.scnt_min;
    if (in->sample.scnt < p.scnt_min) {
        PointLight_SetResult(data, 0);
        out->low_scnt = 1;
    }
}

void PointLight_EndScan(af_PointLight_Data* data, const af_PointLight_ScanEndIn* in, af_PointLight_ScanEnd* out) {
    if (!out) return;
    *out = af_PointLight_ScanEnd{};
    if (!data || !in) return;
    out->result = PointLight_GetResult(data);
    // Outside a point-light scene only the result is answered, unless the caller's scene_flag asks
    // for a selection anyway.
    if (!PointLight_IsPlScene(data) && in->scene_flag == 0) return;
    out->selected = 1;
    out->best_pos = PointLight_SelectPos(data, in->inf_pos, &out->curve, in->range_b, in->range_c);
    // The flag is read after the selection because PointLight_SelectPos may set it when it refuses
    // a refined position.
    out->fallback_inf = data->s.fallback_inf != 0 ? 1 : 0;
    out->result = PointLight_GetResult(data);
}
