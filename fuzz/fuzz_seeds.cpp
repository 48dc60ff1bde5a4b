// Writes the seed corpora of the fuzz targets into <fuzz folder>/corpus:
//   ae_db/       small tuning databases built with the test fixtures (map and parameter tables in
//                one file, 512-byte pages, BLOBs cut short so that a seed stays a few KB), one
//                whose set 1 holds records of their own sizes (set 2 cut short), some 80 KB, and
//                one in WAL mode
//   ae_exports/  call programs in the encoding of fuzz_ae_exports_program.h
//   ae_sync/     camera sessions under the sync in the encoding of fuzz_ae_sync_program.h
//   ae_pipe/     pipe-library sessions in the encoding of fuzz_ae_pipe_program.h
//   awb_exports/ white-balance call programs in the encoding of fuzz_awb_exports_program.h: a
//                closed loop per scene light, one with every assist fed, one in the manual modes,
//                an HDR run and a run with the API dump on
//   awb_replay/  csv lists and data files for the replay harness (fuzz_awb_replay_program.h): a
//                session recorded from libtindle's own calls, and small or damaged records
//   awb_db/      white-balance tuning databases from the test fixtures, map and parameter tables in
//                one file (the neutral tuning as set 1), one in WAL mode
//   af_exports/  auto-focus call programs in the encoding of fuzz_af_exports_program.h: every
//                device initialised and finalised twice, the disable property against create
//                records of every size, the framing (callbacks, batches, item lists), and every
//                command's items at and around the sizes of the command table
// Usage: cam3a_fuzz_seeds <fuzz folder>. The committed seeds came from this program; run it again
// only when the encoding or the fixtures change.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ae_db_fixture.h"
#include "awb_aao_packer.h"
#include "awb_db_DBHandle.h"
#include "awb_db_fixture.h"
#include "awb_neutral_tuning.h"
#include "fuzz_ae_exports_layout.h"
#include "fuzz_ae_exports_program.h"
#include "af_command_table.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_sync_items.h"
#include "af_v1_items.h"
#include "af_db_DBHandle.h"
#include "af_param_Glue.h"
#include "af_tuning.h"
#include "fuzz_af_exports_program.h"
#include "fuzz_ae_pipe_program.h"
#include "fuzz_ae_scene.h"
#include "fuzz_ae_sync_program.h"
#include "fuzz_awb_exports_program.h"
#include "fuzz_awb_replay_program.h"
#include "fuzz_input.h"
#include "ae_v6_s_records.h"
#include "merrow.h"
#include "tindle.h"

namespace {

namespace fs = std::filesystem;

// ---- database seeds ---------------------------------------------------------------------------

// The group tables with every BLOB cut to 12 bytes; with `whole`, set 1's BLOBs are of their
// records' sizes, as a sound tuning stores them, and only set 2's are cut.
bool addGroupTables(const std::string& path, bool whole = false) {
    auto shortColumns = [](cam3a_test::BlobColumns columns) {
        for (auto& column : columns) column.second = 12;
        return columns;
    };
    const cam3a_test::BlobColumns group = cam3a_test::boundColumns(ae_param_mapGroup);
    const cam3a_test::BlobColumns pline = cam3a_test::boundColumns(ae_param_mapGroupPline);
    bool ok = cam3a_test::createGroupTable(path, "ae_group_Param", whole ? group : shortColumns(group), {1, 2}) &&
              cam3a_test::createGroupTable(path, "ae_grouppline_Param", whole ? pline : shortColumns(pline), {1, 2});
    for (const auto& table : {std::make_pair("ae_group_Param", &group), std::make_pair("ae_grouppline_Param", &pline)}) {
        for (const auto& column : *table.second) {
            if (ok && whole) ok = cam3a_test::changeSetBlob(path, table.first, column.first, 12, 2, 0);
        }
    }
    return ok;
}

// Small pages keep a file of twenty tables at a few KB.
// With `wal` the file is left in WAL mode as a writer's last connection leaves it: every commit in
// the file, no "-wal" beside it, which the database layer reads as an immutable file.
bool compact(const std::string& path, bool wal = false) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && wal) ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok && !fs::exists(path + "-wal") && !fs::exists(path + "-shm");
}

// The four database seeds of a module: "tuning.db" (map and group tables), "map_only.db",
// "short_blobs.db" (group BLOBs cut short) and the same in WAL mode, "short_blobs_wal.db". `map(path)` makes the file with its map tables,
// `groups(path, cut)` adds the group tables.
template <typename Map, typename Groups>
bool writeMapGroupSeeds(const fs::path& dir, Map map, Groups groups) {
    struct Seed {
        const char* name;
        bool groups, cut, wal;
    } seeds[] = {{"tuning.db", true, false, false},
                 {"map_only.db", false, false, false},
                 {"short_blobs.db", true, true, false},
                 {"short_blobs_wal.db", true, true, true}};
    for (const Seed& seed : seeds) {
        const std::string path = (dir / seed.name).string();
        fs::remove(path);
        const bool ok = map(path) && (!seed.groups || groups(path, seed.cut)) && compact(path, seed.wal);
        if (!ok) {
            std::fprintf(stderr, "cannot build %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

bool writeDatabaseSeeds(const fs::path& dir) {
    const std::vector<ae_db_test::MapRow> rows = {{ae_db_test::modules(), 1, 1},
                                                  {ae_db_test::modules({{0, 20}}), 2, 2}};
    const std::vector<ae_db_test::Rule> rules = {{1, {{0, "20 30"}}, 2, 1}, {2, {}, 1, 2}};
    struct Seed {
        const char* name;
        bool map, rules, groups, whole, wal;
    } seeds[] = {
        {"map_rules_groups.db", true, true, true, false, false},
        {"map_rows_groups.db", true, false, true, false, false},
        {"map_rules.db", true, true, false, false, false},
        {"groups.db", false, false, true, false, false},
        {"map_rows_whole_groups.db", true, false, true, true, false},
        {"map_rules_groups_wal.db", true, true, true, false, true},
    };
    for (const Seed& seed : seeds) {
        const std::string path = (dir / seed.name).string();
        fs::remove(path);
        bool ok = true;
        if (seed.map) ok = ae_db_test::createMap(path, rows, seed.rules ? &rules : nullptr);
        if (ok && seed.groups && !seed.map) ok = cam3a_test::createDatabase(path, {});
        if (ok && seed.groups) ok = addGroupTables(path, seed.whole);
        if (!ok || !compact(path, seed.wal)) {
            std::fprintf(stderr, "cannot build %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// ---- call-program seeds -----------------------------------------------------------------------

using namespace fuzz_ae;

template <typename T, size_t N>
uint8_t indexOf(const T (&values)[N], T value) {
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == value) return static_cast<uint8_t>(i);
    }
    return 0;
}

uint8_t nameIndex(const char* name) {
    for (size_t i = 0; i < sizeof kPropertyNames / sizeof kPropertyNames[0]; ++i) {
        if (std::string(kPropertyNames[i]) == name) return static_cast<uint8_t>(i);
    }
    return 0;
}

// A scene (fuzz_ae_scene.h) as the targets read it: an 8 x 8 map of levels rising from `base`
// to the right and downwards, then the description's eight bytes.
std::string sceneBytes(uint8_t base, uint8_t shape, uint8_t ratio, uint8_t grid, uint8_t hist, uint8_t calc,
                       uint16_t seed, uint8_t colour) {
    std::string s(kSceneLevels, '\0');
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) s[j * 8 + i] = static_cast<char>(std::min(255, base + 20 * i + 8 * j));
    }
    const uint8_t d[kSceneBytes] = {shape, ratio, grid, hist, calc, static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8),
                                    colour};
    return s + std::string(reinterpret_cast<const char*>(d), sizeof d);
}

// A word placed into a record after its fill: word index, value.
struct Patch {
    uint32_t at;
    uint32_t value;
};

// An item as the target reads it: the record at its full size, data present, the record filled
// with one repeated word and then patched, and its pointer fields set by `pointer` (bytes as
// place_pointers reads them).
struct SeedItem {
    SeedItem(uint32_t t, uint32_t w, std::string p = "", std::vector<Patch> ps = {})
        : type(t), word(w), pointer(std::move(p)), patches(std::move(ps)) {}
    uint32_t type;
    uint32_t word;
    std::string pointer;
    std::vector<Patch> patches;
};

class Program {
public:
    Program& property(const char* name, const char* value) {
        w_.byte(kOpProperty).byte(nameIndex(name));
        uint32_t choice = 0;
        while (std::string(kPropertyValues[choice]) != value) ++choice;
        w_.byte(static_cast<uint8_t>(choice));
        return *this;
    }
    Program& init(uint32_t sensor, const std::vector<SeedItem>& items) {
        w_.byte(kOpInit).byte(indexOf(kSensors, sensor));
        group(sensor, kInit, 0, kIn, items);
        return *this;
    }
    // ae_algo_init with the default platform's fixed record: its bytes, the init mode as the record
    // says, a gain list of `gains` gains, every address present, a zeroed tuning record.
    Program& initV6s(uint32_t sensor, const ae_init_record_v6_s& record, uint8_t gains) {
        w_.byte(kOpInit).byte(indexOf(kSensors, sensor));
        w_.byte(0).byte(indexOf(kArgSizes, static_cast<uint32_t>(sizeof record))).byte(1);  // the record's size, present
        w_.bytes(&record, sizeof record).byte(1).byte(gains);
        w_.byte(1).byte(1).byte(1).byte(1).byte(0);
        return *this;
    }
    // The default platform's main: its fixed record for camera `sensor` alone, the three statistics
    // buffers present (each the given head bytes, at most 64, then zeros), the LTM statistics, no
    // mHDR statistics, an output record.
    Program& mainV6s(uint32_t sensor, const std::string& raw, const std::string& block, const std::string& calc) {
        w_.byte(kOpMain).byte(indexOf(kSensors, sensor));
        ae_main_in_v6_s rec = {};
        rec.master_id = sensor;
        w_.byte(kV6sOwnSize).bytes(&rec, sizeof rec);
        for (const std::string* head : {&raw, &block, &calc}) w_.byte(1).bytes(head64(*head).data(), 64);
        // An LTM grid of 4 x 4 blocks of 16 bins over 0..1023, both buffers present (zeros).
        w_.byte(1).byte(4).byte(4).byte(16).u32(1023).byte(1).bytes(head64("").data(), 64);
        w_.byte(1).bytes(head64("").data(), 64).byte(1);
        const ae_mhdr_stat_v6_s mhdr = {};
        w_.bytes(&mhdr, sizeof mhdr).byte(0).byte(0);  // no sensor buffer, no mHDR record
        const ae_main_out_v6_s out = {};
        w_.byte(kV6sOwnSize).bytes(&out, sizeof out).byte(1);  // the output; the input present
        return *this;
    }
    // The default platform's main with every statistics buffer drawn from one scene (`scene`, as
    // sceneBytes writes it): the raw buffer takes its levels and description, the block,
    // calculated, LTM (4 x 4 blocks of 16 bins over 0..1023) and mHDR sensor buffers follow it; the
    // mHDR record ready at a ratio of 400 percent.
    Program& mainV6sScene(uint32_t sensor, const std::string& scene) {
        w_.byte(kOpMain).byte(indexOf(kSensors, sensor));
        ae_main_in_v6_s rec = {};
        rec.master_id = sensor;
        w_.byte(kV6sOwnSize).bytes(&rec, sizeof rec);
        const uint8_t pick = kSceneBit | 1;
        const std::string follow = std::string(kSceneLevels, '\0') + scene.substr(kSceneLevels);
        w_.byte(pick).bytes(scene.data(), scene.size());
        w_.byte(pick).bytes(follow.data(), follow.size()).byte(pick).bytes(follow.data(), follow.size());
        w_.byte(1).byte(4).byte(4).byte(16).u32(1023);
        w_.byte(pick).bytes(follow.data(), follow.size()).byte(pick).bytes(follow.data(), follow.size()).byte(1);
        ae_mhdr_stat_v6_s mhdr = {};
        mhdr.valid = 1;
        mhdr.ratio = 400;
        w_.bytes(&mhdr, sizeof mhdr).byte(pick).bytes(follow.data(), follow.size()).byte(1);
        const ae_main_out_v6_s out = {};
        w_.byte(kV6sOwnSize).bytes(&out, sizeof out).byte(1);
        return *this;
    }
    // A control of the default platform with the record it takes: VSYNC and ONCHANGE (the latter
    // with the fuzzer's exposure tables and tuning record) a whole record; GetAEInfo and GetExif an
    // output record of two buffer addresses; LastResult the applied record `record` (an
    // ae_main_out_v6_s) without manual exposure.
    Program& ctrlV6s(uint32_t sensor, uint32_t id, const void* record, size_t size) {
        // Control 0 as picked, then the program's second choice: the id itself.
        w_.byte(kOpCtrl).byte(indexOf(kSensors, sensor)).byte(indexOf(kCtrlIds, 0u)).byte(0).byte(static_cast<uint8_t>(id));
        switch (id) {
            case AE_V6_S_CTRL_VSYNC: w_.byte(kV6sOwnSize).bytes(record, size); break;
            case AE_V6_S_CTRL_ONCHANGE: w_.byte(kV6sOwnSize).bytes(record, size).byte(1).byte(1).byte(1); break;
            case AE_V6_S_CTRL_LAST_RESULT: {
                const uint8_t words[16] = {};
                w_.bytes(words, sizeof words).byte(1).bytes(head64(std::string(static_cast<const char*>(record), size)).data(), 64);
                w_.byte(1);  // the record's own size
                break;
            }
            default: w_.byte(1).bytes(head64("").data(), 64).byte(1).bytes(head64("").data(), 64).byte(1); break;
        }
        w_.byte(1);  // the input present
        return *this;
    }
    Program& main(uint32_t sensor, const std::vector<SeedItem>& in, const std::vector<SeedItem>& out) {
        w_.byte(kOpMain).byte(indexOf(kSensors, sensor));
        group(sensor, kMain, 0, kIn, in);
        group(sensor, kMain, 0, kOut, out);
        return *this;
    }
    Program& ctrl(uint32_t sensor, uint32_t id, const std::vector<SeedItem>& in, const std::vector<SeedItem>& out) {
        w_.byte(kOpCtrl).byte(indexOf(kSensors, sensor)).byte(indexOf(kCtrlIds, id));
        group(sensor, kCtrl, id, kIn, in);
        group(sensor, kCtrl, id, kOut, out);
        return *this;
    }
    Program& ext(uint32_t sensor, uint32_t id, const std::vector<SeedItem>& in, const std::vector<SeedItem>& out) {
        w_.byte(kOpExt).byte(indexOf(kSensors, sensor)).byte(indexOf(kExtIds, id));
        group(sensor, kExt, id, kIn, in);
        group(sensor, kExt, id, kOut, out);
        return *this;
    }
    // ae_algo_ctrl id 14 (or, with ext, ae_algo_ext id 0) with an honest item; no output group.
    Program& platform(uint32_t sensor, uint32_t platform, bool ext) {
        w_.byte(ext ? kOpExt : kOpCtrl).byte(indexOf(kSensors, sensor));
        w_.byte(ext ? indexOf(kExtIds, 0u) : indexOf(kCtrlIds, 14u));
        // Size 16, an item, type 0, size 4, the platform, with data.
        w_.byte(1).byte(1).byte(1).byte(1).byte(indexOf(kPlatforms, platform)).byte(1);
        noGroup();
        if (platform <= AE_PLATFORM_V7_S) platforms_[sensor] = platform;
        return *this;
    }
    // ae_algo_ctrl id 11 with the host's callbacks; no output group.
    Program& callbacks(uint32_t sensor, uint8_t mask) {
        w_.byte(kOpCtrl).byte(indexOf(kSensors, sensor)).byte(indexOf(kCtrlIds, 11u));
        // Size 16, an item, type 0, size 256, the callbacks of the mask, with data.
        w_.byte(1).byte(1).byte(1).byte(1).byte(mask).byte(1);
        noGroup();
        return *this;
    }
    Program& reset(uint32_t sensor) {
        w_.byte(kOpReset).byte(indexOf(kSensors, sensor));
        platforms_.erase(sensor);
        return *this;
    }
    const std::string& bytes() const { return w_.data(); }

private:
    void noGroup() { w_.byte(1).byte(0); }  // size 16, no group
    static constexpr uint8_t kV6sOwnSize = 2;  // a fixed record at its own size
    static std::string head64(std::string bytes) {
        bytes.resize(64, '\0');
        return bytes;
    }

    void group(uint32_t sensor, Call call, uint32_t id, Dir dir, const std::vector<SeedItem>& items) {
        w_.byte(1).byte(1).byte(static_cast<uint8_t>(items.size()));  // size 16, a group, count
        if (!items.empty()) w_.byte(1);                                 // an item array
        const auto platform = platforms_.find(sensor);
        const Site site = {platform != platforms_.end() && platform->second == AE_PLATFORM_V7_S ? kV7s : kPlain, call,
                           id, dir};
        std::vector<uint32_t> known;
        for (const ItemLayout& l : kItemLayouts) {
            if (site.holds(l)) known.push_back(l.type);
        }
        for (const SeedItem& item : items) {
            uint8_t index = 0;
            while (index < known.size() && known[index] != item.type) ++index;
            w_.byte(1).byte(index);                 // a known type
            w_.byte(kSizeChoices);                  // the record's own size
            w_.byte(1);                             // with data
            const ItemLayout* layout = find_layout(site, item.type);
            // One word throughout, then the patches (word index below the record's words, a word
            // of the input).
            w_.byte(kFillWord).u32(item.word).byte(static_cast<uint8_t>(item.patches.size()));
            for (const Patch& patch : item.patches) {
                w_.below(layout->max / 4, patch.at).byte(indexOf(kWords, kFromInput)).u32(patch.value);
            }
            if (layout->pointer != kNoPointer) {
                w_.byte(1).bytes(item.pointer.data(), item.pointer.size());  // not null, then its bytes
            }
        }
    }

    FuzzWriter w_;
    std::map<uint32_t, uint32_t> platforms_;  // as the target tracks them (no property override here)
};

// Pointer-field bytes as place_pointers reads them: a block of `size` bytes (below 256) filled
// with one word.
std::string block(uint8_t size, uint32_t word) {
    FuzzWriter w;
    w.byte(1).byte(size).byte(kFillWord).u32(word).byte(0);
    return w.data();
}
// The bytes of a whole statistics buffer after its null choice: one word throughout and an AAO
// grid of width x height blocks.
std::string statBuffer(uint8_t width, uint8_t height, uint32_t word) {
    FuzzWriter w;
    w.byte(4).byte(indexOf(kBlockSizes, AE_STAT_BUFFER_SIZE));   // a listed size: the whole buffer
    w.byte(kFillWord).u32(word).byte(0);                         // one word, no patches
    w.byte(kGridKeep).byte(width - 1).byte(height - 1);          // the grid
    return w.data();
}
// Four statistics descriptors (main, face, AI face, AI scene): a whole main buffer, the rest absent.
std::string statDescs(uint8_t width, uint8_t height, uint32_t word) {
    std::string bytes = statBuffer(width, height, word);
    for (int i = 1; i < 4; ++i) bytes += std::string("\0\0", 2);  // null, size 0
    return bytes;
}
std::string grid(uint8_t width, uint8_t height) {
    FuzzWriter w;
    w.byte(width).byte(height).byte(kFillWord).u32(1).byte(0);
    return w.data();
}
std::string pair() {
    FuzzWriter w;
    w.byte(kFillWord).u32(1024).byte(0).byte(kFillWord).u32(1024).byte(0).u32(16).byte(3);
    return w.data();
}
const std::string kTuningPaths(1, static_cast<char>(kPathsTuning));
const std::string kHostCallbacks(1, '\x0f');

bool writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool writeProgram(const fs::path& dir, const char* name, const Program& program) {
    return writeBytes(dir / name, program.bytes());
}

bool writeProgramSeeds(const fs::path& dir) {
    const std::vector<SeedItem> initItems = {{0, 1, ""}, {1, 1000, ""}, {3, 1, kTuningPaths}};
    Program v7;
    v7.property("vendor.debug.ae.log.enable", "1")
        .property("vendor.debug.ae.log.level", "-1")
        .platform(0, 1, false)
        .init(0, initItems)
        .ctrl(0, AE_ALGO_CTRL_SET_VSYNC_INFO, {{0, 1, ""}, {1, 1, ""}, {4, 2, ""}}, {})
        .ctrl(0, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{0, 1, ""}, {2, 0, pair()}, {4, 1, ""}}, {})
        .main(0, {{0, 0, ""}, {1, 0, block(200, 500)}}, {{2, 0, ""}, {3, 0, ""}})
        .ext(0, AE_EXT_CTRL_GET_PARA_INFO, {{1, 1, kTuningPaths}, {8, 0, pair()}}, {{3, 0, ""}, {6, 0, ""}})
        .ctrl(0, AE_ALGO_CTRL_GET_AE_INFO, {}, {{1, 0, ""}})
        .reset(0);

    Program dump;
    dump.property("vendor.debug.ae.if.dump.enable", "1")
        .property("vendor.debug.ae.log.enable", "1")
        .property("vendor.debug.ae.log.level", "-1")
        .platform(1, 1, true)
        .ext(1, AE_EXT_CTRL_SET_FUNC, {{0, 0, kHostCallbacks}}, {})
        .init(1, initItems)
        .ctrl(1, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{2, 0, pair()}, {8, 0, grid(3, 2)}}, {})
        .ctrl(1, AE_ALGO_CTRL_SET_VSYNC_INFO, {{10, 0, grid(2, 2)}, {12, 0, block(100, 7)}, {13, 0, block(40, 9)}}, {})
        .main(1, {{0, 1, ""}, {1, 0, block(64, 3)}, {4, 0, block(0, 0)}, {6, 0, block(16, 1)}}, {{2, 0, ""}})
        .ctrl(1, AE_ALGO_CTRL_DBG_INFO, {{1, 0, block(32, 0)}}, {{2, 0, block(0, 0)}, {3, 0, ""}})
        .reset(1);

    Program sensors;
    for (const uint32_t s : {0u, 1u, 2u, 3u, 9u, 10u, 12u}) sensors.platform(s, 1, s % 2 != 0).init(s, initItems);
    sensors.reset(2).init(2, initItems).ext(12, AE_EXT_CTRL_GET_PIPE_INFO, {{2, 1, kTuningPaths}}, {{7, 0, ""}});

    Program frontEnd;
    frontEnd.callbacks(0, 0x0f)
        .init(3, {{0, 1, ""}})
        .main(3, {}, {})
        .ext(3, 8, {}, {})
        .platform(3, 7, false)
        .reset(3)
        .reset(0xFFFFFFFFu);

    // A camera session: the platform, init with the tuning, the device, then per frame the VSYNC
    // items (keys, state and lock, AAO window) and a main call on a whole statistics buffer with
    // both outputs; a few queries between frames, and a slave sensor following sensor 0.
    constexpr int32_t kPreview = 1, kPrecapture = 2, kStrobe = 5;  // VSYNC states
    struct Frame {
        int32_t state, lock;
        uint32_t luma;  // every statistics word
    } frameSteps[] = {{kPreview, 0, 0x200}, {kPreview, 0, 0x180}, {kPreview, 1, 0x400},
                      {kPrecapture, 0, 0x300}, {kStrobe, 0, 0x300}, {kPreview, 0, 0x100}};
    Program frames;
    frames.property("vendor.debug.ae.log.enable", "1");
    for (const uint32_t s : {0u, 1u}) {
        frames.platform(s, 1, false)
            .init(s, initItems)
            .ctrl(s, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{0, 0, "", {{5, 50}}}, {2, 0, pair()}}, {});
    }
    uint32_t frame = 0;
    for (const Frame& f : frameSteps) {
        ++frame;
        for (const uint32_t s : {0u, 1u}) {
            frames
                .ctrl(s, AE_ALGO_CTRL_SET_VSYNC_INFO,
                      {{0, frame, ""}, {1, 0, "", {{0, static_cast<uint32_t>(f.state)}, {3, static_cast<uint32_t>(f.lock)}}},
                       {4, 0, "", {{1, 31}, {3, 23}}}},
                      {})
                // Camera s, master 0.
                .main(s, {{0, 0, "", {{0, s}}}, {1, 0, statBuffer(32, 24, f.luma)}}, {{2, 0, ""}, {3, 0, ""}});
        }
        if (frame == 2) {
            frames.ext(0, AE_EXT_CTRL_GET_PIPE_INFO, {{1, 0, ""}}, {{7, 0, ""}})
                .ext(0, AE_EXT_CTRL_GET_PIPE_INFO, {{1, 1, ""}, {3, 0, statDescs(32, 24, 0x200)}}, {{7, 0, ""}});
        }
        if (frame == 4) {
            frames.ext(0, AE_EXT_CTRL_GET_AAHO_CFG, {{1, 32, "", {{5, 4000}, {6, 3000}}}}, {{2, 0, ""}})
                .ext(0, AE_EXT_CTRL_GET_PARA_INFO, {{8, 0, pair()}}, {{2, 0, ""}, {3, 0, ""}})
                .ctrl(0, AE_ALGO_CTRL_GET_AE_INFO, {}, {{1, 0, ""}});
        }
    }
    frames.reset(1).reset(0);

    // The same session in an HDR target mode with a face, the face statistics, the largest grid
    // and a saturated scene, with the debug collection, the one-shot lines and the cache on.
    Program hdrFace;
    hdrFace.property("vendor.debug.ae.dump.enable", "1")
        .property("vendor.debug.ae.oneshot.enable", "1")
        .property("vendor.debug.ae.cache.enable", "1")
        .platform(0, 1, false)
        .init(0, initItems)
        .ctrl(0, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{0, 0, "", {{4, 2}, {5, 60}}}, {2, 0, pair()}}, {});
    for (uint32_t n = 1; n <= 4; ++n) {
        // Face windows of 100s, one face (the count is word 400 of the face record).
        hdrFace
            .ctrl(0, AE_ALGO_CTRL_SET_VSYNC_INFO,
                  {{0, n, ""}, {1, 0, "", {{0, static_cast<uint32_t>(kPreview)}}}, {4, 0, "", {{1, 127}, {3, 127}}},
                   {6, 100, "", {{400, 1}}}},
                  {})
            .main(0, {{0, 0, ""}, {1, 0, statBuffer(128, 128, 0xFFF)}, {4, 0, statBuffer(128, 128, 0x800)}},
                  {{2, 0, ""}, {3, 0, ""}});
    }
    hdrFace.ext(0, AE_EXT_CTRL_GET_PIPE_INFO, {{1, 1, ""}, {3, 0, statDescs(128, 128, 0xFFF)}}, {{7, 0, ""}})
        .ctrl(0, AE_ALGO_CTRL_GET_EXIF_DATA, {}, {{1, 0, ""}})
        .reset(0);

    // After a frame, the queries that build exposure tables from the host's device: exposure
    // setting and list, multi-shot plan, EV values.
    FuzzWriter sharedFill;
    sharedFill.byte(kFillWord).u32(0).byte(0);
    Program queries;
    queries.platform(0, 1, false)
        .init(0, initItems)
        .ctrl(0, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{2, 0, pair()}}, {})
        .ctrl(0, AE_ALGO_CTRL_SET_VSYNC_INFO, {{0, 1, ""}, {1, 0, "", {{0, static_cast<uint32_t>(kPreview)}}}}, {})
        .main(0, {{0, 0, ""}, {1, 0, statBuffer(16, 12, 0x200)}}, {{2, 0, ""}})
        .ext(0, AE_EXT_CTRL_GET_EXP_SETTING, {{0, 0, ""}, {1, 0, "", {{0, 5000}, {1, 30}}}, {2, 0, pair()}, {3, 50, ""}},
             {{6, 0, ""}, {7, 0, ""}})
        .ext(0, AE_EXT_CTRL_GET_MSHOT_SETTING,
             {{0, 1, ""}, {1, 1, kTuningPaths}, {2, 0, pair()}, {3, 1, ""}, {5, 1, sharedFill.data()}}, {{7, 0, ""}})
        .ext(0, AE_EXT_CTRL_GET_EV_INFO, {{0, 1, ""}}, {{1, 0, ""}})
        .reset(0);

    // The same camera session on v7_s, with what only that platform reads: the LTM statistics
    // interval among the VSYNC items, the statistics and pipe frames' exposures and the interval in
    // the pipe-information query, its own debug-information record.
    Program v7s;
    v7s.property("vendor.debug.ae.log.enable", "1")
        .platform(0, AE_PLATFORM_V7_S, false)
        .init(0, initItems)
        .ctrl(0, AE_ALGO_CTRL_SET_RUN_TIME_INFO, {{0, 0, "", {{5, 50}}}, {2, 0, pair()}}, {});
    frame = 0;
    for (const Frame& f : frameSteps) {
        ++frame;
        v7s.ctrl(0, AE_ALGO_CTRL_SET_VSYNC_INFO,
                 {{0, frame, ""}, {1, 0, "", {{0, static_cast<uint32_t>(f.state)}, {3, static_cast<uint32_t>(f.lock)}}},
                  {4, 0, "", {{1, 31}, {3, 23}}}, {15, 2, ""}},
                 {})
            .main(0, {{0, 0, ""}, {1, 0, statBuffer(32, 24, f.luma)}}, {{2, 0, ""}, {3, 0, ""}});
        if (frame == 2) {
            v7s.ext(0, AE_EXT_CTRL_GET_PIPE_INFO,
                    {{1, 1, ""}, {3, 0, statDescs(32, 24, 0x200)}, {10, 0, "", {{0, 40}, {2, 10000}}},
                     {11, 0, "", {{0, 10000}}}, {12, 3, ""}},
                    {{7, 0, ""}});
        }
        if (frame == 4) {
            v7s.ctrl(0, AE_ALGO_CTRL_DBG_INFO, {{1, 0, block(32, 0)}}, {{2, 0, block(0, 0)}, {3, 0, ""}})
                .ctrl(0, AE_ALGO_CTRL_GET_AE_INFO, {}, {{1, 0, ""}})
                .ctrl(0, AE_ALGO_CTRL_GET_EXIF_DATA, {}, {{1, 0, ""}});
        }
    }
    v7s.reset(0);

    // The default platform: a sensor that never selects one starts from the fixed init record
    // (full, then partial with an EV compensation), its main and controls are refused; another
    // selects it by number and is reset.
    ae_init_record_v6_s record;
    std::memset(&record, 0, sizeof record);
    record.init_mode = AE_V6_S_INIT_FULL;
    record.init_setting = {10000, 2048, 8192, 0};
    record.hdr_ratio_pct = 400;
    record.idx = 50;
    record.idx_f = 5000;
    record.finer_base = 100;
    record.idx_f_max = 10000;
    record.idx_max = 100;
    record.bv_max = 120;
    record.bv_min = -40;
    record.exp_unit = 10000;
    record.device.fno_x10 = 20;
    record.device.min_gain = 1024;
    record.device.max_gain = 16384;
    record.device.iso_base = 100;
    ae_init_record_v6_s partial = record;
    partial.init_mode = 0;
    partial.ev_code = 45;
    Program v6s;
    v6s.property("vendor.debug.ae.log.enable", "1")
        .initV6s(3, record, 16)
        .initV6s(3, partial, 16)
        .main(3, {{0, 0, ""}}, {{2, 0, ""}})
        .ctrl(3, AE_ALGO_CTRL_SET_VSYNC_INFO, {{0, 1, ""}}, {})
        .ext(3, AE_EXT_CTRL_GET_EV_INFO, {{0, 1, ""}}, {{1, 0, ""}})
        .platform(2, AE_PLATFORM_V6_S, false)
        .initV6s(2, record, 64)
        .reset(2)
        .reset(3);

    // A camera session on the default platform: init from the fixed record, ONCHANGE with the
    // tables, then per frame VSYNC and the main on the three statistics buffers (block grid 120 x
    // 90, a luminance in the first blocks, a window in the calculated statistics). Real-time tuning
    // writes two flow words (64-bit instance offsets of the frame-rate limits) and takes them back;
    // the freeze property makes a VSYNC take the backup and later ones restore it; LastResult,
    // GetAEInfo and GetExif between frames; the last freeze backup is held across the reset.
    const ae_onchange_v6_s onchange = {120, -40, 100, 0, 100, 0, 101, 100, 0, 0, 10000, 1, {}, 0, 0, 0};
    Program v6sFrames;
    v6sFrames.property("vendor.debug.ae.log.enable", "1")
        .property("vendor.debug.ae.log.level", "-1")
        .initV6s(0, record, 16)
        .ctrlV6s(0, AE_V6_S_CTRL_ONCHANGE, &onchange, sizeof onchange);
    auto rtt = [](uint32_t kind, uint32_t offset) { return AE_V6_S_RTT_SET | kind << 4 | 4u << 8 | offset << 16; };
    ae_main_out_v6_s applied = {};
    applied.exp = 10000;
    applied.afe_gain = 2048;
    frame = 0;
    for (const Frame& f : frameSteps) {
        ++frame;
        ae_vsync_v6_s vs = {};
        vs.req_num = static_cast<int32_t>(frame);
        vs.ae_state = static_cast<uint32_t>(f.state);
        vs.lock_a = f.lock;
        vs.fps_min = 150;
        vs.fps_max = 300;
        vs.cycle_cnt = frame;
        if (frame == 2) {
            vs.rtt_on = 1;
            vs.rtt_count = 2;
            vs.rtt[0] = {rtt(0, 468), 100};
            vs.rtt[1] = {rtt(1, 472), 240};
        }
        if (frame == 3) v6sFrames.property("vendor.debug.ae.freeze", "1");
        if (frame == 5) v6sFrames.property("vendor.debug.ae.freeze", "0");
        const uint32_t raw[] = {120, 90, f.luma << 16 | f.luma, f.luma << 16 | f.luma};
        const uint32_t block[] = {f.luma, f.luma, f.luma, f.luma};
        const uint32_t calc[] = {0, frame, 0, 119, 0, 89};
        v6sFrames.ctrlV6s(0, AE_V6_S_CTRL_VSYNC, &vs, sizeof vs)
            .mainV6s(0, std::string(reinterpret_cast<const char*>(raw), sizeof raw),
                     std::string(reinterpret_cast<const char*>(block), sizeof block),
                     std::string(reinterpret_cast<const char*>(calc), sizeof calc));
        if (frame == 2) v6sFrames.ctrlV6s(0, AE_V6_S_CTRL_LAST_RESULT, &applied, sizeof applied);
        if (frame == 4) {
            v6sFrames.ctrlV6s(0, AE_V6_S_CTRL_GET_AE_INFO, nullptr, 0).ctrlV6s(0, AE_V6_S_CTRL_GET_EXIF, nullptr, 0);
        }
    }
    ae_vsync_v6_s last = {};
    last.req_num = 7;
    last.ae_state = kPreview;
    v6sFrames.property("vendor.debug.ae.freeze", "1")
        .ctrlV6s(0, AE_V6_S_CTRL_VSYNC, &last, sizeof last)
        .mainV6s(0, "", "", "")
        .ctrlV6s(0, AE_V6_S_CTRL_VSYNC, &last, sizeof last)
        .reset(0);

    // The same camera on frames whose statistics are drawn whole from scenes: a smooth gradient, a
    // saturated sky with noise, a saturated spot with hostile blocks, a spiking histogram, totals
    // at half, a grid one beyond its table and one of all ones, a repeated key and an inverted
    // window, quadrants of noise with overflowing counts, a small grid and calculated words all
    // ones, a black band with noisy histograms, zero totals, the window at the int32 ends and the
    // key at its largest (the next frame's key wraps), then the gradient again.
    Program v6sScenes;
    v6sScenes.property("vendor.debug.ae.log.enable", "1")
        .property("vendor.debug.ae.log.level", "-1")
        .initV6s(0, record, 16)
        .ctrlV6s(0, AE_V6_S_CTRL_ONCHANGE, &onchange, sizeof onchange);
    const std::string scenes[] = {
        sceneBytes(20, 0x01, 8, 0x00, 0x00, 0x00, 1, 0x77),  sceneBytes(40, 0x25, 16, 0x00, 0x10, 0x00, 2, 0x69),
        sceneBytes(10, 0x50, 4, 0xED, 0x0D, 0x13, 3, 0x77),  sceneBytes(60, 0x0E, 1, 0xBA, 0x32, 0x24, 4, 0xA5),
        sceneBytes(90, 0x33, 63, 0x00, 0x07, 0x1E, 5, 0x77), sceneBytes(20, 0x01, 8, 0x00, 0x00, 0x00, 6, 0x77),
    };
    frame = 0;
    for (const std::string& scene : scenes) {
        ++frame;
        ae_vsync_v6_s vs = {};
        vs.req_num = static_cast<int32_t>(frame);
        vs.ae_state = kPreview;
        vs.fps_min = 150;
        vs.fps_max = 300;
        vs.cycle_cnt = frame;
        v6sScenes.ctrlV6s(0, AE_V6_S_CTRL_VSYNC, &vs, sizeof vs).mainV6sScene(0, scene);
    }
    v6sScenes.ctrlV6s(0, AE_V6_S_CTRL_GET_AE_INFO, nullptr, 0).ctrlV6s(0, AE_V6_S_CTRL_GET_EXIF, nullptr, 0).reset(0);

    return writeProgram(dir, "v6_s_scenes.bin", v6sScenes) && writeProgram(dir, "v6_s_frames.bin", v6sFrames) &&
           writeProgram(dir, "v7_s_frames.bin", v7s) &&
           writeProgram(dir, "v6_s_init.bin", v6s) &&
           writeProgram(dir, "v7_0_queries.bin", queries) && writeProgram(dir, "v7_0_frames.bin", frames) && writeProgram(dir, "v7_0_frames_hdr_face.bin", hdrFace) && writeProgram(dir, "v7_0_init_frame.bin", v7) && writeProgram(dir, "api_dump.bin", dump) &&
           writeProgram(dir, "ten_sensors.bin", sensors) && writeProgram(dir, "front_end.bin", frontEnd);
}


