/*
 * CSettingsDlg is the settings dialog: device link, system and interface groups placed at fixed
 * dialog-unit positions, plus an MQTT tab when an MQTT store is given. The constructor builds the
 * controls, shows the record through SettingsForm and the stored MQTT settings on the page, then
 * snapshots both as the values in use. Save checks the device form first, then the MQTT page; it
 * writes the profile and then the MQTT settings, and on success updates the snapshots and closes.
 * The Close button and the window's close event ask about unsaved changes. OpenSettingsWindow
 * keeps one window open at a time and owns its port lister, search and colour chooser while it
 * lives.
 */
#include "tools/gui/settings_window.h"

#include "foundation/file_error.h"
#include "foundation/gui/window_colours.h"
#include "foundation/gui/window_keys.h"
#include "foundation/language.h"
#include "foundation/profile_store.h"
#include "foundation/prompter.h"
#include "foundation/station_text.h"
#include "tools/gui/find_device_window.h"
#include "tools/gui/tool_window_style.h"
#include "tools/port_lister.h"
#include "tools/tools_text.h"
#include "widgets/color_rect.h"
#include "widgets/dialog_color_chooser.h"
#include "widgets/dialog_units.h"
#include "widgets/panel_group_box.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>

namespace {

namespace tt = tools_text;
using C = CSettingsDlg;

// Window size in dialog units; m_units turns these into pixels for the dialog font.
constexpr int kWidthDu = 385;
constexpr int kHeightDu = 240;
// The row of Reset, Save and Close.
constexpr int kButtonsY = 217;

using tool_window::Place;

// Labels at x 14, their controls at x 92; one row every 16 units.
constexpr int kLabelX = 14, kLabelW = 76, kFieldX = 92, kFieldW = 122;
// Top of row n in dialog units, for example row(3) = 20 + 48 = 68; labels sit 2 units lower so
// their 9-unit text lines up with the 13-unit controls.
constexpr int row(int n)
{
    return 20 + 16 * n;
}
// x, y, width and height in dialog units for each control id, looked up by place. Any entry with y
// at or below kButtonsY is a bottom button and belongs to the dialog rather than the first page.
constexpr Place kPlaces[] = {
    {C::kLinkGroup, 7, 7, 215, 203},
    {C::kPortLabel, kLabelX, row(0) + 2, kLabelW, 9},
    {C::kPortCombo, kFieldX, row(0), 80, 13},
    {C::kAutoFindButton, 174, row(0) - 1, 42, 15},
    {C::kSpeedLabel, kLabelX, row(1) + 2, kLabelW, 9},
    {C::kSpeedCombo, kFieldX, row(1), kFieldW, 13},
    {C::kDataBitsLabel, kLabelX, row(2) + 2, kLabelW, 9},
    {C::kDataBitsCombo, kFieldX, row(2), kFieldW, 13},
    {C::kParityLabel, kLabelX, row(3) + 2, kLabelW, 9},
    {C::kParityCombo, kFieldX, row(3), kFieldW, 13},
    {C::kStopBitsLabel, kLabelX, row(4) + 2, kLabelW, 9},
    {C::kStopBitsCombo, kFieldX, row(4), kFieldW, 13},
    {C::kProtocolLabel, kLabelX, row(5) + 2, kLabelW, 9},
    {C::kProtocolCombo, kFieldX, row(5), kFieldW, 13},
    {C::kIpLabel, kLabelX, row(6) + 2, kLabelW, 9},
    {C::kIpEdit, kFieldX, row(6), kFieldW, 13},
    {C::kTcpPortLabel, kLabelX, row(7) + 2, kLabelW, 9},
    {C::kTcpPortEdit, kFieldX, row(7), kFieldW, 13},
    {C::kAddressLabel, kLabelX, row(8) + 2, kLabelW, 9},
    {C::kAddressEdit, kFieldX, row(8), kFieldW, 13},
    {C::kTimeoutLabel, kLabelX, row(9) + 2, kLabelW, 9},
    {C::kTimeoutEdit, kFieldX, row(9), kFieldW, 13},
    {C::kRetriesLabel, kLabelX, row(10) + 2, kLabelW, 9},
    {C::kRetriesEdit, kFieldX, row(10), kFieldW, 13},

    {C::kSystemGroup, 228, 7, 150, 86},
    {C::kTopMostCheck, 235, 20, 137, 10},
    {C::kAutoConnectCheck, 235, 33, 137, 10},
    {C::kUpdateLabel, 235, 52, 72, 9},
    {C::kUpdateCombo, 308, 50, 64, 13},
    {C::kLanguageLabel, 235, 70, 72, 9},
    {C::kLanguageCombo, 308, 68, 64, 13},

    {C::kInterfaceGroup, 228, 97, 150, 113},
    {C::kStyleDefaultRadio, 235, 110, 137, 10},
    {C::kStyleColoursRadio, 235, 123, 137, 10},
    {C::kBackgroundLabel, 235, 143, 60, 9},
    {C::kBackgroundSample, 296, 141, 22, 12},
    {C::kBackgroundChange, 321, 140, 51, 14},
    {C::kTextLabel, 235, 163, 60, 9},
    {C::kTextSample, 296, 161, 22, 12},
    {C::kTextChange, 321, 160, 51, 14},
    {C::kValueLabel, 235, 183, 60, 9},
    {C::kValueSample, 296, 181, 22, 12},
    {C::kValueChange, 321, 180, 51, 14},

    {C::kResetButton, 7, kButtonsY, 100, 16},
    {C::kSaveButton, 228, kButtonsY, 72, 16},
    {C::kCloseButton, 306, kButtonsY, 72, 16},
};

QString withoutColon(QString s)
{
    s = s.trimmed();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s;
}

// The first item that begins with `text`, -1 when there is none.
int itemBeginningWith(const QComboBox* list, const QString& text)
{
    // A case-sensitive prefix match; the first match in list order wins.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text))
            return i;
    return -1;
}

// With no match, the current selection stays as it was.
void selectBeginningWith(QComboBox* list, const QString& text)
{
    const int i = itemBeginningWith(list, text);
    if (i >= 0)
        list->setCurrentIndex(i);
}

void setIndex(QComboBox* list, int index)
{
    // An index the list does not have (a hand-edited profile) shows the
    // first item rather than an empty list.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

} // namespace

CSettingsDlg::CSettingsDlg(SettingsWindowServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_prompter(m_services.prompter, this),
      m_inUse(m_services.settings), m_form(m_services.language),
      m_units(DialogUnits::forFont(dialogFont()))
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(m_services.language.text(tt::kSettingsTitle));
    setFont(dialogFont());
    // The system palette colours are kept so the default style and the find window can paint with
    // them.
    const QPalette system = QApplication::palette();
    m_systemBackground = window_colours::toColorRef(system.color(QPalette::Button));
    m_systemText = window_colours::toColorRef(system.color(QPalette::WindowText));

    // The controls must exist before showEntry fills them.
    createControls();
    window_keys::closeOnEscape(this);
    showEntry(SettingsForm::load(m_services.settings));
    if (m_mqttPage)
        m_mqttPage->showSettings(m_services.mqtt->load(nullptr));
    // The snapshot is read back from the controls rather than from the loaded record, so
    // adjustments made while showing (an index clamped by setIndex, a protocol forced by the port
    // rule) do not count as unsaved edits.
    m_inUseShown = entry();
    if (m_mqttPage)
        m_mqttInUse = m_mqttPage->settings();
}

void CSettingsDlg::createControls()
{
    const CLanguage& lang = m_services.language;
    // With the MQTT page, the Windows program's controls are the first of
    // two pages, laid out as they were, and the buttons below both.
    QWidget* first = this;
    // Extra height for the tab bar; it stays 0 without MQTT, so the layout is unchanged.
    int below = 0;
    // The MQTT page exists only when an MQTT store is given; otherwise m_mqttPage stays null and
    // every MQTT step checks for it.
    if (m_services.mqtt) {
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(QStringLiteral("settingsPages"));
        first = new QWidget;
        first->setObjectName(QStringLiteral("devicePage"));
        m_pages->addTab(first, lang.text(station_text::kPageConnection));
        m_mqttPage = new MqttSettingsPage(lang, m_services.chooseFile);
        m_pages->addTab(m_mqttPage, lang.text(station_text::kPageMqtt));
        // The tab bar's height plus 4 pixels.
        below = m_pages->tabBar()->sizeHint().height() + 4;
        // The tabs cover the window from the top to just above the buttons, extended by the tab
        // bar's height.
        m_pages->setGeometry(0, 0, m_units.x(kWidthDu), m_units.y(kButtonsY - 3) + below);
    }
    auto place = [&](QWidget* w, int id) {
        const Place& p = tool_window::placeOf(kPlaces, id);
        // Bottom buttons stay on the dialog and move down by the tab bar's height; every other
        // control goes on the first page, which is the dialog itself when there are no tabs.
        const bool button = p.y >= kButtonsY;
        w->setParent(button ? this : first);
        w->setObjectName(controlName(id));
        w->setGeometry(m_units.rect(p.x, p.y, p.width, p.height).translated(0, button ? below : 0));
        return w;
    };
    setFixedSize(m_units.x(kWidthDu), m_units.y(kHeightDu) + below);
    auto group = [&](int id, unsigned textId) {
        auto* g = new QGroupBox(lang.text(textId));
        place(g, id);
        return g;
    };
    auto label = [&](int id, unsigned textId) {
        auto* l = new QLabel(lang.text(textId));
        place(l, id);
        return l;
    };
    // Every field is named after its label for screen readers.
    auto combo = [&](int id, int labelId, unsigned labelText, const QStringList& items) {
        auto* c = new QComboBox;
        c->addItems(items);
        place(c, id);
        c->setAccessibleName(withoutColon(lang.text(labelText)));
        // The label is made after its control and becomes the control's buddy, so the label's
        // shortcut focuses it.
        label(labelId, labelText)->setBuddy(c);
        return c;
    };
    auto edit = [&](int id, int labelId, unsigned labelText) {
        auto* e = new QLineEdit;
        place(e, id);
        e->setAccessibleName(withoutColon(lang.text(labelText)));
        label(labelId, labelText)->setBuddy(e);
        return e;
    };
    // Neither default nor auto-default, so no button takes the Enter key.
    auto button = [&](int id, unsigned textId) {
        auto* b = new QPushButton(lang.text(textId));
        b->setAutoDefault(false);
        b->setDefault(false);
        place(b, id);
        return b;
    };
    auto sample = [&](int id, unsigned labelText) {
        auto* s = new CColorRect;
        place(s, id);
        s->setAccessibleName(lang.text(labelText));
        return s;
    };

    group(kLinkGroup, tt::kLinkGroup);
    group(kSystemGroup, tt::kSystemGroup);
    group(kInterfaceGroup, tt::kInterfaceGroup);

    // The port list starts empty; showEntry fills it from the ports found and the saved port.
    m_port = combo(kPortCombo, kPortLabel, tt::kPortLabel, {});
    // Any device path may be typed, the simulator's symlink included.
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->lineEdit()->setMaxLength(settings_rules::kPortNameMax + 1);
    m_port->setToolTip(lang.text(tt::kPortFieldHint));
    m_port->setAccessibleDescription(lang.text(tt::kPortFieldHint));
    m_autoFind = button(kAutoFindButton, tt::kAutoFind);
    m_speed = combo(kSpeedCombo, kSpeedLabel, tt::kSpeedLabel,
                    {QStringLiteral("9600"), QStringLiteral("19200")});
    m_dataBits = combo(kDataBitsCombo, kDataBitsLabel, tt::kDataBitsLabel,
                       {QStringLiteral("7"), QStringLiteral("8")});
    m_parity = combo(kParityCombo, kParityLabel, tt::kParityLabel,
                     {lang.text(tt::kNo), lang.text(tt::kYes)});
    m_stopBits = combo(kStopBitsCombo, kStopBitsLabel, tt::kStopBitsLabel,
                       {QStringLiteral("1"), QStringLiteral("2")});
    m_protocol = combo(kProtocolCombo, kProtocolLabel, tt::kProtocolLabel,
                       {QStringLiteral("RTU"), QStringLiteral("ASCII")});
    m_ip = edit(kIpEdit, kIpLabel, tt::kIpLabel);
    // 15 characters is the length of the longest dotted address, such as 255.255.255.255.
    m_ip->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), m_ip));
    m_tcpPort = edit(kTcpPortEdit, kTcpPortLabel, tt::kTcpPortLabel);
    m_address = edit(kAddressEdit, kAddressLabel, tt::kAddressLabel);
    m_timeout = edit(kTimeoutEdit, kTimeoutLabel, tt::kTimeoutLabel);
    m_retries = edit(kRetriesEdit, kRetriesLabel, tt::kRetriesLabel);
    // Digits only, as in the maker's fields; the ranges are checked on Save.
    for (QLineEdit* e : {m_tcpPort, m_address, m_timeout, m_retries}) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), e));
    }

    m_topMost = new QCheckBox(lang.text(tt::kTopMost));
    place(m_topMost, kTopMostCheck);
    m_autoConnect = new QCheckBox(lang.text(tt::kAutoConnect));
    place(m_autoConnect, kAutoConnectCheck);
    QStringList rates;
    // Five consecutive text ids starting at kUpdateVeryFast; the list index is what the entry
    // stores as the update rate.
    for (unsigned id = tt::kUpdateVeryFast; id < tt::kUpdateVeryFast + 5; ++id)
        rates << lang.text(id);
    m_update = combo(kUpdateCombo, kUpdateLabel, tt::kUpdateLabel, rates);
    m_languageList = combo(kLanguageCombo, kLanguageLabel, tt::kLanguageLabel,
                           {lang.text(tt::kRussian), lang.text(tt::kEnglish)});

    m_styleDefault = new QRadioButton(lang.text(tt::kStyleDefault));
    place(m_styleDefault, kStyleDefaultRadio);
    m_styleColours = new QRadioButton(lang.text(tt::kStyleColours));
    place(m_styleColours, kStyleColoursRadio);
    // Button ids 0 and 1 match the entry's style values and the style == 1 test below.
    auto* styles = new QButtonGroup(this);
    styles->addButton(m_styleDefault, 0);
    styles->addButton(m_styleColours, 1);

    label(kBackgroundLabel, tt::kBackgroundLabel);
    m_background = sample(kBackgroundSample, tt::kBackgroundLabel);
    m_changeBackground = button(kBackgroundChange, tt::kChangeBackground);
    label(kTextLabel, tt::kTextLabel);
    m_text = sample(kTextSample, tt::kTextLabel);
    m_changeText = button(kTextChange, tt::kChangeText);
    label(kValueLabel, tt::kValueLabel);
    m_value = sample(kValueSample, tt::kValueLabel);
    m_changeValue = button(kValueChange, tt::kChangeValue);
    // "Change" alone says nothing to a screen reader.
    m_changeBackground->setAccessibleDescription(lang.text(tt::kBackgroundLabel));
    m_changeText->setAccessibleDescription(lang.text(tt::kTextLabel));
    m_changeValue->setAccessibleDescription(lang.text(tt::kValueLabel));

    auto* reset = button(kResetButton, tt::kResetButton);
    auto* save = button(kSaveButton, tt::kSaveButton);
    auto* close = button(kCloseButton, tt::kCloseButton);

    // m_loading blocks these while showEntry clears and refills the list, which fires both
    // signals; showEntry applies the rule once at its end instead.
    connect(m_port, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            applyPortRule();
    });
    connect(m_port, &QComboBox::editTextChanged, this, [this] {
        if (!m_loading)
            applyPortRule();
    });
    // activated fires only on a user's choice, so a protocol set by code (loading, or a rule
    // forcing it) does not overwrite the data bits.
    connect(m_protocol, &QComboBox::activated, this, [this](int protocol) {
        m_dataBits->setCurrentIndex(settings_rules::dataBitsForProtocol(protocol));
    });
    connect(m_languageList, &QComboBox::activated, this,
            [this] { notice(tt::kRestartNotice, tt::kDeviceName, PromptIcon::Information); });
    // A style the user clicks repaints the window and announces that a restart is needed.
    connect(styles, &QButtonGroup::idClicked, this, [this](int style) { showStyle(style == 1); });
    connect(m_changeBackground, &QPushButton::clicked, this, [this] { pickColour(m_background); });
    connect(m_changeText, &QPushButton::clicked, this, [this] { pickColour(m_text); });
    connect(m_changeValue, &QPushButton::clicked, this, [this] { pickColour(m_value); });
    connect(m_autoFind, &QPushButton::clicked, this, &CSettingsDlg::OnAutoFind);
    connect(reset, &QPushButton::clicked, this, &CSettingsDlg::OnReset);
    connect(save, &QPushButton::clicked, this, &CSettingsDlg::OnSave);
    // The window closes only when OnClose allows it.
    connect(close, &QPushButton::clicked, this, [this] {
        if (OnClose())
            done(Rejected);
    });
}

