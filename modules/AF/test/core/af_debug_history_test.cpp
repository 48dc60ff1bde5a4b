// The 32-frame histories of the debug block: which elements a search, the monitor and the
// hybrid steps keep, oldest first, and which groups a frame empties.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "af_debug_history.h"

namespace af_debug_history_test {

namespace {

struct Block {
    af_DebugItem items[kAfDebugItemCount];
    uint8_t area[kAfDebugDataSize];
    af_DebugSearchFrames search;
    af_DebugMonitor monitor;
};

std::unique_ptr<Block> laid_out() {
    auto b = std::make_unique<Block>();
    af_debugLayoutInit(b->area, b->items, kAfDebugItemCount);
    return b;
}

// Frame f's record: every field says f (the int32 fields 1000 f, +69 the negative).
af_DebugFrame frame_of(int32_t f) {
    af_DebugFrame r = {};
    r.fv = 1000 * f;
    r.hybrid_a = static_cast<int16_t>(f);
    r.main_18 = static_cast<int16_t>(f);
    r.state = static_cast<int8_t>(f);
    r.iso = 1000 * f;
    r.pd_target = static_cast<int16_t>(f);
    r.scene8[4] = static_cast<int8_t>(f);
    r.scene8[5] = static_cast<int8_t>(-f);
    return r;
}

// An item's elements of width w, oldest first, as signed values.
std::vector<int32_t> elements(const af_DebugItem& item, int32_t w) {
    std::vector<int32_t> out;
    for (int32_t k = 0; k < item.length; k += w) {
        const uint8_t* p = item.data + (item.ring_start + k) % item.length;
        if (w == 4) {
            int32_t v;
            memcpy(&v, p, 4);
            out.push_back(v);
        } else if (w == 2) {
            int16_t v;
            memcpy(&v, p, 2);
            out.push_back(v);
        } else {
            out.push_back(static_cast<int8_t>(*p));
        }
    }
    return out;
}

std::vector<int32_t> run(int32_t first, int32_t last, int32_t scale = 1) {
    std::vector<int32_t> out;
    for (int32_t f = first; f <= last; ++f) out.push_back(scale * f);
    return out;
}

// The history items the cases look at: (monitor, search, width, scale of the value).
struct Pair { int32_t monitor; int32_t search; int32_t width; int32_t scale; };
const Pair kPairs[] = {{14, 15, 4, 1000}, {16, 17, 2, 1}, {30, 31, 2, 1}, {36, 37, 1, 1},
                       {62, 63, 4, 1000}, {76, 77, 2, 1}, {124, 123, 1, 1}, {127, 126, 1, -1}};

}  // namespace

// A search keeps its last 32 frames: after 40 the items start with frame 9 (the ring start at
// element 8), and the count keeps its place in the ring however long a search runs. The
// monitor items are left alone.
TEST(AfDebugHistory, SearchKeepsTheLast32Frames) {
    struct Case { int32_t frames; int32_t oldest; } cases[] = {{1, 1}, {31, 1}, {32, 1}, {33, 2}, {40, 9}, {100, 69}};
    for (const auto& c : cases) {
        auto b = laid_out();
        for (int32_t f = 1; f <= c.frames; ++f) {
            const af_DebugFrame r = frame_of(f);
            af_debugRecordSearchFrame(b->items, &r, &b->search);
        }
        for (const Pair& p : kPairs) {
            EXPECT_EQ(elements(b->items[p.search], p.width), run(c.oldest, c.frames, p.scale))
                << c.frames << " frames, item " << p.search;
            EXPECT_EQ(b->items[p.monitor].length, 0) << p.monitor;
        }
    }

    // The packed stream of 40 frames: item 15's record holds frames 9 .. 40 in order.
    auto b = laid_out();
    for (int32_t f = 1; f <= 40; ++f) {
        const af_DebugFrame r = frame_of(f);
        af_debugRecordSearchFrame(b->items, &r, &b->search);
    }
    EXPECT_EQ(b->items[15].ring_start, 8 * 4);
    std::vector<uint8_t> stream(8192);
    stream.resize(static_cast<size_t>(af_debugPack(b->items, 16, stream.data(), 8192, 0)));
    ASSERT_EQ(stream.size(), 4u + 128);
    EXPECT_EQ(stream[0], 15);
    for (int32_t e = 0; e < 32; ++e) {
        int32_t v;
        memcpy(&v, stream.data() + 4 + 4 * e, 4);
        EXPECT_EQ(v, 1000 * (9 + e)) << e;
    }
}

// The monitor ring wraps on its own count; a snapshot shows what it holds, oldest first, and
// leaves the search items alone.
TEST(AfDebugHistory, MonitorSnapshotShowsTheRing) {
    struct Case { int32_t frames; int32_t oldest; } cases[] = {{0, 1}, {5, 1}, {32, 1}, {33, 2}, {64, 33}, {70, 39}};
    for (const auto& c : cases) {
        auto b = laid_out();
        for (int32_t f = 1; f <= c.frames; ++f) {
            const af_DebugFrame r = frame_of(f);
            af_debugRecordMonitorFrame(&b->monitor, &r);
        }
        af_debugSnapshotMonitor(b->items, &b->monitor);
        for (const Pair& p : kPairs) {
            EXPECT_EQ(elements(b->items[p.monitor], p.width), run(c.oldest, c.frames, p.scale))
                << c.frames << " frames, item " << p.monitor;
            EXPECT_EQ(b->items[p.search].length, 0) << p.search;
        }
    }
}

// Each group empties both histories of its fields and nothing else.
TEST(AfDebugHistory, FrameEmptiesTheGroupsWithoutSource) {
    auto range = [](int32_t a, int32_t b) { std::vector<int32_t> v; for (int32_t i = a; i <= b; ++i) v.push_back(i); return v; };
    std::vector<int32_t> host = range(16, 19);
    for (int32_t i : {30, 31}) host.push_back(i);
    for (int32_t i : range(38, 45)) host.push_back(i);
    for (int32_t i : range(48, 51)) host.push_back(i);
    struct Case { af_DebugHistoryGroup group; std::vector<int32_t> emptied; } cases[] = {
        {kAfDebugHistPd, range(76, 81)}, {kAfDebugHistHost, host}, {kAfDebugHistScene, range(82, 97)},
    };
    for (const auto& c : cases) {
        auto b = laid_out();
        for (int32_t f = 1; f <= 3; ++f) {
            const af_DebugFrame r = frame_of(f);
            af_debugRecordSearchFrame(b->items, &r, &b->search);
            af_debugRecordMonitorFrame(&b->monitor, &r);
        }
        af_debugSnapshotMonitor(b->items, &b->monitor);
        af_debugEmptyHistories(b->items, c.group);
        std::vector<int32_t> empty;
        for (int32_t i = 14; i < kAfDebugItemCount; ++i) {
            if (b->items[i].length == 0) empty.push_back(i);
        }
        // Items 98 .. 122 and 125 are no histories and were never filled.
        std::vector<int32_t> want = c.emptied;
        for (int32_t i : range(98, 122)) want.push_back(i);
        want.push_back(125);
        want.push_back(128);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(empty, want) << c.group;
    }
}

// Step s goes to element (s - 1) mod 32; exactly 32 steps fill the history in order, 40 keep the
// last 32, and a step below 2 is step 1.
TEST(AfDebugHistory, StepHistoryKeepsTheLast32Steps) {
    struct Case { std::vector<int32_t> steps; std::vector<int32_t> kept; int32_t ring_start; } cases[] = {
        {run(1, 32), run(1, 32), 0},
        {run(1, 40), run(9, 40), 8},
        {{0}, {0}, 1},
        {{5, -3}, {-3}, 1},  // -3 counts as step 1; step 5 stays where 2 .. 4 were never written
        {{1, 2, 3}, {1, 2, 3}, 3},
    };
    for (const auto& c : cases) {
        auto b = laid_out();
        for (int32_t s : c.steps) {
            const af_DebugStep v = {static_cast<int16_t>(3 * s), static_cast<int16_t>(5 * s), static_cast<int8_t>(s),
                                    static_cast<int8_t>(-s)};
            af_debugRecordStep(b->items, s, &v);
        }
        std::vector<int32_t> three, five, one, minus;
        for (int32_t s : c.kept) {
            three.push_back(3 * s);
            five.push_back(5 * s);
            one.push_back(s);
            minus.push_back(-s);
        }
        EXPECT_EQ(elements(b->items[103], 2), three) << c.steps.size();
        EXPECT_EQ(elements(b->items[108], 2), five) << c.steps.size();
        EXPECT_EQ(elements(b->items[109], 1), one) << c.steps.size();
        EXPECT_EQ(elements(b->items[110], 1), minus) << c.steps.size();
        EXPECT_EQ(b->items[109].ring_start, c.ring_start) << c.steps.size();
        EXPECT_EQ(b->items[103].ring_start, 2 * c.ring_start) << c.steps.size();
    }
}

}  // namespace af_debug_history_test