// ---- sync seeds -------------------------------------------------------------------------------

namespace sync_seed {

using namespace fuzz_ae_sync;

// A record's fill as fill() reads it.
std::string head(const void* record, size_t size) {  // the record's bytes (at most 256), no patches
    FuzzWriter w;
    w.byte(kFillHead).bytes(record, size < 256 ? size : 256).byte(0);
    return w.data();
}
std::string zeros() { return std::string{static_cast<char>(kFillZero), 0}; }
// One word throughout, then words of the record (index, value) replaced.
std::string words(uint32_t word, uint32_t record_words, const std::vector<Patch>& patches = {}) {
    FuzzWriter w;
    w.byte(kFillWord).u32(word).byte(static_cast<uint8_t>(patches.size()));
    for (const Patch& p : patches) w.below(record_words, p.at).byte(indexOf(kWords, kFromInput)).u32(p.value);
    return w.data();
}

// A camera's device record (f/2, gains 1x to 16x, 10 us lines) and a gain table of 16 gains.
std::string deviceRecords() {
    const ae_device_info device = {{0, 0}, 200, 1024, 16384, 100, 100, 64, 10000, 0, 10, 500, 0, 0};
    FuzzWriter w;
    w.u32(16);
    return head(&device, sizeof device) + w.data();
}

constexpr uint32_t kExpWords = sizeof(ae_exp_setting_info) / 4;

struct Item {
    uint32_t cam;
    uint32_t type;
    std::string fill;
    std::string extra;  // what the target reads after the fill for this type
};

class SyncProgram {
public:
    SyncProgram& property(const char* name, const char* value) {
        w_.byte(kSyncOpProperty);
        uint8_t n = 0;
        while (std::string(kSyncPropertyNames[n]) != name) ++n;
        uint32_t choice = 0;
        while (std::string(kPropertyValues[choice]) != value) ++choice;
        w_.byte(n).byte(static_cast<uint8_t>(choice));
        return *this;
    }
    // Platform v7_0, the plausible tuning, the target mode; device records on first use.
    SyncProgram& aeInit(uint32_t cam, uint32_t targetMode, bool firstRecords) {
        w_.byte(kSyncOpAeInit).byte(indexOf(kSyncCameras, cam)).byte(indexOf(kAePlatforms, 1u)).byte(0);
        w_.byte(indexOf(kTargetModes, targetMode));
        if (firstRecords) put(deviceRecords());
        return *this;
    }
    // `scene` (as sceneBytes writes it), when given, draws the statistics over the word's fill.
    SyncProgram& aeFrame(uint32_t cam, uint32_t master, uint32_t luma, uint8_t w, uint8_t h,
                         const std::string& scene = "") {
        w_.byte(kSyncOpAeFrame).byte(indexOf(kSyncCameras, cam)).byte(indexOf(kSyncCameras, master));
        const uint8_t w_choice = static_cast<uint8_t>((w - 1) | (scene.empty() ? 0 : kSceneBit));
        w_.byte(indexOf(kFrameStates, 1u)).byte(0).u32(luma).byte(w_choice).byte(static_cast<uint8_t>(h - 1));
        // The statistics were taken at an exposure whose every word is 1024: valid, with gains.
        w_.byte(1);
        put(words(1024, kExpWords));
        put(scene);
        return *this;
    }
    SyncProgram& aeReset(uint32_t cam) {
        w_.byte(kSyncOpAeReset).byte(indexOf(kSyncCameras, cam));
        return *this;
    }
    SyncProgram& platform(uint32_t platform) {
        w_.byte(kSyncOpPlatform).byte(1).byte(1).byte(1).byte(indexOf(kSyncPlatforms, platform));
        return *this;
    }
    SyncProgram& init() {
        w_.byte(kSyncOpInit).byte(0).byte(1);  // null input, size 0
        return *this;
    }
    SyncProgram& ctrl(uint32_t id, SyncCall call, const std::vector<Item>& items) {
        w_.byte(kSyncOpCtrl).byte(indexOf(kSyncCtrlIds, id));
        group(call, items);
        w_.byte(1).byte(0);  // no output group
        return *this;
    }
    SyncProgram& main(const std::vector<Item>& in, const std::vector<Item>& out) {
        w_.byte(kSyncOpMain);
        group(kSyncMainIn, in);
        group(kSyncMainOut, out);
        return *this;
    }
    SyncProgram& reset() {
        w_.byte(kSyncOpReset);
        return *this;
    }
    // The default platform's records: present, of their own size.
    SyncProgram& v6sInit(uint32_t cams) {
        const aesync_init_v6_s rec = {cams, 0};
        w_.byte(kSyncOpV6s).byte(kV6sInit).byte(1).byte(1);
        put(head(&rec, sizeof rec));
        return *this;
    }
    SyncProgram& v6sVsync(uint32_t master, uint32_t app) {
        const aesync_vsync_v6_s rec = {{0, 0}, master, app, 0, 1000};
        w_.byte(kSyncOpV6s).byte(kV6sVsync).byte(1).byte(1);
        put(head(&rec, sizeof rec));
        w_.byte(indexOf(kSyncCameras, master));
        return *this;
    }
    // Per camera 0..3: target mode and binning ratio; the other words from one fill.
    SyncProgram& v6sVsyncV2(const uint32_t (&modes)[4], const uint32_t (&bins)[4], uint32_t word) {
        w_.byte(kSyncOpV6s).byte(kV6sVsyncV2).byte(1).byte(1);
        put(words(word, sizeof(aesync_vsync_v2_v6_s) / 4));
        for (uint32_t c = 0; c < 4; ++c) {
            w_.byte(indexOf(kSyncCameras, c)).byte(indexOf(kTargetModes, modes[c])).byte(indexOf(kBinRatios, bins[c]));
        }
        return *this;
    }
    SyncProgram& v6sHdrInfo() {
        w_.byte(kSyncOpV6s).byte(kV6sHdrInfo).byte(1).byte(1);
        return *this;
    }
    SyncProgram& v6sExif() {
        w_.byte(kSyncOpV6s).byte(kV6sExif).byte(1);
        return *this;
    }
    // Cameras 0..3, camera `aao` with AAO (none with 4); each result at its own exposure; the
    // cameras' host records on their first frame.
    SyncProgram& v6sMain(uint32_t aao, bool first) {
        w_.byte(kSyncOpV6s).byte(kV6sMain).byte(1).byte(1);
        put(zeros());
        w_.byte(1).byte(1);
        put(zeros());
        for (uint32_t c = 0; c < 4; ++c) {
            ae_main_out_v6_s r = {};
            r.exp = 1000u << c;
            r.afe_gain = 2048;
            r.isp_gain = 4096;
            r.idx_f = 100 * static_cast<int32_t>(c);
            r.ratio_aec = 400;
            for (uint32_t k = 0; k < 4; ++k) r.hdr[k] = {8000u >> k, 1024, 4096, 0};
            w_.byte(indexOf(kSyncCameras, c)).byte(c == aao ? 0 : 1);
            put(head(&r, sizeof r));
            w_.byte(1).byte(1).byte(1);
            if (!first) continue;
            aesync_pline_v6_s pl = {};
            pl.idx_f_max = 511;
            pl.idx_max = 51;
            pl.finer_base = 10;
            pl.bv_max = 100;
            w_.u32(511).byte(51).byte(4);
            put(words(1024 + 64 * c, 512 * 4));
            put(words(1024, 52 * 4));
            put(head(&pl, sizeof pl));
            const ae_device_block_v6_s dev = {{0, 0}, 20, 1024, 16384, 100, 1, 10, {}, 0, {}, {}};
            put(head(&dev, sizeof dev));
            put(words(c == 0 ? 0u : 500u, 64));  // golden offsets, largest offsets, switches
        }
        return *this;
    }
    const std::string& bytes() const { return w_.data(); }

private:
    void put(const std::string& b) { w_.bytes(b.data(), b.size()); }
    void group(SyncCall call, const std::vector<Item>& items) {
        w_.byte(1).byte(1).byte(static_cast<uint8_t>(items.size()));  // the group's size, a group, count
        if (!items.empty()) w_.byte(1);                                 // an item array
        std::vector<uint32_t> known;
        for (const TypeRecord& r : kTypes) {
            if (r.call == call) known.push_back(r.type);
        }
        for (const Item& item : items) {
            uint8_t index = 0;
            while (index < known.size() && known[index] != item.type) ++index;
            w_.byte(indexOf(kSyncCameras, item.cam)).byte(1).byte(index);  // camera, a known type
            w_.byte(kSizeChoices).byte(1);                                    // the record's size, data
            put(item.fill);
            put(item.extra);
        }
    }
    FuzzWriter w_;
};

constexpr uint32_t kStatWords = sizeof(aesync_fov_stat) / 4;
constexpr uint32_t kSlaveBlockWord = sizeof(aesync_stat_block) / 4;

// A session of three cameras (0 the master) under the sync in one sync mode: the AE instances
// through libmerrow's entry points, the cameras' records on change, then frames: each camera's AE
// frame, the sync's VSYNC items, in statistics mode the overlapping-view statistics, and the sync's
// main call with every camera's AE result; the session ends with the sync reset. With `scenes`
// each AE frame's statistics are drawn from a scene around the camera's level (a gradient, a
// saturated sky, a saturated spot with hostile blocks, noise, a black band) instead of one word.
SyncProgram session(uint32_t mode, bool scenes = false) {
    const uint32_t cams[] = {0, 1, 2};
    SyncProgram p;
    p.property("vendor.debug.ae.log.enable", "1").platform(AESYNC_PLATFORM_V7_0).init();
    for (const uint32_t c : cams) p.aeInit(c, 0, true);
    aesync_fov_info fov = {1, {0, 0, 1000, 0, 750, 4000, 3000, 0}, {0, 100, 900, 100, 700, 4000, 3000, 0}};
    int32_t key[13];
    for (int32_t& k : key) k = 1;
    for (const uint32_t c : cams) {
        uint32_t type = 1 + c;
        fov.slave.cam_id = static_cast<int32_t>(c);
        p.ctrl(AESYNC_CTRL_ONCHANGE, kSyncOnChange,
               {{c, AESYNC_ONCHANGE_CAM_TYPE, head(&type, 4), ""},
                {c, AESYNC_ONCHANGE_DEVICE, zeros(), std::string(1, '\x03')},
                {c, AESYNC_ONCHANGE_KEY, head(key, sizeof key), ""},
                {c, AESYNC_ONCHANGE_FOV, head(&fov, sizeof fov), ""}});
    }
    const uint32_t lumas[] = {0x200, 0x180, 0x300, 0x300, 0x100};
    for (const uint32_t luma : lumas) {
        for (const uint32_t c : cams) {
            const uint8_t shapes[] = {0x01, 0x21, 0x50, 0x0D, 0x33};
            const uint8_t shape = shapes[(luma / 0x80 + c) % 5];
            const std::string scene =
                scenes ? sceneBytes(static_cast<uint8_t>(luma / 16 + 4 * c), shape, 8, 0, 0, 0, static_cast<uint16_t>(luma + c), 0x77)
                       : "";
            p.aeFrame(c, 0, luma + 0x40 * c, 32, 24, scene);
        }
        aesync_vsync_app app = {1, 1000};
        std::vector<Item> vsync = {{0, AESYNC_VSYNC_APP, head(&app, sizeof app), ""}};
        for (const uint32_t c : cams) {
            aesync_vsync_cam cam = {0, 1, c == 2 ? 1u : 0u, 0, mode};
            vsync.push_back({c, AESYNC_VSYNC_CAM, head(&cam, sizeof cam), ""});
        }
        p.ctrl(AESYNC_CTRL_VSYNC, kSyncVsync, vsync);
        if (mode == 0) {
            std::vector<Item> stats;
            for (const uint32_t c : {1u, 2u}) {
                // Master side from camera 0, slave side from the camera; both whole buffers.
                const std::string sides = std::string(1, '\x01') + statBuffer(32, 24, luma) + std::string(1, '\x01') +
                                          statBuffer(32, 24, luma + 0x40 * c);
                stats.push_back({c, AESYNC_ONCHANGE_STAT, words(1, kStatWords, {{0, 0}, {kSlaveBlockWord, c}}), sides});
            }
            p.ctrl(AESYNC_CTRL_ONCHANGE, kSyncOnChange, stats);
        }
        aesync_master_info master = {0, 3};
        aesync_ev_pair ev = {100, 0};
        std::vector<Item> in = {{0, AESYNC_MAIN_IN_MASTER, head(&master, sizeof master), ""}};
        std::vector<Item> out;
        for (const uint32_t c : cams) {
            // The master's exposure valid throughout (every word 1024), the others their AE result.
            if (c == 0) {
                in.push_back({c, AESYNC_MAIN_IN_EXP, words(1024, kExpWords), std::string(1, '\1')});
            } else {
                in.push_back({c, AESYNC_MAIN_IN_EXP, zeros(), std::string(1, '\0')});
            }
            in.push_back({c, AESYNC_MAIN_IN_EV, head(&ev, sizeof ev), ""});
            out.push_back({c, AESYNC_MAIN_OUT_EXP, zeros(), ""});
            out.push_back({c, AESYNC_MAIN_OUT_EV, zeros(), ""});
        }
        p.main(in, out);
    }
    p.reset();
    return p;
}

// Eleven cameras: more AE instances and sync slots than either holds, a camera's instance reset
// under the sync, and the main call naming them all.
SyncProgram elevenCameras() {
    SyncProgram p;
    p.platform(AESYNC_PLATFORM_V7_0).init();
    for (uint32_t c = 0; c < 11; ++c) p.aeInit(c, c == 3 ? 7 : 0, true);
    for (uint32_t c = 0; c < 11; ++c) p.aeFrame(c, 0, 0x200, 16, 12);
    std::vector<Item> vsync;
    for (uint32_t c = 0; c < 11; ++c) {
        aesync_vsync_cam cam = {c == 3 ? 7u : 0u, 1, 0, 0, 1};
        vsync.push_back({c, AESYNC_VSYNC_CAM, head(&cam, sizeof cam), ""});
    }
    p.ctrl(AESYNC_CTRL_VSYNC, kSyncVsync, vsync).aeReset(4);
    aesync_master_info master = {0, 11};
    std::vector<Item> in = {{0, AESYNC_MAIN_IN_MASTER, head(&master, sizeof master), ""}};
    std::vector<Item> out;
    for (uint32_t c = 0; c < 11; ++c) {
        in.push_back({c, AESYNC_MAIN_IN_EXP, zeros(), std::string(1, '\0')});
        out.push_back({c, AESYNC_MAIN_OUT_EXP, zeros(), ""});
    }
    p.main(in, out).reset();
    return p;
}

// The default platform: four cameras on their host records (one with AAO but no instance of its
// own), frames with and without the master, every application type, HDR and binning ratios, the
// HDR information and the EXIF request, and records refused for their size.
SyncProgram v6sSession(bool hdr) {
    SyncProgram p;
    p.property("vendor.debug.ae.log.enable", "1").platform(AESYNC_PLATFORM_V6_S).v6sInit(4).v6sVsync(0, 0);
    const uint32_t modes[4] = {hdr ? 7u : 0u, 0, hdr ? 0u : 9u, 10};
    const uint32_t bins[4] = {500, 0, 2000, 1000};
    p.v6sVsyncV2(modes, bins, hdr ? 1u : 3u).v6sMain(4, true).v6sMain(hdr ? 2 : 4, false);
    p.v6sVsync(1, 2).v6sMain(4, false).v6sVsync(7, 0).v6sMain(4, false).v6sVsync(1, 5).v6sMain(4, false);
    p.v6sHdrInfo().v6sExif().v6sInit(6).v6sMain(4, false).reset();
    return p;
}

}  // namespace sync_seed

