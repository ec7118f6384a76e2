#pragma once
// The operator's Prompter: a QMessageBox. Questions from worker threads are
// carried to the GUI thread and the worker waits for the answer there.

#include "foundation/prompter.h"

class QWidget;

class MessageBoxPrompter final : public Prompter
{
public:
    // `owner` may be null (boxes shown before any window exists).
    explicit MessageBoxPrompter(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    PromptAnswer ask(const PromptRequest& request) override;

private:
    PromptAnswer askOnGuiThread(const PromptRequest& request);
    QWidget* m_owner;
};
