#pragma once
// The main window wired to a fake device, a paced fake clock, a scripted
// prompter and a profile in a temporary folder. Also the register maps of a
// typical station, used by the tests and the screenshots alike.

#include "foundation/clock.h"
#include "foundation/device_catalogue.h"
#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "monitor/gui/main_window.h"
#include "monitor/monitor_core.h"
#include "monitor/panel_session.h"
#include "monitor_test_setup.h"
#include "station/register_map.h"
#include "support/fake_link.h"
#include "support/paced_clock.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <mutex>
#include <thread>

// Remembers what would have been opened.
class RecordingOpener final : public FileOpener
{
public:
    bool open(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    QStringList opened;
};

// Registers of a station: an HLC-20 with firmware 3 filling a tank with
// two reservoirs, pump relay 1 on, external input 1 active, no alarm.
inline void loadStation(FakeLink& link, bool relay)
{
    link.setRegisters(reg::kDeviceType, {16, 3});
    link.setRegisters(reg::kSensorResistances, {120, 35, 12, 600}); // sensor resistances, kOhm
    link.setRegister(reg::kExternalInputs, 0b10);                   // input 1 active (clear bit)
    link.setRegister(reg::kDryRunDelay, 15);                        // dry-run delay, min
    link.setRegisters(reg::kPhaseCurrents, {125, 118, 131, 4});     // currents, 0.1 A
    link.setRegisters(reg::kPhaseVoltages, {231, 229, 233});        // voltages, V
    link.setRegister(reg::kInsulation, 1500);                       // insulation, kOhm
    link.setRegisters(reg::kRelaySettingsLow, {10, 50, 100, 20, 15, 120, 30, 10}); // relay settings
    link.setRegister(reg::kHeat, 45);                                              // heat, %
    link.setRegister(reg::kLoadRelayState, 0x40);                                  // load relay on
    link.setRegister(reg::kOperatingMode, 2); // filling: two reservoirs
    link.setRegisters(reg::kRelayPresence,
                      {relay ? 1 : 0, 0});           // relay attached; second relay = alarm
    link.setRegisters(reg::kSensorSwitches, {1, 1}); // alarm-level and dry-run sensors on
    // Status: pump relay 1 on; DR dry (state 1), BL wet (state 2, level
    // 50), TL dry (state 1), AL dry (state 1); no fault.
    link.setRegisters(reg::kStatus, {(1 << 1) | (3 << 10), 0x0040, 0});
}

class WindowFixture
{
public:
    WindowFixture()
    {
        setUpMonitorTest(settings, language, catalogues);
        QDir(dir.path()).mkpath(QStringLiteral("hlc_db"));
    }

    ~WindowFixture() { closeWindow(); }

    // Closes the window (answering a question with its default) and
    // destroys it, then its session.
    void closeWindow()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
        m_session.reset();
    }

    // Builds the session and the window, with the window's one-second timer
    // switched to manual.
    CCPL_HL20Dlg& build(PanelSessionOptions options = {})
    {
        const MainWindowServices services{settings,
                                          language,
                                          catalogues,
                                          deviceLink ? *deviceLink : link,
                                          windowClock ? *windowClock : clock,
                                          prompter,
                                          profile,
                                          dir.path() + "/hlc_db",
                                          opener,
                                          [this] { ++helpCalls; }};
        m_session = std::make_unique<PanelSession>(services, std::move(options));
        m_window = std::make_unique<CCPL_HL20Dlg>(services, *m_session);
        m_window->setAutoTimer(false);
        return *m_window;
    }

    CCPL_HL20Dlg& window() { return *m_window; }

    template <class T> T* control(int id)
    {
        return m_window->findChild<T*>(QStringLiteral("ctl%1").arg(id));
    }

    QTemporaryDir dir;
    ProfileFile profile{dir.path() + "/CPL_HLC20.INI"};
    _tagSTRUCT_SETTINGS settings{};
    CLanguage language;
    DeviceCatalogues catalogues;
    FakeLink link;
    PacedClock clock;
    ScriptedPrompter prompter;
    RecordingOpener opener;
    int helpCalls = 0;
    // The window talks to these instead of `link` and `clock` when set.
    DeviceLink* deviceLink = nullptr;
    Clock* windowClock = nullptr;

private:
    std::unique_ptr<PanelSession> m_session;
    std::unique_ptr<CCPL_HL20Dlg> m_window;
};
