// The debug block's layout and its byte stream: what the packer writes, what it leaves out when
// the buffer is short, and that the unpacker gives every item back.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "af_debug_pack.h"

namespace af_debug_pack_test {

namespace {

struct Block {
    af_DebugItem items[kAfDebugItemCount];
    uint8_t area[kAfDebugDataSize];
};

std::unique_ptr<Block> laid_out() {
    auto b = std::make_unique<Block>();
    af_debugLayoutInit(b->area, b->items, kAfDebugItemCount);
    return b;
}

// Item i holds `length` bytes (i + k) & 0xff, k from 0, with the given ring start.
void fill(Block& b, int32_t i, int32_t length, int32_t ring_start = 0) {
    for (int32_t k = 0; k < length; ++k) b.items[i].data[k] = static_cast<uint8_t>(i + k);
    b.items[i].length = length;
    b.items[i].ring_start = ring_start;
}

// The bytes the item holds, oldest first.
std::vector<uint8_t> oldest_first(const af_DebugItem& item) {
    std::vector<uint8_t> out;
    for (int32_t k = 0; k < item.length; ++k) out.push_back(item.data[(item.ring_start + k) % item.length]);
    return out;
}

std::vector<uint8_t> pack(const Block& b, int32_t length, uint32_t flags) {
    std::vector<uint8_t> out(static_cast<size_t>(length), 0xee);
    out.resize(static_cast<size_t>(af_debugPack(b.items, kAfDebugItemCount, out.data(), length, flags)));
    return out;
}

}  // namespace

// Items lie back to back in index order over the whole area; any count but 129 leaves the table
// as it was.
TEST(AfDebugPack, LayoutPlacesEveryItem) {
    auto b = laid_out();
    struct Case { int32_t item; int32_t offset; int32_t capacity; } cases[] = {
        {0, 0, 40},       {9, 744, 20},     {13, 892, 72},    {14, 964, 128},   {16, 1220, 64},
        {36, 2500, 32},   {62, 3332, 128},  {98, 5124, 36},   {103, 5376, 64},  {117, 6208, 12},
        {122, 6316, 60},  {125, 6440, 8},   {128, 6512, 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b->items[c.item].data - b->area, c.offset) << c.item;
        EXPECT_EQ(b->items[c.item].capacity, c.capacity) << c.item;
    }
    int32_t next = 0;
    for (const af_DebugItem& item : b->items) {
        EXPECT_EQ(item.data - b->area, next);
        EXPECT_EQ(item.length, 0);
        next += item.capacity;
    }
    EXPECT_EQ(next, kAfDebugDataSize);

    for (int32_t count : {128, 130, 0}) {
        auto other = std::make_unique<Block>();
        af_debugLayoutInit(other->area, other->items, count);
        EXPECT_EQ(other->items[0].data, nullptr) << count;
        EXPECT_EQ(other->items[128].capacity, 0) << count;
    }
    af_debugLayoutInit(nullptr, b->items, kAfDebugItemCount);
    EXPECT_EQ(b->items[13].data - b->area, 892);
}

// The stream's bytes for the edges that matter: the terminator, negated ids, and a buffer one
// byte short of the room the packer asks for (8 header bytes plus the data, though a short
// header is only 4).
TEST(AfDebugPack, WritesRecordsWithinTheRoomItAsksFor) {
    std::vector<uint8_t> frame(72);
    for (int k = 0; k < 72; ++k) frame[k] = static_cast<uint8_t>(13 + k);
    auto cat = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<uint8_t> zeros8(8, 0);
    std::vector<uint8_t> info(20);
    for (int k = 0; k < 20; ++k) info[k] = static_cast<uint8_t>(5 + k);

    struct Case {
        const char* name;
        bool with_info;  // item 5 present besides the frame record
        int32_t buffer;
        uint32_t flags;
        std::vector<uint8_t> want;
    } cases[] = {
        {"empty block, terminator", false, 256, kAfDebugTerminator, cat({{13, 0, 72, 0}, frame, zeros8})},
        {"empty block, plain", false, 256, 0, cat({{13, 0, 72, 0}, frame})},
        {"negated ids", true, 256, kAfDebugNegateIds, cat({{0xfb, 0xff, 20, 0}, info, {0xf3, 0xff, 72, 0}, frame})},
        {"79 bytes", false, 79, 0, {}},
        {"79 bytes, terminator", false, 79, kAfDebugTerminator, zeros8},
        {"80 bytes, terminator left out", false, 80, kAfDebugTerminator, cat({{13, 0, 72, 0}, frame})},
        {"second record cut off", true, 24 + 79, 0, cat({{5, 0, 20, 0}, info})},
        {"room for the terminator after a cut", true, 24 + 8, kAfDebugTerminator, cat({{5, 0, 20, 0}, info, zeros8})},
    };
    for (const auto& c : cases) {
        auto b = laid_out();
        fill(*b, 13, 72);
        if (c.with_info) fill(*b, 5, 20);
        EXPECT_EQ(pack(*b, c.buffer, c.flags), c.want) << c.name;
    }
}

// Histories go out oldest element first; an item's length never reads past its storage;
// anything null or empty packs nothing.
TEST(AfDebugPack, HistoriesOldestFirstAndBadArguments) {
    auto b = laid_out();
    // A 32-element int16 history whose oldest element is element 8.
    for (int16_t e = 0; e < 32; ++e) {
        const int16_t frame = static_cast<int16_t>(e < 8 ? 33 + e : 1 + e);
        memcpy(b->items[16].data + 2 * e, &frame, 2);
    }
    b->items[16].length = 64;
    b->items[16].ring_start = 16;
    fill(*b, 117, 12);
    b->items[117].length = 500;  // more than its 12 bytes of storage
    b->items[13].length = 0;
    const std::vector<uint8_t> out = pack(*b, 512, 0);
    ASSERT_EQ(out.size(), 4u + 64 + 4 + 12);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{16, 0, 64, 0}));
    for (int e = 0; e < 32; ++e) {
        int16_t frame = 0;
        memcpy(&frame, out.data() + 4 + 2 * e, 2);
        EXPECT_EQ(frame, 9 + e) << e;
    }
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 68, out.begin() + 72), (std::vector<uint8_t>{117, 0, 12, 0}));

    uint8_t buffer[64];
    EXPECT_EQ(af_debugPack(nullptr, kAfDebugItemCount, buffer, 64, 0), 0);
    EXPECT_EQ(af_debugPack(b->items, kAfDebugItemCount, nullptr, 64, 0), 0);
    EXPECT_EQ(af_debugPack(b->items, 0, buffer, 64, kAfDebugTerminator), 0);
    EXPECT_EQ(af_debugPack(b->items, kAfDebugItemCount, buffer, 0, kAfDebugTerminator), 0);
    EXPECT_EQ(af_debugPack(b->items, kAfDebugItemCount, buffer, -8, kAfDebugTerminator), 0);
}

