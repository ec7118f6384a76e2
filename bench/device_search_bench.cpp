// The device search against hlc20-sim on a pseudo-terminal (9600 8N2 RTU,
// the first line setting tried), through the real HL20DLL: the time until
// the controller's row appears and until the search ends, with the address
// at 1 and at 247, scanning everything (the default, the peer) and with
// "stop at the first controller found". Prints the ratios to the full scan.
//
//   device_search_bench [time-out ms, default 250]
//
// A full scan at 250 ms takes about a quarter of an hour per case (four
// settings x 247 addresses, each silent address costing two time-outs plus
// the line's settling after each); a shorter time-out scales every figure
// down in proportion, the ratios stay.

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "support/sim_process.h"
#include "tools/device_search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

using Steady = std::chrono::steady_clock;

struct Figures
{
    double foundSeconds = -1; // -1: not found
    double endSeconds = 0;
    double msPerSilentAddress = 0;
};

Figures measure(int address, bool stopAtFirst, uint32_t timeoutMs)
{
    SimProcess sim;
    std::string error;
    if (!sim.start(SimProcess::Transport::PtyRtu, {"--address", std::to_string(address)}, &error)) {
        std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
        std::exit(1);
    }
    CLanguage language;
    Hl20DllLink link;
    DeviceSearch search(link, SystemClock::instance(), language);
    SearchOptions options;
    options.timeoutMs = timeoutMs;
    options.stopAtFirst = stopAtFirst;

    const Steady::time_point start = Steady::now();
    std::mutex mutex;
    std::optional<Steady::time_point> found;
    search.setNotifier([&] {
        std::lock_guard lock(mutex);
        if (!found && !search.snapshot().devices.empty())
            found = Steady::now();
    });
    search.run({QString::fromStdString(sim.ptyPath())}, options, [] { return false; });
    const Steady::time_point end = Steady::now();

    Figures f;
    auto seconds = [&](Steady::time_point t) {
        return std::chrono::duration<double>(t - start).count();
    };
    if (found)
        f.foundSeconds = seconds(*found);
    f.endSeconds = seconds(end);
    const SearchSnapshot s = search.snapshot();
    const int64_t silent = s.progress.stepsDone - int64_t(s.devices.size());
    if (silent > 0)
        f.msPerSilentAddress = 1000.0 * f.endSeconds / double(s.progress.stepsDone);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t timeoutMs = argc > 1 ? uint32_t(std::atoi(argv[1])) : 250;
    std::printf("device search, hlc20-sim on a pty at 9600 8N2 RTU, time-out %u ms\n", timeoutMs);
    std::printf("%-8s %-14s %12s %12s %16s\n", "address", "mode", "found (s)", "ended (s)",
                "ms per address");
    for (int address : {1, 247}) {
        const Figures full = measure(address, false, timeoutMs);
        const Figures first = measure(address, true, timeoutMs);
        std::printf("%-8d %-14s %12.2f %12.2f %16.1f\n", address, "full scan", full.foundSeconds,
                    full.endSeconds, full.msPerSilentAddress);
        std::printf("%-8d %-14s %12.2f %12.2f %16.1f\n", address, "stop at first",
                    first.foundSeconds, first.endSeconds, first.msPerSilentAddress);
        std::printf("%-8d ratio stop-at-first / full scan, time to the end of the search: "
                    "%.4f\n",
                    address, first.endSeconds / full.endSeconds);
    }
    return 0;
}
