// The settings window's MQTT page driven through its controls: what it
// shows from the profile, what Save writes beside the settings record,
// how a wrong value is refused, and what a screen reader hears.
#include "foundation/station_text.h"
#include "tools/gui/mqtt_settings_page.h"
#include "tools/gui/settings_window.h"
#include "tools/tools_text.h"
#include "tools_window_rig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace st = station_text;

namespace {

// Finds a child by object name and ends the run through qFatal when it is missing.
template <typename T> T* field(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("control %s missing", name);
    return c;
}

// Clears the field, then sends key clicks, so the edit gets the same key events as when typed.
void type(QWidget& w, const char* name, const QString& text)
{
    auto* e = field<QLineEdit>(w, name);
    e->clear();
    QTest::keyClicks(e, text);
}

// The Save button is found by its "ctl" id name.
void save(QWidget& w)
{
    w.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(CSettingsDlg::kSaveButton))->click();
}

// A full profile with TLS, a CA file and a password file. Tests change single fields from it and
// compare the rest.
MqttSettings northStation()
{
    MqttSettings s;
    s.enabled = true;
    s.host = QStringLiteral("broker.example.org");
    s.port = 8883;
    s.tls = true;
    s.caFile = QStringLiteral("/etc/hlc20/ca.pem");
    s.user = QStringLiteral("north");
    s.passwordFile = QStringLiteral("/etc/hlc20/mqtt-password");
    s.station = QStringLiteral("north-1");
    return s;
}

} // namespace

class MqttSettingsPageTest : public QObject
{
    Q_OBJECT
private slots:
    void showsTheProfileAndSavesBesideTheRecord();
    void aWrongValueIsNamedAndItsFieldTakesTheFocus_data();
    void aWrongValueIsNamedAndItsFieldTakesTheFocus();
    void switchesEnableTheirFieldsAndTheTopicsFollow();
    void browseTakesTheChosenFile();
    void resetSwitchesTelemetryOff();
    void everyFieldIsNamedInTheOperatorsLanguage();
};

void MqttSettingsPageTest::showsTheProfileAndSavesBesideTheRecord()
{
    ToolsWindowRig rig;
    // The window reads this saved profile through servicesWithMqtt.
    QVERIFY(rig.mqtt.save(northStation()));
    CSettingsDlg w(rig.servicesWithMqtt());
    QCOMPARE(field<QLineEdit>(w, "mqttHost")->text(), QStringLiteral("broker.example.org"));
    QCOMPARE(field<QLineEdit>(w, "mqttPort")->text(), QStringLiteral("8883"));
    QVERIFY(field<QCheckBox>(w, "mqttTls")->isChecked());
    QCOMPARE(field<QLineEdit>(w, "mqttPasswordFile")->text(),
             QStringLiteral("/etc/hlc20/mqtt-password"));

    type(w, "mqttStation", QStringLiteral("north-2"));
    // Protocol index 1 is saved as Protocol::V5, as the expected value below shows.
    field<QComboBox>(w, "mqttProtocol")->setCurrentIndex(1);
    save(w);
    QCOMPARE(rig.lastMessage(), rig.language.text(tools_text::kSaveDone));
    MqttSettings expected = northStation();
    expected.station = QStringLiteral("north-2");
    expected.protocol = MqttSettings::Protocol::V5;
    QList<mqtt_settings::Error> errors;
    // load fills errors, and equality shows only station and protocol changed.
    QCOMPARE(rig.mqtt.load(&errors), expected);
    QVERIFY(errors.isEmpty());
    // The record stays as the Windows program reads it.
    QVERIFY(rig.storedRecord().has_value());
    // The password is given only as a file path, so the profile must hold no "password=" key.
    QVERIFY(!rig.profileBytes().contains("password="));
}

void MqttSettingsPageTest::aWrongValueIsNamedAndItsFieldTakesTheFocus_data()
{
    // Each row gives a field's object name, the value typed into it and the expected Problem as an
    // int.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("problem");
    using P = mqtt_settings::Problem;
    QTest::addRow("no broker") << QByteArray("mqttHost") << QString() << int(P::Host);
    QTest::addRow("port too high")
        << QByteArray("mqttPort") << QStringLiteral("70000") << int(P::Port);
    QTest::addRow("wildcard in the prefix")
        << QByteArray("mqttTopicPrefix") << QStringLiteral("hlc20/#") << int(P::TopicPrefix);
    QTest::addRow("a level in the station name")
        << QByteArray("mqttStation") << QStringLiteral("north/1") << int(P::Station);
}

void MqttSettingsPageTest::aWrongValueIsNamedAndItsFieldTakesTheFocus()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, value);
    QFETCH(int, problem);
    ToolsWindowRig rig;
    QVERIFY(rig.mqtt.save(northStation()));
    const QByteArray before = rig.profileBytes();
    CSettingsDlg w(rig.servicesWithMqtt());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("settingsPages"));
    // Starting on page 0 lets the test show that a refused Save switches to the MQTT page.
    pages->setCurrentIndex(0);
    type(w, name.constData(), value);
    save(w);

    // The message is the one errorText builds from the problem and the typed value.
    QCOMPARE(rig.lastMessage(),
             mqtt_settings::errorText({mqtt_settings::Problem(problem), value}, rig.language));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("mqttPage"));
    QTRY_COMPARE(QApplication::focusWidget(), field<QWidget>(w, name.constData()));
    // Unchanged profile bytes and a still-open window show that a refused Save writes nothing.
    QCOMPARE(rig.profileBytes(), before);
    QVERIFY(w.isVisible());
}

