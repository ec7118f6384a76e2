// The main window's settings button: the settings window it opens, its
// enabling rule, one window at a time, and the top-most choice applied after.
#include "../monitor/main_window_fixture.h"
#include "support/scripted_colour_chooser.h"
#include "tools/gui/settings_window.h"
#include "tools/port_lister.h"
#include "tools/tools_text.h"

#include <QApplication>

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Ids of the main window's Settings and Connect buttons, looked up through the fixture.
constexpr int kSettingsButton = 1036;
constexpr int kConnectButton = 1034;

// Returns the first visible settings window among the top-level widgets, or null when none is
// shown.
CSettingsDlg* openSettingsWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<CSettingsDlg*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// Unlike the other test files' helper, a missing control gives null here instead of ending the
// run.
template <typename T> T* control(QWidget& w, int id)
{
    return w.findChild<T*>(QStringLiteral("ctl%1").arg(id));
}

} // namespace

class MainWindowSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // Set before any test so the program's port list is this one path instead of the machine's
    // ports.
    void initTestCase() { qputenv("HLC20_SERIAL_PORTS", "/tmp/hlc20-test-port"); }
    void settingsButtonOpensTheWindowAndSaveIsUsed();
    void settingsButtonIsDisabledWhileConnected();
    void anOpenSettingsWindowIsBroughtForward();
};

void MainWindowSettingsTest::settingsButtonOpensTheWindowAndSaveIsUsed()
{
    WindowFixture f;
    CCPL_HL20Dlg& main = f.build();
    main.show();
    auto* button = f.control<QPushButton>(kSettingsButton);
    auto* connectButton = f.control<QPushButton>(kConnectButton);
    QVERIFY(button->isEnabled());
    button->click(); // returns at once: the window is modal to nothing
    // QPointer turns null when the window is deleted, which the wait after Save relies on.
    QPointer<CSettingsDlg> w = openSettingsWindow();
    QVERIFY(w);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(w->parentWidget(), &main);
    QCOMPARE(w->windowTitle(), f.language.text(tools_text::kSettingsTitle));
    // The link is the window's search's while it is open.
    QVERIFY(!connectButton->isEnabled());
    control<QLineEdit>(*w, CSettingsDlg::kAddressEdit)->setText(QStringLiteral("17"));
    control<QCheckBox>(*w, CSettingsDlg::kTopMostCheck)->setChecked(true);
    // Save closes the window. Then Connect is enabled again, the address and top-most choice are
    // applied, and the record is read back from the profile.
    control<QPushButton>(*w, CSettingsDlg::kSaveButton)->click();
    QTRY_VERIFY(!w);
    QVERIFY(connectButton->isEnabled());
    QCOMPARE(f.settings.nDeviceAddress, 17);
    QVERIFY(main.windowFlags() & Qt::WindowStaysOnTopHint);
    // readBinary yields an optional, and deserialize fills a zeroed record so any unread field
    // stays zero.
    const auto stored = f.profile.readBinary(QStringLiteral("settings"), QStringLiteral("system"));
    QVERIFY(stored);
    _tagSTRUCT_SETTINGS back{};
    QVERIFY(settings_record::deserialize(*stored, back));
    QCOMPARE(back.nDeviceAddress, 17);
    // The fixture's port is on no list here: it is kept, not replaced.
    QCOMPARE(settings_record::portName(back), settings_record::portName(f.settings));
    QVERIFY(!settings_record::portName(back).isEmpty());
}

void MainWindowSettingsTest::settingsButtonIsDisabledWhileConnected()
{
    WindowFixture f;
    loadStation(f.link, false);
    CCPL_HL20Dlg& main = f.build();
    main.show();
    main.OnConnect();
    // The poll running shows the connection is up, and Settings is then disabled. After the second
    // OnConnect it is enabled again.
    QTRY_COMPARE(main.linkValues().pollRunning.load(), 1);
    QVERIFY(!f.control<QPushButton>(kSettingsButton)->isEnabled());
    main.OnConnect(); // disconnect
    QTRY_VERIFY(f.control<QPushButton>(kSettingsButton)->isEnabled());
}

void MainWindowSettingsTest::anOpenSettingsWindowIsBroughtForward()
{
    WindowFixture f;
    CCPL_HL20Dlg& main = f.build();
    // A settings window opened directly, not through the main window, then minimized.
    std::unique_ptr<PortLister> ports = port_list::makeProgramLister();
    DeviceSearch search(f.link, f.clock, f.language);
    ScriptedColourChooser colours;
    CSettingsDlg open({f.settings, f.language, f.profile, f.prompter, colours, *ports, search});
    open.show();
    open.showMinimized();
    main.OnSettings(); // returns at once: no second window
    int windows = 0;
    // Counting every settings window among the top-level widgets: one means OnSettings reused the
    // open window, and it is restored from minimized.
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += qobject_cast<CSettingsDlg*>(w) ? 1 : 0;
    QCOMPARE(windows, 1);
    QVERIFY(!open.isMinimized());
}

QTEST_MAIN(MainWindowSettingsTest)
#include "main_window_settings_test.moc"
