#pragma once
// The monitoring core of the main window, wired in one object: connection
// manager, poll cycle, alarm list and pump commands over one display state.
//
// What the main window does with it (all on the GUI thread):
//   - setHeatGraphHeight(px) with the heat graph's height, before connecting
//     and whenever it changes.
//   - display().setNotifier(f) once: f runs on whichever thread changed the
//     state, at most once until the next take(); it must only post a queued
//     call to the window, which then renders display().take().
//   - Connect button: connection().OnConnectAsync(finished); a result with
//     closeProgram set means the poll thread could not start and the window
//     closes. (OnConnect() is the same on a thread that may block.)
//   - its one-second timer: OnTimer().
//   - pump buttons: through PanelSession, which sends them on a worker.
//   - alarm reset button: OnResetAlarms().
//   - close: shutdown() after the operator agreed; it returns once no poll
//     thread is left.

#include "monitor/alarm_list_model.h"
#include "monitor/connection_manager.h"
#include "monitor/display_channel.h"
#include "monitor/poll_cycle.h"
#include "monitor/pump_commands.h"

class MonitorCore
{
public:
    // `settings`, `language` and `catalogues` are the application's, read at
    // the moment of use; `linkValues`, `live` and `flags` are shared with the
    // recorder and the other windows.
    MonitorCore(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                Prompter& prompter, const CLanguage& language, const DeviceCatalogues& catalogues,
                LinkValues& linkValues, LiveValues& live, AlarmFlags& flags,
                PollOptions pollOptions = {}, BackgroundJob::Options connectOptions = {});
    ~MonitorCore();

    MonitorCore(const MonitorCore&) = delete;
    MonitorCore& operator=(const MonitorCore&) = delete;

    ConnectResult OnConnect() { return m_connection.OnConnect(); }
    // The local clock label, the connection clock, the read rate, the watchdog
    // and the activity picture.
    void OnTimer();
    bool OnPumpAuto() { return m_pumps.OnPumpAuto(); }
    bool OnPumpOff() { return m_pumps.OnPumpOff(); }
    // Empties the alarm list and puts the fault lamp out; nothing is sent to
    // the device, alarms still active come back at the next status read.
    void OnResetAlarms();
    void shutdown() { m_connection.shutdown(); }
    void setHeatGraphHeight(int pixels) { m_poll.setHeatGraphHeight(pixels); }

    DisplayChannel& display() { return m_display; }
    AlarmListModel& alarms() { return m_alarms; }
    PollCycle& poll() { return m_poll; }
    ConnectionManager& connection() { return m_connection; }
    PumpCommands& pumps() { return m_pumps; }

private:
    Clock& m_clock;
    DisplayChannel m_display;
    AlarmListModel m_alarms;
    PollCycle m_poll;
    ConnectionManager m_connection;
    PumpCommands m_pumps;
};
