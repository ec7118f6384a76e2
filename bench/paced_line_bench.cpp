// The panel on a serial line paced like a real one (hlc20-sim --line-rate,
// 5 ms turnaround), through the real HL20DLL, against the wire's own
// arithmetic (tests/support/wire_time.h: the characters of every request
// and answer at the line's speed, the RTU silent intervals and the
// turnaround). The wire limit is what a master that wasted no line time
// would reach with the same requests; the ratio says how close we come.
//
//   paced_line_bench poll [passes, default 80] [spread]
//   paced_line_bench params [rounds, default 3] [spread]
//
// poll: the monitoring core's poll cycle at update rate 0 ("Very fast": a
// 10 ms pause before each pass), at 9600 and 19200 bit/s, RTU (8N2) and
// ASCII (7N2): registers per second against the wire limit of the same
// requests, once for the requests alone and once with the pauses the
// schedule orders (a pause also serves as the RTU silent interval after the
// pass's last answer).
// params: the parameter editor's read-all (29 parameters, one request
// each), with the device at address 1 and at 247.
//
// The benchmark and the simulator it starts run on one CPU unless "spread"
// is given (bench/one_cpu.h).

#include "one_cpu.h"
#include "params/param_editor_model.h"
#include "params/param_io.h"
#include "support/paced_rig.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Steady = std::chrono::steady_clock;

struct Line
{
    const char* name;
    LineShape shape;
};

const Line kLines[] = {
    {"9600 8N2 RTU", pacedShape(9600, false)},
    {"19200 8N2 RTU", pacedShape(19200, false)},
    {"9600 7N2 ASCII", pacedShape(9600, true)},
    {"19200 7N2 ASCII", pacedShape(19200, true)},
};

void start(SimProcess& sim, const Line& line, int address, DeviceLink& link)
{
    std::string error;
    if (!startPacedSim(sim, line.shape, address, link, &error)) {
        std::fprintf(stderr, "%s: %s\n", line.name, error.c_str());
        std::exit(1);
    }
}

double msSince(Steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

void benchPoll(int passes)
{
    std::printf("poll cycle at \"Very fast\", %d passes, turnaround %.0f ms\n", passes,
                kPacedTurnaroundMs);
    std::printf("%-16s %8s %6s %9s %10s %7s %10s %7s %9s\n", "line", "requests", "failed", "reg/s",
                "wire reg/s", "ratio", "+pauses", "ratio", "lost/req");
    for (const Line& line : kLines) {
        Hl20DllLink library;
        WireTally tally(library, line.shape);
        SimProcess sim;
        start(sim, line, 1, tally);
        PollRig rig(tally, 1);
        // One cycle first: the relay's presence decides which blocks are read.
        rig.run(4);
        tally.reset();
        const Steady::time_point begun = Steady::now();
        rig.run(passes);
        const double ms = msSince(begun);
        tally.comClose();

        const WireTally::Totals t = tally.totals();
        const double pause = PollCycle::pauseForUpdateRate(0);
        const double paused = t.wireMs + passes * std::max(0.0, pause - line.shape.silentMs());
        const double rate = double(t.registers) * 1000.0 / ms;
        const double wire = double(t.registers) * 1000.0 / t.wireMs;
        const double wirePaused = double(t.registers) * 1000.0 / paused;
        // What each request cost beyond the wire and the pauses.
        const double lost = (ms - paused) / double(t.reads + t.failed);
        std::printf("%-16s %8lld %6lld %9.1f %10.1f %7.3f %10.1f %7.3f %9.2f\n", line.name,
                    static_cast<long long>(t.reads), static_cast<long long>(t.failed), rate, wire,
                    rate / wire, wirePaused, rate / wirePaused, lost);
    }
}

void benchParams(int rounds)
{
    std::printf("parameter editor's read-all, best of %d, turnaround %.0f ms\n", rounds,
                kPacedTurnaroundMs);
    std::printf("%-16s %8s %6s %10s %10s %7s\n", "line", "address", "reads", "took (ms)",
                "wire (ms)", "ratio");
    for (const Line& line : kLines) {
        for (const int address : {1, 247}) {
            Hl20DllLink library;
            WireTally tally(library, line.shape);
            SimProcess sim;
            start(sim, line, address, tally);
            MonitorParts parts;
            parts.settings.nDeviceAddress = address;
            ParameterEditorModel model(10, parts.language);
            ParameterIo io(
                {parts.settings, parts.language, tally, parts.prompter, SystemClock::instance()});
            double best = 1e9;
            WireTally::Totals t;
            for (int r = 0; r < rounds; ++r) {
                ModelSink sink(model);
                tally.reset();
                const Steady::time_point begun = Steady::now();
                if (io.ReadAllParameters(model, sink) != IoOutcome::Completed) {
                    std::fprintf(stderr, "%s: the read-all did not complete\n", line.name);
                    std::exit(1);
                }
                best = std::min(best, msSince(begun));
                t = tally.totals();
            }
            tally.comClose();
            std::printf("%-16s %8d %6lld %10.1f %10.1f %7.3f\n", line.name, address,
                        static_cast<long long>(t.reads), best, t.wireMs, t.wireMs / best);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "poll";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool spread = argc > 3 && std::string(argv[3]) == "spread";
    if (mode != "poll" && mode != "params") {
        std::fprintf(stderr, "usage: paced_line_bench poll|params [count] [spread]\n");
        return 2;
    }
    const int cpu = spread ? -1 : pinToOneCpu();
    std::printf("%s\n",
                cpu >= 0 ? ("all on CPU " + std::to_string(cpu)).c_str() : "spread over the CPUs");
    if (mode == "poll")
        benchPoll(n > 0 ? n : 80);
    else
        benchParams(n > 0 ? n : 3);
    return 0;
}
