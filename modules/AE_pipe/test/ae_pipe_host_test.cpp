// libsallow as a camera host sees it: slots, platform selection, host callbacks, the items of the
// two platforms and the tuning load, through the library loaded with dlopen and a capturing logger
// installed by its own SetFunc control. Each case runs in a process of its own, so the library's
// process-wide state (slots, handles, callbacks, log mask) starts fresh in every case. Sizes in
// the expected texts come from sizeof: the library ships 32-bit and is tested on both widths.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_db_fixture.h"
#include "ae_ext_items.h"
#include "sallow.h"

using Lines = std::vector<std::string>;

namespace {

// Every call of a logger is one entry, with the logger's tag in front ("" for the main one).
Lines& lines() {
    static Lines captured;
    return captured;
}

int vcapture(const char* tag, const char* format, va_list args) {
    char text[4096];
    const int n = vsnprintf(text, sizeof text, format, args);
    lines().push_back(std::string(tag) + text);
    return n;
}

int capture_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vcapture("", format, args);
    va_end(args);
    return n;
}

int capture_logi(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vcapture("logi:", format, args);
    va_end(args);
    return n;
}

// The captured lines that begin with the head, in order.
Lines lines_with(const char* head) {
    Lines out;
    for (const std::string& line : lines()) {
        if (line.rfind(head, 0) == 0) out.push_back(line);
    }
    return out;
}

// The captured lines without the property re-read reports.
Lines lines_without_props() {
    Lines out;
    for (const std::string& line : lines()) {
        if (line.rfind("[update_property_info]", 0) != 0) out.push_back(line);
    }
    return out;
}

std::string str(size_t n) { return std::to_string(n); }

template <typename T>
std::string hex32(T* p) {
    char text[16];
    snprintf(text, sizeof text, "%x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

template <typename T>
std::string hex08(T* p) {
    char text[16];
    snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

std::string ptr(const void* p) {
    char text[32];
    snprintf(text, sizeof text, "%p", p);
    return text;
}

const std::string kGroupSize = str(sizeof(ae_algo_item_group));
const std::string kItemSize = str(sizeof(ae_algo_item));

// A control id that the shared controls do not handle: it goes to the platform.
constexpr uint32_t kOtherCtrl = 9;

struct Sallow {
    decltype(&ae_pipe_init) init = nullptr;
    decltype(&ae_pipe_main) main = nullptr;
    decltype(&ae_pipe_ctrl) ctrl = nullptr;
    decltype(&ae_pipe_reset) reset = nullptr;

    // Never unloaded, as a host keeps it.
    void load() {
        void* handle = dlopen(CAM3A_LIB_sallow, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        init = reinterpret_cast<decltype(init)>(dlsym(handle, "ae_pipe_init"));
        main = reinterpret_cast<decltype(main)>(dlsym(handle, "ae_pipe_main"));
        ctrl = reinterpret_cast<decltype(ctrl)>(dlsym(handle, "ae_pipe_ctrl"));
        reset = reinterpret_cast<decltype(reset)>(dlsym(handle, "ae_pipe_reset"));
        ASSERT_TRUE(init && main && ctrl && reset);
    }

    void set_func(int32_t id, std::vector<ae_algo_item> items) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        ctrl(AE_PIPE_CTRL_SET_FUNC, id, &group, sizeof group, nullptr, 0);
    }

    void platform(int32_t id, uint32_t number) {
        ae_algo_item item = {0, sizeof number, &number};
        ctrl(AE_PIPE_CTRL_PLATFORM, id, &item, sizeof item, nullptr, 0);
    }

    void init_items(int32_t id, std::vector<ae_algo_item> items) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        init(id, &group, sizeof group);
    }

    void main_items(int32_t id, std::vector<ae_algo_item> in, std::vector<ae_algo_item> out) {
        ae_algo_item_group in_group = {static_cast<uint32_t>(in.size()), in.data()};
        ae_algo_item_group out_group = {static_cast<uint32_t>(out.size()), out.data()};
        main(id, &in_group, sizeof in_group, &out_group, sizeof out_group);
    }

    void ctrl_items(uint32_t ctrl_id, int32_t id, std::vector<ae_algo_item> items) {
        ae_algo_item_group group = {static_cast<uint32_t>(items.size()), items.data()};
        ctrl(ctrl_id, id, &group, sizeof group, nullptr, 0);
    }
};

const char* const kProperties[] = {
    "vendor.debug.ae.pipe.log.enable", "vendor.debug.ae.pipe.log.level", "vendor.debug.ae.pipe.perf.enable",
    "vendor.debug.ae.pipe.platform",   "vendor.debug.ae.pipe.logi.enable", "ZOV_INSTALL_SLASH",
};

// A scenario key of key ids (1 = module id 10; see ae_db_fixture.h).
struct Key {
    int32_t ids[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

ae_pipe_db_config db_config(const Key& key, const char* map, const char* param) {
    ae_pipe_db_config c = {};
    c.sensor = key.ids[0], c.app = key.ids[1], c.action = key.ids[2], c.flash = key.ids[3];
    c.project = key.ids[4], c.feature = key.ids[5], c.sensor_feature = key.ids[6];
    c.custom_feature = key.ids[7], c.custom = key.ids[8], c.sensor_mode = key.ids[9], c.fps = key.ids[10];
    c.camera_module = key.ids[11], c.custom_feature2 = key.ids[12];
    c.map_path = map;
    c.param_path = param;
    return c;
}

// The "[PIPE_NVRAM]" line of a load.
std::string nvram_line(int32_t id, int32_t param, int32_t pline, const Key& k) {
    char text[512];
    snprintf(text, sizeof text,
             "[PIPE_NVRAM][%d] param:%d, pline:%d, key:sensor(0x%x)/app(%d)/action(%d)/flash(%d)/project(%d)/"
             "feature(%d/%d/%d)/custom(%d)/mode(%d)/fps(%d)/module(%d)/feature2(%d)\n",
             id, param, pline, k.ids[0], k.ids[1], k.ids[2], k.ids[3], k.ids[4], k.ids[5], k.ids[6], k.ids[7],
             k.ids[8], k.ids[9], k.ids[10], k.ids[11], k.ids[12]);
    return text;
}

std::string full_init_line(int32_t id) {
    return "[ae_pipe_init][" + std::to_string(id) + "] AE full init, version:21437002, base:6052\n";
}

class AePipe : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProperties) unsetenv(name);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ext_func_common functions = {capture_log, nullptr, nullptr, nullptr};
        lib.set_func(0, {{AE_EXT_FUNC_COMMON, sizeof functions, &functions}});
        lines().clear();
    }

    // Tuning databases: the key of all ids 1 selects group set 5 and pline set 7; app id 2
    // selects sets 6 and 8; any other key nothing. Both at the default paths under `root` too.
    void make_tuning() {
        // Rules, since the lookup asks with action 0, which no key table holds.
        const std::vector<ae_db_test::Rule> rules = {{1, {{0, "10"}, {1, "20"}}, 6, 8}, {2, {{0, "10"}}, 5, 7}};
        ASSERT_TRUE(ae_db_test::createMap(files.map, {}, &rules));
        ASSERT_TRUE(ae_db_test::createParam(files.param, {5, 6}, {7, 8}));
        root = files.dir.file("root");
        const std::string db = root + "/DataSet/Vaultrix/db";
        for (const std::string& folder : {root, root + "/DataSet", root + "/DataSet/Vaultrix", db, db + "/ae"}) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        }
        ASSERT_TRUE(ae_db_test::createMap(db + "/ParameterDB.db", {}, &rules));
        ASSERT_TRUE(ae_db_test::createParam(db + "/ae/ParameterDB_ae.db", {5, 6}, {7, 8}));
        setenv("ZOV_INSTALL_SLASH", root.c_str(), 1);
    }

    // Platform, then an init with the database item of the given size (the whole record by default).
    void start(int32_t id, uint32_t platform, const Key& key = Key(), uint32_t db_size = sizeof(ae_pipe_db_config)) {
        lib.platform(id, platform);
        ae_pipe_db_config config = db_config(key, files.map.c_str(), files.param.c_str());
        uint32_t stat[3] = {1, 120, 90};
        lib.init_items(id, {{AE_PIPE_INIT_ITEM_STAT, sizeof stat, stat}, {AE_PIPE_INIT_ITEM_DB, db_size, &config}});
    }

    Sallow lib;
    ae_db_test::Files files;
    std::string root;
};

