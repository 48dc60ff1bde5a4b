// Hostile tuning: damaged database files, hostile values in a well-formed tuning, and scrambled
// or badly keyed NVRAM blocks, through libtindle's exports as a camera host calls them (loaded
// with dlopen), and damaged files through the white-balance database handle itself. Each gives
// the accessor's error line or keeps the previous tuning, every frame returns, no file is
// written; the sanitizer build reports nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "awb_aao_packer.h"
#include "awb_db_DBHandle.h"
#include "awb_db_fixture.h"
#include "awb_host.h"
#include "awb_test_log.h"
#include "awb_neutral_tuning.h"
#include "base/awb_nvram_scramble.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using cam3a_test::SqlValue;

constexpr int32_t kGridX = 32;
constexpr int32_t kGridY = 24;
const char kErrorHead[] = "[ERROR][DBAccessor] awb_db_DBHandle: ";

// The host's scenario key of SET_PARAM_MAP_KEY_ORG: the update flag, then the key ids (project,
// sensor, sensor mode, app, custom, action, reload, ...). Key ids 1 select set 1.
struct HostKey {
    int8_t update;
    int32_t ids[12];
};
static_assert(sizeof(HostKey) == 52, "the host key is 52 bytes");

// A grey scene with a green and a warm patch, in the v7_0 single-exposure format.
const std::vector<uint8_t>& statistic() {
    static const std::vector<uint8_t> aao = [] {
        std::vector<awb_aao::Block> blocks;
        for (int32_t i = 0; i < kGridX * kGridY; ++i) {
            const uint32_t r = i % 7 == 0 ? 500 : i % 5 == 0 ? 1400 : 900;
            const uint32_t g = i % 7 == 0 ? 1300 : 1000;
            const uint32_t b = i % 5 == 0 ? 500 : 800;
            blocks.push_back({{r, g, b}, {r * 16, g * 16, b * 16}, {16, 16, 16}, 15, 0});
        }
        return awb_aao::pack_v7_0_single(blocks);
    }();
    return aao;
}

