/*
 * Supplies the inputs of the auto-focus tests and stores tuning blocks as parameter sets.
 * createAfDatabase writes the map first, then the parameter table with a row per set, and last
 * overwrites each row through storeAfSet with the head of its block. A key from paramKey then
 * leads through the map's module ids to one of the first two sets.
 */
#include "af_tuning.h"

#include <cstring>
#include <iterator>

#include "af_afo_camera.h"
#include "af_db_DBHandle.h"
#include "af_param_Glue.h"

namespace af_tuning {

af_InitInput initInput() { return cam3a_camera::af_lens::focus_init_record(); }

af_HandleInput frameInput() { return cam3a_camera::af_lens::still_frame_input(); }

af_HwConfig hwConfig() {
    af_HwConfig r = {};
    r.apply = 1;
    r.coord_w = 4096;
    r.coord_h = 4096;
    r.image_w = 2000;
    r.image_h = 1500;
    // Centred: (4096 - 1024) / 2 = 1536 on both axes, so a change of the region's size has to move
    // its origin too.
    r.region[0] = 1536;
    r.region[1] = 1536;
    r.region[2] = 1024;
    r.region[3] = 1024;
    r.blk_num_x = 16;
    r.blk_num_y = 16;
    r.blk_sz_x = 40;
    r.blk_sz_y = 30;
    r.grid_mode = 2;
    return r;
}

// Copies field by field because the two records are separate types; a request field not assigned
// here stays zero from the initialiser.
af_V1HwRequest v1Request(const af_HwConfig& hw) {
    af_V1HwRequest q = {};
    q.coord_w = hw.coord_w;
    q.coord_h = hw.coord_h;
    q.image_w = hw.image_w;
    q.image_h = hw.image_h;
    std::memcpy(q.region, hw.region, sizeof q.region);
    q.frame_number = hw.frame_number;
    q.format_code = hw.format_code;
    q.block_bytes = hw.block_bytes;
    q.apply = hw.apply;
    q.option_a = hw.option_a;
    q.option_b = hw.option_b;
    q.wide_grid = hw.wide_grid;
    q.grid_mode = hw.grid_mode;
    q.blk_sz_x = hw.blk_sz_x;
    q.blk_sz_y = hw.blk_sz_y;
    q.blk_num_x = hw.blk_num_x;
    q.blk_num_y = hw.blk_num_y;
    q.sat_threshold = hw.sat_threshold;
    return q;
}

NvramBlock::NvramBlock() : block_() { cam3a_camera::af_lens::focus_tuning(&block_); }

NvramBlock& NvramBlock::word(size_t offset, int32_t value) {
    // A word that would run past the block's end is dropped silently, so the last offset written
    // is sizeof block_ - 4. memcpy lets the offset be unaligned.
    if (offset + sizeof value <= sizeof block_) std::memcpy(reinterpret_cast<uint8_t*>(&block_) + offset, &value, sizeof value);
    return *this;
}

const cam3a_test::MapLayout& afMapLayout() {
    static const cam3a_test::MapLayout kLayout = {
        af_db_keyTableNames,
        af_db_kModuleSuffix,
        std::vector<std::string>(std::begin(af_db_keyColumns), std::end(af_db_keyColumns)),
        "af_ParamMap",
        "af_ParamMapCreator",
        {"af_ParamID"},
    };
    return kLayout;
}

::testing::AssertionResult createAfDatabase(const std::string& folder,
                                            const std::vector<std::pair<int32_t, NvramBlock>>& sets, AfDatabase* out) {
    const cam3a_test::MapLayout& layout = afMapLayout();
    std::vector<cam3a_test::MapRow> rows;
    std::vector<int32_t> ids;
    // Only the first two sets get a map row. Further ones are still stored in the parameter
    // database, but no row made here names them.
    for (size_t i = 0; i < sets.size() && i < 2; ++i) {
        std::vector<int32_t> modules(af_db_kNumOfKeys, 10);
        if (i == 1) modules[2] = 20;
        rows.push_back({modules, {sets[i].first}});
    }
    for (const auto& set : sets) ids.push_back(set.first);
    // Both paths are set before anything can fail, and storeAfSet below needs out->param.
    out->map = folder + "/ParameterDB.db";
    out->param = folder + "/ParameterDB_af.db";
    auto made = cam3a_test::createMapDatabase(out->map, layout, rows);
    if (!made) return made;
    made = cam3a_test::createDatabase(out->param, {});
    if (!made) return made;
    made = cam3a_test::createGroupTable(out->param, "af_group_Param", cam3a_test::boundColumns(af_param_mapPointers), ids);
    if (!made) return made;
    for (const auto& set : sets) {
        made = storeAfSet(*out, set.first, set.second);
        if (!made) return made;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult storeAfSet(const AfDatabase& db, int32_t id, const NvramBlock& block) {
    config::af_group_Param group;
    static_assert(sizeof group <= sizeof(af_NvramData), "the group record is the block's head");
    // Only the block's head is stored: a word changed at or beyond sizeof group does not reach the
    // database.
    std::memcpy(&group, &block.data(), sizeof group);
    return cam3a_test::storeSetRecord(db.param, "af_group_Param", af_param_mapPointers, id, group);
}

ParamKey paramKey(int32_t sensor_id) {
    ParamKey key = {{1, 1, 1, 1, 1, 1, 1, 1, 1}};
    // Index 2 is the field createAfDatabase varies: paramKey(2) maps to module id 20 there and so
    // selects the second set.
    key.ids[2] = sensor_id;
    return key;
}

}  // namespace af_tuning
