// The recorders of the AF core: what each writes into the device's list and debug items.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_db_Schema.h"
#include "af_debug_recorders.h"
#include "af_debug_test_device.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_stats.h"
#include "af_search_Function.h"
#include "af_test_host.h"

namespace af_debug_recorders_test {

using af_debug_test::Entry;
using af_debug_test::entries;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 6;

// Each call is paired with AF_Delete_Main(kDev). The expected lists below are whole lists, so an
// entry left over from an earlier case would make the comparison fail.
af_Main_Data* made() { return af_debug_test::made(kDev); }

// Copies the item in storage order and ignores ring_start, so it suits items whose first element
// lies at data[0]. Histories that may have wrapped are read with words() further down.
std::vector<uint8_t> bytes(const af_DebugItem& item) { return std::vector<uint8_t>(item.data, item.data + item.length); }
// With n = 0 the result is an empty vector, which is also what an absent item of length 0 gives,
// so both compare equal.
std::vector<uint8_t> bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

}  // namespace

// Item 125 takes only the one date form, 19 characters.
TEST(AfDebugRecorders, DateTakesOnlyItsForm) {
    // The wanted eight bytes are the year as 16 bits, low byte first, then month, day, hour,
    // minute, second and a zero. For example 2022 is 0x07e6 and is stored as e6 07.
    struct Case { const char* text; bool ok; std::vector<uint8_t> want; } cases[] = {
        {"2022-10-14 01:14:10", true, {0xe6, 0x07, 10, 14, 1, 14, 10, 0}},
        {"1999-01-02 23:59:58", true, {0xcf, 0x07, 1, 2, 23, 59, 58, 0}},
        {"2022-10-14 01:14:1", false, {}},
        {"2022-10-14 01:14:100", false, {}},
        {"2022/10/14 01:14:10", false, {}},
        {"2022-10-14T01:14:10", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases) {
        // The 0xee fill shows two things: rejected text leaves the output untouched, and accepted
        // text writes all eight bytes, including the final zero.
        std::vector<uint8_t> out(8, 0xee);
        EXPECT_EQ(af_debugParseDate(c.text, out.data()), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(out, c.ok ? c.want : std::vector<uint8_t>(8, 0xee)) << (c.text ? c.text : "null");
    }
}

// The version record's words, and the first revisions word when a tuning source is in use.
TEST(AfDebugRecorders, VersionRecord) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    afc_recordVersion(af_Device(kDev));
    // Only the first word is set, since that is the one the record takes. It appears under id 28
    // (0x1c) in the second recording, while the first has 0 there because no source was set yet.
    uint32_t revs[64] = {1234};
    main->tuning.revs = reinterpret_cast<af_revs_View*>(revs);
    afc_recordVersion(af_Device(kDev));
    // A tag here is 0x2000000 plus the id, so these are ids 0, 1, 3, 4 and 5.
    const std::vector<Entry> one = {{0x2000000, 8}, {0x2000001, 2022040210}, {0x2000003, 20210303}, {0x2000004, 6076},
                                    {0x2000005, 8042003}};
    // A second recording does not replace the first: the list holds the full record twice, and the
    // two differ only in the last word.
    std::vector<Entry> want = one;
    want.push_back({0x200001c, 0});
    want.insert(want.end(), one.begin(), one.end());
    want.push_back({0x200001c, 1234});
    EXPECT_EQ(entries(main->debug.list), want);
    // The view points at this test's stack array, so it is taken out before the Main buffer is
    // deleted.
    main->tuning.revs = nullptr;
    AF_Delete_Main(kDev);
}

// The position record; the temperature difference wraps as 32-bit words do.
TEST(AfDebugRecorders, PositionRecord) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    afc_recordPosition(af_Device(kDev), 400, 25, 310);
    afc_recordPosition(af_Device(kDev), 10, 30, -1);
    // Ids 20 and 127 both take the first argument, 287 the first minus the second, and 223 the
    // third. So 400 - 25 gives 375, and 10 - 30 = -20 is stored as 0xffffffec.
    const std::vector<Entry> want = {{0x2000014, 400}, {0x200007f, 400}, {0x200011f, 375}, {0x20000df, 310},
                                     {0x2000014, 10},  {0x200007f, 10},  {0x200011f, 0xffffffec}, {0x20000df, 0xffffffff}};
    EXPECT_EQ(entries(main->debug.list), want);
    AF_Delete_Main(kDev);
}

