// The camera-debug channel's text protocol: the command table, reading a command line of
// integers and formatting a reply line. No property access here.
#include <climits>
#include <cstdio>

#include "cam_debug_channel.h"

const char* const cam_debug_cmd_names[CAM_DEBUG_CMD_COUNT] = {
    "NotSet", "AFSearchParamsReset", "AFSearchParams", "DBParamReload", "DBIDAssign",
    "AWBParams", "AFDacAccess", "InfoGet", "PropReset", "AFAiSeg",
    "AFBackJumpParam", "AFBracketShift", "AFContiFsEn", "AFFullScanMode", "AFFullScanParam",
    "AFFullScanStep", "AFGlobalCtrl", "AFHwCaliParam", "AFHwCaliTrigger", "AFHwSetFilter",
    "AFHwSetMinThr", "AFHwSetSgg", "AFInfScnDataEn", "AFInterval10", "AFIntervalN",
    "AFLocalScanRange", "AFLockEn", "AFLtcSetDistInfo", "AFLtcTuning", "AFMultiCamCtrl",
    "AFPlSceneCheck", "AFSetConvgPos", "AFSetState", "AFShowInfoMode", "AFSyncParam",
    "AFZecCali", "AFZoomTrackDacInfo", "AFZoomTrackInfo", "AFZoomTrackMode",
};

namespace {

// Admitted value counts per command id, the command id included.
struct cmd_counts {
    int32_t minIn, maxIn, minOut, maxOut;
};
constexpr cmd_counts kCmdCounts[CAM_DEBUG_CMD_COUNT] = {
    {1, 1, 1, 1},  // NotSet
    {1, 1, 2, 2},  // AFSearchParamsReset
    {2, 3, 3, 3},  // AFSearchParams
    {3, 3, 3, 3},  // DBParamReload
    {1, 9, 2, 9},  // DBIDAssign
    {3, 4, 3, 3},  // AWBParams
    {1, 2, 2, 2},  // AFDacAccess
    {1, 1, 2, 9},  // InfoGet
    {1, 1, 2, 2},  // PropReset
    {1, 2, 1, 9},  // AFAiSeg
    {1, 3, 1, 9},  // AFBackJumpParam
    {1, 3, 1, 9},  // AFBracketShift
    {1, 2, 1, 9},  // AFContiFsEn
    {1, 2, 1, 9},  // AFFullScanMode
    {1, 5, 1, 9},  // AFFullScanParam
    {1, 2, 1, 9},  // AFFullScanStep
    {1, 3, 1, 9},  // AFGlobalCtrl
    {1, 4, 1, 9},  // AFHwCaliParam
    {1, 2, 1, 9},  // AFHwCaliTrigger
    {1, 2, 1, 9},  // AFHwSetFilter
    {1, 2, 1, 9},  // AFHwSetMinThr
    {1, 2, 1, 9},  // AFHwSetSgg
    {1, 2, 1, 9},  // AFInfScnDataEn
    {1, 2, 1, 9},  // AFInterval10
    {1, 2, 1, 9},  // AFIntervalN
    {1, 2, 1, 9},  // AFLocalScanRange
    {1, 2, 1, 9},  // AFLockEn
    {1, 2, 1, 9},  // AFLtcSetDistInfo
    {1, 3, 1, 9},  // AFLtcTuning
    {1, 4, 1, 9},  // AFMultiCamCtrl
    {1, 4, 1, 9},  // AFPlSceneCheck
    {1, 4, 1, 9},  // AFSetConvgPos
    {1, 2, 1, 9},  // AFSetState
    {1, 2, 1, 9},  // AFShowInfoMode
    {1, 3, 1, 9},  // AFSyncParam
    {1, 2, 1, 9},  // AFZecCali
    {1, 3, 1, 9},  // AFZoomTrackDacInfo
    {1, 3, 1, 9},  // AFZoomTrackInfo
    {1, 2, 1, 9},  // AFZoomTrackMode
};

bool is_known_cmd(int32_t id) { return id >= 0 && id < CAM_DEBUG_CMD_COUNT; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads one optionally signed decimal integer at *pos after white space, as "%d" does; a value
// beyond the int32_t range saturates instead of overflowing. False (pos unchanged) when no digit
// follows.
bool read_int(const char** pos, int32_t* value) {
    const char* p = *pos;
    while (is_space(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (!is_digit(*p)) return false;
    // Magnitude capped just above INT32_MAX + 1, so the 64-bit accumulator never wraps.
    const int64_t cap = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (; is_digit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > cap) magnitude = cap;
    }
    int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX) v = INT32_MAX;
    *value = static_cast<int32_t>(v);
    *pos = p;
    return true;
}

// Appends one reply item and its blank; false when it does not fit with the terminator.
bool append_item(char* text, size_t textSize, size_t* used, const char* name, int32_t number) {
    size_t room = textSize - *used;
    int n = name ? std::snprintf(text + *used, room, "%s ", name) : std::snprintf(text + *used, room, "%d ", number);
    if (n < 0 || static_cast<size_t>(n) >= room) return false;
    *used += static_cast<size_t>(n);
    return true;
}

}  // namespace

cam_debug_cmd cam_debug_get_cmd(int32_t id) {
    if (!is_known_cmd(id)) id = NotSet;
    const cmd_counts& c = kCmdCounts[id];
    return cam_debug_cmd{id, cam_debug_cmd_names[id], c.minIn, c.maxIn, c.minOut, c.maxOut};
}

int32_t cam_debug_parse_ints(const char* text, cam_debug_msg* out, int32_t skipCheck) {
    if (!text || !out) return InvalidParam;
    *out = cam_debug_msg{};
    const char* pos = text;
    while (out->count < CAM_DEBUG_MAX_VALUES && read_int(&pos, &out->values[out->count])) ++out->count;
    if (skipCheck) return Success;
    if (out->count == 0) return Fail;
    cam_debug_cmd cmd = cam_debug_get_cmd(out->values[0]);
    if (out->count < cmd.minIn || out->count > cmd.maxIn) return Fail;
    return Success;
}

int32_t cam_debug_format_reply(const cam_debug_msg* reply, char* text, size_t textSize, int32_t skipCheck,
                               const char* const* cmdNames, const char* const* valueNames,
                               int32_t valueNameCount) {
    if (!reply || !text || textSize == 0) return InvalidParam;
    if (reply->count < 0 || reply->count > CAM_DEBUG_MAX_VALUES) return InvalidParam;
    text[0] = '\0';
    size_t used = 0;
    for (int32_t i = 0; i < reply->count; ++i) {
        int32_t v = reply->values[i];
        const char* name = nullptr;
        if (i == 0 && cmdNames) {
            name = cmdNames[is_known_cmd(v) ? v : NotSet];
        } else if (i == 1 && cmdNames && valueNames && v >= 0 && v < valueNameCount) {
            name = valueNames[v];  // a null entry prints as a number
        }
        if (!append_item(text, textSize, &used, name, v)) {
            text[0] = '\0';  // a cut reply would read as a different answer
            return Fail;
        }
    }
    if (skipCheck) return Success;
    cam_debug_cmd cmd = cam_debug_get_cmd(reply->values[0]);
    if (reply->count == 0 || reply->count < cmd.minOut || reply->count > cmd.maxOut) return Fail;
    return Success;
}
