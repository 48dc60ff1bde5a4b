// Heap allocations of the whole process, counted at the C allocator that every library reaches.
// Linking bench_alloc_count.cpp into a benchmark replaces malloc, calloc and realloc for it.
#ifndef BENCH_ALLOC_COUNT_H
#define BENCH_ALLOC_COUNT_H

// Allocations so far.
long bench_alloc_count();

#endif  // BENCH_ALLOC_COUNT_H
