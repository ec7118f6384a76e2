/*
 * Runs a modal QFileDialog for saving or for opening, filled with the filters of
 * file_filter::parse. It remembers the folder of each accepted file for the next dialog. The
 * filter index it returns follows the parse order, so chosenPath finds the same suffix again.
 */
#include "foundation/gui/dialog_file_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

std::optional<FileChoice> DialogFileChooser::chooseSave(const FileRequest& request)
{
    return choose(request, true);
}

std::optional<FileChoice> DialogFileChooser::chooseOpen(const FileRequest& request)
{
    return choose(request, false);
}

std::optional<FileChoice> DialogFileChooser::choose(const FileRequest& request, bool save)
{
    QFileDialog dialog(m_owner ? m_owner.data() : QApplication::activeWindow(), QString(),
                       m_folder);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt asks before an existing file is replaced, as chooseSave promises.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.selectFile(request.defaultName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const QList<file_filter::NameFilter> filters = file_filter::parse(request.filters);
    QStringList labels;
    for (const file_filter::NameFilter& f : filters)
        labels << f.label;
    dialog.setNameFilters(labels);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The suffix follows the filter the operator picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& label) {
        // A filter with no suffix, such as "*", leaves the last default suffix in place.
        const qsizetype i = labels.indexOf(label);
        if (i >= 0 && !filters[i].suffix.isEmpty())
            dialog.setDefaultSuffix(filters[i].suffix);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(choice.path).absolutePath();
    // A selected label that is not among ours gives -1, which becomes 0, the first filter.
    choice.filterIndex = int(std::max<qsizetype>(0, labels.indexOf(dialog.selectedNameFilter())));
    return choice;
}
