// af_Process's items as a camera host hands them over: which buffer serves each item, what goes
// back into the host's buffers (never beyond their size), and the commands the front end serves
// itself. Every host buffer has guard bytes after it that must survive every call.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_command_table.h"
#include "af_frame_items.h"
#include "af_host.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"
#include "af_v1_items.h"

using af_host::lines;
using af_host::lines_containing;
using af_host::props;

namespace {

constexpr size_t kGuard = 16;
// The laser-enable word of a tuning block, and of the first-generation init record's block.
constexpr size_t kLaserEnable = offsetof(af_NvramData, ld) + offsetof(af_ld_View, ld_enable);
constexpr size_t kV1LaserEnable = offsetof(af_V1InitInput, nvram) + kLaserEnable;
constexpr uint8_t kGuardByte = 0xA5;

// A host buffer of `size` bytes filled with `fill`, followed by guard bytes.
struct HostBuffer {
    std::vector<uint8_t> bytes;
    int32_t size;
    HostBuffer(int32_t n, uint8_t fill) : bytes(static_cast<size_t>(n > 0 ? n : 0) + kGuard, kGuardByte), size(n) {
        memset(bytes.data(), fill, static_cast<size_t>(n > 0 ? n : 0));
    }
    void* data() { return bytes.data(); }
    bool guard_intact() const {
        for (size_t i = bytes.size() - kGuard; i < bytes.size(); ++i) {
            if (bytes[i] != kGuardByte) return false;
        }
        return true;
    }
    // True when bytes [from, size) still hold `fill`.
    bool tail_is(int32_t from, uint8_t fill) const {
        for (int32_t i = from; i < size; ++i) {
            if (bytes[static_cast<size_t>(i)] != fill) return false;
        }
        return true;
    }
};

struct Session {
    af_host::Corvin lib;
    uint32_t device;
    explicit Session(uint32_t d, const char* level = "1") : device(d) {
        props()["vendor.debug.af.log.enable"] = level;
        lib.load();
        lib.init_with(device, nullptr, 0);
        cam3a_test::LoggerCapture::clear();
    }
    ~Session() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }
    void run(uint32_t command, std::vector<af_ProcessItem>& items) {
        af_ProcessParam param = {static_cast<int32_t>(items.size()), 0, items.empty() ? nullptr : items.data()};
        lib.process(device, command, &param, sizeof param);
    }
};

std::string bind_line(const char* name, int index, int32_t size, int32_t defined) {
    const char* how = size == defined ? "use input buffer" : "copy to local buffer";
    return "[afc_process][" + std::string(name) + "][" + std::to_string(index) + "] size(input, define)(" +
           std::to_string(size) + ", " + std::to_string(defined) + "). " + how + "\n";
}

}  // namespace

