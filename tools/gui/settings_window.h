#pragma once
// CSettingsDlg: the program settings window. It moves values between its
// controls and a SettingsEntry; the rules (port list, port and protocol
// rules, refused numbers, what Save stores) are SettingsForm's.

#include "foundation/prompter.h"
#include "tools/device_search.h"
#include "tools/gui/mqtt_settings_page.h"
#include "tools/settings_form.h"
#include "widgets/dialog_units.h"

#include <QDialog>
#include <functional>

class CColorRect;
class CFindDeviceDlg;
class CLanguage;
class ColorChooser;
class Clock;
class DeviceLink;
class PortLister;
class ProfileStore;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// What the settings window works with. Every reference must outlive it.
struct SettingsWindowServices
{
    _tagSTRUCT_SETTINGS& settings;
    const CLanguage& language;
    ProfileStore& profile;
    Prompter& prompter;
    ColorChooser& colours;
    const PortLister& ports;
    // The search Auto Find runs; nobody else may use the link meanwhile.
    DeviceSearch& search;
    SearchOptions searchOptions = {};
    // Runs the search window modally and returns its result; tests drive it
    // here. Empty: exec().
    std::function<int(CFindDeviceDlg&)> runFindWindow = {};
    // The profile's [mqtt] section. With it the window has a second page,
    // for MQTT telemetry; without it, the one page of the Windows program.
    MqttSettingsStore* mqtt = nullptr;
    // The CA and password files' chooser; empty: the desktop's dialog.
    MqttSettingsPage::OpenFileChooser chooseFile = {};
};

class CSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    enum Control : int {
        kPortCombo = 1099,
        kPortLabel = 1098,
        kLinkGroup = 1100,
        kSpeedCombo = 1101,
        kSpeedLabel = 1102,
        kDataBitsLabel = 1103,
        kDataBitsCombo = 1104,
        kParityLabel = 1105,
        kParityCombo = 1106,
        kStopBitsLabel = 1107,
        kStopBitsCombo = 1108,
        kTimeoutEdit = 1109,
        kTimeoutLabel = 1110,
        kRetriesEdit = 1111,
        kRetriesLabel = 1112,
        kInterfaceGroup = 1113,
        kSystemGroup = 1114,
        kTopMostCheck = 1115,
        kAutoConnectCheck = 1116,
        kAddressEdit = 1117,
        kAddressLabel = 1118,
        kValueChange = 1119,
        kValueLabel = 1120,
        kTcpPortEdit = 1126,
        kTcpPortLabel = 1127,
        kIpEdit = 1128,
        kIpLabel = 1129,
        kProtocolLabel = 1130,
        kProtocolCombo = 1131,
        kAutoFindButton = 1132,
        kLanguageLabel = 1133,
        kLanguageCombo = 1134,
        kUpdateLabel = 1135,
        kUpdateCombo = 1070,
        kStyleDefaultRadio = 1091,
        kStyleColoursRadio = 1092,
        kResetButton = 1093,
        kBackgroundChange = 1094,
        kTextChange = 1095,
        kBackgroundLabel = 1096,
        kTextLabel = 1097,
        kSaveButton = 1090,
        kCloseButton = 1122,
        // Ours: the three colour samples beside their Change buttons.
        kBackgroundSample = 1150,
        kTextSample = 1151,
        kValueSample = 1152,
    };

    explicit CSettingsDlg(SettingsWindowServices services, QWidget* parent = nullptr);

    // What the controls hold now.
    SettingsEntry entry() const;

    // Button handlers, as the buttons call them.
    void OnSave();
    void OnReset();
    void OnAutoFind();
    // Close and the close box: with changes not saved asks Save / Discard /
    // Cancel. False when the window stays open (Cancel, or a field holds a
    // refused value). Discard puts back the record in use before the window
    // opened.
    bool OnClose();
    // True when the controls or the record in memory differ from what was
    // saved (or in use when the window opened).
    bool hasUnsavedChanges() const;
    // Takes a device the search found into the controls (nothing is saved).
    void applyFoundDevice(const FoundDevice& device);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void showEntry(const SettingsEntry& e);
    void applyPortRule();
    void showStyle(bool announce);
    void pickColour(CColorRect* sample);
    bool refuseIfInvalid();
    bool refuseIfMqttInvalid();
    void notice(unsigned textId, unsigned captionId, PromptIcon icon);
    void notice(const QString& text, unsigned captionId, PromptIcon icon);

    SettingsWindowServices m_services;
    // Its boxes stay above it.
    WindowPrompter m_prompter;
    // The record as it was when the window opened or last saved: Discard
    // puts it back, and the controls are compared with it.
    _tagSTRUCT_SETTINGS m_inUse;
    // What the controls showed of it (a port rule may have adjusted a
    // field, so the controls are compared with this, not with the record).
    SettingsEntry m_inUseShown;
    MqttSettings m_mqttInUse; // the MQTT page's, when there is one
    SettingsForm m_form;
    DialogUnits m_units;
    // The system's colours, shown with the default style.
    uint32_t m_systemBackground = 0;
    uint32_t m_systemText = 0;
    bool m_loading = false;

    QComboBox* m_port = nullptr;
    QPushButton* m_autoFind = nullptr;
    QComboBox* m_speed = nullptr;
    QComboBox* m_dataBits = nullptr;
    QComboBox* m_parity = nullptr;
    QComboBox* m_stopBits = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_tcpPort = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_timeout = nullptr;
    QLineEdit* m_retries = nullptr;
    QCheckBox* m_topMost = nullptr;
    QCheckBox* m_autoConnect = nullptr;
    QComboBox* m_update = nullptr;
    QComboBox* m_languageList = nullptr;
    QRadioButton* m_styleDefault = nullptr;
    QRadioButton* m_styleColours = nullptr;
    CColorRect* m_background = nullptr;
    CColorRect* m_text = nullptr;
    CColorRect* m_value = nullptr;
    QPushButton* m_changeBackground = nullptr;
    QPushButton* m_changeText = nullptr;
    QPushButton* m_changeValue = nullptr;
    QTabWidget* m_pages = nullptr;
    MqttSettingsPage* m_mqttPage = nullptr;
};

// The main window's settings command: brings an open settings window
// forward, or opens one above `owner`, modal to nothing, with its own port
// list and search, and returns it at once. The window deletes itself when
// closed (its finished() signal comes first): the caller then applies the
// record's always-on-top choice. While it is open nothing else may use the
// link (its search does). With `mqtt`, the window has its MQTT page.
CSettingsDlg* OpenSettingsWindow(QWidget* owner, _tagSTRUCT_SETTINGS& settings,
                                 const CLanguage& language, ProfileStore& profile,
                                 Prompter& prompter, DeviceLink& link, Clock& clock,
                                 MqttSettingsStore* mqtt = nullptr);
