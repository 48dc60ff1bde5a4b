// The ZoomEffect module's tuning: the device's ze record, disabled in place without scale data.
#include "af_log.h"
#include "af_zoomeffect.h"

void ZoomEffect_Init(af_ZoomEffect_Data* data, af_ze_View* ze) {
    if (!data) return;
    data->ze = ze;
    if (ze && ze->scale_ratio == 0) {
        ze->enable = 0;
        AF_LOG("[ZEC] No scale ratio data !!\n");
    }
}

void ZoomEffect_SetParam(af_ZoomEffect_Data* data, af_ze_View* ze) { ZoomEffect_Init(data, ze); }