// Pack then unpack gives every present item back, oldest element first, and leaves the absent
// ones absent, with either id form and with or without the terminator. The last record is a
// single byte: a stream may end in a record shorter than a long header.
TEST(AfDebugPack, UnpackRestoresEveryPresentItem) {
    for (uint32_t flags : {0u, kAfDebugNegateIds, kAfDebugTerminator, kAfDebugNegateIds | kAfDebugTerminator}) {
        auto b = laid_out();
        for (int32_t i = 0; i < kAfDebugItemCount; i += 3) fill(*b, i, b->items[i].capacity);
        fill(*b, 13, 72);
        fill(*b, 14, 128, 32);  // a full int32 history whose oldest element is element 8
        fill(*b, 20, 10);       // five elements of an int16 history
        fill(*b, 127, 1);
        b->items[126].length = 0;
        std::vector<uint8_t> stream(8192);
        const int32_t bytes = af_debugPack(b->items, kAfDebugItemCount, stream.data(), 8192, flags);

        auto back = laid_out();
        fill(*back, 7, 20);  // stale: absent from nothing, overwritten or cleared by the unpack
        fill(*back, 8, 64);
        EXPECT_EQ(af_debugUnpack(back->items, kAfDebugItemCount, stream.data(), bytes, flags), bytes) << flags;
        for (int32_t i = 0; i < kAfDebugItemCount; ++i) {
            EXPECT_EQ(back->items[i].length, b->items[i].length) << "item " << i << " flags " << flags;
            EXPECT_EQ(back->items[i].ring_start, 0) << i;
            EXPECT_EQ(oldest_first(back->items[i]), oldest_first(b->items[i])) << "item " << i << " flags " << flags;
        }
    }
}

