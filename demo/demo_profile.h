#pragma once
// The profile of the demonstration that run.sh starts: the panel connects by
// itself to hlc20-sim on this machine, over Modbus/TCP or over a serial line
// (the simulator's pseudo-terminal, paced like a real line).

#include "foundation/settings_record.h"

#include <QString>
#include <optional>

namespace demo_profile {

// Where the simulator waits: a TCP port on 127.0.0.1, or, when `serialPath`
// is set, the serial line at that path at the simulator's defaults (9600
// bit/s, 8 data bits, no parity, 2 stop bits, RTU).
struct DemoLink
{
    int tcpPort = 0;
    QString serialPath;
};

// The settings of the demonstration: `existing` when there is a valid stored
// record (the operator's colours and other choices stay), else the defaults;
// the language asked for (0 Russian, 1 English) replaces the stored one, and
// a new record without one asked for is Russian; then the link to the
// simulator and the automatic connect at start.
_tagSTRUCT_SETTINGS settingsFor(const std::optional<_tagSTRUCT_SETTINGS>& existing,
                                const DemoLink& link, std::optional<int> language);

// Reads the profile file at `path` (missing is fine), applies settingsFor and
// writes it back. With `recordFromStart` the recorder's options are switched
// to record from the panel's start as well (their interval and colours
// stay). The record written goes to `written`. False, with `error` set, when
// the file cannot be written.
bool write(const QString& path, const DemoLink& link, std::optional<int> language,
           bool recordFromStart, QString* error, _tagSTRUCT_SETTINGS* written = nullptr);

} // namespace demo_profile
