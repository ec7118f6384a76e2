// The settings window driven through its controls.
#include "foundation/file_error.h"
#include "tools/gui/find_device_window.h"
#include "tools/gui/settings_window.h"
#include "tools/tools_text.h"
#include "tools_window_rig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cerrno>

namespace tt = tools_text;
using C = CSettingsDlg;

namespace {
// Drives CSettingsDlg through its child controls, found by the object name "ctl" plus the control
// id. A ToolsWindowRig supplies the port lister, the settings record, the profile, the prompter
// and the colour chooser. Each test builds a rig, opens a window on rig.services() and acts on the
// controls as the operator would. It then checks the record in memory, the record read back from
// the profile, and the questions and messages the prompter recorded. Answers are queued on the
// prompter before the click that asks the question. kUsb and kUart are the ports the lister
// reports; kTcp is the list item for Modbus TCP.
const QString kUsb = QStringLiteral("/dev/serial/by-id/usb-FTDI_A1-if00-port0");
const QString kUart = QStringLiteral("/dev/ttyS0");
const QString kTcp = QStringLiteral("Modbus TCP");

// Looks a control up by the name "ctl<id>" and aborts the whole run with qFatal when it is absent,
// since every later step depends on it.
template <typename T> T* control(QWidget& w, int id)
{
    T* c = w.findChild<T*>(QStringLiteral("ctl%1").arg(id));
    if (!c)
        qFatal("control %d missing", id);
    return c;
}

// As the operator's click does (a mouse click in the middle of a wide radio
// button would miss its text).
void click(QWidget& w, int id)
{
    control<QAbstractButton>(w, id)->click();
}

// The edit is cleared first, then the text is typed key by key, so the edit gets key events as
// from a keyboard rather than a setText.
void type(QWidget& w, int id, const QString& text)
{
    auto* e = control<QLineEdit>(w, id);
    e->clear();
    QTest::keyClicks(e, text);
}

// Collects the combo's item texts in order so that one QCOMPARE checks the whole list.
QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}
} // namespace

class SettingsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void portListComesFromTheLister();
    void noPortsLeaveOnlyModbusTcp();
    void portRule_data();
    void portRule();
    void protocolRule();
    void saveRoundTripsThroughTheProfile();
    void closingAfterResetAsksWhatToKeep_data();
    void closingAfterResetAsksWhatToKeep();
    void closingUnchangedAsksNothing();
    void refusedNumbersKeepTheWindowOpen_data();
    void refusedNumbersKeepTheWindowOpen();
    void failedWriteKeepsTheWindowOpen();
    void defaultStyleKeepsTheRecordsColours();
    void coloursAndNotices();
    void foundDeviceFillsTheControls();
    void everyControlHasAnAccessibleName();
};

void SettingsWindowTest::portListComesFromTheLister()
{
    ToolsWindowRig rig({kUsb, kUart});
    // The record names a path that neither port reported by the lister matches.
    settings_record::setPortName(rig.settings, QStringLiteral("/tmp/hlc20-gone"));
    CSettingsDlg w(rig.services());
    auto* port = control<QComboBox>(w, C::kPortCombo);
    // The stored name is kept and shown, not replaced by the first port.
    QCOMPARE(items(port), (QStringList{kUsb, kUart, "/tmp/hlc20-gone", kTcp}));
    QCOMPARE(port->currentText(), QStringLiteral("/tmp/hlc20-gone"));
    // The combo is editable, so a path the lister did not report can be typed in.
    QVERIFY(port->isEditable());
}

void SettingsWindowTest::noPortsLeaveOnlyModbusTcp()
{
    // A rig with no ports: Modbus TCP is the only item and is selected, so the serial controls and
    // auto-find are off and the IP field is on.
    ToolsWindowRig rig;
    CSettingsDlg w(rig.services());
    auto* port = control<QComboBox>(w, C::kPortCombo);
    QCOMPARE(items(port), QStringList{kTcp});
    QVERIFY(!control<QWidget>(w, C::kSpeedCombo)->isEnabled());
    QVERIFY(!control<QWidget>(w, C::kAutoFindButton)->isEnabled());
    QVERIFY(control<QWidget>(w, C::kIpEdit)->isEnabled());
}