void CSettingsDlg::showEntry(const SettingsEntry& e)
{
    // While m_loading is set, the port list's change signals do not apply the port rule.
    m_loading = true;
    const QStringList items = settings_rules::portItems(m_services.ports.ports(), e.port);
    m_port->clear();
    m_port->addItems(items);
    m_port->setCurrentIndex(settings_rules::portSelection(items, e.port));
    // A long by-id name is told apart by its beginning.
    m_port->lineEdit()->setCursorPosition(0);
    setIndex(m_speed, e.speed);
    setIndex(m_dataBits, e.dataBits);
    setIndex(m_parity, e.parity);
    setIndex(m_stopBits, e.stopBits);
    setIndex(m_protocol, e.protocol);
    setIndex(m_update, e.updateRate);
    setIndex(m_languageList, e.language);
    m_ip->setText(e.ipAddress);
    m_tcpPort->setText(e.tcpPort);
    m_address->setText(e.deviceAddress);
    m_timeout->setText(e.timeout);
    m_retries->setText(e.retries);
    m_topMost->setChecked(e.topMost);
    m_autoConnect->setChecked(e.autoConnect);
    (e.style == 0 ? m_styleDefault : m_styleColours)->setChecked(true);
    m_background->SetColor(e.background);
    m_text->SetColor(e.text);
    m_value->SetColor(e.value);
    m_loading = false;
    // Paints without announcing, then applies the port rule once now that loading is over.
    showStyle(false);
    applyPortRule();
}

