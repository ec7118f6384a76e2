#include "monitor/monitor_text.h"

#include "hl20dll.h"

const char* exceptionName(uint32_t code)
{
    static const char* const names[] = {
        "ILLEGAL FUNCTION", "ILLEGAL DATA ADDRESS", "ILLEGAL DATA VALUE",   "SLAVE DEVICE FAILURE",
        "ACKNOWLEDGE",      "SLAVE DEVICE BUSY",    "NEGATIVE ACKNOWLEDGE",
    };
    if (code >= 1 && code <= 7)
        return names[code - 1];
    return "UNCNOWN ERROR";
}

QString ioErrorMessage(const CLanguage& language, int result, uint32_t deviceError, int* messageId)
{
    int id = 78;
    switch (result) {
    case HL20_IO_ERROR:
        id = 70;
        break;
    case HL20_FRAME_FORMAT:
        id = 71;
        break;
    case HL20_TIMEOUT:
        id = 72;
        break;
    case HL20_DEVICE_EXCEPTION:
        id = 79;
        break;
    case HL20_CHECKSUM:
        id = 73;
        break;
    case HL20_MALFORMED:
        id = 74;
        break;
    case HL20_NOT_OPEN:
        id = 75;
        break;
    case HL20_WRITE_MISMATCH:
        id = 76;
        break;
    case HL20_RX_OVERFLOW:
        id = 77;
        break;
    default:
        break;
    }
    if (messageId)
        *messageId = id;
    if (id == 79)
        return formatTableText(language.text(79), unsigned(deviceError),
                               exceptionName(deviceError));
    if (id == 78)
        return formatTableText(language.text(78), result);
    return language.text(unsigned(id));
}

QString formatConnectionTime(int32_t seconds)
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d : %02d : %02d", s / 3600, (s / 60) % 60, s % 60);
}
