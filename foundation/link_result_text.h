#pragma once
// What the operator reads for a result code of a link request (HL20DLL):
// the connection, the pump commands, the parameter editor and the device
// search all name a failure with the same text.

#include "hl20dll.h"

#include <QString>
#include <cstdint>

class CLanguage;

// True for the result of a request that failed on the link: HL20_IO_ERROR
// and every request code below it. Byte counts, a confirmed write and the
// callers' own codes (small negative numbers) are not.
constexpr bool isRequestFailure(int result)
{
    return result <= HL20_IO_ERROR;
}

// The name of a Modbus exception code as the operator sees it ("ILLEGAL
// FUNCTION" ...), "UNCNOWN ERROR" for codes outside 1..7.
const char* exceptionName(uint32_t code);

// The message for a failed request `result` (HL20_IO_ERROR or below);
// `deviceError` is the exception code when the result is
// HL20_DEVICE_EXCEPTION. Any other result gets the "unknown error code"
// text with its number. `messageId` receives the string id the text was
// taken from.
QString ioErrorMessage(const CLanguage& language, int result, uint32_t deviceError,
                       int* messageId = nullptr);
