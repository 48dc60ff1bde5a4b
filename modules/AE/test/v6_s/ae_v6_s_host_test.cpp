// The default platform through libmerrow's exports, as a host that never selects a platform uses
// it: loaded with dlopen, with the capturing logger.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_host_capture.h"
#include "db_fixture.h"
#include "ae_param_Records.h"
#include "ae_v6_s_records.h"

namespace ae_v6_s_host_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 6;

struct Host {
    Merrow lib;
    std::unique_ptr<config::ae_group_Param> nvram = std::make_unique<config::ae_group_Param>();
    ae_ev_setting_v6_s table[2] = {};

    void start() {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.level", "vendor.autotesttool.enable",
                                 "ZOV_INSTALL_SLASH"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "0", 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
    }

    ae_init_record_v6_s record() {
        ae_init_record_v6_s r;
        memset(&r, 0, sizeof r);
        r.init_mode = AE_V6_S_INIT_FULL;
        r.idx = 10;
        r.idx_f = 1000;
        r.idx_f_max = 2000;
        r.idx_max = 20;
        r.preview_table = reinterpret_cast<uintptr_t>(table);
        r.finer_table = reinterpret_cast<uintptr_t>(table);
        r.nvram = reinterpret_cast<uintptr_t>(nvram.get());
        return r;
    }

    int init(const ae_init_record_v6_s& r, uint32_t size = sizeof(ae_init_record_v6_s)) {
        return lib.init(kSensor, reinterpret_cast<const ae_algo_item_group*>(&r), size);
    }
};

}  // namespace

// A sensor that never selected a platform runs the default one: its init takes the fixed record;
// a refused record is reported and the instance can still be started; main and controls refuse
// records of another size; it has no extended queries; a reset ends the instance (with its database handle: no leak under the sanitizer).
TEST(V6sHost, DefaultPlatformStartsFromTheInitRecord) {
    Host host;
    ASSERT_NO_FATAL_FAILURE(host.start());

    ae_init_record_v6_s bad = host.record();
    EXPECT_EQ(host.init(bad, 487), 0);
    EXPECT_EQ(host_lines_without_props(), (Lines{"[do_algo_init][6] Warning, uninit platform, run as ISP 6s\n",
                                                 "[ae_algo_init][6] Error, in struct mismatch, size:487/488\n"}));
    host_lines().clear();
    bad.nvram = 0;
    EXPECT_EQ(host.init(bad), 0);
    ASSERT_EQ(host_lines_without_props().size(), 1u);
    EXPECT_EQ(host_lines_without_props()[0].rfind("[ae_algo_init][6] Error, invalid address, nvram:0x00000000", 0), 0u);

    host_lines().clear();
    ASSERT_EQ(host.init(host.record()), 1);
    const Lines lines = host_lines_without_props();
    EXPECT_EQ(lines, (Lines{"[ae_algo_init][6] AE full init, version:22142001, base:$Rev: 6101 $\n",
                            "[cal_init_ev_comp_v6_s] skip 0 ev comp, ev=0\n",
                            "[cal_hdr_flicker_base_v6_s] u4ExpUnit:10000, i4FlkrExpoBase:10000/8330\n"}));

    // A second init keeps the instance's handle and runs as a partial one.
    host_lines().clear();
    ae_init_record_v6_s partial = host.record();
    partial.init_mode = 0;
    partial.ev_code = 5;
    ASSERT_EQ(host.init(partial), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_init]"),
              (Lines{"[ae_algo_init][6] AE partial init, version:22142001, base:$Rev: 6101 $\n"}));
    EXPECT_EQ(host_lines_with("[cal_init_ev_comp_v6_s]").size(), 1u);

    host_lines().clear();
    EXPECT_EQ(host.lib.main(kSensor, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(host.lib.ctrl(2, kSensor, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(host.lib.ext(3, kSensor, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(host_lines_without_props(), (Lines{"[ae_algo_main][6] error, in struct mismatch, size:0/48\n",
                                                 "[ae_algo_ctrl][LastResult][6] error, in struct mismatch, size:0/12\n",
                                                 "[do_algo_ext] Error, unsupport platform:0\n"}));
    host_lines().clear();
    host.lib.reset(kSensor);
    EXPECT_TRUE(host_lines_with("[do_algo_reset]").empty());
}

// With the API dump open, the default platform's records are not read as item groups: a record
// whose first words look like an item count and list is neither followed nor recorded, on this
// platform or another (the exports fuzzer's reproducer: fuzz/regressions/ae_exports/dump_record_as_group.bin).
TEST(V6sHost, ApiDumpLeavesFixedRecordsAlone) {
    Host host;
    ASSERT_NO_FATAL_FAILURE(host.start());
    cam3a_test::ScratchDir tmp(cam3a_test::ScratchDir::Root::kShort);  // the dump's paths are bounded
    setenv("TMPDIR", tmp.path().c_str(), 1);
    setenv("vendor.debug.ae.if.dump.enable", "1", 1);
    setenv("vendor.debug.ae.log.level", "4", 1);  // the dump's lines are information lines
    ext_func_common functions = {cam3a_test::LoggerCapture::log, nullptr, nullptr, nullptr};
    ae_algo_item func_item = {AE_EXT_FUNC_COMMON, sizeof functions, &functions};
    ae_algo_item_group func_group = {1, &func_item};
    ASSERT_EQ(host.lib.ext(AE_EXT_CTRL_SET_FUNC, kSensor, &func_group, sizeof func_group, nullptr, 0), 1);
    ASSERT_FALSE(host_lines_with("[ae_if_dump_init]").empty());
    ASSERT_FALSE(host_lines_with("[ae_if_dump_all]").empty());  // the dump records item groups

    ae_init_record_v6_s rec = host.record();
    // As an item group: count 1 (full init), items at bytes 8..15.
    rec.unused0[1] = 0xDEAD0000u;
    rec.init_setting.exp = 0x00007FFFu;
    host_lines().clear();
    ASSERT_EQ(host.init(rec), 1);
    EXPECT_TRUE(host_lines_with("[ae_if_dump_all]").empty());
    uint32_t record[12] = {1, 0, 0xDEAD0000u, 0x00007FFFu};  // the same shape
    host.lib.main(kSensor, reinterpret_cast<const ae_algo_item_group*>(record), sizeof record, nullptr, 0);
    // (A control that takes no address: LastResult would follow the record's first words as one.)
    host.lib.ctrl(AE_V6_S_CTRL_AF_NOTIFY, kSensor, record, sizeof record, nullptr, 0);
    EXPECT_TRUE(host_lines_with("[ae_if_dump_all]").empty());

    // A platform that takes item groups refuses the same records by their size, and so does the dump.
    uint32_t platform = 1;
    ae_algo_item platform_item = {0, sizeof platform, &platform};
    ASSERT_EQ(host.lib.ext(AE_EXT_CTRL_SET_PLATFORM, kSensor, &platform_item, sizeof platform_item, nullptr, 0), 1);
    host_lines().clear();
    EXPECT_EQ(host.init(rec), 0);
    host.lib.main(kSensor, reinterpret_cast<const ae_algo_item_group*>(record), sizeof record, nullptr, 0);
    host.lib.ctrl(2, kSensor, record, sizeof record, nullptr, 0);
    EXPECT_TRUE(host_lines_with("[ae_if_dump_all]").empty());
    host.lib.reset(kSensor);
    unsetenv("vendor.debug.ae.if.dump.enable");
}

}  // namespace ae_v6_s_host_test
