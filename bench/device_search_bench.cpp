// The device search through HL20DLL against hlc20-sim on a pseudo-terminal
// paced like a real line (--line-rate, 5 ms turnaround) at 9600 8N2 RTU, the
// first of the four line settings tried, the device at address 1 and at
// address 247, one port:
//   - the time until the controller's row appears and until the search
//     ends, scanning everything (the default) and with "stop at the first
//     controller found", and their ratio;
//   - the time per silent address against the wire's arithmetic (two
//     attempts of one time-out each: the request's characters and the
//     silent interval fit within the time-out);
//   - for the full scan, the time-left figure the search window shows at the
//     first silent address and half way, against the time the search then
//     really took.
//
//   device_search_bench [time-out ms, default 250] [spread]
//
// A full scan at 250 ms takes about 8.3 minutes per case (four settings x
// 247 addresses); a shorter time-out scales every figure down, as long as
// it stays above the longest turnaround the library allows a device (then
// each attempt costs that instead). The benchmark and the simulator run on
// one CPU unless "spread" is given.

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "one_cpu.h"
#include "support/sim_process.h"
#include "support/wire_time.h"
#include "tools/device_search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

struct Figures
{
    double foundSeconds = -1; // -1: not found
    double endSeconds = 0;
    double msPerSilentAddress = 0;
    // The time-left figure at the first silent address and half way, with
    // the time that was really left then.
    double firstLeft = 0, firstTrue = 0;
    double halfLeft = 0, halfTrue = 0;
};

Figures measure(int address, bool stopAtFirst, uint32_t timeoutMs)
{
    SimProcess sim;
    std::string error;
    if (!sim.start(SimProcess::Transport::PtyRtu,
                   {"--line-rate", "--turnaround-ms", "5", "--address", std::to_string(address)},
                   &error)) {
        std::fprintf(stderr, "hlc20-sim: %s\n", error.c_str());
        std::exit(1);
    }
    CLanguage language;
    Hl20DllLink link;
    DeviceSearch search(link, SystemClock::instance(), language);
    SearchOptions options;
    options.timeoutMs = timeoutMs;
    options.stopAtFirst = stopAtFirst;

    struct Seen
    {
        Steady::time_point at;
        SearchProgress progress;
    };
    const Steady::time_point start = Steady::now();
    std::mutex mutex;
    std::optional<Steady::time_point> found;
    std::vector<Seen> seen;
    search.setNotifier([&] {
        const SearchSnapshot s = search.snapshot();
        std::lock_guard lock(mutex);
        if (!found && !s.devices.empty())
            found = Steady::now();
        if (s.progress.msLeft &&
            (seen.empty() || seen.back().progress.stepsDone != s.progress.stepsDone))
            seen.push_back({Steady::now(), s.progress});
    });
    search.run({QString::fromStdString(sim.ptyPath())}, options, [] { return false; });
    const Steady::time_point end = Steady::now();

    Figures f;
    auto seconds = [](Steady::duration d) { return std::chrono::duration<double>(d).count(); };
    if (found)
        f.foundSeconds = seconds(*found - start);
    f.endSeconds = seconds(end - start);
    const SearchSnapshot s = search.snapshot();
    const int64_t silent = s.progress.stepsDone - int64_t(s.devices.size());
    if (silent > 0)
        f.msPerSilentAddress = 1000.0 * f.endSeconds / double(s.progress.stepsDone);
    if (!seen.empty()) {
        const Seen& first = seen.front();
        f.firstLeft = double(*first.progress.msLeft) / 1000.0;
        f.firstTrue = seconds(end - first.at);
        for (const Seen& x : seen) {
            if (2 * x.progress.stepsDone >= x.progress.stepsTotal) {
                f.halfLeft = double(*x.progress.msLeft) / 1000.0;
                f.halfTrue = seconds(end - x.at);
                break;
            }
        }
    }
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t timeoutMs = argc > 1 ? uint32_t(std::atoi(argv[1])) : 250;
    const bool spread = argc > 2 && std::string(argv[2]) == "spread";
    const int cpu = spread ? -1 : pinToOneCpu();
    const LineShape line; // 9600 8N2 RTU, 5 ms turnaround
    const double wireSilent = 2.0 * timeoutMs;
    const double wireAnswered = line.readMs(2);
    std::printf("device search, hlc20-sim on a paced pty at 9600 8N2 RTU, time-out %u ms, %s\n",
                timeoutMs, cpu >= 0 ? "on one CPU" : "spread over the CPUs");
    std::printf("wire: %.1f ms per silent address (two time-outs), %.1f ms for the answering "
                "one\n",
                wireSilent, wireAnswered);
    std::printf("%-8s %-14s %10s %10s %10s %8s\n", "address", "mode", "found (s)", "wire (s)",
                "ended (s)", "ms/addr");
    for (int address : {1, 247}) {
        const double wireFound = ((address - 1) * wireSilent + wireAnswered) / 1000.0;
        const Figures full = measure(address, false, timeoutMs);
        const Figures first = measure(address, true, timeoutMs);
        for (const auto& [mode, f] : {std::pair{"full scan", full}, {"stop at first", first}})
            std::printf("%-8d %-14s %10.2f %10.2f %10.2f %8.1f\n", address, mode, f.foundSeconds,
                        wireFound, f.endSeconds, f.msPerSilentAddress);
        std::printf("%-8d ratio stop-at-first / full scan: %.4f; silent address / wire: %.3f\n",
                    address, first.endSeconds / full.endSeconds,
                    full.msPerSilentAddress / wireSilent);
        std::printf("%-8d time left shown / really left: at the first silent address %.1f / "
                    "%.1f s (%.3f), half way %.1f / %.1f s (%.3f)\n",
                    address, full.firstLeft, full.firstTrue, full.firstLeft / full.firstTrue,
                    full.halfLeft, full.halfTrue, full.halfLeft / full.halfTrue);
    }
    return 0;
}
