#include "monitor/poll_cycle.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/ipv4_text.h"
#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "monitor/alarm_list_model.h"
#include "monitor/display_channel.h"
#include "monitor/link_text_ids.h"
#include "monitor/monitor_text.h"
#include "station/register_map.h"

#include <algorithm>
#include <system_error>

namespace {
// A long pause is slept in slices so that a stop request ends it soon.
constexpr uint32_t kPauseSliceMs = 50;
constexpr uint32_t kRateWindowMs = 1000;
} // namespace

PollCycle::PollCycle(DeviceLink& link, Clock& clock, const CLanguage& language,
                     const DeviceCatalogues& catalogues, LinkValues& linkValues, LiveValues& live,
                     DisplayChannel& display, AlarmListModel& alarms, Options options)
    : m_link(link), m_clock(clock), m_language(language), m_catalogues(catalogues),
      m_values(linkValues), m_live(live), m_display(display), m_alarms(alarms),
      m_decoder(language, catalogues), m_worker(std::move(options))
{
}

PollCycle::~PollCycle()
{
    requestStop();
    join();
}

uint32_t PollCycle::pauseForUpdateRate(int32_t rate)
{
    switch (rate) {
    case 0:
        return 10;
    case 1:
        return 50;
    case 2:
        return 100;
    case 3:
        return 200;
    case 4:
        return 500;
    default:
        return 0;
    }
}

bool PollCycle::start(const _tagSTRUCT_SETTINGS& settings)
{
    // An earlier thread has been asked to stop already; it must be gone
    // before a new one polls, or its exit would clear the new one's flag.
    join();
    begin(settings);
    if (m_worker.start([this] { PollThreadProc(); }, [this] { m_values.pollRunning.store(1); }))
        return true;
    m_values.pollRunning.store(0);
    return false;
}

void PollCycle::requestStop()
{
    m_worker.requestStop();
    m_values.pollRunning.store(0);
}

void PollCycle::join()
{
    m_worker.join();
}

void PollCycle::PollThreadProc()
{
    try {
        PollDevice();
    } catch (...) {
        // Nothing may escape a thread. The log says what ended the cycle.
        qWarning("The poll thread stopped on an exception: %s", currentExceptionText().c_str());
        if (!m_worker.stopRequested()) {
            showPollStopped();
            return;
        }
    }
    m_values.pollRunning.store(0);
}

void PollCycle::showPollStopped()
{
    // The window must not go on showing the last answers as if they were
    // live: the link shows as failed at once, and the next timer tick
    // declares the device lost, as after ten silent seconds. pollRunning
    // stays set: the connection still holds the link, and Disconnect is
    // what closes it, as after any lost device.
    m_values.linkState.store(LinkState::NoAnswer);
    m_values.linkWatchdog.store(0);
    m_values.valuesRead.store(0);
    m_values.readsPerSecond.store(0.0f);
    const QString stopped = m_language.text(text_id::kPollStopped);
    m_display.modify([&](DisplayState& d) {
        d.linkStateText = stopped;
        d.activityPicture = int(LinkState::NoAnswer);
    });
}

bool PollCycle::running() const
{
    return m_values.pollRunning.load() == 1 && !m_worker.stopRequested();
}

void PollCycle::pause(uint32_t ms)
{
    if (ms == 0) {
        m_clock.sleepMs(0);
        std::this_thread::yield();
        return;
    }
    while (ms > 0 && running()) {
        const uint32_t slice = std::min(ms, kPauseSliceMs);
        m_clock.sleepMs(slice);
        ms -= slice;
    }
}

void PollCycle::begin(const _tagSTRUCT_SETTINGS& settings)
{
    m_settings = settings;
    m_decoder.reset();
    m_passMask = 1;
    m_linkBroken = false;
    m_showingLost = false;
    m_reconnecting.store(false);
    m_asked = m_refreshed = m_everRead = m_stale = 0;
    m_values.valuesRead.store(0);
    restartRateWindow();
}

void PollCycle::restartRateWindow()
{
    m_registersThisSecond = 0;
    m_rateDeadline = m_clock.tickCount() + kRateWindowMs;
}