// All ten slots taken: an eleventh id gets nothing from any entry point until one is reset.
TEST_F(AePipe, EleventhIdGetsNoInstanceUntilASlotIsReleased) {
    for (int32_t id = 1; id <= 9; ++id) {
        lines().clear();
        lib.ctrl(kOtherCtrl, id, nullptr, 0, nullptr, 0);
        EXPECT_EQ(lines(), Lines{"[do_pipe_ctrl] Error, unsupport platform:0\n"}) << id;
    }
    lines().clear();
    ae_algo_item_group none = {0, nullptr};
    lib.init(10, &none, sizeof none);
    lib.main(10, &none, sizeof none, nullptr, 0);
    lib.ctrl(kOtherCtrl, 10, nullptr, 0, nullptr, 0);
    lib.reset(10);
    EXPECT_EQ(lines(), (Lines{"[ae_pipe_init][10] Error, pipe data invalid\n",
                              "[ae_pipe_main][10] Error, pipe data invalid\n",
                              "[ae_pipe_ctrl][10] Error, pipe data invalid\n",
                              "[ae_pipe_reset][10] Error, pipe data invalid\n"}));
    lines().clear();
    lib.reset(3);
    lib.main(10, &none, sizeof none, nullptr, 0);
    EXPECT_EQ(lines(), (Lines{"[do_pipe_reset][3] Error, unsupport platform:0\n",
                              "[do_pipe_main][10] Error, unsupport platform:0\n"}));
}

// A call for an id nobody prepared makes a zeroed instance with no platform; a reset of one
// gives its slot back at once.
TEST_F(AePipe, FreshIdRunsNoPlatformAndResetReleasesIt) {
    ae_algo_item_group none = {0, nullptr};
    lib.main(5, &none, sizeof none, nullptr, 0);
    lib.init(6, &none, sizeof none);
    lib.reset(77);
    EXPECT_EQ(lines(), (Lines{"[do_pipe_main][5] Error, unsupport platform:0\n",
                              "[do_pipe_init][6] Error, unsupport platform:0\n",
                              "[do_pipe_reset][77] Error, unsupport platform:0\n"}));
    // 77 holds no slot: seven more ids fit beside 0, 5 and 6.
    for (int32_t id = 10; id < 17; ++id) lib.ctrl(kOtherCtrl, id, nullptr, 0, nullptr, 0);
    EXPECT_TRUE(lines_with("[ae_pipe_ctrl]").empty());
}

