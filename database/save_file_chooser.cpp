/*
 * Splits string-table filter texts into the dialog label and the pattern's extension, and appends
 * that extension to paths typed without one.
 */
#include "database/save_file_chooser.h"

#include <QFileInfo>

namespace save_file {

QString dialogFilter(const QString& tableFilter)
{
    return tableFilter.section(u'|', 0, 0);
}

QString filterSuffix(const QString& tableFilter)
{
    const QString pattern = tableFilter.section(u'|', 1, 1); // "*.xls"
    const qsizetype dot = pattern.lastIndexOf(u'.');
    return dot < 0 ? QString() : pattern.mid(dot + 1);
}

QString withSuffix(const QString& path, const QString& suffix)
{
    // Any existing suffix is kept, so "data.txt" stays as typed.
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}

} // namespace save_file
