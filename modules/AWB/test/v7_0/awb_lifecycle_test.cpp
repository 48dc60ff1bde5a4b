// The v7 core's lifecycle through the entry points built into the program, which then sees the
// core context: what create resets and releases, what destroy frees, init's initial gains, the
// statistic and opt buffers of init-done, and the debug properties and host callbacks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_db_fixture.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_stat_bufmgr.h"
#include "log_capture.h"
#include "tindle.h"

using awb_test::HostLog;
using awb_test::HostLogi;
using awb_test::LevelLine;
using cam3a_test::LoggerCapture;
using cam3a_test::StdoutCapture;
using Lines = std::vector<std::string>;

namespace {

const char* const kProperties[] = {
    "vendor.debug.awb.enable", "vendor.debug.awb.log.type", "vendor.autotesttool.enable",
    "vendor.debug.awb.vgamma.en", "vendor.debug.awb.vgamma.ct", "vendor.debug.awb.vgamma.tp",
    "vendor.debug.awb.option", "vendor.debug.awb.dumpif", "vendor.debug.awb.systracetag",
};

class AwbLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProperties) unsetenv(name);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        awb_tuning::NvramBlock().into(init_in.get());
    }

    // Creates the sensor with the recording loggers installed: host log, error log, host logi.
    void start(int32_t sensor) {
        ASSERT_EQ(awb_algo_create(sensor), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, HostLogi::log};
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        HostLog::lines().clear();
        HostLogi::lines().clear();
        LoggerCapture::clear();
    }

    // AWB_ALGO_CTRL_INIT with the mode, log level and statistic platform given.
    int32_t ctrl_init(int32_t sensor, int32_t mode, int32_t log_level, int32_t platform = 0) {
        struct {
            int32_t mode, log_level, words[3], platform;
            const char* map;
            const char* param;
        } record = {mode, log_level, {0, 0, 0}, platform, nullptr, nullptr};
        return awb_algo_ctrl(sensor, AWB_ALGO_CTRL_INIT, &record, sizeof record, nullptr, 0);
    }

    // AWB_ALGO_CTRL_INIT_DONE with the fixture's output record.
    int32_t init_done(int32_t sensor) {
        return awb_algo_ctrl(sensor, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, &init_out, sizeof init_out);
    }

    cam3a_test::ScratchDir scratch;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
};

bool all_unallocated(const awb_core_data* core) {
    for (const awb_stat_buf& buf : core->stat_bufs.buf) {
        if (buf.state != AWB_STAT_BUF_UNALLOCATED || buf.data != nullptr || buf.capacity != 0) return false;
    }
    return true;
}

// Gives the core every buffer the working-buffer commands and the HDR path would allocate.
void allocate_working_buffers(awb_core_data* core) {
    ASSERT_EQ(bufmgr_alloc_bufs(core->sensor), 0);
    core->stat.opt_buf = calloc(1, 0x20000);
    core->stat.opt_size = 0x20000;
    core->stat.se_stat = calloc(1, 64);
    core->stat.se_stat_bak = core->stat.se_stat;
    core->stat.se_cb_stat = calloc(1, 64);
}

// ---- create and destroy ----

