// Interim statistic set-up until it is built: the configuration is stored and goes nowhere,
// statistics are dropped, nothing is allocated and the read-back commands copy nothing.
#include <cstring>

#include "v7_0/awb_stat_config.h"

void set_awb_stat_config(awb_core_data* core, const awb_stat_conf_t* conf, int32_t width, int32_t height) {
    core->stat.conf = *conf;
    core->stat.in_sensor[0] = width;
    core->stat.in_sensor[1] = height;
}
int32_t set_statistic_info(awb_core_data*, const void*) { return 0; }
int32_t set_hls_buffer(awb_core_data*, const void*) { return 0; }
int32_t Set_ltm_info(int32_t, const void*) { return 0; }
void hdr_wb_allocate_working_buf(int32_t) {}
int32_t get_pb_stat(int32_t, void*, int32_t*, int32_t*) { return 0; }
void get_cb_stat(int32_t, void*, int32_t) {}
void get_hdr_cb_stat(int32_t, void*) {}
int32_t awb_ctrl_allocate_working_buf(awb_core_data*) { return 0; }
int32_t awb_ctrl_free_working_buf(awb_core_data*) { return 0; }
int32_t awb_ctrl_test_hls_convert(awb_core_data*, const void*, void*) { return 0; }
