// The API dump through the exports, as a host with "vendor.debug.af.dumpif" set sees it: which
// devices record, the record lines with their labels and logged values, long lists, and no file
// made anywhere.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "af_frame_items.h"
#include "af_host.h"
#include "af_tuning.h"

using af_host::lines;
using af_host::lines_containing;
using af_host::props;

namespace {

// The record line of each recorded call, in order (the last field of the closing line).
std::vector<std::string> record_lines(const char* name) {
    std::vector<std::string> out;
    const std::string head = std::string("[if dump] skip, not device. ");
    for (const std::string& l : lines()) {
        if (l.compare(0, head.size(), head) != 0) continue;
        // serial, name, command, frame, line
        size_t pos = head.size();
        std::vector<std::string> fields;
        for (int i = 0; i < 4; ++i) {
            const size_t comma = l.find(", ", pos);
            if (comma == std::string::npos) break;
            fields.push_back(l.substr(pos, comma - pos));
            pos = comma + 2;
        }
        if (fields.size() == 4 && fields[1] == name) out.push_back(l.substr(pos, l.size() - pos - 1));
    }
    return out;
}

std::set<std::string> folder_entries(const char* path) {
    std::set<std::string> names;
    if (DIR* dir = opendir(path)) {
        while (const dirent* e = readdir(dir)) names.insert(e->d_name);
        closedir(dir);
    }
    return names;
}

struct Host {
    af_host::Corvin lib;
    Host(const char* dumpif, const char* dev) {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.af.dumpif"] = dumpif;
        if (dev) props()["vendor.debug.af.dumpif_dev"] = dev;
        lib.load();
    }
    void run(uint32_t device, uint32_t command, std::vector<af_ProcessItem> items) {
        af_ProcessParam param = {static_cast<int32_t>(items.size()), 0, items.data()};
        lib.process(device, command, &param, sizeof param);
    }
};

}  // namespace

// dumpif 1 with dumpif_dev 2: devices 0 and 1 record nothing, device 2 records its af_Init (the
// device value, the first reads of the dump's properties, the callback table and af_Init), each
// command and its af_Finalize.
TEST(AfDumpHost, OnlyTheNamedDeviceRecords) {
    Host h("1", "2");
    for (uint32_t d = 0; d < 3; ++d) {
        cam3a_test::LoggerCapture::clear();
        h.lib.init_with(d, nullptr, 0);
        h.lib.process(d, AF_TRIGGER, nullptr, 0);
        h.lib.finalize(d, nullptr, 0, nullptr, nullptr);
        const size_t records = lines_containing("[if dump] skip, not device. ").size();
        if (d < 2) {
            EXPECT_EQ(records, 0u) << d;
            EXPECT_TRUE(lines_containing("[if dump]").empty()) << d;
            continue;
        }
        EXPECT_EQ(lines_containing("[if dump] init dump 1. id ").size(), 1u);
        EXPECT_EQ(record_lines("dev_id"), std::vector<std::string>{"log0,1,1,2,"});
        EXPECT_EQ(record_lines("vendor.debug.af.dumpif_dev").size(), 0u);  // read before the recorder
        EXPECT_EQ(record_lines("AF_SET_EXTERNAL_FUNCTION_SET"), std::vector<std::string>{"log0,1,1,1,"});
        EXPECT_EQ(record_lines("af_Init"), std::vector<std::string>{"log0,1,1,1,"});
        EXPECT_EQ(record_lines("AF_TRIGGER"), std::vector<std::string>{""});
        EXPECT_EQ(record_lines("af_Finalize"), std::vector<std::string>{"log0,1,1,1,"});
        // The serial numbers run from 1 in order.
        const auto heads = lines_containing(" in/out sn");
        ASSERT_FALSE(heads.empty());
        for (size_t i = 0; i < heads.size(); ++i) {
            EXPECT_NE(heads[i].find(" in/out sn" + std::to_string(i + 1) + " num"), std::string::npos) << heads[i];
        }
    }
}