class AwbHostileTuning : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.debug.awb.option", "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        // No tuning database until a test makes one.
        setenv("ZOV_INSTALL_SLASH", root.dir.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
    }
    // The tuning database in the library's default place: set 1 the NVRAM block's tuning, set 2
    // (the sensor-id 2 key) byte patterns.
    void make_database() {
        std::vector<int32_t> sensor2(11, 10);
        sensor2[2] = 20;
        ASSERT_TRUE(root.create({{std::vector<int32_t>(11, 10), 1, 1}, {sensor2, 2, 2}}, {1, 2}));
        ASSERT_TRUE(awb_tuning::storeNormalGroup(root.param(), 1, awb_tuning::neutral_nvram()));
    }
    void TearDown() override {
        for (int32_t sensor : started) lib.destroy(sensor);
    }

    // An instance on the NVRAM block, `tune` changing the init input first; assists as asked.
    void start(int32_t sensor, const std::function<void(awb_init_input_t*)>& tune = {}, bool assists = true) {
        cam3a_test::StdoutCapture quiet;
        auto in = std::make_unique<awb_init_input_t>();
        awb_tuning::neutral_nvram().into(in.get());
        in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        in->awb_mode = 1;
        if (tune) tune(in.get());
        ASSERT_EQ(lib.create(sensor), AWB_OK);
        started.push_back(sensor);
        ASSERT_EQ(lib.set_ext_func(sensor, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        awb_init_output_t out = {output.get(), {&post[0], &post[1], &post[2]}};
        ASSERT_EQ(lib.init(sensor, in.get(), &out), AWB_OK);
        ASSERT_EQ(lib.ctrl(sensor, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        if (!assists) return;
        int32_t on = 1;
        for (uint32_t command : {AWB_ALGO_CTRL_SET_SA_ENABLE, AWB_ALGO_CTRL_SET_MA_ENABLE, AWB_ALGO_CTRL_SET_CS_ENABLE,
                                 AWB_ALGO_CTRL_SET_AIFA_ENABLE}) {
            lib.ctrl(sensor, command, &on, sizeof on, nullptr, 0);
        }
    }

    // Frames with every assist's input fed: each returns, with AWB_OK where it must succeed.
    void frames(int32_t sensor, int32_t count, bool must_succeed = true) {
        cam3a_test::StdoutCapture quiet;
        const std::vector<uint8_t>& aao = statistic();
        std::vector<uint8_t> map(2 * kGridX * kGridY, 200);
        std::vector<uint8_t> ai_map(4096, 0x40);
        for (int32_t k = 0; k < count; ++k, ++magic) {
            awb_sa_info sa = {};
            sa.magic = magic;
            sa.map = map.data();
            const int32_t map_bytes = static_cast<int32_t>(map.size());
            std::memcpy(sa.word_rest, &map_bytes, sizeof map_bytes);
            sa.zoom_width = kGridX;
            sa.zoom_height = kGridY;
            sa.update = 1;
            sa.map_ver = 1;
            lib.ctrl(sensor, AWB_ALGO_CTRL_SET_SA_INFO, &sa, sizeof sa, nullptr, 0);
            awb_ma_info ma = {};
            ma.lv = 100;
            ma.map = ai_map.data();
            ma.word4[0] = static_cast<int32_t>(ai_map.size());
            ma.update = 1;
            ma.magic = magic;
            lib.ctrl(sensor, AWB_ALGO_CTRL_SET_MA_INFO, &ma, sizeof ma, nullptr, 0);
            awb_cs_info_t cs = {100, 5000.0f, 1.0f, 1.2f, 0.9f, 3.0f, 3.0f, 0.1f, 0.34f, 0.35f, 300.0f, 0, 0, 0, 0};
            lib.ctrl(sensor, AWB_ALGO_CTRL_SET_CS_INFO, &cs, sizeof cs, nullptr, 0);
            auto faces = std::make_unique<awb_aifa_info>();
            faces->magic = magic;
            faces->face_count = 1;
            faces->info_count = 1;
            const int32_t face[] = {40, 30, 20, 20, 100};  // a face box and its probability
            std::memcpy(faces->faces, face, sizeof face);
            faces->stat_magic = magic;
            lib.ctrl(sensor, AWB_ALGO_CTRL_SET_AIFA_INFO, faces.get(), sizeof *faces, nullptr, 0);
            awb_stat_info_t info = awb_tuning::frame_stat_info(aao.data(), kGridX * 32, magic);
            lib.ctrl(sensor, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0);
            awb_input_t in = awb_tuning::frame_input(aao.data(), kGridX * 32, magic, 100);
            const int32_t result = lib.main(sensor, &in, output.get());
            if (must_succeed) {
                ASSERT_EQ(result, AWB_OK) << "frame " << k;
            }
        }
    }

    HostKey key(int32_t sensor = 1) const {
        HostKey k = {1, {}};
        for (int32_t& id : k.ids) id = 1;
        k.ids[1] = sensor;
        k.ids[6] = 0;  // no reload
        return k;
    }
    // Loads the key; what the accessor printed meanwhile. The command answers 0 whatever the load
    // gave; `changed` (when given) gets the result record's word that says a set was applied.
    std::string load_key(int32_t sensor, const HostKey& k, int32_t* changed = nullptr) {
        std::string lines;
        int32_t result[3] = {-1, -1, -1};
        {
            cam3a_test::StdoutCapture out;
            EXPECT_EQ(lib.ctrl(sensor, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, const_cast<HostKey*>(&k), sizeof k, result,
                               sizeof result),
                      AWB_OK);
            lines = out.take();
        }
        if (changed != nullptr) *changed = result[0];
        return lines;
    }

    // The working tuning as the parameter query reads it back: light areas, calibration, the
    // NVRAM block's middle and the preferred colours.
    std::string tuning(int32_t sensor) {
        std::string all;
        for (const auto& set : {std::make_pair(1, 128), std::make_pair(6, 64), std::make_pair(9, 2484),
                                std::make_pair(11, 6280)}) {
            std::string bytes(static_cast<size_t>(set.second), '\0');
            struct {
                int32_t index, reserved;
                void* dst;
                int32_t size, pad;
            } request = {set.first, 0, &bytes[0], set.second, 0};
            EXPECT_EQ(lib.ctrl(sensor, AWB_ALGO_CTRL_GET_PARAM, nullptr, 0, &request, 24), AWB_OK) << set.first;
            all += bytes;
        }
        return all;
    }

    awb_db_test::InstallRoot root;
    Tindle lib;
    std::vector<int32_t> started;
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    int32_t magic = 1;
};

// ---- damaged files ----------------------------------------------------------------------------

// What a load of a damaged file must give: the accessor's error line; that or the tuning as the
// intact file gives it; or tuning whose bytes the damage changed (a BLOB of another size is cut or
// zero-filled to its record, as the accessor's own tests pin down), without a crash.
enum class Outcome { kErrorLine, kErrorOrIntact, kAnyTuning };

// A damage done to the intact files.
struct Damage {
    const char* what;
    std::function<void(const awb_db_test::InstallRoot&)> apply;
    Outcome outcome;
};

std::string first_blob_column() { return cam3a_test::boundColumns(awb_param_mapGroupNormal).front().first; }

std::vector<Damage> damages() {
    auto sql = [](bool param, std::string statement, std::vector<SqlValue> values = {}) {
        return [=](const awb_db_test::InstallRoot& r) {
            ASSERT_TRUE(cam3a_test::runSql(param ? r.param() : r.map(), statement, values)) << statement;
        };
    };
    auto truncate = [](bool param, double part) {
        return [=](const awb_db_test::InstallRoot& r) {
            const std::string path = param ? r.param() : r.map();
            const std::string whole = cam3a_test::readFile(path);
            ASSERT_TRUE(cam3a_test::writeFile(path, whole.substr(0, static_cast<size_t>(whole.size() * part))));
        };
    };
    auto flips = [](bool param) {
        return [=](const awb_db_test::InstallRoot& r) {
            const std::string path = param ? r.param() : r.map();
            std::string bytes = cam3a_test::readFile(path);
            // Page headers, cell pointers and payloads: 13 bits spread over the file.
            for (size_t at = 0, n = 0; at < bytes.size(); at += bytes.size() / 13 + 1, ++n) {
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (n % 8)));
            }
            ASSERT_TRUE(cam3a_test::writeFile(path, bytes));
        };
    };
    const std::string blob = first_blob_column();
    return {
        {"parameter file cut to a third", truncate(true, 1.0 / 3), Outcome::kErrorLine},
        {"map file cut to half", truncate(false, 0.5), Outcome::kErrorLine},
        {"parameter file empty", truncate(true, 0), Outcome::kErrorLine},
        {"bits flipped in the parameter file", flips(true), Outcome::kErrorOrIntact},
        {"bits flipped in the map file", flips(false), Outcome::kErrorOrIntact},
        {"short BLOB", sql(true, "UPDATE awb_groupnormal_Param SET \"" + blob + "\" = ?1", {SqlValue::blob("abc")}),
         Outcome::kAnyTuning},
        {"long BLOB", sql(true, "UPDATE awb_groupnormal_Param SET \"" + blob + "\" = ?1",
                          {SqlValue::blob(cam3a_test::bytePattern(100000, 7))}),
         Outcome::kAnyTuning},
        {"huge BLOB", sql(true, "UPDATE awb_groupnormal_Param SET \"" + blob + "\" = zeroblob(16777216)"),
         Outcome::kAnyTuning},
        {"text for an integer", sql(false, "UPDATE awb_ParamMap SET awb_ParamID = 'one', awb_grouplite_ParamID = '1st'"),
         Outcome::kErrorOrIntact},
        {"text for a key id", sql(false, "UPDATE db_Sensor SET db_SensorIDAWB = 'ten' WHERE db_SensorID = 1"),
         Outcome::kErrorOrIntact},
        {"SQL text in a table name",
         sql(true, "CREATE TABLE \"x\"\"; DROP TABLE awb_groupnormal_Param; --\" (a INTEGER)"), Outcome::kErrorOrIntact},
        {"SQL text in a column name",
         sql(true, "ALTER TABLE awb_groupnormal_Param ADD COLUMN \"a\"\" FROM x; DELETE FROM awb_groupnormal_Param; --\" "
                   "BLOB"),
         Outcome::kErrorOrIntact},
        {"a view in place of a table",
         [](const awb_db_test::InstallRoot& r) {
             ASSERT_TRUE(cam3a_test::runSql(r.param(), "ALTER TABLE awb_groupnormal_Param RENAME TO real_normal"));
             ASSERT_TRUE(cam3a_test::runSql(r.param(), "CREATE VIEW awb_groupnormal_Param AS SELECT * FROM real_normal"));
         },
         Outcome::kErrorLine},
    };
}

void expect_outcome(Outcome outcome, const std::string& lines, bool intact) {
    const bool error = lines.find(kErrorHead) != std::string::npos;
    if (outcome == Outcome::kErrorLine) {
        EXPECT_TRUE(error) << lines;
    } else if (outcome == Outcome::kErrorOrIntact) {
        EXPECT_TRUE(error || intact) << lines;
    }
}

// Through the handle in the library's mode and the lazy one: an error line, or the normal group
// of set 1 as an intact file gives it; the files are never written.
TEST_F(AwbHostileTuning, DamagedFilesThroughTheHandle) {
    ASSERT_NO_FATAL_FAILURE(make_database());
    auto load = [&](uint64_t flags, std::string* normal) {
        cam3a_test::StdoutCapture out;
        const std::string map_path = root.map(), param_path = root.param();
        const dbHandleConfig config{map_path.c_str(), param_path.c_str(), flags};
        awb_db_DBHandle* handle = nullptr;
        awb_db_allocateDBHandleFromConfig(&handle, &config);
        normal->clear();
        if (handle) {
            config::awb_ParamMap k = {};
            for (auto field : awb_db_keyFields) k.*field = 1;
            awb_db_AllParamPtr records = {};
            awb_db_loadData(handle, &k, &records);
            if (records.groupnormal) {
                normal->assign(reinterpret_cast<const char*>(records.groupnormal), sizeof *records.groupnormal);
            }
            awb_db_deallocateDBHandle(&handle);
        }
        return out.take();
    };
    std::string intact;
    load(0, &intact);
    ASSERT_FALSE(intact.empty());
    const std::string map = cam3a_test::readFile(root.map()), param = cam3a_test::readFile(root.param());
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(cam3a_test::writeFile(root.map(), map));
        ASSERT_TRUE(cam3a_test::writeFile(root.param(), param));
        ASSERT_NO_FATAL_FAILURE(d.apply(root));
        const auto map_before = cam3a_test::snapshotFile(root.map(), root.dir.file("DataSet/Vaultrix/db"));
        const auto param_before = cam3a_test::snapshotFile(root.param(), root.dir.file("DataSet/Vaultrix/db/awb"));
        for (const uint64_t flags : {uint64_t{0}, uint64_t{dbLoad_Lazy}}) {
            std::string normal;
            const std::string lines = load(flags, &normal);
            expect_outcome(d.outcome, lines, normal == intact);
        }
        cam3a_test::expectUnchanged(root.map(), root.dir.file("DataSet/Vaultrix/db"), map_before);
        cam3a_test::expectUnchanged(root.param(), root.dir.file("DataSet/Vaultrix/db/awb"), param_before);
    }
}

