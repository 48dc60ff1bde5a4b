// The block pool of fuzz_block_pool.h. Built twice: into the fuzz programs, where the pool
// serves the targets' own large buffers, and (with CAM3A_FUZZ_POOL_WRAP) into the shared
// libraries of the fuzz build, which are linked with --wrap=calloc,--wrap=malloc,--wrap=free so
// that their large blocks come from the pool. Single-threaded, as the fuzz programs are.
#include "fuzz_block_pool.h"

#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#ifdef CAM3A_FUZZ_POOL_WRAP
// The allocator's own functions, as the linker names them beside the wrapped ones.
extern "C" void* __real_malloc(size_t size);
extern "C" void* __real_calloc(size_t count, size_t size);
extern "C" void __real_free(void* p);
#define CAM3A_REAL_MALLOC __real_malloc
#define CAM3A_REAL_CALLOC __real_calloc
#define CAM3A_REAL_FREE __real_free
#else
#define CAM3A_REAL_MALLOC malloc
#define CAM3A_REAL_CALLOC calloc
#define CAM3A_REAL_FREE free
#endif

namespace cam3a_fuzz {
namespace {

// A block the pool owns. While it is in use `address` holds the block's address inverted: the
// leak checker, which looks for addresses, then finds the block only through the program.
struct Entry {
    uintptr_t address;
    size_t size;
    bool used;
    bool zero;  // every byte is zero (a large block given back to the system)
};

constexpr size_t kEntries = 64;
Entry entries[kEntries];
size_t entry_count = 0;

void* address_of(const Entry& e) { return reinterpret_cast<void*>(e.used ? ~e.address : e.address); }

void hand_out(Entry& e, bool zero) {
    void* p = address_of(e);
    ASAN_UNPOISON_MEMORY_REGION(p, e.size);
    // As the sanitizer's allocator does: calloc's blocks are zero, malloc's start with 0xbe.
    if (!zero) {
        memset(p, 0xbe, e.size < 4096 ? e.size : 4096);
    } else if (!e.zero) {
        memset(p, 0, e.size);
    }
    e.address = ~reinterpret_cast<uintptr_t>(p);
    e.used = true;
    e.zero = false;
}

// A large block's whole pages go back to the system (they read as zero when next touched); the
// bytes before the first and after the last whole page are cleared. False when it fails.
bool give_back_pages(uint8_t* p, size_t size) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) / page * page;
    if (end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) != 0) return false;
    memset(p, 0, begin - reinterpret_cast<uintptr_t>(p));
    memset(reinterpret_cast<uint8_t*>(end), 0, reinterpret_cast<uintptr_t>(p) + size - end);
    return true;
}

}  // namespace

void* pool_alloc(size_t size, bool zero) {
    Entry* spare = nullptr;
    for (size_t i = 0; i < entry_count; ++i) {
        Entry& e = entries[i];
        if (e.used) continue;
        if (e.size == size) {
            hand_out(e, zero);
            return address_of(e);
        }
        spare = &e;
    }
    void* p = zero ? CAM3A_REAL_CALLOC(1, size) : CAM3A_REAL_MALLOC(size);
    if (!p) return nullptr;
    if (entry_count < kEntries) {
        spare = &entries[entry_count++];
    } else if (spare) {
        // A full pool gives up a free block of another size.
        ASAN_UNPOISON_MEMORY_REGION(address_of(*spare), spare->size);
        CAM3A_REAL_FREE(address_of(*spare));
    } else {
        return p;  // every entry in use: this block is the allocator's alone
    }
    *spare = Entry{~reinterpret_cast<uintptr_t>(p), size, true, false};
    return p;
}

bool pool_release(void* p) {
    if (!p) return false;
    for (size_t i = 0; i < entry_count; ++i) {
        Entry& e = entries[i];
        if (address_of(e) != p) continue;
        if (!e.used) {
            fprintf(stderr, "fuzz block pool: block %p freed twice\n", p);
            abort();
        }
        e.used = false;
        e.address = reinterpret_cast<uintptr_t>(p);
        e.zero = e.size >= kReleasedBlockBytes && give_back_pages(static_cast<uint8_t*>(p), e.size);
        ASAN_POISON_MEMORY_REGION(p, e.size);
        return true;
    }
    return false;
}

}  // namespace cam3a_fuzz

#ifdef CAM3A_FUZZ_POOL_WRAP
extern "C" void* __wrap_malloc(size_t size) {
    return size >= cam3a_fuzz::kPooledBlockBytes ? cam3a_fuzz::pool_alloc(size, false) : __real_malloc(size);
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const size_t bytes = count * size;
    return bytes >= cam3a_fuzz::kPooledBlockBytes ? cam3a_fuzz::pool_alloc(bytes, true) : __real_calloc(count, size);
}

extern "C" void __wrap_free(void* p) {
    if (!cam3a_fuzz::pool_release(p)) __real_free(p);
}
#endif