SettingsEntry CSettingsDlg::entry() const
{
    SettingsEntry e;
    // currentText is the edit text, so a typed path is stored as well as a listed one.
    e.port = m_port->currentText();
    e.speed = m_speed->currentIndex();
    e.dataBits = m_dataBits->currentIndex();
    e.parity = m_parity->currentIndex();
    e.stopBits = m_stopBits->currentIndex();
    e.protocol = m_protocol->currentIndex();
    e.ipAddress = m_ip->text();
    e.tcpPort = m_tcpPort->text();
    e.deviceAddress = m_address->text();
    e.timeout = m_timeout->text();
    e.retries = m_retries->text();
    e.topMost = m_topMost->isChecked();
    e.autoConnect = m_autoConnect->isChecked();
    e.updateRate = m_update->currentIndex();
    e.language = m_languageList->currentIndex();
    e.style = m_styleColours->isChecked() ? 1 : 0;
    e.background = m_background->color();
    e.text = m_text->color();
    e.value = m_value->color();
    return e;
}

void CSettingsDlg::applyPortRule()
{
    // The rule depends only on the port text: TCP enables the address fields, serial enables
    // auto-find and the line settings, and a forced protocol overrides the list.
    const settings_rules::PortRule rule = settings_rules::portRule(m_port->currentText());
    m_ip->setEnabled(rule.tcp);
    m_tcpPort->setEnabled(rule.tcp);
    for (QWidget* w : std::initializer_list<QWidget*>{m_autoFind, m_speed, m_dataBits, m_parity,
                                                      m_stopBits, m_protocol})
        w->setEnabled(rule.serial);
    if (rule.forcedProtocol)
        m_protocol->setCurrentIndex(*rule.forcedProtocol);
}

