/*
 * Reads, checks and writes the MQTT telemetry section of the profile. load() takes each key as
 * trimmed text, parses switches, port and protocol, then runs validate() and forces the section
 * off when anything is wrong, so a half-valid configuration never publishes. save() writes the
 * keys back in forms load() accepts, and applyBrokerUrl() fills host, port and TLS from one URL.
 * The station name defaults to a cleaned form of the machine's host name, and the password comes
 * from a separate file that must be a small regular file.
 */
#include "foundation/mqtt_settings.h"

#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/station_text.h"

#include <QFile>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kEnabled = QStringLiteral("enabled");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kTls = QStringLiteral("tls");
const QString kCaFile = QStringLiteral("ca_file");
const QString kUser = QStringLiteral("user");
const QString kPasswordFile = QStringLiteral("password_file");
const QString kTopicPrefix = QStringLiteral("topic_prefix");
const QString kStation = QStringLiteral("station");
const QString kProtocol = QStringLiteral("protocol");

constexpr int kMaxStation = 64;
// A topic may be 65535 bytes; a prefix of a few levels is all a utility
// needs, and a short one keeps every message small.
constexpr int kMaxPrefix = 200;
// A DNS name is at most 253 characters.
constexpr int kMaxHost = 253;
// Far above any password, far below what would cost memory.
constexpr qint64 kMaxPasswordFile = 64 * 1024;

// "5" or "3.1.1", the two protocol texts load() accepts.
QString protocolText(MqttSettings::Protocol p)
{
    return p == MqttSettings::Protocol::V5 ? QStringLiteral("5") : QStringLiteral("3.1.1");
}

// A topic level of ours: letters (any script), digits and . _ -. The MQTT
// wildcards and the level separator would change what a subscriber's
// filter matches; blanks and control characters are trouble in every tool
// that shows a topic.
bool topicLevelOk(QStringView level)
{
    // An empty level is refused, so "a//b" or a leading or trailing slash in the prefix fails.
    if (level.isEmpty())
        return false;
    for (const QChar c : level) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')
            continue;
        return false;
    }
    return true;
}

bool hostOk(const QString& host)
{
    if (host.isEmpty() || host.size() > kMaxHost)
        return false;
    unsigned char address[sizeof(struct in6_addr)];
    // Characters outside Latin-1 become '?' here, which neither address form parses.
    const QByteArray latin = host.toLatin1();
    if (::inet_pton(AF_INET, latin.constData(), address) == 1 ||
        ::inet_pton(AF_INET6, latin.constData(), address) == 1)
        return true;
    // A DNS name: labels of letters, digits and '-', separated by dots.
    for (const QString& label : host.split(u'.')) {
        // Each label is 1 to 63 characters and may not begin or end with a hyphen: "-broker.lan"
        // fails.
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        // ASCII only; isLetterOrNumber alone would let other scripts through.
        for (const QChar c : label)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-')
                return false;
    }
    return true;
}

bool switchValue(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    // "" and "0" give false, "1" gives true; "yes" is refused and leaves `out` unchanged.
    if (t == u'0' || t.isEmpty()) {
        out = false;
        return true;
    }
    if (t == u'1') {
        out = true;
        return true;
    }
    return false;
}

} // namespace

QString MqttSettings::effectiveStation() const
{
    return station.isEmpty() ? mqtt_settings::defaultStationName() : station;
}

QString MqttSettings::topicBase() const
{
    // Prefix "plant/pumps" and station "north-1" give "plant/pumps/north-1".
    return topicPrefix + u'/' + effectiveStation();
}

QString MqttSettings::brokerText() const
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return (tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://")) + shownHost + u':' +
           QString::number(effectivePort());
}

namespace mqtt_settings {

MqttSettings load(const ProfileFile& profile, QList<Error>* errors)
{
    MqttSettings s;
    QList<Error> found;
    const auto text = profile.load();
    // A missing or unreadable profile gives the defaults and leaves *errors untouched.
    if (!text)
        return s;
    const QString section = QString::fromUtf16(kSection);
    // A missing key reads as empty text.
    const auto value = [&](const QString& key) {
        return text->value(section, key).value_or(QString()).trimmed();
    };

    if (!switchValue(value(kEnabled), s.enabled))
        found.append({Problem::Enabled, value(kEnabled)});
    s.host = value(kHost);
    const QString port = value(kPort);
    // Empty keeps the default port; "0" or "70000" is recorded as an error and the default kept.
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        if (ok && n >= 1 && n <= 65535)
            s.port = n;
        else
            found.append({Problem::Port, port});
    }
    if (!switchValue(value(kTls), s.tls))
        found.append({Problem::Tls, value(kTls)});
    s.caFile = value(kCaFile);
    s.user = value(kUser);
    s.passwordFile = value(kPasswordFile);
    // An empty prefix keeps the default one.
    if (const QString prefix = value(kTopicPrefix); !prefix.isEmpty())
        s.topicPrefix = prefix;
    s.station = value(kStation);
    const QString protocol = value(kProtocol);
    if (protocol == u'5')
        s.protocol = MqttSettings::Protocol::V5;
    else if (!protocol.isEmpty() && protocol != QLatin1String("3.1.1"))
        found.append({Problem::Protocol, protocol});

