// Camera-debug command channel: a tuning tool talks to one running instance through three debug
// properties. It switches the channel on with "enable" (read once, at init), writes a command as
// decimal integers into "input" and reads a one-line reply from "output". The channel reaches the
// properties only through the get/set callbacks its owner hands it, never the environment.
//
// Owner's order: a zeroed channel (a member of the instance, or cam_debug_create), cam_debug_init
// once, cam_debug_register for each command served, cam_debug_run once per frame. A handler that
// took its command calls cam_debug_clear_input and cam_debug_write_reply; a handler that fails
// returns a nonzero dbResult and the poll answers with the error text.
//
// Every operation returns a dbResult as int32_t (Success, Fail, InvalidParam, InsufficientMemory)
// unless its comment says otherwise. No lock: the channel runs on the thread that polls it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db_Types.h"

// Property names hold at most 31 characters; property values at most 91. Every value buffer handed
// to get_prop is CAM_DEBUG_VALUE_SIZE bytes and is terminated by the channel after the call, so a
// reader that fills it to the brim without a terminator still yields a text.
enum : int32_t {
    CAM_DEBUG_NAME_SIZE = 32,
    CAM_DEBUG_VALUE_SIZE = 92,
    CAM_DEBUG_MAX_VALUES = 10,  // values of one command or reply, the command id included
    CAM_DEBUG_CMD_COUNT = 39,   // command ids 0..38
};

// The module word in every property name, by number; numbers outside 0..5 are refused.
enum cam_debug_module : int32_t {
    cam_debug_module_af = 0,    // "af"
    cam_debug_module_cmd = 1,   // "cmd"
    cam_debug_module_awb = 2,   // "awb"
    cam_debug_module_ae = 3,    // "ae"
    cam_debug_module_tone = 4,  // "tone"
    cam_debug_module_isp = 5,   // "isp"
    cam_debug_module_count = 6,
};

// Command ids; the row of cam_debug_get_cmd gives each one's admitted value counts.
enum cam_debug_cmd_id : int32_t {
    NotSet = 0,
    AFSearchParamsReset = 1,
    AFSearchParams = 2,
    DBParamReload = 3,
    DBIDAssign = 4,
    AWBParams = 5,
    AFDacAccess = 6,
    InfoGet = 7,
    PropReset = 8,
    AFAiSeg = 9,
    AFBackJumpParam = 10,
    AFBracketShift = 11,
    AFContiFsEn = 12,
    AFFullScanMode = 13,
    AFFullScanParam = 14,
    AFFullScanStep = 15,
    AFGlobalCtrl = 16,
    AFHwCaliParam = 17,
    AFHwCaliTrigger = 18,
    AFHwSetFilter = 19,
    AFHwSetMinThr = 20,
    AFHwSetSgg = 21,
    AFInfScnDataEn = 22,
    AFInterval10 = 23,
    AFIntervalN = 24,
    AFLocalScanRange = 25,
    AFLockEn = 26,
    AFLtcSetDistInfo = 27,
    AFLtcTuning = 28,
    AFMultiCamCtrl = 29,
    AFPlSceneCheck = 30,
    AFSetConvgPos = 31,
    AFSetState = 32,
    AFShowInfoMode = 33,
    AFSyncParam = 34,
    AFZecCali = 35,
    AFZoomTrackDacInfo = 36,
    AFZoomTrackInfo = 37,
    AFZoomTrackMode = 38,
};

// A parsed command and a reply alike: values[0] is the command id, the rest its arguments
// (command) or results (reply). Only the first count values are meaningful.
struct cam_debug_msg {
    int32_t count;  // 0..CAM_DEBUG_MAX_VALUES
    int32_t values[CAM_DEBUG_MAX_VALUES];
};
static_assert(sizeof(cam_debug_msg) == 44, "cam_debug_msg is 44 bytes");

// Fills value (CAM_DEBUG_VALUE_SIZE bytes) with the property's text; writes at most that many bytes.
typedef int (*cam_debug_get_prop_fn)(const char* name, char* value);
typedef int (*cam_debug_set_prop_fn)(const char* name, const char* value);

// Serves one command; returns a dbResult (0 success, anything else is answered as an error).
typedef int32_t (*cam_debug_handler)(void* context, const cam_debug_msg* msg);

// One row of the command table. The counts are numbers of values in a cam_debug_msg, the command
// id included: a command must hold minIn..maxIn values, its reply minOut..maxOut.
struct cam_debug_cmd {
    int32_t id;
    const char* name;
    int32_t minIn;
    int32_t maxIn;
    int32_t minOut;
    int32_t maxOut;
};

struct cam_debug_init_info {
    cam_debug_get_prop_fn get_prop;
    cam_debug_set_prop_fn set_prop;
    int32_t module;  // cam_debug_module
    int32_t index;   // instance number that ends every property name
};

struct cam_debug_slot {
    cam_debug_handler handler;  // null: the command is not served
    void* context;
};

struct cam_debug_channel {
    int32_t enabled;  // 1 once init read "enable" as the single integer 1, with both callbacks set
    int32_t module;   // cam_debug_module
    int32_t index;
    cam_debug_get_prop_fn get_prop;
    cam_debug_set_prop_fn set_prop;
    cam_debug_slot handlers[CAM_DEBUG_CMD_COUNT];  // by command id
};
static_assert(sizeof(void*) != 8 || sizeof(cam_debug_channel) == 656, "cam_debug_channel is 656 bytes");
static_assert(sizeof(void*) != 8 || offsetof(cam_debug_channel, handlers) == 32, "handlers at 32");
static_assert(sizeof(void*) != 4 || sizeof(cam_debug_channel) == 332, "cam_debug_channel is 332 bytes");
static_assert(sizeof(void*) != 4 || offsetof(cam_debug_channel, handlers) == 20, "handlers at 20");