// The requested platform, the override property (non-zero only) and unsupported numbers, seen
// by which platform's lines a customer record brings (only v7_s logs its tone fields).
TEST_F(AePipe, PlatformSelectionAndOverride) {
    struct Case {
        const char* property;  // null: unset
        uint32_t request;
        Lines want;
        bool v7_s;      // bound to v7_s afterwards
        bool unbound;   // no platform bound afterwards
    } cases[] = {
        {nullptr, 0, {"[do_pipe_ctrl][Platform][1] platform:0\n"}, false, false},
        {nullptr, 1, {"[do_pipe_ctrl][Platform][1] platform:1\n"}, true, false},
        {nullptr, 2, {"[do_platform_init][1] Error, unsupport platform:2\n", "[do_pipe_ctrl][Platform][1] platform:2\n"},
         false, true},
        {"1", 0, {"[do_pipe_ctrl][Platform]manual_platform:1\n", "[do_pipe_ctrl][Platform][1] platform:1\n"}, true, false},
        {"0", 1, {"[do_pipe_ctrl][Platform][1] platform:1\n"}, true, false},
        {"5", 0,
         {"[do_platform_init][1] Error, unsupport platform:5\n", "[do_pipe_ctrl][Platform]manual_platform:5\n",
          "[do_pipe_ctrl][Platform][1] platform:5\n"},
         false, false},
    };
    for (const Case& c : cases) {
        if (c.property) setenv("vendor.debug.ae.pipe.platform", c.property, 1);
        else unsetenv("vendor.debug.ae.pipe.platform");
        lines().clear();
        lib.platform(1, c.request);
        EXPECT_EQ(lines_without_props(), c.want) << (c.property ? c.property : "-") << " " << c.request;

        std::vector<uint8_t> cust(AE_PIPE_CUST_BYTES, 0);
        cust[0] = 1;
        lines().clear();
        lib.ctrl_items(AE_PIPE_VSYNC, 1, {{AE_PIPE_VSYNC_CUST, AE_PIPE_CUST_BYTES, cust.data()}});
        Lines want;
        if (c.unbound) {
            want = {"[do_pipe_ctrl] Error, unsupport platform:2\n"};
        } else if (c.v7_s) {
            want = {"[ae_pipe_ctrl][input] pf_cust->cust_enable:1,pf_cust->curve_mode:0,pf_cust->dark_tone:0,"
                    "pf_cust->dark_tone_th:0,pf_cust->mid_tone:0,pf_cust->mid_tone_th:0,pf_cust->bright_tone:0,"
                    "pf_cust->bright_tone_th:0\n",
                    "[ae_pipe_ctrl][Vsync][1] cust en:1, curve_mode:0 \n"};
        } else {
            want = {"[ae_pipe_ctrl][Vsync][1] cust en:1\n"};
        }
        EXPECT_EQ(lines(), want) << (c.property ? c.property : "-") << " " << c.request;
        lib.reset(1);
    }
}

TEST_F(AePipe, PlatformAndSetFuncRefuseBadInput) {
    uint32_t platform = 0;
    ae_algo_item item = {0, 4, &platform};
    ae_algo_item no_data = {0, 4, nullptr};
    ae_algo_item_group group = {0, nullptr};
    lib.ctrl(AE_PIPE_CTRL_PLATFORM, 1, &item, 8, nullptr, 0);
    lib.ctrl(AE_PIPE_CTRL_PLATFORM, 1, nullptr, sizeof item, nullptr, 0);
    lib.ctrl(AE_PIPE_CTRL_PLATFORM, 1, &no_data, sizeof no_data, nullptr, 0);
    lib.ctrl(AE_PIPE_CTRL_SET_FUNC, 1, &group, 12, nullptr, 0);
    lib.ctrl(AE_PIPE_CTRL_SET_FUNC, 1, nullptr, sizeof group, nullptr, 0);
    EXPECT_EQ(lines(), (Lines{"[do_pipe_ctrl][Platform][1] Error, in struct mismatch, size:8/" + kItemSize + "\n",
                              "[do_pipe_ctrl][Platform][1] Error, invalid input\n",
                              "[do_pipe_ctrl][Platform][1] Error, invalid input\n",
                              "[do_pipe_ctrl][SetFunc][1] Error, in struct mismatch, size:12/" + kGroupSize + "\n",
                              "[do_pipe_ctrl][SetFunc][1] Error, invalid input\n"}));
}

// SetFunc items overwrite the start of the table in turn, whole entries only; the given log
// serves both loggers unless the logi property is set and a logi is given.
TEST_F(AePipe, SetFuncItemsAndLogi) {
    const size_t entry = sizeof(void*);
    ext_func_common first = {capture_logi, nullptr, nullptr, nullptr};
    ext_func_common second = {capture_log, nullptr, nullptr, capture_logi};
    // log, get_prop and set_prop: the logi slot takes the given log.
    ext_func_common three = {capture_log, nullptr, nullptr, capture_logi};
    struct Case {
        const char* logi_enable;
        std::vector<ae_algo_item> items;
        const char* tag;  // which logger writes the SetFunc line
        ext_log_fn logi_shown;
    } cases[] = {
        {nullptr, {{AE_EXT_FUNC_COMMON, sizeof first, &first}, {AE_EXT_FUNC_COMMON, sizeof second, &second}}, "",
         capture_logi},
        {"1", {{AE_EXT_FUNC_COMMON, sizeof second, &second}}, "logi:", capture_logi},
        {"1", {{AE_EXT_FUNC_COMMON, static_cast<uint32_t>(3 * entry), &three}}, "", nullptr},
        {"1", {{AE_EXT_FUNC_COMMON, static_cast<uint32_t>(3 * entry + 1), &three}}, "", nullptr},
        {"0", {{AE_EXT_FUNC_COMMON, sizeof second, &second}}, "", capture_logi},
    };
    for (const auto& c : cases) {
        if (c.logi_enable) setenv("vendor.debug.ae.pipe.logi.enable", c.logi_enable, 1);
        else unsetenv("vendor.debug.ae.pipe.logi.enable");
        lines().clear();
        lib.set_func(2, c.items);
        const std::string want = std::string(c.tag) + "[do_pipe_ctrl][SetFunc][2] log:" + hex08(capture_log) +
                                 ", get_prop:0, set_prop:0, logi:" + hex08(c.logi_shown) + "\n";
        EXPECT_EQ(lines(), Lines{want}) << (c.logi_enable ? c.logi_enable : "-");
    }
    // Oversized and unknown items install nothing; an empty group changes nothing.
    ext_func_common other = {capture_logi, nullptr, nullptr, nullptr};
    unsigned char wide[sizeof(ext_func_common) + 1] = {};
    memcpy(wide, &other, sizeof other);
    unsetenv("vendor.debug.ae.pipe.logi.enable");
    lines().clear();
    lib.set_func(2, {{AE_EXT_FUNC_COMMON, sizeof wide, wide}, {7, sizeof other, &other},
                     {AE_EXT_FUNC_COMMON, sizeof other, nullptr}});
    EXPECT_EQ(lines(),
              (Lines{"[do_pipe_ctrl][SetFunc][2] Error, item mismatch, type:AE_EXT_FUNC_COMMON, size:" +
                         str(sizeof wide) + "/" + str(sizeof(ext_func_common)) + "\n",
                     "[do_pipe_ctrl][SetFunc] warning, unknown input ext item, idx:1, type:7\n",
                     "[do_pipe_ctrl][SetFunc][2] log:0x00000000, get_prop:0, set_prop:0, logi:0x00000000\n"}));
    // A null item array with a count is an empty group.
    ae_algo_item_group hollow = {3, nullptr};
    lines().clear();
    lib.ctrl(AE_PIPE_CTRL_SET_FUNC, 2, &hollow, sizeof hollow, nullptr, 0);
    EXPECT_EQ(lines(), Lines{"[do_pipe_ctrl][SetFunc][2] log:0x00000000, get_prop:0, set_prop:0, logi:0x00000000\n"});
}

