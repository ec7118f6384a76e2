// The editor window offscreen over a fake device: what it shows online and
// offline, typing into the grid, the buttons' flows and the editor start.

#include "editor_rig.h"
#include "foundation/gui/message_box_prompter.h"
#include "params/gui/firmware_window.h"
#include "params/gui/param_grid_model.h"
#include "params/gui/parameter_editor_start.h"
#include "params/param_texts.h"
#include "widgets/dialog_units.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <thread>

namespace {

// Looks a button up by the object name that controlName builds from its control id. A null result
// means the dialog has no such control.
QPushButton* button(QWidget* w, int id)
{
    return w->findChild<QPushButton*>(controlName(id));
}

// Keeps only the text of each message the scripted prompter was asked to show, in the order asked,
// so a test can compare the whole exchange with one QStringList.
QStringList texts(const ScriptedPrompter& p)
{
    QStringList t;
    for (const PromptRequest& r : p.asked())
        t << r.text;
    return t;
}

} // namespace

// Each slot builds its own EditorRig, so fake registers, queued prompter answers and the recorded
// reads and writes never carry over from one test to the next.
class ParamEditorWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void onlineReadsAtOnceAndShowsTheDevice();
    void offlineShowsDefaultsWithTheDeviceButtonsOff();
    void typedTextIsCheckedAndChangedValuesStandOut_data();
    void typedTextIsCheckedAndChangedValuesStandOut();
    void writeOnlyChangedSendsTheEditsAndClearsTheMarks();
    void cancelledReadOrWriteIsNotReportedComplete_data();
    void cancelledReadOrWriteIsNotReportedComplete();
    void outOfRangeValueIsShownAndNeverWritten();
    void closingWithChangesAsksEnterDoesNothing();
    void resetAsksThenMarksTheChangedItems();
    void compareKeepsTheChosenSide();
    void restartFailureIsReported();
    void printoutHoldsTheParameterSet();
    void startOpensOneEditorAndBringsItForward();
    void startReportsAnEditorThatCannotRun();
    void firmwareDialogProposesTen();
    void closingMidReadStopsTheThread();
    void closingWhileTheWorkerAsksAnswersTheQuestion();
    void screenReadersHearNamesValuesAndMarks();
    void typingInTheGridGoesThroughTheItemRules();
};

