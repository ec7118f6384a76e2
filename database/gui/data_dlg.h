#pragma once
// CDataDlg: the database window. The operator switches recording on, pause
// and off, manages the day files, looks at a day's alarm history and plots
// up to five measurements of it. The window renders core objects (the day-
// file list, the series scale, the plot arithmetic, the recorder's shared
// state) and forwards the operator's clicks to them.
//
// The main window creates it hidden and keeps it until the recorder thread
// has ended; ShowWindow() is what its database button calls. Close and the
// close box only hide it.

#include "database/day_file_list.h"
#include "database/day_loader.h"
#include "database/series_scale.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class CColorRect;
class CGraphMix;
class CIconButton;
class CLanguage;
class ColorChooser;
class ProfileStore;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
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
    // Control ids of the window; the controls' object names are "ctl<id>".
    enum Control : int {
        kPlot = 1042,
        kEventList = 1043,
        kFileList = 1044,
        kSeriesList1 = 1045, // .. 1049
        kSwatch1 = 1050,     // .. 1054
        kSelectionLabel = 1055,
        kColorLabel = 1056,
        kEventGroup = 1057,
        kDelete = 1059,
        kDeleteAll = 1060,
        kRecord = 1061,
        kPause = 1062,
        kStop = 1063,
        kZoom = 1064,
        kBoxZoom = 1065,
        kWholeDay = 1066,
        kBack = 1067,
        kForward = 1068,
        kCursor = 1069,
        kFileGroup = 1070,
        kIntervalLabel = 1071,
        kInterval = 1072,
        kSave = 1073,
        kAutoRecord = 1074,
        kRefresh = 1075,
        kMaxEdit1 = 1076, // .. 1080
        kMaxLabel = 1081,
        kVisible1 = 1082, // .. 1086
        kExport = 1087,
        kLineWidthLabel = 1088,
        kLineWidth = 1089,
        kClose = 1122,
        kCalendar = 1300, // our own: the calendar of days with files
    };
    // The timer that refreshes the list after a record button.
    static constexpr int kListTimerId = 554678;
    static constexpr int kRecordListDelayMs = 5000;
    static constexpr int kListDelayMs = 1000;
    static constexpr int kSeriesCount = SeriesScale::kSeriesCount;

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
    void FillEventHistory();
    void RecomputeSeriesScale();
    // Sets the record, pause and stop buttons from the control word. Safe
    // to call from any thread: other threads hand it to the window's thread.
    void UpdateRecordButtons();

    CGraphMix* plot() const { return m_plot; }
    const DayFileList& fileList() const { return m_files; }
    const SeriesScale& scale() const { return m_scale; }
    QTimer* listTimer() const { return m_listTimer; }
    // The content widget at its design size (what a screenshot shows).
    QWidget* content() const { return m_content; }

signals:
    // The Export button and menu item: `dayFilePath` is the selected file.
    void exportRequested(const QString& dayFilePath);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void connectCommands();
    void applyOptions();
    void applyPrefs();
    void savePrefs();
    void fillFileTable();
    void fillSeriesLists();
    void transferScale();
    void redrawPlot();
    int selectedFile() const;
    void updateFileButtons();
    void onLoaded(uint64_t ticket, std::shared_ptr<const LoadedDay> day);

    void OnSeriesChanged(int k);
    void OnVisibleClicked(int k);
    void OnMaxEdited(int k);
    void OnSwatchClicked(int k);
    void OnLineWidth(int width);
    void OnIntervalEdited(const QString& text);
    void OnAutoRecord();
    void OnSave();
    void OnRecord();
    void OnPause();
    void OnStop();
    void OnPlotMode(int mode);
    void OnWholeDay();
    void OnBack();
    void OnForward();
    void OnEventDoubleClicked(int row);
    void OnDelete();
    void OnDeleteAll();
    void OnExport();
    void OnFileContextMenu(const QPoint& pos);
    void OnCalendar();
    void showMessage(unsigned captionId, const QString& text, int icon);

    DataDlgServices m_services;
    QPointer<QWidget> m_owner;
    DayFileList m_files;
    SeriesScale m_scale;
    std::shared_ptr<const std::vector<_tagSTRUCT_DATA>> m_records;
    std::unique_ptr<DayLoader> m_loader;
    uint64_t m_loadingTicket = 0;
    // The caption of the day on the plot, kept while another one loads.
    QString m_shownCaption;
    uint32_t m_interval = 1;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    CGraphMix* m_plot = nullptr;
    QTableWidget* m_fileTable = nullptr;
    QTableWidget* m_eventTable = nullptr;
    std::array<QComboBox*, kSeriesCount> m_seriesLists{};
    std::array<QCheckBox*, kSeriesCount> m_visible{};
    std::array<QLineEdit*, kSeriesCount> m_maxEdits{};
    std::array<CColorRect*, kSeriesCount> m_swatches{};
    QSlider* m_lineWidth = nullptr;
    QCheckBox* m_autoRecord = nullptr;
    QLineEdit* m_intervalEdit = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_calendar = nullptr;
    QPushButton* m_close = nullptr;
    CIconButton* m_recordButton = nullptr;
    CIconButton* m_pauseButton = nullptr;
    CIconButton* m_stopButton = nullptr;
    std::array<CIconButton*, 6> m_navButtons{};
    QTimer* m_listTimer = nullptr;
    bool m_applying = false;
};