// An init that gets no instance sets the mask to every bit and leaves it there; the next init of
// a live instance applies that instance's mask (no log property, no host switch: none).
TEST_F(AePipe, InitWithoutInstanceLeavesEveryLogLineOn) {
    lib.platform(0, AE_PIPE_PLATFORM_V7_0);
    ae_algo_item_group none = {0, nullptr};
    lib.init(0, &none, sizeof none);  // mask 0 from here
    for (int32_t id = 1; id <= 9; ++id) lib.ctrl(kOtherCtrl, id, nullptr, 0, nullptr, 0);
    int32_t frame[2] = {4, 5};
    lines().clear();
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    lib.init(10, &none, sizeof none);
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    EXPECT_EQ(lines(), (Lines{"[ae_pipe_init][10] Error, pipe data invalid\n",
                              "[ae_pipe_ctrl][Vsync][0] req:4, mag:5\n"}));
    lines().clear();
    lib.init(0, &none, sizeof none);
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    EXPECT_EQ(lines(), Lines{full_init_line(0)});
}

// The log mask: the host's switch (VSYNC item 2) turns every line on from the next main; the
// properties override it; the handle-reset line has its own bit.
TEST_F(AePipe, LogMaskFollowsSwitchAndProperties) {
    lib.platform(0, AE_PIPE_PLATFORM_V7_0);
    ae_algo_item_group none = {0, nullptr};
    lib.init(0, &none, sizeof none);
    int32_t on = 1;
    int32_t frame[2] = {4, 5};
    lines().clear();
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_LOG, sizeof on, &on}, {AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    lib.main(0, &none, sizeof none, nullptr, 0);
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    EXPECT_EQ(lines(), Lines{"[ae_pipe_ctrl][Vsync][0] req:4, mag:5\n"});

    // log.enable with a level of bit 0x4 only: the ordinary lines go, the reset line stays.
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    setenv("vendor.debug.ae.pipe.log.level", "4", 1);
    lines().clear();
    lib.main(0, &none, sizeof none, nullptr, 0);
    lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}});
    lib.reset(0);
    EXPECT_EQ(lines_without_props(), (Lines{"[reset_pipe_db_param][0] reset db handle\n"}));
}

// A database item of 56 bytes holds the key alone: the default databases under the install root.
TEST_F(AePipe, KeyOnlyDatabaseItemLoadsDefaultDatabases) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    start(0, AE_PIPE_PLATFORM_V7_0, Key(), 56);
    EXPECT_EQ(lines_without_props(),
              (Lines{"[do_pipe_ctrl][Platform][0] platform:0\n", "[ae_pipe_init][0] aao:120/90\n", "[ae_pipe_init][0] db_handle:" + ptr(nullptr) + "\n",
                     "[init_pipe_db_param][0] allocate db by map path:(null), param path:(null)\n",
                     nvram_line(0, 5, 7, Key()), full_init_line(0)}));
}

// The action is shown as received but does not choose the tuning; an unchanged key loads again
// and keeps its sets.
TEST_F(AePipe, LoadIgnoresActionAndReloadsUnchangedKey) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    Key action;
    action.ids[2] = 3;
    start(4, AE_PIPE_PLATFORM_V7_S, action);
    EXPECT_EQ(lines_with("[PIPE_NVRAM]"), Lines{nvram_line(4, 5, 7, action)});
    Key app;
    app.ids[1] = 2;
    for (const Key& key : {app, app, Key()}) {
        lines().clear();
        lib.ctrl_items(AE_PIPE_ONCHANGE, 4, {{AE_PIPE_ONCHANGE_KEY, AE_PIPE_KEY_BYTES, const_cast<int32_t*>(key.ids)}});
        EXPECT_EQ(lines_without_props(), Lines{nvram_line(4, key.ids[1] == 2 ? 6 : 5, key.ids[1] == 2 ? 8 : 7, key)});
    }
}

