// The wait box and the job behind it: modal to its owner only, Esc is
// Cancel only where the box offers it, Cancel reaches the work, and a window
// that goes while the work runs takes the job with it.

#include "foundation/gui/wait_box.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

// A Qt Test class; each private slot is one test case, run by QTEST_MAIN.
class WaitBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void modalToItsOwnerOnlyAndClosedOnlyByTheJob()
    {
        QWidget owner;
        QWidget other;
        owner.show();
        other.show();
        // The work loops until release is set, so the box stays up while the test checks modality
        // and Esc.
        std::atomic<bool> release{false};
        std::optional<bool> cancelled;
        auto* box = new WaitBox(&owner, QStringLiteral("Restart"), QStringLiteral("Wait"));
        // The QPointer turns null when the box is deleted, which is how the test sees the box go
        // once the job ends.
        QPointer<WaitBox> guard(box);
        // runBehindWaitBox returns true when the job has started; this work ignores its stop flag,
        // and the last lambda receives whether the job was cancelled.
        QVERIFY(runBehindWaitBox(
            box,
            [&](const std::atomic<bool>&) {
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            [&](bool c) { cancelled = c; }));
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // Built without a cancel label, the box has no child button named "cancel".
        QVERIFY(!box->findChild<QPushButton*>(QStringLiteral("cancel")));
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY2(box->isVisible(), "no Cancel: Esc does nothing");

        release.store(true);
        // QTRY_VERIFY keeps processing events until the condition holds or its timeout passes,
        // giving the completion callback time to arrive.
        QTRY_VERIFY(cancelled.has_value());
        QVERIFY(!*cancelled);
        QTRY_VERIFY(!guard);
    }

    void cancelReachesTheWork()
    {
        std::atomic<bool> sawStop{false};
        std::optional<bool> cancelled;
        // No owner, and a fourth argument that gives the box a Cancel button.
        auto* box =
            new WaitBox(nullptr, QString(), QStringLiteral("Wait"), QStringLiteral("Cancel"));
        QVERIFY(runBehindWaitBox(
            box,
            [&](const std::atomic<bool>& stop) {
                // sawStop is set only after the loop sees the stop flag, so it proves the cancel
                // reached the work and not just the box.
                while (!stop.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                sawStop.store(true);
            },
            [&](bool c) { cancelled = c; }));
        QTest::keyClick(box, Qt::Key_Escape); // as the Cancel button
        QTRY_VERIFY(cancelled.has_value());
        QVERIFY(*cancelled);
        QVERIFY(sawStop.load());
    }

    void anOwnerThatGoesTakesTheJobWithIt()
    {
        auto* owner = new QWidget;
        owner->show();
        std::atomic<bool> sawStop{false};
        bool done = false;
        auto* box = new WaitBox(owner, QString(), QStringLiteral("Wait"));
        QVERIFY(runBehindWaitBox(
            box,
            [&](const std::atomic<bool>& stop) {
                while (!stop.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                sawStop.store(true);
            },
            [&](bool) { done = true; }));
        // Right after the delete sawStop must be true, and the completion callback must still not
        // have run after 20 ms of event processing.
        delete owner; // waits for the work, which the stop ends
        QVERIFY(sawStop.load());
        QTest::qWait(20);
        QVERIFY(!done);
    }

    void aThreadThatCannotStartShowsNothing()
    {
        // A QPointer so the test can see whether a refused start deletes the box.
        QPointer<WaitBox> box = new WaitBox(nullptr, QString(), QStringLiteral("Wait"));
        WorkerThread::Options refused;
        // The launcher throws the system_error a failed thread creation gives, so no thread ever
        // exists.
        refused.launcher = [](std::function<void()>) -> std::thread {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        bool ran = false;
        QVERIFY(!runBehindWaitBox(
            box, [&](const std::atomic<bool>&) { ran = true; }, [&](bool) { ran = true; },
            refused));
        // On refusal the box is deleted at once, and neither the work nor the completion callback
        // runs, even after events are processed.
        QVERIFY(!box);
        QTest::qWait(20);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(WaitBoxTest)
#include "wait_box_test.moc"
