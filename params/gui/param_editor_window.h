#pragma once
// CSettDevDlg: the parameter editor window. It renders the editor session
// (params/param_editor_session.h): the model in a property grid of its own,
// the progress, the busy state; it forwards the buttons to the session, which
// runs every device request on its worker, so the window stays responsive
// and the main window's poll cycle keeps running.
//
// Online (a device was connected when it opened) it reads all parameters
// right after it is shown; offline the read, write, compare and restart
// buttons are disabled. The mode never changes while it is open.

#include "params/param_editor_session.h"

#include <QDialog>
#include <memory>

class ParamGridModel;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class WaitBox;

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

    // Takes the session, whose worker has been started; the window and the
    // session go together.
    explicit CSettDevDlg(std::unique_ptr<ParameterEditorSession> session,
                         QWidget* parent = nullptr);
    // The session's stop answers a question its worker is asking and joins
    // the worker: no event loop turns here.
    ~CSettDevDlg() override;

    int firmwareVersion() const { return m_session->firmwareVersion(); }
    bool isOnline() const { return m_session->online(); }
    bool isBusy() const { return m_session->busy(); }
    ParameterEditorSession& session() { return *m_session; }
    ParameterEditorModel& model() { return m_session->model(); }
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
    void createControls();
    void listen();
    void showBusy(bool busy);
    void showDescription(const QModelIndex& index);
    void chooseDifferences(const std::vector<Difference>& diffs);

    std::unique_ptr<ParameterEditorSession> m_session;
    const CLanguage& m_language;
    ParamGridModel* m_gridModel = nullptr;
    bool m_shownOnce = false;
    WaitBox* m_waitBox = nullptr; // while the device restarts

    QTreeView* m_grid = nullptr;
    QLabel* m_description = nullptr;
    QProgressBar* m_progress = nullptr;
    QCheckBox* m_writeOnlyChanged = nullptr;
    std::vector<QPushButton*> m_ioButtons;    // online only
    std::vector<QPushButton*> m_localButtons; // also offline
};
