// libcorvin through its exports, as a camera host drives it.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_host.h"
#include "af_init_items.h"

using af_host::lines;
using af_host::lines_containing;
using af_host::props;

namespace {
const char kRefused[] = "Working buffer not created. skip all af_Process. dev ";
}

// The callbacks go in before any device exists, and the library says so through the new logger.
TEST(AfHost, InstallsCallbacksBeforeAnyDevice) {
    af_host::Corvin lib;
    lib.load();
    EXPECT_EQ(lines(), (std::vector<std::string>{"[corvin] enable AF_SET_EXTERNAL_FUNCTION_SET\n"}));
}

// Every device id 0..19 lives twice: af_Init makes its buffers (commands are accepted), af_Finalize
// deletes them (commands are refused). The sanitizer build checks that nothing leaks.
TEST(AfHost, DevicesLiveTwice) {
    props()["vendor.debug.af.log.enable"] = "1";
    af_host::Corvin lib;
    lib.load();
    for (int round = 0; round < 2; ++round) {
        for (uint32_t d = 0; d < 20; ++d) {
            cam3a_test::LoggerCapture::clear();
            af_CreateInfo info = {nullptr, nullptr, 0, 0};
            lib.init_with(d, &info, sizeof info);
            const std::string ok = "[AF_Create][Main] OK! id " + std::to_string(d) + " state 1 data ";
            EXPECT_EQ(lines_containing(ok.c_str()).size(), 1u) << d;
            lib.process(d, AF_TRIGGER, nullptr, 0);
            EXPECT_TRUE(lines_containing(kRefused).empty()) << d;
            lib.finalize(d, nullptr, 0, nullptr, nullptr);
            EXPECT_EQ(lines_containing(("[AF_Delete][Main] dev " + std::to_string(d) + ". OK!\n").c_str()).size(), 1u);
            lib.process(d, AF_TRIGGER, nullptr, 0);
            EXPECT_EQ(lines_containing(kRefused), (std::vector<std::string>{kRefused + std::to_string(d) + "\n"})) << d;
        }
    }
}

// An id of 20 or more gets nothing: af_Init stops after the Log and IF lines, every command is
// refused, and af_Finalize's deletes each say the id is too large.
TEST(AfHost, IdsOfTwentyAndMoreGetNothing) {
    props()["vendor.debug.af.log.enable"] = "1";
    af_host::Corvin lib;
    lib.load();
    for (const uint32_t d : {20u, 21u, 1000u}) {
        const std::string id = std::to_string(d);
        cam3a_test::LoggerCapture::clear();
        lib.init_with(d, nullptr, 0);
        EXPECT_EQ(lines(), (std::vector<std::string>{"[AF_Create] create af module working buffer.\n",
                                                     "[AF_Create][Log] dev " + id + ".fail! device id > 20\n",
                                                     "[AF_Create][IF] fail! device id > 20\n"}));
        cam3a_test::LoggerCapture::clear();
        lib.process(d, AF_TRIGGER, nullptr, 0);
        lib.process(d, AF_HANDLE_V2, nullptr, 0);
        EXPECT_EQ(lines(), (std::vector<std::string>{kRefused + id + "\n", kRefused + id + "\n"}));
        cam3a_test::LoggerCapture::clear();
        lib.finalize(d, nullptr, 0, nullptr, nullptr);
        const std::string b = "[AF_Delete][";
        EXPECT_EQ(lines(),
                  (std::vector<std::string>{
                      "[AF_Delete] delete af module working buffer.\n", "[AF_Delete][Stats] fail! device id > 20\n",
                      b + "Hybrid] dev " + id + ".", "fail! device id > 20\n", b + "FDAF] dev " + id + ".",
                      "fail! device id > 20\n", b + "Table] dev " + id + ".", "fail! device id > 20\n",
                      b + "MF] dev " + id + ".", "fail! device id > 20\n", b + "LTC] dev " + id + ".",
                      "fail! device id > 20\n", b + "PointLight] dev " + id + ".", "fail! device id > 20\n",
                      b + "Scene] dev " + id + ".", "fail! device id > 20\n", b + "SyncAF] dev " + id + ".",
                      "fail! device id > 20\n", "[AF_Delete][Main] fail! device id > 20\n",
                      b + "ZoomTrack] dev " + id + ".", "fail! device id > 20\n", b + "ZoomEffect] dev " + id + ".",
                      "fail! device id > 20\n", "[AF_Delete][IF] fail! device id > 20\n", b + "AISEG] dev " + id + ".",
                      "fail! device id > 20\n", "[AF_Delete] data_in (nil) size 0 data_out (nil) size 0\n",
                      "[AF_Delete][Log] dev " + id + ".fail! device id > 20\n"}));
    }
}

// The disable property replaces the host's disable word: its modules are skipped, and the word is
// written back into the host's item when the item holds it (24 bytes), not into a 16-byte one.
// Without the property the host's own word decides.
TEST(AfHost, DisablePropertySkipsModulesAndIsWrittenBack) {
    struct Case {
        const char* property;
        uint32_t host_word;
        int32_t item_size;
        uint32_t want_word;
        std::vector<std::string> skipped;
        const char* off;
    } cases[] = {
        {"27", 0x55, 24, 27, {"AF_MODULE_HYBRID", "AF_MODULE_FD", "AF_MODULE_PL", "AF_MODULE_ZOOM"}, "manual off 0x1B\n"},
        {"27", 0x55, 16, 0x55, {"AF_MODULE_HYBRID", "AF_MODULE_FD", "AF_MODULE_PL", "AF_MODULE_ZOOM"}, "manual off 0x1B\n"},
        {"8", 0x55, 20, 8, {"AF_MODULE_PL"}, "manual off 0x8\n"},
        {nullptr, AF_MODULE_FD, 24, AF_MODULE_FD, {"AF_MODULE_FD"}, "manual off 0x2\n"},
        {"0", AF_MODULE_FD, 24, AF_MODULE_FD, {"AF_MODULE_FD"}, "manual off 0x2\n"},
        {"27", 0x55, 12, 0x55, {"AF_MODULE_HYBRID", "AF_MODULE_FD", "AF_MODULE_PL", "AF_MODULE_ZOOM"}, "manual off 0x1B\n"},
    };
    props()["vendor.debug.af.log.enable"] = "1";
    af_host::Corvin lib;
    lib.load();
    for (const auto& c : cases) {
        if (c.property) props()["vendor.debug.af.disable_module"] = c.property;
        else props().erase("vendor.debug.af.disable_module");
        // The host's buffer is 24 bytes whatever size its item declares.
        af_CreateInfo info = {nullptr, nullptr, c.host_word, 0};
        cam3a_test::LoggerCapture::clear();
        lib.init_with(4, &info, c.item_size);
        EXPECT_EQ(info.disable_modules, c.want_word) << c.item_size;
        std::vector<std::string> skipped;
        for (const std::string& line : lines_containing("[AF_Create] manual disable [")) {
            skipped.push_back(line.substr(28, line.find(']', 28) - 28));
        }
        EXPECT_EQ(skipped, c.skipped) << c.item_size;
        const bool hybrid_skipped = c.skipped.front() == "AF_MODULE_HYBRID";
        EXPECT_EQ(lines_containing("[AF_Create][Hybrid]").empty(), hybrid_skipped) << c.item_size;
        EXPECT_EQ(lines_containing(c.off).size(), 1u) << c.item_size;
        lib.finalize(4, nullptr, 0, nullptr, nullptr);
    }
}