// An online session starts reading once the window is shown. ioFinished fires when that read ends,
// so a spy count of 1 marks the point after which the grid, the messages and the progress bar can
// be checked.
void ParamEditorWindowTest::onlineReadsAtOnceAndShowsTheDevice()
{
    EditorRig rig;
    rig.fake.setRegister(150, 2);
    CSettDevDlg dlg(rig.session(3, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Settings HLC-20"));
    // One read request per item: the model holds 29 items, registers 150 to 178.
    QCOMPARE(rig.fake.reads().size(), size_t(29));
    auto* grid = dlg.grid();
    auto* model = static_cast<ParamGridModel*>(grid->model());
    // Item 0 is register 150, which the fake was set to 2 before the window opened, so the grid
    // shows the device value and not the default.
    QCOMPARE(model->data(model->indexOfItem(0), Qt::DisplayRole).toString(), QStringLiteral("2"));
    QCOMPARE(model->data(model->indexOfItem(25), Qt::DisplayRole).toString(),
             QStringLiteral("417"));
    QCOMPARE(texts(rig.prompter), QStringList{QStringLiteral(
                                      "The reading of the parameters of the device is complete.")});
    // After the read the progress bar is back at zero and Read is enabled again, so the window has
    // left its busy state.
    QCOMPARE(dlg.findChild<QProgressBar*>(controlName(CSettDevDlg::kProgress))->value(), 0);
    QVERIFY(button(&dlg, CSettDevDlg::kReadButton)->isEnabled());
    // Only the first group starts open.
    QVERIFY(grid->isExpanded(model->index(0, 0)));
    // Top-level row 3 is a group that starts closed. The expand button opens it.
    QVERIFY(!grid->isExpanded(model->index(3, 0)));
    button(&dlg, CSettDevDlg::kExpandButton)->click();
    QVERIFY(grid->isExpanded(model->index(3, 0)));
}

// An offline session never touches the link. Every button that needs the device is disabled, while
// the file and reset buttons stay usable. Built with 0, the rig gives Russian texts, unlike the
// English of the default rig.
void ParamEditorWindowTest::offlineShowsDefaultsWithTheDeviceButtonsOff()
{
    EditorRig rig(0);
    CSettDevDlg dlg(rig.session(1, false));
    dlg.show();
    // Lets the event loop run anything queued at show, so an automatic read would have reached the
    // fake's record before the check.
    QTest::qWait(20);
    QVERIFY(rig.fake.reads().empty());
    for (int id : {CSettDevDlg::kReadButton, CSettDevDlg::kWriteButton, CSettDevDlg::kRestartButton,
                   CSettDevDlg::kCompareButton})
        QVERIFY2(!button(&dlg, id)->isEnabled(), qPrintable(QString::number(id)));
    for (int id : {CSettDevDlg::kSaveButton, CSettDevDlg::kLoadButton, CSettDevDlg::kResetButton})
        QVERIFY(button(&dlg, id)->isEnabled());
    // Write only changed starts ticked.
    QVERIFY(dlg.findChild<QCheckBox*>(controlName(CSettDevDlg::kWriteOnlyChanged))->isChecked());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Параметры ХЛК-20"));
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    // Item 5 shows its default of 30, with no device read behind it.
    QCOMPARE(model->data(model->indexOfItem(5), Qt::DisplayRole).toString(), QStringLiteral("30"));
    // Read-only entries are greyed and cannot be edited.
    QVERIFY(!(model->flags(model->indexOfItem(21)) & Qt::ItemIsEditable));
    QVERIFY(!(model->flags(model->indexOfItem(21)) & Qt::ItemIsEnabled));
    // The description area: name, range line, description.
    dlg.grid()->setCurrentIndex(model->indexOfItem(0));
    auto* description = dlg.findChild<QLabel*>(controlName(CSettDevDlg::kDescription));
    QVERIFY(description->text().contains(QStringLiteral("[ 150 адрес ] odE : Режим работы")));
    QVERIFY(
        description->text().contains(QStringLiteral("[ от 0 до 2 ] : [ заводская установка 0 ]")));
    QVERIFY(description->text().contains(QStringLiteral("1-дренаж;")));
}

// Each row gives the item index, the text typed through setData, the text shown afterwards,
// whether the item must end up marked and how many messages the prompter got. Refused text keeps
// the old value and raises one message. Accepted text equal to the current value neither marks nor
// asks.
void ParamEditorWindowTest::typedTextIsCheckedAndChangedValuesStandOut_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("messages");
    QTest::addRow("letters into odE") << 0 << "abc"
                                      << "0" << false << 1;
    QTest::addRow("empty into odE") << 0 << ""
                                    << "0" << false << 1;
    // Item 13 is register 163 (rSA), whose range starts at 1 as the file test's out-of-range
    // report shows. So 0 is refused and the cell keeps its current 1.
    QTest::addRow("zero into rSA") << 13 << "0"
                                   << "1" << false << 1;
    QTest::addRow("in range") << 4 << "120"
                              << "120" << true << 0;
    // Typing the value the item already holds is not a change: no bold, no colour and no message.
    QTest::addRow("same text") << 5 << "30"
                               << "30" << false << 0;
}

// Works on the model alone without showing the window. The item rules sit behind setData, not in
// the view.
void ParamEditorWindowTest::typedTextIsCheckedAndChangedValuesStandOut()
{
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, marked);
    QFETCH(int, messages);
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, false));
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    const QModelIndex index = model->indexOfItem(item);
    // setData with EditRole is the path the grid's editor uses, so this checks the item rules
    // without opening an editor widget.
    model->setData(index, typed, Qt::EditRole);
    QCOMPARE(model->data(index, Qt::DisplayRole).toString(), shown);
    QCOMPARE(int(rig.prompter.count()), messages);
    // A marked item is both bold and drawn in kChanged. They are checked one by one so that
    // neither cue can drop out unnoticed.
    QCOMPARE(model->data(index, Qt::FontRole).value<QFont>().bold(), marked);
    QCOMPARE(model->data(index, Qt::ForegroundRole).value<QColor>() == ParamGridModel::kChanged,
             marked);
    // What a screen reader hears: the value, and that it is not yet written.
    QCOMPARE(model->data(index, Qt::AccessibleTextRole).toString().contains(u"not written"),
             marked);
}