    // A section switched off is not used, so nothing in it is wrong.
    const bool switchBroken = !found.isEmpty() && found.first().problem == Problem::Enabled;
    // Enabled is checked first, so a broken switch is always the first entry; with a valid off
    // switch the other errors are dropped.
    if (!s.enabled && !switchBroken)
        found.clear();
    // validate() adds nothing for a disabled section.
    found.append(validate(s));
    // Half a configuration publishes somewhere unintended, or nowhere with
    // a reason nobody sees: a section with a wrong value stays off.
    if (!found.isEmpty())
        s.enabled = false;
    if (errors)
        *errors = found;
    return s;
}

bool save(ProfileFile& profile, const MqttSettings& s)
{
    // Switches are written as "1"/"0" and a port of 0 as empty text, forms load() reads back to
    // the same values.
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    return profile.writeStrings(QString::fromUtf16(kSection),
                                {{kEnabled, flag(s.enabled)},
                                 {kHost, s.host},
                                 {kPort, s.port > 0 ? QString::number(s.port) : QString()},
                                 {kTls, flag(s.tls)},
                                 {kCaFile, s.caFile},
                                 {kUser, s.user},
                                 {kPasswordFile, s.passwordFile},
                                 {kTopicPrefix, s.topicPrefix},
                                 {kStation, s.station},
                                 {kProtocol, protocolText(s.protocol)}});
}

QList<Error> validate(const MqttSettings& s)
{
    QList<Error> errors;
    if (!s.enabled)
        return errors;
    if (!hostOk(s.host))
        errors.append({Problem::Host, s.host});
    // Port 0 passes here; load() never sets it, but applyBrokerUrl() does for a URL without a
    // port.
    if (s.port < 0 || s.port > 65535)
        errors.append({Problem::Port, QString::number(s.port)});
    const QStringList levels = s.topicPrefix.split(u'/');
    if (s.topicPrefix.size() > kMaxPrefix ||
        !std::all_of(levels.begin(), levels.end(),
                     [](const QString& l) { return topicLevelOk(l); }))
        errors.append({Problem::TopicPrefix, s.topicPrefix});
    // An empty station is valid, since the host-derived name is used instead.
    if (!s.station.isEmpty() && (s.station.size() > kMaxStation || !topicLevelOk(s.station)))
        errors.append({Problem::Station, s.station});
    return errors;
}

QString errorText(const Error& e, const CLanguage& language)
{
    switch (e.problem) {
    case Problem::None:
        return {};
    case Problem::Host:
        return language.text(station_text::kBadHost).arg(e.value);
    case Problem::Port:
        return language.text(station_text::kBadPort).arg(e.value);
    case Problem::TopicPrefix:
        return language.text(station_text::kBadTopicPrefix).arg(e.value);
    case Problem::Station:
        return language.text(station_text::kBadStation).arg(e.value);
    case Problem::Protocol:
        return language.text(station_text::kBadProtocol).arg(e.value);
    case Problem::Enabled:
        // The switch text also takes the key name, so one message serves both enabled and tls.
        return language.text(station_text::kBadSwitch).arg(kEnabled, e.value);
    case Problem::Tls:
        return language.text(station_text::kBadSwitch).arg(kTls, e.value);
    case Problem::BrokerUrl:
        return language.text(station_text::kBadBrokerUrl).arg(e.value);
    }
    return {};
}

bool applyBrokerUrl(const QString& text, MqttSettings& s)
{
    // A path (even a trailing "/"), query, fragment or user:password makes the URL refused.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))
        return false;
    const QString host = url.host();
    if (!hostOk(host))
        return false;
    const int port = url.port(0);
    if (port < 0 || port > 65535)
        return false;
    s.host = host;
    s.port = port;
    s.tls = scheme == QLatin1String("mqtts");
    return true;
}

QString stationNameFrom(const QString& hostName)
{
    QString name;
    // Scans at most 255 characters, keeps at most kMaxStation and drops the rest: "my host!.lan"
    // becomes "myhost.lan", and a name left empty becomes "station".
    for (const QChar c : hostName.left(255)) {
        if (name.size() == kMaxStation)
            break;
        if (c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')
            name += c;
    }
    return name.isEmpty() ? QStringLiteral("station") : name;
}

QString defaultStationName()
{
    return stationNameFrom(QSysInfo::machineHostName());
}

std::optional<QByteArray> readPasswordFile(const QString& path, int* error)
{
    const auto fail = [error](int e) -> std::optional<QByteArray> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    // Not waiting on a pipe, not following into a device: a regular file
    // of a sane size, or nothing.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(errno);
    struct stat st;
    // Checks the opened descriptor, so the file checked is the one read: not a regular file gives
    // EINVAL, over 64 KiB gives EFBIG.
    const int refused = ::fstat(fd, &st) != 0           ? errno
                        : !S_ISREG(st.st_mode)          ? EINVAL
                        : st.st_size > kMaxPasswordFile ? EFBIG
                                                        : 0;
    if (refused != 0) {
        ::close(fd);
        return fail(refused);
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    // Retries on EINTR; an early end of file stops the loop, and the truncate keeps only the bytes
    // read.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return fail(e);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    // Only the first line is the password, with a CR ending stripped: "secret\r\nx" gives
    // "secret".
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

bool readableByOthers(const QString& path)
{
    struct stat st;
    // stat follows symbolic links; false also when the path cannot be examined.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IROTH);
}

} // namespace mqtt_settings

MqttSettings ProfileMqttSettings::load(QList<mqtt_settings::Error>* errors)
{
    return mqtt_settings::load(m_profile, errors);
}

bool ProfileMqttSettings::save(const MqttSettings& settings)
{
    return mqtt_settings::save(m_profile, settings);
}

int ProfileMqttSettings::lastWriteError() const
{
    return m_profile.lastWriteError();
}
