// Box classification, light classes and light-region weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "toolbox/awb_toolbox.h"

namespace {

// Boxes 0..6 side by side (box i: x in [100 i, 100 i + 100), y in [0, 100)) and box 7 around
// them all (x and y in [-1000, 1000)).
awb_box_set make_boxes() {
    awb_box_set set = {};
    for (int32_t i = 0; i < 7; ++i) set.box[i] = {100 * i + 100, 100 * i, 100, 0};
    set.box[7] = {1000, -1000, 1000, -1000};
    return set;
}

// Lower bounds are inside and upper bounds outside; box 7 only catches what 0..6 do not; 15 is
// outside every box.
TEST(AwbClassify, PointBoxesOnTheirEdges) {
    const awb_box_set boxes = make_boxes();
    struct Case { int32_t x, y, want; } cases[] = {
        {0, 0, 0},      {99, 99, 0},    {100, 0, 1},   {650, 50, 6},   {699, 50, 6},
        {700, 50, 7},   {50, 100, 7},   {50, -1, 7},   {-1000, -1000, 7}, {999, 999, 7},
        {1000, 50, 15}, {50, 1000, 15}, {-1001, 0, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_classify_point_box(c.x, c.y, &boxes), c.want) << c.x << "," << c.y;
    // Equal channels are the origin, on box 0's lower corner.
    EXPECT_EQ(awb_classify_rgb_box(300, 300, 300, &boxes, 256, 0), 0);
}

TEST(AwbClassify, LightClassOfEveryIndex) {
    struct Case { int32_t light, want; } cases[] = {
        {1, 0}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 2}, {0, 3}, {7, 3}, {8, 3}, {-1, 3}, {INT32_MIN, 3}, {INT32_MAX, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_get_light_class(c.light), c.want) << c.light;
    EXPECT_EQ(awb_light_mask_bit(AWB_LIGHT_STROBE), 0x1u);
    EXPECT_EQ(awb_light_mask_bit(AWB_LIGHT_T), 0x10u);
    EXPECT_EQ(awb_light_mask_bit(AWB_LIGHT_DF), 0x10000000u);
}

// An inner box settles the light at once; otherwise the weights fall with the distance to the
// outer boxes, and a box beyond its distance limit gets none.
TEST(AwbClassify, LightRegionWeights) {
    awb_light_region_set set = {};
    for (int32_t i = 0; i < 7; ++i) {
        set.inner_x_lower[i] = set.outer_x_lower[i] = 400 * i;
        set.inner_x_upper[i] = set.outer_x_upper[i] = 400 * i + 100;
        set.inner_y_lower[i] = set.outer_y_lower[i] = 0;
        set.inner_y_upper[i] = set.outer_y_upper[i] = 100;
        set.outer_dist_limit[i] = 500;
    }
    int32_t weights[8] = {};
    int32_t count = 0;
    awb_classify_light_region(&set, {2050, 50}, weights, &count);
    EXPECT_EQ(weights[6], 1024);
    EXPECT_EQ(count, 0);

    // Between boxes 0 and 1: 100 past box 0's upper x bound, 200 below box 1's lower one; box 2
    // and beyond are past their limit of 500. Half the distance, twice the weight.
    int32_t w2[8] = {};
    count = 0;
    awb_classify_light_region(&set, {200, 50}, w2, &count);
    EXPECT_EQ(count, 3000 + 1500);
    EXPECT_EQ(w2[0], 0);
    EXPECT_EQ(w2[1], 683);
    EXPECT_EQ(w2[2], 341);
    EXPECT_EQ(w2[3], 0);
}

}  // namespace

// The per-axis box tables against the search box by box. Every coordinate a log-table point can
// reach, on both axes, gets the boxes whose range holds it (so every box edge within the reach is
// checked); random channel triples get the search's class. Box sets: adjacent, random, empty and
// all-covering boxes, bounds far beyond the reach; rotations of both signs. A rotation whose
// reach is beyond the tables (products that may wrap among them) leaves them unused, and they are
// made again for the next rotation.
TEST(AwbClassify, BoxAxesTablesMatchTheSearch) {
    // The log values lie in 0..2048, on which the reach of the XY point rests.
    for (int32_t i = 0; i < 4096; ++i) {
        ASSERT_GE(awb_log_lookup(i), 0);
        ASSERT_LE(awb_log_lookup(i), 2048);
    }
    uint32_t seed = 77;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed ^ (seed >> 13);
    };
    const int32_t rotations[][2] = {{256, 0}, {0, 256}, {200, -160}, {-181, 181}, {-256, -3}, {90, 240}};
    auto axes = std::make_unique<awb_box_axes>();
    for (int32_t set = 0; set < 8; ++set) {
        for (const auto& rot : rotations) {
            awb_box_set boxes = make_boxes();
            if (set > 0) {
                for (int32_t n = 0; n < 8; ++n) {
                    const int32_t x = static_cast<int32_t>(next() % 3000) - 1500;
                    const int32_t y = static_cast<int32_t>(next() % 3000) - 1500;
                    boxes.box[n] = {x + static_cast<int32_t>(next() % 900), x, y + static_cast<int32_t>(next() % 900), y};
                }
            }
            if (set == 2) boxes.box[1] = {-5, 5, 100, -100};                          // empty in x
            if (set == 3) boxes.box[7] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};  // everything
            if (set == 4) boxes.box[0] = {-100000, -200000, 300000, 200000};           // beyond the reach
            awb_box_axes_build(axes.get(), &boxes, rot[0], rot[1]);
            ASSERT_EQ(axes->valid, 1) << set;
            const int32_t reach[2] = {(std::abs(rot[0]) * 2048 + std::abs(rot[1]) * 4096) / 256,
                                      (std::abs(rot[0]) * 4096 + std::abs(rot[1]) * 2048) / 256};
            for (int32_t axis = 0; axis < 2; ++axis) {
                for (int32_t v = -reach[axis]; v <= reach[axis]; ++v) {
                    uint32_t want = 0;
                    for (int32_t n = 0; n < 8; ++n) {
                        const awb_xy_box& b = boxes.box[n];
                        const bool in = axis == 0 ? v < b.x_upper && v >= b.x_lower : v < b.y_upper && v >= b.y_lower;
                        want |= in ? 1u << n : 0u;
                    }
                    ASSERT_EQ(axes->reach[axis], reach[axis]);
                    ASSERT_EQ(axes->mask[axis][v + reach[axis]], want) << "set " << set << " axis " << axis << " at " << v;
                }
            }
            for (int32_t t = 0; t < 2000; ++t) {
                const int32_t r = static_cast<int32_t>(next() % 4200) - 50;
                const int32_t g = static_cast<int32_t>(next() % 4200) - 50;
                const int32_t b = static_cast<int32_t>(next() % 4200) - 50;
                ASSERT_EQ(awb_box_axes_classify_rgb(axes.get(), r, g, b), awb_classify_rgb_box(r, g, b, &boxes, rot[0], rot[1]))
                    << r << " " << g << " " << b;
            }
        }
    }
    const awb_box_set boxes = make_boxes();
    awb_box_axes_build(axes.get(), &boxes, 1 << 20, 5);  // products that may wrap
    EXPECT_EQ(axes->valid, 0);
    awb_box_axes_build(axes.get(), &boxes, 256, 2048);  // a reach of 34,816 in x
    EXPECT_EQ(axes->valid, 0);
    awb_box_axes_build(axes.get(), &boxes, 256, 0);  // and made again for the next boxes
    EXPECT_EQ(axes->valid, 1);
}
