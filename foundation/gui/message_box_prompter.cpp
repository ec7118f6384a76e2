#include "foundation/gui/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

struct ButtonSet
{
    QMessageBox::StandardButton buttons[3];
    int count;
};

ButtonSet buttonsOf(PromptButtons b)
{
    switch (b) {
    case PromptButtons::Ok:
        return {{QMessageBox::Ok}, 1};
    case PromptButtons::OkCancel:
        return {{QMessageBox::Ok, QMessageBox::Cancel}, 2};
    case PromptButtons::YesNo:
        return {{QMessageBox::Yes, QMessageBox::No}, 2};
    case PromptButtons::YesNoCancel:
        return {{QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, 3};
    case PromptButtons::RetryCancel:
        return {{QMessageBox::Retry, QMessageBox::Cancel}, 2};
    case PromptButtons::CancelTryContinue:
        // Qt has no Try Again / Continue pair; Retry and Ignore carry them
        // (under the request's texts).
        return {{QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Ignore}, 3};
    case PromptButtons::SaveDiscardCancel:
        return {{QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel}, 3};
    }
    return {{QMessageBox::Ok}, 1};
}

PromptAnswer answerOf(QMessageBox::StandardButton b, PromptButtons set)
{
    switch (b) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Retry:
        return set == PromptButtons::CancelTryContinue ? PromptAnswer::TryAgain
                                                       : PromptAnswer::Retry;
    case QMessageBox::Ignore:
        return PromptAnswer::Continue;
    case QMessageBox::Save:
        return PromptAnswer::Save;
    case QMessageBox::Discard:
        return PromptAnswer::Discard;
    default:
        return PromptAnswer::Cancel;
    }
}

QMessageBox::Icon iconOf(PromptIcon i)
{
    switch (i) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

PromptAnswer MessageBoxPrompter::ask(const PromptRequest& request)
{
    if (QThread::currentThread() == qApp->thread())
        return askOnGuiThread(request);
    PromptAnswer answer = PromptAnswer::Cancel;
    QMetaObject::invokeMethod(
        qApp, [&] { answer = askOnGuiThread(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

namespace {

// A question of a worker that may be stopped: shared between the worker and
// the GUI thread, so either may leave first.
struct PendingQuestion
{
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<PromptAnswer> answer;
    bool abandoned = false;    // the worker was stopped: show nothing more
    QPointer<QMessageBox> box; // while it is on screen
};

} // namespace

PromptAnswer MessageBoxPrompter::ask(const PromptRequest& request, std::stop_token stop)
{
    if (stop.stop_requested())
        return PromptAnswer::Cancel;
    if (QThread::currentThread() == qApp->thread())
        return askOnGuiThread(request);

    auto pending = std::make_shared<PendingQuestion>();
    QMetaObject::invokeMethod(
        qApp,
        [this, pending, request] {
            {
                std::lock_guard lock(pending->mutex);
                if (pending->abandoned)
                    return;
            }
            const PromptAnswer answer = askOnGuiThread(request, &pending->box);
            std::lock_guard lock(pending->mutex);
            pending->answer = answer;
            pending->answered.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(pending->mutex);
    if (pending->answered.wait(lock, stop, [&] { return pending->answer.has_value(); }))
        return *pending->answer;
    pending->abandoned = true;
    // The box goes once the GUI thread is back in its event loop; its
    // answer then reaches nobody.
    QMetaObject::invokeMethod(
        qApp,
        [pending] {
            if (pending->box)
                pending->box->reject();
        },
        Qt::QueuedConnection);
    return PromptAnswer::Cancel;
}

PromptAnswer MessageBoxPrompter::askOnGuiThread(const PromptRequest& request,
                                                QPointer<QMessageBox>* shown)
{
    // Above the window the box speaks about, so it never pushes that window
    // behind another; one that has closed meanwhile leaves it to the owner.
    QWidget* about = qobject_cast<QWidget*>(request.window.data());
    if (about && !about->isVisible())
        about = nullptr;
    QMessageBox box(iconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.hasOwner ? (about ? about : m_owner.data()) : nullptr);
    if (shown)
        *shown = &box;
    const ButtonSet set = buttonsOf(request.buttons);
    for (int i = 0; i < set.count; ++i) {
        QPushButton* button = box.addButton(set.buttons[i]);
        if (i < request.buttonTexts.size() && !request.buttonTexts[i].isEmpty())
            button->setText(request.buttonTexts[i]);
    }
    const int def = (request.defaultButton >= 0 && request.defaultButton < set.count)
                        ? request.defaultButton
                        : 0;
    box.setDefaultButton(set.buttons[def]);
    // Messages carry outside text (file names, paths, device texts): shown
    // as it is, never taken for markup that could restyle the box or load
    // an image.
    box.setTextFormat(Qt::PlainText);
    // An address or a path in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (request.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return answerOf(QMessageBox::StandardButton(box.exec()), request.buttons);
}