// Through SET_PARAM_MAP_KEY_ORG of a running instance whose tuning came from the intact file: the
// instance reopens the damaged files and loads the key; the frames go on whatever it loaded.
TEST_F(AwbHostileTuning, DamagedFilesThroughTheScenarioKey) {
    ASSERT_NO_FATAL_FAILURE(make_database());
    const std::string map = cam3a_test::readFile(root.map()), param = cam3a_test::readFile(root.param());
    ASSERT_NO_FATAL_FAILURE(start(0));
    load_key(0, key());
    const std::string loaded = tuning(0);
    ASSERT_NO_FATAL_FAILURE(frames(0, 2));
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.what);
        ASSERT_TRUE(cam3a_test::writeFile(root.map(), map));
        ASSERT_TRUE(cam3a_test::writeFile(root.param(), param));
        ASSERT_NO_FATAL_FAILURE(d.apply(root));
        const auto param_before = cam3a_test::snapshotFile(root.param(), root.dir.file("DataSet/Vaultrix/db/awb"));
        // The instance reopens the files, then the key and the other sensor's key are loaded.
        const std::string map_path = root.map(), param_path = root.param();
        const char* reopen[2] = {map_path.c_str(), param_path.c_str()};
        const std::string before = tuning(0);
        std::string lines;
        {
            cam3a_test::StdoutCapture out;
            lib.ctrl(0, AWB_ALGO_CTRL_SET_DB_PATH, reopen, sizeof reopen, nullptr, 0);
            lines = out.take();
        }
        int32_t changed = 0;
        lines += load_key(0, key(), &changed);
        expect_outcome(d.outcome, lines, tuning(0) == loaded);
        // A load the database could not serve keeps the tuning the instance had.
        if (changed != 1) {
            EXPECT_NE(lines.find(kErrorHead), std::string::npos) << lines;
            EXPECT_TRUE(tuning(0) == before);
        }
        ASSERT_NO_FATAL_FAILURE(frames(0, 2));
        load_key(0, key(2));
        ASSERT_NO_FATAL_FAILURE(frames(0, 1));
        cam3a_test::expectUnchanged(root.param(), root.dir.file("DataSet/Vaultrix/db/awb"), param_before);
    }
}