void SettingsWindowTest::portRule_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("tcp");
    QTest::addRow("usb") << kUsb << false;
    QTest::addRow("uart") << kUart << false;
    QTest::addRow("tcp") << kTcp << true;
}

void SettingsWindowTest::portRule()
{
    QFETCH(QString, port);
    QFETCH(bool, tcp);
    ToolsWindowRig rig({kUsb, kUart});
    CSettingsDlg w(rig.services());
    auto* list = control<QComboBox>(w, C::kPortCombo);
    list->setCurrentIndex(list->findText(port));
    // The TCP address and port fields are enabled only with Modbus TCP. Auto-find, the serial
    // settings and the protocol choice are enabled only without it.
    for (int id : {C::kIpEdit, C::kTcpPortEdit})
        QCOMPARE(control<QWidget>(w, id)->isEnabled(), tcp);
    for (int id : {C::kAutoFindButton, C::kSpeedCombo, C::kDataBitsCombo, C::kParityCombo,
                   C::kStopBitsCombo, C::kProtocolCombo})
        QCOMPARE(control<QWidget>(w, id)->isEnabled(), !tcp);
    QVERIFY(list->isEnabled());
    // With Modbus TCP the protocol combo shows ASCII, the protocol that portRule forces.
    if (tcp)
        QCOMPARE(control<QComboBox>(w, C::kProtocolCombo)->currentText(), QStringLiteral("ASCII"));
    // A typed path counts as a serial port.
    list->setEditText(QStringLiteral("/tmp/hlc20"));
    QVERIFY(control<QWidget>(w, C::kSpeedCombo)->isEnabled());
    QVERIFY(!control<QWidget>(w, C::kIpEdit)->isEnabled());
}

void SettingsWindowTest::protocolRule()
{
    ToolsWindowRig rig({kUsb});
    CSettingsDlg w(rig.services());
    auto* protocol = control<QComboBox>(w, C::kProtocolCombo);
    auto* dataBits = control<QComboBox>(w, C::kDataBitsCombo);
    // setCurrentIndex does not emit activated, the signal of an operator's choice, so it is
    // emitted here by hand.
    auto choose = [&](int index) {
        protocol->setCurrentIndex(index);
        emit protocol->activated(index);
    };
    // Index 1 gives 7 data bits and index 0 gives 8, the pairing that dataBitsForProtocol makes.
    choose(1);
    QCOMPARE(dataBits->currentText(), QStringLiteral("7"));
    choose(0);
    QCOMPARE(dataBits->currentText(), QStringLiteral("8"));
    // The operator may change the data bits afterwards.
    dataBits->setCurrentIndex(0);
    QCOMPARE(w.entry().dataBits, 0);
    QCOMPARE(w.entry().protocol, 0);
}