// The labels: a host id of 80 is recorded as 56, a negative one as 0, the file names are made of
// the time id, the command and the label; AF_SET_MODE 3 logs its value as the first logged value;
// a value item with a null address or a size below 4 records no value; af_Init's items are
// labelled 3 and 4 in the host's own list.
TEST(AfDumpHost, LabelsAndLoggedValues) {
    Host h("1", nullptr);
    uint8_t create[24] = {};
    uint8_t second[8] = {};
    af_ProcessItem init_items[2] = {{77, 0, create, sizeof create, 0}, {77, 0, second, sizeof second, 0}};
    af_ProcessParam init_param = {2, 0, init_items};
    uint32_t out_size = 0;
    h.lib.init(0, &init_param, sizeof init_param, nullptr, &out_size);
    EXPECT_EQ(init_items[0].id, 3u);
    EXPECT_EQ(init_items[1].id, 4u);
    const auto init_line = record_lines("af_Init");
    ASSERT_EQ(init_line.size(), 1u);
    const std::string id_text = init_line[0].substr(init_line[0].find("afd_") + 4);
    const std::string time_id = id_text.substr(0, id_text.find('_'));
    EXPECT_EQ(init_line[0], "io3,0,24,afd_" + time_id + "_9901_io_3.bin,io4,0,8,afd_" + time_id + "_9901_io_4.bin,");

    cam3a_test::LoggerCapture::clear();
    uint8_t data[4] = {};
    h.run(0, AF_TRIGGER, {{80, 0, data, 4, 0}, {static_cast<uint32_t>(-5), 0, data, 2, 0}, {7000, 0, data, 4, 0}});
    EXPECT_EQ(record_lines("AF_TRIGGER"), std::vector<std::string>{"io56,0,4,afd_" + time_id + "_2_io_56.bin,io0,0,2,afd_" +
                                                                    time_id + "_2_io_0.bin,"});
    EXPECT_EQ(lines_containing((", 4, afd_" + time_id + "_2_io_56.bin, 56").c_str()).size(), 1u);

    uint32_t mode = 3;
    h.run(0, AF_SET_MODE, {{0, 0, &mode, sizeof mode, 0}});
    EXPECT_EQ(record_lines("AF_SET_MODE"), std::vector<std::string>{"log0,1,1,3,"});
    cam3a_test::LoggerCapture::clear();
    uint16_t short_mode = 3;
    h.run(0, AF_SET_MODE, {{0, 0, &short_mode, sizeof short_mode, 0}});
    h.run(0, AF_SET_MODE, {{0, 0, nullptr, 4, 0}});
    EXPECT_EQ(record_lines("AF_SET_MODE"), (std::vector<std::string>{"", ""}));

    // A first-generation frame: its input, output and the two buffers it names by address, which
    // are recorded, never read.
    cam3a_test::LoggerCapture::clear();
    std::vector<uint8_t> frame(3776, 0), out(1936, 0);
    const int32_t stats_size = 4096;
    const uint64_t stats_addr = 0x1000, md_addr = 0x2000;  // not mapped: a read would crash
    memcpy(frame.data() + 3436, &stats_size, 4);
    memcpy(frame.data() + 3440, &stats_addr, 8);
    memcpy(frame.data() + 3592, &md_addr, 8);
    h.run(0, AF_HANDLE, {{0, 0, frame.data(), 3776, 0}, {0, 0, out.data(), 1936, 0}});
    const std::string t = "afd_" + time_id + "_8_io_";
    EXPECT_EQ(record_lines("AF_HANDLE"), std::vector<std::string>{"io32,0,3776," + t + "32.bin,io33,0,1936," + t +
                                                                   "33.bin,io34,0,4096," + t + "34.bin,io35,0,32," + t +
                                                                   "35.bin,"});
    h.lib.finalize(0, nullptr, 0, nullptr, nullptr);
}

