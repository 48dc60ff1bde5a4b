// The tuning-slot commands and callbacks the search adapter forwards, the per-frame property
// reader, and the same commands arriving through the device's camera-debug channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_core.h"
#include "af_debug_callbacks.h"
#include "af_init.h"
#include "af_log_module.h"
#include "af_main.h"
#include "af_property.h"
#include "af_test_host.h"
#include "af_tuning.h"
#include "db_fixture.h"

namespace af_debug_callbacks_test {

using af_test::props;

namespace {

af_Main_Data* initialised(uint32_t device) {
    AF_Create_Log(device);
    af_core_CreateModules(device, 0);
    af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = {};
    af_InitOutput out = {};
    initAF(af_Device(device), &in, &hw, nullptr, &out);
    return AF_GetBuf_Main(device);
}

cam_debug_msg msg(std::vector<int32_t> words) {
    cam_debug_msg m = {};
    m.count = static_cast<int32_t>(words.size());
    for (size_t i = 0; i < words.size() && i < CAM_DEBUG_MAX_VALUES; ++i) m.values[i] = words[i];
    return m;
}

std::vector<int32_t> words(const cam_debug_msg& m) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < m.count && i < CAM_DEBUG_MAX_VALUES; ++i) out.push_back(m.values[i]);
    return out;
}

// The properties as a tool sets them: the channel writes its reply through set_prop.
int set_prop(const char* name, const char* value) {
    props()[name] = value;
    return 0;
}

}  // namespace

// Reads and writes of the slots: a read answers the slot's values, a write stores as many values
// as both the slot and the request hold and answers them; more than 10 words, or none, are
// refused, as is a context that is no device's Main buffer.
TEST(AfTuningSlots, ReadsAndWritesThroughTheCallbacks) {
    af_test::install(0);
    af_Main_Data* main = initialised(0);
    ASSERT_NE(main, nullptr);
    main->slots.ai_seg = 6;
    int32_t not_main[4] = {0, 0, 0, 0};
    struct Case {
        af_search_Callback callback;
        void* context;
        std::vector<int32_t> request;
        int32_t result;
        std::vector<int32_t> reply;
    } cases[] = {
        {afc_cbAFFullScanParam, main, {14, 1, 4, 4, 0}, 0, {14, 1, 4, 4, 0}},
        {afc_cbAFFullScanParam, main, {14}, 0, {14, 1, 4, 4, 0}},
        {afc_cbAFFullScanParam, main, {14, 7}, 0, {14, 7}},              // fewer values: the first only
        {afc_cbAFFullScanParam, main, {14}, 0, {14, 7, 4, 4, 0}},
        {afc_cbAFAiSeg, main, {9}, 0, {9, 6}},
        {afc_cbAFAiSeg, main, {9, 1, 2, 3}, 0, {9, 1}},                  // more values than the slot
        {afc_cbAFZoomTrackMode, main, {38}, 0, {38, -1}},
        {afc_cbAFAiSeg, main, {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 2, {}},  // 12 words
        {afc_cbAFAiSeg, main, {}, 2, {}},                                // no words
        {afc_cbAFAiSeg, nullptr, {9}, 2, {}},
        {afc_cbAFAiSeg, not_main, {9}, 2, {}},
        {afc_cbInfoGet, main, {7}, 0, {7, 6076}},
        {afc_cbPropReset, main, {8, 1}, 0, {8, 2}},
        {afc_cbAFDacAccess, main, {6}, 0, {6, main->results.output.focus_pos}},
        {afc_cbAFDacAccess, main, {6, 333}, 0, {6, main->results.output.focus_pos}},
        {afc_cbDBIDAssign, main, {4}, 2, {}},                            // no parameter-map row
        {afc_cbDBIDAssign, main, {}, 2, {}},
        {afc_cbDBParamReload, main, {3, 0}, 2, {}},                      // without the set
        {afc_cbAFDacAccess, main, {}, 0, {0, main->results.output.focus_pos}},  // writes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request of " << c.request.size() << " words, id "
                                        << (c.request.empty() ? -1 : c.request[0]));
        const cam_debug_msg request = msg(c.request);
        cam_debug_msg reply = msg({-5});
        EXPECT_EQ(c.callback(c.context, &request, &reply), c.result);
        if (c.result == 0) {
            EXPECT_EQ(words(reply), c.reply);
        }
    }
    EXPECT_EQ(main->slots.full_scan_param[0], 7);
    EXPECT_EQ(main->slots.full_scan_param[1], 4);
    EXPECT_EQ(main->slots.ai_seg, 1);
    EXPECT_EQ(main->slots.zoom_track_dac_info[1], 333);
    const cam_debug_msg request = msg({9});
    EXPECT_EQ(afc_cbAFAiSeg(main, &request, nullptr), 2);
    EXPECT_EQ(afc_accessTuningSlot(main, &request, nullptr, 5), 2);
}

