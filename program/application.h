#pragma once
// The application object: the settings record, the language and the device
// catalogues that every part of the program reads, and the start-up that
// fills them and runs the windows.

#include "foundation/data_root.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/mqtt_settings.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"

#include <QStringList>

class CCPL_HL20App;
class FileOpener;
class Prompter;
class SingleInstanceGuard;

// The windows start-up runs, behind an interface so the start-up sequence is
// tested without widgets.
class StartupWindows
{
public:
    virtual ~StartupWindows() = default;
    // Shows the splash modally; true when it ended with OK.
    virtual bool runSplash(const CCPL_HL20App& app) = 0;
    // Runs the main window modally and returns when it has closed.
    virtual void runMainWindow(CCPL_HL20App& app) = 0;
};

class CCPL_HL20App
{
public:
    // Process exit codes after InitInstance.
    enum ExitCode { ExitNormal = 0, ExitSecondCopy = 1, ExitUsage = 2 };

    // Builds the device catalogues; everything else waits for InitInstance.
    CCPL_HL20App(AppPaths paths, SingleInstanceGuard& guard, Prompter& prompter,
                 StartupWindows& windows, FileOpener& opener);

    // The whole start-up: locale, command line, single-instance guard, data
    // folders, settings, language, splash, main window; returns when the
    // main window has closed, or at once when the start is refused. Always
    // false: there is no message loop to run afterwards.
    bool InitInstance(const QStringList& arguments);

    // Opens help_ru.html or help_en.html from the help folder (beside the
    // executable, or share/CPL_HLC20/ when installed); what the viewer
    // answers is not reported.
    void OnHelp();
    QString helpFilePath() const;

    // Every field of m_Settings to its default; the port name becomes empty.
    void LoadDefaultSettings();
    // The desktop's language (QLocale's name, "ru_RU"): a new profile takes
    // Russian for ru*, English otherwise. Tests set their own.
    QString desktopLocale;
    // Writes m_Settings to the profile; false when that failed.
    bool SaveSettings();

    int exitCode() const { return m_exitCode; }
    const AppPaths& paths() const { return m_paths; }
    ProfileStore& profile() { return m_profile; }
    // The profile's [mqtt] section: telemetry to a broker.
    MqttSettingsStore& mqttSettings() { return m_mqtt; }
    Prompter& prompter() { return m_prompter; }
    FileOpener& opener() { return m_opener; }

    _tagSTRUCT_SETTINGS m_Settings{};
    CLanguage m_Language;
    // The alarm and measurement catalogues, built and count-checked by the
    // constructor (a wrong count ends the process before any window).
    DeviceCatalogues m_catalogues;

private:
    void loadSettings();

    AppPaths m_paths;
    ProfileFile m_profile;
    ProfileMqttSettings m_mqtt{m_profile};
    SingleInstanceGuard& m_guard;
    Prompter& m_prompter;
    StartupWindows& m_windows;
    FileOpener& m_opener;
    int m_exitCode = ExitNormal;
};