// Items shorter than, equal to and longer than the defined size on the two hardware-configuration
// commands (input and output items): an equal item is used in place, any other is copied; only the
// host's own size is ever written back, and a missing item (null address, beyond the list) is
// skipped. Guards after every buffer and the tails of long items stay as they were.
TEST(AfCommandsHost, ItemsAreBoundWithinTheirSize) {
    struct Case {
        uint32_t command;
        std::vector<int32_t> sizes;  // -2: null address
        int32_t listed;              // items the list claims (fewer than sizes: the rest beyond it)
    } cases[] = {
        {AF_INIT_HW_CONFIG_V2, {32, 348, 348}, 3},
        {AF_INIT_HW_CONFIG_V2, {16, 200, 100}, 3},
        {AF_INIT_HW_CONFIG_V2, {40, 400, 500}, 3},
        {AF_INIT_HW_CONFIG_V2, {0, -1, 348}, 3},
        {AF_INIT_HW_CONFIG_V2, {32, -2, 400}, 3},
        {AF_INIT_HW_CONFIG_V2, {32, 348, 400}, 2},
        {AF_INIT_HW_CONFIG_V2, {}, 0},
        {AF_INIT_HW_CONFIG, {1720, 1692}, 2},
        {AF_INIT_HW_CONFIG, {100, 1000}, 2},
        {AF_INIT_HW_CONFIG, {2000, 1800}, 2},
        {AF_INIT_HW_CONFIG, {1720, -2}, 2},
    };
    Session s(3);
    for (const auto& c : cases) {
        const af_CommandSpec& spec = af_CommandTable[c.command];
        std::vector<HostBuffer> buffers;
        for (size_t i = 0; i < c.sizes.size(); ++i) buffers.emplace_back(c.sizes[i] == -2 ? 64 : c.sizes[i], static_cast<uint8_t>(0x10 + i));
        std::vector<af_ProcessItem> items;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const bool null = c.sizes[i] == -2;
            items.push_back({0, 0, null ? nullptr : buffers[i].data(), null ? 64 : c.sizes[i], 0});
        }
        cam3a_test::LoggerCapture::clear();
        af_ProcessParam param = {c.listed, 0, items.empty() ? nullptr : items.data()};
        s.lib.process(s.device, c.command, &param, sizeof param);
        std::vector<std::string> want;
        for (int32_t i = 0; i < c.listed; ++i) {
            const int32_t defined = spec.items[i].size;
            if (c.sizes[static_cast<size_t>(i)] == -2) continue;
            const int32_t size = c.sizes[static_cast<size_t>(i)];
            want.push_back(bind_line(spec.name, i, size, defined));
        }
        std::vector<std::string> got = lines_containing("size(input, define)");
        EXPECT_EQ(got, want) << spec.name << " " << c.sizes.size();
        for (size_t i = 0; i < buffers.size(); ++i) {
            EXPECT_TRUE(buffers[i].guard_intact()) << spec.name << " item " << i;
            const int32_t defined = spec.items[i].size;
            const bool out = (spec.items[i].use & AF_ITEM_OUT) != 0;
            // An input item is never written; an output item at most its defined size.
            const int32_t untouched_from = out && static_cast<int32_t>(i) < c.listed ? defined : 0;
            EXPECT_TRUE(buffers[i].tail_is(untouched_from, static_cast<uint8_t>(0x10 + i))) << spec.name << " item " << i;
        }
    }
}

// A local buffer is made once per (command, item) and kept: the allocation line comes with the
// first short item only, whichever size the later items have.
TEST(AfCommandsHost, LocalBuffersAreMadeOnce) {
    Session s(4);
    for (const int32_t size : {100, 200, 400, 348, 10}) {
        HostBuffer in(32, 1), hw(348, 2), out(size, 3);
        std::vector<af_ProcessItem> items = {{0, 0, in.data(), 32, 0}, {0, 0, hw.data(), 348, 0}, {0, 0, out.data(), size, 0}};
        s.run(AF_INIT_HW_CONFIG_V2, items);
        EXPECT_TRUE(out.guard_intact()) << size;
    }
    EXPECT_EQ(lines_containing("allocate local buffer"),
              (std::vector<std::string>{"[afc_process][AF_INIT_HW_CONFIG_V2][2] allocate local buffer. size 348\n"}));
}

