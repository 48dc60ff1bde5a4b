// The PointLight module's side of the AF core's search states: the queries and marks of the
// search states and the scan reset, the scan values the core's table walk decides on, and the
// hybrid move's frame statistics with the point-light confidence its scene counter decides on,
// and the move step's end (the core tests stand one double in for all of them).
#include <string.h>

#include "af_log.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_walk.h"
#include "af_pointlight_parts.h"

int32_t PointLight_GetScntLimit(const af_PointLight_Data* data) { return data ? data->s.param.lv_scene_scnt_th : 0; }

int32_t PointLight_ResetForRun(af_PointLight_Data* data) {
    if (!data) return 0;
    data->s.prepare_kind = 0;
    PointLight_ClearResult(data);
    return PointLight_GetTableDivisor(data);
}

int32_t PointLight_GetTableDivisor(const af_PointLight_Data* data) { return data ? data->s.param.range_div : 0; }

// Point-light AF runs while the tuning enables its fine search or its continuous-AF search.
int32_t PointLight_IsEnabled(const af_PointLight_Data* data) {
    return data && (data->s.param.pl_fs != 0 || data->s.param.pl_caf != 0) ? 1 : 0;
}

int32_t PointLight_IsActive(const af_PointLight_Data* data) { return PointLight_IsPlScene(data); }

void PointLight_ResetStat(af_PointLight_Data* data, int32_t a, int32_t b) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    af_PointLight_Scan& c = s.scan;
    const int64_t last_min = c.warea_min;
    const int64_t last_ratio = c.warea_ratio;
    s.in.xs = s.in.ys = s.in.xe = s.in.ye = s.in.xnum = s.in.ynum = s.in.total = 0;
    memset(s.in.hist, 0, sizeof(s.in.hist));
    c = af_PointLight_Scan{};
    c.gsum_min = INT64_MAX;
    c.scnt_min64 = INT64_MAX;
    c.scnt_min = INT32_MAX;
    c.warea_min = INT64_MAX;
    c.tarea_min = INT64_MAX;
    c.plfv_min = INT64_MAX;
    c.pos_max = a;
    c.pos_min = b;
    c.last_warea_min = last_min;
    c.last_ratio = last_ratio;
    s.plfv_valid = 0;
    s.in.sample_index = 0;
    AF_LOG("[PLF] reset PL stat\n");
}

int32_t PointLight_StartRun(af_PointLight_Data* data, const af_PointLight_RunRange* in) {
    if (!in || !PointLight_IsEnabled(data)) return 0;
    PointLight_ResetStat(data, in->min_pos, in->max_pos);
    // The range the scan restarts over when its weighted-area ratio jumps (pl_stats).
    data->s.in.reset_pos[0] = in->min_pos;
    data->s.in.reset_pos[1] = in->max_pos;
    return 1;
}

int32_t PointLight_Prepare(af_PointLight_Data* data, const af_PointLight_PrepareIn* in) {
    if (!in || !PointLight_IsEnabled(data)) return 0;
    if (in->reset) PointLight_ResetStat(data, in->range.min_pos, in->range.max_pos);
    data->s.prepare_kind = in->kind;
    if (!PointLight_IsActive(data)) return 0;
    PointLight_ClearResult(data);
    return 1;
}

void PointLight_ClearResult(af_PointLight_Data* data) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    s.peak_found = 0;
    s.peak_index = 0;
    s.target_pos = 0;
    s.inf_target = 0;
    s.fallback_inf = 0;
}

// The scan values the core's point-light table walk decides on.
void PointLight_GetWalkValues(const af_PointLight_Data* data, af_PointLight_WalkValues* out) {
    if (!out) return;
    *out = af_PointLight_WalkValues{};
    if (!data) return;
    const af_PointLight_Scan& c = data->s.scan;
    const af_PointLight_Param& p = data->s.param;
    out->wmin = c.weight_area_min_index;
    out->wmax = c.weight_area_max_index;
    out->tmin = c.total_area_min_index;
    out->tmax = c.total_area_max_index;
    out->gmax = c.gsum_max_index;
    out->pmax = c.plfv_max_index;
    out->pmin = c.plfv_min_index;
    out->lr = c.left_plfvratio;
    out->lpr = c.left_plfvpeakratio;
    out->rpr = c.right_plfvpeakratio;
    out->t[0] = p.plfv_ratio_th[0];
    out->t[1] = p.plfv_ratio_th[1];
    out->t[2] = p.plfv_peak_ratio_th[0];
    out->t[3] = p.plfv_peak_ratio_th[1];
    out->enabled = PointLight_IsEnabled(data);
    out->scene = PointLight_IsPlScene(data);
    out->stop = PointLight_GetStopFlag(data);
}

// The PointLight module's side of the hybrid move: the frame's window statistics and the
// point-light confidence the core's scene counter decides on.
int32_t PointLight_TrackConfidence(af_PointLight_Data* data, const af_PointLight_TrackFrame* in) {
    if (!data || !in) return 0;
    af_PointLight_State& s = data->s;
    af_PointLight_Input& w = s.in;
    w.iso = in->iso;
    w.lv = in->lv;
    w.cur_pos = in->lens_pos;
    w.gsum = af_PlCap(in->gsum);
    w.gpixel = in->gpixel;
    w.scnt = in->scnt;
    w.scnt_ref = in->scnt_ref;
    w.sat_pct = in->sat_pct;
    for (int32_t k = 0; k < 32; ++k) w.hist[k] = in->hist[k];
    af_PointLight_Scan& c = s.scan;
    c.scnt_max = in->scnt_max;
    c.scnt_max_pos = in->scnt_max_pos;
    c.scnt_min = in->scnt_min;
    c.scnt_min_pos = in->scnt_min_pos;
    PointLight_CalcConfidence(data);
    return s.confidence;
}

int32_t PointLight_EndMoveStep(af_PointLight_Data* data, const af_PointLight_MoveScene* in) {
    if (!data || !in) return 0;
    data->s.scene_iso = in->scene_iso;
    if (in->result >= 0) data->s.state = in->result;
    return PointLight_CheckPLFV(data) != 0 && PointLight_CheckPLFVDiff(data) != 0 ? 1 : 0;
}
