// The CPU time of the calling thread, for benchmarks that time one call with manual time: on a
// shared machine the wall time of a frame also counts the time other programs held its CPU.
#ifndef BENCH_CPU_TIME_H
#define BENCH_CPU_TIME_H

// Seconds of CPU time this thread has used.
double thread_cpu_seconds();

// What a pair of thread_cpu_seconds() calls adds to a measured interval (a system call on a
// virtual machine, about 1.5 us): the median of many empty intervals, to be taken off each one.
double timer_cost();

#endif  // BENCH_CPU_TIME_H
