// The PointLight module's side of the hybrid move: the frame's window statistics and the
// point-light confidence the core's scene counter decides on.
#include "af_pointlight.h"
#include "af_pointlight_parts.h"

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

void PointLight_SetMoveScene(af_PointLight_Data* data, int32_t scene_iso, int32_t result) {
    if (!data) return;
    data->s.scene_iso = scene_iso;
    if (result >= 0) data->s.state = result;
}