// A parameter set that the database file can no longer give, after a good one: the key's load
// answers 0 with nothing applied (its result's first word 0), the accessor's error line and the
// library's "Load DB data fail" line, and keeps the good tuning, so the frames'
// gains stay those of an instance that never saw the damaged file (before, the missing records
// went into the working tuning as zeros and every gain collapsed).
TEST_F(AwbHostileTuning, DamagedTuningAfterAGoodOneKeepsTheGoodTuning) {
    ASSERT_NO_FATAL_FAILURE(make_database());
    const std::string map = cam3a_test::readFile(root.map()), param = cam3a_test::readFile(root.param());
    const struct {
        const char* what;
        std::function<void(const awb_db_test::InstallRoot&)> apply;
    } cases[] = {
        {"parameter file empty",
         [](const awb_db_test::InstallRoot& r) { ASSERT_TRUE(cam3a_test::writeFile(r.param(), "")); }},
        {"the set's row gone from the normal group",
         [](const awb_db_test::InstallRoot& r) {
             ASSERT_TRUE(cam3a_test::runSql(r.param(), "DELETE FROM awb_groupnormal_Param"));
         }},
        {"the hardware-statistic group's table gone",
         [](const awb_db_test::InstallRoot& r) {
             ASSERT_TRUE(cam3a_test::runSql(r.param(), "DROP TABLE awb_grouphwstat_Param"));
         }},
    };
    constexpr int32_t kDamaged = 0, kReference = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cam3a_test::writeFile(root.map(), map));
        ASSERT_TRUE(cam3a_test::writeFile(root.param(), param));
        for (int32_t sensor : {kDamaged, kReference}) {
            ASSERT_NO_FATAL_FAILURE(start(sensor, {}, false));
            int32_t changed = 0;
            load_key(sensor, key(), &changed);
            ASSERT_EQ(changed, 1);
        }
        const std::string good = tuning(kDamaged);
        ASSERT_EQ(good, tuning(kReference));

        ASSERT_NO_FATAL_FAILURE(c.apply(root));
        const std::string map_path = root.map(), param_path = root.param();
        const char* reopen[2] = {map_path.c_str(), param_path.c_str()};
        {
            cam3a_test::StdoutCapture quiet;
            ASSERT_EQ(lib.ctrl(kDamaged, AWB_ALGO_CTRL_SET_DB_PATH, reopen, sizeof reopen, nullptr, 0), AWB_OK);
        }
        int32_t changed = -1;
        const std::string lines = load_key(kDamaged, key(), &changed);
        EXPECT_EQ(changed, 0);
        EXPECT_NE(lines.find(kErrorHead), std::string::npos) << lines;
        EXPECT_FALSE(LoggerCapture::linesWith("[0][awb_load_db_data] Load DB data fail(0x").empty());
        EXPECT_TRUE(tuning(kDamaged) == good);

        awb_gain_t gains[2] = {};
        for (int32_t sensor : {kDamaged, kReference}) {
            ASSERT_NO_FATAL_FAILURE(frames(sensor, 3));
            gains[sensor] = output->pv_awb_gain;
        }
        EXPECT_GT(gains[kDamaged].r, 0);
        EXPECT_EQ(gains[kDamaged].r, gains[kReference].r);
        EXPECT_EQ(gains[kDamaged].g, gains[kReference].g);
        EXPECT_EQ(gains[kDamaged].b, gains[kReference].b);
        for (int32_t sensor : {kDamaged, kReference}) lib.destroy(sensor);
        started.clear();
    }
}

