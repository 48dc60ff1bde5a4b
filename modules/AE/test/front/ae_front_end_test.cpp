// The auto-exposure entry points as a host sees them: slots, platform selection, host callbacks,
// the log mask and the API dump, through libmerrow loaded with dlopen.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "ae_host_capture.h"
#include "db_fixture.h"

using Lines = std::vector<std::string>;

namespace {

// `text` with every `from` replaced by `to`.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Sensor that carries the capturing logger in every case.
constexpr uint32_t kHostSensor = 0;
// A control id that no front end handles: it goes to the platform row.
constexpr uint32_t kPlatformCtrl = 99;

void clear_properties() {
    for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.enable", "vendor.debug.ae.log.level",
                             "vendor.debug.ae_alg.log.level", "vendor.debug.ae.if.dump.enable",
                             "vendor.debug.ae.logi.enable"}) {
        unsetenv(name);
    }
}

class AeFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        clear_properties();
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kHostSensor), 1);
    }
    Merrow lib;
};

}  // namespace

// Ten ids hold ten slots; the eleventh gets nothing until one of them is reset.
TEST_F(AeFrontEnd, EleventhIdGetsNoInstanceUntilASlotIsReleased) {
    for (uint32_t id = 1; id <= 9; ++id) {
        host_lines().clear();
        lib.ctrl(kPlatformCtrl, id, nullptr, 0, nullptr, 0);
        EXPECT_EQ(host_lines(), Lines{"[do_algo_ctrl][" + std::to_string(id) + "] Error, unsupport platform:0\n"});
    }
    host_lines().clear();
    EXPECT_EQ(lib.ctrl(kPlatformCtrl, 10, nullptr, 0, nullptr, 0), 0);
    lib.main(10, nullptr, 0, nullptr, 0);
    lib.reset(10);
    EXPECT_EQ(host_lines(), (Lines{"[ae_algo_ctrl][10] error, algo data invalid\n",
                                   "[ae_algo_main][10] error, algo data invalid\n",
                                   "[ae_algo_reset][10] error, algo data invalid\n"}));

    host_lines().clear();
    lib.reset(3);
    lib.ctrl(kPlatformCtrl, 10, nullptr, 0, nullptr, 0);
    EXPECT_EQ(host_lines(), (Lines{"[do_algo_reset][3] Error, unsupport platform:0\n",
                                   "[ae_dump_reset][3] dump handle is NULL\n",
                                   "[do_algo_ctrl][10] Error, unsupport platform:0\n"}));
}

// Resetting an id that holds no slot claims one for the call and gives it back.
TEST_F(AeFrontEnd, ResetOfUnseenIdLeavesNoSlotTaken) {
    lib.reset(77);
    EXPECT_EQ(host_lines(), (Lines{"[do_algo_reset][77] Error, unsupport platform:0\n",
                                   "[ae_dump_reset][77] dump handle is NULL\n"}));
    for (uint32_t id = 1; id <= 9; ++id) {
        host_lines().clear();
        lib.ctrl(kPlatformCtrl, id, nullptr, 0, nullptr, 0);
        EXPECT_EQ(host_lines().size(), 1u) << id;
        EXPECT_EQ(host_lines_with("[ae_algo_ctrl]").size(), 0u) << id;
    }
}

