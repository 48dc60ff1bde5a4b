// What each deliverable's share_LibraryInfo changes in the shared code. The same test runs in one
// program per deliverable, each linked with that deliverable's own info source; CAM3A_VARIANT
// (0 auto exposure, 1 pipe, 2 white balance, 3 auto focus) picks the expected row and
// VARIANT_SUITE names the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "db_Function.h"
#include "share_default_func.h"
#include "share_path.h"
#include "share_test_util.h"

namespace {
struct Expected {
    int32_t revision;
    const char* revisionText;
    int32_t minVersion;
    const char* libDir;  // with ZOV_INSTALL_SLASH=/opt/x
    bool tracesPropWrites;
    bool hasRandomKey;
};
constexpr Expected kExpected[] = {
    {13513, "$Rev: 13513 $", 13392, "/opt/x/bin/linux64", true, true},   // libmerrow
    {13513, "$Rev: 13513 $", 13392, "/opt/x/bin/linux32", false, true},  // libsallow (32-bit)
    {13134, "$Rev: 13134 $", 12988, "/opt/x/bin/linux64", true, false},  // libtindle
    {13385, "$Rev: 13385 $", 13392, "/opt/x/bin/linux64", true, true},   // libcorvin
};
const Expected& expected = kExpected[CAM3A_VARIANT];
}  // namespace

TEST(VARIANT_SUITE, RevisionAndVersion) {
    EXPECT_EQ(share_getRevision(), expected.revision);
    EXPECT_STREQ(db_getRevisionString(), expected.revisionText);
    const int32_t library = std::atoi(vaultrix::getVersion().c_str());
    EXPECT_EQ(db_getVersion(), std::max({expected.revision, library, expected.minVersion}));
}

TEST(VARIANT_SUITE, LibDirUnderTheInstallRoot) {
    setenv("ZOV_INSTALL_SLASH", "/opt/x", 1);
    EXPECT_STREQ(share_getLibDir(), expected.libDir);
}

TEST(VARIANT_SUITE, DefaultPropertyWriter) {
    StdoutCapture out;
    EXPECT_EQ(g_ext_func_common.set_prop("CAM3A_VARIANT_PROP", "5"), 0);
    EXPECT_EQ(out.finish(), expected.tracesPropWrites ? "CAM3A_VARIANT_PROP 5\n" : "");
    EXPECT_STREQ(std::getenv("CAM3A_VARIANT_PROP"), "5");
}

TEST(VARIANT_SUITE, RandomKeyGenerator) {
    vaultrix::SQLHandle* connection = nullptr;
    vaultrix::sqlhandle::allocate(&connection, scratchPath("absent.db"));
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(db_getRandomKey(connection, {}, 2).size(), expected.hasRandomKey ? 2u : 0u);
    vaultrix::sqlhandle::deallocate(&connection);
}
