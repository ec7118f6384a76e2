/*
 * Shows the day files of a folder in a report table and acts on them. The constructor places the
 * group, buttons and table through the Placer and wires their signals. RefreshFileList reads the
 * folder on the DayLoader's worker, or inline without one, and onListed takes the matching answer
 * into the DayFileList, which fillFileTable then renders. Table rows stand in the order of the
 * list's entries, so a selected row number is also the entry index used by pathOf, deleteEntry and
 * the name lookup. Loading and export are left to the window through loadRequested and
 * exportRequested; setVisibleSpan tells the panel what the plot shows, so Export can offer that
 * part.
 */
#include "database/gui/day_file_panel.h"

#include "database/database_text.h"
#include "database/day_loader.h"
#include "database/gui/database_window_controls.h"
#include "database/gui/database_window_layout.h"
#include "database/gui/database_window_parts.h"
#include "foundation/language.h"
#include "foundation/prompter.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

using namespace database_text;
using namespace database_window;

DayFilePanel::DayFilePanel(const QString& folder, Prompter& prompter, const CLanguage& language,
                           DayLoader& loader, const database_window_layout::Placer& placer,
                           QObject* parent)
    : QObject(parent), m_language(language), m_prompter(prompter), m_loader(loader),
      m_files(folder, prompter, language), m_content(placer.content())
{
    QWidget* c = m_content;
    auto pushButton = [&](int id, unsigned text) {
        auto* b = new QPushButton(language.text(text), c);
        // Not auto-default, so Enter in a surrounding dialog does not press these buttons.
        b->setAutoDefault(false);
        return placer.put(b, id);
    };
    m_group = placer.put(new QGroupBox(language.text(kFileListGroup), c), kFileGroup);
    m_calendar = pushButton(kCalendar, kTextCalendar);
    m_export = pushButton(kExport, kTextExport);
    // Export and Delete stay disabled until updateFileButtons sees a selected row.
    m_export->setEnabled(false);
    m_fileTable = reportList(
        c, {language.text(kColumnFileName), language.text(kColumnDate), language.text(kColumnTime)},
        {130, 70, 70}, {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter});
    m_fileTable->setAccessibleName(language.text(kFileListGroup));
    m_fileTable->setContextMenuPolicy(Qt::CustomContextMenu);
    placer.put(m_fileTable, kFileList);
    m_refresh = pushButton(kRefresh, kTextRefresh);
    m_delete = pushButton(kDelete, kTextDelete);
    m_delete->setEnabled(false);
    m_deleteAll = pushButton(kDeleteAll, kTextDeleteAll);

    m_listTimer = new QTimer(this);
    m_listTimer->setObjectName(QStringLiteral("listTimer%1").arg(kListTimerId));
    // Single shot, and refreshLater restarts it: several calls within the delay end in one
    // refresh.
    m_listTimer->setSingleShot(true);
    connect(m_listTimer, &QTimer::timeout, this, &DayFilePanel::RefreshFileList);

    connect(m_fileTable, &QTableWidget::itemSelectionChanged, this,
            &DayFilePanel::updateFileButtons);
    connect(m_fileTable, &QTableWidget::cellDoubleClicked, this, &DayFilePanel::loadRequested);
    connect(m_fileTable, &QTableWidget::customContextMenuRequested, this,
            &DayFilePanel::OnFileContextMenu);
    connect(m_refresh, &QPushButton::clicked, this, &DayFilePanel::RefreshFileList);
    connect(m_delete, &QPushButton::clicked, this, &DayFilePanel::OnDelete);
    connect(m_deleteAll, &QPushButton::clicked, this, &DayFilePanel::OnDeleteAll);
    connect(m_export, &QPushButton::clicked, this, &DayFilePanel::OnExport);
    connect(m_calendar, &QPushButton::clicked, this, &DayFilePanel::OnCalendar);
}

