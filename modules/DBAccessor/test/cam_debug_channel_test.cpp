// The camera-debug channel over a fake property store: what a tuning tool sees in "input" and
// "output" after each poll, and the text protocol underneath.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "cam_debug_channel.h"

namespace {

// The property store the channel's callbacks reach; process-wide like the host's.
std::map<std::string, std::string> g_props;
int g_gets = 0;
int g_sets = 0;
// When set, the reader fills all 92 bytes from this text and writes no terminator.
const char* g_brimFull = nullptr;

int fake_get(const char* name, char* value) {
    ++g_gets;
    if (g_brimFull) {
        std::memcpy(value, g_brimFull, CAM_DEBUG_VALUE_SIZE);
        return CAM_DEBUG_VALUE_SIZE;
    }
    auto it = g_props.find(name);
    std::string v = it == g_props.end() ? "" : it->second;
    std::snprintf(value, CAM_DEBUG_VALUE_SIZE, "%s", v.c_str());
    return static_cast<int>(v.size());
}

int fake_set(const char* name, const char* value) {
    ++g_sets;
    g_props[name] = value;
    return 0;
}

const char* const kSubmodules[] = {"group", "hw"};

// Context of the test handlers: what the last call received.
struct Seen {
    int calls = 0;
    cam_debug_msg msg{};
    cam_debug_channel* channel = nullptr;
};

// DBIDAssign as the owners serve it: take the command, reply its first min(count, 3) values.
int32_t assign_handler(void* context, const cam_debug_msg* msg) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->msg = *msg;
    cam_debug_msg reply{};
    reply.count = msg->count < 3 ? msg->count : 3;
    for (int i = 0; i < reply.count; ++i) reply.values[i] = msg->values[i];
    cam_debug_clear_input(seen->channel);
    cam_debug_write_reply(seen->channel, &reply, nullptr, 0);
    return Success;
}

// DBParamReload stand-in: the third value, when nonzero, is the handler's failure; otherwise
// it replies {3, submodule, 5} with the submodule shown by name.
int32_t reload_handler(void* context, const cam_debug_msg* msg) {
    auto* seen = static_cast<Seen*>(context);
    ++seen->calls;
    seen->msg = *msg;
    if (msg->values[2] != 0) return msg->values[2];
    cam_debug_msg reply{3, {DBParamReload, msg->values[1], 5}};
    cam_debug_clear_input(seen->channel);
    cam_debug_write_reply(seen->channel, &reply, kSubmodules, 2);
    return Success;
}

class CamDebug : public ::testing::Test {
protected:
    void SetUp() override {
        g_props.clear();
        g_gets = g_sets = 0;
        g_brimFull = nullptr;
        seen.channel = &channel;
    }

    // Sets "enable" for module ae, index 0, initialises the channel and registers commands 3 and 4.
    void start(const char* enable) {
        g_props["vendor.debug.ae.enable.0"] = enable;
        cam_debug_init_info info{fake_get, fake_set, cam_debug_module_ae, 0};
        ASSERT_EQ(cam_debug_init(&channel, &info), Success);
        ASSERT_EQ(cam_debug_register(&channel, DBParamReload, reload_handler, &seen), Success);
        ASSERT_EQ(cam_debug_register(&channel, DBIDAssign, assign_handler, &seen), Success);
    }

    std::string input() { return g_props["vendor.debug.ae.input.0"]; }
    std::string output() { return g_props["vendor.debug.ae.output.0"]; }

    cam_debug_channel channel{};
    Seen seen;
};

