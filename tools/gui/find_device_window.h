#pragma once
// CFindDeviceDlg: the device search window. It starts and stops the search
// (a core DeviceSearch owned by the caller), shows its progress and the
// controllers found, and hands back the one the operator picks.
//
// Closing the window while a search runs asks the search to stop and closes
// once it has: nothing the worker uses goes away under it.

#include "foundation/prompter.h"
#include "tools/device_search.h"
#include "widgets/dialog_units.h"

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <optional>

class CLanguage;
class Prompter;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
struct _tagSTRUCT_SETTINGS;

struct FindDeviceColours
{
    uint32_t background;
    uint32_t text;
    uint32_t value;
};

class CFindDeviceDlg : public QDialog
{
    Q_OBJECT
public:
    enum Control : int {
        kConnectButton = 1136,
        kCancelButton = 1137,
        kFoundList = 1138,
        kFoundLabel = 1139,
        kStartStopButton = 1140,
        kStatusEdit = 1141,
        kDescription = 1135,
        // Ours: not in the maker's template.
        kStopAtFirstCheck = 1142,
        kProgressBar = 1143,
        kProgressText = 1144,
        kTimeLeftText = 1145,
    };
    enum Column : int { kPortColumn, kNameColumn, kIdColumn, kSettingsColumn };

    // `ports` are searched in this order. `record` gives the list's colours,
    // `colours` those of the window (the settings window's).
    CFindDeviceDlg(DeviceSearch& search, QStringList ports, SearchOptions options,
                   const _tagSTRUCT_SETTINGS& record, FindDeviceColours colours,
                   const CLanguage& language, Prompter& prompter, QWidget* parent = nullptr);
    ~CFindDeviceDlg() override;

    // The Start/Stop button.
    void OnStartStop();
    // The device of the chosen row, after the window closed with OK.
    const std::optional<FoundDevice>& chosen() const { return m_chosen; }
    bool searching() const { return m_searching; }

    // Pulls the newest snapshot of the search and shows it.
    void render();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls(const _tagSTRUCT_SETTINGS& record, FindDeviceColours colours);
    void OnRowChosen();
    void showIdle();

    DeviceSearch& m_search;
    QStringList m_ports;
    SearchOptions m_options;
    const CLanguage& m_language;
    // Its boxes stay above it.
    WindowPrompter m_prompter;
    DialogUnits m_units;

    QLabel* m_description = nullptr;
    QPushButton* m_startStop = nullptr;
    QPlainTextEdit* m_status = nullptr;
    QCheckBox* m_stopAtFirst = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_timeLeft = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_cancel = nullptr;

    bool m_searching = false;
    bool m_closePending = false;
    size_t m_rowsShown = 0;
    std::vector<FoundDevice> m_rows; // newest first, as the list shows them
    std::optional<FoundDevice> m_chosen;
    // One rendering queued at a time, however often the worker reports.
    std::atomic<bool> m_renderQueued{false};
};
