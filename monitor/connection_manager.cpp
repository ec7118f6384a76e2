/*
 * Connects and disconnects the device link for the monitor. OnConnect and OnConnectAsync act as a
 * toggle: with the poll thread running they disconnect. Otherwise attemptConnect opens the serial
 * or TCP link and identifies the device, either directly or on the m_attempt background job.
 * finishConnect then turns the outcome into a started PollCycle, an error prompt or a stopped
 * result. Disconnect, cancelConnect and shutdown follow one order: request the stop, close the
 * link so a request in flight fails at once, then join. The display changes only through
 * DisplayChannel::modify, and link figures live in the shared LinkValues atomics.
 */
#include "monitor/connection_manager.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/ipv4_text.h"
#include "foundation/language.h"
#include "foundation/link_result_text.h"
#include "foundation/port_access.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "monitor/display_channel.h"
#include "monitor/monitor_text.h"
#include "monitor/poll_cycle.h"
#include "station/register_map.h"

#include <algorithm>

namespace {

// Firmware versions kFirstFirmware through kLastFirmware, inclusive, are the only ones
// IdentifyDevice accepts.
constexpr int kFirstFirmware = 1;
constexpr int kLastFirmware = 10;
// The longest the reason of a failed TCP connect is looked for: a cancel
// of the attempt waits for it.
constexpr int32_t kProbeLimitMs = 2000;

} // namespace

ConnectionManager::ConnectionManager(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link,
                                     Clock& clock, Prompter& prompter, const CLanguage& language,
                                     LinkValues& linkValues, LiveValues& live, AlarmFlags& flags,
                                     DisplayChannel& display, PollCycle& poll,
                                     BackgroundJob::Options attemptOptions)
    : m_settings(settings), m_link(link), m_clock(clock), m_prompter(prompter),
      m_language(language), m_values(linkValues), m_live(live), m_flags(flags), m_display(display),
      m_poll(poll), m_attempt(std::move(attemptOptions))
{
}

ConnectionManager::~ConnectionManager() = default;

ConnectResult ConnectionManager::OnConnect()
{
    // Live values are zeroed whichever way the button acts.
    m_live.zero();
    // With no poll thread running the button connects; otherwise it disconnects and returns an
    // empty result.
    if (m_values.pollRunning.load() == 0)
        return finishConnect(attemptConnect());
    Disconnect();
    return {};
}

void ConnectionManager::OnConnectAsync(Finished finished)
{
    // After shutdown nothing starts and the callback is never run.
    if (m_shutDown)
        return;
    m_live.zero();
    // A press during an attempt cancels it; the attempt's own finish handler then reports the
    // stop.
    if (m_attempt.busy()) {
        cancelConnect();
        return;
    }
    if (m_values.pollRunning.load() != 0) {
        Disconnect();
        if (finished)
            finished({});
        return;
    }
    showConnecting();
    const bool started =
        m_attempt.start([this](const std::atomic<bool>& stop) { m_found = attemptConnect(&stop); },
                        [this, finished] {
                            // A shutdown that came after the attempt ended suppresses the result
                            // entirely.
                            if (m_shutDown)
                                return;
                            const ConnectResult result =
                                finishConnect(m_found, m_attempt.stopRequested());
                            if (finished)
                                finished(result);
                        });
    if (started)
        return;
    // No thread for the exchanges: no poll thread could run either, and the
    // program closes as when the poll thread cannot start.
    Disconnect();
    const ConnectResult result = pollCannotStart();
    if (finished)
        finished(result);
}