// A second create resets the core to its defaults and keeps the host's callbacks; the database
// handle it held is closed and the camera-debug client no longer has it. Under the sanitizer
// build LeakSanitizer checks that nothing the first life owned is lost.
TEST_F(AwbLifecycle, CreateOnAnExistingCoreReleasesWhatItOwnsAndResets) {
    awb_db_test::InstallRoot root;
    ASSERT_TRUE(root.create());
    ASSERT_NO_FATAL_FAILURE(start(0));
    ASSERT_EQ(ctrl_init(0, 5, 0), AWB_OK);
    awb_core_data* core = awb_get_core_data(0);
    ASSERT_NE(core->db.handle, nullptr);
    EXPECT_EQ(core->sub.debug_control.db_handle, core->db.handle);
    ASSERT_NO_FATAL_FAILURE(allocate_working_buffers(core));
    EXPECT_EQ(core->awb_mode, 5);

    ASSERT_EQ(awb_algo_create(0), AWB_OK);
    EXPECT_EQ(awb_get_core_data(0), core);
    EXPECT_EQ(awb_get_slot(0)->state, AWB_SLOT_CREATED);
    EXPECT_EQ(core->db.handle, nullptr);
    EXPECT_EQ(core->db.cur_key, nullptr);
    EXPECT_EQ(core->sub.debug_control.db_handle, nullptr);
    EXPECT_TRUE(all_unallocated(core));
    EXPECT_EQ(core->stat.opt_buf, nullptr);
    EXPECT_EQ(core->stat.se_stat, nullptr);
    EXPECT_EQ(core->stat.se_cb_stat, nullptr);
    EXPECT_NE(core->api_dump, nullptr);
    // Defaults again.
    EXPECT_EQ(core->awb_mode, 1);
    EXPECT_EQ(core->cct[3], 5000);
    EXPECT_EQ(core->scene_lv[0], 80);
    EXPECT_EQ(core->stat.platform, 5);
    EXPECT_EQ(core->sensor_setup.pb.pb_width, 32);
    EXPECT_EQ(core->sensor_setup.pb.filter_height, 5);
    EXPECT_EQ(core->post_gain[2].b, 512);
    EXPECT_EQ(core->weight_tables[23][159], 128);
    EXPECT_EQ(core->stat_bufs.latest, AWB_STAT_BUF_NONE);
    // The callbacks stay: the next init logs to the host's loggers.
    ASSERT_EQ(ctrl_init(0, 1, 1), AWB_OK);
    EXPECT_EQ(HostLog::with("[0] AWB Mode = 1 \n"), Lines{"[0] AWB Mode = 1 \n"});
    EXPECT_EQ(awb_algo_destroy(0), AWB_OK);
}

// Destroy frees every buffer that is still allocated (the host need not send FREE_WORKING_BUF
// first) and the database handle; LeakSanitizer reports nothing in the sanitizer build.
TEST_F(AwbLifecycle, DestroyFreesWhatIsStillAllocated) {
    awb_db_test::InstallRoot root;
    ASSERT_TRUE(root.create());
    ASSERT_NO_FATAL_FAILURE(start(4));
    ASSERT_EQ(awb_algo_init(4, init_in.get(), &init_out), AWB_OK);
    awb_core_data* core = awb_get_core_data(4);
    ASSERT_NE(core->db.handle, nullptr);
    ASSERT_NO_FATAL_FAILURE(allocate_working_buffers(core));
    EXPECT_EQ(awb_algo_destroy(4), AWB_OK);
    EXPECT_EQ(awb_get_core_data(4), nullptr);
    EXPECT_EQ(awb_get_slot(4)->sensor, -1);
    EXPECT_EQ(awb_get_slot(4)->state, AWB_SLOT_EMPTY);
    EXPECT_EQ(awb_algo_destroy(4), AWB_E_BAD_SENSOR);
}

// ---- init and init-done ----

// Statistic platforms 6 and above read the host's buffers: init-done frees the internal ones.
TEST_F(AwbLifecycle, InitWithAHostBufferPlatformFreesTheStatisticBuffers) {
    struct Case {
        int32_t platform;
        bool freed;
    } cases[] = {{7, true}, {6, true}, {5, false}, {0, false}};
    int32_t sensor = 0;
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(start(sensor));
        ASSERT_EQ(bufmgr_alloc_bufs(sensor), 0);
        init_in->stat_platform = c.platform;
        ASSERT_EQ(awb_algo_init(sensor, init_in.get(), &init_out), AWB_OK);
        const awb_core_data* core = awb_get_core_data(sensor);
        EXPECT_EQ(awb_get_slot(sensor)->state, AWB_SLOT_INITIALISED) << c.platform;
        EXPECT_EQ(core->stat.platform, c.platform != 0 ? c.platform : 5) << c.platform;
        EXPECT_EQ(all_unallocated(core), c.freed) << c.platform;
        if (!c.freed) {
            EXPECT_EQ(core->stat_bufs.buf[2].capacity, AWB_STAT_BUF_SIZE) << c.platform;
        }
        ++sensor;
    }
}

