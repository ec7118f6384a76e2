/*
 * Builds the program's parts and runs it: it takes the raw arguments, starts Qt, picks a console
 * or message-box prompter by platform, resolves the data folders, and passes every part to the
 * application, whose exit code ends the process.
 */
#include "app/application.h"
#include "app/clock.h"
#include "app/command_line.h"
#include "app/data_root.h"
#include "app/device_link.h"
#include "app/gui/desktop_file_opener.h"
#include "app/gui/message_box_prompter.h"
#include "app/gui/splash_window.h"
#include "app/headless_prompter.h"
#include "app/single_instance.h"
#include "monitor/gui/widget_startup_windows.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CPL_HLC20"));
    // The windows run modally one after the other; closing the splash must
    // not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Without a screen nobody can answer a message box.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    MessageBoxPrompter boxes;
    HeadlessPrompter console;
    // Both prompters are built, and the reference picks one; both live until main returns.
    Prompter& prompter = headless ? static_cast<Prompter&>(console) : boxes;

    // An unset HLC20_HOME gives an empty string, which resolveAppPaths treats as no override.
    const AppPaths paths =
        resolveAppPaths(QCoreApplication::applicationDirPath(), qEnvironmentVariable("HLC20_HOME"),
                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    SingleInstanceGuard guard(SingleInstanceGuard::defaultDirectory());
    Hl20DllLink link;
    WidgetStartupWindows windows(CInitialDlg::kShowTime, link, SystemClock::instance());
    DesktopFileOpener opener;

    CCPL_HL20App app(paths, guard, prompter, windows, opener);
    // InitInstance runs the whole session, and exitCode is read only after it returns.
    app.InitInstance(arguments);
    return app.exitCode();
}
