#pragma once
// The wait box: a small window with an icon and one line of text, shown
// while a job runs on a worker, and a Cancel button for a job that can stop
// early. It is modal to the window that started the job only: that window
// keeps painting and answering a screen reader but takes no second command,
// every other window stays usable. It closes when the job has ended, never
// by Esc or its close box (those are Cancel when the box offers it).
//
// runBehindWaitBox() is the one way to run a job behind it: the job runs on
// a BackgroundJob of its own, and when it has returned the box closes and
// the caller's `done` runs on the GUI thread.

#include "foundation/background_job.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

class WaitBox : public QDialog
{
    Q_OBJECT
public:
    // `cancelText` empty: the job cannot be stopped, there is no Cancel.
    WaitBox(QWidget* owner, const QString& title, const QString& text,
            const QString& cancelText = {});
    // Stops a job still running behind the box and waits for it.
    ~WaitBox() override;

    void setText(const QString& text);
    QString text() const;
    bool cancelRequested() const { return m_cancelRequested; }
    // The job has ended: the box closes for good.
    void finish();

signals:
    // Cancel was pressed (once); the job is asked to stop.
    void cancelClicked();

protected:
    void reject() override;
    // Room below the text line for what a subclass shows (a progress bar).
    QVBoxLayout* body() const { return m_body; }

private:
    friend bool runBehindWaitBox(WaitBox*, BackgroundJob::Work, std::function<void(bool)>,
                                 WorkerThread::Options);
    // The job behind the box; goes before anything of the box does.
    std::unique_ptr<BackgroundJob> m_job;
    QLabel* m_text;
    QVBoxLayout* m_body;
    QPushButton* m_cancel = nullptr;
    bool m_cancelRequested = false;
    bool m_finished = false;
};

// Shows `box` and runs `work` on a worker thread of its own; Cancel on the box
// raises the work's stop flag. When the work has returned, the box closes and
// `done` runs on the GUI thread, told whether Cancel was pressed; the box is
// deleted by then. The job belongs
// to the box: a box destroyed earlier (its window went) stops the work and
// waits for it, and `done` never runs.
//
// False when the thread could not be started: nothing ran, the box was not
// shown and is deleted, and the caller tells the operator.
bool runBehindWaitBox(WaitBox* box, BackgroundJob::Work work,
                      std::function<void(bool cancelled)> done, WorkerThread::Options options = {});
