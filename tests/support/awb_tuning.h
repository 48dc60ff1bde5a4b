// The white-balance tuning the AWB tests start from: a valid AWB NVRAM block (the D65 gain, the
// slope denominator and the fifteen spatial gains non-zero, rotation unit 256, every gain and
// probability the NVRAM check reads in range) with setters for what a test changes, and the
// parameter database filled from such a block.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tindle.h"

namespace awb_tuning {

// Byte offsets of the AWB NVRAM block.
constexpr size_t kOtpGain = 0;          // six calibration triples: H unit, H golden, M ..., L ...
constexpr size_t kOtpValue = 96;        // raw values: per illuminant unit and golden (R, Gr, Gb, B)
constexpr size_t kD65Gain = 84;
constexpr size_t kSlopeDenominator = 432;
constexpr size_t kSpatGain = 436;       // fifteen words
constexpr size_t kPwb = 624;
constexpr size_t kAwbArea = 496;
constexpr size_t kPreferGain = 988;     // 8 x 23 gain triples
constexpr size_t kDayProb = 6600;       // 8 x 23 probabilities
constexpr size_t kP1 = 7336;            // 8 x 23 probabilities
constexpr size_t kConvergency = 8072;   // word 0 a probability
constexpr size_t kPreferColor = 8084;
constexpr size_t kPreferWeights = 9392;  // 3 x 22 weights
constexpr size_t kPreferGains = 9656;    // 3 x 86 gain words
constexpr size_t kRotationUnit = 14048;
constexpr size_t kNvramSize = 14416;

class NvramBlock {
public:
    NvramBlock();
    NvramBlock& word(size_t offset, int32_t value);
    NvramBlock& gain(size_t offset, int32_t r, int32_t g, int32_t b);
    int32_t word(size_t offset) const;
    const uint8_t* data() const { return bytes_.data(); }
    // Into the NVRAM part of the init input.
    void into(awb_init_input_t* in) const;

private:
    std::vector<uint8_t> bytes_;
};

// Stores the block's members as the normal group of set `id` in the parameter database `path`
// (which the tuning-database fixture made with that set), with `colorsensor` as the head of the
// group's colour-sensor record (the rest zero; empty: all zero).
::testing::AssertionResult storeNormalGroup(const std::string& path, int32_t id, const NvramBlock& block,
                                            const std::vector<uint8_t>& colorsensor = {});
// Stores `bytes` as the whole record of group `group` ("grouphwstat", "groupaisa", "groupaima",
// "grouphdrwb" or "grouplite") of set `id`; shorter bytes leave the rest of the record zero.
::testing::AssertionResult storeGroup(const std::string& path, const std::string& group, int32_t id,
                                      const std::vector<uint8_t>& bytes);

}  // namespace awb_tuning