// ---- hostile values in a well-formed tuning ------------------------------------------------------

// The assists' NVRAM blocks stored plain, so that their words reach the assists: the sun/sky
// block's tag and switch, the AI-map block's switch, each with the plain key.
constexpr uint32_t kPlainKey = 0x504C4E00u;  // the key word of a block stored plain
void plain_assist_blocks(awb_init_input_t* in) {
    const int32_t sa_head[3] = {9384001, 1, static_cast<int32_t>(kPlainKey)};
    std::memcpy(in->sa_nvram, sa_head, sizeof sa_head);
    const int32_t ma_head[3] = {1, 1, static_cast<int32_t>(kPlainKey)};
    std::memcpy(in->ma_nvram, ma_head, sizeof ma_head);
}

// A run of tuning words of one block of the init input: every word of it takes the value at once.
enum class Block { kAwb, kColourSensor, kAiMap, kSunSky, kStatConf };
struct Words {
    const char* what;
    Block block;
    size_t offset;  // bytes into the block
    size_t count;   // words
    int32_t capacity;  // of the table the words count, index or size (its capacity + 1 is tried)
};

void PrintTo(const Words& words, std::ostream* out) { *out << words.what; }

uint8_t* block_of(awb_init_input_t* in, Block b) {
    switch (b) {
        case Block::kAwb: return in->awb_nvram;
        case Block::kColourSensor: return in->cs_nvram;
        case Block::kAiMap: return in->ma_nvram;
        case Block::kSunSky: return in->sa_nvram;
        case Block::kStatConf: return reinterpret_cast<uint8_t*>(&in->stat_conf);
    }
    return nullptr;
}