// A later init without a reset keeps the instance's handle; after a reset the id's handle is
// reset (a full lookup) and the new paths are not used.
TEST_F(AePipe, ResetThenInitReusesTheIdsHandle) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    start(2, AE_PIPE_PLATFORM_V7_0);
    lines().clear();
    start(2, AE_PIPE_PLATFORM_V7_0);
    Lines got = lines_with("[ae_pipe_init][2] db_handle:");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0], "[ae_pipe_init][2] db_handle:" + ptr(nullptr) + "\n");
    EXPECT_TRUE(lines_with("[init_pipe_db_param]").empty());

    lib.reset(2);
    lines().clear();
    lib.platform(2, AE_PIPE_PLATFORM_V7_0);
    ae_pipe_db_config config = db_config(Key(), "/nowhere/map.db", "/nowhere/param.db");
    lib.init_items(2, {{AE_PIPE_INIT_ITEM_DB, sizeof config, &config}});
    EXPECT_EQ(lines_without_props(),
              (Lines{"[do_pipe_ctrl][Platform][2] platform:0\n",
                     "[ae_pipe_init][2] db_handle:" + ptr(nullptr) + "\n",
                     "[init_pipe_db_param][2] allocate db by map path:/nowhere/map.db, param path:/nowhere/param.db\n",
                     nvram_line(2, 5, 7, Key()), full_init_line(2)}));
}

// The camera id of main in item 0 relabels the instance: its lines and its next handle.
TEST_F(AePipe, CameraIdRelabelsTheInstance) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    start(12, AE_PIPE_PLATFORM_V7_0);
    EXPECT_EQ(lines_with("[init_pipe_db_param]"), Lines{"[init_pipe_db_param] idx error:12\n"});
    EXPECT_EQ(lines_with("[load_db_param]"), Lines{"[load_db_param] error, invalid null db handle\n"});
    int32_t ids[2] = {3, 8};
    ae_algo_item_group none = {0, nullptr};
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    lines().clear();
    lib.main_items(12, {{AE_PIPE_MAIN_IN_CAM, sizeof ids, ids}}, {});
    Key key;
    lib.ctrl_items(AE_PIPE_ONCHANGE, 12, {{AE_PIPE_ONCHANGE_KEY, AE_PIPE_KEY_BYTES, key.ids}});
    lib.ctrl(kOtherCtrl, 12, &none, sizeof none, nullptr, 0);
    EXPECT_EQ(lines_without_props(),
              (Lines{"[ae_pipe_ctrl][Main][3] cam:3/8\n",
                     "[init_pipe_db_param][3] allocate db by map path:(null), param path:(null)\n",
                     nvram_line(3, 5, 7, key), "[ae_pipe_ctrl][3] warning, unknown ctrl item, type:9\n"}));
}

// The platform control's argument check, and what each control does without input.
TEST_F(AePipe, PlatformControlArguments) {
    lib.platform(0, AE_PIPE_PLATFORM_V7_S);
    ae_algo_item_group group = {0, nullptr};
    int dummy = 0;
    struct Case {
        uint32_t ctrl;
        const void* in;
        uint32_t in_size;
        void* out;
        uint32_t out_size;
        std::string want;
    } cases[] = {
        {AE_PIPE_VSYNC, nullptr, 0, nullptr, 0,
         "[ae_pipe_ctrl][0] Error, invalid parameters, ptr:" + ptr(nullptr) + "/" + ptr(nullptr) + ", size:0/0/" +
             kGroupSize + "\n"},
        {AE_PIPE_VSYNC, &group, 4, nullptr, 0,
         "[ae_pipe_ctrl][0] Error, invalid parameters, ptr:" + ptr(&group) + "/" + ptr(nullptr) + ", size:4/0/" +
             kGroupSize + "\n"},
        {AE_PIPE_ONCHANGE, &group, sizeof group, &dummy, 4,
         "[ae_pipe_ctrl][0] Error, invalid parameters, ptr:" + ptr(&group) + "/" + ptr(&dummy) + ", size:" +
             kGroupSize + "/4/" + kGroupSize + "\n"},
        {AE_PIPE_VSYNC, nullptr, 0, &group, sizeof group, "[ae_pipe_ctrl][Vsync][0] Error, invalid in parameters\n"},
        {AE_PIPE_ONCHANGE, nullptr, 0, &group, sizeof group,
         "[ae_pipe_ctrl][OnChange][0] Error, invalid in parameters\n"},
        {kOtherCtrl, &group, sizeof group, nullptr, 0, "[ae_pipe_ctrl][0] warning, unknown ctrl item, type:9\n"},
    };
    for (const Case& c : cases) {
        lines().clear();
        lib.ctrl(c.ctrl, 0, c.in, c.in_size, c.out, c.out_size);
        EXPECT_EQ(lines(), Lines{c.want}) << c.want;
    }
}

