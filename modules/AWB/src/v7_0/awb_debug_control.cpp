// The camera-debug client of the v7 core: set-up from the core context, the channel's three
// commands of module "awb" and the AWBParams item table the per-frame main shares.
#include "v7_0/awb_debug_control.h"

#include <cstring>

#include "awb_db_DBHandle.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "share_default_func.h"

// The index in this table is the item number, so the order must match what the per-frame code
// publishes. The eight lights repeat in one order from item 4 on, once per probability set: light
// 2 of set 1 is 4 + 1 * 8 + 2 = 14, awb_lit_prob0_wf. Moving an entry changes the name the tool
// sees, not the value behind it.
const char* const awb_debug_param_names[AWB_DEBUG_PARAM_COUNT] = {
    "unknow",
    "awb_gain_r", "awb_gain_g", "awb_gain_b",
    "awb_lit_prob_strobe", "awb_lit_prob_t", "awb_lit_prob_wf", "awb_lit_prob_f",
    "awb_lit_prob_cwf", "awb_lit_prob_daylight", "awb_lit_prob_shade", "awb_lit_prob_df",
    "awb_lit_prob0_strobe", "awb_lit_prob0_t", "awb_lit_prob0_wf", "awb_lit_prob0_f",
    "awb_lit_prob0_cwf", "awb_lit_prob0_daylight", "awb_lit_prob0_shade", "awb_lit_prob0_df",
    "awb_lit_prob1_strobe", "awb_lit_prob1_t", "awb_lit_prob1_wf", "awb_lit_prob1_f",
    "awb_lit_prob1_cwf", "awb_lit_prob1_daylight", "awb_lit_prob1_shade", "awb_lit_prob1_df",
    "awb_lit_prob2_strobe", "awb_lit_prob2_t", "awb_lit_prob2_wf", "awb_lit_prob2_f",
    "awb_lit_prob2_cwf", "awb_lit_prob2_daylight", "awb_lit_prob2_shade", "awb_lit_prob2_df",
    "dbg_gain_option",
    "dbg_gain_r", "dbg_gain_g", "dbg_gain_b",
};

namespace {

// Operation codes of debug_control_op; the per-sensor wrappers below pass them.
enum : int32_t { kOpRun = 1, kOpSetHandle = 2, kOpSetParam = 3, kOpGetParam = 4 };
// Operation codes the tool sends as the third word of an AWBParams message, a separate numbering
// from the kOp codes.
enum : int32_t { kParamGet = 1, kParamSet = 2 };

// {item, value} of the set and get operations.
struct awb_debug_item {
    // Input for both the set and the get operation.
    int32_t item;
    // Input for a set; a get overwrites it with the answer.
    int32_t value;
};

// The 52-byte scenario key of AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG; its eighth word asks for the
// current parameter set to be loaded and applied again.
constexpr int32_t kKeyWords = 13;
constexpr int32_t kKeyReloadWord = 7;

// Guards the indexing of both item arrays in debug_control_op.
bool is_item(int32_t item) { return item >= 0 && item < AWB_DEBUG_PARAM_COUNT; }

// Gives null when the sensor has no sub-module area, which the wrappers turn into
// AWB_E_NO_CONTEXT.
awb_debug_control* client_of(int32_t sensor) {
    awb_submodule_area* area = awb_get_submodule_data(sensor);
    return area != nullptr ? &area->debug_control : nullptr;
}

// Answers a command that was taken: the tool sees its input cleared and the reply.
void answer(awb_debug_control* client, const cam_debug_msg& reply, const char* const* names, int32_t count) {
    cam_debug_clear_input(&client->channel);
    cam_debug_write_reply(&client->channel, &reply, names, count);
}

}  // namespace

// Has to run before debug_control_init, which reads the log and property callbacks stored here.
// All checks come before the first write, so a refused record changes nothing. The sensor number
// and the channel are left to the init, and the tuning references are not kept.
int32_t debug_control_setup(awb_debug_control* client, const awb_debug_control_setup_info* info, int32_t size) {
    if (client == nullptr || info == nullptr) return InvalidParam;
    if (size != static_cast<int32_t>(sizeof(awb_debug_control_setup_info))) return FlowError;
    client->log = info->log;
    client->err_log = info->err_log;
    // Reduced to 0 or 1 because debug_control_init compares the flag with exactly 1; a byte of
    // 0x80 therefore still turns logging on.
    client->log_flag = info->log_byte != 0 ? 1 : 0;
    client->db_handle = info->db_handle;
    client->get_prop = info->get_prop;
    client->set_prop = info->set_prop;
    // A repeated set-up thus also drops the published values and whatever the tool had requested.
    std::memset(client->reported, 0, sizeof(client->reported));
    std::memset(client->requested, 0, sizeof(client->requested));
    return Success;
}