bool writeSyncSeeds(const fs::path& dir) {
    bool ok = true;
    const char* names[] = {"session_mode0_statistics.bin", "session_mode1_tuned.bin", "session_mode2_calibration.bin",
                           "session_mode3_keep.bin"};
    for (uint32_t mode = 0; mode < 4; ++mode) ok = ok && writeBytes(dir / names[mode], sync_seed::session(mode).bytes());
    ok = ok && writeBytes(dir / "session_mode0_scenes.bin", sync_seed::session(0, true).bytes());
    ok = ok && writeBytes(dir / "v6s_session.bin", sync_seed::v6sSession(false).bytes());
    ok = ok && writeBytes(dir / "v6s_hdr_master.bin", sync_seed::v6sSession(true).bytes());
    return ok && writeBytes(dir / "eleven_cameras.bin", sync_seed::elevenCameras().bytes());
}


// ---- pipe seeds -------------------------------------------------------------------------------

namespace pipe_seed {

using namespace fuzz_ae_pipe;
using sync_seed::words;
using sync_seed::zeros;

struct Item {
    uint32_t type;
    std::string fill;   // fills that read the same bytes on either pointer size
    std::string extra;  // what the target reads after the fill for this type
};

class PipeProgram {
public:
    PipeProgram& callbacks(uint32_t id) {
        w_.byte(kPipeOpSetFunc).byte(indexOf(kPipeIds, id));
        group(kPipeSetFunc, {{AE_EXT_FUNC_COMMON, zeros(), std::string(1, '\x0f')}});
        return *this;
    }
    PipeProgram& platform(uint32_t id, uint32_t platform) {
        // The item's size, an item, data of 4 bytes, the platform.
        w_.byte(kPipeOpPlatform).byte(indexOf(kPipeIds, id)).byte(1).byte(1).byte(1).byte(1);
        w_.byte(indexOf(kPipePlatforms, platform));
        return *this;
    }
    PipeProgram& init(uint32_t id, const std::vector<Item>& items) {
        w_.byte(kPipeOpInit).byte(indexOf(kPipeIds, id));
        group(kPipeInit, items);
        return *this;
    }
    PipeProgram& main(uint32_t id, const std::vector<Item>& in, const std::vector<Item>& out) {
        w_.byte(kPipeOpMain).byte(indexOf(kPipeIds, id));
        group(kPipeMainIn, in);
        group(kPipeMainOut, out);
        return *this;
    }
    PipeProgram& ctrl(uint32_t ctrl, uint32_t id, PipeCall call, const std::vector<Item>& items) {
        w_.byte(kPipeOpCtrl).byte(indexOf(kPipeCtrlIds, ctrl)).byte(indexOf(kPipeIds, id));
        group(call, items);
        w_.byte(1).byte(0);  // no output group
        return *this;
    }
    PipeProgram& reset(uint32_t id) {
        w_.byte(kPipeOpReset).byte(indexOf(kPipeIds, id));
        return *this;
    }
    const std::string& bytes() const { return w_.data(); }

private:
    void group(PipeCall call, const std::vector<Item>& items) {
        w_.byte(1).byte(1).byte(static_cast<uint8_t>(items.size()));  // the group's size, a group, count
        if (!items.empty()) w_.byte(1);                                 // an item array
        std::vector<uint32_t> known;
        for (const PipeType& t : kPipeTypes) {
            if (t.call == call) known.push_back(t.type);
        }
        for (const Item& item : items) {
            uint8_t index = 0;
            while (index < known.size() && known[index] != item.type) ++index;
            w_.byte(1).byte(index).byte(kSizeChoices).byte(1);  // a known type, the record's size, data
            w_.bytes(item.fill.data(), item.fill.size());
            w_.bytes(item.extra.data(), item.extra.size());
        }
    }
    FuzzWriter w_;
};

// A whole statistics buffer, one word throughout, rows x columns of values.
std::string statBuffer(uint32_t word, uint32_t rows, uint32_t cols) {
    FuzzWriter w;
    w.byte(1);                                  // not null
    w.byte(kFillWord).u32(word).byte(0);        // the fill
    w.byte(indexOf(kStatCounts, kFromInput)).u32(rows).byte(indexOf(kStatCounts, kFromInput)).u32(cols);
    return w.data();
}

// Two exposure records of the capture decision, every word `now`, the exposure to come's time
// word `next`.
std::string hqcIn(uint32_t now, uint32_t next) {
    const uint32_t entry = AE_PIPE_HQC_RECORD_BYTES + AE_PIPE_HQC_ENTRIES + 4 * AE_PIPE_HQC_ENTRY_BYTES;
    return words(now, AE_PIPE_HQC_IN_BYTES / 4, {{(entry + AE_PIPE_HQC_ENTRY_EXP) / 4, next}});
}

// A session of one platform: callbacks, platform, init with the statistics size and the tuning
// database, then frames (VSYNC with the frame numbers, log switch and customer curve; main with
// the camera, the statistics and the capture input, pipe information and capture decision out),
// a scenario change, and the reset.
PipeProgram session(uint32_t platform) {
    const std::string tuning(1, static_cast<char>(fuzz_ae::kPathsTuning));
    PipeProgram p;
    p.callbacks(0).platform(1, platform);
    p.init(1, {{AE_PIPE_INIT_ITEM_STAT, words(24, 3, {{0, 1}, {1, 32}}), ""},
               {AE_PIPE_INIT_ITEM_WORD, words(1, 1), ""},
               {AE_PIPE_INIT_ITEM_DB, words(1, sizeof(ae_pipe_db_config) / 4), tuning}});
    const uint32_t lumas[] = {200, 800, 3000, 4000};
    uint32_t frame = 0;
    for (const uint32_t luma : lumas) {
        ++frame;
        p.ctrl(AE_PIPE_VSYNC, 1, kPipeVsync,
               {{AE_PIPE_VSYNC_FRAME, words(frame, 2), ""},
                {AE_PIPE_VSYNC_LOG, words(frame == 1 ? 1 : 0, 1), ""},
                {AE_PIPE_VSYNC_PIPE_INFO, words(platform, sizeof(ae_pipe_info) / 4), ""},
                {AE_PIPE_VSYNC_CUST,
                 words(64 * frame, AE_PIPE_CUST_BYTES / 4, {{AE_PIPE_CUST_ENABLE, 1}, {AE_PIPE_CUST_CURVE_MODE, frame % 2}}),
                 ""}});
        p.main(1,
               {{AE_PIPE_MAIN_IN_CAM, words(1, 2), ""},
                {AE_PIPE_MAIN_IN_STAT, words(7, sizeof(ae_pipe_stat_record) / 4), statBuffer(luma, 40, 30)},
                {AE_PIPE_MAIN_IN_HQC, hqcIn(1000, 1000 * frame), ""}},
               {{AE_PIPE_MAIN_OUT_PIPE_INFO, zeros(), ""}, {AE_PIPE_MAIN_OUT_HQC_EN, zeros(), ""}});
        if (frame == 2) p.ctrl(AE_PIPE_ONCHANGE, 1, kPipeOnChange, {{AE_PIPE_ONCHANGE_KEY, words(1, 13), ""}});
    }
    p.reset(1);
    return p;
}

}  // namespace pipe_seed

bool writePipeSeeds(const fs::path& dir) {
    return writeBytes(dir / "session_v7_0.bin", pipe_seed::session(AE_PIPE_PLATFORM_V7_0).bytes()) &&
           writeBytes(dir / "session_v7_s.bin", pipe_seed::session(AE_PIPE_PLATFORM_V7_S).bytes());
}


// ---- white-balance export seeds ---------------------------------------------------------------

namespace awb_seed {

using namespace fuzz_awb;

template <typename T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Programs in the encoding of fuzz_awb_exports_program.h.
class AwbProgram {
public:
    AwbProgram& property(const char* name, const char* value) {
        uint8_t n = 0;
        while (std::string(kAwbPropertyNames[n]) != name) ++n;
        uint8_t v = 0;
        while (std::string(kAwbPropertyValues[v]) != value) ++v;
        w_.byte(kAwbOpProperty).byte(n).byte(v);
        return *this;
    }
    AwbProgram& create(uint32_t sensor) {
        w_.byte(kAwbOpCreate).byte(indexOf(kAwbSensors, sensor));
        return *this;
    }
    AwbProgram& destroy(uint32_t sensor) {
        w_.byte(kAwbOpDestroy).byte(indexOf(kAwbSensors, sensor));
        return *this;
    }
    // The neutral tuning on grid choice `grid` in mode `mode`, both host logs, every output buffer.
    AwbProgram& init(uint32_t sensor, uint8_t grid, uint32_t mode) {
        w_.byte(kAwbOpInit).byte(indexOf(kAwbSensors, sensor));
        w_.byte(1).byte(kInitNeutral).byte(grid).byte(0);  // an input, neutral, grid, no patches
        w_.byte(indexOf(kAwbModes, mode)).byte(3);          // the mode, both logs
        w_.byte(1).byte(0);                                  // an output, every buffer
        return *this;
    }
    // A control with its input record's bytes (or none) and `inPointer` for its address fields,
    // and an output of the record's size (or none).
    AwbProgram& ctrl(uint32_t sensor, uint32_t command, const std::string& in, const std::string& inPointer = "",
                     bool out = false, const std::string& outPointer = "") {
        w_.byte(kAwbOpCtrl).byte(indexOf(kAwbSensors, sensor)).byte(static_cast<uint8_t>(command));
        side(in.empty() ? nullptr : &in, inPointer);
        const std::string zeros;
        side(out ? &zeros : nullptr, outPointer);
        return *this;
    }
    // SET_STAT_INFO and a main call on scene `scene` (not streaming, one frame per estimate); an
    // HDR frame gives its exposure ratio (100: single exposure) and mode bits.
    AwbProgram& frame(uint32_t sensor, uint8_t scene, int32_t magic, int32_t lv, int32_t hdr_ratio = 100,
                      int32_t mode_bits = 8) {
        awb_stat_info_t info = {};
        info.magic = magic;
        info.hdr_ratio = hdr_ratio;
        info.mode_bits = mode_bits;
        ctrl(sensor, AWB_ALGO_CTRL_SET_STAT_INFO, bytesOf(info), statistic(scene, true));
        awb_input_t in = {};
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        in.magic = magic;
        in.lv = lv;
        if (hdr_ratio != 100) {
            in.hdr_ratio = hdr_ratio;
            in.hdr_mode = 1;
        }
        in.exposure_us = 33333;
        in.max_fps_x1000 = 30000;
        w_.byte(kAwbOpMain).byte(indexOf(kAwbSensors, sensor)).byte(1);
        w_.byte(kFillInput).bytes(&in, sizeof in).byte(0);  // the record, no patches
        const std::string stat = statistic(scene, false);
        w_.bytes(stat.data(), stat.size());
        w_.byte(1);  // an output
        return *this;
    }
    AwbProgram& statExt(int32_t side) {
        w_.byte(kAwbOpStatExt).byte(1).byte(kFillWord).u32(0x01000800).byte(0).byte(0);  // fill, value 0
        w_.byte(indexOf(kAwbStatExtSides, side)).byte(indexOf(kAwbStatExtSides, side)).byte(1).byte(1);
        return *this;
    }
    AwbProgram& dbg(uint32_t sensor, uint32_t item, uint32_t outSize) {
        w_.byte(kAwbOpDbgCtrl).byte(indexOf(kAwbSensors, sensor)).byte(indexOf(kAwbDbgItems, item));
        if (item == AWB_ALGO_DBG_CTRL_GET_IMAGE) {
            // The list record, two images of the scene grid's size, each with its buffer.
            w_.byte(1).byte(1).byte(2).byte(1);
            for (int32_t id : {1, 0x101}) {
                awb_dbg_image_t d = {};
                d.id = id;
                d.width = kAwbSceneGridX;
                d.height = kAwbSceneGridY;
                w_.byte(kFillInput).bytes(&d, sizeof d).byte(0).byte(1).byte(1);
            }
            w_.byte(1);  // the list present
        } else {
            side(nullptr, "");
        }
        // The output: its own size given by a word-size choice.
        w_.byte(fuzz_ae::kSizeWords).byte(static_cast<uint8_t>(outSize / 4)).byte(1).byte(kFillZero).byte(0);
        return *this;
    }
    const std::string& bytes() const { return w_.data(); }
    // The address field of a record naming a frame input: present, the input zeros, a scene's
    // statistic under it.
    std::string inputRecord(uint8_t scene) const {
        return std::string(1, '\x01') + std::string(1, static_cast<char>(kFillZero)) + statistic(scene, false);
    }
    // Statistics of the small grid from here on (the small scenes).
    void use_small_grid() { small_ = true; }

private:
    bool small_ = false;
    // The statistic choices: a scene at the configured row of 32-byte blocks; for the record a
    // present address first.
    std::string statistic(uint8_t scene, bool record) const {
        FuzzWriter w;
        if (record) w.byte(1);
        w.byte(kStatScene).byte(kLine32).byte(static_cast<uint8_t>(small_ ? scene + kAwbScenes : scene));
        return w.data();
    }
    // One side: the record's size with data, its bytes, no patches, then its address fields; or
    // size 0 without data.
    void side(const std::string* record, const std::string& pointer) {
        if (record == nullptr) {
            w_.byte(fuzz_ae::kSizeZero).byte(0).byte(kFillZero).byte(0);
            return;
        }
        w_.byte(fuzz_ae::kSizeChoices).byte(1);
        if (record->empty()) {
            w_.byte(kFillZero).byte(0);
        } else if (!compact(*record)) {
            w_.byte(kFillInput).bytes(record->data(), record->size()).byte(0);
        }
        w_.bytes(pointer.data(), pointer.size());
    }
    // A large record that is zeros past its first 256 bytes but for a few words: its head and
    // those words as patches, which keeps a seed (and the inputs grown from it) short.
    bool compact(const std::string& record) {
        constexpr size_t kHead = 256;
        if (record.size() <= kHead) return false;
        std::vector<std::pair<uint32_t, uint32_t>> words;  // word index, value
        for (size_t at = kHead; at + 4 <= record.size(); at += 4) {
            uint32_t v = 0;
            std::memcpy(&v, &record[at], 4);
            if (v != 0) words.push_back({static_cast<uint32_t>(at / 4), v});
        }
        if (words.size() > fuzz_ae::kMaxPatches || record.size() % 4 != 0) return false;
        w_.byte(fuzz_ae::kFillHead).bytes(record.data(), kHead).byte(static_cast<uint8_t>(words.size()));
        for (const auto& word : words) {
            w_.below(static_cast<uint32_t>(record.size() / 4), word.first);
            w_.byte(indexOf(fuzz_ae::kWords, fuzz_ae::kFromInput)).u32(word.second);
        }
        return true;
    }
    FuzzWriter w_;
};

std::string word(int32_t v) { return bytesOf(v); }

// Create, callbacks, the neutral tuning on the scene grid or the small one, working buffers (after
// what `p` holds). The small grid's frames cost a sixteenth of the scene grid's: most seeds use it,
// so that a minute's fuzzing runs many inputs.
AwbProgram start(uint32_t sensor, uint32_t mode, AwbProgram p = {}, bool small = true) {
    if (small) p.use_small_grid();
    p.create(sensor);
    std::string funcs(40, '\0');
    p.ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, funcs, std::string("\x01\x1f", 2));  // present, all five
    p.init(sensor, small ? 1 : 0, mode).ctrl(sensor, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, "");  // grid 1: 32 x 24
    return p;
}

// A closed loop under one light: frames until the estimate settles, queries of the result. The
// daylight run keeps the scene grid.
AwbProgram sceneRun(uint8_t scene) {
    AwbProgram p = start(0, 1, {}, scene != 0);
    p.property("vendor.debug.awb.log.type", "1");
    for (int32_t f = 1; f <= 6; ++f) p.frame(0, scene, f, 100);
    p.ctrl(0, AWB_ALGO_CTRL_GET_CCT, "", "", true)
        .ctrl(0, AWB_ALGO_CTRL_GET_LIGHT_PROB, "", "", true)
        .ctrl(0, AWB_ALGO_CTRL_GET_AWB_INFO, "", "", true)
        .ctrl(0, AWB_ALGO_CTRL_GET_DBG_INFO, "", "", true, std::string("\x01\x01", 2))  // both blocks
        .dbg(0, AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT, sizeof(awb_xryr_point_t))
        .dbg(0, AWB_ALGO_DBG_CTRL_GET_IMAGE, 0)
        .statExt(scene != 0 ? 16 : kAwbSceneGridX)
        .destroy(0);
    return p;
}

// Every assist fed between frames: sun/sky map, AI map, colour sensor, faces.
AwbProgram assists() {
    AwbProgram p = start(1, 1);
    p.ctrl(1, AWB_ALGO_CTRL_SET_SA_ENABLE, word(1))
        .ctrl(1, AWB_ALGO_CTRL_SET_MA_ENABLE, word(1))
        .ctrl(1, AWB_ALGO_CTRL_SET_CS_ENABLE, word(1))
        .ctrl(1, AWB_ALGO_CTRL_SET_AIFA_ENABLE, word(1));
    for (int32_t f = 1; f <= 5; ++f) {
        uint8_t sa[64] = {};
        const int32_t saWords[] = {0, f, 0, 0};
        std::memcpy(sa, saWords, sizeof saWords);
        const int32_t saTail[] = {0, 0, kAwbSmallGridX, kAwbSmallGridY, 1, 1};  // zoom, update, map version
        std::memcpy(sa + 40, saTail, sizeof saTail);
        FuzzWriter map;  // a present map: scene type 2 with confidence 200 everywhere
        map.byte(1).byte(kFillWord).u32(0xC802C802u).byte(0);
        uint8_t ma[32] = {};
        const int32_t maWords[] = {100, 0, 0, 0, 0, 0, 1, f};
        std::memcpy(ma, maWords, sizeof maWords);
        FuzzWriter aiMap;
        aiMap.byte(1).byte(kFillWord).u32(0x00400100u).byte(0);
        awb_cs_info_t cs = {100, 5000.0f, 1.0f, 1.2f, 0.9f, 3.0f, 3.0f, 0.1f, 0.34f, 0.35f, 300.0f, 0, 0, 0, 0};
        std::string aifa(4528, '\0');
        const int32_t aifaWords[] = {f, 0, 0, 0, 0, 1, 1, 40, 30, 20, 20, 100, 0, 0};
        std::memcpy(&aifa[0], aifaWords, sizeof aifaWords);
        std::memcpy(&aifa[1212], &f, sizeof f);
        p.ctrl(1, AWB_ALGO_CTRL_SET_SA_INFO, std::string(reinterpret_cast<char*>(sa), sizeof sa), map.data())
            .ctrl(1, AWB_ALGO_CTRL_SET_MA_INFO, std::string(reinterpret_cast<char*>(ma), sizeof ma), aiMap.data())
            .ctrl(1, AWB_ALGO_CTRL_SET_CS_INFO, bytesOf(cs))
            .ctrl(1, AWB_ALGO_CTRL_SET_AIFA_INFO, aifa)
            .frame(1, static_cast<uint8_t>(f % 3), f, 120);
    }
    p.ctrl(1, AWB_ALGO_CTRL_GET_MA_CONFIG, "", "", true)
        .dbg(1, AWB_ALGO_DBG_CTRL_GET_MA_DBG, 8)
        .dbg(1, AWB_ALGO_DBG_CTRL_GET_FACE_DBG, 144)
        .destroy(1);
    return p;
}

// The manual modes one after another, the manual light areas in mode 10.
AwbProgram manual() {
    AwbProgram p = start(0, 2);
    int32_t magic = 1;
    for (int32_t mode : {2, 3, 5, 7, 10}) {
        p.ctrl(0, AWB_ALGO_CTRL_SET_MODE, word(mode)).frame(0, 1, magic, 80).frame(0, 1, magic + 1, 80);
        magic += 2;
    }
    p.ctrl(0, AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, word(2), "", true).destroy(0);
    return p;
}

// HDR: the mode switched on, frames with an exposure ratio, the HDR queries.
AwbProgram hdr() {
    AwbProgram p = start(0, 1);
    p.ctrl(0, AWB_ALGO_CTRL_SET_HDR_MODE, word(1));
    for (int32_t f = 1; f <= 4; ++f) p.frame(0, static_cast<uint8_t>(f % 3), f, 120, 400, 1);
    for (uint32_t query : {AWB_ALGO_CTRL_GET_HDR_WB_METHOD, AWB_ALGO_CTRL_GET_HDR_MODE, AWB_ALGO_CTRL_GET_HDR_RATIO,
                           AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN, AWB_ALGO_CTRL_GET_SE_HDR_ENABLE,
                           AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG, AWB_ALGO_CTRL_GET_HDR_CB_STAT}) {
        p.ctrl(0, query, "", "", true);
    }
    p.destroy(0);
    return p;
}

// The API dump switched on (read at init and, with the per-frame check, every frame): a dump
// start point, frames and queries, every call recorded.
AwbProgram dump() {
    AwbProgram before;
    before.property("vendor.debug.awb.dumpif", "1").property("vendor.debug.awb.perframe.prop_check", "1");
    AwbProgram p = start(0, 1, before);
    p.ctrl(0, AWB_ALGO_CTRL_SET_DUMP_START_POINT, "");
    for (int32_t f = 1; f <= 3; ++f) p.frame(0, 0, f, 100);
    p.ctrl(0, AWB_ALGO_CTRL_GET_CCT, "", "", true)
        .ctrl(0, AWB_ALGO_CTRL_GET_DBG_INFO, "", "", true, std::string("\x01\x01", 2));
    // The deprecated statistic query, recorded with the frame input its record names.
    p.ctrl(0, AWB_ALGO_CTRL_GET_AWB_STAT, std::string(16, '\0'), p.inputRecord(0), true)
        .statExt(16)
        .destroy(0);
    return p;
}

}  // namespace awb_seed

