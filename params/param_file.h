#pragma once
// Parameter files *.hlc20: a profile text with the section [hlc20config] and
// one key per parameter, the register number, holding the register value:
//
//     [hlc20config]
//     150=0
//     ...            29 keys, registers 150..178 ascending, CR LF lines
//     178=0
//
// No header, version, device identity or checksum: a file saved for any
// device loads into any editor. Saving onto an existing file updates it in
// place (other sections and keys stay); files written by the Windows
// profile functions (8-bit or UTF-16 with a byte-order mark) load as well.

#include "params/param_editor_model.h"

#include <QDate>
#include <QString>

class Prompter;

namespace param_file {

inline const QString kSection = QStringLiteral("hlc20config");
inline const QString kExtension = QStringLiteral("hlc20");

// The name the save dialog proposes: the date as YYYYMMDD.
QString proposedName(const QDate& date);

// The device's text-to-number rule for file values: leading blanks, an
// optional sign, decimal digits up to the first other character; no digits
// give 0 (so "12ab" is 12 and "ab" is 0).
int32_t wtoi(QStringView text);

enum class Outcome { Completed, Cancelled };

// Writes every integer and one-decimal item, one key at a time, clearing the
// mark of each item written. A key that cannot be written asks with text 220:
// Cancel ends the save (keys written so far stay), Try Again writes it again,
// Continue goes on and keeps the mark. Completed reports text 225.
Outcome SaveParameterFile(const QString& path, ParameterEditorModel& model, Prompter& prompter);

// Reads every item's key. A present, non-empty text sets the value by the
// rule above; a missing key keeps the value. The mark is set when the value
// changed and cleared when it did not. Out-of-range values are loaded and
// shown marked; the report then names them (they will not be written to the
// device) instead of the plain text 226. Never fails: an unreadable or
// foreign file behaves like a file without the section.
void LoadParameterFile(const QString& path, ParameterEditorModel& model, Prompter& prompter);

} // namespace param_file
