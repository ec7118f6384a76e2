#pragma once
// Why a serial port would not open, when the reason is the user's rights: on
// Linux the terminal devices belong to a group (dialout on Debian), and a
// user outside it gets "Unable to open COM port" for a port that is plainly
// there. The note tells how to join the group.

#include "foundation/language.h"

#include <QString>

namespace text_id {
// %1: the device path, %2: the group that owns it.
constexpr unsigned kPortAccessDenied = string_table::kInstallFirst + 0;
// The refusal of a second copy of the program.
constexpr unsigned kSecondCopy = string_table::kInstallFirst + 1;
} // namespace text_id

struct PortAccess
{
    bool denied = false; // the device exists, but this user may not read and write it
    QString devicePath;
    QString group;       // the device's group; "dialout" when it has no name
    int lookupError = 0; // errno of looking the device up (ENOENT: no such device)
};

// Looks at the device the library opens for `portName` ("ttyUSB0" is
// /dev/ttyUSB0, a name starting with '/' is taken as it stands).
PortAccess probePortAccess(const QString& portName);

// The text to add after the port-open message: empty unless access was
// denied, else a new paragraph naming the group and the command that joins it.
QString portAccessNote(const CLanguage& language, const PortAccess& access);
