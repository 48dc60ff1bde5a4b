/*
 * Routes the library's calls to the function table stored in the slot, after checking the slot's
 * state and the arguments. Creation chooses the platform and fills that table, so it has to come
 * before the other slot calls; init then needs a slot that is not empty, and main one in the
 * initialised to estimate-done range. The control entry can also reach create, destroy and main by
 * command, and passes other commands to the table's own control function. The statistic copy
 * stands apart and uses no slot.
 */
#include "front/awb_dispatch.h"

#include <cstring>

#include "base/awb_default_func.h"
#include "v7_0/awb_v7_0.h"

namespace {

constexpr uint32_t kStatRecordSize = 32;  // a statistic block as the host's buffer holds it
constexpr uint32_t kStatExtSize = 24;     // the part of it the copy hands out

// The "unavailable" lines go through the dispatch layer's own log2, when one is installed.
int32_t unavailable(const awb_algo_slot* slot, const char* format) {
    // The format must take two integers, the sensor and then the platform. The code is returned
    // here so that callers can log and leave in one statement.
    if (slot->funcs.log2 != nullptr) slot->funcs.log2(format, slot->sensor, slot->platform);
    return AWB_E_NO_FUNCTION;
}

}  // namespace

int32_t awb_inter_create(awb_algo_slot* slot, const void* in, uint32_t in_size) {
    int32_t platform = 0;
    // At most four bytes are copied, and a shorter input leaves the remaining bytes 0. No input,
    // or a platform of 0, selects AWB_PLATFORM_700 below; awb_algo_create relies on this, as it
    // passes null and size 0.
    if (in != nullptr && in_size > 0) std::memcpy(&platform, in, in_size < sizeof(platform) ? in_size : sizeof(platform));
    if (platform == 0) platform = AWB_PLATFORM_700;
    slot->platform = platform;
    // For another platform the slot's function table is left as it is, and the null test below
    // decides whether create can go on.
    if (platform == AWB_PLATFORM_650 || platform == AWB_PLATFORM_700 || platform == AWB_PLATFORM_750) {
        slot->functions = *awb_v7_0_functions();
    }
    // Only an empty slot has its external functions reset, so a table the host installed survives
    // a repeated create on a slot in use.
    if (slot->state == AWB_SLOT_EMPTY) {
        slot->funcs = awb_ext_func{};
        awb_default_ext_func(&slot->funcs);
    }
    if (slot->functions.create == nullptr) return unavailable(slot, "[%d] InterCreate-func is unavailable!! PLF:%d");
    return slot->functions.create(slot, in, in_size);
}

int32_t awb_inter_destroy(awb_algo_slot* slot, const void* in, uint32_t in_size) {
    if (slot->functions.destroy == nullptr) return unavailable(slot, "[%d] InterDestroy-func is unavailable!! PLF:%d");
    return slot->functions.destroy(slot, in, in_size);
}

int32_t awb_inter_init(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    // The state is tested before the argument, so an empty slot gives the state error even when in
    // is null as well.
    if (slot->state == AWB_SLOT_EMPTY) return E_LIBTINDLE_STATEMACHINE_ERROR;
    if (in == nullptr) return AWB_E_BAD_ARGUMENT;
    if (slot->functions.init == nullptr) return unavailable(slot, "[%d] InterInit-func is unavailable!! PLF:%d");
    return slot->functions.init(slot, in, in_size, out, out_size);
}

int32_t awb_inter_main(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    // A range test, so it depends on the numeric order of the slot states: a new state placed
    // between these two would be accepted by main.
    if (slot->state < AWB_SLOT_INITIALISED || slot->state > AWB_SLOT_ESTIMATE_DONE) {
        return E_LIBTINDLE_STATEMACHINE_ERROR;
    }
    if (in == nullptr || out == nullptr) return AWB_E_BAD_ARGUMENT;
    if (slot->functions.main == nullptr) return unavailable(slot, "[%d] InterMain-func is unavailable!! PLF:%d");
    return slot->functions.main(slot, in, in_size, out, out_size);
}

int32_t awb_inter_ctrl(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                       uint32_t out_size) {
    // The slot is tested here because the code below, and the functions it calls, dereference it
    // at once.
    if (slot == nullptr) return AWB_E_BAD_SENSOR;
    switch (command) {
        case AWB_ALGO_CTRL_CREATE_INST:
            return awb_inter_create(slot, in, in_size);
        case AWB_ALGO_CTRL_DESTROY_INST:
            return awb_inter_destroy(slot, in, in_size);
        case AWB_ALGO_CTRL_ALGO_MAIN:
            // The main call reads a whole input record and writes a whole output record: through
            // the control the host declares their sizes, and records shorter than that are refused.
            if (slot->state != AWB_SLOT_EMPTY && (in_size < sizeof(awb_input_t) || out_size < sizeof(awb_output_t))) {
                if (slot->funcs.log2 != nullptr) {
                    slot->funcs.log2("[%d] InterMain input or output size incorrect. IN:%d, OUT:%d\n", slot->sensor,
                                     static_cast<int32_t>(in_size), static_cast<int32_t>(out_size));
                }
                return AWB_E_BAD_ARGUMENT;
            }
            // An empty slot gets here whatever sizes were declared, and is answered with the state
            // error rather than the size one.
            return awb_inter_main(slot, in, in_size, out, out_size);
        case AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION:
            // The dispatch layer keeps the table too; the platform control then installs it in
            // the core.
            if (in != nullptr && in_size > 0) {
                awb_copy_ext_func(&slot->funcs, in, in_size);
                awb_default_ext_func(&slot->funcs);
            }
            // Leaves the switch instead of returning, so the same command still reaches the
            // table's control function with the host's input.
            break;
        default:
            break;
    }
    if (slot->functions.ctrl == nullptr) return unavailable(slot, "[%d] InterCtrl-func is unavailable!! PLF:%d");
    return slot->functions.ctrl(slot, command, in, in_size, out, out_size);
}

int32_t awb_inter_get_stat_ext(const awb_stat_ext_request* request, int32_t) {
    if (request == nullptr || request->src == nullptr || request->dst == nullptr || request->width < 0 ||
        request->height < 0) {
        return AWB_E_BAD_ARGUMENT;
    }
    if (request->type != AWB_STAT_EXT_REQUEST) return AWB_E_NOT_SUPPORTED;
    const auto* src = static_cast<const uint8_t*>(request->src);
    auto* dst = static_cast<uint8_t*>(request->dst);
    // Widened before multiplying: 65536 by 65536 blocks is 2^32, too large for 32 bits. A zero
    // width or height copies nothing and still returns AWB_OK.
    const int64_t count = static_cast<int64_t>(request->width) * request->height;
    for (int64_t i = 0; i < count; ++i) {
        // Source and destination advance by different strides, dropping the last 8 bytes of each
        // block: block 2 is read from byte 64 and written to byte 48.
        std::memcpy(dst + i * kStatExtSize, src + i * kStatRecordSize, kStatExtSize);
    }
    return AWB_OK;
}