// The opt buffer holds 8 bytes per statistic window, for windows of at least 32 x 24; a smaller
// window is logged and gets 0x20000 bytes; a window too large for any buffer gets none. Init-done
// only resizes a buffer that exists.
TEST_F(AwbLifecycle, InitDoneSizesTheOptBufferByTheStatisticWindow) {
    struct Case {
        int32_t w, h;
        int32_t existing;  // 0: no buffer
        int32_t want_size;
        bool want_buffer;
        Lines want_err;
        const char* want_log;  // head of the current log's line
    } cases[] = {
        {31, 24, 100, 0x20000, true, {"[0][awb_initialize_done] Invalid Statistic Window WxH 31 x 24\n"},
         "[0][awb_initialize_done] Reallocate opt buffer("},
        {32, 23, 0x20000, 0x20000, true, {"[0][awb_initialize_done] Invalid Statistic Window WxH 32 x 23\n"},
         "[0][awb_initialize_done] Keep opt buffer("},
        {40, 30, 100, 9600, true, {}, "[0][awb_initialize_done] Reallocate opt buffer("},
        {40, 30, 9600, 9600, true, {}, "[0][awb_initialize_done] Keep opt buffer("},
        {40, 30, 0, 0, false, {}, "[0][awb_initialize_done] Keep opt buffer(0) size(9600)\n"},
        {0x7FFFFFFF, 24, 100, 0, false, {"[0][awb_initialize_done] opt buffer(0) size(-1) incorrect\n"}, nullptr},
        {65536, 65536, 0, 0, false, {"[0][awb_initialize_done] opt buffer(0) size(-1) incorrect\n"}, nullptr},
        // Both sides at the end of their range: the byte count is no 64-bit overflow
        // (fuzz/regressions/awb_replay/init_window_far_ends.bin reached this through a replayed init).
        {0x7FFFFFFF, 0x7FFFFFFF, 100, 0, false, {"[0][awb_initialize_done] opt buffer(0) size(-1) incorrect\n"},
         nullptr},
    };
    setenv("vendor.debug.awb.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(start(0));
    ASSERT_EQ(ctrl_init(0, 1, 0), AWB_OK);
    awb_core_data* core = awb_get_core_data(0);
    for (const Case& c : cases) {
        std::free(core->stat.opt_buf);
        core->stat.opt_buf = c.existing != 0 ? calloc(1, static_cast<size_t>(c.existing)) : nullptr;
        core->stat.opt_size = c.existing;
        core->stat.conf.win_num[0] = c.w;
        core->stat.conf.win_num[1] = c.h;
        HostLog::lines().clear();
        LoggerCapture::clear();
        ASSERT_EQ(init_done(0), AWB_OK);
        EXPECT_EQ(core->stat.opt_buf != nullptr, c.want_buffer) << c.w << "x" << c.h;
        if (c.want_buffer) {
            EXPECT_EQ(core->stat.opt_size, c.want_size) << c.w << "x" << c.h;
        }
        EXPECT_EQ(LoggerCapture::lines(), c.want_err) << c.w << "x" << c.h;
        const Lines logged = HostLog::with("[0][awb_initialize_done]");
        if (c.want_log == nullptr) {
            EXPECT_TRUE(logged.empty()) << c.w << "x" << c.h;
        } else {
            ASSERT_EQ(logged.size(), 1u) << c.w << "x" << c.h;
            EXPECT_EQ(logged[0].rfind(c.want_log, 0), 0u) << logged[0];
        }
    }
    EXPECT_EQ(awb_algo_destroy(0), AWB_OK);
}

// The initial gain: in the automatic mode the default white point's gain times the raw pregain,
// else the tuning's temporal reference gain as it stands; the output gain is that times the first
// post gain, normalised to the tuning's smallest channel.
TEST_F(AwbLifecycle, InitDoneWritesTheInitialGains) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    awb_core_data* core = awb_get_core_data(0);
    awb_nvram_layout& nvram = core->sub.tuning.nvram;
    awb_spatgain_View spat = awb_view_of<awb_spatgain_View>(nvram.spatgain);
    spat.ref_gain[2] = {700, 512, 900};  // the temporal reference gain
    awb_view_store(&nvram.spatgain, spat);
    awb_chip_View chip = awb_view_of<awb_chip_View>(nvram.chip);
    chip.gain_min = 512;
    chip.gain_max = 4095;
    awb_view_store(&nvram.chip, chip);
    core->stat.conf.rotation[0] = 256;
    core->raw_pregain[0] = {1024, 512, 768};
    core->post_gain[0] = {512, 256, 512};
    core->post_gain[1] = {600, 512, 500};
    // The derived values (the default white point at the origin) are this test's own.
    core->sensor_setup.changed = 0;
    struct Case {
        int32_t mode;
        awb_gain_t raw;
        awb_gain_t out;
    } cases[] = {
        // White point (0, 0) is the neutral gain; times the raw pregain; times the post gain
        // {1024, 256, 768} and back to the smallest channel 512: {2048, 512, 1536}.
        {1, {1024, 512, 768}, {2048, 512, 1536}},
        // The temporal gain {700, 512, 900}; post gain {700, 256, 900} -> {1400, 512, 1800}.
        {2, {700, 512, 900}, {1400, 512, 1800}},
    };
    for (const Case& c : cases) {
        core->awb_mode = c.mode;
        std::memset(output.get(), 0, sizeof *output);
        ASSERT_EQ(init_done(0), AWB_OK);
        const awb_gain_t* outs[] = {&output->pv_awb_gain, &output->pv_full_wb_gain, &output->cp_awb_gain,
                                    &output->cp_full_wb_gain, &output->awb_info.awb_gain};
        for (const awb_gain_t* g : outs) {
            EXPECT_EQ(std::memcmp(g, &c.out, sizeof c.out), 0) << c.mode << ": " << g->r << " " << g->g << " " << g->b;
        }
        EXPECT_EQ(std::memcmp(&output->pv_raw_pregain2, &c.raw, sizeof c.raw), 0) << c.mode;
        EXPECT_EQ(output->awb_info.cct, 5000);
        EXPECT_EQ(output->awb_info.lv, 80);
        EXPECT_EQ(output->awb_info.mode, c.mode);
        EXPECT_EQ(post[1].r, 600);
        EXPECT_EQ(awb_get_slot(0)->state, AWB_SLOT_INITIALISED);
    }
}