// With the default style, the system text colour also stands in for the value colour. Each sample
// is described by its colour as uppercase #RRGGBB so screen readers can announce it.
void CSettingsDlg::showStyle(bool announce)
{
    const bool colours = m_styleColours->isChecked();
    for (QPushButton* b : {m_changeBackground, m_changeText, m_changeValue})
        b->setEnabled(colours);
    if (colours)
        window_colours::paint(this, m_background->color(), m_text->color(), m_value->color());
    else
        window_colours::paint(this, m_systemBackground, m_systemText, m_systemText);
    for (CColorRect* s : {m_background, m_text, m_value}) {
        s->setAccessibleDescription(
            window_colours::fromColorRef(s->color()).name(QColor::HexRgb).toUpper());
    }
    if (announce)
        notice(tt::kRestartNotice, tt::kDeviceName, PromptIcon::Information);
}

void CSettingsDlg::pickColour(CColorRect* sample)
{
    // Repaints only when a colour was actually picked.
    if (sample->PickColor(m_services.colours))
        showStyle(false);
}

void CSettingsDlg::notice(unsigned textId, unsigned captionId, PromptIcon icon)
{
    notice(m_services.language.text(textId), captionId, icon);
}

void CSettingsDlg::notice(const QString& text, unsigned captionId, PromptIcon icon)
{
    m_prompter.ask(messageBox(m_services.language.text(captionId), text, icon));
}

