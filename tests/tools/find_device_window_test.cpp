// The search window over a BusLink: the question, rows, Stop, the choice,
// and closing while the search runs.
#include "tools/gui/find_device_window.h"
#include "tools/tools_text.h"
#include "tools_window_rig.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <system_error>

namespace tt = tools_text;
using F = CFindDeviceDlg;

namespace {
const QString kPortA = QStringLiteral("/dev/ttyUSB0");
const QString kPortB = QStringLiteral("/dev/ttyS0");

// Finds a control by the object name "ctl" followed by its numeric id. A missing control ends the
// run through qFatal, so callers never get null.
template <typename T> T* control(QWidget& w, int id)
{
    T* c = w.findChild<T*>(QStringLiteral("ctl%1").arg(id));
    if (!c)
        qFatal("control %d missing", id);
    return c;
}

QString status(QWidget& w)
{
    return control<QPlainTextEdit>(w, F::kStatusEdit)->toPlainText();
}

// Language texts may hold "\r\n" line breaks. Each is turned into "\n" before comparing with what
// the widgets return.
QString plain(QString s)
{
    return s.replace("\r\n", "\n");
}

// Builds the dialog over the rig's search, search options, settings, three colours from the
// settings, language and prompter, then shows it so enabled and visible states are real. Ports
// default to both test ports.
struct Window
{
    explicit Window(ToolsWindowRig& rig, QStringList ports = {kPortA, kPortB})
        : w(rig.search, ports, rig.searchOptions, rig.settings,
            {rig.settings.crBackground, rig.settings.crText, rig.settings.crValue}, rig.language,
            rig.prompter)
    {
        w.show();
    }
    // The row list and buttons are looked up again on each call through control(), so a missing
    // one stops the test at once.
    QTreeWidget* list() { return control<QTreeWidget>(w, F::kFoundList); }
    QPushButton* button(int id) { return control<QPushButton>(w, id); }
    F w;
};
} // namespace

class FindDeviceWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void noToTheWarningLeavesStartDisabled();
    void rowsAppearNewestFirstAndOneIsChosen();
    void stopKeepsTheRowsFoundSoFar();
    void closingDuringASearchLeavesNoThread();
    void screenReadersHearTheProgress();
    void aSearchThreadThatCannotStartIsReported();
    void aPortThisUserMayNotOpenIsExplainedAtTheEnd();
};

void FindDeviceWindowTest::noToTheWarningLeavesStartDisabled()
{
    ToolsWindowRig rig;
    Window win(rig);
    // Before any search the status shows the idle text, and Connect is off because no row exists
    // to choose.
    QCOMPARE(status(win.w), plain(rig.language.text(tt::kFindIdle)));
    QVERIFY(!win.button(F::kConnectButton)->isEnabled());
    // The queued No answers the warning that OnStartStop asks through the prompter. The request
    // itself is then read back from asked().
    rig.prompter.queue(PromptAnswer::No);
    win.w.OnStartStop();
    const PromptRequest q = rig.prompter.asked().back();
    // The maker's warning, then the estimate for these ports.
    QVERIFY(q.text.startsWith(rig.language.text(tt::kFindQuestion) + "\r\n\r\n"));
    // Two matches the default ports given to Window. The estimate text takes this count first,
    // then the worst-case time formatted by search_text::duration.
    const int ports = 2; // the window's two ports
    QVERIFY2(q.text.endsWith(rig.language.text(tt::kFindEstimate)
                                 .arg(ports)
                                 .arg(search_text::duration(worstCaseMs(ports, rig.searchOptions),
                                                            rig.language))),
             qPrintable(q.text));
    QCOMPARE(q.caption, rig.language.text(tt::kWarningCaption));
    QCOMPARE(q.buttons, PromptButtons::YesNo);
    // After No, Start/Stop stays disabled, Cancel stays usable and the search never made a thread.
    QVERIFY(!win.button(F::kStartStopButton)->isEnabled());
    QVERIFY(win.button(F::kCancelButton)->isEnabled());
    QVERIFY(!rig.search.hasThread());
}