// What the tool sees after one poll: only the text "1" (read as one integer) enables; an empty
// or unserved input stays put with no reply; refusals and handler failures clear the input and
// answer with the error text; a served command replies by name. Inputs that saturate show the
// overflow choice: they reach the count and id checks as INT32_MAX or INT32_MIN.
TEST_F(CamDebug, PollTable) {
    struct Case {
        const char* enable;
        const char* input;
        int32_t result;
        const char* inputAfter;
        const char* outputAfter;
    } cases[] = {
        {"1", "4 12 3", Success, "", "DBIDAssign 12 3 "},
        {"01", "4 12 3", Success, "", "DBIDAssign 12 3 "},
        {" 1 ", "4 12 3", Success, "", "DBIDAssign 12 3 "},
        {"1 0", "4 12 3", InvalidParam, "4 12 3", "prev"},
        {"1 1", "4 12 3", InvalidParam, "4 12 3", "prev"},
        {"2", "4 12 3", InvalidParam, "4 12 3", "prev"},
        {"", "4 12 3", InvalidParam, "4 12 3", "prev"},
        {"1", "", Success, "", "prev"},
        {"1", "  \t ", Success, "  \t ", "prev"},
        {"1", "abc", Success, "abc", "prev"},
        {"1", "0", Success, "0", "prev"},          // NotSet passes the count check, has no handler
        {"1", "7", Success, "7", "prev"},          // InfoGet: known, unserved, read again next poll
        {"1", "3 1", Fail, "", "[ERROR] Fail 1 "},  // DBParamReload needs three values
        {"1", "40", InvalidParam, "", "[ERROR] InvalidParam 2 "},
        {"1", "-1", InvalidParam, "", "[ERROR] InvalidParam 2 "},
        {"1", "40 1", Fail, "", "[ERROR] Fail 1 "},  // row 0 admits one value
        {"1", "4 1 2 3 4 5 6 7 8 9 10", Fail, "", "[ERROR] Fail 1 "},  // read as ten, DBIDAssign takes nine
        {"1", "4 1 2 3 4 5 6 7 8", Success, "", "DBIDAssign 1 2 "},
        {"1", "4 12abc 3", Success, "", "DBIDAssign 12 "},  // reading stops at the first non-integer
        {"1", "3 0 1", Fail, "", "[ERROR] Fail 1 "},
        {"1", "3 0 2", InvalidParam, "", "[ERROR] InvalidParam 2 "},
        {"1", "3 0 12", 12, "", "[ERROR] Fail 12 "},
        {"1", "3 0 -4", -4, "", "[ERROR] Fail -4 "},
        {"1", "3 1 0", Success, "", "DBParamReload hw 5 "},
        {"1", "3 2 0", Success, "", "DBParamReload 2 5 "},   // beyond the two-entry name table
        {"1", "3 -1 0", Success, "", "DBParamReload -1 5 "},
        {"1", "99999999999", InvalidParam, "", "[ERROR] InvalidParam 2 "},
        {"1", "4 99999999999", Success, "", "DBIDAssign 2147483647 "},
        {"1", "4 -99999999999", Success, "", "DBIDAssign -2147483648 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("enable '") + c.enable + "' input '" + c.input + "'");
        SetUp();
        channel = cam_debug_channel{};
        start(c.enable);
        g_props["vendor.debug.ae.input.0"] = c.input;
        g_props["vendor.debug.ae.output.0"] = "prev";
        EXPECT_EQ(cam_debug_run(&channel), c.result);
        EXPECT_EQ(input(), c.inputAfter);
        EXPECT_EQ(output(), c.outputAfter);
    }
}

// The handler gets its own context and the parsed command, values past count zero.
TEST_F(CamDebug, HandlerReceivesContextAndMessage) {
    start("1");
    g_props["vendor.debug.ae.input.0"] = "4 12 3";
    ASSERT_EQ(cam_debug_run(&channel), Success);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.msg.count, 3);
    EXPECT_EQ(seen.msg.values[0], 4);
    EXPECT_EQ(seen.msg.values[1], 12);
    EXPECT_EQ(seen.msg.values[2], 3);
    EXPECT_EQ(seen.msg.values[3], 0);
}