// Batches: each item runs as a command of its own (two assist moves, two lines); a batch inside a
// batch is refused and the batch goes on; numbers without a command change nothing and say nothing.
TEST(AfCommandsHost, BatchesAndCommandsWithoutAction) {
    Session s(2);
    af_ProcessItem inner_items[1] = {{AF_TARGET_ASSIST_MOVE, 0, nullptr, 0, 0}};
    af_ProcessParam inner = {1, 0, inner_items};
    af_ProcessItem items[3] = {{AF_TARGET_ASSIST_MOVE, 0, nullptr, 0, 0},
                               {AF_PROCESS_BATCH, 0, &inner, sizeof inner, 0},
                               {AF_TARGET_ASSIST_MOVE, 0, nullptr, 0, 0}};
    af_ProcessParam batch = {3, 0, items};
    s.lib.process(s.device, AF_PROCESS_BATCH, &batch, sizeof batch);
    EXPECT_EQ(lines(), (std::vector<std::string>{"AF_TARGET_ASSIST_MOVE is not support.",
                                                 "[AF_PROCESS_BATCH] fail! item 1 is a batch. skip. dev 2\n",
                                                 "AF_TARGET_ASSIST_MOVE is not support."}));

    // A batch naming itself: refused once, no recursion.
    af_ProcessItem self[1] = {};
    af_ProcessParam looped = {1, 0, self};
    self[0] = {AF_PROCESS_BATCH, 0, &looped, sizeof looped, 0};
    cam3a_test::LoggerCapture::clear();
    s.lib.process(s.device, AF_PROCESS_BATCH, &looped, sizeof looped);
    EXPECT_EQ(lines(), (std::vector<std::string>{"[AF_PROCESS_BATCH] fail! item 0 is a batch. skip. dev 2\n"}));

    for (const uint32_t command : {21u, 25u, 26u, 47u, 60u}) {
        HostBuffer raw(64, 0x5C), item(64, 0x6D);
        af_ProcessItem list_items[1] = {{0, 0, item.data(), 64, 0}};
        af_ProcessParam param = {1, 0, list_items};
        cam3a_test::LoggerCapture::clear();
        s.lib.process(s.device, command, reinterpret_cast<af_ProcessParam*>(raw.data()), 64);
        s.lib.process(s.device, command, &param, sizeof param);
        EXPECT_TRUE(lines().empty()) << command;
        EXPECT_TRUE(raw.tail_is(0, 0x5C) && raw.guard_intact()) << command;
        EXPECT_TRUE(item.tail_is(0, 0x6D) && item.guard_intact()) << command;
    }
}

// AF_GET_STATUS reads and writes at most its 12 bytes and never beyond the host's size: the log
// flag (a logger is installed), no database set, and the hybrid flag once both hybrid records
// begin with a non-zero word.
TEST(AfCommandsHost, StatusWithinTheHostsSize) {
    Session s(5);
    struct Case { int32_t size; bool records; std::vector<int32_t> want; } cases[] = {
        {12, false, {1, 0, 0}}, {8, false, {1, 0, -1}}, {4, false, {1, -1, -1}}, {0, false, {-1, -1, -1}},
        {-3, false, {-1, -1, -1}}, {12, true, {1, 0, 1}}, {16, true, {1, 0, 1, -1}},
    };
    for (const auto& c : cases) {
        if (c.records) {
            uint8_t record[200];
            memset(record, 0x01, sizeof record);
            s.lib.process(s.device, AF_SET_HYBRID_DATA1, reinterpret_cast<af_ProcessParam*>(record), sizeof record);
            s.lib.process(s.device, AF_SET_HYBRID_DATA2, reinterpret_cast<af_ProcessParam*>(record), 4);
        }
        HostBuffer status(16, 0xFF);
        s.lib.process(s.device, AF_GET_STATUS, reinterpret_cast<af_ProcessParam*>(status.data()), c.size);
        s.lib.process(s.device, AF_GET_STATUS, nullptr, c.size);  // no record: nothing to read or write
        std::vector<int32_t> got(c.want.size());
        memcpy(got.data(), status.data(), got.size() * 4);
        EXPECT_EQ(got, c.want) << c.size;
        EXPECT_TRUE(status.guard_intact()) << c.size;
    }
}