void FindDeviceWindowTest::rowsAppearNewestFirstAndOneIsChosen()
{
    ToolsWindowRig rig;
    // Two devices answer on the link, one per port. Their values come back below as the row texts
    // and as the chosen FoundDevice.
    rig.link.add({kPortA, 0, 0, 4, 17, 2});
    rig.link.add({kPortB, 1, 1, 9, 17, 5});
    // Ending the scan at address 10 keeps the search short.
    rig.searchOptions.lastAddress = 10;
    Window win(rig);
    rig.prompter.queue(PromptAnswer::Yes);
    win.w.OnStartStop();
    // QTRY_VERIFY spins the event loop, so results from the search thread reach the window while
    // it waits.
    QTRY_VERIFY(!win.w.searching());
    QCOMPARE(status(win.w), plain(rig.language.text(tt::kSearchDone)));
    QCOMPARE(win.button(F::kStartStopButton)->text(), plain(rig.language.text(tt::kStartFind)));
    QVERIFY(win.button(F::kCancelButton)->isEnabled());
    QVERIFY(!rig.search.hasThread());

    QTreeWidget* list = win.list();
    // Newest first: the kPortB device, found after the kPortA one, is row 0.
    QCOMPARE(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* top = list->topLevelItem(0);
    QCOMPARE(top->text(F::kPortColumn), kPortB);
    QCOMPARE(top->text(F::kNameColumn), QStringLiteral("HLC-20 ver.5"));
    QCOMPARE(top->text(F::kIdColumn), QStringLiteral("9"));
    QCOMPARE(top->text(F::kSettingsColumn), QStringLiteral("19200 7 No 2 250 ASCII"));
    QCOMPARE(list->topLevelItem(1)->text(F::kPortColumn), kPortA);
    // A search that ran to the end leaves the progress bar at its maximum.
    QCOMPARE(control<QProgressBar>(win.w, F::kProgressBar)->value(),
             control<QProgressBar>(win.w, F::kProgressBar)->maximum());

    // Choosing a row enables Connect, and clearing the selection disables it and empties chosen().
    list->setCurrentItem(list->topLevelItem(1));
    QVERIFY(win.button(F::kConnectButton)->isEnabled());
    // A click outside any row takes the choice back.
    list->clearSelection();
    QVERIFY(!win.button(F::kConnectButton)->isEnabled());
    QVERIFY(!win.w.chosen());
    list->setCurrentItem(list->topLevelItem(1));
    // Connect accepts the dialog, and chosen() holds the device of the selected second row.
    QTest::mouseClick(win.button(F::kConnectButton), Qt::LeftButton);
    QCOMPARE(win.w.result(), int(QDialog::Accepted));
    QCOMPARE(*win.w.chosen(), (FoundDevice{kPortA, 2, 4, 0, 250}));
}

void FindDeviceWindowTest::stopKeepsTheRowsFoundSoFar()
{
    ToolsWindowRig rig;
    rig.link.add({kPortA, 0, 0, 2});
    // A real 2 ms delay per request keeps the search running long enough to press Stop part way.
    rig.link.setRealDelay(std::chrono::milliseconds(2));
    Window win(rig);
    rig.prompter.queue(PromptAnswer::Yes);
    win.w.OnStartStop();
    // While searching, Cancel is off and the start button reads Stop.
    QVERIFY(win.w.searching());
    QVERIFY(!win.button(F::kCancelButton)->isEnabled());
    QCOMPARE(win.button(F::kStartStopButton)->text(), plain(rig.language.text(tt::kStopFind)));
    // The stop is pressed only once the single device is listed, so the kept row can be checked.
    QTRY_COMPARE(win.list()->topLevelItemCount(), 1);
    win.w.OnStartStop(); // Stop
    QTRY_VERIFY(!win.w.searching());
    QCOMPARE(status(win.w), plain(rig.language.text(tt::kSearchStoppedFound)));
    QCOMPARE(win.list()->topLevelItemCount(), 1);
    // The one device found is chosen: Connect takes it at once.
    QVERIFY(win.button(F::kConnectButton)->isEnabled());
    QCOMPARE(win.w.chosen()->address, 2);
    // Well before the end: at most a few addresses after the stop.
    QVERIFY(rig.link.requestedAddresses().size() < 247 * 2);
    // After the stop the link is closed again.
    QVERIFY(!rig.link.isOpen());
}

void FindDeviceWindowTest::closingDuringASearchLeavesNoThread()
{
    ToolsWindowRig rig;
    // The real delay keeps the search going when close() comes after more than three requests.
    rig.link.setRealDelay(std::chrono::milliseconds(2));
    Window win(rig);
    rig.prompter.queue(PromptAnswer::Yes);
    win.w.OnStartStop();
    QTRY_VERIFY(rig.link.requestedAddresses().size() > 3);
    win.w.close();
    // The window waits for the search, then goes.
    QTRY_VERIFY(!win.w.isVisible());
    QCOMPARE(win.w.result(), int(QDialog::Rejected));
    // Once the window is gone, the search neither runs nor holds a thread and the link is closed.
    // Fewer than 100 requests shows the search was cut short.
    QVERIFY(!rig.search.running());
    QVERIFY(!rig.search.hasThread());
    QVERIFY(!rig.link.isOpen());
    QVERIFY(rig.link.requestedAddresses().size() < 100);
}

void FindDeviceWindowTest::screenReadersHearTheProgress()
{
    ToolsWindowRig rig;
    // Language 0 is the one whose progress description is checked below.
    rig.language.setLanguage(0);
    rig.searchOptions.lastAddress = 3;
    // Set before the window is built, stopAtFirst shows as the checked box.
    rig.searchOptions.stopAtFirst = true;
    Window win(rig, {kPortA});
    QVERIFY(control<QCheckBox>(win.w, F::kStopAtFirstCheck)->isChecked());
    rig.prompter.queue(PromptAnswer::Yes);
    win.w.OnStartStop();
    QTRY_VERIFY(!win.w.searching());
    auto* bar = control<QProgressBar>(win.w, F::kProgressBar);
    QCOMPARE(bar->accessibleName(), rig.language.text(tt::kProgressName));
    // The description counts port and setting, here port 1 of 1 and setting 4 of 4 at the end, so
    // a screen reader hears how far the search got.
    QVERIFY2(
        bar->accessibleDescription().startsWith(QStringLiteral("Порт 1 из 1, настройка 4 из 4")),
        qPrintable(bar->accessibleDescription()));
    QCOMPARE(control<QWidget>(win.w, F::kStatusEdit)->accessibleName(),
             rig.language.text(tt::kStatusName));
}

void FindDeviceWindowTest::aSearchThreadThatCannotStartIsReported()
{
    ToolsWindowRig rig;
    // The launcher throws std::system_error with resource_unavailable_try_again, so starting the
    // search thread fails.
    WorkerThread::Options refused;
    refused.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // This search uses the refusing options instead of the rig's search, and the window over it
    // gets all-zero colours.
    DeviceSearch search(rig.link, rig.clock, rig.language, refused);
    F w(search, {kPortA}, rig.searchOptions, rig.settings, {0, 0, 0}, rig.language, rig.prompter);
    rig.prompter.queue(PromptAnswer::Yes);
    w.OnStartStop();
    // The failure is told through the prompter with the error caption and icon. The window stays
    // idle with Cancel enabled and no thread kept.
    const PromptRequest told = rig.prompter.asked().back();
    QCOMPARE(told.text, rig.language.text(tt::kThreadFailed));
    QCOMPARE(told.caption, rig.language.text(tt::kErrorCaption));
    QCOMPARE(told.icon, PromptIcon::Error);
    QVERIFY(!w.searching());
    QVERIFY(control<QPushButton>(w, F::kCancelButton)->isEnabled());
    QVERIFY(!search.hasThread());
}

void FindDeviceWindowTest::aPortThisUserMayNotOpenIsExplainedAtTheEnd()
{
    // Without the note such a port looks as empty as a silent one.
    ToolsWindowRig rig;
    // The link refuses to open kPortA, and portAccess reports every port as denied to the group
    // dialout.
    rig.link.refuseOpen(kPortA);
    rig.searchOptions.portAccess = [](const QString& port) {
        PortAccess a;
        a.devicePath = port;
        a.group = QStringLiteral("dialout");
        a.denied = true;
        return a;
    };
    Window win(rig, {kPortA});
    rig.prompter.queue(PromptAnswer::Yes);
    win.w.OnStartStop();
    QTRY_VERIFY(!win.w.searching());
    // The last prompt after the search is a warning naming both the port and the group.
    const PromptRequest told = rig.prompter.asked().back();
    QCOMPARE(told.icon, PromptIcon::Warning);
    QVERIFY2(told.text.contains(kPortA) && told.text.contains(QStringLiteral("dialout")),
             qPrintable(told.text));
}

QTEST_MAIN(FindDeviceWindowTest)
#include "find_device_window_test.moc"