// A disabled channel never touches the store; a later change of "enable" is not seen.
TEST_F(CamDebug, DisabledChannelReadsNothing) {
    start("0");
    g_props["vendor.debug.ae.enable.0"] = "1";
    g_props["vendor.debug.ae.input.0"] = "4 12 3";
    int gets = g_gets, sets = g_sets;
    EXPECT_EQ(cam_debug_run(&channel), InvalidParam);
    EXPECT_EQ(cam_debug_run(nullptr), InvalidParam);
    cam_debug_msg reply{2, {DBIDAssign, 1}};
    EXPECT_EQ(cam_debug_write_reply(&channel, &reply, nullptr, 0), InvalidParam);
    EXPECT_EQ(cam_debug_write_error(&channel, Fail), InvalidParam);
    cam_debug_msg msg;
    EXPECT_EQ(cam_debug_parse_input(&channel, &msg), InvalidParam);
    EXPECT_EQ(g_gets, gets);
    EXPECT_EQ(g_sets, sets);
    EXPECT_EQ(seen.calls, 0);
}

// Emptying a slot makes its command wait in "input" again.
TEST_F(CamDebug, RegisterReplacesAndEmptiesSlots) {
    start("1");
    EXPECT_EQ(cam_debug_register(&channel, CAM_DEBUG_CMD_COUNT, assign_handler, &seen), InvalidParam);
    EXPECT_EQ(cam_debug_register(&channel, -1, assign_handler, &seen), InvalidParam);
    EXPECT_EQ(cam_debug_register(nullptr, DBIDAssign, assign_handler, &seen), InvalidParam);
    ASSERT_EQ(cam_debug_register(&channel, DBIDAssign, nullptr, nullptr), Success);
    g_props["vendor.debug.ae.input.0"] = "4 12 3";
    EXPECT_EQ(cam_debug_run(&channel), Success);
    EXPECT_EQ(input(), "4 12 3");
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(CamDebug, InitRefusals) {
    g_props["vendor.debug.ae.enable.0"] = "1";
    g_props["vendor.debug.awb.enable.1"] = "1";
    cam_debug_init_info good{fake_get, fake_set, cam_debug_module_awb, 1};
    ASSERT_EQ(cam_debug_init(&channel, &good), Success);
    ASSERT_EQ(cam_debug_is_enabled(&channel), 1);

    EXPECT_EQ(cam_debug_init(nullptr, &good), InvalidParam);
    EXPECT_EQ(cam_debug_init(&channel, nullptr), InvalidParam);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 1);  // a null argument changes nothing

    for (int32_t module : {6, -1}) {
        cam_debug_init_info bad{fake_get, fake_set, module, 0};
        ASSERT_EQ(cam_debug_init(&channel, &bad), InvalidParam) << module;
        EXPECT_EQ(cam_debug_is_enabled(&channel), 0);
        EXPECT_EQ(channel.module, cam_debug_module_awb);  // module and index stay
        EXPECT_EQ(channel.index, 1);
        ASSERT_EQ(cam_debug_init(&channel, &good), Success);
    }

    cam_debug_init_info noSet{fake_get, nullptr, cam_debug_module_ae, 0};
    EXPECT_EQ(cam_debug_init(&channel, &noSet), InvalidParam);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 0);
    EXPECT_EQ(channel.module, cam_debug_module_ae);
}

