#pragma once
// The settings window's page for MQTT telemetry: the broker, TLS with its
// CA file, the user name and the *file* that holds the password (the
// password itself is neither typed nor kept here), the topic prefix, the
// station name and the MQTT version. It moves values between its controls
// and an MqttSettings; the checks are mqtt_settings::validate's.

#include "foundation/mqtt_settings.h"

#include <QWidget>
#include <functional>

class CLanguage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MqttSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // Asks for a file to open: window title, current path; empty for none.
    using OpenFileChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& current)>;

    // `chooseFile` empty: the desktop's file dialog.
    MqttSettingsPage(const CLanguage& language, OpenFileChooser chooseFile,
                     QWidget* parent = nullptr);

    void showSettings(const MqttSettings& settings);
    MqttSettings settings() const;
    // The control that holds the value a problem is about.
    QWidget* fieldOf(mqtt_settings::Problem problem) const;

private:
    void applySwitches();
    void showTopics();
    void browse(QLineEdit* field, unsigned titleId);

    const CLanguage& m_language;
    OpenFileChooser m_chooseFile;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_tls = nullptr;
    QLineEdit* m_caFile = nullptr;
    QPushButton* m_caBrowse = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_passwordFile = nullptr;
    QPushButton* m_passwordBrowse = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_station = nullptr;
    QComboBox* m_protocol = nullptr;
    QLabel* m_topics = nullptr;
};