void DayFilePanel::RefreshFileList()
{
    // Stops a pending delayed refresh, which would only read the folder a second time.
    m_listTimer->stop();
    // A year of day files costs tens of milliseconds to read, seconds on a
    // slow disk after a restart: the window goes on meanwhile.
    m_listTicket = m_loader.list(m_files.folder());
    // A nonzero ticket means the worker took the request and onListed finishes it. A newer call
    // replaces the ticket, so the earlier answer is dropped.
    if (m_listTicket != 0)
        return;
    // Without the worker the list is still read, here.
    m_files.refresh();
    fillFileTable();
}

void DayFilePanel::onListed(uint64_t ticket, const DayFolderScan& scan)
{
    // Only the latest request's answer counts; a stale one would show an older state of the
    // folder.
    if (ticket != m_listTicket)
        return;
    // Back to zero, so isRefreshing reports false.
    m_listTicket = 0;
    m_files.apply(scan);
    fillFileTable();
}

void DayFilePanel::refreshLater(int delayMs)
{
    m_listTimer->start(delayMs);
}

void DayFilePanel::fillFileTable()
{
    // A year of files is a thousand cells: laid out once, not per cell.
    m_fileTable->setUpdatesEnabled(false);
    m_fileTable->clearContents();
    m_fileTable->setRowCount(int(m_files.entries().size()));
    int row = 0;
    for (const DayFileEntry& e : m_files.entries()) {
        m_fileTable->setItem(row, 0, cell(e.name, Qt::AlignLeft));
        m_fileTable->setItem(row, 1, cell(e.dateText(), Qt::AlignHCenter));
        m_fileTable->setItem(row, 2, cell(e.timeText(), Qt::AlignHCenter));
        ++row;
    }
    // New contents start unselected, and updateFileButtons then disables Export and Delete.
    m_fileTable->clearSelection();
    m_fileTable->setUpdatesEnabled(true);
    updateFileButtons();
}