// AF_ALLOC_WIN_STAT_BUFFER makes the library's window-statistics buffer once, of at least 1,888
// bytes, and names it in the host's item 1; fewer than two items do nothing.
TEST(AfCommandsHost, WindowStatisticsBufferIsMadeOnce) {
    struct Case { int32_t requested; int32_t want_size; } cases[] = {{100, 1888}, {4000, 4000}, {1888, 1888}, {-5, 1888}};
    for (const auto& c : cases) {
        Session s(6);
        af_ProcessItem one[1] = {{0, 0, nullptr, c.requested, 0}};
        af_ProcessParam short_list = {1, 0, one};
        s.lib.process(s.device, AF_ALLOC_WIN_STAT_BUFFER, &short_list, sizeof short_list);
        af_ProcessItem items[2] = {{0, 0, nullptr, c.requested, 0}, {7, 7, nullptr, 0, 7}};
        af_ProcessParam param = {2, 0, items};
        s.lib.process(s.device, AF_ALLOC_WIN_STAT_BUFFER, &param, sizeof param);
        ASSERT_NE(items[1].addr, nullptr) << c.requested;
        EXPECT_EQ(items[1].id, 0u);
        EXPECT_EQ(items[1].size, c.want_size) << c.requested;
        memset(items[1].addr, 0x3C, static_cast<size_t>(items[1].size));  // the whole buffer is the host's to fill
        void* first = items[1].addr;
        af_ProcessItem again[2] = {{0, 0, nullptr, 9000, 0}, {}};
        af_ProcessParam param2 = {2, 0, again};
        s.lib.process(s.device, AF_ALLOC_WIN_STAT_BUFFER, &param2, sizeof param2);
        EXPECT_EQ(again[1].addr, first);
        EXPECT_EQ(again[1].size, c.want_size);
    }
}

// "vendor.debug.af.laser_input" writes into the item that serves: the host's own buffer when its
// size is the defined size, else the library's copy (the host's buffer stays as it was). The init
// commands take any value above 0, the set-up commands only 1.
TEST(AfCommandsHost, LaserInputWritesTheServingItem) {
    struct Case {
        const char* laser;
        uint32_t command;
        int32_t item;         // the item written
        int32_t size;         // its host size
        size_t offset;        // the word written
        int32_t want;         // the word's value after the call (from 0x10 set-up bits)
    } cases[] = {
        {"1", AF_INIT, 0, 8728, kV1LaserEnable, 1},
        {"2", AF_INIT, 0, 8728, kV1LaserEnable, 1},
        {"1", AF_INIT, 0, 8000, kV1LaserEnable, 0x10},
        {"0", AF_INIT, 0, 8728, kV1LaserEnable, 0x10},
        {"1", AF_SETUP_AFO, 0, 3776, offsetof(af_V1FrameInput, setup_flags), 0x14},
        {"2", AF_SETUP_AFO, 0, 3776, offsetof(af_V1FrameInput, setup_flags), 0x10},
        {"1", AF_INIT_V2, 2, 6408, kLaserEnable, 1},
        {"3", AF_INIT_V2, 2, 6408, kLaserEnable, 1},
        {"1", AF_INIT_V2, 2, 6000, kLaserEnable, 0x10},
        {"1", AF_SETUP_AFO_V2, 0, 440, offsetof(af_AfoSetupInfo, setup_mode), 0x14},
        {"2", AF_SETUP_AFO_V2, 0, 440, offsetof(af_AfoSetupInfo, setup_mode), 0x10},
        {"1", AF_SETUP_AFO_V2, 0, 439, offsetof(af_AfoSetupInfo, setup_mode), 0x10},
    };
    for (const auto& c : cases) {
        props()["vendor.debug.af.laser_input"] = c.laser;
        Session s(7);
        const af_CommandSpec& spec = af_CommandTable[c.command];
        std::vector<HostBuffer> buffers;
        std::vector<af_ProcessItem> items;
        for (int32_t i = 0; i < spec.item_count; ++i) {
            const int32_t size = i == c.item ? c.size : (spec.items[i].size > 0 ? spec.items[i].size : 64);
            buffers.emplace_back(size, 0);
        }
        for (int32_t i = 0; i < spec.item_count; ++i) items.push_back({0, 0, buffers[static_cast<size_t>(i)].data(), buffers[static_cast<size_t>(i)].size, 0});
        uint8_t* word = buffers[static_cast<size_t>(c.item)].bytes.data() + c.offset;
        const int32_t start = 0x10;
        memcpy(word, &start, 4);
        s.run(c.command, items);
        int32_t got;
        memcpy(&got, word, 4);
        EXPECT_EQ(got, c.want) << spec.name << " " << c.laser << " " << c.size;
        for (const auto& b : buffers) EXPECT_TRUE(b.guard_intact()) << spec.name;
    }
}