// The search record copies the search into items 1 .. 9 only while the contrast search is in use
// outside a point-light scene (else they keep what they held), the parameter-map row whenever
// the database has one, always clears item 12, and writes its end tags either way.
TEST(AfDebugRecorders, SearchRecord) {
    af_search_Handle* handle = nullptr;
    ASSERT_EQ(af_search_create(&handle), 0);
    const af_search_Config config = {100, 5, 1000, 0, 0, 0};
    af_search_SearchParam param = {};
    param.dacValidMax = 1000;
    param.dacSearchMax = 900;
    param.dacSearchMin = 100;
    param.fvDiffMinSharp = 1.5f;
    ASSERT_EQ(af_search_setConfig(handle, &config), 0);
    ASSERT_EQ(af_search_init(handle, &param), 0);
    // No search is run. The points are written straight into the handle's state after init, so the
    // recorder's input is known exactly, and the same handle serves every case.
    af_search_PointList& points = handle->state.points;
    points.count = 3;
    // As an int16, 40000 becomes 40000 - 65536 = -25536, and its neighbour 40001 in dacEq becomes
    // -25535.
    const int32_t positions[3] = {100, 40000, 300};  // 40000 does not fit an int16 and wraps
    for (int i = 0; i < 3; ++i) {
        points.position[i] = positions[i];
        points.dacEq[i] = positions[i] + 1;
        points.fv[i] = 1000.5f * static_cast<float>(i + 1);
        // The bit above the low byte is set on purpose: the item keeps one byte per point, so
        // 0x100, 0x101 and 0x102 must come out as 0, 1 and 2.
        points.flags[i] = 0x100u + static_cast<uint32_t>(i);
    }
    config::af_ParamMap row = {1, 2, 3, 4, 5, 6, 7, 8, 9, 42};

    // The first end flag decides whether end tags are written at all: the last case has only the
    // second flag set and expects none. With the first set, the second chooses id 128 (0x80) when
    // it is 1 and id 129 (0x81) when it is 0. Id 127 with the position 555 follows either one.
    struct Case {
        const char* name;
        int32_t enabled, point_light, end_flag, end_second;
        bool with_row;
        bool copied;
        std::vector<Entry> tags;
    } cases[] = {
        {"in use", 1, 0, 1, 1, true, true, {{0x2000080, 1}, {0x200007f, 555}}},
        {"in use, first end", 1, 0, 1, 0, false, true, {{0x2000081, 1}, {0x200007f, 555}}},
        {"not in use", 0, 0, 1, 1, true, false, {{0x2000080, 1}, {0x200007f, 555}}},
        {"point-light scene", 1, 1, 0, 1, false, false, {}},
    };
    for (const auto& c : cases) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        af_DebugItem* items = main->debug.items;
        // Five bytes is a length that none of the nine search items takes when copied, so a kept
        // item can be told from both an overwritten one and an emptied one.
        const uint8_t stale[5] = {9, 9, 9, 9, 9};
        for (int32_t i = 1; i <= 9; ++i) {
            memcpy(items[i].data, stale, 5);
            items[i].length = 5;
        }
        main->db.row = c.with_row ? &row : nullptr;
        const afc_SearchEnd end = {handle, c.enabled, c.point_light, c.end_flag, c.end_second, 555, 0, 0, 0, 0};
        afc_recordSearch(af_Device(kDev), &end);

        // After the end tags: 91 says no focus table, and without the point-light and
        // zoom-effect buffers 202 .. 204 and 107 are 0.
        std::vector<Entry> want = c.tags;
        // These five entries are expected in every case, whether or not the search was copied or
        // an end tag was written.
        const std::vector<Entry> tail = {{0x200005b, 99999}, {0x20000ca, 0}, {0x20000cb, 0}, {0x20000cc, 0}, {0x200006b, 0}};
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(entries(main->debug.list), want) << c.name;
        // Cleared here means present with 32 zero bytes, not absent with length 0, so the packer
        // still has a record to write for it.
        EXPECT_EQ(bytes(items[kAfDbgCleared]), std::vector<uint8_t>(32, 0)) << c.name;
        EXPECT_EQ(bytes(items[kAfDbgParamMap]), c.with_row ? bytes(&row, 40) : std::vector<uint8_t>{}) << c.name;
        EXPECT_EQ(items[kAfDbgDbDate].length, 0) << c.name;  // no database
        if (!c.copied) {
            for (int32_t i = 1; i <= 9; ++i) EXPECT_EQ(bytes(items[i]), bytes(stale, 5)) << c.name << " item " << i;
        } else {
            // The casts repeat the recorder's narrowing, so the comparison is on the stored 16-bit
            // patterns: three points take 6 bytes for each of these two items.
            const int16_t pos[3] = {100, static_cast<int16_t>(40000), 300};
            const int16_t eq[3] = {101, static_cast<int16_t>(40001), 301};
            const uint8_t flags[3] = {0, 1, 2};
            EXPECT_EQ(bytes(items[kAfDbgSearchConfig]), bytes(&config, 24)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchPos]), bytes(pos, 6)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchEq]), bytes(eq, 6)) << c.name;
            // Unlike the positions, the contrast values keep their full 32-bit float form, so
            // three points take 12 bytes.
            EXPECT_EQ(bytes(items[kAfDbgSearchFv]), bytes(points.fv, 12)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchInfo]), bytes(af_search_getInfo(handle), 20)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchFlags]), bytes(flags, 3)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchId]), bytes(af_search_getIdText(handle), 20)) << c.name;
            EXPECT_EQ(bytes(items[kAfDbgSearchParam]), bytes(af_search_getSearchParam(handle), 64)) << c.name;
            // The comparison covers 20 bytes of the state starting at stamp, so the item depends
            // on the order of the members from there on. Moving or inserting a member in that
            // stretch changes what is recorded.
            EXPECT_EQ(bytes(items[kAfDbgSearchTime]), bytes(&af_search_getState(handle)->stamp, 20)) << c.name;
        }
        // The row belongs to this test and is reused by later cases, so the Main buffer must not
        // hold it when it is deleted.
        main->db.row = nullptr;
        AF_Delete_Main(kDev);
    }
    // Without a handle, nothing of the search, and no fault.
    af_Main_Data* main = made();
    // The search counts as enabled and outside a point-light scene here, so the missing handle
    // alone must stop the copy. A null record, passed below, must be tolerated as well.
    const afc_SearchEnd none = {nullptr, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    afc_recordSearch(af_Device(kDev), &none);
    EXPECT_EQ(main->debug.items[kAfDbgSearchConfig].length, 0);
    afc_recordSearch(af_Device(kDev), nullptr);
    AF_Delete_Main(kDev);
    af_search_destroy(&handle);
}

