/*
 * Builds the MQTT page's controls in the constructor and moves values between them and an
 * MqttSettings: showSettings fills the controls, and settings reads them back with the text
 * trimmed. Two handlers keep the page consistent while the user edits. applySwitches greys out the
 * fields while the enabled box is clear, and greys out the CA file row unless TLS is also on.
 * showTopics rewrites the topic line from the current prefix and station. The constructor ends by
 * showing a default MqttSettings, so the controls and switch states are already consistent before
 * a caller's showSettings.
 */
#include "tools/gui/mqtt_settings_page.h"

#include "foundation/language.h"
#include "foundation/station_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

namespace st = station_text;

// Trims the text and drops one trailing colon, so a label such as "Host:" can serve as an
// accessible name or a dialog title.
QString withoutColon(QString s)
{
    s = s.trimmed();
    if (s.endsWith(u':'))
        s.chop(1);
    return s;
}

} // namespace

MqttSettingsPage::MqttSettingsPage(const CLanguage& language, OpenFileChooser chooseFile,
                                   QWidget* parent)
    : QWidget(parent), m_language(language), m_chooseFile(std::move(chooseFile))
{
    setObjectName(QStringLiteral("mqttPage"));
    const CLanguage& lang = m_language;
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    m_enabled = new QCheckBox(lang.text(st::kMqttEnabled));
    m_enabled->setObjectName(QStringLiteral("mqttEnabled"));
    page->addWidget(m_enabled);

    // A field with its label; the label's words name it for screen readers.
    auto field = [&](const char* name, unsigned labelId, QWidget* w, QWidget* row = nullptr) {
        // Each control gets an object name and an accessible name taken from its label text
        // without the colon.
        w->setObjectName(QLatin1String(name));
        w->setAccessibleName(withoutColon(lang.text(labelId)));
        auto* label = new QLabel(lang.text(labelId));
        label->setBuddy(w);
        // When a row is given (an edit with its Browse button), the label sits beside that row but
        // its buddy stays the edit itself, so the label's shortcut focuses the edit.
        form->addRow(label, row ? row : w);
    };
    // The same text serves as placeholder, tooltip and accessible description, so it is seen in an
    // empty field, on hover and by screen readers.
    auto hint = [&](QLineEdit* e, const QString& text) {
        e->setPlaceholderText(text);
        e->setToolTip(text);
        e->setAccessibleDescription(text);
    };
    // The edit stretches and the button keeps its size; the new button is written through the
    // reference, so the caller's member is set before the constructor connects it.
    auto withBrowse = [&](QLineEdit* e, QPushButton*& button, const char* name, unsigned labelId) {
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e, 1);
        button = new QPushButton(lang.text(st::kBrowse));
        button->setObjectName(QLatin1String(name));
        // A button that is not auto-default does not become the dialog's default when focused, so
        // Enter does not open a file dialog.
        button->setAutoDefault(false);
        // "Browse" alone says nothing to a screen reader.
        button->setAccessibleDescription(withoutColon(lang.text(labelId)));
        h->addWidget(button);
        return row;
    };

    m_host = new QLineEdit;
    // 253 characters is the longest DNS host name.
    m_host->setMaxLength(253);
    field("mqttHost", st::kMqttHost, m_host);
    m_port = new QLineEdit;
    // Digits only, at most five, with empty allowed so the field can be cleared; 70000 still
    // passes here.
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_port));
    hint(m_port, lang.text(st::kMqttPortHint));
    field("mqttPort", st::kMqttPort, m_port);
    m_tls = new QCheckBox(lang.text(st::kMqttTls));
    m_tls->setObjectName(QStringLiteral("mqttTls"));
    form->addRow(QString(), m_tls);
    m_caFile = new QLineEdit;
    hint(m_caFile, lang.text(st::kMqttCaHint));
    field("mqttCaFile", st::kMqttCaFile, m_caFile,
          withBrowse(m_caFile, m_caBrowse, "mqttCaBrowse", st::kMqttCaFile));
    m_user = new QLineEdit;
    field("mqttUser", st::kMqttUser, m_user);
    m_passwordFile = new QLineEdit;
    hint(m_passwordFile, lang.text(st::kMqttPasswordHint));
    field(
        "mqttPasswordFile", st::kMqttPasswordFile, m_passwordFile,
        withBrowse(m_passwordFile, m_passwordBrowse, "mqttPasswordBrowse", st::kMqttPasswordFile));
    m_prefix = new QLineEdit;
    field("mqttTopicPrefix", st::kMqttTopicPrefix, m_prefix);
    m_station = new QLineEdit;
    hint(m_station, lang.text(st::kMqttStationHint).arg(mqtt_settings::defaultStationName()));
    field("mqttStation", st::kMqttStation, m_station);
    m_protocol = new QComboBox;
    // The order of these items matters: showSettings and settings map index 0 to 3.1.1 and index 1
    // to version 5.
    m_protocol->addItems({QStringLiteral("3.1.1"), QStringLiteral("5")});
    field("mqttProtocol", st::kMqttProtocol, m_protocol);
    page->addLayout(form);

    m_topics = new QLabel;
    m_topics->setObjectName(QStringLiteral("mqttTopics"));
    m_topics->setTextFormat(Qt::PlainText);
    m_topics->setWordWrap(true);
    page->addWidget(m_topics);
    auto* passwordNote = new QLabel(lang.text(st::kMqttPasswordHint));
    passwordNote->setWordWrap(true);
    page->addWidget(passwordNote);
    auto* only = new QLabel(lang.text(st::kMqttTelemetryOnly));
    only->setObjectName(QStringLiteral("mqttTelemetryOnly"));
    only->setWordWrap(true);
    page->addWidget(only);
    page->addStretch(1);

    // Switch toggles update which fields are enabled, and prefix or station edits refresh the
    // topic line.
    connect(m_enabled, &QCheckBox::toggled, this, &MqttSettingsPage::applySwitches);
    connect(m_tls, &QCheckBox::toggled, this, &MqttSettingsPage::applySwitches);
    connect(m_prefix, &QLineEdit::textChanged, this, &MqttSettingsPage::showTopics);
    connect(m_station, &QLineEdit::textChanged, this, &MqttSettingsPage::showTopics);
    connect(m_caBrowse, &QPushButton::clicked, this, [this] { browse(m_caFile, st::kMqttCaFile); });
    connect(m_passwordBrowse, &QPushButton::clicked, this,
            [this] { browse(m_passwordFile, st::kMqttPasswordFile); });
    // Defaults are shown at once, so the switches and the topic line are set up even if no
    // settings are ever loaded.
    showSettings(MqttSettings());
}

