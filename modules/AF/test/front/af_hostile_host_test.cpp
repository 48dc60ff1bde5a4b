// Hostile tuning through the exports: tuning words and camera-debug slot values at the extremes a
// damaged or careless tuning file holds, then frames in every AF mode on AFO statistics the
// simulated lens renders. Nothing is asserted about the focus these devices reach: every call
// returns and the sanitizer build reports nothing.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "af_afo_camera.h"
#include "af_host.h"
#include "af_param_Glue.h"
#include "af_tuning.h"
#include "db_fixture.h"
#include "db_handle_fixture.h"

using namespace cam3a_camera::af_lens;

namespace {

constexpr int32_t kHostile[] = {0, -1, INT32_MIN, INT32_MAX};
// The capacities a table length or count in the block may have, each exceeded by one.
constexpr int32_t kBeyond[] = {11, 17, 31, 37, 65, 257};
// Every mode a frame runs, the triggered ones triggered.
constexpr uint32_t kModes[] = {1, 2, 3, 4, 0, 5, 6, 7, 8, 10, 11, 12};

constexpr const char* kHybridMode = "vendor.debug.hybrid.mode";

int set_prop(const char* name, const char* value) {
    af_host::props()[name] = value;
    return 0;
}

// A night scene: one bright light on a dark ground, which point-light AF takes for a point light.
Image night_light() {
    Image img;
    img.width = 128;
    img.height = 96;
    img.pixels.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), 12);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            if ((x - 64) * (x - 64) + (y - 48) * (y - 48) <= 576) img.pixels[static_cast<size_t>(y * img.width + x)] = 255;
        }
    }
    return img;
}

// The words that turn the focus sources on, as a tuning engineer sets them for this lens: phase
// detection with its weak and strong confidences and an 11-position hybrid table, the PD-assisted
// fine search of the adapter (its ratios, speed and range; below the tracking confidence the lens
// goes the whole way and hands over to the fine search), the depth-map windows with their change
// counts, point-light AF with a low area-ratio floor and a gyro scene-change detector with a
// PD-variance trigger.
void source_tuning(af_tuning::NvramBlock& b) {
    loop_search_tuning(b.get());
    pd_hybrid_tuning(b.get());
    pd_fine_search_tuning(b.get());
    pd_move_tuning(b.get());
    af_tuning::edit_block<af_hb_View>(b.get()->hb, [](af_hb_View& v) {
        v.flags = 0x80;
        v.depth_map_bits = 1;
    });
    af_tuning::edit_block<af_revs_View>(b.get()->revs, [](af_revs_View& v) {
        v.md_chg_cnt[0] = 2;
        v.md_chg_cnt[1] = 2;
    });
    af_tuning::edit_block<af_pl_View>(b.get()->pl, [](af_pl_View& v) {
        v.pl_fs = 1;
        v.rmin_x100 = 100;  // RMin 1
    });
    gyro_scene_tuning(b.get());
    af_tuning::edit_block<af_scene0_View>(b.get()->scene0, [](af_scene0_View& v) { v.variance_thr = 1000; });
}

struct Rig {
    af_host::Corvin lib;
    AfoCamera cam;
    AfoCamera night;
    uint32_t device;