// The tuning words used as counts, indexes, box bounds, divisors, shifts and grid sizes, by the
// stretch of the AWB block (or other block) that holds them.
const Words kWords[] = {
    {"calibration gains", Block::kAwb, 0, 18, 1024},
    {"unit and D65 gains", Block::kAwb, 72, 6, 1024},
    {"calibration values and slope denominator", Block::kAwb, 96, 85, 4096},
    {"spatial gains", Block::kAwb, 436, 15, 1024},
    {"light boxes", Block::kAwb, 496, 32, 8},
    {"manual light areas", Block::kAwb, 624, 60, 10},
    {"colour-temperature nodes", Block::kAwb, 864, 10, 8},
    {"non-Bayer matrix", Block::kAwb, 904, 19, 256},
    {"linear statistic", Block::kAwb, 980, 2, 2},
    {"preference gain knots", Block::kAwb, 988, 552, 23},
    {"spatial and temporal predictors", Block::kAwb, 3196, 38, 20},
    {"noise knots", Block::kAwb, 3348, 171, 19},
    {"sunset and sub-windows", Block::kAwb, 4032, 26, 9},
    {"extra-colour head and first entries", Block::kAwb, 4136, 120, 16},
    {"extra-colour last entries", Block::kAwb, 4136 + 4 * 360, 120, 16},
    {"exclude colours", Block::kAwb, 6056, 88, 8},
    {"sky", Block::kAwb, 6408, 27, 256},
    {"non-neutral and day probability knots", Block::kAwb, 6516, 205, 23},
    {"P1 knots", Block::kAwb, 7336, 184, 23},
    {"convergence", Block::kAwb, 8072, 3, 100},
    {"preferred colours and P2 tables", Block::kAwb, 8084, 651, 22},
    {"refinement", Block::kAwb, 10688, 26, 100},
    {"statistic limits", Block::kAwb, 10792, 44, 8},
    {"faces", Block::kAwb, 10968, 726, 16},
    {"statistic smoothing", Block::kAwb, 13872, 14, 64},
    {"panel damping", Block::kAwb, 13928, 28, 16},
    {"rotation pair and chip", Block::kAwb, 14040, 3, 256},
    {"PB weights and grid", Block::kAwb, 14052, 74, 128},
    {"one-shot, manual and info", Block::kAwb, 14348, 17, 16},
    {"colour sensor", Block::kColourSensor, 0, 5586, 64},
    {"AI map", Block::kAiMap, 12, 1081, 64},
    {"sun/sky", Block::kSunSky, 12, 1999, 32},
    {"statistic window size, pitch, origin and count", Block::kStatConf, 0, 8, 256},
    {"statistic limits, gains and format", Block::kStatConf, 32, 34, 32},
    {"statistic rotation pair and light references", Block::kStatConf, 268, 42, 256},
};