// A real write over the fake, after the automatic read has finished.
void ParamEditorWindowTest::writeOnlyChangedSendsTheEditsAndClearsTheMarks()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    // Drops the automatic read's requests from the record, so only the write's requests are
    // compared below.
    rig.fake.clearRecord();
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    model->setData(model->indexOfItem(0), QStringLiteral("1"), Qt::EditRole);
    model->setData(model->indexOfItem(9), QStringLiteral("250"), Qt::EditRole);
    button(&dlg, CSettDevDlg::kWriteButton)->click();
    // While writing, the dialog reports busy and Read is off, so no second operation can start on
    // the same link.
    QVERIFY(dlg.isBusy());
    QVERIFY(!button(&dlg, CSettDevDlg::kReadButton)->isEnabled());
    QTRY_COMPARE(done.count(), 2);
    // Only the two edited registers, 150 and 159 (item 9), reach the device, in item order.
    QCOMPARE(rig.fake.writes(), (std::vector<FakeLink::Request>{{1, 150, 1}, {1, 159, 250}}));
    // A write that finished clears every mark.
    QVERIFY(!dlg.model().HasChangedParameters());
    QCOMPARE(texts(rig.prompter).back(),
             QStringLiteral("Process parameters in the recording apparatus is completed."));
    QVERIFY(button(&dlg, CSettDevDlg::kReadButton)->isEnabled());
}

// Both rows expect a report saying the operation was cut short, never the usual "complete"
// message.
void ParamEditorWindowTest::cancelledReadOrWriteIsNotReportedComplete_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("report");
    QTest::addRow("write") << int(CSettDevDlg::kWriteButton)
                           << "Writing was cancelled: not all parameters reached the device. "
                              "Press Write again to write the rest.";
    QTest::addRow("read") << int(CSettDevDlg::kReadButton)
                          << "Reading was cancelled: not all values were read from the device.";
}

// From here on every read and write gets -102 from the fake, and the queued Cancel answers the
// error question. The operation ends early and must say that it was cancelled.
void ParamEditorWindowTest::cancelledReadOrWriteIsNotReportedComplete()
{
    QFETCH(int, button);
    QFETCH(QString, report);
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    model->setData(model->indexOfItem(0), QStringLiteral("1"), Qt::EditRole);
    // The device stops answering; the operator gives up at the question.
    rig.fake.setReadResult(-102);
    rig.fake.setWriteResult(-102);
    rig.prompter.queue(PromptAnswer::Cancel);
    ::button(&dlg, button)->click();
    QTRY_COMPARE(done.count(), 2);
    const auto asked = rig.prompter.asked();
    QVERIFY(asked.size() >= 2);
    // The question names the Part's buttons, in the operator's language.
    const PromptRequest& question = asked[asked.size() - 2];
    QCOMPARE(question.buttons, PromptButtons::CancelTryContinue);
    // Button texts are indexed by position within CancelTryContinue: 1 is Try Again, 2 is
    // Continue.
    QCOMPARE(question.buttonTexts.value(1), QStringLiteral("Try Again"));
    QCOMPARE(question.buttonTexts.value(2), QStringLiteral("Continue"));
    QCOMPARE(asked.back().text, report);
}

