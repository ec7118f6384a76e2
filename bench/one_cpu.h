#pragma once
// Benchmarks that measure a master against a peer run both on one CPU: spread
// over CPUs, each exchange pays cross-CPU wake-ups whose price (tens of
// microseconds on a virtual machine, milliseconds on a loaded one) depends on
// where the scheduler happened to place each thread, and that drowns what is
// measured. Child processes started afterwards inherit the CPU.

#include <sched.h>

// Pins the calling thread to the first CPU it may use. Returns the CPU, or -1.
inline int pinToOneCpu()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0 ? cpu : -1;
    }
    return -1;
}