class AwbHostileValues : public AwbHostileTuning, public ::testing::WithParamInterface<Words> {};

// Each value on the stretch's words, then frames with every assist fed: init and every frame
// return, and the sanitizer build reports nothing.
TEST_P(AwbHostileValues, FramesRunOnEveryValue) {
    const Words& words = GetParam();
    int32_t sensor = 0;
    // One value on every word, then the two ends alternating (word k the one end, word k + 1 the
    // other), so that the differences and sums of neighbouring words leave 32 bits.
    constexpr int64_t kAlternate = int64_t{1} << 40, kAlternateBack = kAlternate + 1;
    for (const int64_t value : {int64_t{0}, int64_t{-1}, int64_t{INT32_MIN}, int64_t{INT32_MAX},
                                int64_t{words.capacity} + 1, kAlternate, kAlternateBack}) {
        SCOPED_TRACE(value);
        ASSERT_NO_FATAL_FAILURE(start(sensor, [&](awb_init_input_t* in) {
            plain_assist_blocks(in);
            uint8_t* at = block_of(in, words.block) + words.offset;
            for (size_t k = 0; k < words.count; ++k) {
                const bool low = (k % 2 == 0) == (value == kAlternate);
                const int32_t word = value >= kAlternate ? (low ? INT32_MIN : INT32_MAX) : static_cast<int32_t>(value);
                std::memcpy(at + 4 * k, &word, sizeof word);
            }
        }));
        // A tuning the library refuses gives an error code, which is a frame that returned.
        ASSERT_NO_FATAL_FAILURE(frames(sensor, 3, false));
        lib.destroy(sensor);
        started.clear();
        sensor = (sensor + 1) % 4;
    }
}

INSTANTIATE_TEST_SUITE_P(TuningWords, AwbHostileValues, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<Words>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

// ---- NVRAM keys ---------------------------------------------------------------------------------

// The assists' blocks with a key of 0 (never written: refused), a payload scrambled under
// another key than the one stored, and a plain payload marked scrambled: the assists take what
// the key gives them (the words come out reordered) and every frame returns.
TEST_F(AwbHostileTuning, AssistBlocksWithBadKeys) {
    struct Case {
        const char* what;
        uint32_t stored_key;   // the block's key word
        bool scramble;         // the payload scrambled (under another key)
    } cases[] = {
        {"time key 0", 0, false},
        {"scrambled under another key", 0x13572468u, true},
        {"plain block marked scrambled", 0x2468ACE0u, false},
    };
    int32_t sensor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostLog::lines().clear();
        ASSERT_NO_FATAL_FAILURE(start(sensor, [&](awb_init_input_t* in) {
            plain_assist_blocks(in);
            for (uint8_t* block : {in->sa_nvram, in->ma_nvram}) {
                const size_t words = (block == in->sa_nvram ? sizeof in->sa_nvram : sizeof in->ma_nvram) / 4 - 3;
                auto* payload = reinterpret_cast<uint32_t*>(block + 12);
                for (size_t k = 0; k < words; ++k) payload[k] = static_cast<uint32_t>(k * 2654435761u);
                if (c.scramble) {
                    uint32_t key = 0;  // a fresh key, not the stored one
                    ASSERT_EQ(awb_nvram_scramble(&key, payload, static_cast<int32_t>(words), payload), 0);
                    ASSERT_NE(key, c.stored_key);
                }
                std::memcpy(block + 8, &c.stored_key, sizeof c.stored_key);
            }
        }));
        ASSERT_NO_FATAL_FAILURE(frames(sensor, 3));
        lib.destroy(sensor);
        started.clear();
        ++sensor;
    }
}

