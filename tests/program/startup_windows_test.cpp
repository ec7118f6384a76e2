/*
 * Runs the real WidgetStartupWindows against a CCPL_HL20App built on a temporary folder. The
 * splash, with a 20 ms timeout, must end accepted. The main window must open as an ordinary
 * non-modal dialog named "mainWindow". Its title comes from the language's title format, and its
 * window colour is the settings background in either style.
 */
#include "foundation/clock.h"
#include "foundation/file_opener.h"
#include "foundation/text_ids.h"
#include "program/application.h"
#include "program/gui/startup_windows.h"
#include "program/single_instance.h"
#include "support/fake_link.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Reports every open as done without opening anything.
struct NoOpener final : FileOpener
{
    bool open(const QString&) override { return true; }
};

// The application object with harmless collaborators.
struct Fixture
{
    QTemporaryDir dir;
    SingleInstanceGuard guard{dir.path()};
    ScriptedPrompter prompter;
    NoOpener opener;
    FakeLink link;
    WidgetStartupWindows windows{20ms, link, SystemClock::instance()};
    // Members are built in declaration order, so dir, guard, prompter, opener and windows exist
    // before app takes references to them.
    CCPL_HL20App app{AppPaths{dir.path(), dir.path(), {}, false}, guard, prompter, windows, opener};
};

} // namespace

class StartupWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void splashRunsModallyAndEndsWithOk();
    void mainWindowShowsTheTitleAndColours_data();
    void mainWindowShowsTheTitleAndColours();
};

void StartupWindowsTest::splashRunsModallyAndEndsWithOk()
{
    Fixture f;
    QVERIFY(f.windows.runSplash(f.app));
}

void StartupWindowsTest::mainWindowShowsTheTitleAndColours_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("style");
    // The main window shows the operator's colours whatever the style.
    QTest::addRow("Russian, own colours") << 0 << 1;
    QTest::addRow("English, system colours elsewhere") << 1 << 0;
}

void StartupWindowsTest::mainWindowShowsTheTitleAndColours()
{
    QFETCH(int, language);
    QFETCH(int, style);
    Fixture f;
    f.app.m_Language.setLanguage(language);
    f.app.m_Settings.nStyle = style;
    // The value is read as 0x00BBGGRR, which gives the expected colour below of red 0x11, green
    // 0x22 and blue 0x33.
    f.app.m_Settings.crBackground = 0x00332211; // red 0x11, green 0x22, blue 0x33

    bool seen = false;
    QString title;
    QColor background;
    // Runs while the window is up: look, then close it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<QDialog*>(w);
            if (!window || window->objectName() != QLatin1String("mainWindow"))
                continue;
            // An ordinary window: nothing else is blocked by it.
            seen = window->isVisible() && !window->isModal() &&
                   !QApplication::activeModalWidget() && (window->windowFlags() & Qt::Window);
            title = window->windowTitle();
            background = window->palette().color(QPalette::Window);
            window->accept();
        }
        // If no main window was found, closes whatever modal widget is active so that
        // runMainWindow still returns.
        if (!seen && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close(); // never leave the test hanging
    });
    f.windows.runMainWindow(f.app); // returns once the window has closed

    QVERIFY(seen);
    const QString format = f.app.m_Language.text(text_id::kTitleFormat);
    // The title is the language's format filled with 1 and 1 through asprintf, and when the format
    // is not empty it must end in "v1.1".
    QCOMPARE(title, QString::asprintf(format.toUtf8().constData(), 1, 1));
    if (!format.isEmpty())
        QVERIFY2(title.endsWith(QLatin1String("v1.1")), qPrintable(title));
    QCOMPARE(background, QColor(0x11, 0x22, 0x33));
}

QTEST_MAIN(StartupWindowsTest)
#include "startup_windows_test.moc"
