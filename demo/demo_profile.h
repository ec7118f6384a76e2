#pragma once
// The profile of the demonstration that run.sh starts: the panel connects by
// itself, over Modbus/TCP, to hlc20-sim on this machine.

#include "foundation/settings_record.h"

#include <QString>
#include <optional>

namespace demo_profile {

// The settings of the demonstration: `existing` when there is a valid stored
// record (the operator's colours and other choices stay), else the defaults;
// the language asked for (0 Russian, 1 English) replaces the stored one, and
// a new record without one asked for is Russian; then Modbus/TCP to
// 127.0.0.1:`tcpPort` and the automatic connect at start.
_tagSTRUCT_SETTINGS settingsFor(const std::optional<_tagSTRUCT_SETTINGS>& existing, int tcpPort,
                                std::optional<int> language);

// Reads the profile file at `path` (missing is fine), applies settingsFor and
// writes it back. The record written goes to `written`. False, with `error`
// set, when the file cannot be written.
bool write(const QString& path, int tcpPort, std::optional<int> language, QString* error,
           _tagSTRUCT_SETTINGS* written = nullptr);

} // namespace demo_profile
