#pragma once
// hlc20-sim on a pseudo-terminal paced like a real line (--line-rate), the
// library's link opened on it as the settings window would set it, and the
// monitoring core's poll cycle over that link, driven pass by pass by the
// caller. For the end-to-end tests and the benchmarks of a paced line.

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "monitor/alarm_list_model.h"
#include "monitor/display_channel.h"
#include "monitor/poll_cycle.h"
#include "support/monitor_parts.h"
#include "support/sim_process.h"
#include "support/wire_time.h"

#include <string>
#include <vector>

// The device's turnaround on the paced line of tests and benchmarks.
constexpr double kPacedTurnaroundMs = 5.0;

// 8N2 for RTU and 7N2 for ASCII, as the device search tries them.
inline LineShape pacedShape(int baud, bool ascii)
{
    return {baud, ascii ? 7 : 8, false, 2, ascii, kPacedTurnaroundMs};
}

// Starts the simulator for `line` at `address` with `extra` options, and
// opens `link` on it (time-out 1000 ms). False, with `error` set, when either
// fails.
inline bool startPacedSim(SimProcess& sim, const LineShape& line, int address, DeviceLink& link,
                          std::string* error, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {"--line-rate",
                                     "--turnaround-ms",
                                     std::to_string(line.turnaroundMs),
                                     "--baud",
                                     std::to_string(line.baud),
                                     "--address",
                                     std::to_string(address)};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!sim.start(line.ascii ? SimProcess::Transport::PtyAscii : SimProcess::Transport::PtyRtu,
                   args, error))
        return false;
    link.setIoTimeout(1000);
    link.setIoProtocol(line.ascii ? 1 : 0);
    if (link.comOpen(QString::fromStdString(sim.ptyPath())) != 0 ||
        link.comSetup(line.baud == 19200 ? 1 : 0, line.dataBits == 7 ? 0 : 1, 0,
                      line.stopBits == 2 ? 1 : 0) != 0) {
        *error = "cannot open " + sim.ptyPath();
        return false;
    }
    return true;
}

// The poll cycle of the monitoring core on `link`, at update rate 0 ("Very
// fast"), device address `address`.
struct PollRig : MonitorParts
{
    PollRig(DeviceLink& link, int address)
        : alarms(settings, link, SystemClock::instance(), language, catalogues, display, flags),
          poll(link, SystemClock::instance(), language, catalogues, values, live, display, alarms)
    {
        settings.nDeviceAddress = address;
        settings.nUpdateRate = 0;
        poll.begin(settings);
        values.pollRunning.store(1);
    }
    ~PollRig() { values.pollRunning.store(0); }

    // Runs `passes` passes on the calling thread.
    void run(int passes)
    {
        for (int i = 0; i < passes; ++i)
            poll.runPass();
    }

    DisplayChannel display;
    AlarmListModel alarms;
    PollCycle poll;
};
