// A small camera host: loads each 3A library with dlopen, as the camera HAL does, and prints
// what it finds. Libraries are looked up in the folder given with --libdir, else in ../lib
// beside this program (the layout of both the build tree and an install tree).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Deliverable {
    const char* file;
    const char* role;
    const char* versionSymbols[3];
};

const Deliverable kDeliverables[] = {
    {"libmerrow.so", "auto exposure", {"merrow_GetModuleVersionString", nullptr, nullptr}},
    {"libsallow.so", "auto-exposure pipe", {"sallow_GetModuleVersionString", nullptr, nullptr}},
    {"libtindle.so", "auto white balance",
     {"tindle_GetModuleVersionString", "tindle_GetModuleVersionPatchString", nullptr}},
    {"libcorvin.so", "auto focus",
     {"corvin_GetModuleVersionString", "corvin_GetModuleVersionPatchString", "corvin_GetModuleDateString"}},
};

std::string defaultLibDir() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "lib";
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.find_last_of('/'));
    return dir + "/../lib";
}

}  // namespace

int main(int argc, char** argv) {
    std::string libDir = defaultLibDir();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--libdir") == 0 && i + 1 < argc) {
            libDir = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--libdir DIR]\n", argv[0]);
            return 2;
        }
    }
    int failures = 0;
    for (const Deliverable& d : kDeliverables) {
        const std::string path = libDir + "/" + d.file;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::printf("%-14s %-20s load failed: %s\n", d.file, d.role, dlerror());
            ++failures;
            continue;
        }
        std::printf("%-14s %-20s", d.file, d.role);
        for (const char* sym : d.versionSymbols) {
            if (!sym) break;
            auto fn = reinterpret_cast<const char* (*)()>(dlsym(handle, sym));
            std::printf(" %s", fn ? fn() : "(missing)");
            if (!fn) ++failures;
        }
        std::printf("\n");
        dlclose(handle);
    }
    std::printf("%s\n", failures ? "some libraries failed to load" : "all four libraries loaded");
    return failures ? 1 : 0;
}
