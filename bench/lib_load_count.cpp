// What loading one of the libraries costs a C++ host (libstdc++ and libm already loaded): the
// dlopen of the library with its dependencies, in a function of its own for instruction counts
// (valgrind --tool=callgrind --toggle-collect='*counted_load*'), and the first-touch pages it
// takes (the thread's minor page faults).
//
//   lib_load_count LIBRARY      prints the first-touch pages; exit 1 when the library did not load
#include <dlfcn.h>
#include <stdio.h>
#include <sys/resource.h>

#include <cmath>
#include <string>

namespace {

__attribute__((noinline)) void* counted_load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: lib_load_count LIBRARY\n");
        return 2;
    }
    // The host's own use of libstdc++ and libm, so that both are there before the load.
    const std::string name(argv[1]);
    volatile double x = static_cast<double>(name.size());
    x = std::sqrt(x);
    struct rusage u0, u1;
    getrusage(RUSAGE_THREAD, &u0);
    void* handle = counted_load(argv[1]);
    getrusage(RUSAGE_THREAD, &u1);
    if (!handle) {
        fprintf(stderr, "lib_load_count: %s\n", dlerror());
        return 1;
    }
    printf("loaded %s: %ld first-touch pages\n", name.c_str(), u1.ru_minflt - u0.ru_minflt);
    dlclose(handle);
    return 0;
}
