#pragma once
// The save-file dialog of the desktop (QFileDialog), owned by a window.

#include "database/save_file_chooser.h"

#include <QPointer>
#include <QWidget>

class QtSaveFileChooser final : public SaveFileChooser
{
public:
    explicit QtSaveFileChooser(QWidget* owner) : m_owner(owner) {}
    std::optional<SaveFileChoice> chooseSave(const SaveFileRequest& request) override;

private:
    QPointer<QWidget> m_owner;
};