// ---- instance lives ---------------------------------------------------------------------------

// Instance lives (create, callbacks, init, working buffers, a frame, now and then a key load from
// the tuning database, destroy), twenty on each of the twenty sensor indexes, every other one
// freeing its working buffers before destroy: under LeakSanitizer (the sanitizer build) nothing
// they allocated is left behind. LeakSanitizer reports a block lost in one life as surely as in a
// thousand; each life costs some 50 ms under the sanitizers (the instance's zeroed memory).
TEST_F(AwbHostileTuning, InstanceLivesLeakNothing) {
    ASSERT_NO_FATAL_FAILURE(make_database());
    for (int32_t life = 0; life < 400; ++life) {
        const int32_t sensor = life % 20;
        ASSERT_NO_FATAL_FAILURE(start(sensor, {}, life % 3 == 0));
        ASSERT_NO_FATAL_FAILURE(frames(sensor, 1));
        if (life % 20 == 0) load_key(sensor, key(1 + life % 2));
        if (life % 2 == 1) {
            ASSERT_EQ(lib.ctrl(sensor, AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        }
        ASSERT_EQ(lib.destroy(sensor), AWB_OK);
        started.clear();
    }
}

}  // namespace

// The database's own groups (statistic hardware, HDR white balance, the lite group) at the int32
// ends, the same word on every word of the record and the two ends alternating, loaded by the
// scenario key: frames with every assist fed return, and the sanitizer build reports nothing.
TEST_F(AwbHostileTuning, DatabaseGroupsAtTheInt32Ends) {
    ASSERT_NO_FATAL_FAILURE(make_database());
    const std::pair<const char*, size_t> groups[] = {{"grouphwstat", 88}, {"grouphdrwb", 5008}, {"grouplite", 1916}};
    int32_t sensor = 0;
    for (const auto& group : groups) {
        for (int32_t pattern = 0; pattern < 4; ++pattern) {
            SCOPED_TRACE(testing::Message() << group.first << " " << pattern);
            std::vector<uint8_t> bytes(group.second);
            for (size_t k = 0; k + 4 <= bytes.size(); k += 4) {
                const bool even = (k / 4) % 2 == 0;
                const int32_t w = pattern == 0 ? INT32_MIN : pattern == 1 ? INT32_MAX : (even == (pattern == 2)) ? INT32_MIN : INT32_MAX;
                std::memcpy(&bytes[k], &w, sizeof w);
            }
            ASSERT_TRUE(awb_tuning::storeGroup(root.param(), group.first, 1, bytes));
            ASSERT_NO_FATAL_FAILURE(start(sensor, [](awb_init_input_t* in) { plain_assist_blocks(in); }));
            int32_t changed = 0;
            load_key(sensor, key(1), &changed);
            EXPECT_EQ(changed, 1);
            for (int32_t hdr_mode : {0, 2}) {
                lib.ctrl(sensor, AWB_ALGO_CTRL_SET_HDR_MODE, &hdr_mode, sizeof hdr_mode, nullptr, 0);
                ASSERT_NO_FATAL_FAILURE(frames(sensor, 3, false));
            }
            lib.destroy(sensor);
            started.clear();
            sensor = (sensor + 1) % 4;
        }
        ASSERT_TRUE(awb_tuning::storeGroup(root.param(), group.first, 1, {}));
    }
}