// A property name as a value: the empty text when it cannot be formed.
struct cam_debug_name {
    char text[CAM_DEBUG_NAME_SIZE];
};

// The command names in id order; replies print the command by this list.
extern const char* const cam_debug_cmd_names[CAM_DEBUG_CMD_COUNT];

// Lifecycle. create: 2 for a null argument, 6 without memory. destroy: frees and nulls *channel;
// 2 for a null argument, 0 also when *channel was already null.
int32_t cam_debug_create(cam_debug_channel** channel);
int32_t cam_debug_destroy(cam_debug_channel** channel);

// Copies the callbacks, stores module and index and reads "enable" once. 2 (channel disabled) for
// a null argument, a module outside 0..5, a missing callback or an index whose property names do
// not fit CAM_DEBUG_NAME_SIZE; else 0 whatever "enable" holds.
int32_t cam_debug_init(cam_debug_channel* channel, const cam_debug_init_info* info);

// Stores handler and context in the slot of id (a null handler empties it); 2 for a null channel
// or an id outside 0..38.
int32_t cam_debug_register(cam_debug_channel* channel, int32_t id, cam_debug_handler handler, void* context);

// One poll. 0: idle input, an unserved command (left in "input") or a handler's success. Else the
// input is cleared and "output" holds the error text of the returned result: 1 for a value count
// outside the command's range, 2 for an unknown id, or the handler's own result. 2 without
// reading anything for a null or disabled channel or a missing callback; a property name that no
// longer fits disables the channel (2).
int32_t cam_debug_run(cam_debug_channel* channel);

// Writes the empty text to "input"; 2 (nothing written) when the channel, its set_prop or the
// name is missing.
int32_t cam_debug_clear_input(cam_debug_channel* channel);

// Formats reply with the command names and, when given, the valueNames table (valueNameCount
// entries; a second value outside it prints as a number) and writes it to "output". 2 for a null
// or disabled channel, a missing callback or reply, or a count outside 0..10; 1 for count 0, a
// count outside the command's minOut..maxOut or a text longer than 91 characters. Nothing is
// written unless the result is 0; "input" is not touched.
int32_t cam_debug_write_reply(cam_debug_channel* channel, const cam_debug_msg* reply,
                              const char* const* valueNames, int32_t valueNameCount);

// Writes the error text of result ("[ERROR]", its dbResult name, the number) to "output"; 2 when
// the channel, a callback or the enabled state is missing.
int32_t cam_debug_write_error(cam_debug_channel* channel, int32_t result);

// Formats reply into text (textSize bytes), each item followed by one blank: the command (by name
// from cmdNames, one entry per command id, else as a number), then the second value by name from
// valueNames when both tables are given and it indexes valueNames, then the values as numbers.
// 2 for a null reply or text or a count outside 0..10; 1 (text left empty) when the text does not
// fit; with skipCheck set, else 0; without it, 1 for count 0 or outside minOut..maxOut.
int32_t cam_debug_format_reply(const cam_debug_msg* reply, char* text, size_t textSize, int32_t skipCheck,
                               const char* const* cmdNames, const char* const* valueNames,
                               int32_t valueNameCount);

// Reads up to ten decimal integers separated by white space; reading stops at the first text that
// is not an integer, and a value beyond the int32_t range saturates. 2 for a null argument; with
// skipCheck set, 0; else 1 when nothing was read or the count lies outside minIn..maxIn.
int32_t cam_debug_parse_ints(const char* text, cam_debug_msg* out, int32_t skipCheck);

// Reads "input" and parses it with the count check; 2 for a null, disabled or callback-less
// channel, a null out or a name that does not fit.
int32_t cam_debug_parse_input(cam_debug_channel* channel, cam_debug_msg* out);

// The command's row; an id outside 0..38 selects row 0 (NotSet).
cam_debug_cmd cam_debug_get_cmd(int32_t id);

// Writes the property name "<prefix>.<module word>.<field>.<index>" into name
// (CAM_DEBUG_NAME_SIZE bytes). 2 (nothing written) for a null argument; 1 (name left empty) for a
// module outside 0..5 or a name that does not fit; else 0.
int32_t cam_debug_prop_name(const cam_debug_channel* channel, const char* prefix, const char* field, char* name);

// The channel's "enable", "input" and "output" property names (empty when they cannot be formed).
cam_debug_name cam_debug_enable_name(const cam_debug_channel* channel);
cam_debug_name cam_debug_input_name(const cam_debug_channel* channel);
cam_debug_name cam_debug_output_name(const cam_debug_channel* channel);

// Call the channel's get_prop (value: CAM_DEBUG_VALUE_SIZE bytes, terminated afterwards) or
// set_prop; 0 when called, 2 for a disabled channel, a missing callback or a null argument.
int32_t cam_debug_get_prop(cam_debug_channel* channel, const char* name, char* value);
int32_t cam_debug_set_prop(cam_debug_channel* channel, const char* name, const char* value);

// The enabled field (0 for a null channel).
int32_t cam_debug_is_enabled(const cam_debug_channel* channel);

// None of these changes the enabled state. set_callbacks: 2 for a null channel. set_module: 1 for
// a module outside 0..5, 2 for a null channel. set_index: 2 for a null channel.
int32_t cam_debug_set_callbacks(cam_debug_channel* channel, cam_debug_get_prop_fn get, cam_debug_set_prop_fn set);
int32_t cam_debug_set_module(cam_debug_channel* channel, int32_t module);
int32_t cam_debug_set_index(cam_debug_channel* channel, int32_t index);