// A frame as the host runs it on v7_s, with tuning that turns the capture decision on: the
// request and magic numbers and the customer's anchors in, the statistics and both exposures in;
// the pipe information and the decision come back in the host's buffers, every byte the pipe does
// not own as the host left it.
TEST_F(AePipe, FrameWritesThePipeInformationAndTheCaptureDecision) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    std::unique_ptr<config::ae_group_Param> group(new config::ae_group_Param());
    group->flowft.hqc_en = 1;
    group->flowft.hqc_perc = 100;
    group->flowft.hqc_gd = 1500;
    ASSERT_TRUE(ae_db_test::storeGroup(files.param, 5, *group));
    start(0, AE_PIPE_PLATFORM_V7_S);

    int32_t frame[2] = {31, 32};
    std::vector<int32_t> cust(AE_PIPE_CUST_BYTES / 4, 0);
    cust[AE_PIPE_CUST_ENABLE] = 1;
    cust[AE_PIPE_CUST_CURVE_MODE] = 1;
    cust[AE_PIPE_CUST_DARK_TONE] = 100, cust[AE_PIPE_CUST_MID_TONE] = 500, cust[AE_PIPE_CUST_BRIGHT_TONE] = 3000;
    cust[AE_PIPE_CUST_DARK_TONE_TH] = 50, cust[AE_PIPE_CUST_MID_TONE_TH] = 400;
    cust[AE_PIPE_CUST_BRIGHT_TONE_TH] = 3000;
    lib.ctrl_items(AE_PIPE_VSYNC, 0,
                   {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame}, {AE_PIPE_VSYNC_CUST, AE_PIPE_CUST_BYTES, cust.data()}});

    // Ten statistic values at 16-bit full scale; the same exposure now and to come, 1x full ratio.
    std::vector<uint8_t> stat_buffer(AE_PIPE_STAT_BYTES, 0);
    const int32_t rows = 2, cols = 5;
    memcpy(&stat_buffer[AE_PIPE_STAT_ROWS], &rows, 4);
    memcpy(&stat_buffer[AE_PIPE_STAT_COLS], &cols, 4);
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t v = 65520;
        memcpy(&stat_buffer[AE_PIPE_STAT_VALUES + 4 * i], &v, 4);
    }
    ae_pipe_stat_record stat = {1, stat_buffer.data()};
    std::vector<uint8_t> hqc(AE_PIPE_HQC_IN_BYTES, 0);
    const uint32_t full_rto = 1000, gain = 1024, isp = 4096;
    const uint64_t exposure = 10000000;
    memcpy(&hqc[AE_PIPE_HQC_FULL_RTO], &full_rto, 4);
    for (uint32_t record = 0; record < 2; ++record) {
        const size_t entry = record * AE_PIPE_HQC_RECORD_BYTES + AE_PIPE_HQC_ENTRIES + 4 * AE_PIPE_HQC_ENTRY_BYTES;
        memcpy(&hqc[entry + AE_PIPE_HQC_ENTRY_EXP], &exposure, 8);
        memcpy(&hqc[entry + AE_PIPE_HQC_ENTRY_AFE_GAIN], &gain, 4);
        memcpy(&hqc[entry + AE_PIPE_HQC_ENTRY_ISP_GAIN], &isp, 4);
    }
    ae_pipe_info info;
    memset(&info, 0x77, sizeof info);
    info.plat = 1, info.ver = 6101, info.is_gain_dispatch = 0, info.max_x = 4095;
    info.anchor_g1 = 1500, info.anchor_g2 = 1000;
    uint32_t hqc_en = 0x5A5A5A5A;
    ae_pipe_info want = info;
    lib.main_items(0, {{AE_PIPE_MAIN_IN_STAT, sizeof stat, &stat}, {AE_PIPE_MAIN_IN_HQC, AE_PIPE_HQC_IN_BYTES, hqc.data()}},
                   {{AE_PIPE_MAIN_OUT_PIPE_INFO, sizeof info, &info}, {AE_PIPE_MAIN_OUT_HQC_EN, 4, &hqc_en}});

    EXPECT_EQ(hqc_en, 1u);
    want.req = 31, want.mag = 32, want.cust = 1, want.ctrl_enable = 1, want.ltm_gain = 1024;
    // No gain to give: the anchors are the gamma values of the levels (the dark one just below the
    // mid one) and the LTM curve is the axis.
    const int32_t axis[17] = {0,    256,  512,  768,  1024, 1280, 1536, 1792, 2048,
                              2304, 2560, 2816, 3072, 3328, 3584, 3840, 4095};
    memcpy(want.ae_ltm, axis, sizeof axis);
    const int32_t tone[3] = {1573, 1574, 3555}, lnr_tone[3] = {100, 500, 3000}, lnr_th[3] = {50, 400, 3000};
    memcpy(want.anchor_tone, tone, sizeof tone);
    memcpy(want.anchor_th, tone, sizeof tone);
    memcpy(want.anchor_lnr_tone, lnr_tone, sizeof lnr_tone);
    memcpy(want.anchor_lnr_th, lnr_th, sizeof lnr_th);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&info), reinterpret_cast<uint8_t*>(&info + 1)),
              std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&want), reinterpret_cast<uint8_t*>(&want + 1)));
}