ConnectResult ConnectionManager::pollCannotStart()
{
    // The prompt is top-most, and the result tells the caller to close the program.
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

void ConnectionManager::showConnecting()
{
    const QString connecting = m_language.text(text_id::kConnecting);
    const QString disconnect = m_language.text(text_id::kDisconnect);
    m_display.modify([&](DisplayState& d) {
        d.linkStateText = connecting;
        d.connectButtonText = disconnect;
        d.connectEnabled = true;
        // The link's settings must not change under the attempt.
        d.settingsEnabled = false;
    });
}

void ConnectionManager::cancelConnect()
{
    // Cancelling twice, or with no attempt running, does nothing.
    if (!m_attempt.busy() || m_attempt.stopRequested())
        return;
    m_attempt.requestStop();
    // A request on the line fails at once once the link is gone; an open
    // that finishes after this is closed again by the attempt's end.
    closeLink();
    // The button stays disabled until the attempt's end runs Disconnect, which enables it again.
    m_display.modify([](DisplayState& d) { d.connectEnabled = false; });
}

ConnectAttempt ConnectionManager::attemptConnect(const std::atomic<bool>* stop)
{
    // stop is null for the synchronous connect, in which case nothing halts the attempt.
    const auto stopped = [stop] { return stop && stop->load(); };
    ConnectAttempt halted;
    halted.outcome = ConnectAttempt::Outcome::Stopped;
    if (stopped())
        return halted;

    // Time-out and protocol are set before either open, so the identification requests use them.
    m_link.setIoTimeout(uint32_t(m_settings.nTimeout));
    m_link.setIoProtocol(uint32_t(m_settings.nProtocol));

    if (!settings_record::usesTcp(m_settings)) {
        const QString unit = speedUnitText(m_language);
        const int32_t baud = m_settings.nBaudRate;
        m_display.modify([&](DisplayState& d) {
            d.speedUnit = unit;
            // Only baud indices 0 and 1 have a shown speed; any other index leaves the previous
            // speed text.
            if (baud == 0)
                d.speedValue = QStringLiteral("9600");
            else if (baud == 1)
                d.speedValue = QStringLiteral("19200");
        });
        const int opened = m_link.comOpen(settings_record::portName(m_settings));
        // Each blocking step is followed by a stop check, so a cancelled attempt returns Stopped
        // even when that step succeeded.
        if (stopped())
            return halted;
        if (opened != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::SerialOpen, opened);
            // The port is probed only after a failed open, so the message can say why access
            // failed and what to try.
            const PortAccess access = probePortAccess(settings_record::portName(m_settings));
            return failure(id, m_language.text(unsigned(id)) + portAccessNote(m_language, access) +
                                   portOpenAdvice(m_language, access));
        }
        const int setUp =
            m_link.comSetup(uint32_t(m_settings.nBaudRate), uint32_t(m_settings.nDataBits),
                            uint32_t(m_settings.nParity), uint32_t(m_settings.nStopBits));
        if (stopped())
            return halted;
        if (setUp != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::SerialSetup, setUp);
            return failure(id, m_language.text(unsigned(id)));
        }
    } else {
        m_display.modify([](DisplayState& d) {
            d.speedUnit.clear();
            d.speedValue = QStringLiteral("Modbus TCP");
        });
        // The four octets fill the failure message's address, while the dotted text is what the
        // link opens.
        const auto o = ipv4::octets(m_settings.dwIpAddress);
        const QString address = ipv4::text(m_settings.dwIpAddress);
        const int opened = m_link.tcpOpen(address, uint32_t(m_settings.nTcpPort));
        if (stopped())
            return halted;
        if (opened != HL20_OPEN_OK) {
            const int id = openFailureMessageId(OpenStep::TcpOpen, opened);
            // The library does not say why; one more try of our own does,
            // within the link's time-out and never longer than a moment.
            const int why = m_link.tcpFailureReason(address, uint32_t(m_settings.nTcpPort),
                                                    std::min(m_settings.nTimeout, kProbeLimitMs));
            return failure(id,
                           formatTableText(m_language.text(unsigned(id)), o[0], o[1], o[2], o[3]) +
                               tcpOpenAdvice(m_language, address, m_settings.nTcpPort, why));
        }
    }

    // Identification runs for both link kinds, once opening and setup have succeeded.
    const int identity = IdentifyDevice(stop);
    // A request failed by the stop's closing of the link is no failure of
    // the device.
    if (identity == kStopped || stopped())
        return halted;
    if (identity == kUnsupportedDevice)
        return failure(text_id::kUnsupportedDevice, m_language.text(text_id::kUnsupportedDevice));
    if (identity == kNoAnswer)
        return failure(text_id::kNoAnswer,
                       m_language.text(text_id::kNoAnswer) +
                           requestAdvice(m_language, m_settings, reg::kDeviceType));
    if (isRequestFailure(identity)) {
        int id = 0;
        // ioErrorMessage chooses the message id, writing it into id, and builds the text from the
        // result code and the link's device error.
        const QString text = ioErrorMessage(m_language, identity, m_link.deviceError(), &id);
        // A time-out says what was asked of which address.
        return failure(id, identity == HL20_TIMEOUT
                               ? text + requestAdvice(m_language, m_settings, reg::kDeviceType)
                               : text);
    }
    ConnectAttempt identified;
    identified.outcome = ConnectAttempt::Outcome::Identified;
    return identified;
}

ConnectAttempt ConnectionManager::failure(int messageId, const QString& text)
{
    ConnectAttempt a;
    a.outcome = ConnectAttempt::Outcome::Failed;
    a.messageId = messageId;
    a.text = text;
    return a;
}

