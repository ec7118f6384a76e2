#pragma once
// The FileChooser of the desktop: a QFileDialog over the window that asks.

#include "foundation/file_chooser.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DialogFileChooser final : public FileChooser
{
public:
    // Without an owner the dialog sits over the active window.
    explicit DialogFileChooser(QWidget* owner = nullptr) : m_owner(owner) {}
    // Where the dialogs open: `folder` at first, then the folder of the file
    // chosen last. Empty: where the dialog itself would.
    void setFolder(const QString& folder) { m_folder = folder; }
    std::optional<FileChoice> chooseSave(const FileRequest& request) override;
    std::optional<FileChoice> chooseOpen(const FileRequest& request) override;

private:
    std::optional<FileChoice> choose(const FileRequest& request, bool save);

    QPointer<QWidget> m_owner;
    QString m_folder;
};
