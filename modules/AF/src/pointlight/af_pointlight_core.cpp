// The PointLight module's queries and marks for the AF core's search states, and the scan reset.
#include <string.h>

#include "af_log.h"
#include "af_pointlight.h"

int32_t PointLight_GetScntLimit(const af_PointLight_Data* data) { return data ? data->s.param.lv_scene_scnt_th : 0; }

void PointLight_ResetForRun(af_PointLight_Data* data) {
    if (!data) return;
    data->s.prepare_kind = 0;
    PointLight_ClearResult(data);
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

void PointLight_SetFocusRange(af_PointLight_Data* data, int32_t min_pos, int32_t max_pos) {
    if (!data) return;
    data->s.focus_range[0] = min_pos;
    data->s.focus_range[1] = max_pos;
}

void PointLight_MarkPrepare(af_PointLight_Data* data, int32_t kind) {
    if (data) data->s.prepare_kind = kind;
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