// Returns true when the form is refused; it shows the message and focuses the offending field,
// falling back to the port list for any field without a case.
bool CSettingsDlg::refuseIfInvalid()
{
    const std::optional<SettingsRefusal> refusal = m_form.check(entry());
    if (!refusal)
        return false;
    notice(refusal->message, tt::kErrorCaption, PromptIcon::Error);
    QWidget* field = m_port;
    switch (refusal->field) {
    case SettingsField::Port:
        field = m_port;
        break;
    case SettingsField::IpAddress:
        field = m_ip;
        break;
    case SettingsField::TcpPort:
        field = m_tcpPort;
        break;
    case SettingsField::DeviceAddress:
        field = m_address;
        break;
    case SettingsField::Timeout:
        field = m_timeout;
        break;
    case SettingsField::Retries:
        field = m_retries;
        break;
    }
    field->setFocus();
    return true;
}

bool CSettingsDlg::refuseIfMqttInvalid()
{
    if (!m_mqttPage)
        return false;
    // Only the first error is shown, and its tab is brought forward before its control is focused,
    // so the focus lands on something visible.
    const QList<mqtt_settings::Error> errors = mqtt_settings::validate(m_mqttPage->settings());
    if (errors.isEmpty())
        return false;
    PromptRequest r;
    r.caption = m_services.language.text(tt::kErrorCaption);
    r.text = mqtt_settings::errorText(errors.first(), m_services.language);
    r.icon = PromptIcon::Error;
    m_prompter.ask(r);
    m_pages->setCurrentWidget(m_mqttPage);
    m_mqttPage->fieldOf(errors.first().problem)->setFocus();
    return true;
}

