#pragma once
// The monitoring core on the real HL20DLL, pointed at a running hlc20-sim:
// the settings record for the simulator's transport, the real clock for the
// poll thread, and a CountingLink in front of the library. The one-second
// timer is the test's to call.

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "monitor/monitor_core.h"
#include "support/counting_link.h"
#include "support/monitor_parts.h"
#include "support/sim_process.h"

#include <memory>

// The link time-out of the end-to-end tests: short, so that a silent device
// costs little, and still far above a loopback or pty round trip.
constexpr int kE2eTimeoutMs = 200;
// The time-out of tests that compare what an answering device said: long
// enough that no answer of a loaded machine comes late. (Over a serial line
// an answer that arrives after the next request was sent is taken for that
// request's answer; no time-out can tell it apart.)
constexpr int kAnsweringTimeoutMs = 1000;

// Points `s` at the simulator on `transport`. Over a pseudo-terminal only the
// speed, the stop bits and the framing matter; they are set to the
// simulator's defaults, 9600 baud and two stop bits, with the data bits of
// the framing (8 for RTU, 7 for ASCII) and no parity.
inline void pointSettingsAtSim(_tagSTRUCT_SETTINGS& s, const SimProcess& sim,
                               SimProcess::Transport transport)
{
    if (transport == SimProcess::Transport::Tcp) {
        settings_record::setPortName(s, QString::fromUtf16(settings_record::kModbusTcpPort));
        s.dwIpAddress = 0x7F000001; // 127.0.0.1
        s.nTcpPort = sim.tcpPort();
        return;
    }
    const bool ascii = transport == SimProcess::Transport::PtyAscii;
    settings_record::setPortName(s, QString::fromStdString(sim.ptyPath()));
    s.nProtocol = ascii ? 1 : 0;
    s.nBaudRate = 0;
    s.nDataBits = ascii ? 0 : 1;
    s.nParity = 0;
    s.nStopBits = 1;
}

// Attaches the motor-protection relay and raises a fault with alarms 0 and 7
// (register 241 = 129): the station most end-to-end tests start from.
inline bool attachRelayWithFault(SimProcess& sim)
{
    for (const char* command : {"set 152 1", "set 240 1", "set 241 129", "set 242 0"}) {
        if (!sim.command(command))
            return false;
    }
    return true;
}

inline const char* transportName(SimProcess::Transport t)
{
    switch (t) {
    case SimProcess::Transport::Tcp:
        return "Tcp";
    case SimProcess::Transport::PtyRtu:
        return "PtyRtu";
    case SimProcess::Transport::PtyAscii:
        return "PtyAscii";
    }
    return "?";
}

struct SimMonitorRig : MonitorParts
{
    SimMonitorRig()
    {
        settings.nTimeout = kE2eTimeoutMs;
        settings.nUpdateRate = 0;
    }

    MonitorCore& core()
    {
        if (!m_core)
            m_core =
                std::make_unique<MonitorCore>(settings, link, SystemClock::instance(), prompter,
                                              language, catalogues, values, live, flags);
        return *m_core;
    }
    DisplayState display() { return core().display().peek(); }

    Hl20DllLink library;
    CountingLink link{library};

private:
    std::unique_ptr<MonitorCore> m_core;
};