int32_t debug_control_init(int32_t sensor, awb_debug_control* client) {
    if (client == nullptr) return InvalidParam;
    client->sensor = sensor;
    if (client->log != nullptr && client->log_flag == 1) {
        client->log(1, "[awb][%s][%d]cam_id = %d\n", "debug_control_init", 96, sensor);
    }
    // A property callback missing from the set-up is replaced by the default one, for the channel
    // only; the client's own field stays null.
    const cam_debug_init_info info = {client->get_prop != nullptr ? client->get_prop : awb_debug_default_get_prop,
                                      client->set_prop != nullptr ? client->set_prop : awb_debug_default_set_prop,
                                      cam_debug_module_awb, sensor};
    cam_debug_init(&client->channel, &info);
    // Each handler gets the client itself as its context, so the client must stay at this address
    // for as long as the channel is polled.
    cam_debug_register(&client->channel, DBParamReload, awb_cb_reload_db_param, client);
    cam_debug_register(&client->channel, DBIDAssign, awb_cb_assign_db_id, client);
    cam_debug_register(&client->channel, AWBParams, awb_cb_awb_params, client);
    return Success;
}

// Success only means that the client was there: an unknown operation, a wrong record size or an
// item outside the table also returns it.
int32_t debug_control_op(awb_debug_control* client, int32_t op, void* a, int32_t a_size, void* b, int32_t b_size) {
    if (client == nullptr) return InvalidParam;
    awb_debug_item pair;
    switch (op) {
        case kOpRun:
            cam_debug_run(&client->channel);
            break;
        case kOpSetHandle:
            // Only the pointer is stored and a_size is not looked at.
            client->db_handle = static_cast<awb_db_DBHandle*>(a);
            break;
        case kOpSetParam:
            if (a == nullptr || a_size != static_cast<int32_t>(sizeof(pair))) break;
            std::memcpy(&pair, a, sizeof(pair));
            // The two arrays carry opposite directions. The core writes reported and the tool
            // reads it; the tool writes requested and the core reads it here through kOpGetParam.
            // A value the tool sets is therefore not what its own get returns.
            if (is_item(pair.item)) client->reported[pair.item] = pair.value;
            break;
        case kOpGetParam:
            if (b == nullptr || b_size != static_cast<int32_t>(sizeof(pair))) break;
            std::memcpy(&pair, b, sizeof(pair));
            // For an item outside the table b stays untouched, so the caller's initial value
            // stands as the answer.
            if (is_item(pair.item)) {
                pair.value = client->requested[pair.item];
                std::memcpy(b, &pair, sizeof(pair));
            }
            break;
        default:
            break;
    }
    return Success;
}

int32_t awb_cb_reload_db_param(void* context, const cam_debug_msg* msg) {
    auto* client = static_cast<awb_debug_control*>(context);
    if (client == nullptr || msg == nullptr) return InvalidParam;
    const int32_t group = msg->values[1];
    const int32_t id = msg->values[2];
    cam_debug_msg reply = {};
    // The cached set must be dropped before the reload is asked for. Without a handle, or when the
    // drop fails, nothing is reloaded and the reply stays empty with a count of 0.
    if (client->db_handle != nullptr &&
        awb_db_clearCacheParam(client->db_handle, static_cast<uint32_t>(group), id) == Success) {
        // Through the slot's control, as the host's call would go: the reload is recorded by the API
        // dump like any control. Its result reaches the tool only through the log.
        int32_t key[kKeyWords] = {};
        key[kKeyReloadWord] = 1;
        awb_algo_slot* slot = awb_get_slot(client->sensor);
        // A slot without a control function skips the reload, yet the reply is still filled in: it
        // confirms the dropped cache, not the reload.
        if (slot != nullptr && slot->functions.ctrl != nullptr) {
            slot->functions.ctrl(slot, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, key, sizeof(key), nullptr, 0);
        }
        reply = {3, {DBParamReload, group, id}};
    }
    // A group index outside the names is printed as its number (the channel's reply rule).
    answer(client, reply, awb_db_submodule_names, awb_kNumOfSubmoduleIndex);
    return Success;
}

int32_t awb_cb_assign_db_id(void* context, const cam_debug_msg* msg) {
    auto* client = static_cast<awb_debug_control*>(context);
    if (client == nullptr || msg == nullptr) return InvalidParam;
    // The reply has two words even for a bare command: a message of count 1 is answered with 0 as
    // its second word.
    const cam_debug_msg reply = {2, {msg->values[0], msg->count >= 2 ? msg->values[1] : 0}};
    answer(client, reply, nullptr, 0);
    return Success;
}

