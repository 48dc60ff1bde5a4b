// The control switch of the v7 core.
#include <cstring>

#include "v7_0/awb_api_dump.h"
#include "v7_0/awb_common_var.h"
#include "v7_0/awb_v7_0.h"

namespace {

int32_t ctrl_init(awb_core_data* core, const void* in, uint32_t in_size) {
    if (in == nullptr) {
        core->log(core->log_enable, "[%d][AWB_ALGO_CTRL_INIT] input size incorrect or nullptr\n", core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    awb_ctrl_init_record record = {};
    const uint32_t n = in_size < sizeof(record) ? in_size : static_cast<uint32_t>(sizeof(record));
    std::memcpy(&record, in, n);
    // A path the input does not hold whole is no path.
    if (n < offsetof(awb_ctrl_init_record, map_path) + sizeof(record.map_path)) record.map_path = nullptr;
    if (n < offsetof(awb_ctrl_init_record, param_path) + sizeof(record.param_path)) record.param_path = nullptr;
    return awb_ctrl_init(core->sensor, &record);
}

int32_t ctrl_init_done(awb_core_data* core, void* out, uint32_t out_size) {
    if (out == nullptr || out_size > sizeof(awb_init_output_t)) {
        core->log(core->log_enable, "[%d][AWB_ALGO_CTRL_INIT_DONE] input size incorrect\n", core->log_sensor);
        return AWB_E_BAD_ARGUMENT;
    }
    update_common_var(core->sensor);
    // A short output is read as a zeroed record: the pointers it does not hold whole are null.
    awb_init_output_t record = {};
    const size_t whole = out_size / sizeof(void*) * sizeof(void*);
    std::memcpy(&record, out, whole);
    const int32_t result = awb_initialize_done(core->sensor, &record);
    std::memcpy(out, &record, out_size);
    return result;
}

}  // namespace

int32_t awb_algo_ctrl_v7_0(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                           uint32_t out_size) {
    const int32_t sensor = slot->sensor;
    awb_dump_ctrl(sensor, command, in, in_size, out, out_size, AWB_DUMP_BEFORE);
    awb_core_data* core = slot->core;
    if (slot->state == AWB_SLOT_EMPTY || core == nullptr) return AWB_E_BAD_SENSOR;

    int32_t result = AWB_OK;
    switch (command) {
        case AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION:
            result = awb_ctrl_set_ext_func(core, in, in_size);
            break;
        case AWB_ALGO_CTRL_SET_TEST_MODE:
            result = awb_ctrl_set_test_mode(core, in, in_size, out_size);
            break;
        case AWB_ALGO_CTRL_SET_DUMP_START_POINT:
            result = awb_ctrl_set_dump_start_point(core);
            break;
        case AWB_ALGO_CTRL_INIT:
            result = ctrl_init(core, in, in_size);
            break;
        case AWB_ALGO_CTRL_INIT_DONE:
            result = ctrl_init_done(core, out, out_size);
            break;
        default:
            break;
    }
    awb_dump_ctrl(sensor, command, in, in_size, out, out_size, AWB_DUMP_AFTER);
    return result;
}