    explicit Rig(uint32_t d) : device(d) {
        lib.load();
        ext_func_common functions = {cam3a_test::LoggerCapture::log, af_host::get_prop, set_prop, nullptr};
        lib.process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions),
                    sizeof functions);
        cam.scene.image = camera_photo();
        cam.scene.sharpest = 520;
        night.scene.image = night_light();
        night.scene.sharpest = 300;
    }
    void start(af_tuning::NvramBlock& block) {
        lib.init_with(device, nullptr, 0);
        lib.init_v2(device, &block);
    }
    void stop() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }
    // The statistics of the day or the night scene seen at a lens position, rendered once: the
    // runs come back to the same positions again and again.
    std::map<int32_t, std::vector<uint8_t>> rendered[2];
    std::vector<uint8_t>& afo(bool dark, int32_t dac) {
        std::map<int32_t, std::vector<uint8_t>>& seen = rendered[dark ? 1 : 0];
        auto it = seen.find(dac);
        if (it == seen.end()) it = seen.emplace(dac, (dark ? night : cam).frame(dac)).first;
        return it->second;
    }
    // The focus sources on the frames of a host with a phase-detection library and a depth map
    // (every frame carries PD lists and the centre window's depth-map record): single AF on a
    // point light at night (the point-light feed of the search), a touch in single AF with PD
    // lists of middling confidence off the contrast peak (the hybrid move, then the fine search),
    // then a pan in continuous AF (the scene's hybrid trigger, the move and its fine search).
    void sources() {
        std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, device, cam.config()));
        PdScene pd;
        pd.sharpest = 490;
        pd.confidence = 70;
        uint64_t rng = 5;
        af_md_Values& md = host->record;
        md.slot_count = 1;
        md.slot_pd_index[0] = 100;
        md.fg[0][0] = 700;
        md.fg[0][1] = 100;
        md.bg[0][0] = 200;
        md.bg[0][1] = 90;
        md.map[0].columns = 2;
        md.map[0].rows = 2;
        md.map[0].mask[0] = 0xF;
        md.slot_valid[0] = 1;
        int32_t at = 300;
        auto frame = [&](bool dark) {
            host->list_a = pd_list(pd, at, 2, 2, &rng);
            af_WinStatBuf& l = host->list_a;  // the touch area's own window
            l.kind[l.count] = 1;
            l.target_dac[l.count] = l.target_dac[0];
            l.confidence[l.count] = l.confidence[0];
            l.windows[l.count] = af_WinStatWindow{1800, 1300, 400, 400, l.count};
            ++l.count;
            host->frame(at, afo(dark, at));
            if (host->out.focus_pos >= 0 && host->out.focus_pos <= 1023) at = host->out.focus_pos;
        };
        host->in.lv = 10;
        host->in.iso = 1600;
        host->set_mode(1);
        host->command(AF_TRIGGER);
        for (int32_t i = 0; i < 14; ++i) frame(true);
        host->in.lv = 80;
        host->in.iso = 100;
        for (int32_t i = 0; i < 3; ++i) frame(false);
        host->in.state_word = 1;
        host->command(AF_TRIGGER);
        host->request_touch_pd_windows(af_PdWindow{1, 1800, 1300, 400, 400, 0});
        for (int32_t i = 0; i < 9; ++i) frame(false);
        host->in.state_word = 0;
        host->set_mode(3);
        pd.confidence = 90;
        host->in.gyro_valid = 1;
        for (int32_t i = 0; i < 10; ++i) {
            host->in.gyro[0] = i < 4 ? 300 : 0;
            host->in.gyro[1] = i < 4 ? 400 : 0;
            frame(false);
        }
        host->in.gyro_valid = 0;
    }
    // Frames in every mode, the lens following the device's command at once; the triggered
    // single AF, full scan and local full scan get the frames that take them into their searches.
    void every_mode() {
        std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(lib.process, device, cam.config()));
        int32_t at = 300;
        for (uint32_t mode : kModes) {
            host->set_mode(mode);
            host->command(AF_TRIGGER);
            const int32_t frames = mode == 1 || mode == 7 || mode == 11 ? 6 : 1;
            for (int32_t i = 0; i < frames; ++i) {
                host->frame(at, afo(false, at));
                if (host->out.focus_pos >= 0 && host->out.focus_pos <= 1023) at = host->out.focus_pos;
            }
        }
    }
};

// Words at values that once reached a fault, run first whatever the turn gives their words:
// {byte, value}.
struct Found {
    size_t offset;
    int32_t value;
};
constexpr Found kFound[] = {
    // the last focus-table position far below the first: the zoom effect's table span overflowed
    {offsetof(af_NvramData, calitable) + offsetof(af_calitable_View, pos[9]), INT32_MIN},
};

// Every word of the tuning block's sub-blocks (the group record's 5,896 bytes), one at a time, at
// 0, -1, the extremes or a table capacity plus one: each word at one of them in turn, every word
// at all of them with CAM3A_AF_HOSTILE_ALL set (a sweep of minutes in the sanitizer build). Half
// the runs start from the tuning with the focus sources on and add their frames, so that a
// hostile word reaches the hybrid tracking, the fine search, the depth map and the point-light
// feed. The runs go round the twenty devices: each is also a start-stop cycle for LeakSanitizer.
TEST(AfHostile, EveryTuningWordAtHostileValues) {
    const bool all = getenv("CAM3A_AF_HOSTILE_ALL") != nullptr;
    Rig rig(0);
    uint32_t runs = 0;
    auto run = [&](size_t offset, int32_t v, bool sources) {
        SCOPED_TRACE(::testing::Message() << "byte " << offset << " = " << v << (sources ? " on the sources" : ""));
        af_tuning::NvramBlock block;
        if (sources) source_tuning(block);
        block.word(offset, v);
        if (sources) {
            af_host::props()[kHybridMode] = "2";  // phase detection alone
        } else {
            af_host::props().erase(kHybridMode);
        }
        rig.device = runs++ % 20;  // each run a start-stop cycle of one of the twenty devices
        rig.start(block);
        rig.every_mode();
        if (sources) rig.sources();
        rig.stop();
        cam3a_test::LoggerCapture::clear();
    };
    for (const Found& f : kFound) {
        run(f.offset, f.value, false);
        run(f.offset, f.value, true);
    }
    std::vector<int32_t> values(std::begin(kHostile), std::end(kHostile));
    values.insert(values.end(), std::begin(kBeyond), std::end(kBeyond));
    // Runs alternate between the plain tuning and the one with the sources on: a word's runs in
    // turns of ten words, its values in turn with CAM3A_AF_HOSTILE_ALL.
    for (size_t offset = 0; offset < offsetof(af_NvramData, reserved_5896); offset += 4) {
        const size_t w = offset / 4;
        for (size_t k = 0; k < values.size(); ++k) {
            if (all || k == w % values.size()) run(offset, values[k], (w / values.size() + k) % 2 == 1);
        }
    }
    af_host::props().erase(kHybridMode);
}

