/*
 * Builds the monitoring core over the application's shared state and turns the window's timer and
 * alarm-reset actions into changes of one display state. Members are built in declaration order,
 * and each gets references to those built before it.
 */
#include "monitor/monitor_core.h"

#include "foundation/clock.h"

// The initialiser order matches the declaration order, so m_display exists before the alarm list,
// poll cycle and connection manager that are handed it.
MonitorCore::MonitorCore(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                         Prompter& prompter, const CLanguage& language,
                         const DeviceCatalogues& catalogues, LinkValues& linkValues,
                         LiveValues& live, AlarmFlags& flags, PollOptions pollOptions,
                         BackgroundJob::Options connectOptions)
    : m_clock(clock), m_display(initialDisplayState(language)),
      m_alarms(settings, link, clock, language, catalogues, m_display, flags),
      m_poll(link, clock, language, catalogues, linkValues, live, m_display, m_alarms,
             std::move(pollOptions)),
      m_connection(settings, link, clock, prompter, language, linkValues, live, flags, m_display,
                   m_poll, std::move(connectOptions)),
      m_pumps(settings, link, prompter, language)
{
}

MonitorCore::~MonitorCore()
{
    // Runs before any member is destroyed, so the connection's threads end while the poll cycle
    // and display they write to still exist.
    shutdown();
}

void MonitorCore::OnTimer()
{
    // The label text is formatted before the display's lock is taken, so the lambda only assigns
    // it.
    const QString now = formatLocalClock(m_clock.localTime());
    m_display.modify([&](DisplayState& d) { d.localTime = now; });
    m_poll.OnTimer();
}

void MonitorCore::OnResetAlarms()
{
    m_display.modify([&](DisplayState& d) {
        // Rows are cleared inside the same modify as the lamp, so a copy of the display never
        // shows an empty list with the fault lamp still lit.
        m_alarms.clearRows(d);
        d.fault = LampState::Off;
    });
}