bool PollCycle::linkBroken(int result) const
{
    // The library closes a TCP link whose send failed (HL20_NOT_OPEN) and
    // answers every later request with HL20_IO_ERROR for want of a link. A
    // close by the GUI thread gives the same codes, but only after a stop
    // request, which the caller has looked at first.
    return settings_record::usesTcp(m_settings) &&
           (result == HL20_NOT_OPEN || result == HL20_IO_ERROR);
}

bool PollCycle::reopenLink()
{
    const QString lost = m_language.text(text_id::kLinkLostReconnecting);
    m_values.linkState.store(LinkState::NoAnswer);
    m_values.valuesRead.store(0);
    m_values.readsPerSecond.store(0.0f);
    // Whatever the window shows now is the last reading before the loss.
    m_stale = m_everRead;
    m_display.modify([&](DisplayState& d) {
        d.linkStateText = lost;
        d.readRate = QStringLiteral("0.00");
        d.staleValues = m_stale;
    });
    m_showingLost = true;
    m_reconnecting.store(true);
    reportState();

    const QString address = ipv4::text(m_settings.dwIpAddress);
    const auto port = uint32_t(m_settings.nTcpPort);
    uint32_t wait = kFirstReopenPauseMs;
    for (;;) {
        // A device that restarts needs a moment; one that stays away is not
        // asked more than once every few seconds.
        pause(wait);
        int opened = HL20_OPEN_CONNECT_FAILED;
        {
            const auto hold = holdLinkOpening();
            // Checked under the lock: once the GUI thread has asked for a
            // stop and closed the link, nothing may open it again.
            if (!running())
                return false;
            opened = m_link.tcpOpen(address, port);
        }
        if (opened == HL20_OPEN_OK)
            break;
        wait = std::min(wait * 2, kLastReopenPauseMs);
    }
    m_linkBroken = false;
    // The cycle starts over with a full pass at the normal rate: the device
    // may have restarted with other settings, and nothing is made up for.
    m_passMask = 1;
    restartRateWindow();
    return running();
}

void PollCycle::updateRate()
{
    const uint32_t now = m_clock.tickCount();
    const int32_t past = int32_t(now - m_rateDeadline);
    if (past < 0)
        return;
    // Registers per second over the window that just ended, however late
    // this pass noticed its end.
    const float rate =
        m_registersThisSecond == 0
            ? 0.0f
            : float(double(m_registersThisSecond) * 1000.0 / (double(past) + kRateWindowMs));
    m_values.readsPerSecond.store(rate);
    m_rateDeadline = now + kRateWindowMs;
    m_registersThisSecond = 0;
}

void PollCycle::showStale(uint32_t stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    m_display.modify([stale](DisplayState& d) { d.staleValues = stale; });
}

template <class Decode>
bool PollCycle::readBlock(uint32_t first, uint32_t count, uint32_t group, Decode decode)
{
    m_asked |= group;
    RegisterBlock block(first, count);
    const int result = m_link.read03(uint32_t(m_settings.nDeviceAddress), first, count,
                                     block.data(), RegisterBlock::kBufferSize);
    // An answer that arrives after a stop request changes nothing.
    if (!running())
        return false;
    // A well-formed answer with fewer registers than asked for is a failed
    // read: the missing registers would otherwise show (and be recorded) as
    // live zeros.
    if (result == int(2 * count)) {
        // NoAnswer (a failed read, the watchdog, a re-open) has put "No
        // answer" or a lost link on screen: the first answer takes it back.
        if (m_values.linkState.exchange(LinkState::Exchanging) != LinkState::Exchanging ||
            m_showingLost) {
            m_showingLost = false;
            m_reconnecting.store(false);
            const QString connected = m_language.text(text_id::kConnected);
            m_display.modify([&](DisplayState& d) {
                d.linkStateText = connected;
                d.activityPicture = int(LinkState::Exchanging);
            });
        }
        m_values.linkWatchdog.store(kWatchdogSeconds);
        m_registersThisSecond += count;
        decode(block);
        m_refreshed |= group;
        m_everRead |= group;
        // A value read again is live again at once.
        showStale(m_stale & ~group);
    } else {
        ++m_failedReads;
        const LinkState before = m_values.linkState.exchange(LinkState::NoAnswer);
        if (linkBroken(result)) {
            m_linkBroken = true;
            return false;
        }
        // The link is open but the device is silent: "Connected" beside an
        // idle picture and a zero rate would tell two stories. A re-opening
        // TCP link keeps its own text. A device that refuses a block with an
        // exception has answered: only that block's values go stale.
        if (result != HL20_DEVICE_EXCEPTION && before != LinkState::NoAnswer && !m_showingLost) {
            const QString silent = m_language.text(text_id::kLinkNoAnswer);
            m_display.modify([&](DisplayState& d) {
                d.linkStateText = silent;
                d.activityPicture = int(LinkState::NoAnswer);
            });
        }
    }
    return running();
}