// A short output is read as a zeroed record: what it holds whole is used, nothing is written
// through a null pointer, and an output larger than the record is refused.
TEST_F(AwbLifecycle, InitDoneWithAShortOrEmptyOutput) {
    setenv("vendor.debug.awb.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(start(0));
    ASSERT_EQ(ctrl_init(0, 2, 0), AWB_OK);
    post[0] = {1, 1, 1};
    // Only the output pointer: the gains are written, the post-gain buffers are not.
    output->pv_awb_gain = {-1, -1, -1};
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, &init_out, 8), AWB_OK);
    EXPECT_NE(output->pv_awb_gain.g, -1);
    EXPECT_EQ(post[0].r, 1);
    // Half a pointer is no pointer.
    output->pv_awb_gain = {-1, -1, -1};
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, &init_out, 12), AWB_OK);
    EXPECT_NE(output->pv_awb_gain.g, -1);
    EXPECT_EQ(post[0].r, 1);
    awb_init_output_t empty = {};
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, &empty, sizeof empty), AWB_OK);
    EXPECT_EQ(awb_algo_init(0, init_in.get(), nullptr), AWB_OK);
    HostLog::lines().clear();
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, &init_out, 33), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, nullptr, 32), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(HostLog::with("[0][AWB_ALGO_CTRL_INIT_DONE]"),
              (Lines{"[0][AWB_ALGO_CTRL_INIT_DONE] input size incorrect\n",
                     "[0][AWB_ALGO_CTRL_INIT_DONE] input size incorrect\n"}));
}

