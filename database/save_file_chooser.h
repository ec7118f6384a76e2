#pragma once
// The save-file dialog as the core sees it, so the export and the report can
// be driven by tests. Filters are the string table's "name (*.ext)|*.ext||"
// texts; the GUI turns them into the platform dialog's own.

#include <QString>
#include <QStringList>
#include <optional>

struct SaveFileRequest
{
    QString defaultName;   // proposed file name, without a folder
    QString defaultSuffix; // added when the operator types none ("xls")
    QStringList filters;   // string-table filter texts, the first one selected
};

struct SaveFileChoice
{
    QString path;
    int filterIndex = 0; // the filter the operator left selected
};

class SaveFileChooser
{
public:
    virtual ~SaveFileChooser() = default;
    // Asks before replacing an existing file; nothing when cancelled.
    virtual std::optional<SaveFileChoice> chooseSave(const SaveFileRequest& request) = 0;
};

namespace save_file {
// "Excel file (*.xls)" from "Excel file (*.xls)|*.xls||".
QString dialogFilter(const QString& tableFilter);
// The extension a table filter names ("xls"), empty when none.
QString filterSuffix(const QString& tableFilter);
// `path` with `suffix` added when it has no suffix of its own.
QString withSuffix(const QString& path, const QString& suffix);
} // namespace save_file
