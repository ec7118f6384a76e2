#pragma once
// Texts of the monitoring code that are built from string-table formats.

#include "foundation/language.h"

#include <QString>
#include <cstdint>

// The steps of opening the link; each has its own message when it fails.
enum class OpenStep { SerialOpen, SerialSetup, TcpOpen };

// The string id of the message for `code` returned by `step` (COM_Open,
// COM_Setup, TCP_Open), 0 for HL20_OPEN_OK. A code the library does not
// document still fails the step and gets the step's message.
int openFailureMessageId(OpenStep step, int code);

// The unit of the link speed: the table's text keeps two leading spaces,
// which on screen read as a gap ("9600  baud"); one space is shown.
QString speedUnitText(const CLanguage& language);

// "%02d : %02d : %02d" of hours, minutes and seconds.
QString formatConnectionTime(int32_t seconds);