// 0xFFFFFFFF reads as a free slot's key: the lookup reports the slot and yields no instance.
TEST_F(AeFrontEnd, AllOnesIdYieldsNoInstance) {
    EXPECT_EQ(lib.main(0xFFFFFFFFu, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(host_lines(), (Lines{"[algo_data_select][-1] Error, data pointer invalid, idx:1\n",
                                   "[ae_algo_main][-1] error, algo data invalid\n"}));
    // Slot 1 is still free for a real id.
    host_lines().clear();
    lib.ctrl(kPlatformCtrl, 5, nullptr, 0, nullptr, 0);
    EXPECT_EQ(host_lines(), Lines{"[do_algo_ctrl][5] Error, unsupport platform:0\n"});
}

// The override property replaces the request only with a non-zero value, and an unsupported
// number is remembered as the platform id even though it installs no row.
TEST_F(AeFrontEnd, PlatformSelectionAndOverride) {
    struct Case {
        const char* property;  // null: unset
        uint32_t request;
        Lines want;  // with <H> for the caller's head and <S> for the sensor id
        int32_t platform;
        bool has_reset;  // the installed row has a reset entry, which runs instead of the unsupported line
    } cases[] = {
        {nullptr, 1, {"<H>[<S>] platform:1\n"}, 1, true},
        {nullptr, 0, {"<H>[<S>] platform:0\n"}, 0, true},
        {nullptr, 5, {"[do_platform_init][<S>] Error, unsupport platform:5\n", "<H>[<S>] platform:5\n"}, 5, false},
        {"2", 1, {"<H>manual_platform:2\n", "<H>[<S>] platform:2\n"}, 2, true},
        {"1", 0, {"<H>manual_platform:1\n", "<H>[<S>] platform:1\n"}, 1, true},
        {"7", 1, {"[do_platform_init][<S>] Error, unsupport platform:7\n", "<H>manual_platform:7\n", "<H>[<S>] platform:7\n"}, 7, true},
        {"0", 2, {"<H>[<S>] platform:2\n"}, 2, true},
        {"abc", 2, {"<H>[<S>] platform:2\n"}, 2, true},
    };
    struct Caller { const char* head; bool by_ext; } callers[] = {
        {"[do_algo_ctrl][Platform]", false},
        {"[do_algo_ext][Platform]", true},
    };
    uint32_t sensor = 1;
    for (const Caller& caller : callers) {
        for (const Case& c : cases) {
            if (c.property) setenv("vendor.debug.ae.platform", c.property, 1);
            else unsetenv("vendor.debug.ae.platform");
            host_lines().clear();
            uint32_t request = c.request;
            ae_algo_item item = {0, sizeof request, &request};
            const int result = caller.by_ext
                ? lib.ext(AE_EXT_CTRL_SET_PLATFORM, sensor, &item, sizeof item, nullptr, 0)
                : lib.ctrl(AE_ALGO_CTRL_SET_PLATFORM, sensor, &item, sizeof item, nullptr, 0);
            EXPECT_EQ(result, 1);
            Lines want;
            for (std::string line : c.want) {
                line = replace_all(line, "<H>", caller.head);
                want.push_back(replace_all(line, "<S>", std::to_string(sensor)));
            }
            EXPECT_EQ(host_lines_without_props(), want) << caller.head << " " << (c.property ? c.property : "-") << " "
                                                        << c.request;
            // The platform id is what a later call reports.
            host_lines().clear();
            lib.reset(sensor);
            const Lines want_reset = c.has_reset ? Lines{}
                                                : Lines{"[do_algo_reset][" + std::to_string(sensor) +
                                                        "] Error, unsupport platform:" + std::to_string(c.platform) + "\n"};
            EXPECT_EQ(host_lines_with("[do_algo_reset]"), want_reset);
            ++sensor;
            if (sensor > 9) sensor = 1;
        }
    }
}

TEST_F(AeFrontEnd, PlatformSelectionRefusesBadInput) {
    uint32_t platform = 1;
    ae_algo_item no_data = {0, 4, nullptr};
    ae_algo_item item = {0, 4, &platform};
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_PLATFORM, 1, &item, 8, nullptr, 0), 0);
    EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_PLATFORM, 1, nullptr, sizeof item, nullptr, 0), 0);
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_SET_PLATFORM, 1, &no_data, sizeof no_data, nullptr, 0), 0);
    const std::string want_size = "size:8/" + std::to_string(sizeof(ae_algo_item)) + "\n";
    EXPECT_EQ(host_lines(), (Lines{"[do_algo_ctrl][Platform][1] Error, in struct mismatch, " + want_size,
                                   "[do_algo_ctrl][Platform][1] Error, invalid input\n",
                                   "[do_algo_ext][Platform][1] Error, invalid input\n"}));
}

