// Interim providers of the metering-target operations that are not built yet: the frame's target
// is the tuning's base target raised by the de-flicker step (so that flicker detection reaches the
// exposure); there is no face and no touch, so these leave the instance's face and touch state as
// it is (zero after init).
#include "ae_default_tuning_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_target_seam.h"
#include "ae_targets_v7_0.h"

void get_ae_target_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_target_state& own = s.nb.target.own;
    const int32_t base = ae_tuning_group_v7_0(instance)->meter.base_target;
    const int32_t target = deflk_raise_tgt(instance, static_cast<int32_t>(s.flow.inputs.flicker_ev), s.common.evc.cur.ev_idx,
                                           static_cast<int32_t>(s.metering.stat.cwv_y), base, &own.deflk);
    own.info.deflk.cwr_before = base;
    own.info.deflk.cwr_after = target;
    s.nb.target.cwr = target < 0 ? 0u : target > 4095 ? 4095u : static_cast<uint32_t>(target);
}

