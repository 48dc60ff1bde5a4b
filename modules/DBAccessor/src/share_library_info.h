// What distinguishes the four deliverables inside the shared code. The shared sources are built
// once into a static library; each deliverable (and each test program) links one small source
// that defines share_libraryInfo with its own values.
#pragma once

#include <cstdint>

struct share_LibraryInfo {
    int32_t revision;             // build revision of the shared sources (share_getRevision)
    const char* revisionText;     // "$Rev: <revision> $" (db_getRevisionString)
    int32_t minVersion;           // floor of db_getVersion
    const char* installLibSubdir; // library folder under the install root: "/bin/linux64" or "/bin/linux32"
    const char* vendorLibDir;     // device library folder: "/vendor/lib64" or "/vendor/lib"
    int32_t tracePropWrites;      // 1: the default property writer prints "name value" first
    int32_t hasRandomKey;         // 0: db_getRandomKey is not part of this deliverable (empty list)
};

extern const share_LibraryInfo share_libraryInfo;
