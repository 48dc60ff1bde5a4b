/*
 * Chooses the target iris and rebuilds the instance's exposure result for the current EV index.
 * Both steps read that index from common.evc.cur but share nothing else: the first changes only
 * the metering iris choice, while the second looks its exposure up at the iris reported in the
 * flow inputs, so a new target does not touch the result until those inputs carry it. The iris
 * choice works as a request that is cleared once a target has been set; the result is wiped and
 * refilled on each run.
 */
#include "ae_exp_result_v7_0.h"

#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"

namespace {

constexpr int32_t kIrisMovable = AE_IRIS_STATE_MOVABLE;

// The iris of the table entry that covers ev, searching from the entry of the current target.
void choose_iris_by_table(ae_algo_data* instance, const ae_iris_Param& table, uint32_t cnt) {
    ae_v7_0_iris_choice& iris = v7_0_state(instance)->metering.iris;
    const int32_t ev = v7_0_state(instance)->common.evc.cur.ev_ext;
    // Both ends belong to the range, and ev_start is the larger, brighter one. Where neighbours
    // overlap the current entry wins: with ranges 100/60 and 70/20, EV 65 stays on whichever entry
    // is the target, so the iris does not flip back and forth.
    const auto holds = [ev](const ae_iris_entry_Param& e) { return ev <= e.ev_start && ev >= e.ev_end; };
    // A target that matches no entry starts the search at entry 0.
    uint32_t i = 0;
    for (uint32_t k = 0; k < cnt; ++k) {
        if (table.entry[k].iris == iris.target) {
            i = k;
            break;
        }
    }
    const ae_iris_entry_Param& cur = table.entry[i];
    // The request is left at 1 on this path, so it is still pending for a later call.
    if (holds(cur)) {
        AE_LOGI("[check_iris_change] iris keep the same, iris:%d, ev:%d, range:%d/%d\n", cur.iris, ev, cur.ev_start,
                cur.ev_end);
        return;
    }
    // Brighter than this entry: the lower-indexed entries, the first one open upwards; darker: the
    // higher-indexed entries, the last one open downwards. None: the end entry on that side.
    const int32_t last = static_cast<int32_t>(cnt) - 1;
    const bool brighter = ev > cur.ev_start;
    int32_t found = -1;
    if (brighter) {
        // The walk goes outwards from the neighbour, so the nearest entry that covers ev is taken.
        for (int32_t k = static_cast<int32_t>(i) - 1; k >= 0 && found < 0; --k) {
            if (holds(table.entry[k]) || (k == 0 && ev > table.entry[0].ev_start)) found = k;
        }
    } else {
        for (int32_t k = static_cast<int32_t>(i) + 1; k <= last && found < 0; ++k) {
            if (holds(table.entry[k]) || (k == last && ev < table.entry[last].ev_end)) found = k;
        }
    }
    // Reached when ev falls in a gap or the current entry is already the end one. With ranges
    // 100/80 and 60/40, EV 70 counts as brighter from entry 1 and gets entry 0; from entry 0 it
    // gets entry 1.
    if (found < 0) {
        found = brighter ? 0 : last;
        const ae_iris_entry_Param& e = table.entry[found];
        AE_LOGI("[check_iris_change] warning, mapping iris para failed, iris:%d, ev:%d, range:%d/%d\n", e.iris, ev,
                e.ev_start, e.ev_end);
    } else if (brighter) {
        const ae_iris_entry_Param& e = table.entry[found];
        AE_LOGI("[check_iris_change] found mapping iris para I, iris:%d, ev:%d, range:%d/%d\n", e.iris, ev, e.ev_start,
                e.ev_end);
    } else {
        const ae_iris_entry_Param& e = table.entry[found];
        AE_LOGI("[check_iris_change] found mapping iris para II, iris:%d, ev:%d, range:%d/%d\n", e.iris, ev,
                e.ev_start, e.ev_end);
    }
    const ae_iris_entry_Param& e = table.entry[found];
    iris.target = e.iris;
    iris.request = 0;
}

}  // namespace

void check_iris_change(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_iris_choice& iris = s.metering.iris;
    if (s.flow.inputs.iris_state != kIrisMovable) {
        AE_LOGI("[check_iris_change] iris motor not ready, skip check\n");
        return;
    }
    if (iris.request != 1) {
        AE_LOGI("[check_iris_change] iris algo wait for stable, skip check\n");
        return;
    }
    const int32_t by_property = instance->props[AE_PROP_IRIS].current;
    // The run-time iris wins over the property, and the property over the tuning; either fixed
    // value uses up the request.
    if (s.metering.in.iris_fixed != 0) {
        iris.target = static_cast<int32_t>(s.metering.in.iris_fixed);
        iris.request = 0;
        AE_LOGI("[check_iris_change] found fixed iris:%d by rt, skip check\n", iris.target);
        return;
    }
    if (by_property != 0) {
        iris.target = by_property;
        iris.request = 0;
        AE_LOGI("[check_iris_change] found fixed iris:%d by adb, skip check\n", iris.target);
        return;
    }
    const ae_iris_Param& table = ae_tuning_pline_v7_0(instance)->iris;
    // The count is cut to the array's size, and zero must leave below because the search reads
    // entry 0 untested.
    const uint32_t cnt = table.cnt > ae_kIrisEntryCount ? ae_kIrisEntryCount : table.cnt;
    if (cnt == 0) {
        AE_LOGI("[check_iris_change] iris para is null, skip check\n");
        return;
    }
    choose_iris_by_table(instance, table, cnt);
}

// The returned pointer refers to the instance's own result, which the next call overwrites.
// Without a device the entry is still marked valid, with a zero exposure.
ae_exp_entry* fill_algo_ev_setting(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_exp_setting_info* out = &s.flow.body.result;
    memset(out, 0, sizeof *out);
    out->exp_cnt = 1;
    out->ratio.count = 1;
    out->ratio.full_rto = AE_HDR_RATIO_UNITY;
    out->ratio.entry[AE_EXP_IDX_NE].valid = 1;
    out->ratio.entry[AE_EXP_IDX_NE].ratio = AE_HDR_RATIO_UNITY;
    ae_exp_entry* e = &out->entry[AE_EXP_IDX_NE].exp;
    e->valid = 1;
    const uint32_t iris = s.flow.inputs.iris;
    const int32_t ev = s.common.evc.cur.ev_ext;
    // Without the sensor's device information there is no exposure to look up.
    if (s.links.device) {
        get_exp_setting_v7_0(e, &s.flow.body.pline, s.links.device, s.links.gains, ev, s.flow.inputs.flicker_hz, iris);
        // The entry is both input and output, so this must follow the lookup.
        get_valid_info_v7_0(e, e, s.links.device, iris, 0);
    }
    return e;
}

void update_algo_ev_setting(ae_algo_data* instance) {
    const ae_exp_entry* e = fill_algo_ev_setting(instance);
    AE_LOGI("[update_algo_ev_setting] ev:%d, exp:%d, afe:%d, isp:%d, iris:%d, iso:%d/%d\n",
            v7_0_state(instance)->common.evc.cur.ev_ext, static_cast<int32_t>(e->exp), e->afe, e->isp,
            v7_0_state(instance)->flow.inputs.iris, e->iso, e->iso_base);
}
