#include "monitor/connection_manager.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "foundation/port_access.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "monitor/display_channel.h"
#include "monitor/monitor_text.h"
#include "monitor/poll_cycle.h"
#include "station/register_map.h"

namespace {

constexpr int kDeviceType = 16;
constexpr int kFirstFirmware = 1;
constexpr int kLastFirmware = 10;

} // namespace

ConnectionManager::ConnectionManager(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link,
                                     Clock& clock, Prompter& prompter, const CLanguage& language,
                                     LinkValues& linkValues, LiveValues& live, AlarmFlags& flags,
                                     DisplayChannel& display, PollCycle& poll)
    : m_settings(settings), m_link(link), m_clock(clock), m_prompter(prompter),
      m_language(language), m_values(linkValues), m_live(live), m_flags(flags), m_display(display),
      m_poll(poll)
{
}

ConnectResult ConnectionManager::OnConnect()
{
    m_live.zero();
    if (m_values.pollRunning.load() == 0)
        return Connect();
    Disconnect();
    return {};
}

ConnectResult ConnectionManager::Connect()
{
    m_link.setIoTimeout(uint32_t(m_settings.nTimeout));
    m_link.setIoProtocol(uint32_t(m_settings.nProtocol));

    if (!settings_record::usesTcp(m_settings)) {
        const QString unit = speedUnitText(m_language);
        const int32_t baud = m_settings.nBaudRate;
        m_display.modify([&](DisplayState& d) {
            d.speedUnit = unit;
            if (baud == 0)
                d.speedValue = QStringLiteral("9600");
            else if (baud == 1)
                d.speedValue = QStringLiteral("19200");
        });
        const int opened = m_link.comOpen(settings_record::portName(m_settings));
        if (opened != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::SerialOpen, opened);
            return fail(id,
                        m_language.text(unsigned(id)) +
                            portAccessNote(m_language,
                                           probePortAccess(settings_record::portName(m_settings))));
        }
        const int setUp =
            m_link.comSetup(uint32_t(m_settings.nBaudRate), uint32_t(m_settings.nDataBits),
                            uint32_t(m_settings.nParity), uint32_t(m_settings.nStopBits));
        if (setUp != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::SerialSetup, setUp);
            return fail(id, m_language.text(unsigned(id)));
        }
    } else {
        m_display.modify([](DisplayState& d) {
            d.speedUnit.clear();
            d.speedValue = QStringLiteral("Modbus TCP");
        });
        const auto o = octets(m_settings.dwIpAddress);
        const QString address = ipAddressText(m_settings.dwIpAddress);
        const int opened = m_link.tcpOpen(address, uint32_t(m_settings.nTcpPort));
        if (opened != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::TcpOpen, opened);
            return fail(id, formatTableText(m_language.text(unsigned(id)), o[0], o[1], o[2], o[3]));
        }
    }

    const int identity = IdentifyDevice();
    if (identity == kUnsupportedDevice)
        return fail(text_id::kUnsupportedDevice, m_language.text(text_id::kUnsupportedDevice));
    if (identity == kNoAnswer)
        return fail(text_id::kNoAnswer, m_language.text(text_id::kNoAnswer));
    if (identity <= -100) {
        int id = 0;
        const QString text = ioErrorMessage(m_language, identity, m_link.deviceError(), &id);
        return fail(id, text);
    }

    m_values.linkWatchdog.store(PollCycle::kWatchdogSeconds);
    if (!m_poll.start(m_settings)) {
        PromptRequest request;
        request.caption = m_language.text(text_id::kErrorCaption);
        request.text = m_language.text(text_id::kPollCannotStart);
        request.icon = PromptIcon::Warning;
        request.topMost = true;
        m_prompter.ask(request);
        ConnectResult result;
        result.closeProgram = true;
        result.messageId = text_id::kPollCannotStart;
        return result;
    }

    const QString title = formatTableText(m_language.text(text_id::kTitleDeviceFormat), 1, 1,
                                          int(m_values.firmwareVersion.load()));
    m_display.modify([&](DisplayState& d) {
        d.connectButtonText = m_language.text(text_id::kDisconnect);
        d.linkStateText = m_language.text(text_id::kConnected);
        // Neither "answering" nor "no answer" until the poll cycle knows.
        d.activityPicture = 0;
        d.settingsEnabled = false;
        d.alarmLogEnabled = true;
        d.alarmResetEnabled = true;
        d.tankAnimation = true;
        d.heatGraphRunning = true;
        d.windowTitle = title;
    });
    ConnectResult result;
    result.connected = true;
    return result;
}