// The fake holds 7 at register 150 before the automatic read. 7 is outside odE's range of 0 to 2.
void ParamEditorWindowTest::outOfRangeValueIsShownAndNeverWritten()
{
    EditorRig rig;
    rig.fake.setRegister(150, 7); // a device or file value the range does not allow
    CSettDevDlg dlg(rig.session(10, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    // The out-of-range item gets the kOutOfRange background, and screen readers get the same fact
    // as text.
    QCOMPARE(model->data(model->indexOfItem(0), Qt::BackgroundRole).value<QColor>(),
             ParamGridModel::kOutOfRange);
    QVERIFY(model->data(model->indexOfItem(0), Qt::AccessibleTextRole)
                .toString()
                .contains(u"out of range"));
    rig.fake.clearRecord();
    // Unticking Write only changed makes Write take every item, so the out-of-range one would go
    // out unless it were held back.
    dlg.findChild<QCheckBox*>(controlName(CSettDevDlg::kWriteOnlyChanged))->setChecked(false);
    button(&dlg, CSettDevDlg::kWriteButton)->click();
    QTRY_COMPARE(done.count(), 2);
    // No request is sent at all, not even for the items in range. The final message names the
    // offending item with its value and range.
    QVERIFY(rig.fake.writes().empty());
    QVERIFY(texts(rig.prompter)
                .back()
                .contains(QStringLiteral("odE : Operation mode = 7 (from 0 to 2)")));
}

// Return must not close the window. Esc and Close both ask before dropping an unsaved change.
void ParamEditorWindowTest::closingWithChangesAsksEnterDoesNothing()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, false));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Return);
    QVERIFY(dlg.isVisible());

    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    model->setData(model->indexOfItem(1), QStringLiteral("1"), Qt::EditRole);
    // Esc closes as Close does: with a change not saved it asks first.
    rig.prompter.queue(PromptAnswer::No);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    QCOMPARE(rig.prompter.count(), size_t(1));
    rig.prompter.queue(PromptAnswer::No);
    button(&dlg, CSettDevDlg::kCloseButton)->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(texts(rig.prompter).back(), QStringLiteral("Not all changes are saved. Really exit?"));
    // The exit question defaults to No, so a stray Enter keeps the unsaved changes.
    QCOMPARE(defaultAnswer(rig.prompter.asked().back()), PromptAnswer::No);
    rig.prompter.queue(PromptAnswer::Yes);
    button(&dlg, CSettDevDlg::kCloseButton)->click();
    QVERIFY(!dlg.isVisible());
}

void ParamEditorWindowTest::resetAsksThenMarksTheChangedItems()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, false));
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    // Item 4 is given 200 directly, so the reset has something to restore. Answering No leaves it
    // at 200.
    dlg.model().item(4).setRegisterValue(200);
    rig.prompter.queue(PromptAnswer::No);
    button(&dlg, CSettDevDlg::kResetButton)->click();
    QCOMPARE(dlg.model().item(4).registerValue(), 200);
    rig.prompter.queue(PromptAnswer::Yes);
    button(&dlg, CSettDevDlg::kResetButton)->click();
    // After Yes, item 4 shows its default of 1 and is marked because the reset changed it. Item 5
    // already held its default and stays unmarked.
    QCOMPARE(model->data(model->indexOfItem(4), Qt::DisplayRole).toString(), QStringLiteral("1"));
    QVERIFY(dlg.model().item(4).IsChanged());
    QVERIFY(!dlg.model().item(5).IsChanged());
}

// The comparison lists each register where the device and the grid differ, and lets the operator
// pick a side per row.
void ParamEditorWindowTest::compareKeepsTheChosenSide()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    // The device now differs from the grid at register 150. The edit of item 1 below makes it
    // differ there too, so two rows are expected.
    rig.fake.setRegister(150, 2); // changed on the faceplate meanwhile
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    model->setData(model->indexOfItem(1), QStringLiteral("0"), Qt::EditRole); // device 1
    // The comparison's table comes up, modal to the editor: tick the first
    // row, apply.
    int rows = -1;
    // The comparison dialog runs modally, and the click below does not return until it closes. A
    // timer polls from inside that modal loop and acts once the dialog is up.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before acting so the handler works on the dialog only once.
        answer.stop();
        auto* table = modal->findChild<QTableWidget*>(QStringLiteral("differences"));
        rows = table->rowCount();
        // Ticks column 3 of the first row. The checks below show that this takes the device's
        // value for register 150, while the other row keeps the grid's side.
        table->item(0, 3)->setCheckState(Qt::Checked);
        modal->findChild<QPushButton*>(QStringLiteral("apply"))->click();
    });
    answer.start(5);
    button(&dlg, CSettDevDlg::kCompareButton)->click();
    QTRY_COMPARE(done.count(), 2);
    QTRY_COMPARE(rows, 2);
    // The device side is stored unmarked. Item 1 keeps the edited 0 and its mark, and nothing is
    // written to the device.
    QTRY_COMPARE(dlg.model().item(0).registerValue(), 2);
    QVERIFY(!dlg.model().item(0).IsChanged());
    QCOMPARE(dlg.model().item(1).registerValue(), 0);
    QVERIFY(dlg.model().item(1).IsChanged());
    QVERIFY(rig.fake.writes().empty());
}