bool PollCycle::runPass()
{
    // The pass after the one that found the link broken only re-opens it; the
    // reads start again with the next pass, after its ordinary pause.
    if (m_linkBroken)
        return reopenLink();
    if (readPass())
        return true;
    // A broken link ends the pass, not the cycle.
    return m_linkBroken && running();
}

bool PollCycle::readPass()
{
    pause(pauseForUpdateRate(m_settings.nUpdateRate));
    if (!running())
        return false;
    updateRate();
    const bool fullPass = m_passMask == 1;
    m_failedReads = 0;
    if (fullPass)
        m_asked = m_refreshed = 0;

    // Runs one decoding function on the display state under its lock.
    auto show = [this](auto&& fn) {
        return [this, fn](const RegisterBlock& b) {
            m_display.modify([&](DisplayState& d) { fn(b, d); });
        };
    };
    PollDecoder& dec = m_decoder;
    LiveValues& live = m_live;
    // The measurement blocks start at the registers of the catalogue entries
    // of their first live value.
    const auto measure = [this](live_value::Index k) {
        return uint32_t(m_catalogues.m_arrMeasure.at(size_t(k)).m_nRegister);
    };

    // Every pass: the sensors, and the relay's currents and voltages.
    if (!readBlock(measure(live_value::kResistanceDryRun), 4, stale_group::kSensors,
                   show([&](auto& b, auto& d) { dec.resistances(b, d, live); })))
        return false;
    if (dec.relayAttached()) {
        if (!readBlock(measure(live_value::kCurrentL1), 4, stale_group::kCurrents,
                       show([&](auto& b, auto& d) { dec.currents(b, d, live); })))
            return false;
        if (!readBlock(measure(live_value::kVoltageL1), 4, stale_group::kVoltages,
                       show([&](auto& b, auto& d) { dec.voltages(b, d, live); })))
            return false;
    }

    // Every second pass: heat, inputs and status.
    if (m_passMask == 1 || m_passMask == 4) {
        if (dec.relayAttached()) {
            const int height = m_heatGraphHeight.load();
            if (!readBlock(measure(live_value::kHeat), 1, stale_group::kHeat,
                           show([&](auto& b, auto& d) { dec.heat(b, height, d, live); })))
                return false;
        }
        if (!readBlock(reg::kExternalInputs, 1, stale_group::kExternalInputs,
                       show([&](auto& b, auto& d) { dec.inputs(b, d); })))
            return false;
        uint32_t alarmWord = 0;
        bool statusRead = false;
        if (!readBlock(reg::kStatus, 3, stale_group::kStatus, [&](const RegisterBlock& b) {
                m_display.modify([&](DisplayState& d) { alarmWord = dec.status(b, d); });
                statusRead = true;
            }))
            return false;
        if (statusRead)
            m_alarms.applyAlarmWord(alarmWord);
    }

    // Every fourth pass: settings and configuration.
    if (m_passMask == 1) {
        if (!readBlock(measure(live_value::kDryRunDelay), 1, stale_group::kDryRunDelay,
                       show([&](auto& b, auto& d) { dec.dryRunDelay(b, d, live); })))
            return false;
        if (!readBlock(reg::kRelaySettingsLow, 4, stale_group::kRelaySettingsLow,
                       show([&](auto& b, auto& d) { dec.relaySettingsLow(b, d); })))
            return false;
        if (!readBlock(reg::kRelaySettingsHigh, 4, stale_group::kRelaySettingsHigh,
                       show([&](auto& b, auto& d) { dec.relaySettingsHigh(b, d); })))
            return false;
        if (!readBlock(reg::kOperatingMode, 1, 0,
                       show([&](auto& b, auto& d) { dec.operatingMode(b, d); })))
            return false;
        if (!readBlock(reg::kRelayPresence, 2, 0,
                       show([&](auto& b, auto& d) { dec.relayPresence(b, d); })))
            return false;
        if (!readBlock(reg::kSensorSwitches, 2, 0, [&](const RegisterBlock& b) { dec.sensors(b); }))
            return false;
        if (!readBlock(reg::kRelayState, 3, stale_group::kRelayState,
                       show([&](auto& b, auto& d) { dec.relayState(b, d); })))
            return false;
    }

    // The first full pass without a failed read makes the live values real;
    // the recorder marks its records as linked only from then on.
    if (fullPass && m_failedReads == 0)
        m_values.valuesRead.store(1);
    // A full pass asks for every block the device has: what it did not
    // answer is shown as stale until it does.
    if (fullPass)
        showStale(m_asked & ~m_refreshed);
    m_passMask = (m_passMask >= 8) ? 1 : m_passMask * 2;
    return running();
}