void CSettingsDlg::OnSave()
{
    // The device form is checked before MQTT, so at most one refusal is shown per Save.
    if (refuseIfInvalid() || refuseIfMqttInvalid())
        return;
    // The record is stored into the settings structure before writing, so the structure already
    // holds the edits even if the write fails.
    SettingsForm::store(entry(), m_services.settings);
    const bool written = SettingsForm::write(m_services.settings, m_services.profile);
    // The [mqtt] section is the Windows program's unknown: it goes beside
    // the record, which stays as that program reads it.
    if (!written || (m_mqttPage && !m_services.mqtt->save(m_mqttPage->settings()))) {
        // written is true here only when the MQTT save failed, so the error code comes from
        // whichever store failed; MQTT is not attempted after a failed profile write.
        const int error =
            written ? m_services.mqtt->lastWriteError() : m_services.profile.lastWriteError();
        // The profile is named: a reason such as "a folder stands in the
        // place of the file" needs the place to be acted on.
        QString text = m_services.language.text(tt::kSaveFailed);
        // The profile's location goes on a new line with native separators, and only when it is
        // known.
        if (const QString where = m_services.profile.location(); !where.isEmpty())
            text += QStringLiteral("\r\n") + QDir::toNativeSeparators(where);
        notice(file_error::withReason(text, error, m_services.language), tt::kSettingsTitle,
               PromptIcon::Error);
        return;
    }
    // The snapshots are updated so the saved state counts as unchanged.
    m_inUse = m_services.settings;
    m_inUseShown = entry();
    if (m_mqttPage)
        m_mqttInUse = m_mqttPage->settings();
    notice(tt::kSaveDone, tt::kSettingsTitle, PromptIcon::Information);
    done(Accepted);
}

