#include "monitor/monitor_text.h"

#include "foundation/text_ids.h"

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
    int id = text_id::kUnknownError;
    switch (result) {
    case HL20_IO_ERROR:
        id = text_id::kIoError;
        break;
    case HL20_FRAME_FORMAT:
        id = text_id::kFrameFormatError;
        break;
    case HL20_TIMEOUT:
        id = text_id::kTimeoutError;
        break;
    case HL20_DEVICE_EXCEPTION:
        id = text_id::kDeviceException;
        break;
    case HL20_CHECKSUM:
        id = text_id::kChecksumError;
        break;
    case HL20_MALFORMED:
        id = text_id::kMalformedFrame;
        break;
    case HL20_NOT_OPEN:
        id = text_id::kPortNotOpen;
        break;
    case HL20_WRITE_MISMATCH:
        id = text_id::kWriteMismatch;
        break;
    case HL20_RX_OVERFLOW:
        id = text_id::kBufferOverflow;
        break;
    default:
        break;
    }
    if (messageId)
        *messageId = id;
    if (id == int(text_id::kDeviceException))
        return formatTableText(language.text(text_id::kDeviceException), unsigned(deviceError),
                               exceptionName(deviceError));
    if (id == int(text_id::kUnknownError))
        return formatTableText(language.text(text_id::kUnknownError), result);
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
    {OpenStep::SerialOpen, HL20_OPEN_PORT_FAILED,
     text_id::kComOpenFailed}, // "Unable to open COM port"
    {OpenStep::SerialOpen, HL20_OPEN_NAME_TOO_LONG, text_id::kComOpenFailed},
    {OpenStep::SerialSetup, HL20_SETUP_NO_PORT,
     text_id::kComSetupFailed}, // "Unable to configure COM port"
    {OpenStep::SerialSetup, HL20_SETUP_REFUSED, text_id::kComSetupFailed},
    {OpenStep::TcpOpen, HL20_OPEN_NO_SOCKET,
     text_id::kTcpConnectFailed}, // "TCP/IP - Unable to connect to IP:..."
    {OpenStep::TcpOpen, HL20_OPEN_CONNECT_FAILED, text_id::kTcpConnectFailed},
    {OpenStep::TcpOpen, HL20_OPEN_WORKER_FAILED, text_id::kTcpConnectFailed},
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

std::array<int, 4> octets(uint32_t address)
{
    return {int(address >> 24 & 0xFF), int(address >> 16 & 0xFF), int(address >> 8 & 0xFF),
            int(address & 0xFF)};
}

QString ipAddressText(uint32_t address)
{
    const auto o = octets(address);
    return QString::asprintf("%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
}

QString formatConnectionTime(int32_t seconds)
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d : %02d : %02d", s / 3600, (s / 60) % 60, s % 60);
}

QString speedUnitText(const CLanguage& language)
{
    return QLatin1Char(' ') + language.text(text_id::kUnitBaud).trimmed();
}