// ---- replay-harness seeds --------------------------------------------------------------------

namespace replay_seed {

// A csv list and its data files as the API dump names them: the data of one (API, item) in one
// file, each record naming its offset. Data equal to what a file holds already is named where it
// is instead of being appended, which keeps a seed small.
struct Recording {
    std::string csv;
    std::vector<std::pair<std::string, std::string>> files;
    uint32_t dp = 0;

    std::string& file(const std::string& name) {
        for (auto& f : files) {
            if (f.first == name) return f.second;
        }
        files.push_back({name, ""});
        return files.back().second;
    }
    std::string data(uint32_t api, int item, bool in, const std::string& bytes, const std::string& name = "") {
        const std::string file_name =
            !name.empty() ? name
                          : "awb_dump_1_" + std::to_string(api) + (in ? "_in_" : "_out_") + std::to_string(item) + ".bin";
        std::string& content = file(file_name);
        size_t offset = bytes.empty() ? std::string::npos : content.find(bytes);
        if (offset == std::string::npos) {
            offset = content.size();
            content += bytes;
        }
        return (in ? "in" : "out") + std::to_string(item) + "," + std::to_string(offset) + "," +
               std::to_string(bytes.size()) + "," + file_name + ",";
    }
    static std::string value(int item, bool in, int32_t v) {
        return (in ? "in" : "out") + std::to_string(item) + ",1,1," + std::to_string(v) + ",";
    }
    void line(int64_t tid, const std::string& name, uint32_t api, int state, const std::string& groups) {
        csv += "cam,0,tid," + std::to_string(tid) + ",dp," + std::to_string(++dp) + ",frm,0,api_" + name + "," +
               std::to_string(api) + ",state," + std::to_string(state) + ",log," + groups + "\n";
    }
    // In the encoding of fuzz_awb_replay_program.h.
    std::string encode(uint8_t list, uint8_t db) const {
        FuzzWriter w;
        w.u32(static_cast<uint32_t>(csv.size())).bytes(csv.data(), csv.size());
        w.byte(list).byte(db).byte(7).byte(static_cast<uint8_t>(files.size()));
        for (const auto& f : files) {
            w.byte(static_cast<uint8_t>(f.first.size())).bytes(f.first.data(), f.first.size());
            w.u32(static_cast<uint32_t>(f.second.size())).bytes(f.second.data(), f.second.size());
        }
        return w.data();
    }
};

template <typename T>
std::string bytesOf(const T& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// A recorded session: libtindle run here as a camera host runs it (init on the neutral tuning's
// 32 x 24 grid, two frames of a grey scene, the colour temperature, a mode change, destroy),
// each call recorded before and after it as the dump records it.
std::string session() {
    Recording r;
    constexpr int32_t kX = 32, kY = 24;
    auto init = std::make_unique<awb_init_input_t>();
    awb_tuning::neutral_nvram().into(init.get());
    init->stat_conf = awb_tuning::neutral_stat_conf(kX, kY);
    init->awb_mode = 1;
    auto output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t out = {output.get(), {&post[0], &post[1], &post[2]}};
    const std::string init_out = bytesOf(out);  // the recording host's addresses: replayed as the harness's
    auto init_items = [&](const std::string& o, const std::string& g0, const std::string& g1, const std::string& g2) {
        return r.data(4, 0, true, bytesOf(*init)) + r.data(4, 1, true, init_out) + r.data(4, 2, false, o) +
               r.data(4, 3, false, g0) + r.data(4, 4, false, g1) + r.data(4, 5, false, g2);
    };
    const std::string zeros12(12, '\0');
    const std::string before = init_items(bytesOf(*output), zeros12, zeros12, zeros12);
    awb_algo_create(0);
    awb_algo_init(0, init.get(), &out);
    r.line(1, "awb_algo_init", 4, 2, before);
    r.line(1, "awb_algo_init", 4, 3, init_items(bytesOf(*output), bytesOf(post[0]), bytesOf(post[1]), bytesOf(post[2])));
    awb_algo_ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0);
    r.line(1, "AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF", 1029, 1, "cmd_only,");

    std::vector<awb_aao::Block> blocks(kX * kY, awb_aao::Block{{900, 1000, 800}, {900 * 16, 1000 * 16, 800 * 16}, {16, 16, 16}, 15, 0});
    const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
    std::string stat(aao.begin(), aao.end());
    stat.resize(static_cast<size_t>(kX) * 32 * kY);  // the rows the configuration names
    for (int32_t frame = 1; frame <= 2; ++frame) {
        awb_input_t in = awb_tuning::frame_input(aao.data(), kX * 32, frame, 100);
        const std::string head = r.data(5, 0, true, bytesOf(in)) + r.data(5, 1, true, stat);
        r.line(1 + frame, "awb_algo_main", 5, 2, head + r.data(5, 2, false, bytesOf(*output)));
        awb_algo_main(0, &in, output.get());
        r.line(1 + frame, "awb_algo_main", 5, 3, head + r.data(5, 2, false, bytesOf(*output)));
    }
    int32_t cct = 0;
    awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_CCT, nullptr, 0, &cct, sizeof cct);
    r.line(4, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, Recording::value(0, false, 0));
    r.line(4, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, Recording::value(0, false, cct));
    r.line(5, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 2));
    awb_algo_ctrl(0, AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0);
    r.line(6, "AWB_ALGO_CTRL_FREE_WORKING_BUF", 1030, 1, "cmd_only,");
    r.line(7, "awb_algo_destroy", 6, 1, "");
    awb_algo_destroy(0);
    return r.encode(0, fuzz_awb::kReplayDbTuning);
}

// Controls with small records, and records a damaged list may hold: a line longer than a read
// piece, a name outside the data folder, an item past its file's end, a negative size.
std::string controls() {
    Recording r;
    r.line(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    r.line(2, "AWB_ALGO_CTRL_GET_SCENE_LV", 1008, 2, Recording::value(0, false, 0));
    r.line(2, "AWB_ALGO_CTRL_GET_SCENE_LV", 1008, 3, Recording::value(0, false, 100));
    r.line(3, "AWB_ALGO_CTRL_SET_SA_ENABLE", 1018, 1, Recording::value(0, true, 1));
    std::string info(64, '\0');
    const int32_t map_bytes = 16;
    std::memcpy(&info[24], &map_bytes, sizeof map_bytes);
    r.line(4, "AWB_ALGO_CTRL_SET_SA_INFO", 1019, 1,
           r.data(1019, 0, true, info) + r.data(1019, 1, true, std::string(16, 'a')));
    r.line(5, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, Recording::value(0, false, 0));
    r.line(5, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, Recording::value(0, false, 5000));
    r.line(6, "AWB_ALGO_CTRL_SET_HDR_MODE", 1003, 1, Recording::value(0, true, 1) + std::string(1100, 'x'));
    r.line(7, "AWB_ALGO_CTRL_SET_FD_AREA", 1004, 1, "in0,0,16,../awb_dump_1_1004_in_0.bin,");
    r.line(8, "AWB_ALGO_CTRL_SET_CS_INFO", 1038, 1, "in0,4,60," + std::string("awb_dump_1_1019_in_1.bin,"));
    r.line(9, "AWB_ALGO_CTRL_SET_SPEED_CTRL", 1034, 1, "in0,0,-8,awb_dump_1_1019_in_1.bin,");
    r.line(10, "awb_algo_get_stat_ext", 3, 2, "");
    return r.encode(1, fuzz_awb::kReplayDbNone);
}

}  // namespace replay_seed

bool writeAwbReplaySeeds(const fs::path& dir) {
    return writeBytes(dir / "session.bin", replay_seed::session()) && writeBytes(dir / "controls.bin", replay_seed::controls());
}

// ---- white-balance database seeds -------------------------------------------------------------

// Map and parameter tables in one file as the tuning builder makes them: every key id 1 selects
// set 1 (the neutral tuning), the sensor id 2 set 2 (byte patterns); a file with the map alone;
// one whose BLOBs are cut to 12 bytes.
bool writeAwbDatabaseSeeds(const fs::path& dir) {
    std::vector<int32_t> sensor2(11, 10);
    sensor2[2] = 20;
    const std::vector<awb_db_test::MapRow> rows = {{std::vector<int32_t>(11, 10), 1, 1}, {sensor2, 2, 2}};
    auto groups = [](const std::string& path, bool cut) {
        const std::pair<const char*, cam3a_test::BlobColumns> tables[] = {
            {"awb_groupnormal_Param", cam3a_test::boundColumns(awb_param_mapGroupNormal)},
            {"awb_grouphwstat_Param", cam3a_test::boundColumns(awb_param_mapGroupHwstat)},
            {"awb_groupaisa_Param", cam3a_test::boundColumns(awb_param_mapGroupAisa)},
            {"awb_groupaima_Param", cam3a_test::boundColumns(awb_param_mapGroupAima)},
            {"awb_grouphdrwb_Param", cam3a_test::boundColumns(awb_param_mapGroupHdrwb)},
            {"awb_grouplite_Param", cam3a_test::boundColumns(awb_param_mapGroupLite)},
        };
        for (auto table : tables) {
            if (cut) {
                for (auto& column : table.second) column.second = 12;
            }
            // Set 2 only where it costs little: the full-size file has set 1 alone (set 2 missing).
            if (!cam3a_test::createGroupTable(path, table.first, table.second, cut ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{1})) return false;
        }
        return cut || static_cast<bool>(awb_tuning::storeNormalGroup(path, 1, awb_tuning::neutral_nvram()));
    };
    return writeMapGroupSeeds(dir, [&rows](const std::string& path) { return static_cast<bool>(awb_db_test::createMap(path, rows)); },
                              groups);
}

bool writeAwbSeeds(const fs::path& dir) {
    const char* scenes[] = {"scene_daylight.bin", "scene_tungsten.bin", "scene_fluorescent.bin"};
    bool ok = true;
    for (uint8_t k = 0; k < 3; ++k) ok = ok && writeBytes(dir / scenes[k], awb_seed::sceneRun(k).bytes());
    return ok && writeBytes(dir / "assists.bin", awb_seed::assists().bytes()) &&
           writeBytes(dir / "manual_modes.bin", awb_seed::manual().bytes()) &&
           writeBytes(dir / "hdr.bin", awb_seed::hdr().bytes()) && writeBytes(dir / "api_dump.bin", awb_seed::dump().bytes());
}

// ---- auto-focus call programs (fuzz_af_exports_program.h) ----------------------------------------

namespace af_seed {

using namespace fuzz_af;

void property(FuzzWriter& w, const char* name, const char* value) {
    uint32_t n = 0, v = 0;
    for (uint32_t i = 0; i < kAfPropertyNameCount; ++i) {
        if (std::strcmp(kAfPropertyNames[i], name) == 0) n = i;
    }
    for (uint32_t i = 0; i < kAfPropertyValueCount; ++i) {
        if (std::strcmp(kAfPropertyValues[i], value) == 0) v = i;
    }
    w.below(kAfOpCount, kAfOpProperty).below(kAfPropertyNameCount, n).below(kAfPropertyValueCount + 2, v);
}

// af_Init of a device with one create record of `size` bytes (the tuning's paths).
void init(FuzzWriter& w, uint32_t device, int32_t size, uint32_t disable = 0) {
    w.below(kAfOpCount, kAfOpInit).below(kAfDeviceChoices, device).below(8, 1).below(9, 0).below(3, 1);
    w.below(8, 1).below(sizeof kAfCreateSizes / 4, indexOf(kAfCreateSizes, size));
    uint8_t record[24] = {};
    std::memcpy(record + 16, &disable, 4);
    w.bytes(record, sizeof record).below(kAfPathChoices, kAfPathTuning).below(kAfPathChoices, kAfPathTuning).below(2, 1);
}

void finalize(FuzzWriter& w, uint32_t device) { w.below(kAfOpCount, kAfOpFinalize).below(kAfDeviceChoices, device).below(2, 1); }

// A command with an item list of the given sizes.
void command(FuzzWriter& w, uint32_t device, uint8_t cmd, const std::vector<int32_t>& sizes) {
    w.below(kAfOpCount, kAfOpProcess).below(kAfDeviceChoices, device).byte(cmd);
    w.below(8, 1).below(9, 0).below(6, static_cast<uint32_t>(sizes.size()));
    for (const int32_t size : sizes) {
        const uint8_t head[16] = {1, 0, 0, 0, 2};
        w.byte(cmd).below(sizeof kAfItemSizes / 4, indexOf(kAfItemSizes, size)).below(8, 1).bytes(head, sizeof head);
    }
}

std::string lifecycle() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    for (int round = 0; round < 2; ++round) {
        for (uint32_t d = 0; d < kAfDirectDevices; ++d) init(w, d, 24);
        for (uint32_t d = 0; d < kAfDirectDevices; ++d) command(w, d, AF_TRIGGER, {});
        for (uint32_t d = 0; d < kAfDirectDevices; ++d) finalize(w, d);
    }
    return w.data();
}

std::string disable() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24, AF_MODULE_FD);
    property(w, "vendor.debug.af.disable_module", "27");
    const int32_t sizes[] = {24, 20, 19, 16, 12, 8, 4, 0, -1};
    for (uint32_t i = 0; i < sizeof sizes / 4; ++i) init(w, 1 + i, sizes[i]);
    for (uint32_t i = 0; i <= sizeof sizes / 4; ++i) finalize(w, i);
    return w.data();
}

std::string framing() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    property(w, "vendor.debug.af.log.type", "1");
    w.below(kAfOpCount, kAfOpCallbacks).byte(0x0b);
    // AF_SET_EXTERNAL_FUNCTION_SET with a whole table, half a pointer and a short table.
    for (const int32_t size : {32, 12, 4}) {
        w.below(kAfOpCount, kAfOpProcess).below(kAfDeviceChoices, 0).byte(AF_SET_EXTERNAL_FUNCTION_SET);
        w.below(sizeof kAfRawSizes / 4, indexOf(kAfRawSizes, size)).byte(0x0f);
    }
    command(w, 5, AF_SET_AFO_BUFFER_SIZE, {4096});
    init(w, 5, 24);
    command(w, 5, AF_HANDLE_V2, {408, 216, 348, 0, 200});
    command(w, 5, AF_INIT_V2, {616, 348, 6408, 20});
    command(w, 5, 47, {16});
    // A batch of a batch, a trigger and an AFO-buffer size.
    w.below(kAfOpCount, kAfOpProcess).below(kAfDeviceChoices, 5).byte(AF_PROCESS_BATCH).below(9, 0).below(4, 3);
    for (const uint32_t inner : {0u, 2u, 45u}) {
        const uint8_t head[16] = {};
        w.below(sizeof kAfBatchCommands / 4, indexOf(kAfBatchCommands, inner));
        w.below(8, 1).below(9, 0).below(6, 1).byte(0).below(sizeof kAfItemSizes / 4, indexOf(kAfItemSizes, 16)).below(8, 1).bytes(head, 16);
    }
    finalize(w, 5);
    command(w, 5, AF_TRIGGER, {});
    return w.data();
}

// Every command with the items its table row defines, all of one size choice.
void table_command(FuzzWriter& w, uint32_t device, uint32_t cmd, uint32_t size_choice) {
    w.below(kAfOpCount, kAfOpTable).below(kAfDeviceChoices, device).byte(static_cast<uint8_t>(cmd));
    const af_CommandSpec& spec = af_CommandTable[cmd];
    auto sized = [&w, size_choice](uint8_t fill) { w.below(kAfSizeChoices, size_choice).below(8, 1).byte(fill); };
    if (spec.items[0].use & AF_ITEM_RAW) {
        sized(0x01);
        return;
    }
    w.below(8, 1);
    const uint32_t count = spec.item_count == AF_EVERY_ITEM ? 4 : static_cast<uint32_t>(spec.item_count);
    w.below(spec.item_count == AF_EVERY_ITEM ? 7 : 3, spec.item_count == AF_EVERY_ITEM ? count : 1);
    for (uint32_t i = 0; i < count; ++i) {
        sized(static_cast<uint8_t>(i));
        if (cmd == AF_GET_TUNING_PARAM) w.below(sizeof kAfTuningTypes / 4, i * 3);
    }
}

// The command table walked at two of its size choices (a seed holds at most kAfMaxCalls calls),
// with the laser input and the library's window-statistics buffer on, on a device in its first
// frames (the binding lines print).
std::string commands(uint32_t first, uint32_t second) {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    property(w, "vendor.debug.af.laser_input", "1");
    init(w, 0, 24);
    command(w, 0, AF_SET_AFO_BUFFER_SIZE, {1888});
    for (const uint32_t choice : {first, second}) {
        for (uint32_t cmd = 1; cmd < AF_COMMAND_COUNT; ++cmd) {
            if (cmd != AF_SET_EXTERNAL_FUNCTION_SET) table_command(w, 0, cmd, choice);
        }
    }
    finalize(w, 0);
    return w.data();
}

// A `sized` choice; for kAfSizeSmall, `small` is the size read.
struct Sized {
    uint32_t choice;
    uint32_t small;
};

void sized(FuzzWriter& w, Sized s, uint8_t fill) {
    w.below(kAfSizeChoices, s.choice);
    if (s.choice == kAfSizeSmall) w.below(8192, s.small);
    w.below(8, 1).byte(fill);
}

// AF_GET_DGB_INFO through the table op with one to three buffers.
void debug_info(FuzzWriter& w, uint32_t device, const std::vector<Sized>& buffers) {
    w.below(kAfOpCount, kAfOpTable).below(kAfDeviceChoices, device).byte(AF_GET_DGB_INFO);
    w.below(8, 1).below(3, static_cast<uint32_t>(buffers.size() - 1));
    uint8_t fill = 0xE0;
    for (const Sized& b : buffers) sized(w, b, fill++);
}

// The debug commands on a device that ran a frame: the small list buffer twice, sizes that hold
// no whole slot, the packed block into second buffers around its room and into the list, a third
// buffer, no param; the AF information around its 40 bytes; a request after af_Finalize.
std::string debug() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    table_command(w, 0, AF_HANDLE_V2, kAfSizeDefined);
    const Sized list = {kAfSizeDefined, 0};
    const std::vector<std::vector<Sized>> requests = {
        {{kAfSizeSmall, 64}}, {{kAfSizeSmall, 64}}, {{kAfSizeZero, 0}}, {{kAfSizeNegative, 0}}, {{kAfSizeSmall, 4}},
        {{kAfSizeSmall, 12}}, {list}, {{kAfSizeMore, 0}}, {list, list}, {list, {kAfSizeLess, 0}}, {list, {kAfSizeMore, 0}},
        {list, {kAfSizeZero, 0}}, {list, {kAfSizeNegative, 0}}, {{kAfSizeHalf, 0}, {kAfSizeHalf, 0}},
        {{kAfSizeMuchMore, 0}, {kAfSizeSmall, 76}}, {list, list, list}};
    for (const auto& buffers : requests) debug_info(w, 0, buffers);
    // No param: its one item is read all the same, and not given.
    w.below(kAfOpCount, kAfOpTable).below(kAfDeviceChoices, 0).byte(AF_GET_DGB_INFO).below(8, 0).below(3, 0);
    sized(w, list, 0xE0);
    for (const Sized info : {Sized{kAfSizeDefined, 0}, Sized{kAfSizeLess, 0}, Sized{kAfSizeMore, 0}, Sized{kAfSizeZero, 0},
                             Sized{kAfSizeNegative, 0}, Sized{kAfSizeSmall, 8}}) {
        w.below(kAfOpCount, kAfOpTable).below(kAfDeviceChoices, 0).byte(AF_GET_AF_INFO);
        sized(w, info, 0xE0);
    }
    finalize(w, 0);
    debug_info(w, 0, {list});
    return w.data();
}

// The tuning commands: AF_INIT_V2 with words over the builders' records, the parameter key of
// the fixed database (twice, then a short one), a new NVRAM block, a second initialisation
// without a block, and the override properties on another device.
void tuning_init(FuzzWriter& w, uint32_t device, uint8_t mask, const std::vector<std::pair<uint32_t, uint32_t>>& record,
                 const std::vector<std::pair<uint32_t, uint32_t>>& block) {
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, device).below(kAfTuningChoices, kAfTuningInit).byte(mask);
    w.below(kAfTuningMaxWords, static_cast<uint32_t>(record.size()));
    for (const auto& word : record) w.below(sizeof(af_InitInput) / 4, word.first).u32(word.second);
    w.below(kAfTuningMaxWords, static_cast<uint32_t>(block.size()));
    for (const auto& word : block) w.below(sizeof(af_NvramData) / 4, word.first).u32(word.second);
    w.byte(0);
}

void tuning_key(FuzzWriter& w, uint32_t device, uint32_t size, uint32_t id) {
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, device).below(kAfTuningChoices, kAfTuningKey);
    w.below(kAfTuningKeySizes, size);
    for (int i = 0; i < 9; ++i) w.below(kAfTuningKeyIds, id);
}

std::string tuning() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.laser_input", "1");
    init(w, 0, 24);
    const uint32_t max_dac = offsetof(af_InitInput, max_dac) / 4;
    const uint32_t otp_count = offsetof(af_InitInput, ozoom_otp_count) / 4;
    const uint32_t zoom_on = offsetof(af_NvramData, opticalzoom) / 4;
    tuning_init(w, 0, 0x0f, {{max_dac, 10}, {otp_count, 40}}, {{zoom_on, 1}});
    tuning_key(w, 0, 36, 1);
    tuning_key(w, 0, 36, 1);
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, 0).below(kAfTuningChoices, kAfTuningNvram);
    w.below(kAfTuningMaxWords, 1).below(sizeof(af_NvramData) / 4, offsetof(af_NvramData, revs) / 4).u32(3);
    tuning_init(w, 0, 0x0b, {{otp_count, 1}}, {});
    tuning_key(w, 0, 8, 0);
    property(w, "vendor.debug.af.log_off_cam", "5");
    property(w, "vendor.debug.af.plnvram", "2147483647");
    init(w, 2, 24);
    tuning_init(w, 2, 0x0f, {}, {});
    finalize(w, 0);
    finalize(w, 2);
    return w.data();
}

// The focus table and optical zoom under hostile tuning and OTP: tables longer than 30 with index
// offsets and positions at the ends of the 32-bit range, generated tables with every setting out
// of range inside a lens range of 2, optical-zoom tables with index bytes beyond 100 and a zoom
// range of the whole 32 bits, OTP entries out of order, equal and negative, counts beyond the
// record, and a reload that re-fits the kept OTP to a hostile block.
std::string focus_table() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 1, 24);
    auto cali = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, calitable) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hbtable) + byte) / 4); };
    auto oz = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, opticalzoom) + byte) / 4); };
    auto rec = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    const uint32_t posture_comp = static_cast<uint32_t>((offsetof(af_NvramData, common) + 76) / 4);
    tuning_init(w, 1, 0x0f,
                {{rec(offsetof(af_InitInput, otp_inf_pos)), 100},
                 {rec(offsetof(af_InitInput, otp_macro_pos)), kMax},
                 {rec(offsetof(af_InitInput, posture) + 8), kMin},
                 {rec(offsetof(af_InitInput, posture) + 12), 1},
                 {rec(offsetof(af_InitInput, lens_max)), kMax},
                 {rec(offsetof(af_InitInput, lens_min)), kMin}},
                {{cali(4), 31}, {cali(12), kMin}, {cali(16), kMax}, {cali(28), kMax}, {cali(48), kMin},
                 {hb(4), 1000000}, {hb(104), kMin}, {hb(116), kMax}, {posture_comp, kMin}});
    tuning_init(w, 1, 0x0f,
                {{rec(offsetof(af_InitInput, otp_inf_pos)), 0},
                 {rec(offsetof(af_InitInput, otp_macro_pos)), 0},
                 {rec(offsetof(af_InitInput, lens_max)), 5},
                 {rec(offsetof(af_InitInput, lens_min)), 3},
                 {rec(offsetof(af_InitInput, max_dac)), 65535}},
                {{cali(0), kMin}, {cali(4), 2}, {cali(8), kMax}, {cali(104), kMax}, {cali(116), kMax - 1},
                 {cali(120), kMin}, {hb(4), 0}, {hb(104), 0}, {posture_comp, 20005}});
    // Optical zoom on: a tuned table (first infinity word non-zero), OTP at 50, 10, 60.
    const uint32_t otp = rec(offsetof(af_InitInput, ozoom_otp));
    const uint32_t count = rec(offsetof(af_InitInput, ozoom_otp_count));
    tuning_init(w, 1, 0x0f,
                {{otp, 50 | (6900u << 16)}, {otp + 1, 2450 | (2500u << 16)},
                 {otp + 2, 10 | (4539u << 16)}, {otp + 3, 4807 | (4850u << 16)},
                 {otp + 4, 60 | (7400u << 16)}, {otp + 5, 2250 | (2290u << 16)}, {count, 3}},
                {{oz(0), 1}, {oz(136), 0x00010001u}, {oz(48), 0xffffffffu}, {oz(28), kMin}, {oz(32), kMax},
                 {oz(76), 0xffff0000u}, {oz(196), 0x7fff8000u}, {oz(80), 0}});
    // The built-in zoom table with OTP: both ends, equal infinity and macro, a negative index, then a
    // count beyond the record.
    tuning_init(w, 1, 0x0f,
                {{otp, 0 | (4100u << 16)}, {otp + 1, 6000 | (6050u << 16)},
                 {otp + 2, 100 | (9800u << 16)}, {otp + 3, 2100 | (2150u << 16)}, {count, 2}},
                {{oz(0), 1}});
    tuning_init(w, 1, 0x0f, {{otp, 0xffffu | (4100u << 16)}, {otp + 1, 6000 | (6000u << 16)}, {count, 2}}, {{oz(0), 1}});
    tuning_init(w, 1, 0x0f, {{count, kMax}}, {{oz(0), 1}});
    // A reload re-fits the kept OTP to a hostile block.
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, 1).below(kAfTuningChoices, kAfTuningNvram);
    w.below(kAfTuningMaxWords, 4).below(sizeof(af_NvramData) / 4, cali(4)).u32(7);
    w.below(sizeof(af_NvramData) / 4, cali(12)).u32(kMax);
    w.below(sizeof(af_NvramData) / 4, cali(20)).u32(kMin);
    w.below(sizeof(af_NvramData) / 4, cali(44)).u32(kMax);
    finalize(w, 1);
    return w.data();
}

