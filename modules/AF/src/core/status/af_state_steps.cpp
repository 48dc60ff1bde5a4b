// The search-end routing and the idle posture step.
#include "af_state_steps.h"
#include "af_device.h"

#include <stdint.h>

#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_state_history.h"
#include "af_table.h"
#include "af_zoomeffect.h"

// Routes the state machine out of a finished search, keeps an idle lens in step with posture
// changes, and prepares inputs or results for the hybrid and zoom-effect modules. The functions
// share the Main buffer and its flow records; each checks for a missing buffer first and then
// takes a neutral way out. The idle step is the one that moves the lens, and it also advances the
// posture baseline that its next call measures from.
int32_t AF_GetSearchEndNextState(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return AF_STATE_IDLE;
    const int32_t mode = main->mode.mode;
    const int32_t set_inf = main->slots.set_convg_pos[0];
    AF_LOG("get Search end to next status, AFMode %d, SyncMode %d, SetInf %d \n", mode,
           dev.sync ? main->flow.sync_record.words.sync_mode : 0, set_inf);
    // Calibration is tested first and goes back to INIT, so one run follows another whatever the
    // override says.
    if (mode == kAfModeCalibration) return AF_STATE_INIT;
    if ((mode == 2 || mode == 3) && set_inf == 0) return AF_STATE_MONITOR;
    return AF_STATE_IDLE;
}

// Compares the posture compensation with the value last applied and moves the lens by the whole
// difference once that reaches the limit. With percent 50 and scale 30 the limit is 15: a change
// from 100 to 120 takes a lens at 400 to 420, while a change to 110 is skipped.
void AF_RunIdleStep(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_Table_Data* table = dev.table;
    if (!main || !table || !main->tuning.common) return;
    const int32_t percent = main->tuning.common->posture_comp_mode;
    if (percent <= 0) return;
    af_Table_Posture& p = main->flow.table_record.posture;
    // Wide arithmetic: tuning and table words are not trusted to keep products in range.
    const int64_t diff = static_cast<int64_t>(p.post_comp) - p.last_comp;
    const int64_t limit = static_cast<int64_t>(percent) * p.scale / 100;
    const int64_t magnitude = diff < 0 ? -diff : diff;
    if (magnitude >= limit) {
        const int64_t target = static_cast<int64_t>(main->flow.lens_pos) + diff;
        // The sum is saturated before narrowing, since the lens call takes 32 bits.
        const int32_t t = target > INT32_MAX ? INT32_MAX : (target < INT32_MIN ? INT32_MIN : static_cast<int32_t>(target));
        AF_SetFocusPos(dev, t);
        AF_LOG("[Posture] compensate posture. position %d, posture %d last comp %d diff %d(%d)\n", t, p.post_comp,
               p.last_comp, static_cast<int32_t>(diff), static_cast<int32_t>(limit));
        // The table module and the flow record both get the new baseline; otherwise the same
        // difference would be added again on the next call. The skip branch leaves the baseline
        // alone, so small changes add up until they reach the limit.
        Table_SetLastPostComp(table, p.post_comp);
        p.last_comp = p.post_comp;
    } else {
        AF_LOG("[Posture] compensate skip. position %d, posture %d last comp %d diff %d(%d)\n", main->flow.lens_pos,
               p.post_comp, p.last_comp, static_cast<int32_t>(diff), static_cast<int32_t>(limit));
    }
}

// The record taken at the last load: the enables change only there.
bool AF_HybridIsOn(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    return dev.hybrid && main && main->flow.hybrid_record.enabled != 0;
}

int32_t AF_HybridAllowed(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main || !AF_HybridIsOn(dev)) return 0;
    // Without hybrid tuning the rule is 0, which refuses the hybrid on a flash frame.
    const int32_t rule = main->tuning.hb ? main->tuning.hb->flash_on_hybrid : 0;
    if (rule == 1) return 1;
    if (rule == 0) return main->flow.flash == 1 ? 0 : 1;
    return 0;
}

void AF_ZoomEffectInputs(const af_Device& dev, af_ZoomEffect_PrepareIn* in) {
    const af_Main_Data* main = dev.main;
    if (!main || !in) return;
    const af_MainFlow& f = main->flow;
    *in = af_ZoomEffect_PrepareIn{};
    in->lens_pos = f.lens_pos;
    if (dev.table) {
        const af_Table_Show& show = f.table_record.show;
        // The count is bounded before it indexes the positions. An empty table gives span 0, and
        // so does a single entry; positions from 100 to 700 give 600.
        const int32_t n = show.count < 0 ? 0 : (show.count > kAfTableShowMax ? kAfTableShowMax : show.count);
        in->table_span = n >= 1 ? af_SatI32(static_cast<int64_t>(show.pos[n - 1]) - show.pos[0]) : 0;
        in->bound_min = f.table_record.hb_boundary[0];
        in->bound_max = f.table_record.hb_boundary[1];
    }
    in->area = f.af_area;
    in->area_type = f.af_area_type;
    in->zoom_crop = f.zoom_crop;
    in->zoom_crop_value = f.zoom_crop_value;
    in->image_w = f.image_w;
    in->image_h = f.image_h;
}

void AF_ZoomEffectSetWindow(const af_Device& dev, const af_Rect& window, int32_t enabled) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    // Leaving here keeps whatever region the configuration already holds.
    if (!dev.zoom_effect || !enabled) {
        AF_LOGV("LZEff not set due to disable \n");
        return;
    }
    af_HwConfig& hw = main->results.hw_config;
    hw.region[0] = window.x;
    hw.region[1] = window.y;
    hw.region[2] = window.w;
    hw.region[3] = window.h;
    hw.apply = 1;
    AF_LOG("LZEff Set X:%d  Y:%d  W:%d  H:%d \n", window.x, window.y, window.w, window.h);
}

// The order is the priority: touch wins over a tracked object, and an object over a face. The
// touch test does not need the Main buffer; without one the other cases end at the centre.
int32_t AF_ChooseRoiSel(const af_Device& dev, int32_t af_mode, bool touch_in_mode_1) {
    const af_Main_Data* main = dev.main;
    if (touch_in_mode_1 && af_mode == 1) return 1;
    if (main && main->flow.scene_object) return 2;
    if (main && main->flow.scene_face) return 3;
    return 4;
}