// PropReset {8} empties the property cache: a changed property is seen afterwards.
TEST(AfTuningSlots, PropResetClearsThePropertyCache) {
    af_test::install(0);
    af_Main_Data* main = initialised(1);
    props()["vendor.debug.af.logstat"] = "3";
    af_ResetPropertyCache();
    EXPECT_EQ(af_GetProperty(1, AF_PROP_LOGSTAT, 0), 3);
    props()["vendor.debug.af.logstat"] = "4";
    EXPECT_EQ(af_GetProperty(1, AF_PROP_LOGSTAT, 0), 3);
    const cam_debug_msg request = msg({8});
    cam_debug_msg reply = {};
    EXPECT_EQ(afc_cbPropReset(main, &request, &reply), 0);
    EXPECT_EQ(words(reply), (std::vector<int32_t>{8, 0}));
    EXPECT_EQ(af_GetProperty(1, AF_PROP_LOGSTAT, 0), 4);
}

// While "vendor.debug.af.enable" is set the per-frame reader puts every slot property (or its
// default) into its slot, overwriting what the channel wrote; while it is 0 the writes hold.
TEST(AfTuningSlots, PropertiesOverwriteChannelWritesWhileEnabled) {
    af_test::install(0);
    af_Main_Data* main = initialised(2);
    const cam_debug_msg write = msg({14, 1, 5, 6, 1});
    cam_debug_msg reply = {};
    ASSERT_EQ(afc_cbAFFullScanParam(main, &write, &reply), 0);
    afc_readDebugProperties(af_Device(2));
    EXPECT_EQ(main->slots.full_scan_param[1], 5);

    props()["vendor.debug.af.enable"] = "1";
    props()["vendor.debug.af.localfullscan.dual"] = "2";
    props()["vendor.autotesttool.enable"] = "1";
    af_ResetPropertyCache();
    afc_readDebugProperties(af_Device(2));
    EXPECT_EQ(main->slots.full_scan_param[0], 2);
    EXPECT_EQ(main->slots.full_scan_param[1], 3);   // the default
    EXPECT_EQ(main->slots.full_scan_param[2], 3);
    EXPECT_EQ(main->slots.full_scan_param[3], 0);
    EXPECT_EQ(main->slots.hw_set_min_thr, 3000);
    EXPECT_EQ(main->slots.zoom_track_mode, -1);
    EXPECT_EQ(main->locks.init.autotest, 1);
    // Read by name every time: a changed property needs no cache reset.
    props()["vendor.debug.af.localfullscan.dual"] = "8";
    afc_readDebugProperties(af_Device(2));
    EXPECT_EQ(main->slots.full_scan_param[0], 8);
}

