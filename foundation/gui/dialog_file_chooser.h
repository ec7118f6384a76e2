#pragma once
// The FileChooser of the desktop: a QFileDialog over the window that asks.

#include "foundation/file_chooser.h"

#include <QPointer>
#include <QWidget>

class DialogFileChooser final : public FileChooser
{
public:
    // Without an owner the dialog sits over the active window.
    explicit DialogFileChooser(QWidget* owner = nullptr) : m_owner(owner) {}
    std::optional<FileChoice> chooseSave(const FileRequest& request) override;
    std::optional<FileChoice> chooseOpen(const FileRequest& request) override;

private:
    std::optional<FileChoice> choose(const FileRequest& request, bool save);

    QPointer<QWidget> m_owner;
};
