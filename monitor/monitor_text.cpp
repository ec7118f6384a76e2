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

namespace {

struct OpenFailure
{
    OpenStep step;
    int code;
    int messageId;
};

// The operator is told which step failed; what to do about it (another
// port, another address, the device's cabling) is the same for every code
// of that step.
constexpr OpenFailure kOpenFailures[] = {
    {OpenStep::SerialOpen, HL20_OPEN_PORT_FAILED, 66}, // "Unable to open COM port"
    {OpenStep::SerialOpen, HL20_OPEN_NAME_TOO_LONG, 66},
    {OpenStep::SerialSetup, HL20_SETUP_NO_PORT, 67}, // "Unable to configure COM port"
    {OpenStep::SerialSetup, HL20_SETUP_REFUSED, 67},
    {OpenStep::TcpOpen, HL20_OPEN_NO_SOCKET, 65}, // "TCP/IP - Unable to connect to IP:..."
    {OpenStep::TcpOpen, HL20_OPEN_CONNECT_FAILED, 65},
    {OpenStep::TcpOpen, HL20_OPEN_WORKER_FAILED, 65},
};

} // namespace

int openFailureMessageId(OpenStep step, int code)
{
    if (code == HL20_OPEN_OK)
        return 0;
    int stepMessage = 0;
    for (const OpenFailure& f : kOpenFailures) {
        if (f.step != step)
            continue;
        if (f.code == code)
            return f.messageId;
        stepMessage = f.messageId;
    }
    return stepMessage;
}

QString formatConnectionTime(int32_t seconds)
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d : %02d : %02d", s / 3600, (s / 60) % 60, s % 60);
}
