// Install paths, environment lookups and small system calls of the shared layers.
// "ZOV_INSTALL_SLASH" names the install root, "PATH_PYTHON" the interpreter, "TMPDIR" the
// temporary folder.
#pragma once

#include <cstdint>
#include <string>

// 1 when the path's status can be read (any kind of file), else 0.
int share_exists(const char* path);

// Creates the folder with mode 0777 less the process mask; 0, or -1 on failure.
int share_mkdir(const char* path);

// "ZOV_INSTALL_SLASH" when set (even empty); else "/vendor/bin/harnix" when its "DataSet" folder
// exists; else ".". Looked up afresh on every call.
std::string share_getInstallRoot();

// "PATH_PYTHON" when set, else "python3".
std::string share_getPythonCmd();

// With "ZOV_INSTALL_SLASH" set: that root followed by the deliverable's library sub-folder, kept
// from the first such call for the life of the process (null when no memory is left; the next
// call tries again). Otherwise, uncached, the device library folder when "/vendor" exists, else ".".
const char* share_getLibDir();

// Computed once and kept for the life of the process: "TMPDIR" when set and shorter than 128
// characters, "." when set and longer; when unset "/tmp" if it exists, else ".".
const char* share_getTempDir();

// Suspends the calling thread for that many milliseconds (nothing for 0 or less).
void share_sleepMs(int32_t milliseconds);

// The build revision of the shared sources in this deliverable.
int32_t share_getRevision();