ConnectResult ConnectionManager::finishConnect(const ConnectAttempt& attempt, bool stopped)
{
    // A stop requested after the worker finished still counts: the link is closed and no prompt is
    // shown.
    if (stopped || attempt.outcome == ConnectAttempt::Outcome::Stopped) {
        Disconnect();
        ConnectResult result;
        result.stopped = true;
        return result;
    }
    if (attempt.outcome == ConnectAttempt::Outcome::Failed)
        return fail(attempt.messageId, attempt.text);

    m_values.linkWatchdog.store(PollCycle::kWatchdogSeconds);
    // When the poll thread cannot start, the result tells the program to close, and the display
    // keeps the connecting state set by showConnecting.
    if (!m_poll.start(m_settings))
        return pollCannotStart();

    // The title shows the firmware version that IdentifyDevice stored.
    const QString title = formatTableText(m_language.text(text_id::kTitleDeviceFormat), 1, 1,
                                          int(m_values.firmwareVersion.load()));
    m_display.modify([&](DisplayState& d) {
        d.connectButtonText = m_language.text(text_id::kDisconnect);
        d.connectEnabled = true;
        d.linkStateText = m_language.text(text_id::kConnected);
        d.linkTarget = linkTargetText(m_settings, m_language);
        // Neither "answering" nor "no answer" until the poll cycle knows.
        d.activityPicture = int(LinkState::Idle);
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
    // The error is shown before Disconnect resets the display; the result carries the message id
    // with connected left false.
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

int ConnectionManager::IdentifyDevice(const std::atomic<bool>* stop)
{
    m_values.readsPerSecond.store(0.0f);
    const uint32_t address = uint32_t(m_settings.nDeviceAddress);
    // Each pass tries up to nAttempts reads. With nAttempts at zero or less no read happens, and
    // the result is kNoAnswer.
    for (int pass = 0; pass < kIdentifyPasses; ++pass) {
        if (m_settings.nAttempts <= 0)
            continue;
        uint8_t buffer[10] = {};
        int result = 0;
        for (int attempt = 0; attempt < m_settings.nAttempts; ++attempt) {
            if (stop && stop->load())
                return kStopped;
            result = m_link.read03(address, reg::kDeviceType, 2, buffer, sizeof buffer);
            // Both registers or nothing: a short answer is a failed read.
            if (result > 0 && result != 4)
                result = HL20_MALFORMED;
            if (result > 0) {
                // Each register is read as a signed big-endian word; for example, bytes 00 05 give
                // 5 and FF FE give -2.
                const int type = int(int8_t(buffer[0])) * 256 + buffer[1];
                const int firmware = int(int8_t(buffer[2])) * 256 + buffer[3];
                // The firmware is stored before the support check, so it holds the device's value
                // even when the device is rejected.
                m_values.firmwareVersion.store(firmware);
                const bool supported = type == int(reg::kDeviceTypeHlc20) &&
                                       firmware >= kFirstFirmware && firmware <= kLastFirmware;
                // 0 means a supported device. The other returns are kUnsupportedDevice, kStopped,
                // kNoAnswer or a link result code.
                return supported ? 0 : kUnsupportedDevice;
            }
            // A failed attempt clears any firmware stored by an earlier one.
            m_values.firmwareVersion.store(0);
            m_clock.sleepMs(kRetryPauseMs);
        }
        // A transport failure (a vanished port, no link) will not mend itself
        // in the next pass.
        if (isRequestFailure(result))
            return result;
    }
    return kNoAnswer;
}

void ConnectionManager::closeLink()
{
    // The poll thread may be re-opening a broken TCP link; the stop request
    // has been made, so once it lets go of the lock it opens nothing more.
    const auto hold = m_poll.holdLinkOpening();
    // The close is chosen from the current settings, the same test that chose the open.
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
        d.connectEnabled = true;
        d.speedValue = QStringLiteral("0");
        d.speedUnit = baud;
        d.readRate = QStringLiteral("0");
        d.linkStateText = disconnected;
        d.linkTarget.clear();
        d.activityPicture = int(LinkState::Idle);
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
        // Only a wider window is narrowed; a narrower one keeps its width.
        if (d.windowWidthDu > kNarrowWindowDu)
            d.windowWidthDu = kNarrowWindowDu;
    });

    m_values.firmwareVersion.store(0);
    m_values.linkWatchdog.store(0);
    m_values.readsPerSecond.store(0.0f);
    m_values.connectedSeconds.store(0);
    m_values.linkState.store(LinkState::Idle);
    m_poll.reportState();
}

void ConnectionManager::shutdown()
{
    // Set first, so an attempt ending during the join below does not run finishConnect.
    m_shutDown = true;
    // An attempt under way, or one whose end has not been handled: its link
    // is closed with it.
    if (m_attempt.busy()) {
        m_attempt.requestStop();
        closeLink();
        m_attempt.join();
    }
    // With neither a poll thread nor the running flag set, there is nothing to stop.
    if (!m_poll.hasThread() && m_values.pollRunning.load() == 0)
        return;
    // Same stop, close and join order as Disconnect, but the display and link values are left as
    // they are.
    m_poll.requestStop();
    closeLink();
    m_poll.join();
}