// The host's frames: single AF triggered and cancelled over set-ups and frames, a continuous mode
// locked and unlocked, the lock levels, the PD block requests of both generations (40 windows, a
// window without width, AF mode 6), a short output item and a window statistics count beyond
// its windows.
void frame_kind(FuzzWriter& w, uint32_t device, uint32_t kind) {
    w.below(kAfOpCount, kAfOpFrame).below(kAfDeviceChoices, device).below(kAfFrameChoices, kind);
}
void frame_command(FuzzWriter& w, uint32_t device, uint32_t command, uint32_t mode = 0) {
    frame_kind(w, device, kAfFrameCommand);
    w.below(5, command - AF_TRIGGER);
    if (command == AF_SET_MODE) w.below(kAfFrameModes, mode);
}
void frame_setup(FuzzWriter& w, uint32_t device, int32_t count_a, uint8_t kind) {
    frame_kind(w, device, kAfFrameSetup);
    w.below(2, 0).below(kAfTuningMaxWords, 0).byte(0x07);
    w.below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, count_a)).byte(kind);
    w.below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, 3)).below(16, 2);
}
void frame_handle(FuzzWriter& w, uint32_t device, int32_t out_size = 216) {
    frame_kind(w, device, kAfFrameHandle);
    w.below(kAfTuningMaxWords, 0).below(sizeof kAfFrameOutSizes / 4, indexOf(kAfFrameOutSizes, out_size)).byte(0x1f);
}
void frame_pd_v1(FuzzWriter& w, uint32_t device, uint32_t windows, uint32_t count, uint8_t width) {
    frame_kind(w, device, kAfFramePd);
    w.below(2, 1).below(kAfFramePdMaxWindows, windows).u32(count).byte(width);
    w.below(sizeof kAfFramePdOutSizes / 4, 0).below(sizeof kAfFramePdCountSizes / 4, 0).below(4, 3);
}

void frame_afo(FuzzWriter& w, uint32_t command, uint32_t nx, uint32_t ny, uint32_t extra, uint32_t mode, int32_t bytes,
               uint32_t setup_mode, bool short_one, uint32_t size_choice) {
    frame_kind(w, 0, kAfFrameAfo);
    w.below(kAfAfoCommands, command).below(kAfAfoMaxX, nx - 1).below(kAfAfoMaxY, ny - 1).below(4, extra).below(4, mode);
    w.below(sizeof kAfAfoBlockBytes / 4, indexOf(kAfAfoBlockBytes, bytes)).below(8, setup_mode);
    w.below(2, short_one ? 1 : 0).below(kAfAfoSizeChoices, size_choice).byte(static_cast<uint8_t>(nx * 7 + ny));
}

// One statistics hardware configuration command: V2 with words over the request and over the
// host's record, or V1 with words over its input.
using Words = std::vector<std::pair<uint32_t, uint32_t>>;
void frame_hw_config(FuzzWriter& w, bool v1, const Words& first, const Words& second = {}) {
    frame_kind(w, 0, kAfFrameHwConfig);
    w.below(2, v1 ? 1 : 0);
    auto words = [&w](const Words& list, size_t bytes) {
        w.below(kAfTuningMaxWords, static_cast<uint32_t>(list.size()));
        for (const auto& word : list) w.below(static_cast<uint32_t>(bytes / 4), word.first).u32(word.second);
    };
    if (v1) {
        words(first, sizeof(af_V1HwConfigIn));
        return;
    }
    words(first, sizeof(af_HwConfigRequest));
    words(second, sizeof(af_HwConfig));
}

// AF_INIT_HW_CONFIG_V2 and AF_INIT_HW_CONFIG with hostile grids and regions: block counts 0,
// negative and far beyond the grid, block sizes and image widths at the int32 ends, regions that
// start at INT32_MIN or reach past any image, empty and negative coordinate systems, the wide
// mode of AFO version 3, a record with its apply flag off; then AF_INIT_V2 with a configuration
// of all ones and of 0x80 bytes (its grid flags and filter tables) and frames on it.
std::string hw_config() {
    constexpr uint32_t kMin = 0x80000000u, kMax = 0x7fffffffu, kMinus1 = 0xffffffffu;
    auto hw = [](size_t offset) { return static_cast<uint32_t>(offset / 4); };
    auto v1 = [](size_t offset) { return static_cast<uint32_t>((offsetof(af_V1HwConfigIn, record) + offset) / 4); };
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    const uint32_t nx = hw(offsetof(af_HwConfig, blk_num_x)), ny = hw(offsetof(af_HwConfig, blk_num_y));
    const uint32_t sx = hw(offsetof(af_HwConfig, blk_sz_x)), sy = hw(offsetof(af_HwConfig, blk_sz_y));
    const uint32_t iw = hw(offsetof(af_HwConfig, image_w)), ih = hw(offsetof(af_HwConfig, image_h));
    const uint32_t cw = hw(offsetof(af_HwConfig, coord_w)), ch = hw(offsetof(af_HwConfig, coord_h));
    const uint32_t rx = hw(offsetof(af_HwConfig, region)), rw = rx + 2;
    const std::vector<std::pair<Words, Words>> v2 = {
        {{{0, 3}, {1, 1}, {7, 1}}, {{nx, 20}, {sx, 250}, {iw, 6000}}},
        {{{0, 3}, {7, 1}}, {{nx, kMax}, {sx, kMax}, {iw, kMax}, {rw, kMax}}},
        {{{1, 1}, {4, 1}, {5, 0}}, {{nx, 0}, {ny, kMinus1}, {cw, 0}}},
        {{}, {{rx, kMin}, {rw, kMax}, {cw, kMinus1}, {ih, 0xfffffffb}}},
        {{{1, kMinus1}}, {{iw, 0}, {ih, 0}, {hw(offsetof(af_HwConfig, grid_mode)), kMin},
                          {hw(offsetof(af_HwConfig, option_a)), 1}, {hw(offsetof(af_HwConfig, option_b)), 7}}},
        {{}, {{sx, 0xffffff9cu}, {sy, kMax}, {ny, 100000}, {ch, 1}}},
        {{}, {{hw(offsetof(af_HwConfig, apply)), 0}, {nx, 3}}},
        {{{0, kMin}, {7, kMax}}, {{rx + 1, kMax}, {rx + 3, kMax}, {iw, 47}, {ih, 1}}},
    };
    for (const auto& c : v2) frame_hw_config(w, false, c.first, c.second);
    const uint32_t version = static_cast<uint32_t>(offsetof(af_V1HwConfigIn, afo_version) / 4);
    const uint32_t wide = static_cast<uint32_t>(offsetof(af_V1HwConfigIn, wide_mode) / 4);
    const std::vector<Words> v1s = {
        {{version, 3}, {wide, 1}, {0, 1}, {v1(offsetof(af_V1HwRequest, blk_num_x)), 20}, {v1(offsetof(af_V1HwRequest, blk_sz_x)), 250}},
        {{v1(offsetof(af_V1HwRequest, blk_num_x)), kMax}, {v1(offsetof(af_V1HwRequest, blk_sz_x)), kMax},
         {v1(offsetof(af_V1HwRequest, image_w)), kMax}},
        {{v1(offsetof(af_V1HwRequest, region)), kMin}, {v1(offsetof(af_V1HwRequest, region) + 8), kMax},
         {v1(offsetof(af_V1HwRequest, coord_w)), 0}},
        {{v1(offsetof(af_V1HwRequest, blk_num_y)), kMinus1}, {v1(offsetof(af_V1HwRequest, image_h)), kMin}},
        {{v1(offsetof(af_V1HwRequest, apply)), 0}},
        {{0, 1}, {1, 1}, {2, 0}, {v1(offsetof(af_V1HwRequest, image_w)), 50}, {v1(offsetof(af_V1HwRequest, option_a)), 1}},
    };
    for (const Words& c : v1s) frame_hw_config(w, true, c);
    for (const uint8_t fill : {0xff, 0x80}) {
        w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, 0).below(kAfTuningChoices, kAfTuningInit).byte(0x0f);
        w.below(kAfTuningMaxWords, 0).below(kAfTuningMaxWords, 0).byte(fill);
        frame_command(w, 0, AF_SET_MODE, 1);
        frame_command(w, 0, AF_TRIGGER);
        for (int i = 0; i < 3; ++i) {
            frame_setup(w, 0, 3, 4);
            frame_handle(w, 0);
        }
    }
    finalize(w, 0);
    return w.data();
}

// AFO buffers through AF_SETUP_AFO_V2, AF_DO_FULL_AFO and AF_DO_BANK_AFO: strides above the row,
// 40-byte and unset block sizes, refused AF modes, a bank short, a size one byte short or unstated,
// with the statistics dump on.
std::string afo() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.logstat", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    for (uint32_t command = 0; command < kAfAfoCommands; ++command) {
        frame_afo(w, command, 16, 12, 2, 1, 48, 0, false, 0);
        frame_afo(w, command, 20, 6, 0, 1, 40, 1, true, 0);
        frame_afo(w, command, 7, 9, 3, 1, 48, 3, false, 1);
        frame_afo(w, command, 12, 4, 1, 1, 0, 0, false, 2);
        frame_afo(w, command, 40, 20, 3, 0, 48, 4, true, 0);
        frame_afo(w, command, 9, 3, 0, 2, 32, 7, false, 2);
        frame_afo(w, command, 1, 1, 0, 1, -48, 0, false, 0);
    }
    property(w, "vendor.debug.af.logstat", "2");
    frame_afo(w, 0, 16, 12, 1, 1, 48, 3, false, 0);
    frame_handle(w, 0);
    finalize(w, 0);
    return w.data();
}

std::string frames() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    frame_command(w, 0, AF_SET_MODE, 1);
    for (int i = 0; i < 2; ++i) {
        frame_setup(w, 0, 20, 4);
        frame_handle(w, 0);
    }
    frame_command(w, 0, AF_TRIGGER);
    for (int i = 0; i < 5; ++i) {
        frame_setup(w, 0, i == 2 ? 200 : 36, 4);
        frame_handle(w, 0, i == 3 ? 200 : 216);
    }
    frame_command(w, 0, AF_CANCEL);
    frame_command(w, 0, AF_SET_MODE, 3);
    frame_command(w, 0, AF_TRIGGER);
    frame_command(w, 0, AF_LOCK);
    frame_command(w, 0, AF_UNLOCK);
    frame_setup(w, 0, -1, 4);
    frame_handle(w, 0);
    // The first-generation set-up, a V2 request and V1 requests: 40 windows, width 0, mode 6.
    frame_kind(w, 0, kAfFrameSetup);
    w.below(2, 1).below(kAfTuningMaxWords, 0);
    frame_kind(w, 0, kAfFramePd);
    w.below(2, 0).below(kAfTuningMaxWords, 1).below(sizeof(af_PdBlockRequest) / 4, 18).u32(40);
    frame_pd_v1(w, 0, 40, 40, 100);
    frame_pd_v1(w, 0, 0, 3, 0);
    frame_command(w, 0, AF_SET_MODE, 6);
    frame_pd_v1(w, 0, 5, 5, 100);
    frame_command(w, 0, AF_SET_MODE, 12);
    frame_handle(w, 0);
    property(w, "vendor.debug.af.enable", "1");
    for (const char* level : {"1", "2", "3", "27"}) {
        property(w, "vendor.debug.af.Lock", level);
        frame_setup(w, 0, 3, 4);
        frame_handle(w, 0);
    }
    finalize(w, 0);
    return w.data();
}

// ---- The sync op: records carried between devices 0 and 1.

// One step of a sync op; `words` are {record or calibration word, value}.
struct SyncStep {
    uint32_t side;     // 0 or 1: which of the op's two devices
    uint32_t command;  // a kAfSyncCommands entry
    int32_t choice;    // the manual mode, the calibration size or the mode word (a listed value)
    std::vector<std::pair<uint32_t, uint32_t>> words;
    uint32_t extra;    // Qty of AF_SET_OTP_INFO, result item given of 17, flag of 38
    uint32_t input = 0;  // the u32 read for a choice of kAfFromInput, or for flag 2
};

void sync_op(FuzzWriter& w, uint32_t first, uint32_t second, const std::vector<SyncStep>& steps) {
    w.below(kAfOpCount, kAfOpSync).below(kAfDeviceChoices, first).below(kAfDeviceChoices, second);
    w.below(kAfSyncMaxSteps, static_cast<uint32_t>(steps.size()));
    auto words = [&w](const std::vector<std::pair<uint32_t, uint32_t>>& list, uint32_t count) {
        w.below(kAfTuningMaxWords, static_cast<uint32_t>(list.size()));
        for (const auto& word : list) w.below(count, word.first).u32(word.second);
    };
    for (const SyncStep& s : steps) {
        w.below(2, s.side).below(sizeof kAfSyncCommands / 4, indexOf(kAfSyncCommands, s.command));
        if (s.command == AF_SET_SYNC_MANUAL_MODE) {
            w.below(sizeof kAfSyncModes / 4, indexOf(kAfSyncModes, s.choice));
            if (s.choice == kAfFromInput) w.u32(s.input);
        } else if (s.command == AF_SET_OTP_INFO) {
            w.below(sizeof kAfSyncOtpSizes / 4, indexOf(kAfSyncOtpSizes, s.choice)).below(kAfSyncQty, s.extra);
            words(s.words, sizeof(af_SyncOtpInfo) / 4);
        } else {
            w.below(sizeof kAfSyncModeWords / 4, indexOf(kAfSyncModeWords, s.choice));
            if (s.choice == kAfFromInput) w.u32(s.input);
            words(s.words, sizeof(af_SyncRecord) / 4);
            if (s.command == AF_GET_SYNC_IO) w.below(2, s.extra);
            if (s.command == AF_SYNC_AF) w.below(3, s.extra);
            if (s.command == AF_SYNC_AF && s.extra == 2) w.u32(s.input);
        }
    }
}

// A device initialised with its OTP infinity and macro, then a frame.
void sync_camera(FuzzWriter& w, uint32_t device, uint32_t inf, uint32_t macro) {
    init(w, device, 24);
    tuning_init(w, device, 0x0f,
                {{offsetof(af_InitInput, otp_inf_pos) / 4, inf}, {offsetof(af_InitInput, otp_macro_pos) / 4, macro}}, {});
    frame_setup(w, device, 3, 4);
    frame_handle(w, device);
}

// A frame on each of the two devices, taking what the commands left.
void frames_both(FuzzWriter& w) {
    for (uint32_t d = 0; d < 2; ++d) {
        frame_setup(w, d, 3, 4);
        frame_handle(w, d);
    }
}

// Calibration words: references and shifts (the word indexes of af_SyncOtpInfo).
std::vector<std::pair<uint32_t, uint32_t>> calibration(uint32_t inf_ref, uint32_t macro_ref, uint32_t macro_shift,
                                                       uint32_t inf_shift) {
    return {{offsetof(af_SyncOtpInfo, inf_ref) / 4, inf_ref}, {offsetof(af_SyncOtpInfo, macro_ref) / 4, macro_ref},
            {offsetof(af_SyncOtpInfo, macro_shift) / 4, macro_shift}, {offsetof(af_SyncOtpInfo, inf_shift) / 4, inf_shift}};
}

// The exchange a host runs: device 1 the master, commands 16 to 19 both ways with every mode
// word, the pair of 38 calls with each sender word and flag, calibrations of two points and of
// three with references on either side, frames taking the results, the debug lines on.
std::string sync_exchange() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.enable", "1");
    sync_camera(w, 0, 100, 500);
    sync_camera(w, 1, 120, 560);
    const uint32_t mid = offsetof(af_SyncRecord, otp1_mid) / 4;
    std::vector<SyncStep> steps = {{1, 15, 3, {}, 0}, {1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {1, 18, 3, {}, 0},
                                   {1, 19, 3, {}, 0}, {0, 16, 1, {}, 0}, {1, 17, 1, {}, 0}, {0, 18, 1, {}, 0},
                                   {0, 19, 1, {}, 0}, {0, 15, 1, {}, 0}};
    for (const int32_t word : {0, 1, 2, 3, -1}) {
        steps.push_back({0, 38, word, {{mid, 300}}, 0});
        steps.push_back({1, 38, word, {}, 1});
    }
    sync_op(w, 0, 1, steps);
    frames_both(w);
    // Three-point calibrations: infinity and macro references below, equal and above.
    sync_op(w, 0, 1,
            {{0, 22, 68, calibration(50, 70, 80, 5), 3}, {1, 22, 68, calibration(40, 80, 90, 10), 3},
             {1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {1, 18, 3, {}, 0}, {0, 38, 0, {}, 0}, {1, 38, 0, {}, 1},
             {1, 22, 68, calibration(50, 70, 90, 10), 3}, {1, 16, 3, {}, 0}, {0, 17, 0, {}, 1},
             {1, 22, 68, calibration(60, 60, 90, 10), 3}, {0, 38, 1, {}, 0}, {1, 38, 1, {}, 1}, {1, 19, 1, {}, 0}});
    for (int i = 0; i < 3; ++i) frames_both(w);
    finalize(w, 0);
    finalize(w, 1);
    return w.data();
}

// What goes wrong between two cameras: a zero and a crossed OTP, unequal point counts, records
// whose ranges, positions and modes are anyone's, calibrations shorter and longer than 68 bytes
// or refused, the manual modes overridden by the tuning slot and the sync switched off.
std::string sync_faults() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.enable", "1");
    sync_camera(w, 0, 100, 500);
    sync_camera(w, 1, 0, 0);
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    const uint32_t dac = offsetof(af_SyncRecord, sync_dac) / 4, result = offsetof(af_SyncRecord, af_result) / 4;
    const uint32_t inf2 = offsetof(af_SyncRecord, otp2_inf) / 4, mac2 = offsetof(af_SyncRecord, otp2_macro) / 4;
    const uint32_t inf1 = offsetof(af_SyncRecord, otp1_inf) / 4;
    const uint32_t qty2 = offsetof(af_SyncRecord, output_otp) / 4 + 6, qty1 = offsetof(af_SyncRecord, sender_otp) / 4 + 6;
    sync_op(w, 0, 1,
            {{1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {1, 18, 3, {}, 0}, {0, 38, 0, {}, 0}, {1, 38, 0, {}, 1},
             {1, 38, 1, {{inf1, 600}}, 1}, {0, 17, 3, {{inf2, 560}, {mac2, 120}}, 1},
             {0, 17, 0, {{inf2, kMax}, {mac2, kMin}, {dac, kMax}}, 1}, {0, 17, 3, {{dac, 100u * 65536 + 50}}, 0},
             {0, 17, 3, {{qty2, 3}}, 1}, {1, 38, 2, {{qty1, 2}}, 1}, {1, 38, 3, {{result, kMin}}, 2, 0xfffffffeu}, {1, 38, kAfFromInput, {}, 1, 0x12345678u}});
    sync_camera(w, 1, 560, 120);
    sync_op(w, 1, 0,
            {{0, 16, 3, {}, 0}, {1, 17, 3, {}, 1}, {0, 18, 3, {}, 0}, {1, 38, 1, {}, 0}, {0, 38, 1, {}, 1},
             {0, 22, 23, {}, 3}, {0, 22, 0, {}, 0}, {0, 22, 100, calibration(kMax, kMin, kMax, kMin), 5},
             {0, 22, -1, {}, 3}, {0, 22, 4, {}, 0}, {1, 22, 44, calibration(0, 0, kMin, kMax), 3},
             {1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {0, 15, 254, {}, 0}, {0, 15, 255, {}, 0},
             {0, 15, kAfFromInput, {}, 0, 7}});
    property(w, "vendor.debug.afsync.mode", "1");
    property(w, "vendor.debug.afsync.OFF", "1");
    frames_both(w);
    sync_op(w, 0, 1, {{0, 15, 3, {}, 0}, {1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {0, 15, 254, {}, 0}});
    frames_both(w);
    finalize(w, 0);
    finalize(w, 1);
    return w.data();
}

// Scene-change inputs in continuous AF, in Monitor: the scene tuning turns the gyro, accelerometer,
// GMV, laser and PD detectors on, and the frames move the gyro, accelerometer, global-motion and
// ISO words of the handle input.
std::string scene() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    auto s0 = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, scene0) + byte) / 4); };
    tuning_init(w, 0, 0x0f, {},
                {{s0(52), 100}, {s0(56), 2}, {s0(92), 50}, {s0(96), 2}, {s0(124), 2005}, {s0(144), 2}, {s0(160), 2}});
    frame_command(w, 0, AF_SET_MODE, 2);
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    constexpr uint32_t kWords = sizeof(af_HandleInput) / 4;
    for (uint32_t i = 0; i < 6; ++i) {
        frame_setup(w, 0, 20, 4);
        frame_kind(w, 0, kAfFrameHandle);
        w.below(kAfTuningMaxWords, 8);
        w.below(kWords, in(offsetof(af_HandleInput, gyro))).u32(300 * i);
        w.below(kWords, in(offsetof(af_HandleInput, gyro_valid))).u32(1);
        w.below(kWords, in(offsetof(af_HandleInput, gravity))).u32(i % 2 ? 0x80000000u : 500);
        w.below(kWords, in(offsetof(af_HandleInput, gravity) + 12)).u32(1);
        w.below(kWords, in(offsetof(af_HandleInput, gmv))).u32(i * 0x7fffffffu);
        w.below(kWords, in(offsetof(af_HandleInput, gmv) + 8)).u32(100);
        w.below(kWords, in(offsetof(af_HandleInput, gmv_max))).u32(i == 3 ? 0 : 64);
        w.below(kWords, in(offsetof(af_HandleInput, iso))).u32(100u << i);
        w.below(sizeof kAfFrameOutSizes / 4, indexOf(kAfFrameOutSizes, 216)).byte(0x1f);
    }
    return w.data();
}

// The lens compensations under hostile tuning: zoom effect with the largest scale ratio and a
// negative margin, then without scale data; temperature compensation without table data, then
// with all-ones table words, extreme bias, reference, offset and slope and calibration distances
// out of order; optical zoom with zero and huge motor speeds; frames with extreme temperatures
// and time stamps, single AF triggered through them and the calibration mode.
void frame_handle_words(FuzzWriter& w, uint32_t device, const std::vector<std::pair<uint32_t, uint32_t>>& words) {
    frame_kind(w, device, kAfFrameHandle);
    w.below(kAfTuningMaxWords, static_cast<uint32_t>(words.size()));
    for (const auto& word : words) w.below(sizeof(af_HandleInput) / 4, word.first).u32(word.second);
    w.below(sizeof kAfFrameOutSizes / 4, indexOf(kAfFrameOutSizes, 216)).byte(0x1f);
}

