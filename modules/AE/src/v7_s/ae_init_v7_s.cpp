#include "ae_init_v7_s.h"

#include "ae_cam_debug_v7_s.h"
#include "ae_db_param_v7_0.h"
#include "ae_ev_comp_v7_s.h"
#include "ae_init_v7_0.h"
#include "ae_instance_v7_0.h"

namespace {

// The tone path starts at unity LTM gain, with the face hold of the target preprocess run out and
// the full sensor exposure (no digital gain step taken); the next LTM anchor G1 is taken whole.
void start_tone_path(ae_algo_data* instance) {
    ae_v7_0_state* s = v7_0_state(instance);
    s->meter.ltm_gain = 1024;
    s->nb.v7_s.cntrl.ltm_gain = 1024;
    s->meter.dgn_idx = 0;
    s->nb.v7_s.dgn.idx = 0;
    s->nb.v7_s.dgn.ratio = 1024;
    s->nb.v7_s.face_hold_cnt = 0;
    s->nb.v7_s.tone.anchor.pre_g1 = 0;
    s->nb.v7_s.tone.anchor.blend_reset = 1;
}

const ae_v7_init_policy kInitPolicy = {rev_ev_comp_v7_s, set_cam_debug_cb_v7_s, start_tone_path};

}  // namespace

int ae_algo_init_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size) {
    return ae_algo_init_v7(instance, input, input_size, &kInitPolicy);
}

// The load itself picks the built-in tuning by the instance's platform (ae_default_tuning_v7_0.h).
void load_db_param_v7_s(ae_algo_data* instance, const int32_t* key) { load_db_param(instance, key); }

void load_db_pline_v7_s(ae_algo_data* instance, ae_pline_anchor_table* anchors) { load_db_pline(instance, anchors); }

void print_nvram_param_v7_s(ae_algo_data* instance) { print_nvram_param_v7_0(instance); }
