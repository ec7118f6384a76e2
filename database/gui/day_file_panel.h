#pragma once
// The day-file panel of the database window: the list of day files with
// Refresh, Delete, Delete all, Export and the calendar of days with files,
// the list's context menu and the timer that lists a new day file after a
// record button. It renders a DayFileList and asks the window to load or
// export the chosen day.

#include "database/day_export.h"
#include "database/day_file_list.h"

#include <QObject>
#include <QString>

class CLanguage;
class DayLoader;
class Prompter;
class QGroupBox;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace database_window_layout {
class Placer;
}

class DayFilePanel : public QObject
{
    Q_OBJECT
public:
    // The timer that refreshes the list after a record button.
    static constexpr int kListTimerId = 554678;

    // The folder is read on `loader`'s worker; its results come back
    // through onListed().
    DayFilePanel(const QString& folder, Prompter& prompter, const CLanguage& language,
                 DayLoader& loader, const database_window_layout::Placer& placer,
                 QObject* parent = nullptr);

    // RefreshFileList: reads the folder anew on the worker and then shows
    // it, nothing selected. The list stays as it is meanwhile.
    void RefreshFileList();
    // True while the folder is being read.
    bool isRefreshing() const { return m_listTicket != 0; }
    // The worker's look into the folder for request `ticket`; an older
    // request than the last is dropped.
    void onListed(uint64_t ticket, const DayFolderScan& scan);
    // The day on the plot and the part of it the plot shows (none: the
    // whole day): Export offers that part besides the whole day when the
    // selected file is that day.
    void setVisibleSpan(const QString& dayFilePath, std::optional<day_export::Span> span);
    // Lists the folder again after `delayMs` (a new day file appears).
    void refreshLater(int delayMs);

    const DayFileList& list() const { return m_files; }
    // The selected row, -1 for none.
    int selectedFile() const;
    QString selectedPath() const;
    QString selectedName() const;
    QTimer* listTimer() const { return m_listTimer; }
    QGroupBox* group() const { return m_group; }

signals:
    // The operator chose a day to load (double click, calendar).
    void loadRequested();
    // The Export button or menu item: `dayFilePath` is the selected file,
    // the span of it (none: the whole day).
    void exportRequested(const QString& dayFilePath, std::optional<day_export::Span> span);

private:
    void fillFileTable();
    void updateFileButtons();
    void OnDelete();
    void OnDeleteAll();
    void OnExport();
    // The visible span of the selected file, when it is the day on the plot.
    std::optional<day_export::Span> selectedSpan() const;
    QString spanText(const day_export::Span& span) const;
    void OnFileContextMenu(const QPoint& pos);
    void OnCalendar();

    const CLanguage& m_language;
    Prompter& m_prompter;
    DayLoader& m_loader;
    DayFileList m_files;
    uint64_t m_listTicket = 0;
    QString m_shownPath;
    std::optional<day_export::Span> m_shownSpan;
    QWidget* m_content = nullptr;
    QGroupBox* m_group = nullptr;
    QTableWidget* m_fileTable = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_calendar = nullptr;
    QTimer* m_listTimer = nullptr;
};