// A malformed stream is read up to its first bad record: everything before stays, nothing after
// is read, and the bytes consumed end at the last whole record. Records for items that do not
// exist are passed over whole; a record longer than its item fills the item and no more.
TEST(AfDebugPack, UnpackStopsAtTheFirstBadRecord) {
    auto header = [](uint32_t id, uint32_t length) {
        return std::vector<uint8_t>{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                    static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    };
    auto record = [&](uint32_t id, uint32_t length) {
        std::vector<uint8_t> r = header(id, length);
        for (uint32_t k = 0; k < length; ++k) r.push_back(static_cast<uint8_t>(0x40 + k));
        return r;
    };
    auto cat = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto cut = [](std::vector<uint8_t> stream, size_t length) {
        stream.resize(length);
        return stream;
    };
    const std::vector<uint8_t> long_header = {10, 0, 0xff, 0xff, 20, 0, 0, 0};
    const std::vector<uint8_t> negative_long = {10, 0, 0xff, 0xff, 0xf0, 0xff, 0xff, 0xff};
    std::vector<uint8_t> long_record = long_header;
    for (int k = 0; k < 20; ++k) long_record.push_back(static_cast<uint8_t>(0x40 + k));

    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t flags;
        int32_t consumed;
        std::vector<std::pair<int32_t, int32_t>> lengths;  // item, length; all others 0
    } cases[] = {
        {"cut inside a record", cut(cat({record(5, 20), record(9, 20), record(13, 72)}), 48 + 40), 0, 48, {{5, 20}, {9, 20}}},
        {"claims more than remain", cat({record(5, 20), header(9, 100), std::vector<uint8_t>(20, 1)}), 0, 24, {{5, 20}}},
        {"length 0 ends it", cat({record(5, 20), header(9, 0), record(10, 4)}), 0, 24, {{5, 20}}},
        {"header cut", cat({record(5, 20), {9, 0}}), 0, 24, {{5, 20}}},
        {"long header cut", cat({record(5, 20), {10, 0, 0xff, 0xff, 20, 0}}), 0, 24, {{5, 20}}},
        {"long header", cat({long_record, record(5, 3)}), 0, 35, {{10, 20}, {5, 3}}},
        {"negative long length", cat({record(5, 20), negative_long, std::vector<uint8_t>(32, 1)}), 0, 24, {{5, 20}}},
        {"unknown ids passed over", cat({record(129, 6), record(0x7000, 2), record(5, 2)}), 0, 22, {{5, 2}}},
        {"longer than the item", cat({record(9, 30), record(5, 1)}), 0, 39, {{9, 20}, {5, 1}}},
        {"terminator taken", cat({record(5, 20), std::vector<uint8_t>(8, 0), record(9, 4)}), kAfDebugTerminator, 32,
         {{5, 20}}},
        {"no terminator without the flag", cat({record(5, 20), std::vector<uint8_t>(8, 0)}), 0, 24, {{5, 20}}},
        {"negated ids", cat({record(0xfffb, 20), record(0xfff7, 2)}), kAfDebugNegateIds, 30, {{5, 20}, {9, 2}}},
    };
    for (const auto& c : cases) {
        auto b = laid_out();
        fill(*b, 13, 72);
        EXPECT_EQ(af_debugUnpack(b->items, kAfDebugItemCount, c.stream.data(), static_cast<int32_t>(c.stream.size()),
                                 c.flags),
                  c.consumed)
            << c.name;
        std::vector<int32_t> want(kAfDebugItemCount, 0);
        for (const auto& l : c.lengths) want[l.first] = l.second;
        for (int32_t i = 0; i < kAfDebugItemCount; ++i) EXPECT_EQ(b->items[i].length, want[i]) << c.name << " item " << i;
        if (want[5] > 0) {
            EXPECT_EQ(b->items[5].data[0], 0x40) << c.name;
        }
    }
    auto b = laid_out();
    const uint8_t stream[8] = {};
    EXPECT_EQ(af_debugUnpack(nullptr, kAfDebugItemCount, stream, 8, 0), 0);
    EXPECT_EQ(af_debugUnpack(b->items, kAfDebugItemCount, nullptr, 8, 0), 0);
    EXPECT_EQ(af_debugUnpack(b->items, kAfDebugItemCount, stream, -1, 0), 0);
}

// Clearing leaves every item absent and its storage in place.
TEST(AfDebugPack, ClearLengthsEmptiesEveryItem) {
    auto b = laid_out();
    fill(*b, 13, 72);
    fill(*b, 14, 128, 8);
    af_debugClearLengths(b->items, kAfDebugItemCount);
    uint8_t buffer[64];
    EXPECT_EQ(af_debugPack(b->items, kAfDebugItemCount, buffer, 64, 0), 0);
    EXPECT_EQ(b->items[14].ring_start, 0);
    EXPECT_EQ(b->items[14].capacity, 128);
    af_debugClearLengths(nullptr, kAfDebugItemCount);
}

}  // namespace af_debug_pack_test