std::string lens() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.LTC.Log", "11109");
    init(w, 0, 24);
    auto ze = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, ze) + byte) / 4); };
    auto te = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, temperr) + byte) / 4); };
    auto oz = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, opticalzoom) + byte) / 4); };
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    // At most eight words a call: each call starts again from the builders' block.
    tuning_init(w, 0, 0x0f, {},
                {{ze(0), 1}, {ze(20), kMax}, {ze(24), kMin}, {te(0), 1}, {te(4), 2}, {te(16), kMax}, {te(20), kMin},
                 {te(176), kMax}});
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, 0).below(kAfTuningChoices, kAfTuningNvram);
    const std::vector<std::pair<uint32_t, uint32_t>> reload = {
        {te(0), 1}, {te(4), 2}, {te(8), kMin}, {te(24), kMin}, {te(28), kMax},
        {te(104), 0xffffffffu}, {te(108), 0xffffffffu}, {te(180), 0xffffffffu}};
    w.below(kAfTuningMaxWords, static_cast<uint32_t>(reload.size()));
    for (const auto& word : reload) w.below(sizeof(af_NvramData) / 4, word.first).u32(word.second);
    frame_command(w, 0, AF_SET_MODE, 1);
    const uint32_t temp = in(offsetof(af_HandleInput, lens_temp));
    const uint32_t sec = in(offsetof(af_HandleInput, ts_sec));
    const uint32_t focus = in(offsetof(af_HandleInput, cur_pos));
    frame_handle_words(w, 0, {{temp, kMax}, {sec, kMax}});
    frame_command(w, 0, AF_TRIGGER);
    for (uint32_t n = 0; n < 8; ++n) {
        frame_setup(w, 0, 4, 4);
        frame_handle_words(w, 0, {{temp, n % 2 ? kMin : kMax}, {sec, n % 3 ? 1u : kMax}, {focus, n * 300}});
    }
    frame_command(w, 0, AF_SET_MODE, 10);
    frame_command(w, 0, AF_TRIGGER);
    for (uint32_t n = 0; n < 6; ++n) frame_handle_words(w, 0, {{temp, 40}, {sec, 100 + 2000 * n}});
    tuning_init(w, 0, 0x0f, {}, {{ze(0), 1}, {ze(20), 0}, {te(0), 1}, {te(4), 1}, {oz(0), 1}, {oz(4), 0}, {oz(12), kMax}});
    frame_handle_words(w, 0, {{temp, 30}, {sec, 5}});
    tuning_init(w, 0, 0x0f, {}, {{oz(0), 1}, {oz(4), kMax}, {oz(12), 0}});
    frame_handle_words(w, 0, {{temp, 30}, {sec, 5}});
    finalize(w, 0);
    return w.data();
}

// Manual focus and full scans under hostile frames: manual targets far outside the lens range,
// full scans in modes 7 and 8 with zero, one-code and huge steps, a lens range turned over and at
// the int32 ends, the lens reported anywhere, and the local scan's mode.
std::string mf() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t step = in(offsetof(af_HandleInput, full_scan_step));
    const uint32_t focus = in(offsetof(af_HandleInput, cur_pos));
    const uint32_t hi = in(offsetof(af_HandleInput, lens_max));
    const uint32_t lo = in(offsetof(af_HandleInput, lens_min));
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    for (uint32_t mode : {0u, 6u, 5u}) {
        frame_command(w, 0, AF_SET_MODE, mode);
        table_command(w, 0, AF_SET_MF_POS, kAfSizeDefined);
        frame_command(w, 0, AF_TRIGGER);
        for (uint32_t n = 0; n < 7; ++n) frame_handle_words(w, 0, {{focus, n * 200}, {hi, 1023}, {lo, 0}});
    }
    const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> scans = {
        {{step, 0}, {hi, 1023}, {lo, 0}},     {{step, 65535}, {hi, 1023}, {lo, 0}}, {{step, kMax}, {hi, 5}, {lo, 0}},
        {{step, 1}, {hi, 3}, {lo, 0}},        {{step, 8}, {hi, 0}, {lo, 900}},      {{step, 100}, {hi, kMax}, {lo, kMin}},
        {{step, 100}, {hi, kMax}, {lo, kMax - 5}},
    };
    uint32_t k = 0;
    for (const auto& scan : scans) {
        frame_command(w, 0, AF_SET_MODE, k % 2 ? 8 : 7);
        frame_command(w, 0, AF_TRIGGER);
        for (uint32_t n = 0; n < 8; ++n) {
            std::vector<std::pair<uint32_t, uint32_t>> words = scan;
            words.push_back({focus, n % 3 == 2 ? kMax : n * 100});
            frame_handle_words(w, 0, words);
        }
        ++k;
    }
    frame_command(w, 0, AF_SET_MODE, 11);
    for (uint32_t n = 0; n < 6; ++n) frame_handle_words(w, 0, {{focus, n % 2 ? kMax : kMin}, {hi, kMax}, {lo, kMin}});
    finalize(w, 0);
    return w.data();
}

// The hardware calibration driven through its per-frame slot properties over rendered frames:
// an SGG scan of two presets on one level, its apply, a threshold scan of 5 steps with 1 settle
// frame, its apply, the printed block; then modes past 7 and a preset past 24.
void property_text(FuzzWriter& w, const char* name, const std::string& value) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < kAfPropertyNameCount; ++i) {
        if (std::strcmp(kAfPropertyNames[i], name) == 0) n = i;
    }
    w.below(kAfOpCount, kAfOpProperty).below(kAfPropertyNameCount, n).below(kAfPropertyValueCount + 2, kAfPropertyValueCount + 1);
    w.below(17, static_cast<uint32_t>(value.size()));
    for (char c : value) w.byte(static_cast<uint8_t>(c));
}

std::string hw_calib() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    property_text(w, "vendor.debug.afcalib.Interval", "1");
    property_text(w, "vendor.debug.afcalib.Range", "3");
    auto calib_frame = [&w](const char* mode, const char* trigger, int frames) {
        property_text(w, "vendor.debug.afcalib.ScanMode", mode);
        property_text(w, "vendor.debug.afcalib.trig", trigger);
        for (int i = 0; i < frames; ++i) {
            frame_afo(w, 0, 16, 12, 0, 1, 48, 0, false, 0);
            frame_handle(w, 0);
        }
    };
    calib_frame("1", "0", 1);
    calib_frame("2", "0", 1);
    for (const char* preset : {"3", "4"}) {
        property_text(w, "vendor.debug.af.setHwSGG", preset);
        calib_frame("2", "1", 1);
        calib_frame("2", "2", 3);
        calib_frame("2", "3", 1);
    }
    calib_frame("2", "4", 1);
    calib_frame("3", "4", 1);
    calib_frame("4", "5", 1);
    calib_frame("5", "6", 40);
    calib_frame("6", "6", 1);
    calib_frame("7", "7", 15);
    calib_frame("9", "8", 1);
    property_text(w, "vendor.debug.af.setHwSGG", "99");
    calib_frame("1", "0", 1);
    calib_frame("2", "0", 1);
    calib_frame("2", "1", 1);
    calib_frame("2", "2", 2);
    calib_frame("2", "3", 1);
    calib_frame("2", "4", 1);
    finalize(w, 0);
    return w.data();
}

// The hybrid records under hostile values (negative, 0, packed digits beyond their range) through
// AF_INIT_V2 and the reload, then the hybrid host records and the status read with short and long
// items.
std::string hybrid() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    property(w, "vendor.debug.af.laser_input", "1");
    init(w, 0, 24);
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto ld = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, ld) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u, kNeg = 0xfffffff9u;
    tuning_init(w, 0, 0x0f, {},
                {{pd(4), 1}, {pd(8), kMin}, {pd(20), 999999999}, {pd(80), kNeg}, {pd(124), 9}, {pd(140), kMax},
                 {pd(168), kNeg}, {pd(176), kMax}, {pd(184), kNeg}, {pd(200), 7}, {pd(204), 90}, {pd(208), 90},
                 {pd(212), 90}, {ld(4), 1}, {ld(176), kMin}, {ld(252), kMax}, {hb(4), kNeg}, {hb(12), kMax},
                 {hb(16), kNeg}, {hb(28), 1000}, {hb(144), kMin}, {hb(276), kMax}, {hb(352), kMax},
                 {hb(356), kNeg}, {hb(404), kMin}, {hb(452), kNeg}, {hb(468), kMax}});
    tuning_init(w, 0, 0x0f, {}, {{pd(4), 1}, {ld(4), kNeg}, {hb(352), 1}, {hb(12), 0}});
    for (const uint32_t choice : {kAfSizeLess, kAfSizeMore, kAfSizeZero}) {
        for (const uint32_t cmd : {AF_SET_HYBRID_DATA1, AF_SET_HYBRID_DATA2, AF_GET_STATUS}) table_command(w, 0, cmd, choice);
    }
    finalize(w, 0);
    return w.data();
}

// Full scans over hostile window grids set through the full-scan slot properties: grids of 16,
// beyond 16, of int32 ends, negative, overflowing products, unreadable texts, with and without
// dual PD. An input holds at most kAfMaxCalls calls: part 0 and 1 scan four grids each over their
// first positions (every window measured); part 2 scans two grids to their peak (a range of 8
// codes, step 1), so that the windows' PD offsets are written, then runs the slot's own full-scan
// mode with auto start and the local scan with hostile ranges.
std::string mf_grid(int part) {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t step = in(offsetof(af_HandleInput, full_scan_step));
    const uint32_t focus = in(offsetof(af_HandleInput, cur_pos));
    const uint32_t hi = in(offsetof(af_HandleInput, lens_max));
    const uint32_t lo = in(offsetof(af_HandleInput, lens_min));
    struct Grid {
        const char *dual, *cols, *rows;
    };
    const Grid grids[] = {{"1", "4", "4"},  {"1", "2147483647", "2147483647"}, {"0", "-1", "7"},
                          {"1", "17", "1"}, {"1", "65536", "65536"},           {"2", "abc", ""},
                          {"1", "-2147483648", "-1"}, {"0", "0", "16"}};
    const uint32_t first[3] = {0, 4, 1}, count[3] = {4, 4, 2};
    const uint32_t range = part == 2 ? 8 : 400, scan_step = part == 2 ? 1 : 40, frames = part == 2 ? 22 : 12;
    for (uint32_t k = first[part]; k < first[part] + count[part]; k += part == 2 ? 3 : 1) {
        property_text(w, "vendor.debug.af.localfullscan.dual", grids[k].dual);
        property_text(w, "vendor.debug.af.localfullscan.width", grids[k].cols);
        property_text(w, "vendor.debug.af.localfullscan.height", grids[k].rows);
        frame_command(w, 0, AF_SET_MODE, k % 2 ? 8 : 7);
        frame_command(w, 0, AF_TRIGGER);
        // The lens reaches each scanned position for its settle frame and its measuring frame.
        for (uint32_t n = 0; n < frames; ++n) {
            frame_afo(w, 0, 16, 12, 0, 1, 48, 0, false, 0);
            const uint32_t at = n < 4 ? 0 : (n - 2) / 2 * scan_step;
            frame_handle_words(w, 0, {{step, scan_step}, {hi, range}, {lo, 0}, {focus, at}});
        }
    }
    if (part == 2) {
        // The slot's full-scan mode (3) starting by itself, then the local scan (1) in single AF.
        property_text(w, "vendor.debug.af.localfullscan.auto", "1");
        property_text(w, "vendor.debug.af.fullscan.step", "2147483647");
        property_text(w, "vendor.debug.af.localfullscan", "3");
        for (uint32_t n = 0; n < 3; ++n) frame_handle_words(w, 0, {{hi, 1023}, {lo, 0}, {focus, n * 300}});
        frame_command(w, 0, AF_SET_MODE, 1);
        property_text(w, "vendor.debug.af.localfullscan", "1");
        for (const char* local_range : {"2147483647", "-5"}) {
            property_text(w, "vendor.debug.af.localfullscan.Range", local_range);
            for (uint32_t n = 0; n < 3; ++n) frame_handle_words(w, 0, {{hi, 1023}, {lo, 0}, {focus, 500 + n}});
        }
    }
    finalize(w, 0);
    return w.data();
}

// Optical zoom with zero, negative and huge motor speeds (and speed floors above the maxima) in
// continuous AF: the frame's zoom factor moves back and forth so that the zoom detector hands
// the frames to zoom tracking, with the zoom lens reporting late, at once or nowhere near.
std::string zoom_speeds() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    auto oz = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, opticalzoom) + byte) / 4); };
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t factor = in(offsetof(af_HandleInput, zoom_factor));
    const uint32_t zoom = in(offsetof(af_HandleInput, zoom_pos));
    const uint32_t focus = in(offsetof(af_HandleInput, cur_pos));
    const uint32_t hi = in(offsetof(af_HandleInput, lens_max));
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    struct Speeds {
        uint32_t focus_max, focus_min, zoom_max, zoom_min;
    };
    const Speeds speeds[] = {{0, 0, 0, 0}, {kMax, kMax, kMax, kMax}, {kMax, 0, 0, kMax}, {kMin, kMin, kMin, kMin},
                             {1, kMax, 1, kMax}};
    for (const Speeds& sp : speeds) {
        // enable, the four speeds, track mode 1, smooth level 0 and 2 in turn
        tuning_init(w, 0, 0x0f, {},
                    {{oz(0), 1}, {oz(4), sp.focus_max}, {oz(8), sp.focus_min}, {oz(12), sp.zoom_max},
                     {oz(16), sp.zoom_min}, {oz(36), 1}, {oz(40), sp.focus_max == kMax ? 2u : 0u}});
        frame_command(w, 0, AF_SET_MODE, 2);
        for (uint32_t n = 0; n < 10; ++n) {
            const uint32_t f = n < 3 ? 10 : (n < 7 ? 60 : 100);
            frame_handle_words(w, 0, {{factor, f}, {zoom, n % 4 == 3 ? kMax : n * 150}, {focus, 400}, {hi, 8000}});
        }
    }
    finalize(w, 0);
    return w.data();
}

// Point-light records of hostile words through AF_INIT_V2, the block reload and the point-light
// override property: every control bit, versions and ISO bounds at the int32 ends, curve points
// and values packed beyond their digits, StepISO words negative and all nines, zero and negative
// step and range words; then continuous and single AF on AFO frames whose blocks carry saturated
// counts, so that the statistics and the point-light entry points of the core see them.
std::string pl_records() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto pl = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pl) + byte) / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u, kOnes = 0xffffffffu, kNeg = 0xfffffff6u;
    const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> records = {
        {{pl(0), kMax}, {pl(28), kOnes}, {pl(80), kMin}, {pl(84), kMax}, {pl(148), kNeg}, {pl(156), kMax},
         {pl(288), 1}, {pl(404), 1}},
        {{pl(0), 41}, {pl(168), kMax}, {pl(172), kMin}, {pl(176), kOnes}, {pl(180), 999999999}, {pl(184), kMin},
         {pl(188), kMax}, {pl(288), 1}},
        {{pl(240), kNeg}, {pl(244), 999999999}, {pl(248), kMin}, {pl(268), kMax}, {pl(272), kMin}, {pl(216), kNeg},
         {pl(220), kMin}, {pl(404), 1}},
        {{pl(4), kMin}, {pl(8), kMax}, {pl(16), kMax}, {pl(20), kMin}, {pl(396), kMax}, {pl(400), kMin},
         {pl(304), kMax}, {pl(288), 1}},
        {{pl(140), kNeg}, {pl(144), kMax}, {pl(160), kMin}, {pl(164), 0}, {pl(200), kMax}, {pl(204), kMin},
         {pl(332), 1}, {pl(336), kMax}},
    };
    for (size_t r = 0; r < records.size(); ++r) {
        tuning_init(w, 0, 0x0f, {}, records[r]);
        frame_command(w, 0, AF_SET_MODE, r % 2 ? 1 : 2);
        frame_command(w, 0, AF_TRIGGER);
        for (uint32_t n = 0; n < 4; ++n) {
            frame_afo(w, 0, 16, 12, 0, 1, 48, 0, false, 0);
            frame_handle(w, 0);
        }
    }
    // Saturated spots through the same records: small and large discs, in and far out of focus,
    // at the grid's edge and corner, on a black and on a grey scene, in continuous AF.
    struct Spot {
        uint32_t x, y, radius;
        uint8_t background;
        uint32_t defocus;
    };
    const Spot spots[] = {{64, 48, 2, 0, 0}, {64, 48, 2, 0, 120}, {64, 48, 20, 8, 255}, {0, 0, 5, 40, 30},
                          {127, 95, 23, 63, 0}, {70, 40, 0, 0, 10}};
    frame_command(w, 0, AF_SET_MODE, 2);
    for (const Spot& sp : spots) {
        frame_kind(w, 0, kAfFrameSpot);
        w.below(128, sp.x).below(96, sp.y).below(kAfSpotMaxRadius, sp.radius).byte(sp.background);
        w.below(kAfSpotMaxDefocus, sp.defocus);
        frame_handle(w, 0);
    }
    // The same words again by reload, and one word by the override property (index 7: CtrlBit).
    w.below(kAfOpCount, kAfOpTuning).below(kAfDeviceChoices, 0).below(kAfTuningChoices, kAfTuningNvram);
    w.below(kAfTuningMaxWords, static_cast<uint32_t>(records[0].size()));
    for (const auto& word : records[0]) w.below(sizeof(af_NvramData) / 4, word.first).u32(word.second);
    // The override property is read when the device is made.
    finalize(w, 0);
    property_text(w, "vendor.debug.af.plnvram", "100799999");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {{pl(288), 1}, {pl(404), 1}});
    for (uint32_t n = 0; n < 4; ++n) {
        frame_afo(w, 0, 40, 20, 3, 1, 48, 0, false, 0);
        frame_handle(w, 0);
    }
    finalize(w, 0);
    return w.data();
}

// Face AF under hostile face records: faces in item 0 of AF_SETUP_AFO_V2 (and in the first
// generation's record) with counts far beyond one face, 0 with valid 1, negative and huge
// rectangles, every direction, the other detector's type 9 and negative fields, each followed by
// a PD block request with a face ROI (command 43) and a frame; on face tunings with every window
// mode, side-face flags and packed words out of range.
std::string face() {
    using Words = std::vector<std::pair<uint32_t, uint32_t>>;
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    property(w, "vendor.autotesttool.enable", "1");
    init(w, 0, 24);
    auto fd = [](size_t field) { return static_cast<uint32_t>((offsetof(af_AfoSetupInfo, fd_block) + field) / 4); };
    auto tune = [](uint32_t word) { return static_cast<uint32_t>((offsetof(af_NvramData, face) + 4 * word) / 4); };
    const uint32_t pd_on = static_cast<uint32_t>((offsetof(af_NvramData, pd) + 4) / 4);
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u, kMinus = 0xfffffff6u;
    const uint32_t valid = fd(offsetof(af_FaceDetectInfo, valid)), count = fd(offsetof(af_FaceDetectInfo, count));
    const uint32_t x = fd(offsetof(af_FaceDetectInfo, rect)), y = x + 1, fw = x + 2, fh = x + 3;
    const uint32_t type = fd(offsetof(af_FaceDetectInfo, type)), cv = fd(offsetof(af_FaceDetectInfo, cv));
    const uint32_t rop = fd(offsetof(af_FaceDetectInfo, rop)), rip = fd(offsetof(af_FaceDetectInfo, rip));
    auto setup = [&w](const Words& words) {
        frame_kind(w, 0, kAfFrameSetup);
        w.below(2, 0).below(kAfTuningMaxWords, static_cast<uint32_t>(words.size()));
        for (const auto& word : words) w.below(sizeof(af_AfoSetupInfo) / 4, word.first).u32(word.second);
        w.byte(0x07).below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, 3)).byte(3);
        w.below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, 3)).below(16, 2);
    };
    // A request of one face ROI, or of the given words over three windows.
    auto pd = [&w](const Words& words) {
        frame_kind(w, 0, kAfFramePd);
        w.below(2, 0).below(kAfTuningMaxWords, static_cast<uint32_t>(words.size()));
        for (const auto& word : words) w.below(sizeof(af_PdBlockRequest) / 4, word.first).u32(word.second);
    };
    const uint32_t roi_type = offsetof(af_PdBlockRequest, windows) / 4;
    const uint32_t roi_count = offsetof(af_PdBlockRequest, count) / 4;
    const Words face_roi = {{roi_type, 3}, {roi_count, 1}};
    const Words faces[] = {
        {{valid, 1}, {count, 1}, {x, 1800}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, 80}},
        {{valid, 1}, {count, 1000}, {x, 1800}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, 80}, {rip, 90}},
        {{valid, 1}, {count, kMax}, {x, 100}, {y, 100}, {fw, 3900}, {fh, 2900}, {cv, 5}, {rop, 60}, {rip, kMinus - 80}},
        {{valid, 1}, {count, 0}, {x, 1800}, {y, 1200}, {fw, 400}, {fh, 400}},
        {{valid, 1}, {count, 1}, {x, kMinus}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, 80}},
        {{valid, 1}, {count, 1}, {x, kMax - 10}, {y, kMax}, {fw, kMax}, {fh, kMax}, {cv, kMax}, {rop, kMin}, {rip, kMax}},
        {{valid, 1}, {count, 1}, {x, 3990}, {y, 2990}, {fw, kMax}, {fh, 200}, {cv, 80}, {rip, 180}},
        {{valid, kMax}, {count, 2}, {x, 0}, {y, 0}, {fw, 200}, {fh, 150}, {type, 9}, {cv, 0}, {rop, kMinus - 30}},
        {{valid, kMin}, {count, 1}, {x, 1800}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, kMinus}},
        {{valid, 1}, {count, 1}, {x, 0}, {y, 0}, {fw, 32}, {fh, 32}, {cv, 80}, {rip, kMinus - 80}},
    };
    const Words tunings[] = {
        {{pd_on, 1}, {tune(51), 112}},
        {{pd_on, 1}, {tune(51), kMax}, {tune(62), 1}, {tune(63), 7}, {tune(6), kMinus}, {tune(50), kMin},
         {tune(59), 99}, {tune(58), kMax}, {tune(39), kMax}},
        {{pd_on, 1}, {tune(51), 112}, {tune(62), 2}, {tune(63), 1}, {tune(16), kMax}, {tune(53), kMax},
         {tune(54), 3000000000u}, {tune(56), 999999999}, {tune(40), 1}},
        {{pd_on, 1}, {tune(51), 112}, {tune(62), kMax}, {tune(6), 450301}, {tune(8), kMax}, {tune(9), 1},
         {tune(47), kMax}, {tune(60), 999999999}, {tune(61), 1}},
    };
    for (const Words& t : tunings) {
        tuning_init(w, 0, 0x0f, {}, t);
        for (const Words& f : faces) {
            setup(f);
            pd(face_roi);
            frame_handle(w, 0);
        }
    }
    // Six face-less frames restart the medians; then the face again and a request listing faces
    // in all three windows with a count beyond them.
    for (int i = 0; i < 6; ++i) setup({});
    setup(faces[0]);
    pd({{roi_type, 3}, {roi_type + 6, 3}, {roi_type + 12, 3}, {roi_count, kMax}});
    // The first generation's set-up with a face in its record.
    frame_kind(w, 0, kAfFrameSetup);
    const uint32_t v1 = static_cast<uint32_t>(offsetof(af_V1FrameInput, fd_block) / 4);
    w.below(2, 1).below(kAfTuningMaxWords, 6);
    for (const auto& word : Words{{v1, 1}, {v1 + 1, kMax}, {v1 + 3, 10}, {v1 + 4, 10}, {v1 + 5, kMax}, {v1 + 6, 300}}) {
        w.below(sizeof(af_V1FrameInput) / 4, word.first).u32(word.second);
    }
    pd(face_roi);
    finalize(w, 0);
    return w.data();
}

// PD result lists of every kind through set-up and frame on a PD-enabled device with a 2 x 2
// centre grid: valid and stale lists, counts 0 to 40 (and one read from the input), list B's
// sources, the frame number standing and wrapping.
std::string pd_lists() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto ld = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, ld) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    tuning_init(w, 0, 0x0f, {},
                {{pd(4), 1}, {ld(4), 1}, {hb(12), 2}, {hb(16), 2}, {hb(352), 10}, {hb(388), 1}, {hb(404), 4},
                 {hb(424), 50}, {hb(464), 2050}, {hb(292), 5}});
    const uint32_t n_counts = sizeof kAfPdListCounts / 4, n_sources = sizeof kAfPdListSources / 4;
    for (uint32_t mode : {2u, 6u, 10u}) {
        w.below(kAfOpCount, kAfOpPdLists).below(kAfDeviceChoices, 0).below(16, mode).below(kAfPdListFrames, 15);
        for (uint32_t f = 0; f < 16; ++f) {
            for (uint32_t k = 0; k < 2; ++k) {
                w.below(2, f % 5 != 3 ? 1 : 0).below(2, (f + k) % 4 != 2 ? 1 : 0);
                w.below(n_counts, (f + 3 * k + mode) % n_counts);
                if ((f + 3 * k + mode) % n_counts == n_counts - 1) w.below(8192, 40);
                w.byte(static_cast<uint8_t>(f % 3 == 0 ? 4 : 13 + f)).below(n_sources, (f + k) % 3);
                w.byte(static_cast<uint8_t>(17 * f + k)).below(kAfTuningMaxWords, 0);
            }
            w.below(3, f == 7 ? 2 : (f == 9 ? 1 : 0));
        }
    }
    finalize(w, 0);
    return w.data();
}

