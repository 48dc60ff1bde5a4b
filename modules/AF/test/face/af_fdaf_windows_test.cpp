// The face AF windows and their outputs: which windows a window mode builds, the fallback to the
// face rectangle, window 0's limitation and up-shift, the 32-pixel floor of the clamps, the PD
// entries appended to a list and the stable pick of a PD slot's history.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "af_fdaf_test_util.h"
#include "af_test_host.h"

using cam3a_test::LoggerCapture;
using fdaf_test::Fdaf;
using fdaf_test::face;

namespace {

std::vector<int32_t> valid_windows(const Fdaf& f) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < kFdafWindows; ++i) {
        if (f.win(i).valid) out.push_back(i);
    }
    return out;
}

std::vector<int32_t> rect(const af_FDAF_Rect5& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

// devMode 1 (winMode 417): windows 0, 5, 7 and 8; AF slot 1 takes window 7, slots 2..4 are not
// valid. devMode 0 (511): windows 0..8, each AF slot its own window.
TEST(AfFdafWindows, WindowModes) {
    struct Case {
        int32_t dev_mode;
        std::vector<int32_t> windows;
        int32_t selects[5];  // -1: slot not valid
    } cases[] = {
        {1, {0, 5, 7, 8}, {0, 7, -1, -1, -1}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4}},
        {2, {0, 5, 7, 8, 9, 10, 12}, {0, 7, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.words[62] = c.dev_mode;
        f.param();
        af_PdBlockAnswer answer{};
        // The PD windows come with the PD request: the next frame's AF slots take them.
        f.frame(face(1800, 1200, 400, 400));
        f.pd(&answer);
        f.frame(face(1800, 1200, 400, 400));
        EXPECT_EQ(valid_windows(f), c.windows) << c.dev_mode;
        for (int32_t s = 0; s < kFdafAfSlots; ++s) {
            const af_FDAF_AfSlot& slot = f->af_slots[s];
            EXPECT_EQ(slot.valid ? slot.select : -1, c.selects[s]) << c.dev_mode << " slot " << s;
        }
        EXPECT_EQ(rect(f->af_slots[1].rect), rect(f.win(c.selects[1]).rect)) << c.dev_mode;
    }
}

// hwWinFlags without bit 1: windows 0..4 are not built and every AF slot falls back to window 5;
// the PD windows, with no window 0 to bound them, keep to the image.
TEST(AfFdafWindows, WithoutAfWindowFlagEverySlotTakesTheFace) {
    Fdaf f;
    f.words[6] = 450301;
    f.param();
    f.frame(face(1800, 1200, 400, 400));
    EXPECT_EQ(valid_windows(f), (std::vector<int32_t>{5, 6}));
    for (int32_t s = 0; s < kFdafAfSlots; ++s) {
        EXPECT_EQ(f->af_slots[s].valid, 1) << s;
        EXPECT_EQ(f->af_slots[s].select, 5) << s;
        EXPECT_EQ(rect(f->af_slots[s].rect), (std::vector<int32_t>{1800, 1200, 400, 400})) << s;
    }
    af_PdBlockAnswer answer{};
    f.pd(&answer);
    EXPECT_EQ(rect(f.win(7).rect), (std::vector<int32_t>{1850, 1200, 300, 880}));
}

// Window 0 of a face 1,200 wide (300 percent: 3,600, 1.2 times the 3,000 allowed): the width percent
// becomes 250 and the window is built a second and last time; the height (500 percent, up-shift
// 400 per mille) stays within its limit.
TEST(AfFdafWindows, WidthLimitationRebuildsOnce) {
    af_test::install(1);
    Fdaf f;
    f.words[40] = 100;
    f.param();
    LoggerCapture::clear();
    f.frame(face(1400, 600, 1200, 500));
    int limited = 0;
    for (const std::string& line : LoggerCapture::lines()) {
        if (line.find("limitation") != std::string::npos) {
            EXPECT_EQ(line, "width limitation(250) ");
            ++limited;
        }
    }
    EXPECT_EQ(limited, 1);
    EXPECT_EQ(rect(f.win(0).rect), (std::vector<int32_t>{500, 400, 3000, 2500}));
}

// The up-shift of window 0 (400 per mille of the face) at -90 moves the window towards smaller x,
// at 90 towards larger x; upright it moves up.
TEST(AfFdafWindows, UpShiftFollowsTheDirection) {
    struct Case { int32_t rip; std::vector<int32_t> want; } cases[] = {
        {-90, {1640, 900, 2000, 1200}},
        {90, {360, 900, 2000, 1200}},
        {0, {1400, 1140, 1200, 1829}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.param();
        f.frame(face(1800, 1300, 400, 400, 80, 0, c.rip));
        EXPECT_EQ(rect(f.win(0).rect), c.want) << c.rip;
    }
}

// Every window the bound clamp leaves is at least 32 pixels a side, whatever the face's size,
// place, turn and rotation; window 0, which the margins bound, keeps at least one pixel, also in a
// frame too small for its margins.
TEST(AfFdafWindows, ClampedWindowsKeep32Pixels) {
    const int32_t sizes[][2] = {{32, 32}, {40, 300}, {600, 80}, {2500, 2500}};
    const int32_t places[][2] = {{0, 0}, {10, 2900}, {3960, 2960}, {1900, 1400}};
    const int32_t rops[] = {-60, 0, 60};
    const int32_t rips[] = {0, 90, -90, 180};
    for (const int32_t frame_w : {4000, 48}) {
        for (const auto& s : sizes) {
            for (const auto& p : places) {
                for (const int32_t rop : rops) {
                    for (const int32_t rip : rips) {
                        Fdaf f;
                        f.tg_w = frame_w;
                        f.tg_h = frame_w * 3 / 4;
                        f.words[51] = 112;
                        f.words[63] = 1;
                        f.param(1);
                        af_PdBlockAnswer answer{};
                        f.frame(face(p[0], p[1], s[0], s[1], 80, rop, rip));
                        f.pd(&answer);
                        for (int32_t i = 1; i < kFdafWindows; ++i) {
                            if (!f.win(i).valid) continue;
                            // A side face's window 2 is window 0 itself, which the margins bound.
                            if (i == 2 && rect(f.win(2).rect) == rect(f.win(0).rect)) continue;
                            EXPECT_GE(f.win(i).rect.w, 32) << i << " " << s[0] << " " << p[0] << " " << rip;
                            EXPECT_GE(f.win(i).rect.h, 32) << i << " " << s[0] << " " << p[0] << " " << rip;
                        }
                        EXPECT_GE(f.win(0).rect.w, 1);
                        EXPECT_GE(f.win(0).rect.h, 1);
                    }
                }
            }
        }
    }
}

// PD entries: capacity 4 and four valid slots write entries 0..3 and the count ends at 3; a further
// entry overwrites the last one. A count beyond the list is taken as its last index; a capacity
// below 1 writes nothing.
TEST(AfFdafOutputs, PdEntriesAppend) {
    af_PdWindow entries[4] = {};
    int32_t words[4] = {7, 7, 7, 7}, ids[4] = {}, count = 0;
    const af_FDAF_Rect5 r = {1, 2, 3, 4, 5};
    for (int32_t type : {3, 9, 10, 12}) FDAF_AppendPdEntry(4, entries, &count, words, ids, type, r);
    EXPECT_EQ(count, 3);
    const int32_t types[4] = {entries[0].type, entries[1].type, entries[2].type, entries[3].type};
    EXPECT_EQ(std::vector<int32_t>(types, types + 4), (std::vector<int32_t>{3, 9, 10, 12}));
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 4), (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(std::vector<int32_t>(words, words + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(entries[2].word, 5);
    EXPECT_EQ(FDAF_AppendPdEntry(4, entries, &count, words, ids, 77, r), 3);
    EXPECT_EQ(entries[3].type, 77);
    EXPECT_EQ(count, 3);

    count = 9;
    EXPECT_EQ(FDAF_AppendPdEntry(4, entries, &count, words, ids, 5, r), 3);
    count = -4;
    EXPECT_EQ(FDAF_AppendPdEntry(4, entries, &count, words, ids, 6, r), 0);
    EXPECT_EQ(entries[0].type, 6);
    count = 0;
    EXPECT_EQ(FDAF_AppendPdEntry(0, entries, &count, words, ids, 8, r), -1);
    EXPECT_EQ(count, 0);
}

// The PD output slots of one request: types 3, 9, 10, 12 in slot order when words 51 enables
// them, with their windows; a disabled slot is left out.
TEST(AfFdafOutputs, PdSlotsFollowTheirEnables) {
    struct Case { int32_t word51; std::vector<int32_t> types; } cases[] = {
        {112, {3, 9, 10, 12}}, {0, {3}}, {10, {3, 9}}, {2, {3, 10}}, {100, {3, 12}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.words[51] = c.word51;
        f.param();
        f.frame(face(1800, 1200, 400, 400));
        af_PdBlockAnswer answer{};
        answer.count = 2;
        f.pd(&answer);
        std::vector<int32_t> types;
        for (uint32_t i = 2; i < answer.count + 1 && i < 6; ++i) types.push_back(answer.windows[i].type);
        ASSERT_EQ(answer.count, 2 + c.types.size()) << c.word51;
        types.resize(c.types.size());
        EXPECT_EQ(types, c.types) << c.word51;
        EXPECT_EQ(answer.serials[2], 102) << c.word51;
        // Slot 0 (type 3) of a small confident face takes PD window 7.
        EXPECT_EQ(answer.windows[2].x, f.win(7).rect.x) << c.word51;
        EXPECT_EQ(answer.windows[2].width, f.win(7).rect.w) << c.word51;
    }
}

// The stable pick: the newest entry unless it matched two or fewer and the history has more than
// one; then the previous one when it matched more than two, else (three or more entries) the one
// before it when that matched three or more, else the newest.
TEST(AfFdafOutputs, StablePick) {
    struct Case { std::vector<int32_t> matches; int32_t want; } cases[] = {
        {{0, 1, 3}, 2},     // newest matched three
        {{0}, 0},           // one entry
        {{0, 3, 2}, 1},     // previous matched three
        {{3, 2, 2}, 0},     // the one before matched three
        {{2, 2, 2}, 2},     // none: the newest
        {{3, 2}, 0},        // two entries, previous three
        {{2, 2}, 1},        // two entries, previous two: newest
    };
    for (const Case& c : cases) {
        af_FDAF_RectHistory h{};
        for (size_t i = 0; i < c.matches.size(); ++i) {
            h.rects[i] = {static_cast<int32_t>(i), 0, 40, 40, 0};
            h.match[i] = c.matches[i];
        }
        h.count = static_cast<int32_t>(c.matches.size());
        h.newest = h.count - 1;
        EXPECT_EQ(FDAF_PickStableRect(&h).x, c.want) << c.matches.size() << " " << c.matches.back();
    }
}

// A face held still for four frames is stable; moved by 10 pixels it stays stable and its PD slot,
// whose newest window overlaps the earlier ones, takes the newest window.
TEST(AfFdafOutputs, StableFaceKeepsThePdWindow) {
    Fdaf f;
    f.param();
    af_PdBlockAnswer answer{};
    for (int32_t k = 0; k < 4; ++k) {
        f.frame(face(1800, 1200, 400, 400));
        answer.count = 0;
        f.pd(&answer);
    }
    const std::vector<int32_t> settled = rect(f->pd_slots[0].rect);
    EXPECT_EQ(f->judge.is_fd_stable, 1);
    f.frame(face(1810, 1200, 400, 400));
    answer.count = 0;
    f.pd(&answer);
    EXPECT_EQ(f->judge.is_fd_stable, 1);
    EXPECT_EQ(rect(f->pd_slots[0].rect)[0], settled[0] + 10);
}