void PollCycle::PollDevice()
{
    while (running() && runPass()) {
        reportState();
    }
}

void PollCycle::reportState()
{
    StationObserver* observer = m_observer.load();
    if (!observer)
        return;
    StationSnapshot s;
    s.time = m_clock.localTime();
    const LinkState state = m_values.linkState.load();
    if (m_values.pollRunning.load() != 1)
        s.link = StationLink::Disconnected;
    else if (m_reconnecting.load())
        s.link = StationLink::Reconnecting;
    else
        s.link = state == LinkState::Exchanging ? StationLink::Connected : StationLink::NoAnswer;
    s.valuesRead = m_values.valuesRead.load() == 1;
    s.values = m_live.snapshot();
    const DisplayState d = m_display.peek();
    s.lamps = {d.pumpRelay1, d.secondRelay, d.externalInput1, d.externalInput2, d.loadRelay,
               d.fault,      d.autoRestart, d.hysteresis,     d.relayLocked};
    // The rows and the flags change together under the display's lock, so
    // the rows of one copy say which alarms are active at that moment.
    for (const AlarmRow& row : d.alarmRows) {
        if (row.active && row.code >= 0 && row.code < kAlarmCount) {
            s.alarms |= 1u << row.code;
            s.activeRows.push_back(row);
        }
    }
    observer->stationUpdated(s);
}

void PollCycle::OnTimer()
{
    const int32_t seconds = m_values.connectedSeconds.load();
    m_display.modify([&](DisplayState& d) { d.connectionTime = formatConnectionTime(seconds); });
    if (m_values.pollRunning.load() != 1)
        return;

    m_values.connectedSeconds.fetch_add(1);
    const QString rate = QString::asprintf("%.2f", double(m_values.readsPerSecond.load()));
    m_display.modify([&](DisplayState& d) { d.readRate = rate; });

    int32_t watchdog = m_values.linkWatchdog.load();
    if (watchdog > 0) {
        // An answer arriving meanwhile has refreshed it: leave it be.
        m_values.linkWatchdog.compare_exchange_strong(watchdog, watchdog - 1);
    } else if (!m_alarms.isActive(kLostAlarm)) {
        // A read may still be waiting out long time-outs: the state label
        // already says what the alarm says.
        const QString connected = m_language.text(text_id::kConnected);
        const QString silent = m_language.text(text_id::kLinkNoAnswer);
        m_display.modify([&](DisplayState& d) {
            ResetDisplay(d, m_alarms.flags());
            if (d.linkStateText == connected)
                d.linkStateText = silent;
        });
        m_values.linkState.store(LinkState::NoAnswer);
        m_alarms.AlarmOn(kLostAlarm);
        m_display.modify([](DisplayState& d) { d.fault = LampState::Blinking; });
        // A device that fell silent on a broken TCP link makes no passes
        // that would carry the news.
        reportState();
    }

    const LinkState state = m_values.linkState.load();
    if (state != LinkState::Idle)
        m_display.modify([&](DisplayState& d) { d.activityPicture = int(state); });
}
