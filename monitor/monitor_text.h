#pragma once
// Texts of the monitoring code that are built from string-table formats.

#include "app/language.h"

#include <QByteArray>
#include <QString>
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

// "%02d : %02d : %02d" of hours, minutes and seconds.
QString formatConnectionTime(int32_t seconds);
