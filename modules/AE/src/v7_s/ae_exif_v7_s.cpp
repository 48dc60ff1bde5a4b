// The EXIF block of a v7_s instance: v7_0's block, with the control-point meter, the tone curve
// and the digital-gain step in the entries where v7_0 puts its target and scene values.
#include "ae_cntrl_state_v7_s.h"
#include "ae_exif_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_main_v7_s.h"

namespace {

void set(ae_exif_info* info, uint32_t n, int32_t value) {
    info->entry[n].tag = AE_EXIF_TAG_BASE + n;
    info->entry[n].value = static_cast<uint32_t>(value);
}

void fill_v7_s(ae_exif_info* info, const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const ae_tone_work_v7_s& w = s.nb.v7_s.tone.work;
    // The three dynamic-range words in the order of the frame log.
    set(info, 0x11F, cp.b2m);
    set(info, 0x120, cp.b2d);
    set(info, 0x121, cp.b2f);
    set(info, 0x12D, cp.real_gain);
    set(info, 0x12E, static_cast<int32_t>(w.dgn_gain));
    set(info, 0x132, static_cast<int32_t>(s.nb.v7_s.dgn.ratio));
    set(info, 0x133, cp.tnc_gain);
    set(info, 0x136, cp.anchor[AE_CP_BT]);
    set(info, 0x140, cp.anchor[AE_CP_DT]);
    set(info, 0x141, cp.thd[0]);
    set(info, 0x143, cp.target[0]);
    set(info, 0x144, cp.anchor[AE_CP_GCT]);
    set(info, 0x146, cp.ltm_gain);
    set(info, 0x165, cp.evc_gain);
    for (uint32_t i = 1; i < AE_TONE_ANCHORS; ++i) {
        set(info, 0x167 + i, w.anchor_x[i]);
        set(info, 0x16C + i, w.anchor_y[i]);
    }
    set(info, 0x172, w.tone_ev);
    set(info, 0x173, w.tone_gain);
    set(info, 0x184, cp.anchor[AE_CP_FP]);
    set(info, 0x2DB, cp.tnc_gain_lim);
}

}  // namespace

void get_ae_exif_info_v7_s(ae_exif_info* info, ae_exif_data* data, const ae_algo_data* instance, uint32_t size) {
    // Whether the shared builder filled the information half shows in its first entry; a refused
    // call leaves the host's bytes, so the entry is marked and given back in that case.
    ae_exif_entry first = {0, 0};
    if (info) {
        first = info->entry[0];
        info->entry[0].tag = 0;
    }
    get_ae_exif_info(info, data, instance, size);
    if (!info) return;
    if (info->entry[0].tag != AE_EXIF_TAG_BASE) {
        info->entry[0] = first;
        return;
    }
    fill_v7_s(info, instance);
}
