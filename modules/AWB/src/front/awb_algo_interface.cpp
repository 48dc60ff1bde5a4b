// The exported entry points of libtindle: each finds the slot of its sensor index, checks it and
// hands the call to the dispatch layer.
#include "base/awb_slot.h"
#include "front/awb_dispatch.h"
#include "tindle.h"
#include "v7_0/awb_dbg_ctrl.h"

namespace {

constexpr uint32_t kInitInputSize = sizeof(awb_init_input_t);
constexpr uint32_t kInitOutputSize = sizeof(awb_init_output_t);

// The slot of a sensor that was created for this index, or null.
awb_algo_slot* own_slot(int32_t sensor) {
    awb_algo_slot* slot = awb_get_slot(sensor);
    return slot != nullptr && slot->sensor == sensor ? slot : nullptr;
}

}  // namespace

extern "C" int32_t awb_algo_create(int32_t sensor) {
    awb_algo_slot* slot = awb_get_slot(sensor);
    if (slot == nullptr) return AWB_E_NO_FUNCTION;
    slot->sensor = sensor;
    return awb_inter_create(slot, nullptr, 0);
}

extern "C" int32_t awb_algo_destroy(int32_t sensor) {
    awb_algo_slot* slot = own_slot(sensor);
    return slot != nullptr ? awb_inter_destroy(slot, nullptr, 0) : AWB_E_BAD_SENSOR;
}

extern "C" int32_t awb_algo_init(int32_t sensor, const awb_init_input_t* in, awb_init_output_t* out) {
    awb_algo_slot* slot = own_slot(sensor);
    return slot != nullptr ? awb_inter_init(slot, in, kInitInputSize, out, kInitOutputSize) : AWB_E_BAD_SENSOR;
}

extern "C" int32_t awb_algo_ctrl(int32_t sensor, uint32_t command, void* in, uint32_t in_size, void* out,
                                 uint32_t out_size) {
    awb_algo_slot* slot = own_slot(sensor);
    return slot != nullptr ? awb_inter_ctrl(slot, command, in, in_size, out, out_size) : AWB_E_BAD_SENSOR;
}

extern "C" int32_t awb_algo_main(int32_t sensor, const awb_input_t* in, awb_output_t* out) {
    awb_algo_slot* slot = own_slot(sensor);
    // The v7 main reads no sizes; the records' own are passed.
    return slot != nullptr ? awb_inter_main(slot, in, sizeof(awb_input_t), out, sizeof(awb_output_t))
                           : AWB_E_BAD_SENSOR;
}

extern "C" int32_t awb_algo_get_stat_ext(const awb_input_t* in, uint32_t, int32_t width, int32_t height, void* out) {
    if (in == nullptr || in->stat == nullptr || out == nullptr || width < 0 || height < 0) return AWB_E_BAD_ARGUMENT;
    const int64_t count = static_cast<int64_t>(width) * height;
    // Up to 2^62 blocks: the byte counts saturate rather than pass 64 bits.
    auto bytes = [count](int64_t per_block) { return count > INT64_MAX / per_block ? INT64_MAX : count * per_block; };
    const awb_stat_ext_request request = {AWB_STAT_EXT_REQUEST, width, height, in->stat, bytes(32), out, bytes(24)};
    return awb_inter_get_stat_ext(&request, static_cast<int32_t>(sizeof(request)));
}

extern "C" int32_t awb_algo_dbg_ctrl(int32_t sensor, uint32_t item, void* in, uint32_t in_size, void* out,
                                     uint32_t out_size) {
    awb_algo_slot* slot = awb_get_slot(sensor);
    if (slot == nullptr || slot->state == AWB_SLOT_EMPTY || slot->core == nullptr) return AWB_E_BAD_SENSOR;
    return awb_dbg_ctrl_v7_0(sensor, item, in, in_size, out, out_size);
}

extern "C" void save_awb_core_info(void) {}

extern "C" int32_t awb_cali_create(void) { return AWB_E_NOT_SUPPORTED; }
extern "C" int32_t awb_cali_destroy(void) { return AWB_E_NOT_SUPPORTED; }
extern "C" int32_t awb_cali_ctrl(void) { return AWB_E_NOT_SUPPORTED; }
