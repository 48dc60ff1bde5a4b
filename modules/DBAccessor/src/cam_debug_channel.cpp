// The camera-debug channel object: its property mailbox, the poll and the replies.
#include "cam_debug_channel.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The fixed head of the three names; for module 0 and index 0 the command property is
// "vendor.debug.af.input.0".
const char* const kPropPrefix = "vendor.debug";
const char* const kFieldEnable = "enable";
const char* const kFieldInput = "input";
const char* const kFieldOutput = "output";
const char* const kErrorTag = "[ERROR]";

// Indexed directly by the module number, so the order here has to follow the cam_debug_module
// values.
const char* const kModuleWords[cam_debug_module_count] = {"af", "cmd", "awb", "ae", "tone", "isp"};

bool is_known_module(int32_t module) { return module >= 0 && module < cam_debug_module_count; }

bool has_callbacks(const cam_debug_channel* channel) { return channel->get_prop && channel->set_prop; }

// Reads the channel's property `field` into value (CAM_DEBUG_VALUE_SIZE bytes, zeroed first and
// terminated after the reader). A name that cannot be formed disables the channel: without it
// the mailbox has no address.
bool read_field(cam_debug_channel* channel, const char* field, char* value) {
    char name[CAM_DEBUG_NAME_SIZE];
    if (cam_debug_prop_name(channel, kPropPrefix, field, name) != Success) {
        channel->enabled = 0;
        return false;
    }
    // Zeroing first means a reader that writes nothing yields an empty text, which parses to no
    // values: idle for the poll, not enabled for init.
    for (int i = 0; i < CAM_DEBUG_VALUE_SIZE; ++i) value[i] = '\0';
    channel->get_prop(name, value);
    value[CAM_DEBUG_VALUE_SIZE - 1] = '\0';
    return true;
}

// Callers have to check set_prop beforehand. The callback's own return value is not looked at, so
// true means only that the name fitted and the callback was called.
bool write_field(cam_debug_channel* channel, const char* field, const char* value) {
    char name[CAM_DEBUG_NAME_SIZE];
    if (cam_debug_prop_name(channel, kPropPrefix, field, name) != Success) {
        channel->enabled = 0;
        return false;
    }
    channel->set_prop(name, value);
    return true;
}

cam_debug_name field_name(const cam_debug_channel* channel, const char* field) {
    // Zeroed because cam_debug_prop_name returns without touching the buffer when the channel is
    // null; the ignored result then still shows as an empty text.
    cam_debug_name name{};
    cam_debug_prop_name(channel, kPropPrefix, field, name.text);
    return name;
}

// Ends a refused or failed command: the tool sees "input" empty again and the error in "output".
void answer_error(cam_debug_channel* channel, int32_t result) {
    // Clearing comes first so that the command is already gone when the error appears, and the
    // next poll does not run it again.
    cam_debug_clear_input(channel);
    cam_debug_write_error(channel, result);
}

}  // namespace

int32_t cam_debug_create(cam_debug_channel** channel) {
    if (!channel) return InvalidParam;
    // Zeroed memory means disabled, no callbacks and 39 empty handler slots, so cam_debug_run
    // refuses the channel until init has succeeded. When the allocation fails, the caller's
    // pointer is left as it was.
    auto* created = static_cast<cam_debug_channel*>(std::calloc(1, sizeof(cam_debug_channel)));
    if (!created) return InsufficientMemory;
    *channel = created;
    return Success;
}

int32_t cam_debug_destroy(cam_debug_channel** channel) {
    if (!channel) return InvalidParam;
    // Only the channel itself is freed; the handler contexts stay with their owner.
    std::free(*channel);
    *channel = nullptr;
    return Success;
}