// Without a platform selection the first init runs the default platform, whatever the override
// property says.
TEST_F(AeFrontEnd, InitWithoutSelectionRunsDefaultPlatformIgnoringOverride) {
    setenv("vendor.debug.ae.platform", "1", 1);
    ae_algo_item_group none = {0, nullptr};
    lib.init(2, &none, sizeof none);
    const Lines lines = host_lines_without_props();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[do_algo_init][2] Warning, uninit platform, run as ISP 6s\n");
    // The default platform takes a fixed record, not an item group.
    EXPECT_EQ(lines, (Lines{"[do_algo_init][2] Warning, uninit platform, run as ISP 6s\n",
                            "[ae_algo_init][2] Error, in struct mismatch, size:16/488\n"}));
}

// Each refusal names what was wrong, returns 0 and installs nothing.
TEST_F(AeFrontEnd, HostCallbackControlsRefuseBadInput) {
    unsigned char data[AE_ALGO_SET_EXT_SIZE] = {};
    ae_algo_item short_item = {0, 255, data};
    ae_algo_item no_data = {0, AE_ALGO_SET_EXT_SIZE, nullptr};
    ae_algo_item_group group = {0, nullptr};
    const std::string item_size = std::to_string(sizeof(ae_algo_item));
    const std::string group_size = std::to_string(sizeof(ae_algo_item_group));
    char data_text[16];
    snprintf(data_text, sizeof data_text, "0x%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));

    struct Case {
        bool by_ext;
        const void* input;
        uint32_t size;
        std::string want;
    } cases[] = {
        {false, &short_item, 8, "[do_algo_ctrl][SetEXT][0] Error, in struct mismatch, size:8/" + item_size + "\n"},
        {false, nullptr, sizeof(ae_algo_item), "[do_algo_ctrl][SetEXT][0] error, input null data\n"},
        {false, &short_item, sizeof(ae_algo_item),
         std::string("[do_algo_ctrl][SetEXT][0] error, input para invalid, size:255/256, data:") + data_text + "\n"},
        {false, &no_data, sizeof(ae_algo_item),
         "[do_algo_ctrl][SetEXT][0] error, input para invalid, size:256/256, data:0x00000000\n"},
        {true, &group, 8 + sizeof(ae_algo_item_group),
         "[do_algo_ext][SetFunc][0] Error, in struct mismatch, size:" + std::to_string(8 + sizeof(ae_algo_item_group)) +
             "/" + group_size + "\n"},
        {true, nullptr, sizeof(ae_algo_item_group), "[do_algo_ext][SetFunc][0] Error, invalid input\n"},
    };
    for (const Case& c : cases) {
        host_lines().clear();
        const int result = c.by_ext ? lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, c.input, c.size, nullptr, 0)
                                    : lib.ctrl(AE_ALGO_CTRL_SET_EXT, kHostSensor, c.input, c.size, nullptr, 0);
        EXPECT_EQ(result, 0) << c.want;
        EXPECT_EQ(host_lines(), Lines{c.want});
    }
}

// SetFunc items: a too large table item and an unknown type are reported and skipped, the call
// still goes on; entries left null keep the installed logger.
TEST_F(AeFrontEnd, SetFuncSkipsBadItemsAndKeepsInstalledLogger) {
    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4", 1);
    unsigned char big[64] = {};
    ae_algo_item items[] = {{0, sizeof big, big}, {3, 4, big}};
    ae_algo_item_group group = {2, items};
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, &group, sizeof group, nullptr, 0), 1);
    EXPECT_EQ(host_lines_without_props(),
              (Lines{"[do_algo_ext][SetFunc][0] Error, item mismatch, type:AE_EXT_FUNC_COMMON, size:64/" +
                         std::to_string(sizeof(ext_func_common)) + "\n",
                     "[do_algo_ext][SetFunc] warning, unknown input ext item, idx:1, type:3\n",
                     "[do_algo_ext][SetFunc][0] log:0x00000000, get_prop:0, set_prop:0, logi:0\n"}));
}

