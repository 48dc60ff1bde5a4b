/*
 * Adds one to a shared counter per call, failed ones included, then forwards to glibc's own
 * allocator, so free needs no replacement.
 */
#include "bench_alloc_count.h"

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
namespace {
// Constant-initialized, so allocations made by static constructors before main are already
// counted.
std::atomic<long> g_allocs{0};
}
extern "C" void* malloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}

long bench_alloc_count() { return g_allocs.load(std::memory_order_relaxed); }