// PD block requests (commands 43 and 11) on PD-enabled tunings with hostile HB words: Sub Win 0 x 0,
// 10 x 10 and beyond, extension 200, every corner type with huge sizes and offsets, the spot, the
// 2nd AP ROI and every depth-map bit; requests of every ROI type with zero, negative and huge sizes,
// counts beyond the windows and 40 windows of the first generation.
std::string pd_requests() {
    using Words = std::vector<std::pair<uint32_t, uint32_t>>;
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u, kMinus = 0xfffffff6u;
    // At most eight words each (the op reads the count below nine).
    const Words tunings[] = {
        {{pd(4), 1}, {hb(4), 1}, {hb(12), 0}, {hb(16), 0}, {hb(20), 200}, {hb(24), 200}, {hb(388), 1}},
        {{pd(4), 1}, {hb(12), 10}, {hb(16), 10}, {hb(20), 150}, {hb(404), 4}, {hb(408), 30}, {hb(468), 0x11ff},
         {hb(424), 50}},
        {{pd(4), 1}, {hb(12), 3}, {hb(16), 3}, {hb(404), 2}, {hb(408), kMax}, {hb(412), kMin}, {hb(416), kMinus},
         {hb(468), 0x10001f3}},
        {{pd(4), 1}, {hb(4), 100}, {hb(12), kMax}, {hb(16), kMax}, {hb(20), kMax}, {hb(24), kMinus}, {hb(404), 3},
         {hb(388), kMax}},
    };
    const uint32_t win = offsetof(af_PdBlockRequest, windows) / 4, count = offsetof(af_PdBlockRequest, count) / 4;
    // Words over the request: window i's type (+0), x (+1), width (+3), height (+4), tag (+5).
    const Words requests[] = {
        {{win, 4}, {win + 3, 3000}, {win + 4, 2000}, {count, 1}},
        {{win, 4}, {win + 6, 1}, {win + 11, 7}, {win + 12, 2}, {win + 13, 3900}, {count, 3}},
        {{win, 1}, {win + 1, kMax}, {win + 3, kMax}, {win + 6, 4}, {win + 7, kMax - 5}, {win + 9, kMax}, {count, kMax}},
        {{win, 4}, {win + 3, 0}, {win + 6, 1}, {win + 7, kMinus}, {win + 12, 4}, {win + 15, kMinus}, {count, 40}},
        {{win, 4}, {win + 3, 1}, {win + 4, 1}, {win + 6, 3}, {win + 12, 7}, {count, 3}},
    };
    for (const Words& t : tunings) {
        tuning_init(w, 0, 0x0f, {}, t);
        frame_setup(w, 0, 4, 4);
        frame_handle(w, 0);
        for (const Words& r : requests) {
            frame_kind(w, 0, kAfFramePd);
            w.below(2, 0).below(kAfTuningMaxWords, static_cast<uint32_t>(r.size()));
            for (const auto& word : r) w.below(sizeof(af_PdBlockRequest) / 4, word.first).u32(word.second);
        }
        frame_pd_v1(w, 0, 40, 40, 100);
        frame_pd_v1(w, 0, 3, kMax, 0);
    }
    finalize(w, 0);
    return w.data();
}

// The centre window choice fed by PD lists over many frames: every Merge/Select option (and ones
// outside 1..5) on grids of 1 x 1, 3 x 3, 6 x 5 and 10 x 10, the spot and its forcing, corner types
// 2, 3 and 4 with the full-ROI checks, the dynamic merge/select with the sky enabled, hostile
// dynamic ISO, Dist, classify count, n dist and smooth words.
std::string pd_choice() {
    using Words = std::vector<std::pair<uint32_t, uint32_t>>;
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    auto coefs = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, coefs) + byte) / 4); };
    const uint32_t kMax = 0x7fffffffu, kMinus = 0xfffffff6u;
    // At most eight words each.
    const Words tunings[] = {
        {{pd(4), 1}, {pd(124), 1}, {pd(160), 1}, {hb(12), 3}, {hb(16), 3}, {hb(388), 5}, {hb(404), 3}},
        {{pd(4), 1}, {pd(124), 3}, {hb(12), 3}, {hb(16), 3}, {hb(356), 2}, {hb(376), 10}, {coefs(28), 1},
         {hb(384), 0}},
        {{pd(4), 1}, {pd(124), 4}, {hb(12), 6}, {hb(16), 5}, {hb(388), 1}, {hb(372), 1}, {hb(380), kMax}},
        {{pd(4), 1}, {pd(124), 5}, {hb(12), 10}, {hb(16), 10}, {hb(388), kMax}, {hb(404), 4}, {hb(420), kMinus},
         {hb(496), 50}},
        {{pd(4), 1}, {pd(124), 2}, {hb(12), 1}, {hb(16), 1}, {hb(388), 1}, {hb(404), 2}, {hb(376), 999999}},
        {{pd(4), 1}, {pd(124), 9}, {hb(12), 5}, {hb(16), 5}, {hb(356), kMax}, {hb(384), kMinus}, {coefs(28), kMax}},
        {{pd(4), 1}, {pd(124), kMinus}, {pd(168), 3}, {hb(12), 4}, {hb(16), 4}, {hb(404), 4}, {hb(460), 50}},
    };
    const uint32_t n_counts = sizeof kAfPdListCounts / 4, n_sources = sizeof kAfPdListSources / 4;
    uint32_t t = 0;
    for (const Words& tuning : tunings) {
        tuning_init(w, 0, 0x0f, {}, tuning);
        w.below(kAfOpCount, kAfOpPdLists).below(kAfDeviceChoices, 0).below(16, 2).below(kAfPdListFrames, 12);
        for (uint32_t f = 0; f < 13; ++f) {
            for (uint32_t k = 0; k < 2; ++k) {
                // List A: centre, corner and spot windows mixed; list B mostly absent.
                w.below(2, k == 0 || f % 4 == 1 ? 1 : 0).below(2, k == 0 ? (f % 6 != 5 ? 1 : 0) : 1);
                w.below(n_counts, k == 0 ? 4 + (f + t) % 3 : 2);
                w.byte(static_cast<uint8_t>(k == 0 && f % 3 != 0 ? 13 + f + t : 4));
                w.below(n_sources, k == 0 ? 0 : 1);
                w.byte(static_cast<uint8_t>(31 * f + 7 * t + k)).below(kAfTuningMaxWords, 0);
            }
            w.below(3, 0);
        }
        ++t;
    }
    finalize(w, 0);
    return w.data();
}

// The scene judges over many continuous-AF frames: a face in item 0 of AF_SETUP_AFO_V2 that holds
// still, moves, shrinks, turns, leaves and comes back hostile, beside object words in the handle
// input that come and go; on face and object tunings with change and stable ranges beyond the
// 30-frame histories, one-shot on, pose limits, the wait step, anti-hunting and a DSS period
// beyond its history; a trigger in the middle.
std::string scene_judges() {
    using Words = std::vector<std::pair<uint32_t, uint32_t>>;
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    property(w, "vendor.autotesttool.enable", "1");
    init(w, 0, 24);
    auto face = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, face) + byte) / 4); };
    auto s1 = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, scene1) + byte) / 4); };
    auto s2 = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, scene2) + byte) / 4); };
    const uint32_t pd_on = static_cast<uint32_t>((offsetof(af_NvramData, pd) + 4) / 4);
    tuning_init(w, 0, 0x0f, {},
                {{pd_on, 1},       {face(0), 101},   {face(44), 1},   {face(48), 70},  {face(52), 99},
                 {face(56), 3},    {face(68), 80},   {face(72), 4},   {face(76), 6},   {face(124), 20},
                 {face(128), 15},  {s2(200), 1},     {s2(212), 1},    {s2(216), 70},   {s2(220), 2},
                 {s2(224), 40},    {s2(228), 80},    {s2(232), 40},   {s2(64), 40},    {s2(76), 10},
                 {s2(88), 10},     {s1(64), 2},      {s1(92), 3},     {s1(196), 2},    {s1(204), 50}});
    frame_command(w, 0, AF_SET_MODE, 2);
    auto fd = [](size_t field) { return static_cast<uint32_t>((offsetof(af_AfoSetupInfo, fd_block) + field) / 4); };
    const uint32_t valid = fd(offsetof(af_FaceDetectInfo, valid)), count = fd(offsetof(af_FaceDetectInfo, count));
    const uint32_t x = fd(offsetof(af_FaceDetectInfo, rect)), y = x + 1, fw = x + 2, fh = x + 3;
    const uint32_t cv = fd(offsetof(af_FaceDetectInfo, cv)), rop = fd(offsetof(af_FaceDetectInfo, rop));
    const uint32_t kMax = 0x7fffffffu, kMinus = 0xfffffff6u;
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t ot = in(offsetof(af_HandleInput, ot_valid)), rect = in(offsetof(af_HandleInput, ot_rect));
    const uint32_t ot_word = in(offsetof(af_HandleInput, ot_words));
    for (uint32_t i = 0; i < 48; ++i) {
        Words f;
        if (i < 10) f = {{valid, 1}, {count, 1}, {x, 1800}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, 80}};
        else if (i < 20) f = {{valid, 1}, {count, 1}, {x, 150 * i}, {y, 1200}, {fw, 400}, {fh, 400}, {cv, 80}};
        else if (i < 26) f = {{valid, 1}, {count, 1}, {x, 1800}, {y, 1200}, {fw, 40 * i - 780}, {fh, 400}, {cv, 80}, {rop, 10 * i}};
        else if (i < 38) f = {{valid, 0}};
        else if (i < 44) f = {{valid, 1}, {count, kMax}, {x, kMinus}, {y, kMax}, {fw, kMax}, {fh, kMax}, {cv, kMax}, {rop, kMinus}};
        else f = {{valid, 1}, {count, 1}, {x, 0}, {y, 0}, {fw, 0}, {fh, 0}, {cv, 80}};
        frame_kind(w, 0, kAfFrameSetup);
        w.below(2, 0).below(kAfTuningMaxWords, static_cast<uint32_t>(f.size()));
        for (const auto& word : f) w.below(sizeof(af_AfoSetupInfo) / 4, word.first).u32(word.second);
        w.byte(0x07).below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, 3)).byte(3);
        w.below(sizeof kAfFrameListCounts / 4, indexOf(kAfFrameListCounts, 3)).below(16, 2);
        const uint32_t ox = i < 30 ? 200 + 90 * i : (i % 2 ? kMinus : kMax);
        frame_handle_words(w, 0, {{ot, i % 7 != 0 ? 1u : 0u}, {rect, ox}, {rect + 1, 600}, {rect + 2, i < 40 ? 300 : kMax},
                                  {rect + 3, 300}, {ot_word, i}});
        if (i == 16) frame_command(w, 0, AF_TRIGGER);
    }
    finalize(w, 0);
    return w.data();
}

// The first-generation and customer commands: with the customer remap and the dump of the one
// device, then without the remap, the dump of every device at log level 2.
std::string v1cus() {
    FuzzWriter w;
    const uint32_t n_commands = sizeof kAfV1CusCommands / 4, n_sizes = sizeof kAfV1CusAfoSizes / 4;
    auto step = [&](uint32_t command, uint32_t out_kind) {
        w.below(n_commands, indexOf(kAfV1CusCommands, command)).below(kAfV1CusOutChoices, out_kind);
    };
    auto no_words = [&]() { w.below(kAfTuningMaxWords, 0); };
    for (uint32_t round = 0; round < 2; ++round) {
        w.below(kAfOpCount, kAfOpV1Cus).below(kAfDeviceChoices, round).below(2, round == 0 ? 1 : 0);
        w.below(3, 1).below(3, round == 0 ? 1 : 0).below(3, round + 1);
        const uint32_t sequence[] = {1, 7, 9, 24, 8, 8, 8, 8, 32, 35, 34, 37, 37, 33, 6, 2, 8};
        w.below(kAfV1CusMaxSteps, sizeof sequence / 4);
        uint32_t k = 0;
        for (const uint32_t command : sequence) {
            step(command, k++ % 3 == 2 ? kAfV1CusOut1000 : kAfV1CusOutDefined);
            switch (command) {
                case AF_HANDLE: no_words(); w.below(2, k % 4 == 1 ? 0 : 1); break;
                case AF_DO_FULL_AFO: w.below(n_sizes, 0).byte(0x21); break;
                case AF_CUSTOMER_PARSE_HW_STATS: w.below(n_sizes, 4).byte(0x33); no_words(); break;
                case AF_CUSTOMER_HANDLE:
                    no_words();
                    w.below(2, 1).below(kAfTuningMaxWords, 2);
                    w.below(kAfV1CusStatsWords, 0).u32(2).below(kAfV1CusStatsWords, 1).u32(k == 12 ? 0x7fffffffu : 3);
                    break;
                case AF_SET_MODE: w.below(13, 1); break;
                case AF_TRIGGER: break;
                default: no_words(); break;
            }
        }
    }
    finalize(w, 0);
    finalize(w, 1);
    return w.data();
}

// AI maps on a device with AI segmentation on, the face PD slots on, devMode 2 (window 12) and the
// body extension allowed: item 3 of every format's size and one byte beside it under each of the
// four orientations (and two a host should not name), the AI record with consistent sizes and
// buffers, with and without the portrait map and a face, and a sequence standing for 30 frames.
std::string aiseg() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto at = [](size_t block, uint32_t byte) { return static_cast<uint32_t>((block + byte) / 4); };
    tuning_init(w, 0, 0x0f, {},
                {{at(offsetof(af_NvramData, coefs), 84), 1},
                 {at(offsetof(af_NvramData, coefs), 108), 80},
                 {at(offsetof(af_NvramData, coefs), 112), 20},
                 {at(offsetof(af_NvramData, pd), 4), 1},
                 {at(offsetof(af_NvramData, face), 204), 112},
                 {at(offsetof(af_NvramData, face), 248), 2},
                 {at(offsetof(af_NvramData, face), 252), 16}});
    const uint32_t n_sizes = sizeof kAfAisegSizes / 4, n_oris = sizeof kAfAisegOrientations / 4;
    const uint32_t n_lvs = sizeof kAfAisegLvs / 4;
    auto op = [&w](uint32_t frames, bool face) {
        w.below(kAfOpCount, kAfOpAiseg).below(kAfDeviceChoices, 0).below(kAfAisegFrames, frames - 1).below(2, face);
    };
    auto tail = [&](bool next, uint8_t label, uint8_t prob, uint32_t pattern, uint32_t lv) {
        w.below(2, next).byte(label).byte(prob).below(kAfAisegPatterns, pattern).below(n_lvs, lv % n_lvs);
    };
    // Item 3: every size (the last read from the input) under each orientation.
    for (uint32_t o = 0; o < n_oris; ++o) {
        op(n_sizes, true);
        for (uint32_t k = 0; k < n_sizes; ++k) {
            w.below(2, 0).below(n_sizes, k);
            if (kAfAisegSizes[k] == kAfFromInput) w.below(8192, 4097);
            w.below(n_oris, o);
            if (kAfAisegOrientations[o] == kAfFromInput) w.below(8192, 360);
            tail(true, static_cast<uint8_t>(k % 3 == 0 ? 12 : (k % 3 == 1 ? 16 : 200)), static_cast<uint8_t>(40 * k),
                 k % kAfAisegPatterns, k);
        }
    }
    // Item 5: sizes, cells, validity and the portrait map, with and without a face.
    for (const bool face : {true, false}) {
        op(24, face);
        for (uint32_t k = 0; k < 24; ++k) {
            const int32_t size = k % 4 == 3 ? 21600 : (k % 4 == 2 ? 24575 : (k % 4 == 1 ? 24577 : 24576));
            w.below(2, 1).below(2, k % 7 != 5 ? 1 : 0).below(n_sizes, indexOf(kAfAisegSizes, size));
            w.below(3, k % 3).below(2, k % 2);
            tail(k % 5 != 4, static_cast<uint8_t>(k % 11), static_cast<uint8_t>(255 - 9 * k), (k / 2) % kAfAisegPatterns, k);
        }
    }
    // A 120 x 90 map turned by 90 degrees, then its sequence number for 31 more frames, then a new one.
    op(33, true);
    for (uint32_t k = 0; k < 33; ++k) {
        w.below(2, 0).below(n_sizes, indexOf(kAfAisegSizes, 21601)).below(n_oris, indexOf(kAfAisegOrientations, 90));
        tail(k == 0 || k == 32, 12, 255, 2, k % 3);
    }
    finalize(w, 0);
    return w.data();
}

// A touch that the hybrid move finishes: a PD-enabled tuning with a hybrid table of 11 positions,
// a confident PD result of the touch window (kind 1) at 520 in list A (set-up mode 2: PD), single
// AF triggered on it with the host's touch mark (input word 92), the touch window asked for, then
// frames whose lens follows the move; the run goes through Prepare TAF into the hybrid tracking
// state and ends at the PD target.
std::string hybrid_touch() {
    using Words = std::vector<std::pair<uint32_t, uint32_t>>;
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    auto table = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hbtable) + byte) / 4); };
    Words block = {{pd(4), 1},   {pd(8), 30},  {pd(12), 80}, {pd(16), 30}, {pd(20), 80},
                   {pd(148), 10}, {hb(12), 2}, {hb(16), 2},  {table(4), 11}};
    for (uint32_t k = 0; k < 11; ++k) block.push_back({table(20 + 4 * k), 100 * k});
    tuning_init(w, 0, 0x0f, {}, block);
    frame_command(w, 0, AF_SET_MODE, 1);
    // List A: one touch window over the focus area of the still frame, its target and confidence.
    auto list = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t win = list(offsetof(af_WinStatBuf, windows)), dac = list(offsetof(af_WinStatBuf, target_dac));
    const uint32_t conf = list(offsetof(af_WinStatBuf, confidence));
    const Words touch_list = {{win, 1800},    {win + 1, 1300}, {win + 2, 400},
                              {win + 3, 400}, {dac, 520},      {conf, 90}};
    const uint32_t n_counts = sizeof kAfPdListCounts / 4, n_sources = sizeof kAfPdListSources / 4;
    w.below(kAfOpCount, kAfOpPdLists).below(kAfDeviceChoices, 0).below(16, 2).below(kAfPdListFrames, 2);
    for (uint32_t f = 0; f < 3; ++f) {
        w.below(2, 1).below(2, 1).below(n_counts, indexOf(kAfPdListCounts, 1)).byte(1).below(n_sources, 0).byte(0);
        w.below(kAfTuningMaxWords, static_cast<uint32_t>(touch_list.size()));
        for (const auto& word : touch_list) w.below(sizeof(af_WinStatBuf) / 4, word.first).u32(word.second);
        w.below(2, 0).below(2, 0).below(n_counts, 0).byte(0).below(n_sources, 0).byte(0).below(kAfTuningMaxWords, 0);
        w.below(3, 0);
    }
    frame_command(w, 0, AF_TRIGGER);
    // The touch window alone (the request's first window is of type 1), over the touch area.
    frame_kind(w, 0, kAfFramePd);
    const uint32_t req = list(offsetof(af_PdBlockRequest, windows));
    const Words request = {{req + 1, 1800}, {req + 2, 1300}, {req + 3, 400}, {req + 4, 400},
                           {list(offsetof(af_PdBlockRequest, count)), 1}};
    w.below(2, 0).below(kAfTuningMaxWords, static_cast<uint32_t>(request.size()));
    for (const auto& word : request) w.below(sizeof(af_PdBlockRequest) / 4, word.first).u32(word.second);
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t mark = in(offsetof(af_HandleInput, state_word)), pos = in(offsetof(af_HandleInput, cur_pos));
    const uint32_t number = in(offsetof(af_HandleInput, frame_number));
    const uint32_t lens[] = {300, 300, 300, 380, 460, 520, 520, 520, 520, 520};
    for (uint32_t n = 0; n < sizeof lens / 4; ++n) {
        frame_kind(w, 0, kAfFrameHandle);
        w.below(kAfTuningMaxWords, 3);
        w.below(sizeof(af_HandleInput) / 4, mark).u32(1);
        w.below(sizeof(af_HandleInput) / 4, pos).u32(lens[n]);
        w.below(sizeof(af_HandleInput) / 4, number).u32(10 + n);
        w.below(sizeof kAfFrameOutSizes / 4, indexOf(kAfFrameOutSizes, 216)).byte(0x03);
    }
    finalize(w, 0);
    return w.data();
}

// Depth-map records beside a PD list on a device with hybrid AF, the depth-map windows, the AI sky
// test and the object-tracking vote on: slot counts 0 to 9 and beyond, PD indexes in the list,
// beyond it and from the input, grids up to 20 x 20 (and from the input) with full masks, and an
// external tracker coming, going and voting, with AF requests between.
std::string depth_map() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto at = [](size_t block, uint32_t byte) { return static_cast<uint32_t>((block + byte) / 4); };
    const size_t pd = offsetof(af_NvramData, pd), hb = offsetof(af_NvramData, hb);
    const size_t revs = offsetof(af_NvramData, revs), coefs = offsetof(af_NvramData, coefs);
    tuning_init(w, 0, 0x0f, {},
                {{at(pd, 4), 1}, {at(hb, 468), 1}, {at(coefs, 84), 1}, {at(coefs, 28), 50},
                 {at(offsetof(af_NvramData, scene2), 140), 30}, {at(revs, 128), 2}, {at(revs, 172), 1},
                 {at(revs, 176), 2}, {at(revs, 144), 800}});
    const uint32_t n_counts = sizeof kAfPdListCounts / 4, n_sources = sizeof kAfPdListSources / 4;
    const uint32_t n_slots = sizeof kAfMdSlotCounts / 4, n_grids = sizeof kAfMdGrids / 4;
    auto grid = [&](uint32_t g) {
        w.below(n_grids, g);
        if (kAfMdGrids[g] == kAfFromInput) w.u32(0x7FFFFFFFu);
    };
    w.below(kAfOpCount, kAfOpDepthMap).below(kAfDeviceChoices, 0).below(kAfMdFrames, 23);
    for (uint32_t f = 0; f < 24; ++f) {
        const uint32_t c = f % n_counts;
        w.below(2, f % 5 != 4 ? 1 : 0).below(n_counts, c);
        if (kAfPdListCounts[c] == kAfFromInput) w.below(8192, 40);
        w.byte(static_cast<uint8_t>(f % 3 == 2 ? 200 : 4)).below(n_sources, 0);
        w.byte(static_cast<uint8_t>(31 * f)).below(kAfTuningMaxWords, 0);
        const uint32_t slots = f % n_slots;
        w.below(n_slots, slots);
        if (kAfMdSlotCounts[slots] == kAfFromInput) w.u32(1000);
        const uint32_t index = f % 7 == 3 ? kAfMdIndexBeyond : (f % 7 == 5 ? kAfMdIndexInput : kAfMdIndexInList);
        w.below(kAfMdIndexChoices, index);
        if (index == kAfMdIndexInput) {
            for (uint32_t k = 0; k < 8; ++k) w.u32(k % 2 ? 0xFFFFFFFFu : 135u);
        }
        w.byte(static_cast<uint8_t>(17 * f));
        const uint32_t g = f % n_grids;
        grid(g);
        grid(f % 2 == 0 ? g : (g + 3) % n_grids);
        w.byte(f % 2 == 0 ? 0xFF : 0x0F).byte(f % 4 == 1 ? 0 : 0xFF).u32(f % 3 == 0 ? 0 : 500);
        w.below(2, f >= 8 ? 1 : 0).below(3, f % 6 == 5 ? 0 : (f == 7 ? 2 : 1));
        if (f == 7) w.u32(0x80000000u);
        w.below(2, f % 9 != 8 ? 1 : 0).below(1001, 600).below(1100, 700 + f).below(101, 90);
        w.below(2, f == 12 || f == 13 ? 1 : 0);
    }
    finalize(w, 0);
    return w.data();
}

// The point-light walk and the hybrid fine search's windows: point-light search on with its
// ratio thresholds at the ends, hybrid grids of 0 and of many columns with a wide extension at
// any ISO, then saturated spots through a single-AF search.
std::string pl_walk() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "2");
    init(w, 0, 24);
    auto pl = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pl) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> records = {
        {{pl(288), 1}, {pl(404), 1}, {pl(408), 0}, {pl(412), 100}, {pl(416), 0}, {pl(420), 100}, {pl(300), 1},
         {hb(28), 0}, {hb(32), 3}, {hb(336), 1}, {hb(340), 200}, {hb(344), kMax}, {hb(132), 0x10}},
        {{pl(288), 1}, {pl(28), 0x200}, {pl(144), 1}, {pl(64), 100}, {hb(28), kMax}, {hb(32), kMax},
         {hb(336), kMin}, {hb(484), kMax}, {hb(488), kMin}, {hb(88), 1}},
    };
    const uint32_t spots[][4] = {{64, 48, 2, 0}, {64, 48, 2, 80}, {64, 48, 12, 200}, {10, 90, 4, 30}};
    for (size_t r = 0; r < records.size(); ++r) {
        tuning_init(w, 0, 0x0f, {}, records[r]);
        frame_command(w, 0, AF_SET_MODE, 1);
        frame_command(w, 0, AF_TRIGGER);
        for (uint32_t n = 0; n < 12; ++n) {
            const uint32_t* sp = spots[n % 4];
            frame_kind(w, 0, kAfFrameSpot);
            w.below(128, sp[0]).below(96, sp[1]).below(kAfSpotMaxRadius, sp[2]).byte(0);
            w.below(kAfSpotMaxDefocus, sp[3]);
            frame_handle(w, 0);
        }
    }
    finalize(w, 0);
    return w.data();
}