// The list kinds of frame-record bytes 26, 28 and 31.
TEST(AfDebugRecorders, ListKindCodes) {
    // Codes go by exact value, not by bit or range: 257 and 514 lie next to known kinds, and -256
    // is a known one negated, yet all three fall to 9 as 0 does.
    struct Case { int32_t kind; int8_t code; } cases[] = {{256, 1}, {512, 2}, {513, 3}, {0, 9}, {257, 9}, {514, 9}, {-256, 9}};
    for (const auto& c : cases) EXPECT_EQ(af_debugListKindCode(c.kind), c.code) << c.kind;
}

namespace {

// The int32 elements of a history item, oldest first.
std::vector<int32_t> words(const af_DebugItem& item) {
    std::vector<int32_t> out;
    // An empty item never enters the loop, so the modulo below cannot divide by zero.
    for (int32_t k = 0; k < item.length; k += 4) {
        int32_t v;
        // The offset wraps at length, not at capacity: with length 128 and ring_start 32, k = 96
        // reads offset 0. Both numbers must be multiples of 4, or an element would be read across
        // the end of the ring.
        memcpy(&v, item.data + (item.ring_start + k) % item.length, 4);
        out.push_back(v);
    }
    return out;
}

}  // namespace

// A frame is a search frame outside states 0 and 7, or while the countdown lasts; every frame
// goes into the monitor ring; item 13 holds the last; the clears restart the rings, the
// snapshot shows the monitor ring, each with its line.
TEST(AfDebugRecorders, FrameBookkeeping) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    af_test::install(1);
    const af_DebugItem* items = main->debug.items;
    const afc_FrameSources all = {1, 1, 1};
    // Only fv and state are set. The fv serves as the frame's number, because items 14 and 15 are
    // read back below as histories of that field.
    auto frame = [&](int32_t fv, int8_t state) {
        af_DebugFrame r = {};
        r.fv = fv;
        r.state = state;
        afc_recordDebugFrame(af_Device(kDev), &r, &all);
    };
    // Frame 1 is in state 0 and is not a search frame; 2 and 3 are, by their states. The countdown
    // of 1 lets frame 4 in despite state 7 and is then used up, so frame 5 stays out. That leaves
    // 2, 3, 4 in item 15.
    frame(1, 0);
    frame(2, 3);
    frame(3, 11);
    afc_setDebugSearchCountdown(af_Device(kDev), 1);
    frame(4, 7);
    frame(5, 0);
    EXPECT_EQ(words(items[15]), (std::vector<int32_t>{2, 3, 4}));
    // The monitor ring has five frames by now, but item 14 stays empty until a snapshot is taken.
    EXPECT_EQ(items[14].length, 0);
    EXPECT_EQ(items[kAfDbgFrame].length, 72);
    // A temporary item over the same storage with length 4 limits the read to the record's first
    // word, which is fv.
    EXPECT_EQ(words(af_DebugItem{items[kAfDbgFrame].data, 72, 4, 0}), std::vector<int32_t>{5});
    LoggerCapture::clear();
    afc_snapshotMonitorFrames(af_Device(kDev));
    EXPECT_EQ(words(items[14]), (std::vector<int32_t>{1, 2, 3, 4, 5}));

    afc_clearSearchFrames(af_Device(kDev));
    afc_clearMonitorFrames(af_Device(kDev));
    // State 2 makes this a search frame, so it is the first entry of both restarted rings, and the
    // snapshot must replace the five old values in item 14 rather than add to them.
    frame(6, 2);
    afc_snapshotMonitorFrames(af_Device(kDev));
    EXPECT_EQ(words(items[15]), std::vector<int32_t>{6});
    EXPECT_EQ(words(items[14]), std::vector<int32_t>{6});
    // The number in the snapshot line is the count of frames shown: 5 before the clears, 1 after.
    EXPECT_EQ(LoggerCapture::lines(),
              (std::vector<std::string>{"Snapshot monitor frame info. EXIF 5.\n", "Clear search frame info. EXIF.\n",
                                        "Clear monitor frame info. EXIF.\n", "Snapshot monitor frame info. EXIF 1.\n"}));
    AF_Delete_Main(kDev);
}