// A SetFunc of no items installs nothing new, yet re-reads the properties and sets the mask: the
// info line of the call appears only while the properties ask for information lines.
TEST_F(AeFrontEnd, SetFuncWithoutItemsRereadsPropertiesAndMask) {
    ae_algo_item_group none = {0, nullptr};
    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4", 1);
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, &none, sizeof none, nullptr, 0), 1);
    EXPECT_EQ(host_lines(), (Lines{"[update_property_info] vendor.debug.ae.log.enable:1/0/0\n",
                                   "[update_property_info] vendor.debug.ae.log.level:4/0/0\n",
                                   "[do_algo_ext][SetFunc][0] log:0x00000000, get_prop:0, set_prop:0, logi:0\n"}));

    // Cleared properties fall back to their defaults; the change is still reported under mask 4.
    unsetenv("vendor.debug.ae.log.enable");
    unsetenv("vendor.debug.ae.log.level");
    host_lines().clear();
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, &none, sizeof none, nullptr, 0), 1);
    EXPECT_EQ(host_lines(), (Lines{"[update_property_info] vendor.debug.ae.log.enable:0/1/0\n",
                                   "[update_property_info] vendor.debug.ae.log.level:0/4/0\n"}));
}

// Main recomputes the mask: with nothing set only the parameter lines remain, so the info line
// of a platform selection disappears; the properties bring it back.
TEST_F(AeFrontEnd, MainSetsMaskFromProperties) {
    ae_algo_item_group none = {0, nullptr};
    lib.init(kHostSensor, &none, sizeof none);
    lib.main(kHostSensor, &none, sizeof none, &none, sizeof none);
    host_lines().clear();
    lib.select_platform(kHostSensor, 1);
    EXPECT_EQ(host_lines(), Lines{});

    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4abc", 1);
    lib.main(kHostSensor, &none, sizeof none, &none, sizeof none);
    host_lines().clear();
    lib.select_platform(kHostSensor, 1);
    EXPECT_EQ(host_lines_without_props(), Lines{"[do_algo_ctrl][Platform][0] platform:1\n"});
}

TEST_F(AeFrontEnd, ExtOnPlatformWithoutExtEntryIsRefused) {
    ae_algo_item_group none = {0, nullptr};
    lib.init(kHostSensor, &none, sizeof none);  // the default platform: it has no ext entry
    host_lines().clear();
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_GET_PARA_INFO, kHostSensor, &none, sizeof none, &none, sizeof none), 0);
    EXPECT_EQ(host_lines(), Lines{"[do_algo_ext] Error, unsupport platform:0\n"});
}

namespace {

// The time id that a dump took at opening, from its init line; -1 when missing.
int dump_time_id() {
    static const std::string kHead = "[ae_if_dump_init] init dump 1. id ";
    for (const std::string& line : host_lines()) {
        if (line.rfind(kHead, 0) != 0 || line.back() != '\n') continue;
        const std::string digits = line.substr(kHead.size(), line.size() - kHead.size() - 1);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) return std::stoi(digits);
    }
    return -1;
}

// The line with every address that %p printed ("0x..." or "(nil)") replaced by "<p>".
std::string mask_pointers(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        if (line.compare(i, 5, "(nil)") == 0) {
            out += "<p>";
            i += 5;
        } else if (line.compare(i, 2, "0x") == 0 && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                   !std::isupper(static_cast<unsigned char>(line[i + 2]))) {
            i += 2;
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])) &&
                   !std::isupper(static_cast<unsigned char>(line[i])))
                ++i;
            out += "<p>";
        } else {
            out += line[i++];
        }
    }
    return out;
}

