// AF_INIT_HW_CONFIG_V2 and AF_INIT_HW_CONFIG: the statistics limits for the AFO version, the
// record's format code, block bytes and control words, then the record made consistent.
#include <string.h>

#include "af_stats_config.h"
#include "af_stats_hw.h"

namespace {

constexpr int32_t kAfoV3 = 3;

struct Format {
    int32_t code, bytes;
};

// Version and mode are stored before the limits are asked for, so that the limits belong to this
// configuration. calHistogramData later rejects windows larger than limit_x or limit_y.
void set_version(af_Stats_Data* s, int32_t version, int32_t wide_mode) {
    s->afo_version = version;
    s->wide_mode = wide_mode;
    s->limit_x = Stats_GetMaxBlkSzX(s);
    s->limit_y = Stats_GetMaxBlkSzY(s);
    s->coord_w = Stats_GetMaxWidth(s);
    s->coord_h = Stats_GetMaxHeight(s);
}

// Version 3 looks only at whether the mode is 0 and ignores the options. For other versions, mode
// 0 with options 1 and 1 gives code 0 with 48 bytes, mode 1 with options 1 and 0 gives code 2 with
// 40, and the rest code 1 with 48.
Format format_of(int32_t version, int32_t mode, int32_t opt0, int32_t opt1) {
    if (version == kAfoV3) return {mode != 0 ? 1 : 0, 32};
    if (mode == 0) return {opt0 == 1 && opt1 == 1 ? 0 : 1, 48};
    if (mode == 1 && opt0 == 1 && opt1 == 0) return {2, 40};
    return {1, 48};
}

}  // namespace

int32_t Stats_InitHwConfigV2(af_Stats_Data* s, const af_HwConfigRequest* q, const af_HwConfig* in, af_HwConfig* out) {
    if (!s || !q || !in || !out) return 0;
    set_version(s, q->afo_version, q->wide_mode);
    *out = *in;
    // Must precede Stats_OutputHwConfig, which skips a record whose apply is 0 and would leave the
    // grid unfitted.
    out->apply = 1;
    const Format f = format_of(q->afo_version, q->stats_mode, q->option[0], q->option[1]);
    out->format_code = f.code;
    out->block_bytes = f.bytes;
    out->ctrl_340 = 3;
    out->ctrl_332 = 1;
    out->ctrl_336 = 7;
    Stats_OutputHwConfig(s, out);
    return 0;
}

void Stats_InitHwConfig(af_Stats_Data* s, const af_V1HwConfigIn* in, af_V1HwConfigOut* out) {
    if (!s || !in || !out) return;
    set_version(s, in->afo_version, in->wide_mode);
    // Copies the whole record first, since the assignments below replace single words of it.
    out->body = in->record;
    af_V1HwRequest& q = out->body.request;
    q.apply = 1;
    const Format f = format_of(in->afo_version, in->stats_mode, in->option[0], in->option[1]);
    q.format_code = f.code;
    q.block_bytes = f.bytes;
    q.ctrl_340 = 3;
    q.ctrl_332 = 1;
    q.ctrl_336 = 7;
    out->initialised = 1;
    Stats_ApplyHwConfig(s, out);
}