void SettingsWindowTest::saveRoundTripsThroughTheProfile()
{
    ToolsWindowRig rig({kUsb, kUart});
    CSettingsDlg w(rig.services());
    // The window is shown so that isVisible after Save tells whether it closed.
    w.show();
    auto* port = control<QComboBox>(w, C::kPortCombo);
    // Index 1 is kUart, the second port the lister gave.
    port->setCurrentIndex(1);
    control<QComboBox>(w, C::kSpeedCombo)->setCurrentIndex(1);
    type(w, C::kAddressEdit, "12");
    type(w, C::kTimeoutEdit, "800");
    type(w, C::kRetriesEdit, "5");
    control<QCheckBox>(w, C::kAutoConnectCheck)->setChecked(true);
    control<QComboBox>(w, C::kUpdateCombo)->setCurrentIndex(3);
    // The checks below show what Save does: it stores into rig.settings, writes the profile,
    // reports kSaveDone and accepts the dialog.
    click(w, C::kSaveButton);

    QCOMPARE(rig.lastMessage(), rig.language.text(tt::kSaveDone));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(settings_record::portName(rig.settings), kUart);
    QCOMPARE(rig.settings.nDeviceAddress, 12);
    QCOMPARE(rig.settings.nTimeout, 800);
    QCOMPARE(rig.settings.nAttempts, 5);
    QCOMPARE(rig.settings.nBaudRate, 1);
    QCOMPARE(rig.settings.bAutoConnect, 1);
    QCOMPARE(rig.settings.nUpdateRate, 3);
    // What start-up reads is the record in memory, byte for byte.
    const auto stored = rig.storedRecord();
    QVERIFY(stored);
    QCOMPARE(settings_record::serialize(*stored), settings_record::serialize(rig.settings));
}

void SettingsWindowTest::closingAfterResetAsksWhatToKeep_data()
{
    // Columns: the answer to the unsaved-changes question, whether the window closes, whether
    // rig.settings ends as the defaults, and whether the profile is written.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("defaultsKept");
    QTest::addColumn<bool>("stored");
    QTest::addRow("discard: back to what was in use")
        << int(PromptAnswer::Discard) << true << false << false;
    QTest::addRow("cancel: the window stays with the defaults")
        << int(PromptAnswer::Cancel) << false << true << false;
    QTest::addRow("save: the defaults are stored")
        << int(PromptAnswer::Save) << true << true << true;
}

void SettingsWindowTest::closingAfterResetAsksWhatToKeep()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, defaultsKept);
    QFETCH(bool, stored);
    ToolsWindowRig rig({kUsb});
    // Non-default values, so the defaults differ both from the record in use and from the profile.
    rig.settings.nDeviceAddress = 33;
    rig.settings.nTimeout = 900;
    settings_record::setPortName(rig.settings, kUsb);
    // Written first, so the profile already holds the record in use; the discard and cancel rows
    // check it is left byte for byte.
    QVERIFY(SettingsForm::write(rig.settings, rig.profile));
    const QByteArray inUse = settings_record::serialize(rig.settings);
    const QByteArray profileBefore = rig.profileBytes();
    _tagSTRUCT_SETTINGS defaults{};
    LoadDefaultSettings(defaults);

    CSettingsDlg w(rig.services());
    w.show();
    // Yes to the reset question, which has No as its default answer.
    rig.prompter.queue(PromptAnswer::Yes);
    click(w, C::kResetButton);
    QCOMPARE(rig.prompter.asked().back().text, rig.language.text(tt::kResetQuestion));
    QCOMPARE(defaultAnswer(rig.prompter.asked().back()), PromptAnswer::No);
    QCOMPARE(control<QLineEdit>(w, C::kAddressEdit)->text(), QStringLiteral("1"));
    // The defaults name no port: the list offers the first one there is,
    // and a save stores what it shows.
    if (stored)
        settings_record::setPortName(defaults, control<QComboBox>(w, C::kPortCombo)->currentText());

    // The row's answer to the question Close asks: asked[0] is the reset question and asked[1] is
    // this one.
    rig.prompter.queue(PromptAnswer(answer));
    click(w, C::kCloseButton);
    const auto asked = rig.prompter.asked();
    const PromptRequest& question = asked[1];
    QCOMPARE(question.text, rig.language.text(tt::kUnsavedQuestion));
    QCOMPARE(question.buttons, PromptButtons::SaveDiscardCancel);
    // Discard is the second of the three button texts, with Cancel as the default.
    QCOMPARE(question.buttonTexts.value(1), rig.language.text(tt::kDiscardButton));
    QCOMPARE(defaultAnswer(question), PromptAnswer::Cancel);

    QCOMPARE(w.isVisible(), !closes);
    // The reset changes rig.settings at once, so Cancel leaves the defaults in memory. Only
    // Discard brings back the record that was in use.
    QCOMPARE(settings_record::serialize(rig.settings),
             defaultsKept ? settings_record::serialize(defaults) : inUse);
    if (stored) {
        QCOMPARE(rig.lastMessage(), rig.language.text(tt::kSaveDone));
        QCOMPARE(settings_record::serialize(*rig.storedRecord()),
                 settings_record::serialize(defaults));
    } else {
        QCOMPARE(rig.profileBytes(), profileBefore);
    }
}