// A 200-item list to AF_TRIGGER: every item is logged, the record line stops at its end with
// whole entries; a null value item of AF_GET_PD_BLOCKS records nothing. No file appears in the
// working folder or the temporary folder.
TEST(AfDumpHost, LongListsAndNoFiles) {
    const std::set<std::string> cwd_before = folder_entries(".");
    const std::set<std::string> tmp_before = folder_entries("/tmp");
    Host h("1", "-1");
    h.lib.init_with(0, nullptr, 0);
    h.lib.init_v2(0);
    cam3a_test::LoggerCapture::clear();
    std::vector<uint8_t> data(64, 0);
    std::vector<af_ProcessItem> items;
    for (uint32_t i = 0; i < 200; ++i) items.push_back({i, 0, data.data(), 64, 0});
    h.run(0, AF_TRIGGER, items);
    const auto line = record_lines("AF_TRIGGER");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_LT(line[0].size(), 1024u);
    EXPECT_GT(line[0].size(), 900u);
    EXPECT_EQ(line[0].back(), ',');
    EXPECT_EQ(line[0].rfind(".bin,"), line[0].size() - 5);
    // Every item logged, whether or not its entry fitted: "..., <file name>, <label>".
    size_t logged = 0;
    for (const std::string& l : lines()) {
        for (size_t p = l.find(".bin, "); p != std::string::npos; p = l.find(".bin, ", p + 1)) ++logged;
    }
    EXPECT_EQ(logged, 200u);

    cam3a_test::LoggerCapture::clear();
    std::vector<uint8_t> in(72, 0), rec(124, 0), wins(864, 0), res(144, 0);
    uint32_t count = 1;
    int32_t out_count = 0;
    h.run(0, AF_GET_PD_BLOCKS, {{0, 0, in.data(), 72, 0}, {0, 0, nullptr, 4, 0}, {0, 0, &count, 2, 0},
                                {0, 0, rec.data(), 124, 0}, {0, 0, wins.data(), 864, 0}, {0, 0, &out_count, 4, 0}});
    const auto pd = record_lines("AF_GET_PD_BLOCKS");
    ASSERT_EQ(pd.size(), 1u);
    EXPECT_EQ(pd[0].find("log1,"), std::string::npos) << pd[0];
    EXPECT_NE(pd[0].find("io36,0,72,"), std::string::npos) << pd[0];
    EXPECT_NE(pd[0].find("log0,1,1,"), std::string::npos) << pd[0];  // item 5, the only value recorded
    EXPECT_NE(pd[0].find("io39,0,0,"), std::string::npos) << pd[0];  // item 6 absent: size 0
    EXPECT_EQ(pd[0].find("io40"), std::string::npos) << pd[0];
    h.lib.finalize(0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(folder_entries("."), cwd_before);
    for (const std::string& name : folder_entries("/tmp")) {
        if (!tmp_before.count(name)) {
            EXPECT_EQ(name.find("afd_"), std::string::npos) << name;
        }
    }
}

// AF_HANDLE_V2 with the AI segmentation record as item 5: labels 18 to 22 for the first five
// items, 54 for the record and 55 and 56 for the scene and portrait maps it names, each with its
// map size. The map addresses are recorded, never read (not mapped here: a read would crash), and
// only from an item holding the whole record; a null map records nothing. Item 0 is left out so
// that the frame itself does not run.
TEST(AfDumpHost, HandleV2RecordsTheAiMaps) {
    Host h("1", "-1");
    h.lib.init_with(0, nullptr, 0);
    h.lib.init_v2(0);
    const uintptr_t kScene = 0x1000, kPortrait = 0x2000;
    struct Case {
        int32_t items;        // items in the host's list
        bool record_present;  // item 5's address set
        int32_t record_size;  // item 5's size
        uintptr_t scene, portrait;
        const char* want;     // entries after labels 18..22: label,size pairs
    } cases[] = {
        {6, true, 64, kScene, kPortrait, "54,64 55,300 56,300"},
        {7, true, 80, kScene, kPortrait, "54,80 55,300 56,300"},
        {6, true, 64, 0, kPortrait, "54,64 56,300"},
        {6, true, 64, kScene, 0, "54,64 55,300"},
        {6, true, 64, 0, 0, "54,64"},
        {6, true, 63, kScene, kPortrait, "54,63"},  // one byte short of the record: neither map
        {6, false, 64, kScene, kPortrait, ""},
        {5, true, 64, kScene, kPortrait, ""},
    };
    uint8_t data[8] = {};
    std::vector<uint8_t> record(80, 0);
    for (const Case& c : cases) {
        af_AisegInfo info = {};
        info.valid = 1;
        info.map_size = 300;
        info.scene_map = reinterpret_cast<const uint8_t*>(c.scene);
        info.portrait_map = reinterpret_cast<const uint8_t*>(c.portrait);
        memcpy(record.data(), &info, sizeof info);
        std::vector<af_ProcessItem> items = {{0, 0, nullptr, 0, 0}};
        for (int32_t i = 1; i < c.items; ++i) items.push_back({0, 0, data, sizeof data, 0});
        if (c.items > 5) items[5] = {0, 0, c.record_present ? record.data() : nullptr, c.record_size, 0};
        cam3a_test::LoggerCapture::clear();
        h.run(0, AF_HANDLE_V2, items);
        const auto line = record_lines("AF_HANDLE_V2");
        ASSERT_EQ(line.size(), 1u) << c.want;
        const std::string id_text = line[0].substr(line[0].find("afd_") + 4);
        const std::string t = "afd_" + id_text.substr(0, id_text.find('_')) + "_42_io_";
        std::string want = "io18,0,0," + t + "18.bin,";
        for (int label = 19; label <= 22; ++label) want += "io" + std::to_string(label) + ",0,8," + t + std::to_string(label) + ".bin,";
        int label = 0, size = 0, used = 0;
        for (const char* p = c.want; sscanf(p, "%d,%d%n", &label, &size, &used) == 2; p += used) {
            want += "io" + std::to_string(label) + ",0," + std::to_string(size) + "," + t + std::to_string(label) + ".bin,";
        }
        EXPECT_EQ(line[0], want) << c.want;
    }
    h.lib.finalize(0, nullptr, 0, nullptr, nullptr);
}

// While the dump is active an initialisation takes the dump's value as its preset: dumpif 2
// sets the common block's full-frame size to 100 x 100.
TEST(AfDumpHost, InitTakesTheDumpValueAsPreset) {
    struct Case {
        const char* dumpif;
        int32_t want;
    } cases[] = {{"2", 100}, {"0", -1}};
    for (const Case& c : cases) {
        Host h(c.dumpif, "-1");
        h.lib.init_with(0, nullptr, 0);
        af_tuning::NvramBlock block;
        if (c.want < 0) {
            af_tuning::edit_block<af_common_View>(block.get()->common,
                                                  [](af_common_View& v) { v.full_frame_w = 4000; });
        }
        const int32_t before = af_tuning::read_block<af_common_View>(block.data().common).full_frame_w;
        h.lib.init_v2(0, &block);
        af_TuningQuery q = {AF_TUNING_COMMON, 0, nullptr, 0, 0};
        h.run(0, AF_GET_TUNING_PARAM, {{0, 0, &q, sizeof q, 0}});
        ASSERT_NE(q.data, nullptr);
        int32_t got;
        memcpy(&got, static_cast<const uint8_t*>(q.data) + 164, 4);
        EXPECT_EQ(got, c.want < 0 ? before : c.want) << c.dumpif;
        h.lib.finalize(0, nullptr, 0, nullptr, nullptr);
    }
}
