// Interim provider of the convergence smoothing, until it is built: the exposure step
// takes the whole way from the current brightness to the target in one frame, within the
// exposure table.
#include "ae_instance_v7_0.h"
#include "ae_log2_table.h"
#include "ae_pline_v7_0.h"
#include "ae_smooth_seam.h"

void get_ae_smooth_idx_v7_0(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const int32_t raw = ae_log2_at(instance->log2_table, *cwv) - ae_log2_at(instance->log2_table, *cwr);
    const int32_t cur = s.common.evc.cur.ev_idx;
    const int32_t target = static_cast<int32_t>(static_cast<uint32_t>(cur) + static_cast<uint32_t>(raw));
    const int32_t next = clamp_pline_idx_v7_0(&s.flow.body.pline, target);
    s.common.evc.cur.ev_idx = next;
    s.common.evc.normal.ev_idx = target;
    s.smooth.delta = static_cast<int32_t>(static_cast<uint32_t>(next) - static_cast<uint32_t>(cur));
}