// Init writes the version banner through the host log; the "[CAT]" line has level 1 when logging
// or the auto-test tool is on, and the init input's loggers replace the installed ones.
TEST_F(AwbLifecycle, InitLogsTheBannerThroughTheInitInputsLoggers) {
    struct Case {
        const char* enable;
        const char* autotest;
        int32_t log_level;
        int want_level;
    } cases[] = {{nullptr, nullptr, 0, 0}, {nullptr, "1", 0, 1}, {"1", nullptr, 0, 1}, {nullptr, nullptr, 3, 1}};
    const std::string banner =
        "[CAT][AWB] sensor_index:%d BuildVer:5863 AlgVer:201126001 AlgIFVer:9025001 ExifVer:37377 ParamVer:9181001 "
        "NvramVer:9181001 FlashWBAlgVer:7521001 FaceVer:2011261500 SAVer:2011061100 MAVer:2011061100 "
        "PWBVer:2011061100 HWAdapVer:2204261500 \n";
    int32_t sensor = 0;
    for (const Case& c : cases) {
        if (c.enable) setenv("vendor.debug.awb.enable", c.enable, 1);
        else unsetenv("vendor.debug.awb.enable");
        if (c.autotest) setenv("vendor.autotesttool.enable", c.autotest, 1);
        else unsetenv("vendor.autotesttool.enable");
        ASSERT_EQ(awb_algo_create(sensor), AWB_OK);
        HostLogi::lines().clear();
        LoggerCapture::clear();
        init_in->host_log = HostLogi::log;  // the init input's own loggers
        init_in->host_err_log = LoggerCapture::log;
        init_in->log_level = c.log_level;
        ASSERT_EQ(awb_algo_init(sensor, init_in.get(), &init_out), AWB_OK);
        char want[512];
        snprintf(want, sizeof want, banner.c_str(), sensor);
        ASSERT_FALSE(HostLogi::lines().empty());
        EXPECT_EQ(HostLogi::lines()[0], (LevelLine{c.want_level, want})) << sensor;
        EXPECT_EQ(awb_get_core_data(sensor)->log_enable, c.log_level != 0 ? c.log_level : (c.enable ? 1 : 0));
        EXPECT_EQ(LoggerCapture::lines().size(), 1u);  // the invalid-window line
        ++sensor;
    }
}

// ---- debug properties and host callbacks ----

// Log type 1 makes the host's logi the current log, its default printer when the host gave none.
TEST_F(AwbLifecycle, LogTypeChoosesTheLogiLogger) {
    struct Case {
        const char* log_type;
        bool logi_given;
        const char* where;  // "log", "logi" or "stdout"
    } cases[] = {{nullptr, true, "log"}, {"1", true, "logi"}, {"1", false, "stdout"}, {"2", true, "log"}};
    setenv("vendor.debug.awb.enable", "1", 1);
    int32_t sensor = 0;
    for (const Case& c : cases) {
        if (c.log_type) setenv("vendor.debug.awb.log.type", c.log_type, 1);
        else unsetenv("vendor.debug.awb.log.type");
        ASSERT_EQ(awb_algo_create(sensor), AWB_OK);
        HostLog::lines().clear();
        HostLogi::lines().clear();
        StdoutCapture out;
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, c.logi_given ? HostLogi::log : nullptr};
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        ASSERT_EQ(ctrl_init(sensor, 1, 0), AWB_OK);
        const std::string mode_line = "[" + std::to_string(sensor) + "] AWB Mode = 1 \n";
        const std::string printed = out.finish();
        EXPECT_EQ(HostLog::with(mode_line).size(), std::string(c.where) == "log" ? 1u : 0u) << sensor;
        EXPECT_EQ(HostLogi::with(mode_line).size(), std::string(c.where) == "logi" ? 1u : 0u) << sensor;
        EXPECT_EQ(printed.find(mode_line) != std::string::npos, std::string(c.where) == "stdout") << sensor;
        ++sensor;
    }
}

// The properties as the core reads them: a disabled virtual gamma keeps its two words; a value
// longer than the 92-byte buffer is cut at 91 characters before it is read as a number.
TEST_F(AwbLifecycle, PropertyWordsAsRead) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    awb_core_data* core = awb_get_core_data(0);
    setenv("vendor.debug.awb.vgamma.en", "1", 1);
    setenv("vendor.debug.awb.vgamma.ct", "5100", 1);
    setenv("vendor.debug.awb.vgamma.tp", "300", 1);
    // 89 zeros, "12", then digits that would overflow the number if they were read.
    const std::string long_value = std::string(89, '0') + "12" + std::string(109, '9');
    ASSERT_EQ(long_value.size(), 200u);
    setenv("vendor.debug.awb.option", long_value.c_str(), 1);
    ASSERT_EQ(ctrl_init(0, 1, 0), AWB_OK);
    EXPECT_EQ(core->props.vgamma_ct, 5100);
    EXPECT_EQ(core->props.vgamma_tp, 300);
    EXPECT_EQ(core->props.option, 12);

    setenv("vendor.debug.awb.vgamma.en", "0", 1);
    setenv("vendor.debug.awb.vgamma.ct", "1", 1);
    setenv("vendor.debug.awb.vgamma.tp", "2", 1);
    ASSERT_EQ(ctrl_init(0, 1, 0), AWB_OK);
    EXPECT_EQ(core->props.vgamma_enable, 0);
    EXPECT_EQ(core->props.vgamma_ct, 5100);
    EXPECT_EQ(core->props.vgamma_tp, 300);

    char value[92];
    EXPECT_EQ(core->get_prop("vendor.debug.awb.option", value), 91);
    EXPECT_EQ(std::string(value), long_value.substr(0, 91));
}

