#pragma once
// Texts of the monitoring code that are built from string-table formats.

#include "foundation/language.h"
#include "foundation/port_access.h"
#include "foundation/settings_record.h"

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

// What the link of `settings` is open to, as the communication group says
// it: the port, or the address and port of Modbus/TCP, and the device address.
QString linkTargetText(const _tagSTRUCT_SETTINGS& settings, const CLanguage& language);

// The recorder's state for the communication group: `recordControl` as the
// record buttons left it, `dayFile` the name of the file open for recording
// (empty while none is).
QString recordingText(uint32_t recordControl, const QString& dayFile, const CLanguage& language);

// What to do after a failed connect, a paragraph to append to the maker's
// message. The port that did not open: its device and why (empty when the
// user may not open it: the access note says what to do then).
QString portOpenAdvice(const CLanguage& language, const PortAccess& access);
// The TCP connection that failed: address, port and `error` (the errno of
// probeTcpConnect: refused, timed out, no route ...).
QString tcpOpenAdvice(const CLanguage& language, const QString& address, int port, int error);
// A request nothing answered: what was asked (registers from `firstRegister`
// of the record's device address) over which link.
QString requestAdvice(const CLanguage& language, const _tagSTRUCT_SETTINGS& settings,
                      uint32_t firstRegister);

// "%02d : %02d : %02d" of hours, minutes and seconds.
QString formatConnectionTime(int32_t seconds);