void ParamEditorWindowTest::restartFailureIsReported()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, true));
    QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
    dlg.show();
    QTRY_COMPARE(done.count(), 1);
    // Only the next write returns -103. The queued Yes answers the restart question.
    rig.fake.queueWriteResults({-103});
    rig.prompter.queue(PromptAnswer::Yes);
    button(&dlg, CSettDevDlg::kRestartButton)->click();
    QTRY_COMPARE(done.count(), 2);
    // The restart goes out as a single write to register 237, and it is the write that fails.
    QCOMPARE(rig.fake.writes(), (std::vector<FakeLink::Request>{{1, 237, 88}}));
    QVERIFY(texts(rig.prompter)
                .back()
                .startsWith(
                    QStringLiteral("The device did not accept the restart command (code -103)")));
    // The question before it: an Enter there must not restart the controller.
    const auto asked = rig.prompter.asked();
    QVERIFY(asked.size() >= 2);
    QCOMPARE(defaultAnswer(asked[asked.size() - 2]), PromptAnswer::No);
    // No waitBox child is left behind after the failure.
    QVERIFY(!dlg.findChild<QWidget*>(QStringLiteral("waitBox")));
}

void ParamEditorWindowTest::printoutHoldsTheParameterSet()
{
    EditorRig rig;
    QTemporaryDir dir;
    // The rig's file dialog returns this path when asked, so Print writes its HTML here.
    rig.dialogs.answer = FileChoice{dir.filePath(QStringLiteral("record.html"))};
    // Version 7 is used so that the firmware line in the printout can be told apart from the
    // default 10.
    CSettDevDlg dlg(rig.session(7, false));
    dlg.model().item(0).setRegisterValue(2);
    button(&dlg, CSettDevDlg::kPrintButton)->click();
    QFile f(rig.dialogs.answer->path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    QVERIFY(
        html.contains(QStringLiteral("<td>[ 150 address ] odE : Operation mode</td><td>2</td>")));
    QVERIFY(html.contains(QStringLiteral("Firmware version: 7")));
    // The date comes from the rig's fixed clock, so both the printed date and the proposed name
    // can be compared exactly.
    QVERIFY(html.contains(QStringLiteral("Date: 12.12.2026 12:00")));
    // The proposed name is a prefix followed by the clock's date, in the digit form of
    // param_file::proposedName.
    QCOMPARE(rig.dialogs.asked.back().defaultName, QStringLiteral("hlc20_20261212"));
}

void ParamEditorWindowTest::startOpensOneEditorAndBringsItForward()
{
    EditorRig rig;
    QWidget main;
    // The start object keeps at most one editor, reachable through editor(). It returns null once
    // that editor is gone.
    ParameterEditorStart start(rig.services(), &main, rig.options());
    int asked = 0;
    // Replaces the firmware dialog: the callback is handed the choice directly, and the counter
    // shows whether a version was asked for.
    start.chooseVersion = [&](QWidget*, ParameterEditorStart::Chosen chosen) {
        ++asked;
        chosen(1);
    };
    // An offline start asks for a version, and the chosen 1 becomes the editor's firmware version.
    start.OnParameters(false, 0);
    QCOMPARE(asked, 1);
    QVERIFY(start.editor());
    QCOMPARE(start.editor()->firmwareVersion(), 1);
    QVERIFY(!start.editor()->isOnline());
    CSettDevDlg* first = start.editor();
    first->showMinimized();
    // While an editor exists, another start only restores and raises it. Being online with version
    // 3 does not replace it or ask again.
    start.OnParameters(true, 3);
    QCOMPARE(start.editor(), first);
    QCOMPARE(asked, 1);
    QVERIFY(!(first->windowState() & Qt::WindowMinimized));
    // The editor is deleted through the event loop, so editor() turning null is awaited rather
    // than checked at once.
    first->close(); // no changes: closes at once and is deleted
    QTRY_VERIFY(!start.editor());

    // With no editor left, an online start takes the version passed in and does not ask.
    start.OnParameters(true, 3);
    QVERIFY(start.editor());
    QCOMPARE(start.editor()->firmwareVersion(), 3);
    QVERIFY(start.editor()->isOnline());
    QCOMPARE(asked, 1);
    QSignalSpy done(start.editor(), &CSettDevDlg::ioFinished);
    QTRY_COMPARE(done.count(), 1); // the automatic read
    // Closed before the next case so the start has no editor again.
    start.closeEditor();

    // A cancelled version choice opens nothing.
    start.chooseVersion = [](QWidget*, ParameterEditorStart::Chosen chosen) {
        // An empty choice is what a cancelled version dialog passes on.
        chosen(std::nullopt);
    };
    start.OnParameters(false, 0);
    QVERIFY(!start.editor());
}

void ParamEditorWindowTest::startReportsAnEditorThatCannotRun()
{
    EditorRig rig;
    ParameterEditorOptions o = rig.options();
    // Throws the way std::thread's constructor does when no thread can be made. The start must
    // catch it, open no editor and show a single error.
    o.worker.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    // A null parent is allowed here, since no main window is needed to report the failure.
    ParameterEditorStart start(rig.services(), nullptr, o);
    start.OnParameters(true, 10);
    QVERIFY(!start.editor());
    QCOMPARE(texts(rig.prompter),
             QStringList{QStringLiteral("Unable to create thread device settings.")});
    QCOMPARE(rig.prompter.asked()[0].caption, QStringLiteral("Error"));
}

void ParamEditorWindowTest::firmwareDialogProposesTen()
{
    CLanguage english;
    english.setLanguage(1);
    CFirmwareDlg dlg(english);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Version HLC-20"));
    // Ten versions, 1 to 10 from index 0, with 10 proposed.
    QCOMPARE(dlg.combo()->count(), 10);
    QCOMPARE(dlg.combo()->itemText(0), QStringLiteral("1"));
    QCOMPARE(dlg.combo()->currentText(), QStringLiteral("10"));
    dlg.show();
    // Esc leaves the version dialog open.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    dlg.combo()->setCurrentIndex(2);
    dlg.findChild<QPushButton*>(controlName(CFirmwareDlg::kOkButton))->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Index 2 is version 3, and OK stores it in m_nVersion and accepts the dialog.
    QCOMPARE(dlg.m_nVersion, 3);
}

void ParamEditorWindowTest::closingMidReadStopsTheThread()
{
    EditorRig rig;
    // Held reads block inside the fake until released, so the worker is stuck in its first request
    // when the window is deleted.
    rig.fake.holdReads(true);
    auto* dlg = new CSettDevDlg(rig.session(10, true));
    dlg->show();
    QTRY_VERIFY(rig.fake.waitForHeldReads(1, 0));
    // The request on the line ends (as a time-out would) while the window
    // goes; the rest of the read is given up. The window's end waits for the
    // worker without turning the event loop.
    std::thread timeOut([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        rig.fake.holdReads(false);
    });
    delete dlg;
    timeOut.join();
    // Only the held request was ever made and no message was shown, so the worker stopped at its
    // next chance.
    QCOMPARE(rig.fake.reads().size(), size_t(1));
    QCOMPARE(rig.prompter.count(), size_t(0));
}

// The worker is asking Cancel / Try Again / Continue when the editor goes
// (the main window closing): the going itself answers it, the box leaves the
// screen and the editor's end does not wait for the operator.
void ParamEditorWindowTest::closingWhileTheWorkerAsksAnswersTheQuestion()
{
    EditorRig rig;
    rig.fake.setReadResult(-102);
    // Real message boxes instead of the scripted prompter, so the worker's question is a live
    // modal QMessageBox that the deletion has to dismiss.
    MessageBoxPrompter boxes;
    ParameterEditorServices services{rig.settings, rig.language, rig.link,
                                     boxes,        rig.clock,    rig.dialogs};
    // The session is started by hand and then moved into the window, which holds it from then on.
    auto session = std::make_unique<ParameterEditorSession>(services, 10, true, rig.options());
    QVERIFY(session->start());
    auto* dlg = new CSettDevDlg(std::move(session));
    bool deleted = false;
    QString asked;
    QTimer watch;
    // Runs inside the message box's own loop and deletes the editor the first time the question
    // shows. deleted guards against a second pass.
    connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || deleted)
            return;
        asked = box->text();
        watch.stop();
        delete dlg;
        deleted = true;
    });
    watch.start(5);
    dlg->show();
    QTRY_VERIFY(deleted);
    QVERIFY(asked.startsWith(QStringLiteral("Error load param 'address:150'")));
    // The box goes away with no operator answer.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Three attempts of the first register, then nothing more.
    QCOMPARE(rig.fake.reads().size(), size_t(3));
}