// Reset changes the settings structure and the MQTT page but writes nothing; hasUnsavedChanges
// then reports the difference until Save or Discard.
void CSettingsDlg::OnReset()
{
    PromptRequest q = yesNoQuestion(m_services.language.text(tt::kSettingsTitle),
                                    m_services.language.text(tt::kResetQuestion),
                                    PromptIcon::Warning);
    q.defaultButton = 1; // No: an Enter must not throw the entered settings away
    if (m_prompter.ask(q) != PromptAnswer::Yes)
        return;
    LoadDefaultSettings(m_services.settings);
    showEntry(SettingsForm::load(m_services.settings));
    if (m_mqttPage)
        m_mqttPage->showSettings(MqttSettings());
}

// The settings structure is compared by serialized record because Reset and store change it in
// place, the controls against their snapshot, and the MQTT page against its own.
bool CSettingsDlg::hasUnsavedChanges() const
{
    return settings_record::serialize(m_services.settings) != settings_record::serialize(m_inUse) ||
           entry() != m_inUseShown || (m_mqttPage && m_mqttPage->settings() != m_mqttInUse);
}

// Returns true when the window may close. With nothing changed, closing is still refused while the
// form fails its checks.
bool CSettingsDlg::OnClose()
{
    if (!hasUnsavedChanges())
        return !refuseIfInvalid();
    PromptRequest q;
    q.caption = m_services.language.text(tt::kSettingsTitle);
    q.text = m_services.language.text(tt::kUnsavedQuestion);
    q.icon = PromptIcon::Warning;
    q.buttons = PromptButtons::SaveDiscardCancel;
    q.buttonTexts = {m_services.language.text(tt::kSaveButton),
                     m_services.language.text(tt::kDiscardButton)};
    // Cancel: an Enter neither overwrites the profile nor loses the edits.
    q.defaultButton = 2;
    switch (m_prompter.ask(q)) {
    case PromptAnswer::Save:
        // Save closes the window itself once the profile holds the record.
        OnSave();
        return false;
    case PromptAnswer::Discard:
        // Discard puts the structure back to the copy in use, undoing any Reset or store.
        m_services.settings = m_inUse;
        return true;
    // Cancel, or any other answer, keeps the window open.
    default:
        return false;
    }
}