// Longest names: "vendor.debug.ae.output." leaves eight digits within 31 characters. A name
// that does not fit would otherwise be cut into another instance's property, so the channel
// turns itself off instead, at init or when a later index change makes the names too long.
TEST_F(CamDebug, NameTooLongDisables) {
    g_props["vendor.debug.ae.enable.99999999"] = "1";
    cam_debug_init_info fits{fake_get, fake_set, cam_debug_module_ae, 99999999};
    ASSERT_EQ(cam_debug_init(&channel, &fits), Success);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 1);
    EXPECT_STREQ(cam_debug_output_name(&channel).text, "vendor.debug.ae.output.99999999");

    int gets = g_gets;
    cam_debug_init_info tooLong{fake_get, fake_set, cam_debug_module_ae, 100000000};
    EXPECT_EQ(cam_debug_init(&channel, &tooLong), InvalidParam);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 0);
    EXPECT_EQ(g_gets, gets);
    EXPECT_STREQ(cam_debug_output_name(&channel).text, "");

    ASSERT_EQ(cam_debug_init(&channel, &fits), Success);
    ASSERT_EQ(cam_debug_set_index(&channel, -100000000), Success);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 1);
    gets = g_gets;
    int sets = g_sets;
    EXPECT_EQ(cam_debug_run(&channel), InvalidParam);
    EXPECT_EQ(cam_debug_is_enabled(&channel), 0);
    EXPECT_EQ(g_gets, gets);
    EXPECT_EQ(g_sets, sets);
}

TEST_F(CamDebug, PropertyNames) {
    cam_debug_init_info info{fake_get, fake_set, cam_debug_module_ae, 2};
    ASSERT_EQ(cam_debug_init(&channel, &info), Success);
    EXPECT_STREQ(cam_debug_enable_name(&channel).text, "vendor.debug.ae.enable.2");
    EXPECT_STREQ(cam_debug_input_name(&channel).text, "vendor.debug.ae.input.2");
    EXPECT_STREQ(cam_debug_output_name(&channel).text, "vendor.debug.ae.output.2");

    const char* words[] = {"af", "cmd", "awb", "ae", "tone", "isp"};
    for (int32_t m = 0; m < cam_debug_module_count; ++m) {
        ASSERT_EQ(cam_debug_set_module(&channel, m), Success);
        EXPECT_EQ(std::string(cam_debug_input_name(&channel).text), std::string("vendor.debug.") + words[m] + ".input.2");
    }
    EXPECT_EQ(cam_debug_set_module(&channel, cam_debug_module_count), Fail);
    EXPECT_EQ(channel.module, cam_debug_module_isp);

    char name[CAM_DEBUG_NAME_SIZE] = "untouched";
    EXPECT_EQ(cam_debug_prop_name(&channel, nullptr, "input", name), InvalidParam);
    EXPECT_STREQ(name, "untouched");
}

// A reader that fills the whole 92-byte buffer without a terminator: the last byte is dropped,
// so the trailing 9 is not read and nothing past the buffer is either.
TEST_F(CamDebug, BrimFullValueIsTerminated) {
    start("1");
    char full[CAM_DEBUG_VALUE_SIZE];
    std::memset(full, ' ', sizeof full);
    std::memcpy(full, "4 12", 4);
    full[CAM_DEBUG_VALUE_SIZE - 1] = '9';
    g_brimFull = full;
    g_props["vendor.debug.ae.output.0"] = "prev";
    EXPECT_EQ(cam_debug_run(&channel), Success);
    g_brimFull = nullptr;
    EXPECT_EQ(output(), "DBIDAssign 12 ");

    g_brimFull = full;
    char value[CAM_DEBUG_VALUE_SIZE];
    ASSERT_EQ(cam_debug_get_prop(&channel, "any", value), Success);
    EXPECT_EQ(value[CAM_DEBUG_VALUE_SIZE - 1], '\0');
}