// AF_HANDLE_V2 with four items or more writes the AI map's size into the input item that serves
// (word 300): the host's when it is the defined size.
TEST(AfCommandsHost, HandleInputTakesTheMapSize) {
    struct Case { int32_t count; int32_t input_size; int32_t want; } cases[] = {
        {4, 408, 777}, {6, 408, 777}, {3, 408, -1}, {4, 400, -1},
    };
    Session s(8);
    for (const auto& c : cases) {
        HostBuffer input(c.input_size, 0xFF), output(216, 0), hw(348, 0), map(16, 0);
        std::vector<af_ProcessItem> items = {{0, 0, input.data(), c.input_size, 0},
                                             {0, 0, output.data(), 216, 0},
                                             {0, 0, hw.data(), 348, 0},
                                             {0, 0, map.data(), 777, 0},
                                             {0, 0, nullptr, 0, 0},
                                             {0, 0, nullptr, 0, 0}};
        items.resize(static_cast<size_t>(c.count));
        s.run(AF_HANDLE_V2, items);
        int32_t got;
        memcpy(&got, input.bytes.data() + offsetof(af_HandleInput, ai_map_size), 4);
        EXPECT_EQ(got, c.want) << c.count << " " << c.input_size;
        EXPECT_TRUE(input.guard_intact());
    }
}

// The binding lines are printed while the last frame number is 9 or less: a set-up item of frame
// 10 silences them.
TEST(AfCommandsHost, BindingLinesStopAfterFrameNine) {
    Session s(9);
    for (const int32_t frame : {9, 10}) {
        HostBuffer setup(440, 0);
        memcpy(setup.data(), &frame, 4);
        std::vector<af_ProcessItem> items = {{0, 0, setup.data(), 440, 0}};
        s.run(AF_SETUP_AFO_V2, items);
    }
    cam3a_test::LoggerCapture::clear();
    HostBuffer setup(440, 0);
    std::vector<af_ProcessItem> items = {{0, 0, setup.data(), 440, 0}};
    s.run(AF_SETUP_AFO_V2, items);
    EXPECT_TRUE(lines_containing("[afc_process]").empty());
}

// The information commands write within the host's size: AF_GET_AF_INFO at most its 40 bytes
// (zeros before any frame), AF_GET_DGB_INFO into its items; an empty debug request only warns.
TEST(AfCommandsHost, InfoCommandsStayWithinTheHostsSize) {
    Session s(10);
    struct Case { int32_t size; int32_t written; } cases[] = {{40, 40}, {16, 16}, {64, 40}, {0, 0}, {-1, 0}};
    for (const auto& c : cases) {
        HostBuffer info(c.size, 0xEE);
        s.lib.process(s.device, AF_GET_AF_INFO, reinterpret_cast<af_ProcessParam*>(info.data()), c.size);
        EXPECT_EQ(std::vector<uint8_t>(info.bytes.begin(), info.bytes.begin() + c.written), std::vector<uint8_t>(static_cast<size_t>(c.written), 0))
            << c.size;
        EXPECT_TRUE(info.tail_is(c.written, 0xEE) && info.guard_intact()) << c.size;
    }
    s.lib.process(s.device, AF_GET_AF_INFO, nullptr, 40);

    std::vector<af_ProcessItem> none;
    cam3a_test::LoggerCapture::clear();
    s.run(AF_GET_DGB_INFO, none);
    EXPECT_EQ(lines(), std::vector<std::string>{"AF_Warning. cmd AFC_GET_DGB_INFO no input.\n"});
    for (const int32_t size : {16, 4, 0x4000}) {
        HostBuffer out(size, 0xEE), second(64, 0xEE);
        std::vector<af_ProcessItem> items = {{0, 0, out.data(), size, 0}, {0, 0, second.data(), 64, 0}};
        s.run(AF_GET_DGB_INFO, items);
        EXPECT_TRUE(out.guard_intact() && second.guard_intact()) << size;
    }
}

