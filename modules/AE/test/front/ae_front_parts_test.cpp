// Parts of the auto-exposure front end that the exports reach only in part: the slot table, the
// instance's properties and log-mask rule, the platform selection and the API dump's item forms
// and record file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "ae_api_dump.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log_capture.h"
#include "ae_platform_select.h"
#include "ae_property.h"
#include "db_fixture.h"

namespace {

// A zeroed instance outside the slot table, freed at the end of the test.
struct ScopedInstance {
    ae_algo_data* p = static_cast<ae_algo_data*>(calloc(1, sizeof(ae_algo_data)));
    ~ScopedInstance() { free(p); }
};

std::string scratch_folder(const char* name) {
    const char* root = getenv("CAM3A_TEST_TMP");
    const std::string base = root ? root : "/tmp";
    mkdir(base.c_str(), 0700);
    // A fresh folder per run: a folder left by an earlier process with the same
    // pid would already hold the links the tests create.
    std::string templ = base + "/" + name + "_XXXXXX";
    if (mkdtemp(&templ[0]) == nullptr) return base + "/" + name + "_unavailable";
    return templ;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Slots go in order of first appearance, a released slot is the next one taken, and the
// eleventh id is refused without a word.
TEST(AlgoDataTable, ClaimsAndReleasesSlotsInOrder) {
    std::string& log = capture_log(0);
    for (uint32_t id = 100; id < 110; ++id) ASSERT_NE(algo_data_select(id), nullptr) << id;
    EXPECT_EQ(algo_data_select(110), nullptr);
    EXPECT_EQ(algo_data_query(110), nullptr);
    EXPECT_EQ(log, "");

    ae_algo_data* kept = algo_data_query(104);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(algo_data_select(104), kept);
    EXPECT_EQ(kept->sensor_id, 104u);
    EXPECT_EQ(kept->platform_id, 0);
    EXPECT_EQ(kept->func.init, nullptr);

    algo_data_unselect(103);
    EXPECT_EQ(algo_data_query(103), nullptr);
    ASSERT_NE(algo_data_select(200), nullptr);
    algo_data_unselect(999);  // unknown: nothing happens
    algo_data_show();
    EXPECT_EQ(log,
              "[algo_data_show] no:0, key:100\n[algo_data_show] no:1, key:101\n[algo_data_show] no:2, key:102\n"
              "[algo_data_show] no:3, key:200\n[algo_data_show] no:4, key:104\n[algo_data_show] no:5, key:105\n"
              "[algo_data_show] no:6, key:106\n[algo_data_show] no:7, key:107\n[algo_data_show] no:8, key:108\n"
              "[algo_data_show] no:9, key:109\n");
    for (uint32_t id : {100u, 101u, 102u, 200u, 104u, 105u, 106u, 107u, 108u, 109u}) algo_data_unselect(id);
}

// Inconsistent slots (a key without a block, a block without a key) are reported, not trusted.
TEST(AlgoDataTable, ReportsInconsistentSlots) {
    std::string& log = capture_log(0);
    ae_algo_data* block = algo_data_select(5);
    ASSERT_NE(block, nullptr);
    ae_algo_data_table.keys[0] = -1;  // the block stays behind a free key
    EXPECT_EQ(algo_data_select(6), block);
    EXPECT_EQ(block->sensor_id, 6u);
    ae_algo_data_table.data[0] = nullptr;  // now a key without a block
    EXPECT_EQ(algo_data_select(6), nullptr);
    EXPECT_EQ(algo_data_query(6), nullptr);
    algo_data_unselect(6);
    EXPECT_EQ(log,
              "[algo_data_select][6] Warning, data pointer exist, idx:0\n"
              "[algo_data_select][6] Error, data pointer invalid, idx:0\n"
              "[algo_data_query][6] Error, data pointer invalid, idx:0\n"
              "[algo_data_unselect][6] Warning, data pointer unexist, idx:0\n");
    free(block);
}

// The mask rule in every branch: log.enable hands over the level itself, the host switch forces
// everything, otherwise ae_alg.log.level picks parameter lines, everything or nothing.
TEST(LogMaskRule, FollowsPropertiesAndHostSwitch) {
    struct Case {
        const char* log_enable;
        const char* log_level;
        const char* alg_level;
        int32_t host_switch;
        uint32_t want;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0, 0x1},
        {"1", "4", nullptr, 0, 0x4},
        {"1", nullptr, nullptr, 0, 0xFFFFFFFDu},  // the level's default, -3
        {"1", "8", "2", 1, 0x8},
        {"0", nullptr, "2", 0, 0xFFFFFFFFu},
        {nullptr, nullptr, "3", 0, 0},
        {nullptr, nullptr, "0", 0, 0},
        {nullptr, nullptr, "abc", 0, 0},
        {nullptr, nullptr, "3", 1, 0xFFFFFFFFu},
    };
    ScopedInstance instance;
    capture_log(0);
    for (const auto& c : cases) {
        const char* names[] = {"vendor.debug.ae.log.enable", "vendor.debug.ae.log.level",
                               "vendor.debug.ae_alg.log.level"};
        const char* values[] = {c.log_enable, c.log_level, c.alg_level};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        }
        instance.p->host_log_switch = c.host_switch;
        init_property_info(instance.p);
        ae_set_log_mask(0x12345678);
        update_log_mask(instance.p);
        EXPECT_EQ(ae_log_mask, c.want) << (c.log_enable ? c.log_enable : "-") << " " << (c.log_level ? c.log_level : "-")
                                       << " " << (c.alg_level ? c.alg_level : "-") << " " << c.host_switch;
    }
}