// Every camera-debug command id (and the ids either side of the table) with zero to nine values at
// 0, -1, the extremes or a capacity plus one, and with one of the first four values hostile among
// plausible small ones: the tuning slots the commands set (the full-scan grid and step, the state,
// the sync and zoom-tracking words among them) then drive frames in every mode, and for every
// other command the focus sources' frames.
TEST(AfHostile, CameraDebugCommandsAtHostileValues) {
    constexpr uint32_t kDev = 4;
    af_host::props()["vendor.debug.af.enable.4"] = "1";
    const std::string input = "vendor.debug.af.input.4";
    Rig rig(kDev);
    std::vector<int32_t> values(std::begin(kHostile), std::end(kHostile));
    values.insert(values.end(), std::begin(kBeyond), std::end(kBeyond));
    std::unique_ptr<AfoHostFrame> host(new AfoHostFrame(rig.lib.process, kDev, rig.cam.config()));
    auto send = [&](const std::string& line) {
        af_host::props()[input] = line;
        host->frame(300, rig.afo(false, 300));
    };
    for (int32_t id = -1; id <= 39; ++id) {
        // Every other command on the tuning with the focus sources on, followed by their frames.
        const bool sources = id % 2 != 0;
        af_tuning::NvramBlock block;
        if (sources) {
            source_tuning(block);
            af_host::props()[kHybridMode] = "2";
        } else {
            af_host::props().erase(kHybridMode);
        }
        rig.start(block);
        if (id == -1) {  // the channel serves this device
            send("7");
            ASSERT_EQ(af_host::props()["vendor.debug.af.output.4"].rfind("InfoGet ", 0), 0u);
        }
        for (int32_t v : values) {
            SCOPED_TRACE(::testing::Message() << "command " << id << " value " << v);
            std::string line = std::to_string(id);
            send(line);
            for (int32_t n = 1; n <= 9; ++n) {
                line += " " + std::to_string(v);
                send(line);
            }
            for (int32_t n = 1; n <= 4; ++n) {
                for (int32_t i = 0; i < n; ++i) {
                    line = std::to_string(id);
                    for (int32_t j = 0; j < n; ++j) line += " " + std::to_string(j == i ? v : 3);
                    send(line);
                }
            }
            rig.every_mode();
            if (sources) rig.sources();
            cam3a_test::LoggerCapture::clear();
        }
        rig.stop();
    }
    af_host::props().erase(input);
    af_host::props().erase(kHybridMode);
}