void SettingsWindowTest::closingUnchangedAsksNothing()
{
    // Also after a No to the reset question, and for an edit taken back.
    ToolsWindowRig rig({kUsb});
    // 7 differs from the default 1, so a reset that took effect would show.
    rig.settings.nDeviceAddress = 7;
    CSettingsDlg w(rig.services());
    w.show();
    // No to the reset question: the record and the address control keep 7.
    rig.prompter.queue(PromptAnswer::No);
    click(w, C::kResetButton);
    QCOMPARE(rig.settings.nDeviceAddress, 7);
    QCOMPARE(control<QLineEdit>(w, C::kAddressEdit)->text(), QStringLiteral("7"));
    type(w, C::kAddressEdit, "8");
    QVERIFY(w.hasUnsavedChanges());
    // Typing the loaded value back clears the unsaved state, so Close below has nothing to ask.
    type(w, C::kAddressEdit, "7");
    QVERIFY(!w.hasUnsavedChanges());
    click(w, C::kCloseButton);
    // The one question recorded is the reset question; Close asked nothing.
    QCOMPARE(rig.prompter.count(), size_t(1));
    QVERIFY(!w.isVisible());
}

void SettingsWindowTest::refusedNumbersKeepTheWindowOpen_data()
{
    // Columns: the port to select or type, the control id to type into (0 for none), the text
    // typed, and the label the refusal must quote.
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("named");
    QTest::addRow("address 0") << kUsb << int(C::kAddressEdit) << "0"
                               << "Device address";
    QTest::addRow("address 300") << kUsb << int(C::kAddressEdit) << "300"
                                 << "Device address";
    QTest::addRow("address empty") << kUsb << int(C::kAddressEdit) << ""
                                   << "Device address";
    QTest::addRow("time-out 20") << kUsb << int(C::kTimeoutEdit) << "20"
                                 << "Timeout (ms)";
    QTest::addRow("retries 0") << kUsb << int(C::kRetriesEdit) << "0"
                               << "Number of retries";
    QTest::addRow("tcp port 0") << kTcp << int(C::kTcpPortEdit) << "0"
                                << "Port";
    QTest::addRow("tcp port 70000") << kTcp << int(C::kTcpPortEdit) << "70000"
                                    << "Port";
    QTest::addRow("ip") << kTcp << int(C::kIpEdit) << "10.0.0"
                        << "IP address";
    // 5 + 300 = 305 characters, over the 259 allowed. Field 0 means only the port is changed.
    QTest::addRow("long path") << QString("/tmp/" + QString(300, 'p')) << 0 << ""
                               << "COM port";
}