// A re-read stores and reports changes only; a cleared property falls back to its default.
TEST(UpdatePropertyInfo, ReportsChangesAndFallsBackToDefault) {
    ScopedInstance instance;
    std::string& log = capture_log(0);
    init_property_info(instance.p);
    EXPECT_EQ(instance.p->props[AE_PROP_LOG_LEVEL].current, -3);
    EXPECT_EQ(instance.p->props[AE_PROP_CACHE_ENABLE].current, 1);
    EXPECT_EQ(instance.p->props[AE_PROP_RCFG_EV_THD_H].current, 1280000);
    EXPECT_EQ(instance.p->props[AE_PROP_FACE_FRAME_CNT].current, 105);

    ae_set_log_mask(AE_LOG_INFO);
    setenv("vendor.debug.ae.face_frame_cnt", "30", 1);
    update_property_info(instance.p);
    update_property_info(instance.p);
    unsetenv("vendor.debug.ae.face_frame_cnt");
    update_property_info(instance.p);
    EXPECT_EQ(instance.p->props[AE_PROP_FACE_FRAME_CNT].current, 105);
    EXPECT_EQ(log,
              "[update_property_info] vendor.debug.ae.face_frame_cnt:30/105/105\n"
              "[update_property_info] vendor.debug.ae.face_frame_cnt:105/30/105\n");

    // Without the information bit the change is stored silently.
    log.clear();
    ae_set_log_mask(AE_LOG_PARAM);
    setenv("vendor.debug.ae.face_frame_cnt", "31", 1);
    update_property_info(instance.p);
    unsetenv("vendor.debug.ae.face_frame_cnt");
    EXPECT_EQ(instance.p->props[AE_PROP_FACE_FRAME_CNT].current, 31);
    EXPECT_EQ(log, "");
}

namespace {
struct BlockRecord { uint32_t n; const void* data; };
struct PairRecord { const void* device_info; const void* gain_table; };
struct Grid24Record { uint32_t head, w, h; const void* data; };
struct Grid16Record { uint32_t w, h; const void* data; };
struct SaRecord { uint32_t mag, table_size; const void* table; int32_t ev_comp, ev_idx; uint32_t value; };
struct KeyRecord { int32_t ids_a[9]; uint32_t unused; const char* map_path; const char* param_path; int32_t ids_b[4]; };
}  // namespace

