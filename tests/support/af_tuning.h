// The auto-focus tuning the AF tests start from: an init record, an NVRAM tuning block with the
// words a device needs to focus (a calibrated table, the common words, a search block that is
// on, optical zoom off), which a test changes through the library's named views of its words,
// and a small AF parameter database holding such blocks as parameter sets.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning_edit.h"
#include "af_v1_items.h"
#include "db_handle_fixture.h"

namespace af_tuning {

// An init record: OTP infinity 200, macro 800, middle 500, lens at 300 in the range 0..1023,
// ISO 100, a centred focus area on a 4000 x 3000 frame, camera id 0, largest DAC 1023, no
// posture and no optical-zoom OTP.
af_InitInput initInput();

// A still frame's input to go with it: the lens at 300 in 0..1023, ISO 100, LV 80, AE stable, a
// centred 400 x 400 focus area on the 4000 x 3000 sensor.
af_HandleInput frameInput();

// A statistics hardware configuration as a host sends it: a 2,000 x 1,500 image, a 4,096 x 4,096
// coordinate system, a centred 1,024-square region, 16 x 16 blocks of 40 x 30, grid mode 2,
// apply flag 1.
af_HwConfig hwConfig();
// The first-generation request with the same fields (the mapped ones).
af_V1HwRequest v1Request(const af_HwConfig& hw);

// A test changes the block's words by the library's named views of its sub-blocks:
// edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) { v.pd_enable = 1; }).
using cam3a_camera::edit_block;
using cam3a_camera::read_block;

class NvramBlock {
public:
    // The calibration table with NormNum 10 and its positions every 80 DAC from 100, the common
    // block's statistics gain, frame time and full-frame size, the search block on (word 0 = 1)
    // with its step sizes and FV ratios, the parameter version 1, optical zoom off.
    NvramBlock();
    // Sets the 32-bit word at a byte offset of the block (within it): for a sweep over every word
    // of the block, which names none of them. A test that changes a word it means changes it by
    // its field (edit_block above).
    NvramBlock& word(size_t offset, int32_t value);
    const af_NvramData& data() const { return block_; }
    af_NvramData* get() { return &block_; }

private:
    af_NvramData block_;
};

// A map database and an AF parameter database in `folder` (ParameterDB.db, ParameterDB_af.db):
// key id k of every key table maps to module id 10k, so that a key of all ones selects the row
// of module ids 10, and a key whose sensor id (the third) is 2 the row with sensor module id 20.
// `sets` are {set id, block}; the first set is the one of all ones, the second (when given) the
// one of sensor 2; every set's group record is its block's first 5,896 bytes.
// The map database's AF tables, as the AF accessor reads them.
const cam3a_test::MapLayout& afMapLayout();

struct AfDatabase {
    std::string map;
    std::string param;
};
::testing::AssertionResult createAfDatabase(const std::string& folder,
                                            const std::vector<std::pair<int32_t, NvramBlock>>& sets, AfDatabase* out);

// Rewrites set `id` (which the database holds) with `block`, as a tuning tool edits it.
::testing::AssertionResult storeAfSet(const AfDatabase& db, int32_t id, const NvramBlock& block);

// The 36 bytes of AF_SET_PARAM_MAP_KEY_ORG: the nine key ids, all 1 but the sensor id.
struct ParamKey {
    int32_t ids[9];
};
ParamKey paramKey(int32_t sensor_id = 1);

}  // namespace af_tuning