// Items are checked against their record's size; shorter items are read over zeros and never past
// the host's size (the buffers here are exactly as long as declared); items without data, and
// item arrays without items, are skipped.
TEST_F(AePipe, ItemsLongerOrShorterThanTheirRecord) {
    lib.platform(0, AE_PIPE_PLATFORM_V7_S);
    ae_algo_item_group none = {0, nullptr};
    lib.init(0, &none, sizeof none);
    setenv("vendor.debug.ae.pipe.log.enable", "1", 1);
    lib.main(0, &none, sizeof none, nullptr, 0);  // the properties take effect

    std::vector<uint8_t> cust_long(AE_PIPE_CUST_BYTES + 1, 0);
    std::vector<uint8_t> cust_short(8, 0);
    cust_short[0] = 1;
    cust_short[4] = 7;  // the first x point
    std::vector<uint8_t> cust_mode(AE_PIPE_CUST_CURVE_MODE * 4 + 8, 0);
    cust_mode[AE_PIPE_CUST_CURVE_MODE * 4] = 2;
    cust_mode[AE_PIPE_CUST_MID_TONE * 4] = 9;
    std::vector<uint8_t> word(1, 1);
    lines().clear();
    lib.ctrl_items(AE_PIPE_VSYNC, 0,
                   {{AE_PIPE_VSYNC_CUST, static_cast<uint32_t>(cust_long.size()), cust_long.data()},
                    {AE_PIPE_VSYNC_CUST, static_cast<uint32_t>(cust_short.size()), cust_short.data()},
                    {AE_PIPE_VSYNC_CUST, static_cast<uint32_t>(cust_mode.size()), cust_mode.data()},
                    {AE_PIPE_VSYNC_LOG, 1, word.data()},
                    {AE_PIPE_VSYNC_FRAME, 8, nullptr},
                    {5, 4, word.data()}});
    EXPECT_EQ(lines(),
              (Lines{"[ae_pipe_ctrl][0] Error, item mismatch, type:4, size:553/552\n",
                     "[ae_pipe_ctrl][input] pf_cust->cust_enable:1,pf_cust->curve_mode:0,pf_cust->dark_tone:0,"
                     "pf_cust->dark_tone_th:0,pf_cust->mid_tone:0,pf_cust->mid_tone_th:0,pf_cust->bright_tone:0,"
                     "pf_cust->bright_tone_th:0\n",
                     "[ae_pipe_ctrl][Vsync][0] cust en:1, curve_mode:0 \n",
                     "[ae_pipe_ctrl][input] pf_cust->cust_enable:0,pf_cust->curve_mode:2,pf_cust->dark_tone:0,"
                     "pf_cust->dark_tone_th:0,pf_cust->mid_tone:9,pf_cust->mid_tone_th:0,pf_cust->bright_tone:0,"
                     "pf_cust->bright_tone_th:0\n",
                     "[ae_pipe_ctrl][Vsync][0] cust en:0, curve_mode:2 anchor_tone:0/9/0, anchor_th:0/0/0\n\n",
                     "[ae_pipe_ctrl][Vsync][0] log:1\n",
                     "[ae_pipe_ctrl][Vsync][0] warning, unknown vsync item, idx:5, type:5\n"}));

    // Main: a statistics record that stops inside its address holds none; a short capture input
    // is read over zeros; out items too long or unknown are reported "in item" as ever.
    std::vector<uint8_t> stat(sizeof(ae_pipe_stat_record) - 1, 0);
    stat[0] = 7;
    memset(stat.data() + offsetof(ae_pipe_stat_record, buffer), 0xAB, stat.size() - offsetof(ae_pipe_stat_record, buffer));
    std::vector<uint8_t> hqc(10, 0);
    std::vector<uint8_t> info(sizeof(ae_pipe_info) + 1, 0x5A);
    std::vector<uint8_t> hqc_en(2, 0x5A);
    lines().clear();
    lib.main_items(0,
                   {{AE_PIPE_MAIN_IN_STAT, static_cast<uint32_t>(stat.size()), stat.data()},
                    {AE_PIPE_MAIN_IN_HQC, static_cast<uint32_t>(hqc.size()), hqc.data()},
                    {AE_PIPE_MAIN_IN_HQC, AE_PIPE_HQC_IN_BYTES + 1, hqc.data()},
                    {2, 4, word.data()}},
                   {{AE_PIPE_MAIN_OUT_PIPE_INFO, static_cast<uint32_t>(info.size()), info.data()},
                    {AE_PIPE_MAIN_OUT_HQC_EN, static_cast<uint32_t>(hqc_en.size()), hqc_en.data()},
                    {AE_PIPE_MAIN_OUT_PIPE_INFO, 100, info.data()},
                    {6, 4, word.data()}});
    EXPECT_EQ(lines_without_props(),
              (Lines{"[ae_pipe_ctrl][Main][0] stat:7/" + ptr(nullptr) + "\n",
                     "[ae_pipe_ctrl][Main][0] AE_PIPE_MAIN_IN_HQC",
                     "[ae_pipe_main][0] Error, item mismatch, type:3, size:" + str(AE_PIPE_HQC_IN_BYTES + 1) + "/" +
                         str(AE_PIPE_HQC_IN_BYTES) + "\n",
                     "[ae_pipe_main][0] warning, unknown main in item, idx:3, type:2\n",
                     "[ae_pipe_main][0] Error, item mismatch, type:2, size:1025/1024\n",
                     "[ae_pipe_main][0] warning, unknown main in item, idx:3, type:6\n",
                     "[update_pipe_info_v7_s][0] update pipe, plat:1515870810, ver:1515870810, req:0, mag:-1\n"}));
    // The pipe information item of 100 bytes gets the frame's numbers (request 0 and magic -1
    // since the init) and nothing beyond its size; without tuning there is no capture decision.
    std::vector<uint8_t> want(sizeof(ae_pipe_info) + 1, 0x5A);
    memset(want.data() + offsetof(ae_pipe_info, req), 0, 4);
    memset(want.data() + offsetof(ae_pipe_info, mag), 0xFF, 4);
    EXPECT_EQ(info, want);
    EXPECT_EQ(hqc_en, std::vector<uint8_t>(2, 0x5A));

    // No out group, and groups whose item array is missing, are empty.
    ae_algo_item_group hollow = {4, nullptr};
    lines().clear();
    lib.main(0, &hollow, sizeof hollow, nullptr, 0);
    lib.main(0, &none, sizeof none, &hollow, sizeof hollow);
    lib.ctrl(AE_PIPE_VSYNC, 0, &hollow, sizeof hollow, nullptr, 0);
    lib.init(0, &hollow, sizeof hollow);
    EXPECT_EQ(lines_without_props(), Lines{full_init_line(0)});

    // Init items: sizes from the records, and the group's size.
    uint32_t init_stat[4] = {};
    ae_pipe_db_config config = {};
    std::vector<uint8_t> db_long(sizeof config + 1, 0);
    lines().clear();
    lib.init_items(0, {{AE_PIPE_INIT_ITEM_STAT, sizeof init_stat, init_stat},
                       {AE_PIPE_INIT_ITEM_WORD, 8, init_stat},
                       {AE_PIPE_INIT_ITEM_DB, static_cast<uint32_t>(db_long.size()), db_long.data()},
                       {AE_PIPE_INIT_ITEM_DB, sizeof config, nullptr},
                       {9, 4, init_stat}});
    ae_algo_item_group group = {0, nullptr};
    lib.init(0, &group, 4);
    lib.main(0, &group, 4, nullptr, 0);
    EXPECT_EQ(lines_without_props(),
              (Lines{"[ae_pipe_init][0] Error, item mismatch, type:0, size:16/12\n",
                     "[ae_pipe_init][0] Error, item mismatch, type:1, size:8/4\n",
                     "[ae_pipe_init][0] Error, item mismatch, type:2, size:" + str(sizeof config + 1) + "/" +
                         str(sizeof config) + "\n",
                     "[ae_pipe_init][0] warning, unknown init item, idx:4, type:9\n", full_init_line(0),
                     "[ae_pipe_init][0] Error, in struct mismatch, size:4/" + kGroupSize + "\n",
                     "[ae_pipe_main][0] Error, in struct mismatch, size:4/" + kGroupSize + "\n"}));
}

}  // namespace

