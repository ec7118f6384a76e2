// End to end: the search finds hlc20-sim through its --link path, the row is
// taken into the settings window and saved, and Connect then reaches the
// simulator with what start-up reads back from the profile.
#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/profile_file.h"
#include "support/scripted_colour_chooser.h"
#include "support/sim_monitor_rig.h"
#include "support/sim_process.h"
#include "tools/gui/find_device_window.h"
#include "tools/gui/settings_window.h"
#include "tools/port_lister.h"
#include "tools/tools_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class SettingsE2eTest : public QObject
{
    Q_OBJECT
private slots:
    void foundRowIsSavedAndConnectReachesTheSimulator();
};

void SettingsE2eTest::foundRowIsSavedAndConnectReachesTheSimulator()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("hlc20"));
    SimProcess sim;
    std::string error;
    QVERIFY2(sim.start(SimProcess::Transport::PtyAscii,
                       {"--link", link.toStdString(), "--baud", "19200", "--address", "3"}, &error),
             error.c_str());

    SimMonitorRig rig; // the panel's record, language, prompter
    ProfileFile profile(dir.filePath(QStringLiteral("CPL_HLC20.INI")));
    FixedPortLister ports({link});
    ScriptedColourChooser colours;
    DeviceSearch search(rig.library, SystemClock::instance(), rig.language);
    SearchOptions options;
    options.timeoutMs = 30;
    options.lastAddress = 5;

    SettingsWindowServices services{rig.settings, rig.language, profile, rig.prompter,
                                    colours,      ports,        search,  options};
    services.runFindWindow = [&](CFindDeviceDlg& find) {
        find.show();
        find.OnStartStop(); // the warning is answered Yes
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!find.searching(), 60000); }();
        auto* list =
            find.findChild<QTreeWidget*>(QStringLiteral("ctl%1").arg(CFindDeviceDlg::kFoundList));
        if (list->topLevelItemCount() != 1)
            return int(QDialog::Rejected);
        list->setCurrentItem(list->topLevelItem(0));
        find.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(CFindDeviceDlg::kConnectButton))
            ->click();
        return find.result();
    };
    CSettingsDlg window(services);
    window.show();
    window.OnAutoFind();
    const SettingsEntry e = window.entry();
    QCOMPARE(e.port, link);
    QCOMPARE(e.deviceAddress, QStringLiteral("3"));
    QCOMPARE(e.timeout, QStringLiteral("30"));
    QCOMPARE(e.speed, 1);
    QCOMPARE(e.protocol, 1);
    // 30 ms is below what the window accepts: the operator puts 250 back.
    window.findChild<QLineEdit*>(QStringLiteral("ctl%1").arg(CSettingsDlg::kTimeoutEdit))
        ->setText(QStringLiteral("250"));
    window.OnSave();
    QVERIFY(!window.isVisible());

    // Start-up reads the profile into a fresh record; Connect uses it.
    const auto bytes = profile.readBinary(QStringLiteral("settings"), QStringLiteral("system"));
    QVERIFY(bytes);
    _tagSTRUCT_SETTINGS stored{};
    QVERIFY(settings_record::deserialize(*bytes, stored));
    rig.settings = stored;
    const ConnectResult r = rig.core().OnConnect();
    QVERIFY2(r.connected, qPrintable(QString::number(r.messageId)));
    rig.core().connection().Disconnect();
}

QTEST_MAIN(SettingsE2eTest)
#include "settings_e2e_test.moc"