// With {5, 37, 2, 1024} the handler stores 1024 in requested[37] and replies {5, 37, 1024}; {5, 1,
// 1} replies with reported[1]. A message of fewer than three words is still answered, with an
// empty reply, so its input is cleared too.
int32_t awb_cb_awb_params(void* context, const cam_debug_msg* msg) {
    auto* client = static_cast<awb_debug_control*>(context);
    if (client == nullptr || msg == nullptr) return InvalidParam;
    cam_debug_msg reply = {};
    int32_t result = Success;
    if (msg->count < 3) {
        result = InsufficientParam;
    } else {
        const int32_t item = msg->values[1];
        const int32_t op = msg->values[2];
        int32_t value = 0;
        // An item beyond the table (negative ones included) changes nothing and reads 0; the reply
        // prints it as a number.
        if (static_cast<uint32_t>(item) < static_cast<uint32_t>(AWB_DEBUG_PARAM_COUNT)) {
            // A set that lacks its fourth word matches neither branch: it stores nothing and
            // replies 0.
            if (op == kParamSet && msg->count >= 4) {
                client->requested[item] = msg->values[3];
                value = msg->values[3];
            } else if (op == kParamGet) {
                value = client->reported[item];
            }
        }
        reply = {3, {AWBParams, item, value}};
    }
    answer(client, reply, awb_debug_param_names, AWB_DEBUG_PARAM_COUNT);
    return result;
}

// Must precede awb_debug_control_init for the same sensor, since it supplies the callbacks used
// there.
int32_t awb_debug_control_setup(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    const awb_working_tuning& t = core->sub.tuning;
    awb_debug_control_setup_info info = {};
    info.log = core->log;
    info.err_log = core->err_log;
    // Only the low byte counts, so a log-enable word of 0x100 leaves the client's log off.
    info.log_byte = static_cast<uint8_t>(core->log_enable & 0xFF);
    info.db_handle = core->db.handle;
    info.tuning[0] = {&t.nvram, sizeof(t.nvram)};
    info.tuning[1] = {&t.hwconfig, sizeof(t.hwconfig)};
    info.tuning[2] = {&t.aisanvram, sizeof(t.aisanvram)};
    info.tuning[3] = {&t.aimanvram, sizeof(t.aimanvram)};
    info.tuning[4] = {&t.cs_block, sizeof(t.cs_block)};
    info.get_prop = core->get_prop;
    info.set_prop = core->set_prop;
    // A failed set-up leaves the client as it was.
    debug_control_setup(&core->sub.debug_control, &info, static_cast<int32_t>(sizeof(info)));
    return AWB_OK;
}

int32_t awb_debug_control_init(int32_t sensor) {
    awb_debug_control* client = client_of(sensor);
    if (client == nullptr) return AWB_E_NO_CONTEXT;
    debug_control_init(sensor, client);
    return AWB_OK;
}

int32_t awb_debug_control_run(int32_t sensor) {
    awb_debug_control* client = client_of(sensor);
    if (client == nullptr) return AWB_E_NO_CONTEXT;
    debug_control_op(client, kOpRun, nullptr, 0, nullptr, 0);
    return AWB_OK;
}

// The client does not own the handle. Pass null before the handle is destroyed, or a later reload
// command would use a dead pointer.
int32_t awb_debug_control_set_db_handle(int32_t sensor, awb_db_DBHandle* handle) {
    awb_debug_control* client = client_of(sensor);
    if (client == nullptr) return AWB_E_NO_CONTEXT;
    debug_control_op(client, kOpSetHandle, handle, 0, nullptr, 0);
    return AWB_OK;
}

int32_t awb_debug_control_set_param(int32_t sensor, int32_t item, int32_t value) {
    awb_debug_control* client = client_of(sensor);
    if (client == nullptr) return AWB_E_NO_CONTEXT;
    awb_debug_item pair = {item, value};
    debug_control_op(client, kOpSetParam, &pair, static_cast<int32_t>(sizeof(pair)), nullptr, 0);
    return AWB_OK;
}

// The pair starts with value 0, which is what an item outside the table yields. Without a core
// context *value is not written, so check the result first. Reading does not consume a request; it
// stays until the tool sets it again or the set-up is repeated.
int32_t awb_debug_control_get_param(int32_t sensor, int32_t item, int32_t* value) {
    awb_debug_control* client = client_of(sensor);
    if (client == nullptr) return AWB_E_NO_CONTEXT;
    awb_debug_item pair = {item, 0};
    debug_control_op(client, kOpGetParam, nullptr, 0, &pair, static_cast<int32_t>(sizeof(pair)));
    if (value != nullptr) *value = pair.value;
    return AWB_OK;
}
