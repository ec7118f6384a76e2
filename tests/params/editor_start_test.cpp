// The editor started from the main window's button 1038: offline through the
// firmware dialog, online with the connected device's version, one editor at
// a time, and the editor closed with the main window.

#include "monitor/gui/main_window_controls.h"
#include "monitor/main_window_fixture.h"
#include "params/gui/firmware_window.h"
#include "params/gui/parameter_editor_start.h"
#include "widgets/xlabel.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class EditorStartTest : public QObject
{
    Q_OBJECT

private slots:
    void offlineAsksTheVersionAndKeepsOneEditor();
    void onlineTakesTheConnectedVersionAndReadsAtOnce();
};

void EditorStartTest::offlineAsksTheVersionAndKeepsOneEditor()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    // The version dialog comes up above the main window, modal to nothing:
    // the main window goes on answering (its clock ticks, a second click on
    // the button does nothing).
    f.control<QPushButton>(main_window::kParameters)->click();
    auto* dlg = w.findChild<CFirmwareDlg*>();
    QVERIFY(dlg && dlg->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    f.clock.setLocalTime(QDateTime(QDate(2027, 3, 7), QTime(23, 59, 59)));
    w.OnTimer();
    QTRY_COMPARE(f.control<CXLabel>(main_window::kLocalTime)->shownText(),
                 QStringLiteral("23 : 59 : 59\r\n07.03.2027"));
    f.control<QPushButton>(main_window::kParameters)->click();
    QCOMPARE(w.findChildren<CFirmwareDlg*>().size(), 1);
    QVERIFY(!w.editorStart()->editor());
    // Choose "1" and press OK.
    QCOMPARE(dlg->combo()->currentText(), QStringLiteral("10"));
    dlg->combo()->setCurrentIndex(0);
    dlg->findChild<QPushButton*>(QStringLiteral("ctl1160"))->click();
    ParameterEditorStart* start = w.editorStart();
    QVERIFY(start && start->editor());
    QCOMPARE(start->editor()->firmwareVersion(), 1);
    QVERIFY(!start->editor()->isOnline());
    CSettDevDlg* editor = start->editor();
    QVERIFY(editor->isVisible());

    editor->showMinimized();
    f.control<QPushButton>(main_window::kParameters)->click();
    QCOMPARE(start->editor(), editor);
    QVERIFY(!(editor->windowState() & Qt::WindowMinimized));
    QCOMPARE(w.findChildren<CSettDevDlg*>().size(), 1);

    f.closeWindow();
}

void EditorStartTest::onlineTakesTheConnectedVersionAndReadsAtOnce()
{
    WindowFixture f;
    loadStation(f.link, false);
    f.link.setRegister(1, 7); // firmware version
    CCPL_HL20Dlg& w = f.build();
    w.show();
    w.OnConnect();
    QTRY_COMPARE(w.linkValues().pollRunning.load(), 1);
    f.control<QPushButton>(main_window::kParameters)->click();
    CSettDevDlg* editor = w.editorStart()->editor();
    QVERIFY(editor);
    QVERIFY(editor->isOnline());
    QCOMPARE(editor->firmwareVersion(), 7);
    QSignalSpy done(editor, &CSettDevDlg::ioFinished);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(editor->model().item(0).registerValue(), 2); // odE of the station
    f.closeWindow();
}

QTEST_MAIN(EditorStartTest)
#include "editor_start_test.moc"