void ParamEditorWindowTest::screenReadersHearNamesValuesAndMarks()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, false));
    dlg.show();
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    model->setData(model->indexOfItem(0), QStringLiteral("2"), Qt::EditRole);
    // Goes through Qt's accessibility layer, the same route a screen reader takes, rather than
    // through the model.
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(dlg.grid());
    QVERIFY(tree);
    QStringList heard;
    // Collects the name of each accessible child of the tree. Both the item's label and its value
    // cell, which reads "2, not written", must be among them.
    for (int i = 0; i < tree->childCount(); ++i) {
        if (QAccessibleInterface* child = tree->child(i))
            heard << child->text(QAccessible::Name);
    }
    QVERIFY2(heard.contains(QStringLiteral("[ 150 address ] odE : Operation mode")),
             qPrintable(heard.join(u'|')));
    QVERIFY2(heard.contains(QStringLiteral("2, not written")), qPrintable(heard.join(u'|')));
    // The accessible names of these buttons hold no line break, and Save has a plain spoken name.
    for (int id : {CSettDevDlg::kSaveButton, CSettDevDlg::kWriteButton})
        QVERIFY(!button(&dlg, id)->accessibleName().contains(u'\n'));
    QCOMPARE(button(&dlg, CSettDevDlg::kSaveButton)->accessibleName(),
             QStringLiteral("Save settings to file"));
}