// A frame empties both histories of the fields whose source it lacked: +52 .. +55 without hybrid
// PD data, the host-item fields without the host's item, +56 .. +67 without the Scene buffer.
TEST(AfDebugRecorders, FrameEmptiesHistoriesWithoutSource) {
    const std::vector<int32_t> pd = {76, 77, 80, 81}, host = {16, 17, 19, 30, 31, 39, 45, 49, 51},
                               scene = {83, 89, 90, 91, 96, 97};
    auto all_of = [](std::vector<std::vector<int32_t>> groups) {
        std::vector<int32_t> out;
        for (const auto& g : groups) out.insert(out.end(), g.begin(), g.end());
        // The watched items are visited in ascending order and the vectors are compared in order,
        // so the joined groups, which start with 76 and go back to 16, have to be sorted.
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case { afc_FrameSources sources; std::vector<int32_t> empty; } cases[] = {
        {{1, 1, 1}, {}}, {{0, 1, 1}, pd}, {{1, 0, 1}, host}, {{1, 1, 0}, scene}, {{0, 0, 0}, all_of({pd, host, scene})},
    };
    // Besides the three groups this holds items that need no source, such as 15, 21 and 126. They
    // must stay filled in every case, so emptying too much fails as well.
    const int32_t watched[] = {15, 16, 17, 19, 21, 30, 31, 37, 39, 45, 47, 49, 51, 53, 63, 75,
                               76, 77, 80, 81, 83, 89, 90, 91, 96, 97, 123, 126};
    for (const auto& c : cases) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        af_DebugFrame r = {};
        // A state other than 0 and 7 makes it a search frame, so the search histories get an
        // element too.
        r.state = 3;
        const afc_FrameSources everything = {1, 1, 1};
        afc_recordDebugFrame(af_Device(kDev), &r, &everything);
        // The snapshot fills the monitor side of the items. Without it those would be empty for
        // lack of a snapshot, and the test could not tell that from a missing source. None is
        // taken after the second frame, so the emptying seen below is that frame's own doing.
        afc_snapshotMonitorFrames(af_Device(kDev));
        afc_recordDebugFrame(af_Device(kDev), &r, &c.sources);
        std::vector<int32_t> empty;
        for (int32_t i : watched) {
            if (main->debug.items[i].length == 0) empty.push_back(i);
        }
        EXPECT_EQ(empty, c.empty) << c.sources.hybrid_pd << c.sources.host_item << c.sources.scene;
        AF_Delete_Main(kDev);
    }
}

