// The auto-exposure entry points: find the sensor's instance, let the front end and the platform
// do the call, then hand the same arguments to the API dump.
#include "ae_algo_data.h"
#include "ae_algo_dispatch.h"
#include "ae_api_dump.h"
#include "ae_log.h"
#include "merrow.h"

// The mask opened here is process-wide, so it also applies to other sensors' lines until
// do_algo_init sets it again through update_log_mask.
extern "C" int ae_algo_init(uint32_t sensor_id, const ae_algo_item_group* input, uint32_t input_size) {
    // Every category, so that the instance lookup can report.
    ae_set_log_mask(-1);
    ae_algo_data* instance = algo_data_select(sensor_id);
    if (!instance) {
        AE_LOG("[ae_algo_init][%d] Error, algo data invalid\n", sensor_id);
        return 0;
    }
    // Per-run state is put back before do_algo_init, so the platform init already sees req_num 0
    // and frame_key -1.
    instance->host_log_switch = 0;
    instance->req_num = 0;
    instance->frame_key = -1;
    const int result = do_algo_init(instance, input, input_size);
    ae_dump_init(instance, input, input_size);
    return result;
}

extern "C" int ae_algo_main(uint32_t sensor_id, const ae_algo_item_group* input, uint32_t input_size,
                            const ae_algo_item_group* output, uint32_t output_size) {
    // Unlike init, this lookup runs under whatever mask the last call left; the error line below
    // is written regardless.
    ae_algo_data* instance = algo_data_select(sensor_id);
    if (!instance) {
        AE_LOG("[ae_algo_main][%d] error, algo data invalid\n", sensor_id);
        return 0;
    }
    const int result = do_algo_main(instance, input, input_size, output, output_size);
    ae_dump_main(instance, input, input_size, output, output_size);
    return result;
}

extern "C" int ae_algo_ctrl(uint32_t ctrl_id, uint32_t sensor_id, const void* input, uint32_t input_size,
                            void* output, uint32_t output_size) {
    ae_algo_data* instance = algo_data_select(sensor_id);
    if (!instance) {
        AE_LOG("[ae_algo_ctrl][%d] error, algo data invalid\n", sensor_id);
        return 0;
    }
    const int result = do_algo_ctrl(ctrl_id, instance, input, input_size, output, output_size);
    // Comes after the call because the dump reads the sizes in the output items, which the call
    // may rewrite. It returns nothing, so the host gets the platform's result unchanged.
    ae_dump_ctrl(instance, ctrl_id, input, input_size, output, output_size);
    return result;
}

extern "C" int ae_algo_ext(uint32_t ext_id, uint32_t sensor_id, const void* input, uint32_t input_size,
                           void* output, uint32_t output_size) {
    ae_algo_data* instance = algo_data_select(sensor_id);
    if (!instance) {
        AE_LOG("[ae_algo_ext][%d] error, algo data invalid\n", sensor_id);
        return 0;
    }
    const int result = do_algo_ext(ext_id, instance, input, input_size, output, output_size);
    // AE_EXT_CTRL_SET_FUNC can open the recording during the call above; dumping afterwards lets
    // that same call be recorded in it.
    ae_dump_ext(instance, ext_id, input, input_size, output, output_size);
    return result;
}

extern "C" void ae_algo_reset(uint32_t sensor_id) {
    ae_algo_data* instance = algo_data_select(sensor_id);
    if (!instance) {
        AE_LOG("[ae_algo_reset][%d] error, algo data invalid\n", sensor_id);
        return;
    }
    // The result is dropped: the dump is closed and the instance unselected even when the platform
    // reset gives 0.
    do_algo_reset(instance);
    // Closes and frees the dump handle through the instance, so it has to precede
    // algo_data_unselect.
    ae_dump_reset(instance);
    algo_data_unselect(sensor_id);
}
