// Holds the single-instance lock for a test until it is killed. It starts a
// long-lived child first, like a panel that opened a help viewer, so the test
// can check that the child does not keep the lock alive.
//
// Usage: single_instance_holder <lock folder> normal|copy

#include "program/single_instance.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    SingleInstanceGuard guard(QString::fromLocal8Bit(argv[1]));
    if (!guard.acquire(std::strcmp(argv[2], "copy") == 0)) {
        std::puts("refused");
        return 1;
    }
    pid_t child = 0;
    char sleepName[] = "sleep";
    char seconds[] = "600";
    char* childArgs[] = {sleepName, seconds, nullptr};
    if (posix_spawnp(&child, "sleep", nullptr, nullptr, childArgs, environ) != 0)
        return 3;
    std::printf("locked %d\n", int(child));
    std::fflush(stdout);
    for (;;)
        pause();
}
