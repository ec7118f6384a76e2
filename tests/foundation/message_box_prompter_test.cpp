// Message boxes stay above the window they speak about: a tool window's
// boxes (its worker's included) are its own, not the main window's, and say
// what the request says on the buttons it names.

#include "foundation/gui/message_box_prompter.h"
#include "foundation/prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <thread>

namespace {

// What the poll saw in the box; the QPointer becomes null if the parent widget is destroyed.
struct SeenBox
{
    QPointer<QWidget> parent;
    QStringList buttons;
    QString defaultButton;
};

// Looks at the box once it is up, then presses the button with `press`.
void whenBoxShown(SeenBox& seen, const QString& press)
{
    // The timer is on the heap and is deleted later once the box is seen; seen is captured by
    // reference, so it must outlive the poll, while press is copied.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        seen.parent = box->parentWidget();
        // The buttons are recorded before any click, since a click closes the box.
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press)
                b->click();
    });
    poll->start(5);
}

} // namespace

class MessageBoxPrompterTest : public QObject
{
    Q_OBJECT
private slots:
    void boxesStayAboveTheirWindow_data();
    void boxesStayAboveTheirWindow();
};

void MessageBoxPrompterTest::boxesStayAboveTheirWindow_data()
{
    QTest::addColumn<bool>("toolWindowShown");
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<bool>("aboveToolWindow");
    QTest::addRow("the tool window's own question") << true << false << true;
    QTest::addRow("its worker's question") << true << true << true;
    QTest::addRow("a tool window closed meanwhile: the main window") << false << false << false;
}

void MessageBoxPrompterTest::boxesStayAboveTheirWindow()
{
    QFETCH(bool, toolWindowShown);
    QFETCH(bool, fromWorker);
    QFETCH(bool, aboveToolWindow);
    QWidget main;
    main.show();
    // The tool window is a separate top-level window owned by main; it is shown only in the first
    // two rows.
    QWidget tool(&main, Qt::Window);
    if (toolWindowShown)
        tool.show();
    // toolBoxes asks through boxes with the tool window as owner; when the tool window is not
    // shown, the box is placed over main.
    MessageBoxPrompter boxes(&main);
    WindowPrompter toolBoxes(boxes, &tool);

    PromptRequest r;
    r.caption = QStringLiteral("Settings");
    r.text = QStringLiteral("Save the changes?");
    r.buttons = PromptButtons::SaveDiscardCancel;
    // The two texts replace the Save and Discard labels in order, so Throw away answers Discard.
    // Default index 2 is Cancel, which keeps the toolkit's text.
    r.buttonTexts = {QStringLiteral("Keep"), QStringLiteral("Throw away")};
    r.defaultButton = 2;
    SeenBox seen;
    whenBoxShown(seen, QStringLiteral("Throw away"));
    PromptAnswer answer = PromptAnswer::Ok;
    // The worker asks with a stop token while QTRY_VERIFY turns this thread's event loop so the
    // box can appear and be answered; leaving the block joins the worker, so answer is set before
    // it is compared.
    if (fromWorker) {
        std::stop_source stop;
        std::jthread worker([&] { answer = toolBoxes.ask(r, stop.get_token()); });
        QTRY_VERIFY(!seen.buttons.isEmpty());
    } else {
        answer = toolBoxes.ask(r);
    }

    // The box's parent is the tool window when it was shown, otherwise the main window.
    QCOMPARE(seen.parent.data(), aboveToolWindow ? &tool : &main);
    QCOMPARE(answer, PromptAnswer::Discard);
    // The request's texts, the toolkit's for the button it left alone.
    QCOMPARE(seen.buttons.size(), 3);
    QVERIFY(seen.buttons.contains(QStringLiteral("Keep")));
    QVERIFY(seen.buttons.contains(QStringLiteral("Throw away")));
    QVERIFY(seen.defaultButton != QStringLiteral("Keep") &&
            seen.defaultButton != QStringLiteral("Throw away"));
}

QTEST_MAIN(MessageBoxPrompterTest)
#include "message_box_prompter_test.moc"