void CSettingsDlg::OnAutoFind()
{
    // Only serial items are searched; TCP entries are skipped.
    QStringList ports;
    for (int i = 0; i < m_port->count(); ++i)
        if (!settings_rules::isTcpItem(m_port->itemText(i)))
            ports << m_port->itemText(i);
    // The port typed in the field is searched too.
    const QString typed = m_port->currentText().trimmed();
    if (!typed.isEmpty() && !settings_rules::isTcpItem(typed) && !ports.contains(typed))
        ports << typed;

    // The find window uses the colours shown now, saved or not, or the system colours under the
    // default style.
    const SettingsEntry e = entry();
    const bool colours = e.style == 1;
    CFindDeviceDlg find(m_services.search, ports, m_services.searchOptions, m_services.settings,
                        {colours ? e.background : m_systemBackground,
                         colours ? e.text : m_systemText, colours ? e.value : m_systemText},
                        m_services.language, m_prompter, this);
    // An injected runner replaces the modal exec when given.
    const int result = m_services.runFindWindow ? m_services.runFindWindow(find) : find.exec();
    if (result == QDialog::Accepted && find.chosen())
        applyFoundDevice(*find.chosen());
}

void CSettingsDlg::applyFoundDevice(const FoundDevice& d)
{
    // The found address and timeout go into the fields as decimal text.
    m_address->setText(QString::number(d.address));
    m_timeout->setText(QString::number(d.timeoutMs));
    // The port by its whole name first: /dev/ttyUSB1 must not pick ttyUSB10.
    int port = m_port->findText(d.port);
    if (port < 0)
        port = itemBeginningWith(m_port, d.port);
    if (port >= 0)
        m_port->setCurrentIndex(port);
    else
        m_port->setEditText(d.port);
    // Called directly because setCurrentIndex fires no signal when the index is unchanged, and
    // setEditText may leave the rule stale.
    applyPortRule();
    const search_text::SettingTexts t =
        search_text::settingTexts(kSearchLineSettings[size_t(d.setting)], m_services.language);
    selectBeginningWith(m_speed, t.speed);
    selectBeginningWith(m_dataBits, t.dataBits);
    selectBeginningWith(m_parity, t.parity);
    selectBeginningWith(m_stopBits, t.stopBits);
    selectBeginningWith(m_protocol, t.protocol);
}

void CSettingsDlg::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar asks about unsaved changes too, and an ignored event keeps the
    // window open.
    if (!OnClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CSettingsDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter presses nothing (no button is the default); Escape closes the
    // window through its shortcut, asking about unsaved changes.
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}

CSettingsDlg* OpenSettingsWindow(QWidget* owner, _tagSTRUCT_SETTINGS& settings,
                                 const CLanguage& language, ProfileStore& profile,
                                 Prompter& prompter, DeviceLink& link, Clock& clock,
                                 MqttSettingsStore* mqtt)
{
    // One settings window at a time: an open one is brought forward.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // An open, visible window is restored if minimised, raised, activated and returned; no
        // second window is made.
        if (auto* open = qobject_cast<CSettingsDlg*>(w); open && w->isVisible()) {
            w->showNormal();
            w->raise();
            w->activateWindow();
            return open;
        }
    }
    // What the window works with lives until the window has gone, and any
    // search it ran with it.
    struct Parts
    {
        // The services hold references into these parts, so they must outlive the window.
        Parts(DeviceLink& link, Clock& clock, const CLanguage& language)
            : ports(port_list::makeProgramLister()), search(link, clock, language)
        {
        }
        std::unique_ptr<PortLister> ports;
        DeviceSearch search;
        // The colour chooser is made without a parent and is given the window as parent once the
        // window exists.
        DialogColorChooser colours{nullptr};
    };
    auto parts = std::make_shared<Parts>(link, clock, language);
    SettingsWindowServices services{settings,       language,      profile,      prompter,
                                    parts->colours, *parts->ports, parts->search};
    services.mqtt = mqtt;
    auto* window = new CSettingsDlg(services, owner);
    parts->colours.setParent(window);
    // Deleting on close fires destroyed, which releases the parts.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The empty lambda holds a copy of the shared pointer until the connection is dropped when the
    // window is destroyed, which keeps the parts alive exactly that long.
    QObject::connect(window, &QObject::destroyed, [parts] {});
    window->show();
    return window;
}
