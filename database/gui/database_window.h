#pragma once
// CDataDlg: the database window. The operator switches recording on, pause
// and off, manages the day files, looks at a day's alarm history and plots
// up to five measurements of it. The window puts its panels together (day
// files, series, recording; their places in database_window_layout.cpp),
// loads the chosen day on a worker, shows its event history and drives the
// plot's navigation.
//
// The main window creates it hidden and keeps it until the recorder thread
// has ended; ShowWindow() is what its database button calls. Close and the
// close box only hide it.

#include "database/day_loader.h"
#include "database/gui/database_window_controls.h"
#include "database/gui/day_file_panel.h"
#include "database/gui/record_panel.h"
#include "database/gui/series_panel.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class CGraphMix;
class CIconButton;
class CLanguage;
class ColorChooser;
class ProfileStore;
class Prompter;
class QScrollArea;
class QTableWidget;
class QTimer;
class RecorderShared;
struct _tagSTRUCT_SETTINGS;

// What the window works with. Every reference must outlive the window.
struct DataDlgServices
{
    const _tagSTRUCT_SETTINGS& settings;
    const CLanguage& language;
    Prompter& prompter;
    // The database options and the remembered view live in it.
    ProfileStore& profile;
    ColorChooser& colors;
    // Control word, busy flag and options copy shared with the recorder.
    RecorderShared& recorder;
    QString databaseDir;
};

class CDataDlg : public QDialog
{
    Q_OBJECT
public:
    using enum database_window::Control;
    static constexpr int kListTimerId = DayFilePanel::kListTimerId;
    static constexpr int kRecordListDelayMs = RecordPanel::kRecordListDelayMs;
    static constexpr int kListDelayMs = RecordPanel::kListDelayMs;
    static constexpr int kSeriesCount = SeriesPanel::kSeriesCount;
    // A change of the view is remembered after this pause, or when the
    // window is hidden or destroyed, whichever comes first: not a profile
    // write (and its flushes to disk) for every click.
    static constexpr int kViewSaveDelayMs = 2000;
    // While the window is shown, the day on the plot is looked at this
    // often for records the recorder appended.
    static constexpr int kFollowIntervalMs = 1000;

    // `owner` is the main window: the database window is a window of its
    // own (no child of it, so the two windows' controls never mix), kept
    // above it and usable while it runs modally.
    explicit CDataDlg(const DataDlgServices& services, QWidget* owner = nullptr);
    ~CDataDlg() override;

    // The main window's database button: brings the window up (restored,
    // on top, focused) or shows it, with the record buttons up to date.
    void ShowWindow();

    // The operations of the window, also for tests.
    void RefreshFileList();
    // Starts loading the selected day file on the worker; the window shows
    // it when it is ready. False when no file is selected.
    bool LoadDayFile();
    // True while a file is being read.
    bool isLoading() const { return m_loadingTicket != 0; }
    // True while the folder is being read for the list.
    bool isRefreshing() const { return m_files->isRefreshing(); }
    void FillEventHistory();
    void RecomputeSeriesScale();
    // Sets the record, pause and stop buttons from the control word. Safe
    // to call from any thread: other threads hand it to the window's thread.
    void UpdateRecordButtons();

    CGraphMix* plot() const { return m_plot; }
    const DayFileList& fileList() const { return m_files->list(); }
    const SeriesScale& scale() const { return m_series->scale(); }
    QTimer* listTimer() const { return m_files->listTimer(); }
    QTimer* viewSaveTimer() const { return m_viewSaveTimer; }
    QTimer* followTimer() const { return m_followTimer; }
    // True while the records a day gained are being read.
    bool isFollowing() const { return m_appendTicket != 0; }
    // The content widget at its design size (what a screenshot shows).
    QWidget* content() const { return m_content; }

signals:
    // The Export button and menu items: `dayFilePath` is the selected file,
    // `span` the part of it to export (none: the whole day).
    void exportRequested(const QString& dayFilePath, std::optional<day_export::Span> span);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void connectCommands();
    // The view changed: remembered after a pause.
    void savePrefs();
    // Writes a changed view now.
    void flushPrefs();
    void redrawPlot();
    void onLoaded(uint64_t ticket, std::shared_ptr<LoadedDay> day);
    void onAppended(const LoadedDay& day);
    // Asks the loader for what the day on the plot gained.
    void follow();
    // Tells the day-file panel which part of which day the plot shows.
    void updateSpan();

    void OnSave();
    void OnPlotMode(int mode);
    void OnWholeDay();
    void OnBack();
    void OnForward();
    void OnEventDoubleClicked(int row);

    DataDlgServices m_services;
    QPointer<QWidget> m_owner;
    std::unique_ptr<DayLoader> m_loader;
    uint64_t m_loadingTicket = 0;
    uint64_t m_appendTicket = 0;
    // The caption of the day on the plot, kept while another one loads.
    QString m_shownCaption;
    // The day on the plot: its records (they grow while it is recorded),
    // file and header date.
    std::shared_ptr<std::vector<_tagSTRUCT_DATA>> m_records;
    QString m_shownPath;
    DayDate m_shownDate;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    CGraphMix* m_plot = nullptr;
    DayFilePanel* m_files = nullptr;
    SeriesPanel* m_series = nullptr;
    RecordPanel* m_record = nullptr;
    QTableWidget* m_eventTable = nullptr;
    std::array<CIconButton*, 6> m_navButtons{};
    QTimer* m_viewSaveTimer = nullptr;
    QTimer* m_followTimer = nullptr;
    bool m_viewChanged = false;
};