namespace {

struct Entry {
    uint32_t tag;
    uint32_t value;
    bool operator==(const Entry& o) const { return tag == o.tag && value == o.value; }
};

constexpr uint32_t kTag = 0x2000000;
constexpr uint32_t kFollow = 0x800000;
constexpr uint32_t kPackedId = 274;
// A fresh device's block packs to its frame record alone: the header (item 13, 72 bytes) and
// the record's 72 bytes.
constexpr int32_t kFreshStream = 76;
// In a case table: the request has no second item.
constexpr int32_t kNoSecond = -2;

// The entries a host buffer received, for its first `count` slots.
std::vector<Entry> entries(const HostBuffer& b, int32_t count) {
    std::vector<Entry> out(static_cast<size_t>(count));
    memcpy(out.data(), b.bytes.data(), sizeof(Entry) * out.size());
    return out;
}

// AF_GET_DGB_INFO with `out` and, when given, a second buffer.
void get_debug(Session& s, HostBuffer& out, HostBuffer* second) {
    std::vector<af_ProcessItem> items = {{0, 0, out.data(), out.size, 0}};
    if (second) items.push_back({0, 0, second->data(), second->size, 0});
    s.run(AF_GET_DGB_INFO, items);
}

// The packed-block words of a list: the values under id 274 in order, with their tags.
std::vector<Entry> packed_words(const std::vector<Entry>& list) {
    std::vector<Entry> out;
    for (const Entry& e : list) {
        if ((e.tag & ~kFollow) == (kTag | kPackedId)) out.push_back(e);
    }
    return out;
}

}  // namespace

// A buffer smaller than the list gets the first size / 8 entries, and a second call the same
// ones: what the request adds never stays. Sizes that hold no whole slot (0, 4, negative) get
// nothing; a slot's worth gets one entry and the bytes after it stay the host's.
TEST(AfCommandsHost, DebugInfoFillsWholeSlotsOnly) {
    Session s(11);
    HostBuffer whole(0x4000, 0xEE);
    get_debug(s, whole, nullptr);
    const std::vector<Entry> list = entries(whole, 2048);
    EXPECT_EQ(list[0].tag, kTag | 7);
    for (int call = 0; call < 2; ++call) {
        HostBuffer small(64, 0xEE);
        get_debug(s, small, nullptr);
        EXPECT_TRUE(small.guard_intact()) << call;
        const std::vector<Entry> got = entries(small, 8);
        EXPECT_EQ(got, std::vector<Entry>(list.begin(), list.begin() + 8)) << call;
    }

    struct Case { int32_t declared; int32_t written; } cases[] = {{0, 0}, {-8, 0}, {4, 0}, {-1, 0}, {12, 8}, {16, 16}};
    for (const auto& c : cases) {
        HostBuffer out(64, 0xEE);
        out.size = c.declared;
        get_debug(s, out, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin(), out.bytes.begin() + c.written),
                  std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + c.written))
            << c.declared;
        out.size = 64;
        EXPECT_TRUE(out.tail_is(c.written, 0xEE) && out.guard_intact()) << c.declared;
    }
}

