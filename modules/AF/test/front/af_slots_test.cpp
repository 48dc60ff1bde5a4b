// The slot operations of all fifteen modules: sizes, ids, states and each module's own wording.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "af_aiseg.h"
#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_if.h"
#include "af_log.h"
#include "af_log_module.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_mf.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_zoomeffect.h"
#include "af_zoomtrack.h"
#include "log_capture.h"

using cam3a_test::LoggerCapture;

namespace {

// Runs the create, buffer, state and delete functions of every module through one table of
// function pointers, comparing return codes, buffer pointers and printed text. The style letter
// picks the wording that expected() builds, and the first test compares it with the whole captured
// log, so the order of its calls matters. Slots belong to the process and are keyed by device
// number, so each test relies on its slots being empty when it starts. The other two tests check
// the buffer sizes and the release of memory held by the IF buffer.
struct Module {
    const char* name;
    char style;  // 'A', 'B', 'b' (B without the id), 'C', 'D'
    int32_t (*create)(uint32_t);
    int32_t (*destroy)(uint32_t);
    void* (*buf)(uint32_t);
    int32_t (*state)(uint32_t);  // null: the module has none
};

// The name is pasted into the function names and also kept as text for messages. The lambda is
// needed because each AF_GetBuf function may return its own pointer type, and such a function does
// not convert to one returning void*; a lambda without captures does. The state function is passed
// in separately so that nullptr can stand for a module without one.
#define AF_MODULE(name, style, has_state)                                                            \
    Module {                                                                                         \
        #name, style, AF_Create_##name, AF_Delete_##name,                                            \
            [](uint32_t d) -> void* { return AF_GetBuf_##name(d); }, has_state                       \
    }

// The lines a module prints for: creating device 3 again, creating device 20, deleting device 5
// never created, deleting device 20.
std::vector<std::string> expected(const Module& m) {
    const std::string n = m.name;
    switch (m.style) {
        case 'A':
            return {"[AF_Create][" + n + "] fail! already created 1.\n", "[AF_Create][" + n + "] fail! device id > 20\n",
                    "[AF_Delete][" + n + "] fail! NOT created 0.\n", "[AF_Delete][" + n + "] fail! device id > 20\n"};
        case 'B':
            // Each failure arrives as two captured entries, a header ending in the device number
            // and a dot, then the reason, so four calls give eight entries.
            return {"[AF_Create][" + n + "] dev 3.", "fail! already created 1.\n", "[AF_Create][" + n + "] dev 20.",
                    "fail! device id > 20\n", "[AF_Delete][" + n + "] dev 5.", "fail! NOT created 0.\n",
                    "[AF_Delete][" + n + "] dev 20.", "fail! device id > 20\n"};
        case 'b':
            // Differs from 'B' only in the reason given for deleting a slot that was never
            // created.
            return {"[AF_Create][" + n + "] dev 3.", "fail! already created 1.\n", "[AF_Create][" + n + "] dev 20.",
                    "fail! device id > 20\n", "[AF_Delete][" + n + "] dev 5.", "NOT created or already release. 0.\n",
                    "[AF_Delete][" + n + "] dev 20.", "fail! device id > 20\n"};
        case 'C':
            // The module name is written out because only Stats uses this style; two of its four
            // lines carry no tag at all.
            return {"fail! already created 1.\n", "[AF_Create][Stats] Created fail! device id > 20\n",
                    "fail! NOT created 0.\n", "[AF_Delete][Stats] fail! device id > 20\n"};
        default:
            // Header and reason form a single entry here, so four calls give four entries. Style
            // 'D' lands here, as would any letter without a case of its own.
            return {"[AF_Create][" + n + "] dev 3.fail! already created 1.\n", "[AF_Create][" + n + "] dev 20.fail! device id > 20\n",
                    "[AF_Delete][" + n + "] dev 5.NOT created or already release. 0.\n",
                    "[AF_Delete][" + n + "] dev 20.fail! device id > 20\n"};
    }
}

}  // namespace

// Create twice keeps the buffer; ids of 20 and more fail; deleting a slot never created changes
// nothing; after delete the state is -1 and the buffer gone. FDAF and Stats have no state query.
TEST(AfSlots, FifteenModulesFollowTheSlotPattern) {
    const Module modules[] = {
        AF_MODULE(Main, 'A', AF_GetState_Main),
        AF_MODULE(IF, 'A', AF_GetState_IF),
        AF_MODULE(Log, 'D', AF_GetState_Log),
        AF_MODULE(Stats, 'C', nullptr),
        AF_MODULE(Table, 'B', AF_GetState_Table),
        AF_MODULE(Hybrid, 'b', AF_GetState_Hybrid),
        AF_MODULE(FDAF, 'B', nullptr),
        AF_MODULE(MF, 'B', AF_GetState_MF),
        AF_MODULE(LTC, 'B', AF_GetState_LTC),
        AF_MODULE(PointLight, 'B', AF_GetState_PointLight),
        AF_MODULE(Scene, 'B', AF_GetState_Scene),
        AF_MODULE(SyncAF, 'B', AF_GetState_SyncAF),
        AF_MODULE(ZoomEffect, 'B', AF_GetState_ZoomEffect),
        AF_MODULE(ZoomTrack, 'B', AF_GetState_ZoomTrack),
        AF_MODULE(AISEG, 'B', AF_GetState_AISEG),
    };
    // The log settings are global, so the sink and level are set before the first create, which
    // already prints.
    g_af_log.active = LoggerCapture::log;
    g_af_log.level = 1;
    for (const Module& m : modules) {
        ASSERT_EQ(m.create(3), 0) << m.name;
        void* buf = m.buf(3);
        ASSERT_NE(buf, nullptr) << m.name;
        if (m.state) {
            EXPECT_EQ(m.state(3), 1) << m.name;
        }
        // Discards the line of the successful create; from here to the comparison, only the four
        // calls listed in expected() may print.
        LoggerCapture::clear();
        EXPECT_EQ(m.create(3), 0) << m.name;
        // The same pointer shows that the repeated create, although it returns 0, did not replace
        // the buffer.
        EXPECT_EQ(m.buf(3), buf) << m.name;
        EXPECT_EQ(m.create(20), -1) << m.name;
        EXPECT_EQ(m.buf(20), nullptr) << m.name;
        // An empty slot within range is not an error for delete: it logs a line but returns 0,
        // unlike device 20, which returns -1.
        EXPECT_EQ(m.destroy(5), 0) << m.name;
        EXPECT_EQ(m.destroy(20), -1) << m.name;
        EXPECT_EQ(LoggerCapture::lines(), expected(m)) << m.name;
        if (m.state) {
            // A slot never created reads 0, while one created and then deleted reads -1, the same
            // as an id out of range.
            EXPECT_EQ(m.state(5), 0) << m.name;
            EXPECT_EQ(m.state(20), -1) << m.name;
        }
        EXPECT_EQ(m.destroy(3), 0) << m.name;
        EXPECT_EQ(m.buf(3), nullptr) << m.name;
        if (m.state) {
            EXPECT_EQ(m.state(3), -1) << m.name;
        }
    }
}

// Each buffer has its module's size, as the create line reports it.
TEST(AfSlots, BuffersHaveTheirModulesSizes) {
    struct Case { int32_t (*create)(uint32_t); const char* size; } cases[] = {
        {AF_Create_Main, "size 148432\n"}, {AF_Create_IF, "size 1424\n"}, {AF_Create_Log, "size 2064\n"},
        {AF_Create_Stats, "size 39952\n"}, {AF_Create_Table, "size 1448\n"}, {AF_Create_Hybrid, "size 15216\n"},
        {AF_Create_FDAF, "size 53736\n"}, {AF_Create_MF, "size 37144\n"}, {AF_Create_LTC, "size 23216\n"},
        {AF_Create_PointLight, "size 4216\n"}, {AF_Create_Scene, "size 15992\n"}, {AF_Create_SyncAF, "size 1048\n"},
        {AF_Create_ZoomEffect, "size 112\n"}, {AF_Create_ZoomTrack, "size 132\n"}, {AF_Create_AISEG, "size 198056\n"},
    };
    g_af_log.active = LoggerCapture::log;
    g_af_log.level = 1;
    for (const auto& c : cases) {
        LoggerCapture::clear();
        // The slot must be empty, because a repeated create would print the "already created" text
        // instead of the size.
        c.create(0);
        const std::string last = LoggerCapture::lines().back();
        // Compares only the tail of the line, as long as the expected text: "size 112\n" has nine
        // characters, so the last nines are taken. Including the word "size" keeps 112 from
        // matching the end of a longer number such as 2112.
        EXPECT_EQ(last.substr(last.size() - std::string(c.size).size()), c.size) << last;
    }
}

// Deleting the IF buffer frees every buffer it owns (the sanitizer build's leak check sees one
// left behind); a later create starts without them.
TEST(AfSlots, IfDeleteFreesWhatItOwns) {
    ASSERT_EQ(AF_Create_IF(6), 0);
    af_IF_Data* data = AF_GetBuf_IF(6);
    ASSERT_NE(data, nullptr);
    // These blocks are handed over to the IF buffer: the test never frees them itself, so
    // AF_Delete_IF has to.
    data->local_items[0] = malloc(16);
    // First and last slots are both filled, so a release loop that stops one short would leave a
    // block behind.
    data->local_items[kAfLocalItemSlots - 1] = malloc(16);
    data->adaptor[kAfAdaptorBuffers - 1] = malloc(16);
    data->customer[0] = malloc(16);
    data->win_stat_buf = malloc(1888);
    EXPECT_EQ(AF_Delete_IF(6), 0);
    ASSERT_EQ(AF_Create_IF(6), 0);
    // Fetched again because the earlier pointer refers to the buffer that was deleted.
    data = AF_GetBuf_IF(6);
    // A pointer left over from the first round would be freed a second time by the delete at the
    // end.
    EXPECT_EQ(data->local_items[0], nullptr);
    EXPECT_EQ(data->win_stat_buf, nullptr);
    EXPECT_EQ(data->device, 6);
    EXPECT_EQ(AF_Delete_IF(6), 0);
}
