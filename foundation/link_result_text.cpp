/*
 * Turns a link request's result code into the operator's message. A table maps known failure codes
 * to string ids; any other code falls back to the unknown-error text with its number, and a device
 * exception is formatted with its exception code and name.
 */
#include "foundation/link_result_text.h"

#include "foundation/language.h"
#include "foundation/text_ids.h"

namespace {

struct ResultText
{
    int result;
    unsigned id;
};

// Searched linearly by ioErrorMessage; a code missing here gets the unknown-error text.
constexpr ResultText kResultTexts[] = {
    {HL20_IO_ERROR, text_id::kIoError},
    {HL20_FRAME_FORMAT, text_id::kFrameFormatError},
    {HL20_TIMEOUT, text_id::kTimeoutError},
    {HL20_DEVICE_EXCEPTION, text_id::kDeviceException},
    {HL20_CHECKSUM, text_id::kChecksumError},
    {HL20_MALFORMED, text_id::kMalformedFrame},
    {HL20_NOT_OPEN, text_id::kPortNotOpen},
    {HL20_WRITE_MISMATCH, text_id::kWriteMismatch},
    {HL20_RX_OVERFLOW, text_id::kBufferOverflow},
};

} // namespace

const char* exceptionName(uint32_t code)
{
    static const char* const names[] = {
        "ILLEGAL FUNCTION", "ILLEGAL DATA ADDRESS", "ILLEGAL DATA VALUE",   "SLAVE DEVICE FAILURE",
        "ACKNOWLEDGE",      "SLAVE DEVICE BUSY",    "NEGATIVE ACKNOWLEDGE",
    };
    // Modbus exception codes start at 1, so code 1 is names[0]; 0 and 8 and above get the
    // fallback.
    if (code >= 1 && code <= 7)
        return names[code - 1];
    return "UNCNOWN ERROR";
}

QString ioErrorMessage(const CLanguage& language, int result, uint32_t deviceError, int* messageId)
{
    unsigned id = text_id::kUnknownError;
    for (const ResultText& r : kResultTexts) {
        if (r.result == result)
            id = r.id;
    }
    if (messageId)
        *messageId = int(id);
    // The format takes the code as a number and then its name, e.g. 2 with "ILLEGAL DATA ADDRESS".
    if (id == text_id::kDeviceException)
        return formatTableText(language.text(text_id::kDeviceException), unsigned(deviceError),
                               exceptionName(deviceError));
    if (id == text_id::kUnknownError)
        return formatTableText(language.text(text_id::kUnknownError), result);
    return language.text(id);
}