void SettingsWindowTest::refusedNumbersKeepTheWindowOpen()
{
    QFETCH(QString, port);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, named);
    ToolsWindowRig rig({kUsb});
    const QByteArray record = settings_record::serialize(rig.settings);
    CSettingsDlg w(rig.services());
    w.show();
    auto* list = control<QComboBox>(w, C::kPortCombo);
    // A port the list holds is selected; the long path is typed as edit text.
    if (list->findText(port) >= 0)
        list->setCurrentIndex(list->findText(port));
    else
        list->setEditText(port);
    if (field != 0)
        type(w, field, value);
    for (int button : {C::kSaveButton, C::kCloseButton}) {
        const size_t asked = rig.prompter.count();
        // Close asks about the unsaved change first; Save there is refused
        // as the Save button is.
        const bool closing = button == C::kCloseButton;
        // Save is queued as the answer to the unsaved question, so Close tries the same save and
        // meets the same refusal.
        if (closing)
            rig.prompter.queue(PromptAnswer::Save);
        click(w, button);
        QVERIFY(w.isVisible());
        // Save adds one prompt, the refusal. Close adds two: the unsaved question, then the
        // refusal.
        QCOMPARE(rig.prompter.count(), asked + (closing ? 2 : 1));
        // The refusal quotes the field's label in double quotes.
        QVERIFY2(rig.lastMessage().contains("\"" + named + "\""), qPrintable(rig.lastMessage()));
    }
    // Nothing stored, in memory or in the profile.
    QCOMPARE(settings_record::serialize(rig.settings), record);
    // storedRecord is empty because no write reached the profile.
    QVERIFY(!rig.storedRecord());
}

void SettingsWindowTest::failedWriteKeepsTheWindowOpen()
{
    ToolsWindowRig rig({kUsb});
    // A path in a folder that does not exist, so writing fails with ENOENT.
    ProfileFile unwritable(QStringLiteral("/nonexistent-folder/CPL_HLC20.INI"));
    SettingsWindowServices s = rig.services();
    // The rig's services with only the profile replaced, passed in the order the window's services
    // take them.
    CSettingsDlg w({s.settings, s.language, unwritable, s.prompter, s.colours, s.ports, s.search});
    w.show();
    type(w, C::kAddressEdit, "9");
    click(w, C::kSaveButton);
    // The profile is named with the reason: the place is what must be mended.
    QCOMPARE(rig.lastMessage(),
             file_error::withReason(rig.language.text(tt::kSaveFailed) +
                                        QStringLiteral("\r\n/nonexistent-folder/CPL_HLC20.INI"),
                                    ENOENT, rig.language));
    QCOMPARE(rig.prompter.asked().back().icon, PromptIcon::Error);
    QVERIFY(w.isVisible());
    // The record in memory holds the new values all the same.
    QCOMPARE(rig.settings.nDeviceAddress, 9);
}

void SettingsWindowTest::defaultStyleKeepsTheRecordsColours()
{
    ToolsWindowRig rig({kUsb});
    // The record's colour and the chooser's answer differ, so storing the wrong one would show.
    rig.settings.crBackground = 0x00112233;
    rig.colours.answers = {0x00445566};
    CSettingsDlg w(rig.services());
    w.show();
    // The chooser answers 0x00445566 for the background before the style is set back to the
    // default.
    click(w, C::kBackgroundChange);
    click(w, C::kStyleDefaultRadio);
    QVERIFY(!control<QWidget>(w, C::kBackgroundChange)->isEnabled());
    click(w, C::kSaveButton);
    QCOMPARE(rig.settings.nStyle, 0);
    // With style 0 the record keeps its own colour and the chosen one is dropped, in memory and in
    // the profile.
    QCOMPARE(rig.settings.crBackground, 0x00112233u);
    QCOMPARE(rig.storedRecord()->crBackground, 0x00112233u);
}

