#pragma once
// CSettDevDlg: the parameter editor window. It shows the editor model in a
// property grid of its own, forwards the buttons to the core and runs every
// device request on the editor's worker thread; progress and results come
// back as queued calls, so the window stays responsive and the main window's
// poll cycle keeps running.
//
// Online (a device was connected when it opened) it reads all parameters
// right after it is shown; offline the read, write, compare and restart
// buttons are disabled. The mode never changes while it is open.

#include "params/param_editor_model.h"
#include "params/param_io.h"
#include "params/param_worker.h"

#include <QDialog>
#include <functional>
#include <memory>

class Clock;
class DeviceLink;
class ParamFileDialogs;
class ParamGridModel;
class Prompter;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
struct _tagSTRUCT_SETTINGS;

// What the editor works with; every reference outlives the editor.
struct ParameterEditorServices
{
    const _tagSTRUCT_SETTINGS& settings; // read at the moment of use
    const CLanguage& language;
    DeviceLink& link;
    Prompter& prompter;
    Clock& clock;
    ParamFileDialogs& dialogs;
};

struct ParameterEditorOptions
{
    WorkerThread::Options worker;
    RestartTiming restart;
    // The automatic read after opening online waits this long after the
    // window is shown.
    int autoReadDelayMs = 100;
};

class CSettDevDlg final : public QDialog
{
    Q_OBJECT
public:
    enum Control : int {
        kGridPlace = 1145,
        kCloseButton = 1146,
        kReadButton = 1147,
        kWriteButton = 1148,
        kWriteOnlyChanged = 1149,
        kResetButton = 1150,
        kProgress = 1151,
        kFileGroup = 1152,
        kIoGroup = 1153,
        kExpandButton = 1154,
        kCollapseButton = 1155,
        kRestartButton = 1157,
        kProgressLabel = 1158,
        kSaveButton = 1143,
        kLoadButton = 1144,
        // Our own additions.
        kCompareButton = 1170,
        kPrintButton = 1171,
        kDescription = 1172,
    };

    CSettDevDlg(const ParameterEditorServices& services, int firmwareVersion, bool online,
                ParameterEditorOptions options = {}, QWidget* parent = nullptr);
    ~CSettDevDlg() override;

    // Starts the editor's thread; false when it cannot run.
    bool startWorker();

    int firmwareVersion() const { return m_nFirmwareVersion; }
    bool isOnline() const { return m_bOnline; }
    bool isBusy() const { return m_busy; }
    ParameterEditorModel& model() { return m_model; }
    QTreeView* grid() const { return m_grid; }

    // The buttons' handlers.
    void OnReadAll();
    void OnWriteAll();
    void OnReset();
    void OnSave();
    void OnLoad();
    void OnRestart();
    void OnCompare();
    void OnPrintout();
    void expandAll(bool expand);

signals:
    // A device job ended and its report (if any) was shown.
    void ioFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class QueuedSink;
    void createControls();
    void setBusy(bool busy);
    // Runs `job` on the editor's worker; the step it returns follows on the
    // GUI thread (unless the window is closing), then the busy state ends
    // and ioFinished is emitted.
    void runOnWorker(std::function<std::function<void()>()> job);
    void inform(unsigned textId);
    void showDescription(const QModelIndex& index);
    void finishCompare(const std::vector<std::optional<int32_t>>& device);

    ParameterEditorServices m_s;
    ParameterEditorOptions m_options;
    int m_nFirmwareVersion;
    bool m_bOnline;
    ParameterEditorModel m_model;
    ParameterIo m_io;
    ParamGridModel* m_gridModel = nullptr;
    bool m_busy = false;
    bool m_shownOnce = false;
    bool m_closing = false; // being destroyed: no more reports
    QWidget* m_waitBox = nullptr;

    QTreeView* m_grid = nullptr;
    QLabel* m_description = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_writeOnlyChanged = nullptr;
    std::vector<QPushButton*> m_ioButtons;    // online only
    std::vector<QPushButton*> m_localButtons; // also offline
    // Last: the thread stops before anything it reports to goes away.
    std::unique_ptr<ParamWorker> m_worker;
};
