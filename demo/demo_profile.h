#pragma once
// The profile of the demonstration that run.sh starts: the panel connects by
// itself, over Modbus/TCP, to hlc20-sim on this machine.

#include "app/settings_record.h"

#include <QString>
#include <optional>

namespace demo_profile {

// The settings of the demonstration: `existing` when there is a valid stored
// record (the operator's colours, language and other choices stay), else the
// defaults in `language` (0 Russian, 1 English); then Modbus/TCP to
// 127.0.0.1:`tcpPort` and the automatic connect at start.
_tagSTRUCT_SETTINGS settingsFor(const std::optional<_tagSTRUCT_SETTINGS>& existing, int tcpPort,
                                int language);

// Reads the profile file at `path` (missing is fine), applies settingsFor and
// writes it back. `language` is used only for a new record. False, with
// `error` set, when the file cannot be written.
bool write(const QString& path, int tcpPort, int language, QString* error);

} // namespace demo_profile