void SettingsWindowTest::coloursAndNotices()
{
    ToolsWindowRig rig({kUsb});
    rig.settings.nStyle = 0;
    // Answers in turn: the first pick gets 0x000000FF, and the second is cancelled (nullopt).
    rig.colours.answers = {0x000000FF, std::nullopt};
    CSettingsDlg w(rig.services());
    w.show();
    QVERIFY(!control<QWidget>(w, C::kValueChange)->isEnabled());
    click(w, C::kStyleColoursRadio);
    // Switching to the colour style shows a restart notice, captioned with the device name.
    QCOMPARE(rig.lastMessage(), rig.language.text(tt::kRestartNotice));
    QCOMPARE(rig.prompter.asked().back().caption, rig.language.text(tt::kDeviceName));
    QVERIFY(control<QWidget>(w, C::kValueChange)->isEnabled());
    click(w, C::kValueChange); // red chosen
    click(w, C::kTextChange);  // cancelled
    // offered holds the colour each chooser call started from: the value colour, then the text
    // colour, both from the record.
    QCOMPARE(rig.colours.offered,
             (std::vector<uint32_t>{rig.settings.crValue, rig.settings.crText}));
    QCOMPARE(w.entry().value, 0x000000FFu);
    // The cancelled pick leaves the text colour as the record holds it.
    QCOMPARE(w.entry().text, rig.settings.crText);
    // The window shows itself in the chosen colours.
    QCOMPARE(w.palette().color(QPalette::Text), QColor(255, 0, 0));
    auto* lang = control<QComboBox>(w, C::kLanguageCombo);
    const size_t asked = rig.prompter.count();
    // activated is emitted by hand as an operator's choice of language; it adds one prompt, the
    // restart notice.
    emit lang->activated(0);
    QCOMPARE(rig.prompter.count(), asked + 1);
    QCOMPARE(rig.lastMessage(), rig.language.text(tt::kRestartNotice));
}

void SettingsWindowTest::foundDeviceFillsTheControls()
{
    // One port name is a prefix of the other; the entry must name /dev/ttyUSB1 exactly.
    ToolsWindowRig rig({"/dev/ttyUSB1", "/dev/ttyUSB10"});
    // Data bits are set to 1 so that the found device's value visibly replaces the record's.
    rig.settings.nDataBits = 1;
    CSettingsDlg w(rig.services());
    // The found values go into the controls, and entry() reads them back.
    w.applyFoundDevice({"/dev/ttyUSB1", 3, 247, 3, 250});
    SettingsEntry e = w.entry();
    QCOMPARE(e.port, QStringLiteral("/dev/ttyUSB1"));
    QCOMPARE(e.deviceAddress, QStringLiteral("247"));
    QCOMPARE(e.timeout, QStringLiteral("250"));
    QCOMPARE(e.speed, 1);
    QCOMPARE(e.dataBits, 0);
    QCOMPARE(e.parity, 0);
    QCOMPARE(e.stopBits, 1);
    QCOMPARE(e.protocol, 1);
    // A port typed for the search and found there.
    w.applyFoundDevice({"/tmp/hlc20", 3, 5, 0, 250});
    // A path that is not in the list still becomes the entry's port.
    QCOMPARE(w.entry().port, QStringLiteral("/tmp/hlc20"));
    QCOMPARE(w.entry().protocol, 0);
    // Nothing saved.
    QVERIFY(!rig.storedRecord());
}

void SettingsWindowTest::everyControlHasAnAccessibleName()
{
    // Both languages are checked, since the names come from each language's texts.
    for (int language : {0, 1}) {
        ToolsWindowRig rig({kUsb});
        rig.language.setLanguage(language);
        CSettingsDlg w(rig.services());
        w.show();
        int checked = 0;
        // Every control named "ctl" plus digits. Labels and group boxes are skipped.
        for (QWidget* c : w.findChildren<QWidget*>(QRegularExpression("^ctl\\d+$"))) {
            if (qobject_cast<QLabel*>(c) || qobject_cast<QGroupBox*>(c))
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(c->objectName()));
            ++checked;
        }
        // At least 25 controls must have been checked, so a naming change that leaves the search
        // finding few controls fails.
        QVERIFY(checked >= 25);
        auto* sample = control<QWidget>(w, C::kValueSample);
        // The value sample gives its colour as text in its accessible description, for screen
        // readers.
        QCOMPARE(sample->accessibleDescription(), QStringLiteral("#0000FF"));
    }
}

// QTEST_MAIN builds the application and runs each private slot, feeding each test its _data slot's
// rows first.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