// Drives real keystrokes through the grid's editor, so both the delegate and the model's item
// rules take part.
void ParamEditorWindowTest::typingInTheGridGoesThroughTheItemRules()
{
    EditorRig rig;
    CSettDevDlg dlg(rig.session(10, false));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
    struct Typed
    {
        int item;
        const char* text;
        const char* shown;
    };
    // Letters into odE, a number into tAP.
    for (const Typed& t : {Typed{0, "x", "0"}, Typed{4, "250", "250"}}) {
        const QModelIndex index = model->indexOfItem(t.item);
        dlg.grid()->setCurrentIndex(index);
        dlg.grid()->edit(index);
        // The editor of this item: the visible one at the item's place.
        QLineEdit* editor = nullptr;
        const QRect place = dlg.grid()->visualRect(index);
        for (QLineEdit* e : dlg.grid()->findChildren<QLineEdit*>()) {
            if (e->isVisible() && e->geometry().intersects(place))
                editor = e;
        }
        QVERIFY(editor);
        editor->selectAll();
        // selectAll first, so the typed text replaces the old value instead of joining it.
        QTest::keyClicks(editor, QString::fromLatin1(t.text));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(model->data(index, Qt::DisplayRole).toString(), QString::fromLatin1(t.shown));
        QVERIFY(dlg.isVisible()); // Enter ends the editing, not the window
    }
    // Only the letters produced a message, and it names both the text and the allowed range. The
    // number was accepted silently.
    QCOMPARE(texts(rig.prompter),
             QStringList{QStringLiteral(
                 "\"x\" is not a number.\r\nThe value must be in the range of from 0 to 2.")});
    QVERIFY(dlg.model().item(4).IsChanged());
    // The refused edit leaves item 0 unmarked, while the accepted 250 marks item 4.
    QVERIFY(!dlg.model().item(0).IsChanged());
}

QTEST_MAIN(ParamEditorWindowTest)
#include "param_editor_window_test.moc"