// Camera-debug lines on device 0 through the host's property map: the first enables the channel
// for the af_Init that follows; then every command id and those either side with no value, one,
// three hostile ones, ten (one more than a line holds) and a tail that is no integer or beyond the
// int32 range; a calibration driven by the channel (scan mode 2, interval 1, range 3, triggered)
// and the single AF's frames on top.
std::string channel() {
    FuzzWriter w;
    struct Line {
        int32_t id;
        std::vector<int32_t> values;
        uint32_t tail;
    };
    auto lines = [&w](const std::vector<Line>& all) {
        for (size_t i = 0; i < all.size(); i += kAfChannelLines) {
            const size_t n = std::min<size_t>(kAfChannelLines, all.size() - i);
            w.below(kAfOpCount, kAfOpChannel).below(kAfDeviceChoices, 0).below(kAfChannelLines, static_cast<uint32_t>(n - 1));
            for (size_t k = i; k < i + n; ++k) {
                w.below(sizeof kAfChannelIds / 4, indexOf(kAfChannelIds, all[k].id));
                w.below(kAfChannelMaxValues + 1, static_cast<uint32_t>(all[k].values.size()));
                for (const int32_t v : all[k].values) w.below(sizeof kAfChannelValues / 4, indexOf(kAfChannelValues, v));
                w.below(3, all[k].tail);
            }
        }
    };
    lines({{7, {}, 0}});
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    tuning_key(w, 0, 36, 1);
    std::vector<Line> all;
    for (int32_t id = -1; id <= 39; ++id) {
        all.push_back({id, {}, 0});
        all.push_back({id, {3}, 0});
        all.push_back({id, {INT32_MAX, -1, 37}, 0});
        all.push_back({id, std::vector<int32_t>(kAfChannelMaxValues, INT32_MIN), 1});
        all.push_back({id, {257, 2}, 2});
    }
    lines(all);
    lines({{17, {2, 1, 3}, 0}, {18, {1}, 0}});
    auto frames = [&w](int n) {
        for (int i = 0; i < n; ++i) {
            frame_afo(w, 0, 16, 12, 0, 1, 48, 0, false, 0);
            frame_handle(w, 0);
        }
    };
    frames(12);
    lines({{18, {0}, 0}, {13, {0}, 0}});
    frame_command(w, 0, AF_SET_MODE, 1);
    frame_command(w, 0, AF_TRIGGER);
    frames(8);
    return w.data();
}

// Single AF on AFO buffers drawn from scenes: a triggered search over sound grids (16 x 12 of
// 48-byte blocks, 8 x 8 of version 3 with a wider stride) and then the declared grids a host gets
// wrong: no blocks, negative, beyond the limit, a stride below the row, blocks of no size.
std::string afo_scene() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    frame_command(w, 0, AF_SET_MODE, 1);
    frame_command(w, 0, AF_TRIGGER);
    struct Grid {
        int32_t x, y, stride, bytes;
        uint32_t v3, frames;
    } grids[] = {{16, 12, 0, 48, 0, 12}, {8, 8, 2, 32, 1, 12}, {0, 12, 0, 48, 0, 2},  {-1, 12, 0, 48, 0, 2},
                 {129, 12, 0, 48, 0, 2}, {16, 65, 0, 48, 0, 2}, {16, 12, -1, 48, 0, 2}, {16, 12, -8, 32, 1, 2},
                 {16, 12, 0, 0, 0, 2},   {16, 12, 0, -32, 0, 2}, {40, 1, 2, 40, 0, 4}};
    uint8_t k = 0;
    for (const Grid& g : grids) {
        w.below(kAfOpCount, kAfOpAfoScene).below(kAfDeviceChoices, 0);
        for (size_t i = 0; i < kAfSceneHead; ++i) w.byte(static_cast<uint8_t>(i % 4 == 0 ? 240 : 40 + 10 * i));
        const uint8_t description[fuzz_ae::kSceneBytes] = {static_cast<uint8_t>(k & 3), 4, 0x00, 0, 0, k, 0, 0x88};
        w.bytes(description, sizeof description);
        w.below(sizeof kAfSceneBlocks / 4, indexOf(kAfSceneBlocks, g.x)).below(sizeof kAfSceneBlocks / 4, indexOf(kAfSceneBlocks, g.y));
        w.below(sizeof kAfSceneStrides / 4, indexOf(kAfSceneStrides, g.stride));
        w.below(sizeof kAfSceneBlockBytes / 4, indexOf(kAfSceneBlockBytes, g.bytes));
        w.below(3, 1).below(2, g.v3).below(kAfSceneFrames, g.frames - 1).below(1024, 520);
        ++k;
    }
    return w.data();
}

// ---- The loop op: a camera whose lens reports late and moves at a limited speed.

struct Loop {
    uint32_t device = 0;
    bool init = false;
    std::vector<std::pair<uint32_t, uint32_t>> block;  // words over the NVRAM block when init
    uint32_t mode = 1;
    uint32_t scene = 0;
    int32_t sharpest = 520;
    uint32_t lag = 1;
    int32_t speed = 60;
    uint32_t face = 0;      // none, still, moving
    uint32_t pd = 0;        // none, one window, 3 x 3
    int32_t kind = 4;
    uint8_t confidence = 90;
    int32_t error = 0;
    int32_t lv = 80;
    int32_t iso = 100;
    uint32_t touch = 0;
    uint32_t trigger = 0;   // none, before frame 0, 2, 6
    uint32_t frames = 24;
    bool moves = false;
};

void loop(FuzzWriter& w, const Loop& l) {
    w.below(kAfOpCount, kAfOpLoop).below(kAfDeviceChoices, l.device).below(2, l.init ? 1 : 0);
    if (l.init) {
        w.below(kAfTuningMaxWords, static_cast<uint32_t>(l.block.size()));
        for (const auto& word : l.block) w.below(sizeof(af_NvramData) / 4, word.first).u32(word.second);
    }
    w.below(13, l.mode).below(kAfLoopScenes, l.scene);
    w.below(sizeof kAfLoopSharpest / 4, indexOf(kAfLoopSharpest, l.sharpest)).below(kAfLoopLags, l.lag);
    w.below(sizeof kAfLoopSpeeds / 4, indexOf(kAfLoopSpeeds, l.speed)).below(3, l.face).below(3, l.pd);
    w.below(sizeof kAfLoopPdKinds / 4, indexOf(kAfLoopPdKinds, l.kind)).byte(l.confidence);
    w.below(sizeof kAfLoopPdErrors / 4, indexOf(kAfLoopPdErrors, l.error));
    w.below(sizeof kAfLoopLvs / 4, indexOf(kAfLoopLvs, l.lv)).below(sizeof kAfLoopIsos / 4, indexOf(kAfLoopIsos, l.iso));
    w.below(2, l.touch).below(4, l.trigger).below(kAfLoopFrames, l.frames - 1).below(2, l.moves ? 1 : 0);
}

// The focus-value scene detector on: a change when most windows' FV falls below 70 % or rises
// above 130 % of the reference for two frames, stable within 10 % for two frames.
std::vector<std::pair<uint32_t, uint32_t>> fv_detector() {
    auto s1 = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, scene1) + byte) / 4); };
    return {{s1(36), 130}, {s1(40), 70}, {s1(44), 2}, {s1(52), 10}, {s1(56), 2}};
}

// Single AF in the closed loop on a texture, the lens a frame late at 60 DAC a frame; then
// continuous AF on another texture, started by the host's trigger, with the lens two frames late
// at 15 DAC a frame, the scene's sharpest position moving half way (the FV detector on).
std::string closed_loop() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    Loop l;
    l.init = true;
    l.block = fv_detector();
    l.trigger = 1;
    l.frames = 40;
    loop(w, l);
    l.init = false;
    l.mode = 2;
    l.scene = 1;
    l.sharpest = 200;
    l.lag = 2;
    l.speed = 15;
    l.trigger = 2;
    l.frames = 48;
    l.moves = true;
    loop(w, l);
    finalize(w, 0);
    return w.data();
}

// The words of a PD-enabled tuning with a hybrid table of 11 positions and a centre grid of
// `grid` x `grid` (as hybrid_touch's).
std::vector<std::pair<uint32_t, uint32_t>> pd_block(uint32_t grid) {
    auto pd = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pd) + byte) / 4); };
    auto hb = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hb) + byte) / 4); };
    auto table = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, hbtable) + byte) / 4); };
    std::vector<std::pair<uint32_t, uint32_t>> block = {{pd(4), 1},   {pd(8), 30},  {pd(12), 80}, {pd(16), 30}, {pd(20), 80},
                                                        {pd(148), 10}, {hb(12), grid}, {hb(16), grid},  {table(4), 11}};
    for (uint32_t k = 0; k < 11; ++k) block.push_back({table(20 + 4 * k), 100 * k});
    return block;
}

// Continuous AF on a PD-enabled tuning with a face and PD list A over a 3 x 3 grid, each run
// started by the host's trigger: the face still with confident PD, then moving with PD a little
// off, then the PD confidence lost.
std::string caf_face_pd() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    Loop l;
    l.init = true;
    l.block = pd_block(3);
    for (const auto& word : fv_detector()) l.block.push_back(word);
    l.mode = 2;
    l.scene = 2;
    l.face = 1;
    l.pd = 2;
    l.trigger = 2;
    l.frames = 32;
    loop(w, l);
    l.init = false;
    l.trigger = 1;
    l.face = 2;
    l.error = 30;
    l.sharpest = 350;
    l.moves = true;
    loop(w, l);
    l.face = 1;
    l.confidence = 5;
    l.trigger = 0;
    l.pd = 1;
    l.frames = 16;
    loop(w, l);
    finalize(w, 0);
    return w.data();
}

// A touch (TAF) on a PD-enabled tuning: single AF triggered on frame 2 with the host's touch mark,
// one confident PD window of the touch kind, the lens a frame late: the move goes through the
// hybrid tracking state to the PD target; then the same with the PD target 300 DAC off and a slow
// lens, so that the contrast check after the move fails over to a search.
std::string taf_hybrid() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    Loop l;
    l.init = true;
    l.block = pd_block(2);
    l.mode = 1;
    l.pd = 1;
    l.kind = 1;
    l.touch = 1;
    l.trigger = 2;
    l.frames = 30;
    loop(w, l);
    l.init = false;
    l.error = 300;
    l.speed = 15;
    l.lag = 2;
    l.scene = 3;
    l.sharpest = 760;
    l.frames = 40;
    loop(w, l);
    finalize(w, 0);
    return w.data();
}

// A night scene of point lights at high ISO and low LV on a tuning with the point-light search on:
// continuous AF, then single AF triggered, the lens late.
std::string pl_night() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    init(w, 0, 24);
    auto pl = [](uint32_t byte) { return static_cast<uint32_t>((offsetof(af_NvramData, pl) + byte) / 4); };
    Loop l;
    l.init = true;
    l.block = {{pl(288), 1}, {pl(404), 1}, {pl(408), 0}, {pl(412), 100}, {pl(416), 0}, {pl(420), 100}, {pl(300), 1}};
    l.mode = 2;
    l.scene = 4;
    l.sharpest = 350;
    l.lv = -20;
    l.iso = 6400;
    l.frames = 24;
    loop(w, l);
    l.init = false;
    l.mode = 1;
    l.trigger = 1;
    l.frames = 40;
    loop(w, l);
    l.lv = 20;
    l.iso = 1600;
    l.lag = 2;
    l.trigger = 2;
    loop(w, l);
    finalize(w, 0);
    return w.data();
}

// Two cameras focusing as a pair: device 1 the master searching in single AF, device 0 following;
// every frame the master's output goes to the slave (16, then 17 and 18 on the slave, 19 on the
// master) and the 38 pair runs, then both take an AFO frame with their lenses where they were sent.
std::string sync_pair() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    sync_camera(w, 0, 100, 500);
    sync_camera(w, 1, 120, 560);
    sync_op(w, 0, 1, {{0, 22, 68, calibration(50, 70, 80, 5), 3}, {1, 22, 68, calibration(40, 80, 90, 10), 3}});
    for (uint32_t d = 0; d < 2; ++d) {
        frame_command(w, d, AF_SET_MODE, 1);
        frame_command(w, d, AF_TRIGGER);
    }
    auto in = [](size_t byte) { return static_cast<uint32_t>(byte / 4); };
    const uint32_t focus = in(offsetof(af_HandleInput, cur_pos));
    for (uint32_t n = 0; n < 12; ++n) {
        sync_op(w, 0, 1, {{1, 16, 3, {}, 0}, {0, 17, 3, {}, 1}, {0, 18, 3, {}, 0}, {1, 19, 3, {}, 0},
                          {1, 38, 0, {}, 0}, {0, 38, 0, {}, 1}});
        for (uint32_t d = 2; d-- > 0;) {
            frame_kind(w, d, kAfFrameAfo);
            w.below(kAfAfoCommands, 0).below(kAfAfoMaxX, 15).below(kAfAfoMaxY, 11).below(4, 0).below(4, 1);
            w.below(sizeof kAfAfoBlockBytes / 4, 0).below(8, 0).below(2, 0).below(kAfAfoSizeChoices, 0).byte(static_cast<uint8_t>(n));
            frame_handle_words(w, d, {{focus, 300 + 40 * n + 10 * d}});
        }
    }
    finalize(w, 0);
    finalize(w, 1);
    return w.data();
}

// The first generation's commands as its host sends them: AF_INIT (1), AF_INIT_HW_CONFIG (7),
// then frames of AF_SETUP_AFO (9), AF_DO_FULL_AFO and AF_HANDLE (8) in single AF triggered, then
// the PD block requests (11) of 1, 3 and 40 windows, and the frames again.
std::string v1_commands() {
    FuzzWriter w;
    const uint32_t n_commands = sizeof kAfV1CusCommands / 4, n_sizes = sizeof kAfV1CusAfoSizes / 4;
    auto op = [&](const std::vector<uint32_t>& sequence) {
        w.below(kAfOpCount, kAfOpV1Cus).below(kAfDeviceChoices, 2).below(2, 0).below(3, 0).below(3, 0).below(3, 1);
        w.below(kAfV1CusMaxSteps, static_cast<uint32_t>(sequence.size()));
        for (const uint32_t command : sequence) {
            w.below(n_commands, indexOf(kAfV1CusCommands, command)).below(kAfV1CusOutChoices, kAfV1CusOutDefined);
            switch (command) {
                case AF_HANDLE: w.below(kAfTuningMaxWords, 0).below(2, 1); break;
                case AF_DO_FULL_AFO: w.below(n_sizes, 0).byte(0x21); break;
                case AF_SET_MODE: w.below(13, 1); break;
                case AF_TRIGGER: break;
                default: w.below(kAfTuningMaxWords, 0); break;
            }
        }
    };
    std::vector<uint32_t> sequence = {AF_INIT, AF_INIT_HW_CONFIG, AF_SET_MODE, AF_TRIGGER};
    for (int i = 0; i < 8; ++i) {
        for (const uint32_t command : {AF_SETUP_AFO, AF_DO_FULL_AFO, AF_HANDLE}) sequence.push_back(command);
    }
    op(sequence);
    frame_pd_v1(w, 2, 1, 1, 100);
    frame_pd_v1(w, 2, 3, 3, 100);
    frame_pd_v1(w, 2, 40, 40, 100);
    op({AF_SETUP_AFO, AF_DO_FULL_AFO, AF_HANDLE, AF_SETUP_AFO, AF_DO_FULL_AFO, AF_HANDLE});
    frame_pd_v1(w, 2, 5, 5, 50);
    finalize(w, 2);
    return w.data();
}

// The names of the property op's list from `first` up to `end` (not included; null: to the end).
std::vector<const char*> property_names(const char* first, const char* end) {
    std::vector<const char*> names;
    bool in = false;
    for (const char* name : kAfPropertyNames) {
        in = (in || std::strcmp(name, first) == 0) && !(end && std::strcmp(name, end) == 0);
        if (in) names.push_back(name);
    }
    return names;
}

// The debug properties the property op sets beyond the earlier seeds: the customer remap and the
// API dump of every device on at the af_Init of device 2 (whose frames the remap then swallows);
// with "vendor.debug.af.enable" on, each per-frame slot property of device 0 at a hostile value
// (the int32 ends, beyond the int32 range, no number, small values) and frames in single AF
// between; then the cached switches of the set-up and the frames on before device 1 is made,
// and continuous AF on it.
std::string slot_properties() {
    FuzzWriter w;
    property(w, "vendor.debug.af.log.enable", "1");
    property(w, "vendor.debug.af.enable", "1");
    property(w, "vendor.debug.af.cus_algo", "1");
    property(w, "vendor.debug.af.dumpif", "1");
    property(w, "vendor.debug.af.dumpif_dev", "-1");
    init(w, 2, 24);
    frame_setup(w, 2, 4, 4);
    frame_handle(w, 2);
    property(w, "vendor.debug.af.cus_algo", "0");
    property(w, "vendor.debug.af.dumpif", "0");
    init(w, 0, 24);
    tuning_init(w, 0, 0x0f, {}, {});
    frame_command(w, 0, AF_SET_MODE, 1);
    frame_command(w, 0, AF_TRIGGER);
    const std::vector<const char*> slots = property_names("vendor.debug.af.aiseg", "vendor.debug.af.cus_algo");
    const char* values[] = {"2147483647", "-1", "99999999999", "abc", "3", "27", "1"};
    uint32_t k = 0;
    for (const char* name : slots) {
        property(w, name, values[k % (sizeof values / sizeof values[0])]);
        if (++k % 3 == 0) {
            frame_afo(w, 0, 16, 12, 0, 1, 48, 0, false, 0);
            frame_handle(w, 0);
        }
    }
    const std::vector<const char*> cached = property_names("vendor.debug.af.LTC.Bias", nullptr);
    k = 0;
    for (const char* name : cached) property(w, name, values[(k++ + 4) % (sizeof values / sizeof values[0])]);
    property(w, "vendor.debug.af.enable", "0");
    init(w, 1, 24);
    tuning_init(w, 1, 0x0f, {}, {});
    frame_command(w, 1, AF_SET_MODE, 2);
    frame_command(w, 1, AF_TRIGGER);
    for (int i = 0; i < 6; ++i) {
        frame_setup(w, 1, 4, 4);
        frame_handle(w, 1);
    }
    for (uint32_t d = 0; d < 3; ++d) finalize(w, d);
    return w.data();
}

}  // namespace af_seed

bool writeAfSeeds(const fs::path& dir) {
    using namespace fuzz_af;
    return writeBytes(dir / "lifecycle.bin", af_seed::lifecycle()) && writeBytes(dir / "disable.bin", af_seed::disable()) &&
           writeBytes(dir / "framing.bin", af_seed::framing()) && writeBytes(dir / "debug.bin", af_seed::debug()) &&
           writeBytes(dir / "commands_defined.bin", af_seed::commands(kAfSizeDefined, kAfSizeZero)) &&
           writeBytes(dir / "commands_around.bin", af_seed::commands(kAfSizeLess, kAfSizeMore)) &&
           writeBytes(dir / "tuning.bin", af_seed::tuning()) && writeBytes(dir / "frames.bin", af_seed::frames()) &&
           writeBytes(dir / "focus_table.bin", af_seed::focus_table()) &&
           writeBytes(dir / "afo.bin", af_seed::afo()) && writeBytes(dir / "hw_config.bin", af_seed::hw_config()) &&
           writeBytes(dir / "sync_exchange.bin", af_seed::sync_exchange()) &&
           writeBytes(dir / "sync_faults.bin", af_seed::sync_faults()) && writeBytes(dir / "scene.bin", af_seed::scene()) &&
           writeBytes(dir / "lens.bin", af_seed::lens()) &&
           writeBytes(dir / "mf.bin", af_seed::mf()) && writeBytes(dir / "hw_calib.bin", af_seed::hw_calib()) &&
           writeBytes(dir / "hybrid.bin", af_seed::hybrid()) && writeBytes(dir / "mf_grid.bin", af_seed::mf_grid(0)) &&
           writeBytes(dir / "mf_grid_more.bin", af_seed::mf_grid(1)) &&
           writeBytes(dir / "mf_grid_peak.bin", af_seed::mf_grid(2)) &&
           writeBytes(dir / "zoom_speeds.bin", af_seed::zoom_speeds()) &&
           writeBytes(dir / "pl_records.bin", af_seed::pl_records()) &&
           writeBytes(dir / "face.bin", af_seed::face()) && writeBytes(dir / "pd_lists.bin", af_seed::pd_lists()) &&
           writeBytes(dir / "pd_requests.bin", af_seed::pd_requests()) &&
           writeBytes(dir / "pd_choice.bin", af_seed::pd_choice()) &&
           writeBytes(dir / "scene_judges.bin", af_seed::scene_judges()) &&
           writeBytes(dir / "v1_customer.bin", af_seed::v1cus()) &&
           writeBytes(dir / "aiseg.bin", af_seed::aiseg()) && writeBytes(dir / "depth_map.bin", af_seed::depth_map()) &&
           writeBytes(dir / "pl_walk.bin", af_seed::pl_walk()) &&
           writeBytes(dir / "hybrid_touch.bin", af_seed::hybrid_touch()) &&
           writeBytes(dir / "channel.bin", af_seed::channel()) &&
           writeBytes(dir / "afo_scene.bin", af_seed::afo_scene()) &&
           writeBytes(dir / "closed_loop.bin", af_seed::closed_loop()) &&
           writeBytes(dir / "caf_face_pd.bin", af_seed::caf_face_pd()) &&
           writeBytes(dir / "taf_hybrid.bin", af_seed::taf_hybrid()) && writeBytes(dir / "pl_night.bin", af_seed::pl_night()) &&
           writeBytes(dir / "sync_pair.bin", af_seed::sync_pair()) &&
           writeBytes(dir / "v1_commands.bin", af_seed::v1_commands()) &&
           writeBytes(dir / "slot_properties.bin", af_seed::slot_properties());
}

// ---- auto-focus database seeds ----------------------------------------------------------------

// Map and group table in one file as the tuning builder makes them: every key id 1 selects set 1,
// the sensor id 2 set 2 (the builder's block, two common words and the parameter version apart);
// a file with the map alone; one whose BLOBs are cut to 12 bytes.
bool writeAfDatabaseSeeds(const fs::path& dir) {
    std::vector<int32_t> sensor2(af_db_kNumOfKeys, 10);
    sensor2[2] = 20;
    const std::vector<cam3a_test::MapRow> rows = {{std::vector<int32_t>(af_db_kNumOfKeys, 10), {1}}, {sensor2, {2}}};
    auto groups = [](const std::string& path, bool cut) {
        cam3a_test::BlobColumns columns = cam3a_test::boundColumns(af_param_mapPointers);
        if (cut) {
            for (auto& column : columns) column.second = 12;
        }
        if (!cam3a_test::createGroupTable(path, "af_group_Param", columns, {1, 2})) return false;
        if (cut) return true;
        af_tuning::NvramBlock one, two;
        af_tuning::edit_block<af_common_View>(one.get()->common, [](af_common_View& v) { v.hw_config_latency = 111; });
        af_tuning::edit_block<af_revs_View>(one.get()->revs, [](af_revs_View& v) { v.version = 21; });
        af_tuning::edit_block<af_common_View>(two.get()->common, [](af_common_View& v) { v.hw_config_latency = 222; });
        af_tuning::edit_block<af_revs_View>(two.get()->revs, [](af_revs_View& v) { v.version = 22; });
        const af_tuning::AfDatabase db = {path, path};
        return static_cast<bool>(af_tuning::storeAfSet(db, 1, one)) && static_cast<bool>(af_tuning::storeAfSet(db, 2, two));
    };
    return writeMapGroupSeeds(
        dir,
        [&rows](const std::string& path) {
            return static_cast<bool>(cam3a_test::createMapDatabase(path, af_tuning::afMapLayout(), rows));
        },
        groups);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = fs::path(argv[1]) / "corpus";
    fs::create_directories(corpus / "ae_db");
    fs::create_directories(corpus / "ae_exports");
    fs::create_directories(corpus / "ae_sync");
    fs::create_directories(corpus / "ae_pipe");
    fs::create_directories(corpus / "awb_exports");
    fs::create_directories(corpus / "awb_replay");
    fs::create_directories(corpus / "awb_db");
    fs::create_directories(corpus / "af_exports");
    fs::create_directories(corpus / "af_db");
    return writeDatabaseSeeds(corpus / "ae_db") && writeProgramSeeds(corpus / "ae_exports") &&
                   writeSyncSeeds(corpus / "ae_sync") && writePipeSeeds(corpus / "ae_pipe") &&
                   writeAwbSeeds(corpus / "awb_exports") && writeAwbReplaySeeds(corpus / "awb_replay") &&
                   writeAwbDatabaseSeeds(corpus / "awb_db") && writeAfSeeds(corpus / "af_exports") &&
                   writeAfDatabaseSeeds(corpus / "af_db")
               ? 0
               : 1;
}