// Serialised sizes as the replay reads them back (64-bit records).
TEST(AeDumpItemSize, SizesByCallIdAndType) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "sizes are those of the 64-bit records";
    static uint8_t bytes[64] = {};
    static uint8_t key[72] = {};
    static uint8_t fa[2096] = {};
    BlockRecord block = {100, bytes};
    BlockRecord null_block = {100, nullptr};
    PairRecord pair = {nullptr, nullptr};
    Grid24Record grid24 = {0, 3, 2, bytes};
    Grid16Record grid16 = {2, 2, bytes};
    SaRecord sa = {0, 0, nullptr, 0, 0, 0};
    struct Case { int32_t kind; uint32_t id; int32_t group; ae_algo_item item; uint32_t want; } cases[] = {
        {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, {1, sizeof block, &block}, 116},
        {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, {6, sizeof block, &block}, 116},
        {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, {1, sizeof block, &null_block}, 16},
        {AE_DUMP_KIND_MAIN, 0, AE_DUMP_OUT, {2, sizeof block, &block}, 0},  // output exposure: raw
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_DBG_INFO, AE_DUMP_IN, {2, sizeof block, &block}, 0},
        // The library answers a query in the output descriptor: raw, its size not followed (the
        // exports fuzzer's reproducers: fuzz/regressions/ae_exports/dump_output_descriptor.bin and
        // dump_debug_query_answer.bin, where the dump read past the host's buffer).
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_DBG_INFO, AE_DUMP_OUT, {2, sizeof block, &block}, 0},
        {AE_DUMP_KIND_INIT, 0, AE_DUMP_IN, {3, sizeof key, key}, 72},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_AAHO_CFG, AE_DUMP_IN, {0, sizeof key, key}, 72},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_PARA_INFO, AE_DUMP_IN, {1, sizeof key, key}, 72},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_PARA_INFO, AE_DUMP_IN, {8, sizeof pair, &pair}, 4200},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_EXP_SETTING, AE_DUMP_IN, {2, sizeof pair, &pair}, 4200},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_MSHOT_SETTING, AE_DUMP_IN, {1, sizeof key, key}, 72},
        {AE_DUMP_KIND_EXT, AE_EXT_CTRL_GET_MSHOT_SETTING, AE_DUMP_IN, {2, sizeof pair, &pair}, 4200},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO, AE_DUMP_IN, {2, sizeof pair, &pair}, 4200},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO, AE_DUMP_IN, {8, sizeof grid24, &grid24}, 48},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, {10, sizeof grid16, &grid16}, 32},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, {12, sizeof sa, &sa}, 32800},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, {13, sizeof fa, fa}, 34864},
        {AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, {1, sizeof block, &block}, 0},
        {AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, {1, 16, nullptr}, 0},  // no record to read: raw
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ae_if_dump_item_size(nullptr, 0, c.kind, c.id, c.group, &c.item), c.want)
            << c.kind << "/" << c.id << "/" << c.item.type;
    }
}