// The summary's per-frame words keep the fields the search step wrote, narrow to their widths
// (positions wrap as int16), and AF_GET_AF_INFO's copy takes at most the 40 bytes.
TEST(AfDebugRecorders, AfInfoSummaryPerFrame) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    af_AfInfoSummary& s = main->debug.summary;
    // These three stand for what the search step wrote earlier; the per-frame call must leave them
    // alone, as the last three checks confirm.
    s.dac_valid_max = 1023;
    s.fv = 2.5f;
    s.point_count = 7;
    // Three values are too wide for their fields: 40000 wraps to -25536 and 70000 to 4464 as
    // int16, and 300 to 44 as int8.
    const afc_AfInfoFrame frame = {40000, 300, 3, -2, 123456, -5, {70000, 12}};
    afc_recordAfInfoFrame(af_Device(kDev), &frame);
    EXPECT_EQ(s.dac_curr, static_cast<int16_t>(40000 - 65536));
    EXPECT_EQ(s.frame_word_25, static_cast<int8_t>(300 - 256));
    EXPECT_EQ(s.af_mode, 3);
    EXPECT_EQ(s.frame_word_27, -2);
    EXPECT_EQ(s.win_stat, 123456);
    EXPECT_EQ(s.frame_word_32, -5);
    EXPECT_EQ(s.output_words[0], static_cast<int16_t>(70000 - 65536));
    EXPECT_EQ(s.output_words[1], 12);
    EXPECT_EQ(s.dac_valid_max, 1023);
    EXPECT_EQ(s.fv, 2.5f);
    EXPECT_EQ(s.point_count, 7);

    struct Case { int32_t size; int32_t copied; } cases[] = {{40, 40}, {64, 40}, {12, 12}, {0, 0}, {-4, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> out(80, 0xee);
        EXPECT_EQ(afc_getAfInfo(af_Device(kDev), out.data(), c.size), c.copied) << c.size;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.copied), bytes(&s, static_cast<size_t>(c.copied))) << c.size;
        // The first byte after the copy must be untouched. For size 64 that is byte 40, which
        // shows that the summary's size limits the copy and not only the caller's.
        EXPECT_EQ(out[static_cast<size_t>(c.copied)], 0xee) << c.size;
    }
    EXPECT_EQ(afc_getAfInfo(af_Device(kDev), nullptr, 40), 0);
    AF_Delete_Main(kDev);
    uint8_t out[40];
    // With the Main buffer gone there is no summary to copy, and the result is 0 as it is for a
    // null output.
    EXPECT_EQ(afc_getAfInfo(af_Device(kDev), out, 40), 0);
}

