// The source mode of the statistics set-up, and the trigger's reset of the assist window.
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"

void Hybrid_ResetOnTrigger(af_Hybrid_Data* data) {
    if (data) memset(data->ap_window, 0, sizeof data->ap_window);
}

void Hybrid_SetDafIOMode(af_Hybrid_Data* data, int32_t requested, int32_t manual, int32_t frame_number) {
    if (!data) return;
    // The mode and stack lines only while the stream starts; the manual line on every call.
    const bool early = frame_number <= 19;
    int32_t mode = requested;
    if (mode & 8) {
        mode &= ~8;
        if (early) AF_LOG("set stack mode to normal PD mode %d\n", mode);
    }
    if (manual < 1) {
        if (!data->pd_enabled) mode &= ~0xa;
        if (!data->ld_enabled) mode &= ~4;
    } else {
        mode = manual == 9999 ? 0 : manual;
        AF_LOG("[HB][DafIO] manual set to mode %d\n", mode);
    }
    data->mode_word = mode;
    data->pd_active = (mode >> 1) & 1;
    data->ld_active = (mode >> 2) & 1;
    if (early) {
        AF_LOG("[HB][DafIO] mode %d(in:%d), (PD,LD) cus(%d,%d) ", mode, requested, data->pd_enabled, data->ld_enabled);
        AF_LOG("input(%d,%d)\n", data->pd_active, data->ld_active);
    }
}
