#pragma once
// Where a station publishes its telemetry: the [mqtt] section of the
// profile. It sits beside the 592-byte settings record, which stays as the
// Windows program knows it; a profile without the section publishes nothing.
//
//   [mqtt]
//   enabled=1
//   host=broker.example.org
//   port=8883              (empty: 1883, or 8883 with TLS)
//   tls=1
//   ca_file=/etc/hlc20/broker-ca.pem   (empty with TLS: the system's CAs)
//   user=station-north
//   password_file=/etc/hlc20/mqtt-password
//   topic_prefix=hlc20
//   station=north-1        (empty: this computer's host name)
//   protocol=3.1.1         (or 5)
//
// The password itself is never in the profile, only the path of a file
// holding it, so the profile can be shown, copied and backed up freely.
// Operators edit the profile by hand: every value is checked, and a wrong
// one is named in the operator's language rather than half-used.

#include <QString>
#include <QStringList>
#include <optional>

class CLanguage;
class ProfileFile;

struct MqttSettings
{
    enum class Protocol { V311, V5 };

    static constexpr int kPlainPort = 1883;
    static constexpr int kTlsPort = 8883;

    bool enabled = false;
    QString host;
    int port = 0; // 0: the default port for `tls`
    bool tls = false;
    QString caFile; // empty with TLS: the system's certificate store
    QString user;
    QString passwordFile;
    QString topicPrefix = QStringLiteral("hlc20");
    QString station; // empty: defaultStationName()
    Protocol protocol = Protocol::V311;

    int effectivePort() const { return port > 0 ? port : (tls ? kTlsPort : kPlainPort); }
    QString effectiveStation() const;
    // "<prefix>/<station>", the root of every topic the station publishes.
    QString topicBase() const;
    // "mqtt://host:port" or "mqtts://host:port", for messages.
    QString brokerText() const;

    bool operator==(const MqttSettings&) const = default;
};

namespace mqtt_settings {

inline constexpr char16_t kSection[] = u"mqtt";

// What is wrong with a value; each has its text in the string table.
enum class Problem {
    None,
    Host,
    Port,
    TopicPrefix,
    Station,
    Protocol,
    Enabled,
    Tls,
    BrokerUrl, // a command-line --mqtt that is not mqtt:// or mqtts://
};

struct Error
{
    Problem problem = Problem::None;
    QString value; // the value as it was written
};

// The settings of `profile`; a profile without the section gives the
// defaults (off). In a section switched on, a value that cannot be taken is
// reported in `errors` and leaves its default, and the section is switched
// off; a section switched off reports nothing.
MqttSettings load(const ProfileFile& profile, QList<Error>* errors = nullptr);
// Writes the whole section in one rewrite of the profile.
bool save(ProfileFile& profile, const MqttSettings& settings);

// The checks load() applies, for settings from the settings window or the
// command line. Nothing is checked while `enabled` is false.
QList<Error> validate(const MqttSettings& settings);
// The text of one problem in the operator's language.
QString errorText(const Error& error, const CLanguage& language);

// Parses "mqtt://HOST[:PORT]" or "mqtts://HOST[:PORT]" (an IPv6 address in
// brackets) into host, port and TLS. False, and `s` untouched, otherwise.
bool applyBrokerUrl(const QString& url, MqttSettings& s);

// A station name from this computer's host name: the characters a topic
// level may hold, at most 64 of them; "station" when nothing is left.
QString defaultStationName();
QString stationNameFrom(const QString& hostName);

// The first line of the password file, without its line end. Nothing, and
// `error` set to the errno, when it cannot be read (not a regular file, over
// 64 KiB, missing). The text is the secret: callers never log or show it.
std::optional<QByteArray> readPasswordFile(const QString& path, int* error);
// True when every user of this computer may read `path`: the password is
// then no secret, and the station says so once.
bool readableByOthers(const QString& path);

} // namespace mqtt_settings

// Where the settings window reads and writes the section.
class MqttSettingsStore
{
public:
    virtual ~MqttSettingsStore() = default;
    virtual MqttSettings load(QList<mqtt_settings::Error>* errors) = 0;
    // False when it could not be written; lastWriteError() says why.
    virtual bool save(const MqttSettings& settings) = 0;
    virtual int lastWriteError() const = 0;
};

// The section of a profile file.
class ProfileMqttSettings final : public MqttSettingsStore
{
public:
    explicit ProfileMqttSettings(ProfileFile& profile) : m_profile(profile) {}
    MqttSettings load(QList<mqtt_settings::Error>* errors) override;
    bool save(const MqttSettings& settings) override;
    int lastWriteError() const override;

private:
    ProfileFile& m_profile;
};
