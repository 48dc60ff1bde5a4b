// libsallow's entry points: each finds or creates the instance of its id and hands it on.
#include "sallow.h"

#include "ae_log.h"
#include "ae_pipe_data.h"
#include "ae_pipe_dispatch.h"

extern "C" void ae_pipe_init(int32_t id, const ae_algo_item_group* in, uint32_t in_size) {
    // Every line may print until an instance applies its own mask.
    ae_set_log_mask(-1);
    ae_pipe_data* instance = pipe_data_select(id);
    if (!instance) {
        AE_LOG("[ae_pipe_init][%d] Error, pipe data invalid\n", id);
        return;
    }
    // A repeated init gets the id's old record back, so these fields are set again by hand; the
    // bound platform, the properties and any loaded tuning carry over.
    instance->request = 0;
    instance->magic = -1;
    instance->log_flag = 0;
    do_pipe_init(instance, in, in_size);
}

extern "C" void ae_pipe_main(int32_t id, const ae_algo_item_group* in, uint32_t in_size,
                             const ae_algo_item_group* out, uint32_t out_size) {
    ae_pipe_data* instance = pipe_data_select(id);
    if (!instance) {
        AE_LOG("[ae_pipe_main][%d] Error, pipe data invalid\n", id);
        return;
    }
    do_pipe_main(instance, in, in_size, out, out_size);
}

extern "C" void ae_pipe_ctrl(uint32_t ctrl_id, int32_t id, const void* in, uint32_t in_size, void* out,
                             uint32_t out_size) {
    // A control may be the first call of an id and then creates its record; this is how Platform
    // can bind the functions before ae_pipe_init needs them.
    ae_pipe_data* instance = pipe_data_select(id);
    if (!instance) {
        AE_LOG("[ae_pipe_ctrl][%d] Error, pipe data invalid\n", id);
        return;
    }
    do_pipe_ctrl(ctrl_id, instance, in, in_size, out, out_size);
}

extern "C" void ae_pipe_reset(int32_t id) {
    ae_pipe_data* instance = pipe_data_select(id);
    if (!instance) {
        AE_LOG("[ae_pipe_reset][%d] Error, pipe data invalid\n", id);
        return;
    }
    // Must precede the unselect, which frees the record.
    do_pipe_reset(instance);
    // Uses the caller's id, the table's key; instance->instance_id may have been changed by a
    // camera item of main.
    pipe_data_unselect(id);
}