// The statistics record's ids; without the Stats and PointLight buffers their words are 0.
TEST(AfDebugRecorders, StatisticsRecord) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    afc_recordStatistics(af_Device(kDev), 1);
    EXPECT_EQ(entries(main->debug.list),
              (std::vector<Entry>{{0x2000074, 0}, {0x2000075, 0}, {0x2000076, 0}, {0x2000077, 0}, {0x2000018, 0}}));
    AF_Create_Stats(kDev);
    AF_Create_PointLight(kDev);
    afc_recordStatistics(af_Device(kDev), 1);
    const std::vector<uint32_t> tags = {0x2000074, 0x2000075, 0x2000076, 0x2000077, 0x2000018};
    // The second record is appended after the first five entries. The assertion also guards the
    // indexing below; only the ids are compared there, not the values read from the new buffers.
    ASSERT_EQ(main->debug.list.count, 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(main->debug.list.entries[5 + i].tag, tags[i]) << i;
    AF_Delete_Main(kDev);
}

// The hybrid window record by ROI selection: the hybrid's groups only for a touch area with hybrid
// AF on, a face window only for faces and only a valid one; the AF area always closes it.
TEST(AfDebugRecorders, HybridWindowRecord) {
    auto ids = [](uint32_t first, std::vector<uint32_t> values) {
        std::vector<Entry> out;
        for (uint32_t i = 0; i < values.size(); ++i) out.push_back({0x2000000u + first + i, values[i]});
        return out;
    };
    auto cat = [](std::vector<std::vector<Entry>> parts) {
        std::vector<Entry> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The AF area uses ids 116 to 119, the same as the hybrid's first group, so a touch record
    // holds those ids twice. Only the order tells them apart: the last group is the AF area.
    const std::vector<Entry> area = ids(116, {10, 20, 300, 400});
    // ROI 1 is touch, 2 object, 3 face and 4 centre. The face window shares ids 180 to 183 with
    // the hybrid's second group, and a valid face adds nothing under the other selections.
    struct Case { const char* name; int32_t hybrid; int32_t roi; int32_t face_valid; std::vector<Entry> want; } cases[] = {
        {"touch, hybrid on", 1, 1, 1, cat({ids(116, {1, 2, 3, 4}), ids(180, {5, 6, 7, 8}), area})},
        {"touch, hybrid off", 0, 1, 1, area},
        {"face, hybrid on", 1, 3, 1, cat({ids(180, {50, 60, 70, 80}), area})},
        {"face, none valid", 1, 3, 0, area},
        {"centre", 1, 4, 1, area},
        {"object", 1, 2, 1, area},
    };
    for (const auto& c : cases) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        const afc_HybridWindows in = {c.hybrid, c.roi, {1, 2, 3, 4}, {5, 6, 7, 8}, c.face_valid, {50, 60, 70, 80},
                                      {10, 20, 300, 400}};
        afc_recordHybridWindow(af_Device(kDev), &in);
        EXPECT_EQ(entries(main->debug.list), c.want) << c.name;
        AF_Delete_Main(kDev);
    }
}

