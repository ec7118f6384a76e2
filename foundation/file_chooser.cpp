/*
 * Turns filter texts in either the string table's pipe form or Qt's ";;" form into labelled
 * filters with a suffix. Those filters then complete the path the operator chose. chosenPath
 * parses the request again, takes the suffix of the selected filter or else the request's default,
 * and hands it to withSuffix.
 */
#include "foundation/file_chooser.h"

#include <QFileInfo>

namespace file_filter {

namespace {

// "xls" of "*.xls" or of "Excel file (*.xls *.xlsx)".
QString suffixOf(const QString& patterns)
{
    // Only the first "*." counts, and the suffix runs over letters, digits and underscores, so
    // "Excel file (*.xls *.xlsx)" gives "xls" and a bare "*" gives empty.
    const qsizetype star = patterns.indexOf(QLatin1String("*."));
    if (star < 0)
        return {};
    qsizetype end = star + 2;
    while (end < patterns.size() && (patterns[end].isLetterOrNumber() || patterns[end] == u'_'))
        ++end;
    return patterns.mid(star + 2, end - star - 2);
}

void parseOne(const QString& text, QList<NameFilter>& out)
{
    if (!text.contains(u'|')) {
        for (const QString& f : text.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
            out.push_back({f.trimmed(), suffixOf(f)});
        return;
    }
    const QStringList parts = text.split(u'|');
    // Parts are taken two by two and an odd last part is dropped. "Excel file (*.xls)|*.xls||"
    // splits into four parts and gives one filter, labelled with the description as is, since it
    // already holds "*.xls".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        if (description.isEmpty())
            break; // the closing "||"
        const QString label = description.contains(pattern)
                                  ? description
                                  : description + QStringLiteral(" (") + pattern + u')';
        out.push_back({label, suffixOf(pattern)});
    }
}

} // namespace

QList<NameFilter> parse(const QStringList& filterTexts)
{
    QList<NameFilter> filters;
    for (const QString& text : filterTexts)
        parseOne(text, filters);
    return filters;
}

QString withSuffix(const QString& path, const QString& suffix)
{
    // A path that already has a suffix keeps it, even one other than the filter's.
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + suffix;
}

QString chosenPath(const FileRequest& request, const std::optional<FileChoice>& choice)
{
    if (!choice || choice->path.isEmpty())
        return {};
    const QList<NameFilter> filters = parse(request.filters);
    const int i = choice->filterIndex;
    const QString suffix = (i >= 0 && i < int(filters.size()) && !filters[i].suffix.isEmpty())
                               ? filters[i].suffix
                               : request.defaultSuffix;
    return withSuffix(choice->path, suffix);
}

} // namespace file_filter
