/*
 * Helpers the database window's panels share: whenLeft runs a callback when a line edit loses
 * focus, through an event filter the edit owns; acceptDigits and acceptDecimal install
 * regular-expression validators; reportList and cell build the read-only report tables and their
 * items; tell shows a message through the Prompter.
 */
#include "database/gui/database_window_parts.h"

#include "foundation/gui/window_colours.h"
#include "foundation/language.h"
#include "foundation/prompter.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace database_window {

namespace {

// Parented to the watched edit, so it is deleted together with it.
class LeaveWatch final : public QObject
{
public:
    LeaveWatch(QLineEdit* edit, std::function<void()> onLeave)
        : QObject(edit), m_onLeave(std::move(onLeave))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_onLeave)
            m_onLeave();
        // False: the filter only watches, and the edit still gets the focus-out event.
        return false;
    }

private:
    std::function<void()> m_onLeave;
};

} // namespace

void whenLeft(QLineEdit* edit, std::function<void()> onLeave)
{
    edit->installEventFilter(new LeaveWatch(edit, std::move(onLeave)));
}

void acceptDigits(QLineEdit* edit, int digits)
{
    // With digits 4 the pattern is [0-9]{0,4}; the whole text must match, so "12345" or "1a"
    // cannot be typed, while empty text is still accepted.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
}

void acceptDecimal(QLineEdit* edit)
{
    // Up to ten digits, then up to six after the separator: "-", "12." and "-3,5" may all be
    // typed.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,10}([.,][0-9]{0,6})?")), edit));
}

QColor color(uint32_t colorref)
{
    return window_colours::fromColorRef(colorref);
}

QTableWidget* reportList(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                         const QList<Qt::Alignment>& alignments)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < headers.size(); ++c) {
        // widths and alignments are read for every header, so each must hold at least as many
        // entries as headers.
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