// SET_EXTERNAL_FUNCTION takes the log-enable word from "vendor.debug.awb.enable" only while the
// word is not set; a level the init gave stays.
TEST_F(AwbLifecycle, SetExternalFunctionKeepsASetLogLevel) {
    struct Case {
        int32_t init_level;
        const char* enable;
        int32_t want;
    } cases[] = {{2, "0", 2}, {2, "5", 2}, {0, "3", 3}, {0, nullptr, 0}};
    int32_t sensor = 0;
    for (const Case& c : cases) {
        unsetenv("vendor.debug.awb.enable");
        ASSERT_NO_FATAL_FAILURE(start(sensor));
        ASSERT_EQ(ctrl_init(sensor, 1, c.init_level), AWB_OK);
        if (c.enable) setenv("vendor.debug.awb.enable", c.enable, 1);
        HostLog::lines().clear();
        awb_ext_func funcs = {HostLog::log, nullptr, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        EXPECT_EQ(awb_get_core_data(sensor)->log_enable, c.want) << sensor;
        EXPECT_EQ(HostLog::lines(),
                  (std::vector<LevelLine>{{c.want, "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] print function success\n"}}))
            << sensor;
        ++sensor;
    }
}

// The properties a get_prop was asked for, in order.
std::vector<std::string>& asked() {
    static std::vector<std::string> names;
    return names;
}
int recording_get_prop(const char* name, char* value) {
    asked().push_back(name);
    value[0] = '\0';
    return 0;
}

// While a test mode is set, DUMP_START_POINT leaves the API dump alone (it does not even read the
// dump switch); SET_TEST_MODE takes exactly one word.
TEST_F(AwbLifecycle, TestModeMakesDumpStartPointDoNothing) {
    ASSERT_NO_FATAL_FAILURE(start(0));
    awb_ext_func funcs = {nullptr, nullptr, recording_get_prop, nullptr, nullptr};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
    struct Case {
        int32_t mode;
        Lines want_asked;
    } cases[] = {{1, {}}, {7, {}}, {0, {"vendor.debug.awb.dumpif"}}};
    for (const Case& c : cases) {
        int32_t mode = c.mode;
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_TEST_MODE, &mode, sizeof mode, nullptr, 0), AWB_OK);
        EXPECT_EQ(awb_get_core_data(0)->props.test_mode, c.mode);
        asked().clear();
        EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_DUMP_START_POINT, nullptr, 0, nullptr, 0), AWB_OK);
        EXPECT_EQ(asked(), c.want_asked) << c.mode;
    }
    int64_t wide = 1;
    HostLog::lines().clear();
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_TEST_MODE, &wide, sizeof wide, nullptr, 3), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(awb_get_core_data(0)->props.test_mode, 0);
}

// Create and init with a tuning database: init opens it and hands it to the camera-debug client;
// destroy closes it.
TEST_F(AwbLifecycle, InitOpensTheDatabaseWhenThereIsOne) {
    awb_db_test::InstallRoot root;
    ASSERT_TRUE(root.create());
    ASSERT_NO_FATAL_FAILURE(start(2));
    ASSERT_EQ(awb_algo_init(2, init_in.get(), &init_out), AWB_OK);
    const awb_core_data* core = awb_get_core_data(2);
    ASSERT_NE(core->db.handle, nullptr);
    EXPECT_NE(core->db.cur_key, nullptr);
    EXPECT_EQ(core->sub.debug_control.db_handle, core->db.handle);
    EXPECT_EQ(awb_algo_destroy(2), AWB_OK);
}

}  // namespace
