// Reuse of large heap blocks in the fuzz programs.
//
// Under AddressSanitizer every block of more than 128 KB is a fresh mapping: its pages fault in
// one by one when first touched and are unmapped again on free. An auto-exposure instance is a
// zeroed block of about 4 MB, so each instance life cost some 30 ms of page faults, and the
// exports fuzzer ran 10 inputs a second. The pool keeps such blocks after free and hands them out
// again for a request of the same size, as a host's allocator does; the programs see the same
// calls and the same zeroed memory.
//
// What the sanitizer checks stays checked: a block is allocated at the exact size requested (its
// redzones catch overruns), a block in the pool is poisoned (a read or write after free is
// reported), freeing a pooled block twice aborts, and while a block is in use the pool keeps only
// a disguised address, so a block the program loses is still reported as a leak.
#pragma once

#include <cstddef>

namespace cam3a_fuzz {

// Requests of this size or more are served from the pool.
constexpr size_t kPooledBlockBytes = 128 * 1024;
// A pooled block of this size or more (the 155 MB debug ring) is given back to the system when
// freed, keeping its address: it is zero again without being written, and a program that touches
// a few of its pages pays for those alone. A smaller block is cleared when handed out again.
constexpr size_t kReleasedBlockBytes = 8 * 1024 * 1024;

// Like calloc (zero) or malloc (not zero): a block of `size` bytes, null without memory.
void* pool_alloc(size_t size, bool zero);

// Like free; false when `p` is no block of the pool (the caller frees it).
bool pool_release(void* p);

}  // namespace cam3a_fuzz