// Host and tuning words at the ends of their ranges on both platforms and in both customer modes:
// every word of the customer record, of the pipe information, of the two exposure records and of
// the statistic (its counts and values) takes the int32 ends, their neighbours and values whose
// products and sums leave 32 bits, the same in every word and mixed; the capture decision's
// tuning words too. The library's arithmetic on them is unsigned (wrapping by definition) or
// bounded before use on 32-bit and 64-bit builds alike: each frame returns a decision of 0 or 1
// and a customer curve of 12-bit levels, and the sanitizer build reports nothing.
TEST_F(AePipe, HostWordsAtTheEndsOfTheirRanges) {
    ASSERT_NO_FATAL_FAILURE(make_tuning());
    const uint32_t words[] = {0x80000000u, 0x80000001u, 0xFFFF0000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFEu,
                              0x40000000u, 0x00010000u, 0x00001000u, 0u,          1u,          0x000003E8u};
    const size_t n = sizeof words / sizeof words[0];
    // Key ids 1 select group set 5, app id 2 set 6: the decision's tuning at its ends either way.
    std::unique_ptr<config::ae_group_Param> group(new config::ae_group_Param());
    group->flowft.hqc_en = 1;
    group->flowft.hqc_perc = INT32_MAX;
    group->flowft.hqc_gd = INT32_MIN;
    ASSERT_TRUE(ae_db_test::storeGroup(files.param, 5, *group));
    group->flowft.hqc_perc = INT32_MIN;
    group->flowft.hqc_gd = INT32_MAX;
    ASSERT_TRUE(ae_db_test::storeGroup(files.param, 6, *group));

    std::vector<uint8_t> stat_buffer(AE_PIPE_STAT_BYTES);
    std::vector<uint8_t> hqc(AE_PIPE_HQC_IN_BYTES);
    std::vector<int32_t> cust(AE_PIPE_CUST_BYTES / 4);
    auto fill = [&](void* at, size_t bytes, size_t first, size_t rotate) {
        for (size_t k = 0; k < bytes / 4; ++k) {
            memcpy(static_cast<uint8_t*>(at) + 4 * k, &words[(first + k * rotate) % n], 4);
        }
    };
    for (uint32_t platform : {AE_PIPE_PLATFORM_V7_0, AE_PIPE_PLATFORM_V7_S}) {
        for (int32_t curve_mode : {0, 1}) {
            if (platform == AE_PIPE_PLATFORM_V7_0 && curve_mode == 1) continue;  // v7_0 has the curve only
            for (int32_t app : {1, 2}) {
                SCOPED_TRACE(testing::Message() << platform << " mode " << curve_mode << " app " << app);
                lib.reset(0);
                Key key;
                key.ids[1] = app;
                start(0, platform, key);
                for (size_t first = 0; first < n; ++first) {
                    for (size_t rotate : {0u, 1u, 5u}) {
                        if (rotate != 0 && first != 0) continue;
                        fill(cust.data(), AE_PIPE_CUST_BYTES, first, rotate);
                        cust[AE_PIPE_CUST_ENABLE] = 1;
                        cust[AE_PIPE_CUST_CURVE_MODE] = curve_mode;
                        int32_t frame[2] = {static_cast<int32_t>(words[first]), static_cast<int32_t>(words[(first + 1) % n])};
                        lib.ctrl_items(AE_PIPE_VSYNC, 0, {{AE_PIPE_VSYNC_FRAME, sizeof frame, frame},
                                                          {AE_PIPE_VSYNC_CUST, AE_PIPE_CUST_BYTES, cust.data()}});
                        // The statistic's values and counts; a count beyond the buffer's room reads
                        // whole rows only.
                        fill(stat_buffer.data() + AE_PIPE_STAT_VALUES, AE_PIPE_STAT_BYTES - AE_PIPE_STAT_VALUES, first,
                             rotate);
                        ae_pipe_stat_record stat = {1, stat_buffer.data()};
                        fill(hqc.data(), hqc.size(), first + 3, rotate);
                        ae_pipe_info info;
                        fill(&info, sizeof info, first + 7, rotate);
                        uint32_t hqc_en = 0x5A5A5A5A;
                        lib.main_items(0,
                                       {{AE_PIPE_MAIN_IN_STAT, sizeof stat, &stat},
                                        {AE_PIPE_MAIN_IN_HQC, AE_PIPE_HQC_IN_BYTES, hqc.data()}},
                                       {{AE_PIPE_MAIN_OUT_PIPE_INFO, sizeof info, &info}, {AE_PIPE_MAIN_OUT_HQC_EN, 4, &hqc_en}});
                        EXPECT_LE(hqc_en, 1u) << first << "/" << rotate;
                        if (curve_mode == 0) {
                            for (int32_t level : info.cust_curve) {
                                EXPECT_GE(level, 0);
                                EXPECT_LE(level, 4095);
                            }
                        }
                    }
                }
            }
        }
    }
}
