/*
 * Runs a modal save dialog for a SaveFileRequest and returns the chosen path with the index of the
 * filter in use; cancelling gives no choice.
 */
#include "database/gui/qt_save_file_chooser.h"

#include <QFileDialog>

std::optional<SaveFileChoice> QtSaveFileChooser::chooseSave(const SaveFileRequest& request)
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    QStringList filters;
    for (const QString& f : request.filters)
        filters << save_file::dialogFilter(f);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.defaultName);
    // The suffix follows the filter the operator picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // The filters were built in request order, so a picked filter's position is also its index
        // into request.filters.
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0)
            dialog.setDefaultSuffix(save_file::filterSuffix(request.filters[i]));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveFileChoice choice;
    choice.path = dialog.selectedFiles().constFirst();
    // An unmatched filter text gives -1, which becomes 0, the first filter.
    choice.filterIndex = int(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    return choice;
}
