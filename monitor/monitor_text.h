#pragma once
// Texts of the monitoring code that are built from string-table formats.

#include "foundation/language.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// printf-style formatting of a format text taken from the string table.
// Text arguments are passed as UTF-8 (const char*).
template <class... Args> QString formatTableText(const QString& format, Args... args)
{
    const QByteArray f = format.toUtf8();
    return QString::asprintf(f.constData(), args...);
}

// The name of a Modbus exception code as the operator sees it ("ILLEGAL
// FUNCTION" ...), "UNCNOWN ERROR" for codes outside 1..7.
const char* exceptionName(uint32_t code);

// The message for a failed request `result` (-100 or below); `deviceError`
// is the exception code when the result is -103. `messageId` receives the
// string id the text was taken from.
QString ioErrorMessage(const CLanguage& language, int result, uint32_t deviceError,
                       int* messageId = nullptr);

// The steps of opening the link; each has its own message when it fails.
enum class OpenStep { SerialOpen, SerialSetup, TcpOpen };

// The string id of the message for `code` returned by `step` (COM_Open,
// COM_Setup, TCP_Open), 0 for HL20_OPEN_OK. A code the library does not
// document still fails the step and gets the step's message.
int openFailureMessageId(OpenStep step, int code);

// The unit of the link speed: the table's text keeps two leading spaces,
// which on screen read as a gap ("9600  baud"); one space is shown.
QString speedUnitText(const CLanguage& language);

// The four octets of an IPv4 address held high octet first, in that order.
std::array<int, 4> octets(uint32_t address);
// Their dotted-decimal form.
QString ipAddressText(uint32_t address);

// "%02d : %02d : %02d" of hours, minutes and seconds.
QString formatConnectionTime(int32_t seconds);
