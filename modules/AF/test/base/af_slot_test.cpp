// The module-slot pattern in its five styles of log lines, and the life of a slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_slot.h"
#include "af_test_host.h"

using cam3a_test::LoggerCapture;

namespace {

// Texts that show which piece printed and with what.
const af_SlotTexts kHeadTexts = {"<c%d>", "bad %d\n", "again %d\n", "fail %d %d %p\n", "ok %d %d %p %d\n",
                                 "<d%d>", "dbad %d\n", "dok\n", "missing %d\n"};
const af_SlotTexts kWholeTexts = {nullptr, "bad %d\n", "again %d\n", "fail %d %d %p\n", "ok %d %d %p %d\n",
                                  nullptr, "dbad %d\n", "dok %d\n", "missing %d\n"};
const af_SlotTexts kStatsTexts = {nullptr, "bad %d\n", "again %d\n", "fail %d %d %p\n", "ok %d %d %p %d\n",
                                  nullptr, "dbad %d\n", "dok\n", "missing %d\n"};
// B1 and D print no id: their texts take the state first.
const af_SlotTexts kNoIdTexts = {"<c%d>", "bad %d\n", "again %d\n", "fail %d %p\n", "ok %d %p %d\n",
                                 "<d%d>", "dbad %d\n", "dok\n", "missing %d\n"};

// The expected lines with "{p}" replaced by the buffer's address as %p prints it.
std::vector<std::string> with_address(std::vector<std::string> lines, const void* buf) {
    char text[32];
    snprintf(text, sizeof text, "%p", buf);
    for (std::string& line : lines) {
        const size_t at = line.find("{p}");
        if (at != std::string::npos) line.replace(at, 3, text);
    }
    return lines;
}

struct Record {
    int32_t device;
    int32_t released;
};
void stamp(void* buf, uint32_t device) { static_cast<Record*>(buf)->device = static_cast<int32_t>(device); }
int g_released = 0;
void release(void*) { ++g_released; }

}  // namespace

// One life per style: create, create again, delete a slot never created, delete, the bad ids.
// The head and its continuation are two log calls, except in style D, which prints one text.
TEST(AfSlot, LivesAndLinesByStyle) {
    struct Case {
        af_SlotStyle style;
        const af_SlotTexts* texts;
        std::vector<std::string> want;
    } cases[] = {
        {kAfSlotA, &kWholeTexts,
         {"ok 3 1 {p} 8\n", "again 1\n", "missing 0\n", "dok 3\n", "bad 20\n", "dbad 20\n"}},
        {kAfSlotB, &kHeadTexts,
         {"<c3>", "ok 3 1 {p} 8\n", "<c3>", "again 1\n", "<d5>", "missing 0\n", "<d3>", "dok\n", "<c20>", "bad 20\n",
          "<d21>", "dbad 20\n"}},
        {kAfSlotB1, &kNoIdTexts,
         {"<c3>", "ok 1 {p} 8\n", "<c3>", "again 1\n", "<d5>", "missing 0\n", "<d3>", "dok\n", "<c20>", "bad 20\n",
          "<d21>", "dbad 20\n"}},
        {kAfSlotC, &kStatsTexts,
         {"ok 3 1 {p} 8\n", "again 1\n", "missing 0\n", "dok\n", "bad 20\n", "dbad 20\n"}},
        {kAfSlotD, &kNoIdTexts,
         {"<c3>ok 1 {p} 8\n", "<c3>again 1\n", "<d5>missing 0\n", "<d3>dok\n", "<c20>bad 20\n", "<d21>dbad 20\n"}},
    };
    for (const auto& c : cases) {
        af_test::install(1);
        LoggerCapture::clear();
        g_released = 0;
        const af_SlotKind kind = {c.style, sizeof(Record), c.texts, stamp, release};
        af_SlotTable table = {};
        // The success line carries the buffer's address; the test's texts print the rest.
        EXPECT_EQ(af_slot_create(kind, table, 3), 0);
        void* buf = af_slot_buf(table, 3);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(static_cast<Record*>(buf)->device, 3);
        EXPECT_EQ(af_slot_create(kind, table, 3), 0);
        EXPECT_EQ(af_slot_buf(table, 3), buf);
        EXPECT_EQ(af_slot_delete(kind, table, 5), 0);
        EXPECT_EQ(af_slot_state(table, 5), 0);
        EXPECT_EQ(af_slot_delete(kind, table, 3), 0);
        EXPECT_EQ(g_released, 1);
        EXPECT_EQ(af_slot_state(table, 3), -1);
        EXPECT_EQ(af_slot_buf(table, 3), nullptr);
        EXPECT_EQ(af_slot_create(kind, table, 20), -1);
        EXPECT_EQ(af_slot_delete(kind, table, 21), -1);
        EXPECT_EQ(af_slot_state(table, 20), -1);
        EXPECT_EQ(af_slot_buf(table, 20), nullptr);
        EXPECT_EQ(LoggerCapture::lines(), with_address(c.want, buf)) << c.style;
        // A slot deleted and created again gets a new zeroed buffer.
        EXPECT_EQ(af_slot_create(kind, table, 3), 0);
        EXPECT_EQ(af_slot_state(table, 3), 1);
        EXPECT_EQ(static_cast<Record*>(af_slot_buf(table, 3))->released, 0);
        af_slot_delete(kind, table, 3);
    }
}

// No line at log level 0.
TEST(AfSlot, SilentAtLevelZero) {
    af_test::install(0);
    const af_SlotKind kind = {kAfSlotB, sizeof(Record), &kHeadTexts, nullptr, nullptr};
    af_SlotTable table = {};
    af_slot_create(kind, table, 1);
    af_slot_delete(kind, table, 1);
    af_slot_create(kind, table, 30);
    EXPECT_TRUE(LoggerCapture::lines().empty());
}