// The hybrid lists keep up to 36 entries of each list, one element per entry, and are all absent
// unless both lists are there; a recording replaces what the items held.
TEST(AfDebugRecorders, HybridLists) {
    // The two lists get values in different ranges, so an item filled from the wrong list or array
    // shows up in the byte comparison.
    afc_HybridList a = {}, b = {};
    for (int i = 0; i < kAfDebugHybridListMax; ++i) {
        a.first8[i] = static_cast<int8_t>(i);
        a.value16[i] = static_cast<int16_t>(1000 + i);
        a.second8[i] = static_cast<int8_t>(-i);
        b.first8[i] = static_cast<int8_t>(50 + i);
        b.value16[i] = static_cast<int16_t>(-1000 - i);
    }
    // Lengths are in bytes for items 98 to 102. For counts 3 and 40 the second list is cut to 36,
    // so its 16-bit values take 72 bytes and its 8-bit ones 36, while the first list gives 3, 6
    // and 3. A negative count acts as 0.
    struct Case { const char* name; int32_t count_a, count_b; bool both; std::vector<int32_t> lengths; } cases[] = {
        {"both", 3, 40, true, {3, 72, 6, 36, 3}},
        {"first empty", 0, 2, true, {0, 4, 0, 2, 0}},
        {"negative count", -1, 1, true, {0, 2, 0, 1, 0}},
        {"second missing", 3, 3, false, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        // Starting from full items makes a leftover length visible when the next recording is
        // shorter or has no second list.
        a.count = 36;
        b.count = 36;
        afc_recordHybridLists(af_Device(kDev), &a, &b);  // a full earlier recording
        a.count = c.count_a;
        b.count = c.count_b;
        afc_recordHybridLists(af_Device(kDev), &a, c.both ? &b : nullptr);
        const af_DebugItem* items = main->debug.items;
        std::vector<int32_t> lengths;
        for (int32_t i = 98; i <= 102; ++i) lengths.push_back(items[i].length);
        EXPECT_EQ(lengths, c.lengths) << c.name;
        EXPECT_EQ(bytes(items[98]), bytes(a.first8, static_cast<size_t>(c.lengths[0]))) << c.name;
        EXPECT_EQ(bytes(items[99]), bytes(b.value16, static_cast<size_t>(c.lengths[1]))) << c.name;
        EXPECT_EQ(bytes(items[100]), bytes(a.value16, static_cast<size_t>(c.lengths[2]))) << c.name;
        EXPECT_EQ(bytes(items[101]), bytes(b.first8, static_cast<size_t>(c.lengths[3]))) << c.name;
        EXPECT_EQ(bytes(items[102]), bytes(a.second8, static_cast<size_t>(c.lengths[4]))) << c.name;
        AF_Delete_Main(kDev);
    }
}

// Face windows are kept only for a face ROI, at most 12, with the summary; any other ROI empties
// the six items. The code pairs follow a face ROI in face state 2.
TEST(AfDebugRecorders, RoiRecord) {
    afc_RoiWindows w = {};
    for (int i = 0; i < kAfDebugFaceWindowMax; ++i) {
        w.kind[i] = static_cast<int8_t>(i < 5 ? i : 105);
        for (int v = 0; v < 4; ++v) w.values[v][i] = static_cast<int16_t>(100 * v + i);
    }
    for (int k = 0; k < 60; ++k) w.summary[k] = static_cast<uint8_t>(k);
    // Each of the four values is listed as a pair, first its code under id 326 (0x146), then the
    // value under id 325 (0x145). The codes are 3, 5, 6 and 8 in that order, and -60 is stored as
    // its 32-bit pattern.
    w.code_values[0] = 30;
    w.code_values[1] = 50;
    w.code_values[2] = -60;
    w.code_values[3] = 80;
    const std::vector<Entry> pairs = {{0x2000146, 3}, {0x2000145, 30}, {0x2000146, 5}, {0x2000145, 50},
                                      {0x2000146, 6}, {0x2000145, static_cast<uint32_t>(-60)}, {0x2000146, 8}, {0x2000145, 80}};
    // A count of 20 keeps 12 windows. A face ROI with no windows still keeps the 60-byte summary
    // and, in state 2, the pairs; state 2 under another ROI gives neither.
    struct Case { int32_t roi; int32_t count; int32_t kept; int32_t state; bool paired; } cases[] = {
        {3, 2, 2, 2, true}, {3, 20, 12, 1, false}, {3, 0, 0, 2, true}, {1, 5, 0, 2, false}, {4, 5, 0, 0, false},
    };
    for (const auto& c : cases) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        w.count = 12;
        // State 0 lets this first recording fill the six items without adding pairs to the list,
        // so the list checked below comes from the second recording alone.
        w.face_state = 0;
        afc_recordRoi(af_Device(kDev), 3, &w);  // a full earlier recording
        w.count = c.count;
        w.face_state = c.state;
        afc_recordRoi(af_Device(kDev), c.roi, &w);
        EXPECT_EQ(entries(main->debug.list), c.paired ? pairs : std::vector<Entry>{}) << c.roi << " " << c.state;
        const af_DebugItem* items = main->debug.items;
        EXPECT_EQ(bytes(items[117]), bytes(w.kind, static_cast<size_t>(c.kept))) << c.roi << " " << c.count;
        for (int v = 0; v < 4; ++v) {
            // The window values are 16-bit, so each of these four items takes two bytes per kept
            // window.
            EXPECT_EQ(bytes(items[118 + v]), bytes(w.values[v], static_cast<size_t>(2 * c.kept))) << c.roi << " " << c.count;
        }
        EXPECT_EQ(bytes(items[122]), c.roi == 3 ? bytes(w.summary, 60) : std::vector<uint8_t>{}) << c.roi << " " << c.count;
        AF_Delete_Main(kDev);
    }
}

