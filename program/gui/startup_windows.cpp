#include "program/gui/startup_windows.h"

#include "foundation/gui/desktop_file_opener.h"
#include "foundation/gui/message_box_prompter.h"
#include "foundation/gui/qt_translations.h"
#include "monitor/gui/main_window.h"
#include "monitor/panel_session.h"
#include "program/gui/splash_window.h"

#include <QEventLoop>

bool WidgetStartupWindows::runSplash(const CCPL_HL20App& app)
{
    // The language is fixed now: Qt's own buttons and dialogs follow it.
    qt_translations::install(app.m_Language.language(), {});
    CInitialDlg splash(languageOf(app.m_Settings.nLanguage), app.m_Language, m_splashTime);
    return splash.exec() == QDialog::Accepted;
}

void WidgetStartupWindows::runMainWindow(CCPL_HL20App& app)
{
    MainWindowServices services{
        app.m_Settings, app.m_Language,          app.m_catalogues, m_link,
        m_clock,        app.prompter(),          app.profile(),    app.paths().databaseDir(),
        app.opener(),   [&app] { app.OnHelp(); }};
    services.mqtt = &app.mqttSettings();
    services.settingsDir = app.paths().settingsDir();
    // Telemetry as the profile says at the start; a wrong value is shown in
    // the broker's row rather than half-used.
    PanelSessionOptions options;
    QList<mqtt_settings::Error> errors;
    options.mqtt = app.mqttSettings().load(&errors);
    if (!errors.isEmpty())
        options.telemetry.settingsProblem =
            mqtt_settings::errorText(errors.first(), app.m_Language);
    // The session outlives its window: the window's close stops it, and it
    // goes after the window.
    PanelSession session(services, std::move(options));
    CCPL_HL20Dlg window(services, session);
    // Message boxes of the main window's time are centred on it.
    auto* boxes = dynamic_cast<MessageBoxPrompter*>(&app.prompter());
    if (boxes)
        boxes->setOwner(&window);
    // The help viewer stays above it too.
    auto* opener = dynamic_cast<DesktopFileOpener*>(&app.opener());
    if (opener)
        opener->setOwner(&window);
    // An ordinary window, modal to nothing: the tool windows, the help
    // viewer and the message boxes above it stay usable. The program ends
    // when it has closed.
    QEventLoop untilClosed;
    QObject::connect(&window, &QDialog::finished, &untilClosed, &QEventLoop::quit);
    window.show();
    untilClosed.exec();
    if (boxes)
        boxes->setOwner(nullptr);
    if (opener)
        opener->setOwner(nullptr);
}
