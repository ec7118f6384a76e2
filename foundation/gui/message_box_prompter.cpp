#include "foundation/gui/message_box_prompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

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
        // Qt has no Try Again / Continue pair; Retry and Ignore carry them.
        return {{QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Ignore}, 3};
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

PromptAnswer MessageBoxPrompter::askOnGuiThread(const PromptRequest& request)
{
    QMessageBox box(iconOf(request.icon), request.caption, request.text, QMessageBox::NoButton,
                    request.hasOwner ? m_owner : nullptr);
    const ButtonSet set = buttonsOf(request.buttons);
    for (int i = 0; i < set.count; ++i)
        box.addButton(set.buttons[i]);
    const int def = (request.defaultButton >= 0 && request.defaultButton < set.count)
                        ? request.defaultButton
                        : 0;
    box.setDefaultButton(set.buttons[def]);
    // An address or a path in a message can be copied from it.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (request.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return answerOf(QMessageBox::StandardButton(box.exec()), request.buttons);
}
