// Each deliverable exports exactly its C entry points and loads like a camera host loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "elf_symbols.h"

namespace {

// One deliverable under test: a short name for failure messages, the built library, and the text
// file listing its permitted exports. Both paths come from macros the build must define.
struct Library {
    const char* name;
    const char* path;
    const char* exportsFile;
};

const Library kLibraries[] = {
    {"merrow", CAM3A_LIB_merrow, CAM3A_EXPORTS_merrow},
    {"sallow", CAM3A_LIB_sallow, CAM3A_EXPORTS_sallow},
    {"tindle", CAM3A_LIB_tindle, CAM3A_EXPORTS_tindle},
    {"corvin", CAM3A_LIB_corvin, CAM3A_EXPORTS_corvin},
};

// Reads one name per line, dropping '#' comments, blank lines and surrounding blanks. A file that
// cannot be opened gives an empty set, which the symbol table test rejects.
std::set<std::string> readExportList(const char* path) {
    std::set<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const auto b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos) continue;
        // For "\tfoo \r", b is 1 and the last kept character is at 3, so the length is 3 and "foo"
        // is stored.
        names.insert(line.substr(b, line.find_last_not_of(" \t\r") - b + 1));
    }
    return names;
}

// Anything beyond the list would let two libraries in one host bind to each other's internals.
TEST(LibraryExports, DynamicSymbolTableIsExactlyTheExportList) {
    for (const Library& lib : kLibraries) {
        const std::set<std::string> want = readExportList(lib.exportsFile);
        ASSERT_FALSE(want.empty()) << lib.exportsFile;
        // Declared inside the loop because the reader only adds names; a shared set would carry
        // one library's exports into the next comparison.
        std::set<std::string> have;
        std::string error;
        ASSERT_TRUE(elf_definedDynamicSymbols(lib.path, have, error)) << lib.path << ": " << error;
        // Set equality fails both ways, on a listed name that is absent and on an exported name
        // that is not listed.
        EXPECT_EQ(have, want) << lib.name;
    }
}

// A host finds every listed entry point by name.
TEST(LibraryExports, EveryListedNameResolvesWithDlsym) {
    for (const Library& lib : kLibraries) {
        // RTLD_NOW binds undefined functions at load, so an unresolved one fails here rather than
        // at its first call. RTLD_LOCAL keeps the library's symbols from satisfying those of
        // libraries loaded later.
        void* handle = dlopen(lib.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        for (const std::string& name : readExportList(lib.exportsFile)) {
            EXPECT_NE(dlsym(handle, name.c_str()), nullptr) << lib.name << ": " << name;
        }
        dlclose(handle);
    }
}

// The version texts are read by tools that parse them: byte for byte.
TEST(LibraryExports, LoadsWithDlopenAndReportsExactVersionTexts) {
    struct Case { const char* lib; const char* symbol; const char* want; } cases[] = {
        {CAM3A_LIB_merrow, "merrow_GetModuleVersionString", "$Rev: 6101 $"},
        {CAM3A_LIB_sallow, "sallow_GetModuleVersionString", "$Rev: 6052 $"},
        {CAM3A_LIB_tindle, "tindle_GetModuleVersionString", "$Rev: 5863 $"},
        {CAM3A_LIB_tindle, "tindle_GetModuleVersionPatchString", "$RevPatch: 5001 $"},
        {CAM3A_LIB_corvin, "corvin_GetModuleVersionString", "$Rev: 6076 $"},
        {CAM3A_LIB_corvin, "corvin_GetModuleVersionPatchString", "$RevPatch: 0 $"},
        {CAM3A_LIB_corvin, "corvin_GetModuleDateString", "$DateUTC: 2022-10-14 01:14:10Z $"},
    };
    for (const Case& c : cases) {
        void* handle = dlopen(c.lib, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        using VersionFn = const char* (*)();
        // dlsym returns an untyped pointer, so this signature must match the library's C function;
        // nothing checks it.
        auto fn = reinterpret_cast<VersionFn>(dlsym(handle, c.symbol));
        ASSERT_NE(fn, nullptr) << c.symbol;
        // Compared before dlclose, since the returned text may lie in the library's own mapped
        // data.
        EXPECT_STREQ(fn(), c.want) << c.symbol;
        dlclose(handle);
    }
}

}  // namespace
