/*
 * Registers two thin handlers that hand context and message on unchanged and return the result of
 * the shared v7_0 handlers.
 */
#include "ae_cam_debug_v7_s.h"

#include "ae_cam_debug_v7_0.h"

void set_cam_debug_cb_v7_s(ae_algo_data* instance) {
    set_cam_debug_cb_with(instance, cb_reload_db_param_v7_s, cb_assign_db_id_v7_s);
}

int32_t cb_reload_db_param_v7_s(void* context, const cam_debug_msg* msg) { return cb_reload_db_param(context, msg); }

int32_t cb_assign_db_id_v7_s(void* context, const cam_debug_msg* msg) { return cb_assign_db_id(context, msg); }
