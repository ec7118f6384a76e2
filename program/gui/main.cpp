#include "foundation/clock.h"
#include "foundation/data_root.h"
#include "foundation/device_link.h"
#include "foundation/gui/desktop_file_opener.h"
#include "foundation/gui/message_box_prompter.h"
#include "foundation/headless_prompter.h"
#include "program/application.h"
#include "program/command_line.h"
#include "program/gui/splash_window.h"
#include "program/gui/startup_windows.h"
#include "program/single_instance.h"

#include <QApplication>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    // Under a file-size limit (ulimit -f) a write past it fails with EFBIG
    // and the recorder, the export and every saver report "too large",
    // instead of the signal ending the panel in the middle of a recording.
    std::signal(SIGXFSZ, SIG_IGN);
    const QStringList arguments = argumentsOf(argc, argv);
    // A wrong argument is answered on the terminal first: that works with
    // or without a display. The usage box follows only where it can be seen.
    if (!parseCommandLine(arguments).proceed) {
        std::fputs(qPrintable(usageText().replace(QStringLiteral("\r\n"), QStringLiteral("\n"))),
                   stdout);
        std::fflush(stdout);
        if (!displayAvailable(qEnvironmentVariable("QT_QPA_PLATFORM"),
                              qEnvironmentVariable("DISPLAY"),
                              qEnvironmentVariable("WAYLAND_DISPLAY")))
            return CCPL_HL20App::ExitUsage;
    }
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CPL_HLC20"));
    // Lets a Wayland desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("CPL_HLC20"));
    // The windows run modally one after the other; closing the splash must
    // not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Without a screen nobody can answer a message box.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    MessageBoxPrompter boxes;
    HeadlessPrompter console;
    Prompter& prompter = headless ? static_cast<Prompter&>(console) : boxes;

    const AppPaths paths =
        resolveAppPaths(QCoreApplication::applicationDirPath(), qEnvironmentVariable("HLC20_HOME"),
                        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    SingleInstanceGuard guard(SingleInstanceGuard::defaultDirectory());
    Hl20DllLink link;
    WidgetStartupWindows windows(CInitialDlg::kShowTime, link, SystemClock::instance());
    const CCPL_HL20App* started = nullptr;
    DesktopFileOpener opener(prompter,
                             [&started] { return started ? &started->m_Language : nullptr; });

    CCPL_HL20App app(paths, guard, prompter, windows, opener);
    started = &app;
    app.InitInstance(arguments);
    return app.exitCode();
}