// The channel end to end: with the device's "enable" property at 1 when it is initialised, a
// command in its "input" property reaches the slot through the adapter and the interface's pair
// for that command, and the reply goes to "output".
TEST(AfTuningSlots, ChannelCommandsReachTheSlots) {
    af_test::install(0);
    g_ext_func_common.set_prop = set_prop;
    props()["vendor.debug.af.enable.3"] = "1";
    af_Main_Data* main = initialised(3);
    ASSERT_EQ(main->search.channel.enabled, 1);
    struct Case {
        const char* input;
        const char* output;
    } cases[] = {
        {"14 1 4 4 0", "AFFullScanParam 1 4 4 0 "},
        {"38 2", "AFZoomTrackMode 2 "},
        {"7", "InfoGet 6076 "},
        {"9", "AFAiSeg 0 "},
    };
    for (const Case& c : cases) {
        props()["vendor.debug.af.input.3"] = c.input;
        props()["vendor.debug.af.output.3"] = "";
        cam_debug_run(&main->search.channel);
        EXPECT_EQ(props()["vendor.debug.af.output.3"], c.output) << c.input;
        EXPECT_EQ(props()["vendor.debug.af.input.3"], "") << c.input;
    }
    EXPECT_EQ(main->slots.full_scan_param[1], 4);
    EXPECT_EQ(main->slots.zoom_track_mode, 2);
}

// The database commands on a device with a parameter database: DBIDAssign loads the set it names
// (its blocks are then in use) and reads it back; DBParamReload drops the set from the cache and
// loads it again, so an edit of the set on disk takes effect. Both re-apply the tuning.
TEST(AfTuningSlots, DatabaseCommandsAssignAndReloadSets) {
    cam3a_test::ScratchDir dir;
    af_tuning::NvramBlock one;
    af_tuning::edit_block<af_common_View>(one.get()->common, [](af_common_View& v) { v.hw_config_latency = 111; });
    af_tuning::NvramBlock two;
    af_tuning::edit_block<af_common_View>(two.get()->common, [](af_common_View& v) { v.hw_config_latency = 222; });
    af_tuning::edit_block<af_revs_View>(two.get()->revs, [](af_revs_View& v) { v.version = 22; });
    af_tuning::AfDatabase db;
    ASSERT_TRUE(af_tuning::createAfDatabase(dir.path(), {{1, one}, {2, two}}, &db));
    af_test::install(0);
    props()["vendor.debug.af.log.enable"] = "1";
    AF_Create_Log(7);
    af_core_CreateModules(7, 0);
    const af_CreateInfo info = {db.map.c_str(), db.param.c_str(), 0, 0};
    ASSERT_EQ(af_core_AttachDatabase(af_Device(7), &info), 0);
    af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = {};
    initAF(af_Device(7), &in, &hw, nullptr, nullptr);
    af_Main_Data* main = AF_GetBuf_Main(7);
    auto latency = [main] { return main->tuning.common->hw_config_latency; };
    EXPECT_EQ(latency(), 0);

    cam_debug_msg reply = {};
    const cam_debug_msg assign = msg({4, 2});
    cam3a_test::LoggerCapture::clear();
    ASSERT_EQ(afc_cbDBIDAssign(main, &assign, &reply), 0);
    EXPECT_EQ(words(reply), (std::vector<int32_t>{4, 2}));
    EXPECT_EQ(latency(), 222);
    EXPECT_EQ(cam3a_test::LoggerCapture::lines().back(), "[afc_updateParameter] param ver 22\n");
    const cam_debug_msg read = msg({4});
    ASSERT_EQ(afc_cbDBIDAssign(main, &read, &reply), 0);
    EXPECT_EQ(words(reply), (std::vector<int32_t>{4, 2}));

    af_tuning::edit_block<af_common_View>(two.get()->common, [](af_common_View& v) { v.hw_config_latency = 333; });
    ASSERT_TRUE(af_tuning::storeAfSet(db, 2, two));
    const cam_debug_msg reload = msg({3, 0, 2});
    ASSERT_EQ(afc_cbDBParamReload(main, &reload, &reply), 0);
    EXPECT_EQ(words(reply), (std::vector<int32_t>{3, 0, 2}));
    EXPECT_EQ(latency(), 333);
}

}  // namespace af_debug_callbacks_test