// Damaged parameter databases reach the device through its own handle: files cut short, single
// bits flipped, BLOBs one byte short or long, text where an integer belongs. The scenario key then
// loads either the stored set (its word) or nothing (the host's tuning stays), and frames run.
TEST(AfHostile, DamagedDatabasesKeepATuning) {
    cam3a_test::ScratchDir dir;
    af_tuning::NvramBlock stored;
    af_tuning::edit_block<af_common_View>(stored.get()->common, [](af_common_View& v) { v.hw_config_latency = 111; });
    af_tuning::AfDatabase db;
    ASSERT_TRUE(af_tuning::createAfDatabase(dir.path(), {{1, stored}}, &db));
    const std::string whole_param = cam3a_test::readFile(db.param), whole_map = cam3a_test::readFile(db.map);
    ASSERT_FALSE(whole_param.empty());
    ASSERT_FALSE(whole_map.empty());
    constexpr uint32_t kDev = 7;
    Rig rig(kDev);
    rig.lib.keep_loaded = true;  // the device's database handle lives as long as the library
    af_CreateInfo info = {db.map.c_str(), db.param.c_str(), 0, 0};
    // One damage: the files as given (the other one whole), or a statement run on whole files.
    int32_t word = 0;
    auto run = [&](const std::string& what, const std::string& param, const std::string& map, const std::string& sql = "",
                   bool on_map = false) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(cam3a_test::writeFile(db.param, param));
        ASSERT_TRUE(cam3a_test::writeFile(db.map, map));
        if (!sql.empty()) {
            ASSERT_TRUE(cam3a_test::runSql(on_map ? db.map : db.param, sql));
        }
        rig.lib.init_with(kDev, &info, sizeof info);
        af_tuning::NvramBlock host;
        af_tuning::edit_block<af_common_View>(host.get()->common, [](af_common_View& v) { v.hw_config_latency = 5; });
        rig.lib.init_v2(kDev, &host);
        af_tuning::ParamKey key = af_tuning::paramKey();
        rig.lib.process(kDev, AF_SET_PARAM_MAP_KEY_ORG, reinterpret_cast<af_ProcessParam*>(&key), sizeof key);
        word = rig.lib.tuning_word(kDev, AF_TUNING_COMMON, 8);
        EXPECT_TRUE(word == 5 || word == 111) << word;
        rig.every_mode();
        rig.stop();
        cam3a_test::LoggerCapture::clear();
    };
    run("whole", whole_param, whole_map);
    EXPECT_EQ(word, 111);  // the stored set is what the key loads
    for (const std::string* file : {&whole_param, &whole_map}) {
        const bool param = file == &whole_param;
        for (size_t size : {size_t{0}, size_t{100}, size_t{1024}, file->size() / 2, file->size() - 1}) {
            const std::string cut = file->substr(0, size);
            run((param ? "param cut to " : "map cut to ") + std::to_string(size), param ? cut : whole_param,
                param ? whole_map : cut);
        }
        for (size_t n = 0; n < 48; ++n) {
            std::string flipped = *file;
            const size_t at = (n * 7919 + 13) % flipped.size();
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (n % 8)));
            run((param ? "param bit flip at " : "map bit flip at ") + std::to_string(at), param ? flipped : whole_param,
                param ? whole_map : flipped);
        }
    }
    for (const auto& column : cam3a_test::boundColumns(af_param_mapPointers)) {
        for (size_t size : {column.second - 1, column.second + 1, size_t{0}}) {
            run(column.first + " of " + std::to_string(size) + " bytes", whole_param, whole_map,
                "UPDATE af_group_Param SET \"" + column.first + "\" = zeroblob(" + std::to_string(size) + ")");
        }
        run(column.first + " as text", whole_param, whole_map,
            "UPDATE af_group_Param SET \"" + column.first + "\" = 'text'");
    }
    run("set id as text", whole_param, whole_map, "UPDATE af_group_Param SET af_group_ParamID = 'one'");
    run("version as a blob", whole_param, whole_map, "UPDATE af_group_Param SET Version = x'00ff'");
    run("map set id as text", whole_param, whole_map, "UPDATE af_ParamMap SET af_ParamID = 'one'", true);
    run("map row id as text", whole_param, whole_map, "UPDATE af_ParamMap SET af_ParamMapID = 'one'", true);
}

// Start-stop cycles over the twenty devices and the one past them: af_Init, AF_INIT_V2 with items
// of the wrong size (the library's local copies), the window-statistics buffer of command 46, a
// triggered frame or two, af_Finalize. LeakSanitizer reports nothing at the end. (With the tuning
// sweep's runs, which go round the same devices, the program makes some 2,500 cycles.)
TEST(AfHostile, StartStopCyclesLeaveNothing) {
    af_host::Corvin lib;
    lib.load();
    AfoCamera cam;
    cam.scene.image = camera_photo();
    cam.scene.sharpest = 520;
    std::vector<uint8_t> afo = cam.frame(300);
    for (int32_t n = 0; n < 1050; ++n) {
        const uint32_t device = static_cast<uint32_t>(n % 21);
        lib.init_with(device, nullptr, 0);
        af_tuning::NvramBlock block;
        af_InitInput record = af_tuning::initInput();
        af_HwConfig hw = {};
        af_InitOutput out = {};
        // Every third cycle the tuning block is short and the output long: both served by copies.
        const bool odd = n % 3 == 0;
        af_ProcessItem items[4] = {{0, 0, &record, sizeof record, 0},
                                   {1, 0, &hw, sizeof hw, 0},
                                   {2, 0, block.get(), odd ? 6000 : 6408, 0},
                                   {3, 0, &out, static_cast<int32_t>(sizeof out) + (odd ? 0 : -4), 0}};
        af_ProcessParam param = {4, 0, items};
        lib.process(device, AF_INIT_V2, &param, sizeof param);
        af_ProcessItem alloc[2] = {{0, 0, nullptr, 1888 + n % 5 * 100, 0}, {}};
        af_ProcessParam alloc_param = {2, 0, alloc};
        lib.process(device, AF_ALLOC_WIN_STAT_BUFFER, &alloc_param, sizeof alloc_param);
        AfoHostFrame host(lib.process, device, cam.config());
        host.set_mode(n % 2 ? 1 : 2);
        host.command(AF_TRIGGER);
        for (int32_t i = 0; i <= n % 2; ++i) host.frame(300, afo);
        lib.finalize(device, nullptr, 0, nullptr, nullptr);
        cam3a_test::LoggerCapture::clear();
    }
}

}  // namespace
