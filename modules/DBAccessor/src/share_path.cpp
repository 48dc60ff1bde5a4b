/*
 * Lookups that turn environment variables and existing folders into paths, plus thin wrappers over
 * system calls. The install root and interpreter are read on each call, whereas the temporary
 * folder and an environment-based library folder are cached, so later changes to their variables
 * go unnoticed.
 */
#include "share_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "share_library_info.h"

namespace {
constexpr const char kInstallRootVar[] = "ZOV_INSTALL_SLASH";
constexpr size_t kTempDirCapacity = 128;  // "TMPDIR" must fit with its terminator

// Process-wide caches, never reset.
char* g_libDir = nullptr;
bool g_tempDirKnown = false;
char g_tempDir[kTempDirCapacity];
}  // namespace

int share_exists(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 ? 1 : 0;
}

int share_mkdir(const char* path) {
    if (!path) return -1;
    return mkdir(path, 0777);
}

std::string share_getInstallRoot() {
    if (const char* root = std::getenv(kInstallRootVar)) return root;
    if (share_exists("/vendor/bin/harnix/DataSet")) return "/vendor/bin/harnix";
    return ".";
}

std::string share_getPythonCmd() {
    if (const char* cmd = std::getenv("PATH_PYTHON")) return cmd;
    return "python3";
}

const char* share_getLibDir() {
    if (g_libDir) return g_libDir;
    const char* root = std::getenv(kInstallRootVar);
    // This result is not cached, so the variable can still take effect if it is set before a later
    // call.
    if (!root) return share_exists("/vendor") ? share_libraryInfo.vendorLibDir : ".";
    const size_t rootLength = std::strlen(root);
    const size_t subLength = std::strlen(share_libraryInfo.installLibSubdir);
    char* dir = static_cast<char*>(std::malloc(rootLength + subLength + 1));
    if (!dir) return nullptr;
    std::memcpy(dir, root, rootLength);
    // The extra byte copies the terminator along with the sub-folder.
    std::memcpy(dir + rootLength, share_libraryInfo.installLibSubdir, subLength + 1);
    g_libDir = dir;
    return g_libDir;
}

const char* share_getTempDir() {
    if (!g_tempDirKnown) {
        const char* dir = std::getenv("TMPDIR");
        if (!dir) dir = share_exists("/tmp") ? "/tmp" : ".";
        else if (std::strlen(dir) >= kTempDirCapacity) dir = ".";
        std::strcpy(g_tempDir, dir);
        g_tempDirKnown = true;
    }
    return g_tempDir;
}

void share_sleepMs(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    // 1500 ms becomes 1 s and 500000000 ns, keeping the nanosecond part below one second as
    // nanosleep requires.
    timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the remaining time in rest, so the retry sleeps only what is
    // left.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

int32_t share_getRevision() { return share_libraryInfo.revision; }
