// Box classification, light classes and light-region weights.
#include <gtest/gtest.h>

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