// Dump lines only, with the addresses that %p printed (different on every run) replaced.
Lines dump_lines() {
    Lines out;
    for (const std::string& line : host_lines()) {
        if (line.rfind("[ae_if_dump", 0) == 0 || line.rfind("[ae_dump", 0) == 0) {
            out.push_back(mask_pointers(line));
        }
    }
    return out;
}

// The temporary folder of the library while the API dump may open: a short path of its own, since
// the dump keeps its folder and record path within 128 characters whatever the build folder.
struct DumpTmp {
    cam3a_test::ScratchDir dir{cam3a_test::ScratchDir::Root::kShort};
    DumpTmp() { setenv("TMPDIR", dir.path().c_str(), 1); }
};

}  // namespace

// A short session recorded by the API dump: the platform record opens it, the callback call
// that opened it follows, then only the recorded ids with items, until reset; the record file is
// created in the library's own folder and stays empty.
TEST_F(AeFrontEnd, ApiDumpRecordsShortSession) {
    const DumpTmp scratch;
    const std::string tmp = scratch.dir.path();
    setenv("vendor.debug.ae.if.dump.enable", "1", 1);
    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4", 1);

    lib.select_platform(kHostSensor, 1);
    ext_func_common functions = {cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
    ae_algo_item func_item = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group func_group = {1, &func_item};
    host_lines().clear();
    lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, &func_group, sizeof func_group, nullptr, 0);
    const int id = dump_time_id();
    ASSERT_GE(id, 0);

    // Clearing the property does not stop an open dump.
    unsetenv("vendor.debug.ae.if.dump.enable");
    // Main: a statistics block of 100 bytes (dumped behind its record) and a raw item in, the
    // exposure item out; then a main with output items only.
    unsigned char stats[100] = {};
    struct { uint32_t n; void* data; } block = {sizeof stats, stats};
    uint32_t cam[2] = {0, 0};
    unsigned char result[1336] = {};
    ae_algo_item in_items[] = {{1, sizeof block, &block}, {0, sizeof cam, cam}};
    ae_algo_item out_items[] = {{2, sizeof result, result}};
    ae_algo_item_group in = {2, in_items};
    ae_algo_item_group out = {1, out_items};
    ae_algo_item_group none = {0, nullptr};
    lib.main(kHostSensor, &in, sizeof in, &out, sizeof out);
    lib.main(kHostSensor, &none, sizeof none, &out, sizeof out);
    // Not recorded: the callback control, an unrecorded control id, both platform selections.
    unsigned char ext_data[AE_ALGO_SET_EXT_SIZE] = {};
    memcpy(ext_data, &functions, sizeof functions);
    ae_algo_item ext_item = {0, AE_ALGO_SET_EXT_SIZE, ext_data};
    lib.ctrl(AE_ALGO_CTRL_SET_EXT, kHostSensor, &ext_item, sizeof ext_item, nullptr, 0);
    lib.ctrl(5, kHostSensor, &in, sizeof in, nullptr, 0);
    lib.select_platform(kHostSensor, 1);
    uint32_t platform = 1;
    ae_algo_item platform_item = {0, sizeof platform, &platform};
    lib.ext(AE_EXT_CTRL_SET_PLATFORM, kHostSensor, &platform_item, sizeof platform_item, nullptr, 0);
    // A per-frame control with the face-analysis record: a fixed serialised size.
    unsigned char fa[2096] = {};
    ae_algo_item fa_item = {13, sizeof fa, fa};
    ae_algo_item_group vsync = {1, &fa_item};
    lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kHostSensor, &vsync, sizeof vsync, nullptr, 0);
    lib.reset(kHostSensor);

    const std::string t = std::to_string(id);
    const std::string f = std::to_string(sizeof functions);
    const std::string b = std::to_string(sizeof block + sizeof stats);
    const std::string fa_size = sizeof(void*) == 8 ? "34864" : "34860";
    EXPECT_EQ(dump_lines(), (Lines{
        "[ae_if_dump_init] init dump 1. id " + t + "\n",
        "[ae_if_dump_all] in/out sn:1\n",
        "[ae_if_dump_data] skip, not device. 1, <p>, 4, aed_" + t + "_4_0_in_1.bin\n",
        "[ae_if_dump_log] skip, not device. 1,0,ae_algo_ext,4,AE_EXT_CTRL_SET_PLATFORM,0,in,1,aed_" + t +
            "_4_0_in_1.bin,sn0,0,0,4,\n",
        "[ae_if_dump_all] in/out sn:2\n",
        "[ae_if_dump_data] skip, not device. 2, <p>, " + f + ", aed_" + t + "_4_4_in_2.bin\n",
        "[ae_if_dump_log] skip, not device. 2,0,ae_algo_ext,4,AE_EXT_CTRL_SET_FUNC,4,in,1,aed_" + t +
            "_4_4_in_2.bin,sn0,0,0," + f + ",\n",
        "[ae_if_dump_all] in/out sn:3\n",
        "[ae_if_dump_data] skip, not device. 3, <p>, " + b + ", aed_" + t + "_2_0_in_3.bin\n",
        "[ae_if_dump_data] skip, not device. 3, <p>, 8, aed_" + t + "_2_0_in_3.bin\n",
        "[ae_if_dump_data] skip, not device. 3, <p>, 1336, aed_" + t + "_2_0_out_3.bin\n",
        "[ae_if_dump_log] skip, not device. 3,0,ae_algo_main,2,,0,in,2,aed_" + t + "_2_0_in_3.bin,sn0,1,0," + b +
            ",sn1,0," + b + ",8,out,1,aed_" + t + "_2_0_out_3.bin,sn0,2,0,1336,\n",
        "[ae_if_dump_all] in/out sn:4\n",
        "[ae_if_dump_data] skip, not device. 4, <p>, 1336, aed_" + t + "_2_0_out_4.bin\n",
        "[ae_if_dump_log] skip, not device. 4,0,ae_algo_main,2,,0,out,1,aed_" + t + "_2_0_out_4.bin,sn0,2,0,1336,\n",
        "[ae_if_dump_all] in/out sn:5\n",
        "[ae_if_dump_data] skip, not device. 5, <p>, " + fa_size + ", aed_" + t + "_3_0_in_5.bin\n",
        "[ae_if_dump_log] skip, not device. 5,0,ae_algo_ctrl,3,AE_ALGO_CTRL_SET_VSYNC_INFO,0,in,1,aed_" + t +
            "_3_0_in_5.bin,sn0,13,0," + fa_size + ",\n",
        "[ae_if_dump_uninit] uninit dump. id " + t + "\n",
    }));

    const std::string record = tmp + "/merrow_ae_dump/ae_process_" + t + ".csv";
    struct stat st;
    ASSERT_EQ(stat(record.c_str(), &st), 0) << record;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 0);
}

// Without the property the dump never opens and no call is recorded.
TEST_F(AeFrontEnd, ApiDumpStaysClosedWithoutProperty) {
    const DumpTmp scratch;
    setenv("vendor.debug.ae.log.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4", 1);
    ae_algo_item_group none = {0, nullptr};
    unsigned char result[16] = {};
    ae_algo_item out_item = {2, sizeof result, result};
    ae_algo_item_group out = {1, &out_item};
    lib.ext(AE_EXT_CTRL_SET_FUNC, kHostSensor, &none, sizeof none, nullptr, 0);
    lib.main(kHostSensor, &none, sizeof none, &out, sizeof out);
    lib.reset(kHostSensor);
    EXPECT_EQ(dump_lines(), Lines{"[ae_dump_reset][0] dump handle is NULL\n"});
}
