#pragma once
// The operator's Prompter: a QMessageBox. Questions from worker threads are
// carried to the GUI thread and the worker waits for the answer there.
//
// Threads: ask() from any thread while the QApplication exists.

#include "foundation/prompter.h"

#include <QPointer>

class QMessageBox;
class QWidget;

class MessageBoxPrompter final : public Prompter
{
public:
    // `owner` may be null (boxes shown before any window exists).
    explicit MessageBoxPrompter(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    PromptAnswer ask(const PromptRequest& request) override;
    // From a worker the box is put up on the GUI thread without blocking it;
    // the worker waits for the answer or the stop, whichever comes first,
    // and a stop takes the box away.
    PromptAnswer ask(const PromptRequest& request, std::stop_token stop) override;

private:
    // `shown`, when given, points at the box while it is on screen.
    PromptAnswer askOnGuiThread(const PromptRequest& request,
                                QPointer<QMessageBox>* shown = nullptr);
    QPointer<QWidget> m_owner;
};