// A reply is written whole or not at all; "output" keeps the previous text on a refusal.
TEST_F(CamDebug, WriteReplyRefusals) {
    start("1");
    struct Case {
        cam_debug_msg reply;
        int32_t result;
        const char* outputAfter;
    } cases[] = {
        {{2, {InfoGet, 7}}, Success, "InfoGet 7 "},
        {{1, {InfoGet}}, Fail, "prev"},  // InfoGet replies at least two values
        {{0, {}}, Fail, "prev"},
        {{11, {DBIDAssign}}, InvalidParam, "prev"},
        {{-1, {DBIDAssign}}, InvalidParam, "prev"},
        // 91 characters: fits the 92-byte value exactly.
        {{9, {DBIDAssign, 100000000, 100000000, 100000000, 100000000, 100000000, 100000000, 100000000, 100000000}},
         Success,
         "DBIDAssign 100000000 100000000 100000000 100000000 100000000 100000000 100000000 100000000 "},
        // One character more: refused rather than cut.
        {{9, {DBIDAssign, 1000000000, 100000000, 100000000, 100000000, 100000000, 100000000, 100000000, 100000000}},
         Fail, "prev"},
        {{9, {DBIDAssign, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}}, Fail, "prev"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.count);
        g_props["vendor.debug.ae.output.0"] = "prev";
        g_props["vendor.debug.ae.input.0"] = "in";
        EXPECT_EQ(cam_debug_write_reply(&channel, &c.reply, nullptr, 0), c.result);
        EXPECT_EQ(output(), c.outputAfter);
        EXPECT_EQ(input(), "in");
    }
    EXPECT_EQ(cam_debug_write_reply(&channel, nullptr, nullptr, 0), InvalidParam);
}