int32_t cam_debug_init(cam_debug_channel* channel, const cam_debug_init_info* info) {
    if (!channel || !info) return InvalidParam;
    channel->get_prop = info->get_prop;
    channel->set_prop = info->set_prop;
    if (!is_known_module(info->module)) {
        channel->enabled = 0;
        return InvalidParam;
    }
    // Module and index have to be stored before the name check below, which builds the name from
    // the channel and not from info. The handler slots are not touched, so earlier registrations
    // survive init.
    channel->module = info->module;
    channel->index = info->index;
    channel->enabled = 0;
    if (!has_callbacks(channel)) return InvalidParam;
    // "output" is the longest field name: when it fits, all three do.
    char name[CAM_DEBUG_NAME_SIZE];
    if (cam_debug_prop_name(channel, kPropPrefix, kFieldOutput, name) != Success) return InvalidParam;

    char value[CAM_DEBUG_VALUE_SIZE];
    if (!read_field(channel, kFieldEnable, value)) return InvalidParam;
    cam_debug_msg msg;
    // The count check is skipped because this value is a flag, not a command id.
    cam_debug_parse_ints(value, &msg, 1);
    // "1" enables; an empty text, "2" or "1 0" (two values) does not. Reading stops at the first
    // non-integer, so "1 on" counts as the single value 1.
    channel->enabled = (msg.count == 1 && msg.values[0] == 1) ? 1 : 0;
    return Success;
}

int32_t cam_debug_register(cam_debug_channel* channel, int32_t id, cam_debug_handler handler, void* context) {
    if (!channel || id < 0 || id >= CAM_DEBUG_CMD_COUNT) return InvalidParam;
    // The context pointer is handed back on each call of the handler, so it has to stay valid
    // while the slot holds it.
    channel->handlers[id].handler = handler;
    channel->handlers[id].context = context;
    return Success;
}

int32_t cam_debug_run(cam_debug_channel* channel) {
    if (!channel || !channel->enabled || !has_callbacks(channel)) return InvalidParam;
    char value[CAM_DEBUG_VALUE_SIZE];
    if (!read_field(channel, kFieldInput, value)) return InvalidParam;
    cam_debug_msg msg;
    // Parsed without the count check, which would return Fail for an empty input and a wrong count
    // alike. Text that does not begin with an integer also gives count 0 and is left in place as
    // idle.
    cam_debug_parse_ints(value, &msg, 1);
    if (msg.count == 0) return Success;  // an empty input is the idle state

    int32_t id = msg.values[0];
    cam_debug_cmd cmd = cam_debug_get_cmd(id);
    // An unknown id borrows row 0, which admits exactly one value: "99" passes here and is refused
    // below with InvalidParam, while "99 1" already ends here with Fail.
    if (msg.count < cmd.minIn || msg.count > cmd.maxIn) {
        answer_error(channel, Fail);
        return Fail;
    }
    // Has to come before the slot lookup, since id indexes the handlers array.
    if (id < 0 || id >= CAM_DEBUG_CMD_COUNT) {
        answer_error(channel, InvalidParam);
        return InvalidParam;
    }
    // An unserved command stays in "input": the owner may register its handler later.
    const cam_debug_slot& slot = channel->handlers[id];
    if (!slot.handler) return Success;
    // msg lives on this stack frame, so a handler must copy what it wants to keep. On success
    // nothing is cleared here: a handler that leaves "input" filled is called again at the next
    // poll.
    int32_t result = slot.handler(slot.context, &msg);
    if (result != Success) answer_error(channel, result);
    return result;
}

int32_t cam_debug_clear_input(cam_debug_channel* channel) {
    // The enabled state is not required here, unlike for the replies.
    if (!channel || !channel->set_prop) return InvalidParam;
    return write_field(channel, kFieldInput, "") ? Success : InvalidParam;
}

int32_t cam_debug_write_reply(cam_debug_channel* channel, const cam_debug_msg* reply,
                              const char* const* valueNames, int32_t valueNameCount) {
    if (!channel || !has_callbacks(channel) || !channel->enabled || !reply) return InvalidParam;
    if (reply->count < 0 || reply->count > CAM_DEBUG_MAX_VALUES) return InvalidParam;
    char text[CAM_DEBUG_VALUE_SIZE];
    // With the count check on, a reply of values 7 and 5 and no value names becomes "InfoGet 5 ",
    // while 7 alone is refused because InfoGet needs at least two values.
    int32_t result = cam_debug_format_reply(reply, text, sizeof text, 0, cam_debug_cmd_names, valueNames,
                                            valueNameCount);
    if (result != Success) return result;
    return write_field(channel, kFieldOutput, text) ? Success : InvalidParam;
}