void MqttSettingsPageTest::switchesEnableTheirFieldsAndTheTopicsFollow()
{
    ToolsWindowRig rig;
    CSettingsDlg w(rig.servicesWithMqtt());
    auto* enabled = field<QCheckBox>(w, "mqttEnabled");
    // With MQTT off its fields are disabled. Turning it on enables the host field, but the CA file
    // stays off until TLS is checked.
    QVERIFY(!enabled->isChecked());
    QVERIFY(!field<QLineEdit>(w, "mqttHost")->isEnabled());
    enabled->click();
    QVERIFY(field<QLineEdit>(w, "mqttHost")->isEnabled());
    QVERIFY2(!field<QLineEdit>(w, "mqttCaFile")->isEnabled(), "no CA without TLS");
    field<QCheckBox>(w, "mqttTls")->click();
    QVERIFY(field<QLineEdit>(w, "mqttCaFile")->isEnabled());
    QVERIFY(field<QPushButton>(w, "mqttCaBrowse")->isEnabled());

    // The topics label follows the typing and joins prefix and station with '/', here
    // "water/south".
    type(w, "mqttTopicPrefix", QStringLiteral("water"));
    type(w, "mqttStation", QStringLiteral("south"));
    QCOMPARE(field<QLabel>(w, "mqttTopics")->text(),
             rig.language.text(st::kMqttTopicsHint).arg(QStringLiteral("water/south")));
}

void MqttSettingsPageTest::browseTakesTheChosenFile()
{
    ToolsWindowRig rig;
    QVERIFY(rig.mqtt.save(northStation()));
    CSettingsDlg w(rig.servicesWithMqtt());
    // chosenFile is what the rig's file chooser returns, and an empty value acts as a cancel.
    rig.chosenFile = QStringLiteral("/srv/pw");
    field<QPushButton>(w, "mqttPasswordBrowse")->click();
    QCOMPARE(field<QLineEdit>(w, "mqttPasswordFile")->text(), QStringLiteral("/srv/pw"));
    rig.chosenFile.clear(); // cancelled: the field keeps its file
    field<QPushButton>(w, "mqttCaBrowse")->click();
    QCOMPARE(field<QLineEdit>(w, "mqttCaFile")->text(), QStringLiteral("/etc/hlc20/ca.pem"));
    // Titles are recorded in click order: password file first, then CA certificate.
    QCOMPARE(rig.fileChooserTitles,
             (QStringList{QStringLiteral("Password file"), QStringLiteral("CA certificate")}));
}

void MqttSettingsPageTest::resetSwitchesTelemetryOff()
{
    ToolsWindowRig rig;
    QVERIFY(rig.mqtt.save(northStation()));
    CSettingsDlg w(rig.servicesWithMqtt());
    // Reset asks first, and the queued Yes lets it clear the MQTT fields.
    rig.prompter.queue(PromptAnswer::Yes);
    w.OnReset();
    QVERIFY(!field<QCheckBox>(w, "mqttEnabled")->isChecked());
    QVERIFY(field<QLineEdit>(w, "mqttHost")->text().isEmpty());
}

void MqttSettingsPageTest::everyFieldIsNamedInTheOperatorsLanguage()
{
    // Both languages 0 and 1 are checked, each with a fresh rig.
    for (int language : {0, 1}) {
        ToolsWindowRig rig;
        rig.language.setLanguage(language);
        CSettingsDlg w(rig.servicesWithMqtt());
        auto* page = w.findChild<MqttSettingsPage*>();
        QVERIFY(page);
        const QList<QLineEdit*> edits = page->findChildren<QLineEdit*>();
        // The page has seven line edits, and each must carry an accessible name.
        QCOMPARE(edits.size(), 7);
        for (QLineEdit* e : edits) {
            QVERIFY2(!e->accessibleName().isEmpty(), qPrintable(e->objectName()));
            // The name is the label's words, in the language of the window.
            const QList<QLabel*> labels = page->findChildren<QLabel*>();
            // A match is a label whose buddy is this edit and whose text begins with the edit's
            // accessible name.
            const bool labelled = std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
                return l->buddy() == e && l->text().startsWith(e->accessibleName());
            });
            QVERIFY2(labelled, qPrintable(e->objectName()));
        }
        // chopped(1) drops the label text's last character, and the browse button uses the rest as
        // its description.
        QCOMPARE(field<QPushButton>(w, "mqttPasswordBrowse")->accessibleDescription(),
                 rig.language.text(st::kMqttPasswordFile).chopped(1));
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("settingsPages"));
        // The MQTT page is tab 1, titled in the window's language.
        QCOMPARE(pages->tabText(1), rig.language.text(st::kPageMqtt));
    }
}

QTEST_MAIN(MqttSettingsPageTest)
#include "mqtt_settings_page_test.moc"
