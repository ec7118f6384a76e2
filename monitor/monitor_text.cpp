/*
 * Builds the operator-facing texts of the monitoring code from string-table formats. It maps the
 * link library's open-failure codes to message ids and words the link target. It also adds advice
 * paragraphs after failed connects or silent requests, and gives the recorder's state and the
 * connection clock. Every text goes through the CLanguage passed in, so the language in force at
 * the moment of the call is used.
 */
#include "monitor/monitor_text.h"

#include "database/recorder.h"
#include "foundation/file_error.h"
#include "foundation/ipv4_text.h"
#include "foundation/text_ids.h"
#include "monitor/link_text_ids.h"

#include <cerrno>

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
    // Success gives 0 before the table is searched.
    if (code == HL20_OPEN_OK)
        return 0;
    // The table is scanned in order; an exact step-and-code match returns at once.
    int stepMessage = 0;
    for (const OpenFailure& f : kOpenFailures) {
        if (f.step != step)
            continue;
        if (f.code == code)
            return f.messageId;
        // A code of a known step that is not listed keeps the last message seen for that step. For
        // example, TcpOpen with an unlisted code ends the scan with kTcpConnectFailed.
        stepMessage = f.messageId;
    }
    // A step with no row in the table gives 0.
    return stepMessage;
}

namespace {

// The port, or the address and port of Modbus/TCP.
QString linkPlace(const _tagSTRUCT_SETTINGS& settings)
{
    // For TCP the result is "address:port", for example the device's IPv4 text, then a colon, then
    // nTcpPort. Otherwise it is the serial port's name.
    return settings_record::usesTcp(settings) ? QStringLiteral("%1:%2")
                                                    .arg(ipv4::text(settings.dwIpAddress))
                                                    .arg(settings.nTcpPort)
                                              : settings_record::portName(settings);
}

QString paragraph(const QString& text)
{
    // The two line breaks leave one blank line between the maker's message and the advice.
    return QStringLiteral("\r\n\r\n") + text;
}

} // namespace

QString linkTargetText(const _tagSTRUCT_SETTINGS& settings, const CLanguage& language)
{
    return language.text(text_id::kLinkTarget)
        .arg(linkPlace(settings))
        .arg(settings.nDeviceAddress);
}

QString portOpenAdvice(const CLanguage& language, const PortAccess& access)
{
    // No advice is given without a device path, or when access was denied.
    if (access.denied || access.devicePath.isEmpty())
        return {};
    QString reason;
    // A missing path, or a path component that is not a directory, reads as no such device.
    // Another errno is worded by file_error. Zero means the path was found but the open still
    // failed.
    if (access.lookupError == ENOENT || access.lookupError == ENOTDIR)
        reason = language.text(text_id::kNoSuchDevice);
    else if (access.lookupError != 0)
        reason = file_error::reasonText(access.lookupError, language);
    else
        reason = language.text(text_id::kPortDidNotOpen);
    return paragraph(language.text(text_id::kPortOpenAdvice).arg(access.devicePath, reason));
}

QString tcpOpenAdvice(const CLanguage& language, const QString& address, int port, int error)
{
    QString reason;
    switch (error) {
    case ECONNREFUSED:
        reason = language.text(text_id::kTcpRefused);
        break;
    case ETIMEDOUT:
        reason = language.text(text_id::kTcpTimedOut);
        break;
    case EHOSTUNREACH:
    case ENETUNREACH:
        reason = language.text(text_id::kTcpNoRoute);
        break;
    // Zero means no errno was recorded, so the reason is unknown rather than an errno text.
    case 0:
        reason = language.text(file_error_text::kUnknownReason);
        break;
    default:
        reason = file_error::reasonText(error, language);
        break;
    }
    return paragraph(language.text(text_id::kTcpAdvice).arg(address).arg(port).arg(reason));
}

QString requestAdvice(const CLanguage& language, const _tagSTRUCT_SETTINGS& settings,
                      uint32_t firstRegister)
{
    return paragraph(language.text(text_id::kRequestAdvice)
                         .arg(firstRegister)
                         .arg(settings.nDeviceAddress)
                         .arg(linkPlace(settings)));
}

QString recordingText(uint32_t recordControl, const QString& dayFile, const CLanguage& language)
{
    // Until the recorder has its file open, a pressed record button has
    // recorded nothing yet.
    if (!(recordControl & record_control::kRecord) || dayFile.isEmpty())
        return language.text(text_id::kNotRecording);
    // The pause bit only matters once recording is on and a day file is open.
    return language
        .text((recordControl & record_control::kPause) ? text_id::kRecordingPaused
                                                       : text_id::kRecordingInto)
        .arg(dayFile);
}

QString formatConnectionTime(int32_t seconds)
{
    // Negative counts show as zero. Hours do not wrap at a day: 3725 gives "01 : 02 : 05", and
    // 90000 gives "25 : 00 : 00".
    const int32_t s = seconds < 0 ? 0 : seconds;
    return QString::asprintf("%02d : %02d : %02d", s / 3600, (s / 60) % 60, s % 60);
}

QString speedUnitText(const CLanguage& language)
{
    // trimmed() also drops any trailing spaces of the table text, so exactly one space separates
    // the number from the unit.
    return QLatin1Char(' ') + language.text(text_id::kUnitBaud).trimmed();
}