int32_t cam_debug_write_error(cam_debug_channel* channel, int32_t result) {
    if (!channel || !has_callbacks(channel) || !channel->enabled) return InvalidParam;
    // The longest text, "[ERROR] InsufficientMemory -2147483648 ", fits with room to spare.
    char text[CAM_DEBUG_VALUE_SIZE];
    std::snprintf(text, sizeof text, "%s %s %d ", kErrorTag, db_resultName(result), result);
    return write_field(channel, kFieldOutput, text) ? Success : InvalidParam;
}

int32_t cam_debug_parse_input(cam_debug_channel* channel, cam_debug_msg* out) {
    if (!channel || !has_callbacks(channel) || !channel->enabled || !out) return InvalidParam;
    char value[CAM_DEBUG_VALUE_SIZE];
    if (!read_field(channel, kFieldInput, value)) return InvalidParam;
    // Unlike the poll, this reports an idle, empty input as Fail; out still holds whatever was
    // read.
    return cam_debug_parse_ints(value, out, 0);
}

int32_t cam_debug_prop_name(const cam_debug_channel* channel, const char* prefix, const char* field, char* name) {
    if (!channel || !prefix || !field || !name) return InvalidParam;
    name[0] = '\0';
    if (!is_known_module(channel->module)) return Fail;
    int n = std::snprintf(name, CAM_DEBUG_NAME_SIZE, "%s.%s.%s.%d", prefix, kModuleWords[channel->module], field,
                          channel->index);
    // snprintf returns the full length wanted, so 32 already means a lost character. For "tone"
    // and "output", index 999999 gives 31 characters and fits; 1000000 would be cut to the name of
    // index 100000.
    if (n < 0 || n >= CAM_DEBUG_NAME_SIZE) {
        name[0] = '\0';  // a cut name would address another instance's property
        return Fail;
    }
    return Success;
}

cam_debug_name cam_debug_enable_name(const cam_debug_channel* channel) { return field_name(channel, kFieldEnable); }
cam_debug_name cam_debug_input_name(const cam_debug_channel* channel) { return field_name(channel, kFieldInput); }
cam_debug_name cam_debug_output_name(const cam_debug_channel* channel) { return field_name(channel, kFieldOutput); }

int32_t cam_debug_get_prop(cam_debug_channel* channel, const char* name, char* value) {
    if (!channel || !channel->enabled || !has_callbacks(channel) || !name || !value) return InvalidParam;
    // The buffer is not zeroed first, so it keeps its earlier content if the callback writes
    // nothing.
    channel->get_prop(name, value);
    value[CAM_DEBUG_VALUE_SIZE - 1] = '\0';
    return Success;
}

int32_t cam_debug_set_prop(cam_debug_channel* channel, const char* name, const char* value) {
    if (!channel || !channel->enabled || !has_callbacks(channel) || !name || !value) return InvalidParam;
    channel->set_prop(name, value);
    return Success;
}

int32_t cam_debug_is_enabled(const cam_debug_channel* channel) { return channel ? channel->enabled : 0; }

int32_t cam_debug_set_callbacks(cam_debug_channel* channel, cam_debug_get_prop_fn get, cam_debug_set_prop_fn set) {
    if (!channel) return InvalidParam;
    // Null callbacks are accepted; the operations that need them then return InvalidParam although
    // the channel stays enabled.
    channel->get_prop = get;
    channel->set_prop = set;
    return Success;
}

int32_t cam_debug_set_module(cam_debug_channel* channel, int32_t module) {
    if (!channel) return InvalidParam;
    if (!is_known_module(module)) return Fail;
    channel->module = module;
    return Success;
}

int32_t cam_debug_set_index(cam_debug_channel* channel, int32_t index) {
    if (!channel) return InvalidParam;
    // Names are built anew on each access, so the next poll uses the new index without rereading
    // "enable". The length is not checked here: an index too long for a name disables the channel
    // at its next field access.
    channel->index = index;
    return Success;
}