// The reply texts by table: names only where both tables are given and the second value indexes
// the value names; an unknown command id prints as NotSet.
TEST(CamDebugText, FormatReply) {
    const char* const names[] = {"Success", nullptr, "InvalidParam"};
    struct Case {
        cam_debug_msg reply;
        bool cmdNames;
        bool valueNames;
        int32_t skip;
        int32_t result;
        const char* text;
    } cases[] = {
        {{3, {DBParamReload, 0, 5}}, true, true, 0, Success, "DBParamReload Success 5 "},
        {{3, {DBParamReload, 2, 5}}, true, true, 0, Success, "DBParamReload InvalidParam 5 "},
        {{3, {DBParamReload, 1, 5}}, true, true, 0, Success, "DBParamReload 1 5 "},  // null entry
        {{3, {DBParamReload, 3, 5}}, true, true, 0, Success, "DBParamReload 3 5 "},
        {{3, {DBParamReload, -7, 5}}, true, true, 0, Success, "DBParamReload -7 5 "},
        {{3, {DBParamReload, 0, 5}}, true, false, 0, Success, "DBParamReload 0 5 "},
        {{3, {DBParamReload, 0, 5}}, false, true, 0, Success, "3 0 5 "},
        {{4, {DBParamReload, 0, 5, 6}}, true, false, 0, Fail, "DBParamReload 0 5 6 "},
        {{4, {DBParamReload, 0, 5, 6}}, true, false, 1, Success, "DBParamReload 0 5 6 "},
        {{1, {77}}, true, false, 1, Success, "NotSet "},
        {{0, {}}, true, false, 0, Fail, ""},
        {{0, {}}, true, false, 1, Success, ""},
        {{11, {}}, true, false, 1, InvalidParam, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[CAM_DEBUG_VALUE_SIZE] = "";
        EXPECT_EQ(cam_debug_format_reply(&c.reply, text, sizeof text, c.skip, c.cmdNames ? cam_debug_cmd_names : nullptr,
                                         c.valueNames ? names : nullptr, 3),
                  c.result);
        EXPECT_STREQ(text, c.text);
    }
    cam_debug_msg reply{2, {InfoGet, 7}};
    char small[8] = "x";
    EXPECT_EQ(cam_debug_format_reply(&reply, small, sizeof small, 1, cam_debug_cmd_names, nullptr, 0), Fail);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(cam_debug_format_reply(nullptr, small, sizeof small, 1, nullptr, nullptr, 0), InvalidParam);
}

// Integer texts as a tool writes them: white space of any kind separates, reading stops at the
// first non-integer, at most ten values are read and out-of-range values saturate.
TEST(CamDebugText, ParseInts) {
    struct Case {
        const char* text;
        int32_t count;
        int32_t values[3];
    } cases[] = {
        {"", 0, {}},
        {"abc", 0, {}},
        {"-", 0, {}},
        {"4 12 3", 3, {4, 12, 3}},
        {" \t4\n12  3 ", 3, {4, 12, 3}},
        {"+5 -6", 2, {5, -6}},
        {"01", 1, {1}},
        {"0x1F", 1, {0}},
        {"7 - 8", 1, {7}},
        {"2147483647 -2147483648", 2, {INT32_MAX, INT32_MIN}},
        {"2147483648 -2147483649", 2, {INT32_MAX, INT32_MIN}},
        {"99999999999999999999999 1", 2, {INT32_MAX, 1}},
        {"1 2 3 4 5 6 7 8 9 10 11", 10, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cam_debug_msg msg;
        ASSERT_EQ(cam_debug_parse_ints(c.text, &msg, 1), Success);
        EXPECT_EQ(msg.count, c.count);
        for (int i = 0; i < 3 && i < c.count; ++i) EXPECT_EQ(msg.values[i], c.values[i]) << i;
    }

    cam_debug_msg msg;
    EXPECT_EQ(cam_debug_parse_ints("", &msg, 0), Fail);
    EXPECT_EQ(cam_debug_parse_ints("3 1", &msg, 0), Fail);
    EXPECT_EQ(cam_debug_parse_ints("3 1 2", &msg, 0), Success);
    EXPECT_EQ(cam_debug_parse_ints("40 1", &msg, 0), Fail);
    EXPECT_EQ(cam_debug_parse_ints(nullptr, &msg, 1), InvalidParam);
    EXPECT_EQ(cam_debug_parse_ints("1", nullptr, 1), InvalidParam);
}

// Each row sits at its own id (replies and range checks select rows by id); unknown ids fall
// back to NotSet.
TEST(CamDebugText, CommandTable) {
    for (int32_t id = 0; id < CAM_DEBUG_CMD_COUNT; ++id) {
        cam_debug_cmd cmd = cam_debug_get_cmd(id);
        EXPECT_EQ(cmd.id, id);
        EXPECT_STREQ(cmd.name, cam_debug_cmd_names[id]);
    }
    struct Case {
        int32_t id;
        cam_debug_cmd want;
    } cases[] = {
        {2, {2, "AFSearchParams", 2, 3, 3, 3}},   {4, {4, "DBIDAssign", 1, 9, 2, 9}},
        {5, {5, "AWBParams", 3, 4, 3, 3}},        {14, {14, "AFFullScanParam", 1, 5, 1, 9}},
        {38, {38, "AFZoomTrackMode", 1, 2, 1, 9}}, {39, {0, "NotSet", 1, 1, 1, 1}},
        {-1, {0, "NotSet", 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        cam_debug_cmd got = cam_debug_get_cmd(c.id);
        EXPECT_EQ(got.id, c.want.id) << c.id;
        EXPECT_STREQ(got.name, c.want.name) << c.id;
        EXPECT_EQ(got.minIn, c.want.minIn) << c.id;
        EXPECT_EQ(got.maxIn, c.want.maxIn) << c.id;
        EXPECT_EQ(got.minOut, c.want.minOut) << c.id;
        EXPECT_EQ(got.maxOut, c.want.maxOut) << c.id;
    }
}

TEST(CamDebugLifecycle, CreateAndDestroy) {
    EXPECT_EQ(cam_debug_create(nullptr), InvalidParam);
    cam_debug_channel* channel = nullptr;
    ASSERT_EQ(cam_debug_create(&channel), Success);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(cam_debug_is_enabled(channel), 0);
    EXPECT_EQ(channel->handlers[DBIDAssign].handler, nullptr);
    EXPECT_EQ(cam_debug_destroy(&channel), Success);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(cam_debug_destroy(&channel), Success);
    EXPECT_EQ(cam_debug_destroy(nullptr), InvalidParam);
}

}  // namespace
