#include "share_path.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdlib>
#include <string>

#include "share_test_util.h"

// The install root: the variable when set, even empty; otherwise the device root when its data
// folder exists, else the current folder. Not cached.
TEST(SharePath, InstallRootFollowsTheEnvironment) {
    const std::string device = share_exists("/vendor/bin/harnix/DataSet") ? "/vendor/bin/harnix" : ".";
    struct Case { const char* value; std::string want; } cases[] = {
        {"/opt/x", "/opt/x"}, {"", ""}, {nullptr, device}, {"/again", "/again"},
    };
    for (const auto& c : cases) {
        if (c.value) setenv("ZOV_INSTALL_SLASH", c.value, 1);
        else unsetenv("ZOV_INSTALL_SLASH");
        EXPECT_EQ(share_getInstallRoot(), c.want) << (c.value ? c.value : "(unset)");
    }
}

TEST(SharePath, PythonCommandDefaultsToPython3) {
    unsetenv("PATH_PYTHON");
    EXPECT_EQ(share_getPythonCmd(), "python3");
    setenv("PATH_PYTHON", "/usr/bin/python3.11", 1);
    EXPECT_EQ(share_getPythonCmd(), "/usr/bin/python3.11");
}

// Built once from the install root and kept, even when the variable changes later.
TEST(SharePath, LibDirUnderTheInstallRootIsKept) {
    setenv("ZOV_INSTALL_SLASH", "/opt/x", 1);
    EXPECT_STREQ(share_getLibDir(), "/opt/x/bin/linux64");
    setenv("ZOV_INSTALL_SLASH", "/opt/y", 1);
    EXPECT_STREQ(share_getLibDir(), "/opt/x/bin/linux64");
    unsetenv("ZOV_INSTALL_SLASH");
    EXPECT_STREQ(share_getLibDir(), "/opt/x/bin/linux64");
}

// Without the variable the device library folder is used, and there is no fallback to the
// device install root.
TEST(SharePath, LibDirWithoutInstallRoot) {
    unsetenv("ZOV_INSTALL_SLASH");
    EXPECT_STREQ(share_getLibDir(), share_exists("/vendor") ? "/vendor/lib64" : ".");
}

TEST(SharePath, TempDirOf127CharactersIsUsedAndKept) {
    const std::string dir = "/" + std::string(126, 't');
    setenv("TMPDIR", dir.c_str(), 1);
    EXPECT_EQ(std::string(share_getTempDir()), dir);
    setenv("TMPDIR", "/elsewhere", 1);
    EXPECT_EQ(std::string(share_getTempDir()), dir);
}

TEST(SharePath, TempDirOf128CharactersFallsBackToCurrentFolder) {
    setenv("TMPDIR", ("/" + std::string(127, 't')).c_str(), 1);
    EXPECT_STREQ(share_getTempDir(), ".");
    unsetenv("TMPDIR");
    EXPECT_STREQ(share_getTempDir(), ".");
}

TEST(SharePath, TempDirUnsetIsTmp) {
    unsetenv("TMPDIR");
    EXPECT_STREQ(share_getTempDir(), share_exists("/tmp") ? "/tmp" : ".");
}

TEST(SharePath, ExistsAndMkdir) {
    const std::string dir = scratchPath("made_dir");
    EXPECT_EQ(share_exists(dir.c_str()), 0);
    EXPECT_EQ(share_mkdir(dir.c_str()), 0);
    EXPECT_EQ(share_exists(dir.c_str()), 1);
    EXPECT_EQ(share_mkdir(dir.c_str()), -1);  // already there
    EXPECT_EQ(share_exists(nullptr), 0);
    rmdir(dir.c_str());
}

TEST(SharePath, SleepWaitsAtLeastTheGivenTime) {
    timeval before{}, after{};
    gettimeofday(&before, nullptr);
    share_sleepMs(30);
    gettimeofday(&after, nullptr);
    const long elapsedUs = (after.tv_sec - before.tv_sec) * 1000000L + (after.tv_usec - before.tv_usec);
    EXPECT_GE(elapsedUs, 30000);
}
