#include "monitor/monitor_text.h"

#include "foundation/text_ids.h"

#include "hl20dll.h"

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

QString formatConnectionTime(int32_t seconds)
{
    const int32_t s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d : %02d : %02d", s / 3600, (s / 60) % 60, s % 60);
}

QString speedUnitText(const CLanguage& language)
{
    return QLatin1Char(' ') + language.text(text_id::kUnitBaud).trimmed();
}