int DayFilePanel::selectedFile() const
{
    const auto rows = m_fileTable->selectionModel()->selectedRows();
    // Single selection: at most one row, whose number is also the entry's index.
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString DayFilePanel::selectedPath() const
{
    return m_files.pathOf(selectedFile());
}

QString DayFilePanel::selectedName() const
{
    const int index = selectedFile();
    return index < 0 ? QString() : m_files.entries()[size_t(index)].name;
}

void DayFilePanel::updateFileButtons()
{
    const bool selected = selectedFile() >= 0;
    m_export->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void DayFilePanel::OnDelete()
{
    const int index = selectedFile();
    // The table is refilled only when the entry was removed, which also clears the selection.
    if (index >= 0 && m_files.deleteEntry(index))
        fillFileTable();
}

void DayFilePanel::OnDeleteAll()
{
    m_files.deleteAll();
    fillFileTable();
}

void DayFilePanel::setVisibleSpan(const QString& dayFilePath, std::optional<day_export::Span> span)
{
    m_shownPath = dayFilePath;
    m_shownSpan = span;
}

std::optional<day_export::Span> DayFilePanel::selectedSpan() const
{
    // The span applies only while the selected file is the day the plot shows; another selection,
    // or no day recorded, gives none.
    if (!m_shownSpan || m_shownPath.isEmpty() || selectedPath() != m_shownPath)
        return std::nullopt;
    return m_shownSpan;
}

QString DayFilePanel::spanText(const day_export::Span& span) const
{
    const auto clock = [](uint32_t t) {
        // Seconds since midnight as hh:mm:ss; 3725 gives 01:02:05.
        return QString::asprintf("%.2u:%.2u:%.2u", t / 3600, t / 60 % 60, t % 60);
    };
    return fillIn(m_language.text(kMenuExportView), {clock(span.from), clock(span.to)});
}

void DayFilePanel::OnExport()
{
    const int index = selectedFile();
    if (index < 0)
        return;
    const QString path = m_files.pathOf(index);
    // The plot shows part of this day: the whole day or that part.
    if (const auto span = selectedSpan()) {
        // The menu opens just below the button's left edge; exec returns null when it is
        // dismissed, and then nothing is emitted.
        QMenu menu(m_content);
        menu.setObjectName(QStringLiteral("exportMenu"));
        QAction* whole = menu.addAction(m_language.text(kMenuExport));
        QAction* part = menu.addAction(spanText(*span));
        const QAction* chosen = menu.exec(m_export->mapToGlobal(QPoint(0, m_export->height())));
        if (chosen == whole)
            emit exportRequested(path, std::nullopt);
        else if (chosen == part)
            emit exportRequested(path, span);
        return;
    }
    // No part of this day on the plot: the whole day is exported, without a menu.
    emit exportRequested(path, std::nullopt);
}

void DayFilePanel::OnFileContextMenu(const QPoint& pos)
{
    const QModelIndex at = m_fileTable->indexAt(pos);
    // The menu opens only over the row already selected; a right click on any other row does
    // nothing.
    if (!at.isValid() || selectedFile() != at.row())
        return;
    QMenu menu(m_content);
    QAction* refresh = menu.addAction(m_language.text(kMenuRefresh));
    QAction* remove = menu.addAction(m_language.text(kMenuDelete));
    menu.addSeparator();
    QAction* exportData = menu.addAction(m_language.text(kMenuExport));
    const auto span = selectedSpan();
    // Without a span there is no fourth item; the null check below keeps a dismissed menu from
    // matching this absent item.
    QAction* exportSpan = span ? menu.addAction(spanText(*span)) : nullptr;
    QAction* chosen = menu.exec(m_fileTable->viewport()->mapToGlobal(pos));
    if (chosen == refresh)
        RefreshFileList();
    else if (chosen == remove)
        OnDelete();
    else if (chosen == exportData)
        emit exportRequested(selectedPath(), std::nullopt);
    else if (chosen && chosen == exportSpan)
        emit exportRequested(selectedPath(), span);
}

void DayFilePanel::OnCalendar()
{
    QDialog box(m_content);
    // The title is the button's text with every "..." removed.
    box.setWindowTitle(m_language.text(kTextCalendar).remove(QStringLiteral("...")));
    auto* calendar = new QCalendarWidget(&box);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(QLocale(m_language.language() == Language::Russian ? QLocale::Russian : QLocale::English));
    calendar->setGridVisible(true);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(color(0x00B4E6B4));
    QDate newest;
    // Each day with a file is shown bold on the marked background; dates that QDate rejects are
    // skipped.
    for (const auto& [y, m, d] : m_files.datesWithFiles()) {
        const QDate date(y, m, d);
        if (!date.isValid())
            continue;
        calendar->setDateTextFormat(date, marked);
        newest = std::max(newest, date);
    }
    // The latest marked day is preselected; with none, the calendar keeps its own default
    // selection.
    if (newest.isValid())
        calendar->setSelectedDate(newest);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(calendar);
    // A double click or Enter on a day accepts the dialog.
    connect(calendar, &QCalendarWidget::activated, &box, &QDialog::accept);
    if (box.exec() != QDialog::Accepted)
        return;
    const QDate date = calendar->selectedDate();
    // indexOfDate takes day, month, year: the reverse order of the tuples datesWithFiles gives.
    const int index =
        m_files.indexOfDate({uint16_t(date.day()), uint16_t(date.month()), uint16_t(date.year())});
    if (index < 0) {
        tell(m_prompter, m_language, kCaptionWarning,
             fillIn(m_language.text(kNoFileThatDay), {date.toString(QStringLiteral("dd.MM.yyyy"))}),
             PromptIcon::Information);
        return;
    }
    // Selecting the row updates the buttons through itemSelectionChanged; loadRequested then asks
    // for the now selected day.
    m_fileTable->selectRow(index);
    emit loadRequested();
}
