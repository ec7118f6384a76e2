// One reading of the file filters for every file dialog.

#include "foundation/file_chooser.h"

#include <gtest/gtest.h>

namespace {

QStringList labels(const QList<file_filter::NameFilter>& filters)
{
    QStringList out;
    for (const auto& f : filters)
        out << f.label + u'=' + f.suffix;
    return out;
}

TEST(FileFilter, BothFormsGiveTheSameDialogFilters)
{
    struct Row
    {
        QStringList texts;
        QStringList expected; // label=suffix
    } rows[] = {
        {{QStringLiteral("Excel file (*.xls)|*.xls||")},
         {QStringLiteral("Excel file (*.xls)=xls")}},
        // A description without its pattern gets it in brackets.
        {{QStringLiteral("Settings|*.hlc20|All files|*.*||")},
         {QStringLiteral("Settings (*.hlc20)=hlc20"), QStringLiteral("All files (*.*)=")}},
        {{QStringLiteral("HTML document (*.html);;Text (*.txt)")},
         {QStringLiteral("HTML document (*.html)=html"), QStringLiteral("Text (*.txt)=txt")}},
        // Several texts: their filters in order.
        {{QStringLiteral("A (*.xls)|*.xls||"), QStringLiteral("B (*.xlsx)|*.xlsx||")},
         {QStringLiteral("A (*.xls)=xls"), QStringLiteral("B (*.xlsx)=xlsx")}},
        // Nothing after the closing bars counts; an empty text names nothing.
        {{QStringLiteral("A (*.a)|*.a||B|*.b")}, {QStringLiteral("A (*.a)=a")}},
        {{QString()}, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(labels(file_filter::parse(r.texts)), r.expected)
            << r.texts.join(u'#').toStdString();
}

TEST(FileFilter, ChosenPathGetsTheChosenFiltersSuffix)
{
    const FileRequest request{
        QStringLiteral("Table"),
        QStringLiteral("xls"),
        {QStringLiteral("A (*.xls)|*.xls||"), QStringLiteral("B (*.xlsx)|*.xlsx||")}};
    struct Row
    {
        std::optional<FileChoice> choice;
        QString expected;
    } rows[] = {
        {FileChoice{QStringLiteral("/d/t"), 0}, QStringLiteral("/d/t.xls")},
        {FileChoice{QStringLiteral("/d/t"), 1}, QStringLiteral("/d/t.xlsx")},
        // A suffix the operator typed stays, whatever the filter.
        {FileChoice{QStringLiteral("/d/t.csv"), 1}, QStringLiteral("/d/t.csv")},
        // A filter the dialog does not have: the request's default.
        {FileChoice{QStringLiteral("/d/t"), 7}, QStringLiteral("/d/t.xls")},
        {FileChoice{QString(), 0}, QString()},
        {std::nullopt, QString()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(file_filter::chosenPath(request, r.choice), r.expected)
            << (r.choice ? r.choice->path.toStdString() : "cancelled");
}

} // namespace