// The packed block goes into a second buffer when the host gives one that holds it (room for an
// 8-byte header besides the data), and then not into the list; without a second buffer (or with
// one whose size is negative, read as absent) it travels in the list as id-274 words, the same
// bytes four to a word, low byte first, the first of every sixteen with the plain tag.
TEST(AfCommandsHost, DebugInfoPacksIntoTheSecondBufferOrTheList) {
    Session s(12);
    HostBuffer stream(128, 0xEE);
    HostBuffer out(0x4000, 0xEE);
    get_debug(s, out, &stream);
    EXPECT_TRUE(packed_words(entries(out, 2048)).empty());
    const uint8_t header[4] = {13, 0, 72, 0};
    EXPECT_EQ(memcmp(stream.bytes.data(), header, 4), 0);
    EXPECT_TRUE(stream.tail_is(kFreshStream, 0xEE) && stream.guard_intact());

    struct Case { int32_t second; int32_t written; bool in_list; } cases[] = {
        {80, kFreshStream, false}, {79, 0, false}, {kFreshStream, 0, false}, {0, 0, false}, {-8, 0, true}, {kNoSecond, 0, true},
    };
    for (const auto& c : cases) {
        HostBuffer list_out(0x4000, 0xEE);
        HostBuffer second(c.second > 0 ? c.second : 64, 0xEE);
        second.size = c.second;
        get_debug(s, list_out, c.second == kNoSecond ? nullptr : &second);
        second.size = static_cast<int32_t>(second.bytes.size() - kGuard);
        EXPECT_EQ(memcmp(second.bytes.data(), stream.bytes.data(), static_cast<size_t>(c.written)), 0) << c.second;
        EXPECT_TRUE(second.tail_is(c.written, 0xEE) && second.guard_intact()) << c.second;

        const std::vector<Entry> words = packed_words(entries(list_out, 2048));
        if (!c.in_list) {
            EXPECT_TRUE(words.empty()) << c.second;
            continue;
        }
        ASSERT_EQ(words.size(), static_cast<size_t>((kFreshStream + 3) / 4)) << c.second;
        for (size_t w = 0; w < words.size(); ++w) {
            uint32_t want = 0;
            memcpy(&want, stream.bytes.data() + 4 * w, 4);
            EXPECT_EQ(words[w].value, want) << w;
            EXPECT_EQ(words[w].tag, kTag | kPackedId | (w % 16 == 0 ? 0 : kFollow)) << w;
        }
    }
}

// The debug laser input ("vendor.debug.af.laser_input" 1) before the frame runs: AF_HANDLE_V2
// moves the reference of the frame's first phase-detection list (half its count) into the
// host's input, frame 7 giving 300 - 7 and 50 - 7; AF_HANDLE does the same from the
// first-generation input's own windows; a claimed count of 200 reads within the list.
TEST(AfCommandsHost, DebugLaserInput) {
    struct Case { const char* laser; int32_t count, index, want_dist, want_conf; } cases[] = {
        {"1", 10, 5, 293, 43}, {"1", 200, 18, 293, 43}, {"0", 10, 5, -1, -1},
    };
    for (const auto& c : cases) {
        props()["vendor.debug.af.laser_input"] = c.laser;
        Session s(6);
        af_WinStatBuf list{};
        list.count = c.count;
        list.target_dac[c.index] = 300;
        list.confidence[c.index] = 50;
        af_AfoSetupInfo setup{};
        setup.frame_number = 7;
        std::vector<af_ProcessItem> setup_items = {{0, 0, &setup, sizeof setup, 0}, {0, 0, nullptr, 0, 0},
                                                   {0, 0, &list, sizeof list, 0}};
        s.run(AF_SETUP_AFO_V2, setup_items);
        // The host's list need not outlive the set-up: the library reads its own copy.
        list = af_WinStatBuf{};
        af_HandleInput in{};
        in.frame_number = 7;
        in.lens_max = 1023;
        in.laser_dist = in.laser_conf = -1;
        af_HandleOutput out{};
        af_HwConfig hw{};
        std::vector<af_ProcessItem> items = {{0, 0, &in, sizeof in, 0}, {0, 0, &out, sizeof out, 0}, {0, 0, &hw, sizeof hw, 0}};
        s.run(AF_HANDLE_V2, items);
        EXPECT_EQ(in.laser_dist, c.want_dist) << c.laser << " " << c.count;
        EXPECT_EQ(in.laser_conf, c.want_conf) << c.laser << " " << c.count;

        af_V1FrameInput v1{};
        v1.frame_number = 7;
        v1.lens_max = 1023;
        v1.pd_win_count = c.count;
        v1.pd_windows[c.index].ref_dist = 300;
        v1.pd_windows[c.index].ref_conf = 50;
        v1.laser_dist = v1.laser_conf = -1;
        std::vector<af_ProcessItem> v1_items = {{0, 0, &v1, sizeof v1, 0}};
        s.run(AF_HANDLE, v1_items);
        EXPECT_EQ(v1.laser_dist, c.want_dist) << "V1 " << c.laser << " " << c.count;
        EXPECT_EQ(v1.laser_conf, c.want_conf) << "V1 " << c.laser << " " << c.count;
    }
}