// The key form hides the host's path pointers; forms read no more than the host declared: the
// item's own size for its record, the stated size of a table.
TEST(AeDumpItemSize, SerialisedFormsReadOnlyDeclaredBytes) {
    // A scenario key given short: 40 bytes on the heap, so reading past them would be caught.
    uint8_t* short_key = static_cast<uint8_t*>(malloc(40));
    for (int i = 0; i < 40; ++i) short_key[i] = static_cast<uint8_t>(i + 1);
    ae_algo_item key_item = {3, 40, short_key};
    uint8_t out[sizeof(KeyRecord)];
    memset(out, 0xEE, sizeof out);
    ASSERT_EQ(ae_if_dump_item_size(out, sizeof out, AE_DUMP_KIND_INIT, 0, AE_DUMP_IN, &key_item), sizeof out);
    EXPECT_EQ(memcmp(out, short_key, 40), 0);
    for (size_t i = 40; i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << i;
    free(short_key);

    // A full key: ids kept, both paths written as 0.
    uint8_t key[sizeof(KeyRecord)];
    for (size_t i = 0; i < sizeof key; ++i) key[i] = static_cast<uint8_t>(i + 1);
    key_item = {3, sizeof key, key};
    ASSERT_EQ(ae_if_dump_item_size(out, sizeof out, AE_DUMP_KIND_INIT, 0, AE_DUMP_IN, &key_item), sizeof out);
    const size_t paths_at = offsetof(KeyRecord, map_path);
    const size_t paths_end = offsetof(KeyRecord, ids_b);
    EXPECT_EQ(memcmp(out, key, paths_at), 0);
    for (size_t i = paths_at; i < paths_end; ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(memcmp(out + paths_end, key + paths_end, sizeof out - paths_end), 0);

    // A table that says 10 bytes: 10 are copied, the rest of the room stays zero.
    uint8_t* table = static_cast<uint8_t*>(malloc(10));
    memset(table, 0x5A, 10);
    SaRecord sa = {1, 10, table, 0, 0, 0};
    ae_algo_item sa_item = {12, sizeof sa, &sa};
    const uint32_t size = ae_if_dump_item_size(nullptr, 0, AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, &sa_item);
    std::string form(size, '\x01');
    ASSERT_EQ(ae_if_dump_item_size(&form[0], size, AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_VSYNC_INFO, AE_DUMP_IN, &sa_item), size);
    EXPECT_EQ(memcmp(form.data(), &sa, sizeof sa), 0);
    EXPECT_EQ(form.substr(sizeof sa, 10), std::string(10, '\x5A'));
    EXPECT_EQ(form.substr(sizeof sa + 10), std::string(size - sizeof sa - 10, '\0'));
    free(table);

    // A block form: the record, then the n bytes behind it.
    uint8_t stats[5] = {1, 2, 3, 4, 5};
    // Zeroed whole: the form writes the record's fields, and padding is no field of it.
    BlockRecord block;
    memset(&block, 0, sizeof block);
    block.n = 5;
    block.data = stats;
    ae_algo_item block_item = {1, sizeof block, &block};
    uint8_t block_out[sizeof block + 5];
    ASSERT_EQ(ae_if_dump_item_size(block_out, sizeof block_out, AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, &block_item), sizeof block_out);
    EXPECT_EQ(memcmp(block_out, &block, sizeof block), 0);
    EXPECT_EQ(memcmp(block_out + sizeof block, stats, 5), 0);
}

// A form follows only pointers the host gave whole, in the group whose receiver reads the record:
// a record cut inside a pointer, or a descriptor type in the other group, would otherwise send
// the dump to an address made of stray bytes.
TEST(AeDumpItemSize, FollowsOnlyWholePointersOfItsOwnGroup) {
    static uint8_t stats[100] = {};
    static uint8_t device[84] = {};
    static uint8_t gain[4100] = {};
    memset(stats, 0x11, sizeof stats);
    memset(device, 0x22, sizeof device);
    memset(gain, 0x33, sizeof gain);

    // 12 of the block record's 16 bytes: the count, and half of the pointer.
    const BlockRecord block = {100, stats};
    ae_algo_item cut = {1, 12, const_cast<BlockRecord*>(&block)};
    uint8_t out[16 + sizeof stats];
    memset(out, 0xEE, sizeof out);
    ASSERT_EQ(ae_if_dump_item_size(out, sizeof out, AE_DUMP_KIND_MAIN, 0, AE_DUMP_IN, &cut), 16u);
    BlockRecord form;
    memcpy(&form, out, sizeof form);
    EXPECT_EQ(form.n, 100u);
    EXPECT_EQ(form.data, nullptr);

    // A pair given up to the middle of its second pointer: the device record, no gain table.
    const PairRecord pair = {device, gain};
    ae_algo_item half_pair = {2, 12, const_cast<PairRecord*>(&pair)};
    std::string pair_out(4200, '\xEE');
    ASSERT_EQ(ae_if_dump_item_size(&pair_out[0], 4200, AE_DUMP_KIND_CTRL, AE_ALGO_CTRL_SET_RUN_TIME_INFO,
                                   AE_DUMP_IN, &half_pair),
              4200u);
    EXPECT_EQ(pair_out.substr(16, 84), std::string(84, '\x22'));
    EXPECT_EQ(pair_out.substr(100), std::string(4100, '\0'));

    // The main's output items are the host's buffers: a type that is a descriptor among the
    // inputs is dumped raw among the outputs, its bytes never read as an address.
    const BlockRecord stray = {100, reinterpret_cast<const void*>(uintptr_t{16})};
    ae_algo_item output = {1, sizeof stray, const_cast<BlockRecord*>(&stray)};
    EXPECT_EQ(ae_if_dump_item_size(out, sizeof out, AE_DUMP_KIND_MAIN, 0, AE_DUMP_OUT, &output), 0u);
}

// The record file is created only as a regular file of ours in a folder of ours: no links
// followed, nobody else's file emptied, no path hidden in the name.
TEST(AeDumpRecordFile, CreatedOnlyInOurOwnFolder) {
    const std::string base = scratch_folder("ae_dump_file");
    const std::string folder = base + "/dump";

    FILE* file = ae_dump_create_file(folder.c_str(), "ae_process_1.csv");
    ASSERT_NE(file, nullptr);
    fclose(file);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An earlier file of ours is emptied.
    { std::ofstream(folder + "/ae_process_1.csv") << "old"; }
    file = ae_dump_create_file(folder.c_str(), "ae_process_1.csv");
    ASSERT_NE(file, nullptr);
    fclose(file);
    EXPECT_EQ(file_text(folder + "/ae_process_1.csv"), "");

    // A link in place of the file: refused, its target untouched.
    const std::string victim = base + "/victim.txt";
    { std::ofstream(victim) << "keep"; }
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/ae_process_2.csv").c_str()), 0);
    EXPECT_EQ(ae_dump_create_file(folder.c_str(), "ae_process_2.csv"), nullptr);
    EXPECT_EQ(file_text(victim), "keep");

    // A link in place of the folder: refused.
    const std::string linked = base + "/linked";
    ASSERT_EQ(symlink(folder.c_str(), linked.c_str()), 0);
    EXPECT_EQ(ae_dump_create_file(linked.c_str(), "ae_process_3.csv"), nullptr);

    // A folder others may write to: refused.
    const std::string open_folder = base + "/open";
    ASSERT_EQ(mkdir(open_folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open_folder.c_str(), 0777), 0);
    EXPECT_EQ(ae_dump_create_file(open_folder.c_str(), "ae_process_4.csv"), nullptr);

    // Names that would leave the folder.
    for (const char* name : {"../ae_process_5.csv", "sub/ae_process_5.csv", "..", ".", ""}) {
        EXPECT_EQ(ae_dump_create_file(folder.c_str(), name), nullptr) << name;
    }
    EXPECT_NE(stat((base + "/ae_process_5.csv").c_str(), &st), 0);
}

// When the record file cannot be created the dump stays closed and disabled.
TEST(AeDumpAllocte, FailureLeavesDumpClosed) {
    // A short folder: the dump's record path is bounded (128 characters) whatever the build folder.
    const cam3a_test::ScratchDir scratch(cam3a_test::ScratchDir::Root::kShort);
    const std::string& base = scratch.path();
    // The library's dump folder is taken by a file.
    { std::ofstream(base + "/merrow_ae_dump") << "x"; }
    setenv("TMPDIR", base.c_str(), 1);
    setenv("vendor.debug.ae.if.dump.enable", "1", 1);
    ScopedInstance instance;
    instance.p->sensor_id = 3;
    std::string& log = capture_log(0);
    ae_dump_allocte(instance.p);
    EXPECT_EQ(instance.p->dump_handle, nullptr);
    EXPECT_EQ(instance.p->dump_enable, 0);
    const std::string path = base + "/merrow_ae_dump\\ae_process_";
    EXPECT_EQ(log.rfind("[ae_if_dump_init] Error, can not create record file " + path, 0), 0u) << log;
    EXPECT_NE(log.find(".csv\n[ae_dump_allocte][3] Error, init dump failed\n"), std::string::npos) << log;
}

// The platform number is the item's first four bytes; a shorter item reads as zeros in its tail,
// and no byte past the declared size is read (the buffer is exactly that size, so the sanitizer
// build would catch a longer read; the others would see the 0xEE bytes).
TEST(SetAlgoPlatform, ReadsNoMoreThanTheItemDeclares) {
    struct Case { uint32_t size; uint32_t want; } cases[] = {
        {0, 0}, {1, 1}, {2, 0xEE01u}, {4, 0xEEEEEE01u}, {16, 0xEEEEEE01u},
    };
    for (const auto& c : cases) {
        uint8_t* bytes = static_cast<uint8_t*>(malloc(c.size ? c.size : 1));
        memset(bytes, 0xEE, c.size);
        if (c.size) bytes[0] = 1;
        ae_algo_item item = {0, c.size, bytes};
        ScopedInstance instance;
        EXPECT_EQ(set_algo_platform(instance.p, &ae_platform_select_by_ctrl, &item, sizeof item), 1) << c.size;
        EXPECT_EQ(static_cast<uint32_t>(instance.p->platform_id), c.want) << c.size;
        free(bytes);
    }
}

// A platform selection that replaces the instance's row lets the old platform release what it
// holds: the reset at the end runs only the row installed then, so v7_0's buffers would leak.
// The exports fuzzer's reproducer: fuzz/regressions/ae_exports/platform_switch_leak.bin.
TEST(SetAlgoPlatform, ReplacedPlatformReleasesItsBuffers) {
    for (const uint32_t next : {uint32_t{AE_PLATFORM_V6_S}, uint32_t{AE_PLATFORM_V7_0}, 9u}) {
        ScopedInstance instance;
        instance.p->func = *ae_platform_rows[AE_PLATFORM_V7_0];
        v7_0_state(instance.p)->ctrl_dump = {1, 16, malloc(16)};
        uint32_t platform = next;
        ae_algo_item item = {0, sizeof platform, &platform};
        EXPECT_EQ(set_algo_platform(instance.p, &ae_platform_select_by_ctrl, &item, sizeof item), 1);
        // Replaced: released. Kept (the same row, or a number without a row): still held.
        const bool replaced = next == AE_PLATFORM_V6_S;
        EXPECT_EQ(v7_0_state(instance.p)->ctrl_dump.data == nullptr, replaced) << next;
        free(v7_0_state(instance.p)->ctrl_dump.data);
    }
}

// The platform that replaces another starts from zeroed state, as on a fresh instance: v6_s would
// otherwise take v7_0's result-cache block values for its database handle and free them at the
// reset. A selection that keeps the state's owner (the same row, v7_s over v7_0's state, a number
// without a row) keeps the state. The exports fuzzer's reproducer:
// fuzz/regressions/ae_exports/platform_switch_state_left.bin.
TEST(SetAlgoPlatform, ReplacedPlatformLeavesZeroedState) {
    capture_log(0);
    const struct {
        uint32_t next;
        bool zeroed;
    } cases[] = {{AE_PLATFORM_V6_S, true}, {AE_PLATFORM_V7_0, false}, {AE_PLATFORM_V7_S, false}, {9u, false}};
    for (const auto& c : cases) {
        ScopedInstance instance;
        instance.p->func = *ae_platform_rows[AE_PLATFORM_V7_0];
        ae_v7_0_cache_state& cache = v7_0_state(instance.p)->stat.cache;
        for (uint32_t& y : cache.ref) y = 0x200;
        uint32_t platform = c.next;
        ae_algo_item item = {0, sizeof platform, &platform};
        ASSERT_EQ(set_algo_platform(instance.p, &ae_platform_select_by_ctrl, &item, sizeof item), 1);
        const unsigned char* state = instance.p->platform_state;
        const size_t nonzero =
            static_cast<size_t>(std::count_if(state, state + AE_PLATFORM_STATE_BYTES, [](unsigned char b) { return b != 0; }));
        EXPECT_EQ(nonzero == 0, c.zeroed) << c.next;
        EXPECT_EQ(cache.ref[AE_CACHE_REF_BLOCKS - 1], c.zeroed ? 0u : 0x200u) << c.next;
        // The installed platform's reset runs on what it finds.
        EXPECT_EQ(instance.p->func.reset(instance.p), 1) << c.next;
    }
}

// v7_0 and v7_s run on one state, and the meter switch runs each one's per-frame core in the
// other's place: the selection installs the partner's core with the row, v6_s none; a number
// without a row changes neither.
TEST(SetAlgoPlatform, InstallsThePartnerCoreForTheMeterSwitch) {
    const struct {
        uint32_t platform;
        ae_platform_core_fn want;
    } cases[] = {
        {AE_PLATFORM_V6_S, nullptr},
        {AE_PLATFORM_V7_0, ae_platform_core_v7_s},
        {AE_PLATFORM_V7_S, ae_platform_core_v7_0},
    };
    capture_log(0);
    for (const auto& c : cases) {
        ScopedInstance instance;
        EXPECT_EQ(do_platform_init(instance.p, c.platform), 1) << c.platform;
        EXPECT_EQ(instance.p->switched_core, c.want) << c.platform;
        EXPECT_EQ(do_platform_init(instance.p, 9u), 0);
        EXPECT_EQ(instance.p->switched_core, c.want) << c.platform;
    }
    EXPECT_NE(ae_platform_core_v7_0, nullptr);
    EXPECT_NE(ae_platform_core_v7_s, nullptr);
    EXPECT_NE(ae_platform_core_v7_0, ae_platform_core_v7_s);
}
