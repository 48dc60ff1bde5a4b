// The cached property reader and the uncached one, as the host's get_prop feeds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_property.h"
#include "af_test_host.h"

using af_test::props;

// Texts as tuning tools type them: leading digits count, a text without them is 0, and only an
// unset property takes the caller's default.
TEST(AfProperty, ReadsPropertyTexts) {
    af_test::install(0);
    struct Case { const char* text; int32_t want; } cases[] = {
        {nullptr, -1}, {"", -1}, {"12", 12}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {"4294967297", 1},
    };
    for (const auto& c : cases) {
        if (c.text) props()["vendor.debug.af.dumpif_dev"] = c.text;
        else props().erase("vendor.debug.af.dumpif_dev");
        af_ResetPropertyCache();
        EXPECT_EQ(af_GetProperty(0, AF_PROP_DUMPIF_DEV, -1), c.want) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(af_GetPropertyByName(0, "vendor.debug.af.dumpif_dev", -1), c.want) << (c.text ? c.text : "(unset)");
    }
}

namespace {
// A host that fills all 92 bytes of the value: digits, then letters, no terminator.
int full_get_prop(const char*, char* value) {
    memset(value, 'x', 92);
    memcpy(value, "12", 2);
    return 92;
}
}  // namespace

// The reader terminates the text itself: no read past the 92 bytes (the sanitizer build checks).
TEST(AfProperty, ReadsAGetterThatFillsTheWholeBuffer) {
    af_test::install(0);
    g_ext_func_common.get_prop = full_get_prop;
    EXPECT_EQ(af_GetProperty(0, AF_PROP_LOG_ENABLE, 0), 12);
    EXPECT_EQ(af_GetPropertyByName(0, "vendor.debug.af.enable", 0), 12);
}

// A value, or a default, once read stays until the cache is reset, whatever the device and the
// default; the reader by name always reads anew.
TEST(AfProperty, CachesUntilReset) {
    af_test::install(0);
    EXPECT_EQ(af_GetProperty(0, AF_PROP_DUMPIF_DEV, -1), -1);
    props()["vendor.debug.af.dumpif_dev"] = "3";
    EXPECT_EQ(af_GetProperty(5, AF_PROP_DUMPIF_DEV, 7), -1);
    EXPECT_EQ(af_GetPropertyByName(0, "vendor.debug.af.dumpif_dev", -1), 3);
    af_ResetPropertyCache();
    EXPECT_EQ(af_GetProperty(0, AF_PROP_DUMPIF_DEV, -1), 3);
    EXPECT_EQ(af_GetProperty(0, AF_PROP_COUNT, 9), 9);
}

// The three properties whose default is a device's tuning word are cached per device: a second
// camera gets its own tuning's default, not the first one's. Every other property is shared.
TEST(AfProperty, TuningDefaultsAreCachedPerDevice) {
    af_test::install(0);
    struct Case { uint32_t index; int32_t first; int32_t second; int32_t want_second; } cases[] = {
        {AF_PROP_FV_OPT, 5, 7, 7},
        {AF_PROP_LOCK_EV_RNG, 100, 80, 80},
        {AF_PROP_SOFT_EV_DIFF_THR, 10, 12, 12},
        {AF_PROP_LENS_MOVE_TIME, 5, 7, 5},
    };
    for (const auto& c : cases) {
        af_ResetPropertyCache();
        EXPECT_EQ(af_GetProperty(0, c.index, c.first), c.first) << c.index;
        EXPECT_EQ(af_GetProperty(1, c.index, c.second), c.want_second) << c.index;
        EXPECT_EQ(af_GetProperty(0, c.index, 99), c.first) << c.index;
    }
    // A device without a slot reads each time.
    af_ResetPropertyCache();
    EXPECT_EQ(af_GetProperty(20, AF_PROP_FV_OPT, 4), 4);
    EXPECT_EQ(af_GetProperty(20, AF_PROP_FV_OPT, 6), 6);
}

namespace {
std::vector<std::string> g_hooked;
void hook(uint32_t device, const char* name, int32_t value) {
    g_hooked.push_back(std::to_string(device) + " " + name + " " + std::to_string(value));
}
}  // namespace

// The change hook hears every read that found a value, and nothing else.
TEST(AfProperty, HookHearsFoundValues) {
    af_test::install(0);
    af_SetPropertyHook(hook);
    props()["vendor.debug.af.dumpif"] = "2";
    af_GetProperty(3, AF_PROP_DUMPIF, 0);
    af_GetProperty(3, AF_PROP_DUMPIF, 0);  // cached: no read
    af_GetProperty(3, AF_PROP_DUMPDATA, 0);  // unset
    af_GetPropertyByName(4, "vendor.debug.af.dumpif", 0);
    EXPECT_EQ(g_hooked, (std::vector<std::string>{"3 vendor.debug.af.dumpif 2", "4 vendor.debug.af.dumpif 2"}));
}
