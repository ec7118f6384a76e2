// The database window behind the main window's database button: created
// hidden with the main window, shown by the button with one window at most,
// hidden by Close, gone with the main window.

#include "../monitor/main_window_fixture.h"
#include "database/database_text.h"
#include "database/gui/database_window.h"
#include "monitor/gui/main_window_controls.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>

class DataDlgMainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void databaseButtonShowsOneWindow();
};

void DataDlgMainWindowTest::databaseButtonShowsOneWindow()
{
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build();
    w.show();
    CDataDlg* data = w.dataDlg();
    QVERIFY(data);
    QVERIFY(!data->isVisible());
    QCOMPARE(data->windowTitle(), f.language.text(database_text::kWindowTitle));

    auto* button = f.control<QPushButton>(main_window::kDatabase);
    QVERIFY(button->isEnabled());
    button->click();
    QVERIFY(data->isVisible());
    button->click();
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* t) { return qobject_cast<CDataDlg*>(t) && t->isVisible(); }),
             1);
    data->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(CDataDlg::kClose))->click();
    QVERIFY(!data->isVisible());
    QCOMPARE(w.dataDlg(), data);

    button->click();
    QPointer<CDataDlg> alive(data);
    f.closeWindow();
    QVERIFY(alive.isNull());
}

QTEST_MAIN(DataDlgMainWindowTest)
#include "database_window_main_window_test.moc"
