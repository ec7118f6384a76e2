#include "database/gui/database_window_parts.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "widgets/widget_painting.h"

#include <QHeaderView>
#include <QTableWidget>

namespace database_window {

QColor color(uint32_t colorref)
{
    return widget_painting::fromColorRef(colorref);
}

QTableWidget* reportList(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                         const QList<Qt::Alignment>& alignments)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < headers.size(); ++c) {
        t->setColumnWidth(c, widths[c]);
        t->horizontalHeaderItem(c)->setTextAlignment(alignments[c]);
    }
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setHighlightSections(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(true);
    t->setWordWrap(false);
    return t;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

void tell(Prompter& prompter, const CLanguage& language, unsigned captionId, const QString& text,
          PromptIcon icon)
{
    PromptRequest r;
    r.caption = language.text(captionId);
    r.text = text;
    r.icon = icon;
    prompter.ask(r);
}

} // namespace database_window