void MqttSettingsPage::showSettings(const MqttSettings& s)
{
    m_enabled->setChecked(s.enabled);
    m_host->setText(s.host);
    // A port of 0 or below shows as an empty field, and settings turns an empty field back into 0,
    // so the value round-trips (0 to "" to 0).
    m_port->setText(s.port > 0 ? QString::number(s.port) : QString());
    m_tls->setChecked(s.tls);
    m_caFile->setText(s.caFile);
    m_user->setText(s.user);
    m_passwordFile->setText(s.passwordFile);
    m_prefix->setText(s.topicPrefix);
    m_station->setText(s.station);
    // Any protocol other than V5 shows as 3.1.1.
    m_protocol->setCurrentIndex(s.protocol == MqttSettings::Protocol::V5 ? 1 : 0);
    // Both handlers are called directly because toggled fires only when the checked state changes,
    // so a loaded value equal to the old one would otherwise leave them stale.
    applySwitches();
    showTopics();
}

MqttSettings MqttSettingsPage::settings() const
{
    MqttSettings s;
    s.enabled = m_enabled->isChecked();
    s.host = m_host->text().trimmed();
    // Up to five digits: what does not fit a port is refused by the check.
    s.port = m_port->text().isEmpty() ? 0 : m_port->text().toInt();
    s.tls = m_tls->isChecked();
    s.caFile = m_caFile->text().trimmed();
    s.user = m_user->text().trimmed();
    s.passwordFile = m_passwordFile->text().trimmed();
    s.topicPrefix = m_prefix->text().trimmed();
    s.station = m_station->text().trimmed();
    s.protocol =
        m_protocol->currentIndex() == 1 ? MqttSettings::Protocol::V5 : MqttSettings::Protocol::V311;
    return s;
}

// Host and BrokerUrl both point at the host field. None, Enabled and any problem without a case of
// its own fall through to the enabled box, so the caller always gets a control to focus.
QWidget* MqttSettingsPage::fieldOf(mqtt_settings::Problem problem) const
{
    switch (problem) {
    case mqtt_settings::Problem::Host:
    case mqtt_settings::Problem::BrokerUrl:
        return m_host;
    case mqtt_settings::Problem::Port:
        return m_port;
    case mqtt_settings::Problem::TopicPrefix:
        return m_prefix;
    case mqtt_settings::Problem::Station:
        return m_station;
    case mqtt_settings::Problem::Protocol:
        return m_protocol;
    case mqtt_settings::Problem::Tls:
        return m_tls;
    case mqtt_settings::Problem::None:
    case mqtt_settings::Problem::Enabled:
        break;
    }
    return m_enabled;
}

void MqttSettingsPage::applySwitches()
{
    // The enabled box itself stays usable. The CA file and its button are left out of the list
    // because they also depend on TLS.
    const bool on = m_enabled->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_host, m_port, m_tls, m_user, m_passwordFile,
                                         m_passwordBrowse, m_prefix, m_station, m_protocol})
        w->setEnabled(on);
    m_caFile->setEnabled(on && m_tls->isChecked());
    m_caBrowse->setEnabled(on && m_tls->isChecked());
}

void MqttSettingsPage::showTopics()
{
    // A temporary MqttSettings with only the prefix and the station, trimmed as settings trims
    // them, lets topicBase build the topic line the same way as for saved settings.
    MqttSettings s;
    s.topicPrefix = m_prefix->text().trimmed();
    s.station = m_station->text().trimmed();
    m_topics->setText(m_language.text(station_text::kMqttTopicsHint).arg(s.topicBase()));
}

void MqttSettingsPage::browse(QLineEdit* field, unsigned titleId)
{
    const QString title = withoutColon(m_language.text(titleId));
    // An injected chooser takes priority over the desktop dialog; either one starts from the path
    // already in the field.
    const QString chosen = m_chooseFile ? m_chooseFile(this, title, field->text())
                                        : QFileDialog::getOpenFileName(this, title, field->text());
    // An empty result means no file was chosen, and the field keeps its text.
    if (!chosen.isEmpty())
        field->setText(chosen);
}