ConnectResult ConnectionManager::fail(int messageId, const QString& text)
{
    PromptRequest request;
    request.caption = m_language.text(text_id::kErrorCaption);
    request.text = text;
    request.icon = PromptIcon::Error;
    request.topMost = true;
    m_prompter.ask(request);
    Disconnect();
    ConnectResult result;
    result.messageId = messageId;
    return result;
}

int ConnectionManager::IdentifyDevice()
{
    m_values.readsPerSecond.store(0.0f);
    const uint32_t address = uint32_t(m_settings.nDeviceAddress);
    for (int pass = 0; pass < kIdentifyPasses; ++pass) {
        if (m_settings.nAttempts <= 0)
            continue;
        uint8_t buffer[10] = {};
        int result = 0;
        for (int attempt = 0; attempt < m_settings.nAttempts; ++attempt) {
            result = m_link.read03(address, reg::kDeviceType, 2, buffer, sizeof buffer);
            // Both registers or nothing: a short answer is a failed read.
            if (result > 0 && result != 4)
                result = HL20_MALFORMED;
            if (result > 0) {
                const int type = int(int8_t(buffer[0])) * 256 + buffer[1];
                const int firmware = int(int8_t(buffer[2])) * 256 + buffer[3];
                m_values.firmwareVersion.store(firmware);
                const bool supported =
                    type == kDeviceType && firmware >= kFirstFirmware && firmware <= kLastFirmware;
                return supported ? 0 : kUnsupportedDevice;
            }
            m_values.firmwareVersion.store(0);
            m_clock.sleepMs(kRetryPauseMs);
        }
        // A transport failure (a vanished port, no link) will not mend itself
        // in the next pass.
        if (result <= -100)
            return result;
    }
    return kNoAnswer;
}

void ConnectionManager::closeLink()
{
    // The poll thread may be re-opening a broken TCP link; the stop request
    // has been made, so once it lets go of the lock it opens nothing more.
    const auto hold = m_poll.holdLinkOpening();
    if (settings_record::usesTcp(m_settings))
        m_link.tcpClose();
    else
        m_link.comClose();
}

void ConnectionManager::Disconnect()
{
    m_poll.requestStop();
    // Closing first makes a request in flight fail at once, so the join below
    // takes no longer than that request's clean-up.
    closeLink();
    m_poll.join();
    // The poll thread may have stored a value after the button zeroed them.
    m_live.zero();

    const QString connect = m_language.text(text_id::kConnect);
    const QString baud = speedUnitText(m_language);
    const QString disconnected = m_language.text(text_id::kDisconnected);
    const QString title = formatTableText(m_language.text(text_id::kTitleFormat), 1, 1);
    m_display.modify([&](DisplayState& d) {
        d.connectButtonText = connect;
        d.speedValue = QStringLiteral("0");
        d.speedUnit = baud;
        d.readRate = QStringLiteral("0");
        d.linkStateText = disconnected;
        d.activityPicture = 0;
        d.settingsEnabled = true;
        d.alarmLogEnabled = false;
        d.alarmResetEnabled = false;
        d.pumpAutoEnabled = false;
        d.pumpOffEnabled = false;
        d.dryRunDelayVisible = true;
        d.tankAnimation = false;
        d.heatGraphRunning = false;
        ResetDisplay(d, m_flags);
        d.windowTitle = title;
        if (d.windowWidthDu > kNarrowWindowDu)
            d.windowWidthDu = kNarrowWindowDu;
    });

    m_values.firmwareVersion.store(0);
    m_values.linkWatchdog.store(0);
    m_values.readsPerSecond.store(0.0f);
    m_values.connectedSeconds.store(0);
    m_values.linkState.store(0);
}

void ConnectionManager::shutdown()
{
    if (!m_poll.hasThread() && m_values.pollRunning.load() == 0)
        return;
    m_poll.requestStop();
    closeLink();
    m_poll.join();
}