// The step record's ids in their order, 286 and 287 only with temperature compensation active,
// and its lines: the tag, then the table positions.
TEST(AfDebugRecorders, StepRecord) {
    const int32_t table[3] = {100, 250, 400};
    // Most inputs equal the id they are recorded under, so a value sent to the wrong id shows at
    // once. Exceptions include 11 and 12 for ids 31 and 32, -53 for id 53 and 800 for id 85.
    afc_StepValues in = {{11, 12}, 37, {39, 40, 41, 42, 43}, {44, 45, 46, 47, 48, 49, 50, 51, 52}, -53, 33, 34, 35,
                         1, {286, 287}, 800, {92, 93, 94}, 3, 1, {97, 98, 99, 100}, {86, 87, 88, 89}, {122, 123},
                         table, 3};
    auto want = [](bool ltc) {
        std::vector<Entry> out;
        auto put = [&out](uint32_t id, int32_t v) { out.push_back({0x2000000u + id, static_cast<uint32_t>(v)}); };
        put(31, 11);
        put(32, 12);
        put(37, 37);
        // The record is not in ascending id order: 33 to 35 come after 53, and 286 and 287 come
        // before 85. The comparison is on the whole sequence, so reordering the recorder's writes
        // fails here.
        for (uint32_t id = 39; id <= 52; ++id) put(id, static_cast<int32_t>(id));
        put(53, -53);
        put(33, 33);
        put(34, 34);
        put(35, 35);
        if (ltc) {
            put(286, 286);
            put(287, 287);
        }
        put(85, 800);
        for (uint32_t id : {92u, 93u, 94u}) put(id, static_cast<int32_t>(id));
        put(95, 0);
        put(83, 3);
        put(115, 3);
        put(101, 1);
        for (uint32_t id = 97; id <= 100; ++id) put(id, static_cast<int32_t>(id));
        for (uint32_t id = 86; id <= 89; ++id) put(id, static_cast<int32_t>(id));
        put(122, 122);
        put(123, 123);
        put(120, 0);
        put(121, 0);
        return out;
    };
    for (int32_t ltc : {1, 0}) {
        af_Main_Data* main = made();
        ASSERT_NE(main, nullptr);
        af_test::install(1);
        LoggerCapture::clear();
        // Only the flag changes between the two runs. The values 286 and 287 stay in the input, so
        // their absence in the second run is due to the flag alone.
        in.ltc_active = ltc;
        afc_recordStep(af_Device(kDev), &in);
        EXPECT_EQ(entries(main->debug.list), want(ltc != 0)) << ltc;
        // Each table position is its own log call, followed by one that ends the line, so a table
        // of three gives five captured pieces.
        EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{"[Speed] [AppVAFC][Step]", "100 ", "250 ", "400 ", " \n"}))
            << ltc;
        AF_Delete_Main(kDev);
    }
}

}  // namespace af_debug_recorders_test
