#pragma once
// Asking the operator for a file to save or to open, as the core sees it, so
// that the exports, the report and the parameter files can be driven by
// tests. Filters are texts of the string table, in its own form
// "Excel file (*.xls)|*.xls||" (description and pattern pairs) or in Qt's
// "HTML document (*.html);;Text (*.txt)"; file_filter turns both into the
// dialog's filters, so every dialog reads them alike.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct FileRequest
{
    QString defaultName;   // proposed file name without a folder (saving only)
    QString defaultSuffix; // added when the operator types none ("xls")
    QStringList filters;   // string-table filter texts; the first filter is selected
};

struct FileChoice
{
    QString path;
    int filterIndex = 0; // the filter the operator left selected (of file_filter::parse)
};

class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // Asks before replacing an existing file; nothing when cancelled.
    virtual std::optional<FileChoice> chooseSave(const FileRequest& request) = 0;
    // An existing file; nothing when cancelled.
    virtual std::optional<FileChoice> chooseOpen(const FileRequest& request) = 0;
};

namespace file_filter {

struct NameFilter
{
    QString label;  // as the dialog lists it: "Excel file (*.xls)"
    QString suffix; // of its first pattern, without the dot: "xls"; empty for "*"
};

// Every filter the texts name, in order: each "description|pattern" pair of
// the string table's form (a description without its pattern gets it added
// in brackets), each ";;"-separated filter of Qt's form.
QList<NameFilter> parse(const QStringList& filterTexts);

// `path` with `suffix` added when it has no suffix of its own.
QString withSuffix(const QString& path, const QString& suffix);

// The chosen path, with the suffix of the chosen filter (or the request's
// default suffix) when the operator typed none; empty for no choice.
QString chosenPath(const FileRequest& request, const std::optional<FileChoice>& choice);

} // namespace file_filter
