// The [mqtt] section of the profile, the broker address of the command
// line, the password file and the folder lock.

#include "foundation/folder_lock.h"
#include "foundation/language.h"
#include "foundation/mqtt_settings.h"
#include "foundation/profile_file.h"
#include "foundation/station_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Problem = mqtt_settings::Problem;

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

struct SectionCase
{
    const char* name;
    const char* section; // the lines after "[mqtt]"
    bool enabled;
    std::vector<Problem> problems;
};

class MqttSection : public testing::TestWithParam<SectionCase>
{
};

TEST_P(MqttSection, IsTakenOrRefusedWithItsProblems)
{
    const SectionCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("CPL_HLC20.INI"),
                                   QByteArray("[settings]\r\nsystem=AB\r\n[mqtt]\r\n") + c.section);
    QList<mqtt_settings::Error> errors;
    const MqttSettings s = mqtt_settings::load(ProfileFile(path), &errors);
    EXPECT_EQ(s.enabled, c.enabled);
    std::vector<Problem> problems;
    for (const auto& e : errors)
        problems.push_back(e.problem);
    EXPECT_EQ(problems, c.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Profile, MqttSection,
    testing::Values(
        SectionCase{"Empty", "", false, {}},
        SectionCase{"Complete",
                    "enabled=1\r\nhost=broker.example.org\r\nport=8883\r\ntls=1\r\n"
                    "ca_file=/etc/ca.pem\r\nuser=north\r\npassword_file=/etc/pw\r\n"
                    "topic_prefix=utility/hlc20\r\nstation=north-1\r\nprotocol=5\r\n",
                    true,
                    {}},
        SectionCase{"IpAddressAndBlanks", "enabled = 1\r\nhost = 10.0.0.5 \r\n", true, {}},
        SectionCase{"NoHost", "enabled=1\r\n", false, {Problem::Host}},
        SectionCase{
            "PortOutOfRange", "enabled=1\r\nhost=b\r\nport=70000\r\n", false, {Problem::Port}},
        SectionCase{"PortNotANumber", "enabled=1\r\nhost=b\r\nport=x\r\n", false, {Problem::Port}},
        SectionCase{"WildcardInPrefix",
                    "enabled=1\r\nhost=b\r\ntopic_prefix=a/#\r\n",
                    false,
                    {Problem::TopicPrefix}},
        SectionCase{"EmptyLevelInPrefix",
                    "enabled=1\r\nhost=b\r\ntopic_prefix=a//b\r\n",
                    false,
                    {Problem::TopicPrefix}},
        SectionCase{
            "SlashInStation", "enabled=1\r\nhost=b\r\nstation=a/b\r\n", false, {Problem::Station}},
        SectionCase{
            "UnknownProtocol", "enabled=1\r\nhost=b\r\nprotocol=4\r\n", false, {Problem::Protocol}},
        SectionCase{"SwitchNotZeroOrOne", "enabled=yes\r\nhost=b\r\n", false, {Problem::Enabled}},
        // Switched off, the rest is not looked at.
        SectionCase{"OffWithAWrongHostAndPort", "enabled=0\r\nhost=a b\r\nport=x\r\n", false, {}}),
    [](const testing::TestParamInfo<SectionCase>& i) { return std::string(i.param.name); });

TEST(MqttSettings, SavedSectionReadsBackAndKeepsTheOtherSections)
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("CPL_HLC20.INI"), "[settings]\r\nsystem=ABCD\r\n");
    ProfileFile profile(path);
    MqttSettings s;
    s.enabled = true;
    s.host = QStringLiteral("broker.example.org");
    s.port = 8883;
    s.tls = true;
    s.caFile = QStringLiteral("/etc/hlc20/ca.pem");
    s.user = QStringLiteral("north");
    s.passwordFile = QStringLiteral("/etc/hlc20/pw");
    s.topicPrefix = QStringLiteral("water/hlc20");
    s.station = QStringLiteral("north-1");
    s.protocol = MqttSettings::Protocol::V5;
    ASSERT_TRUE(mqtt_settings::save(profile, s));

    QList<mqtt_settings::Error> errors;
    EXPECT_EQ(mqtt_settings::load(profile, &errors), s);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(profile.readString(QStringLiteral("settings"), QStringLiteral("system")),
              QStringLiteral("ABCD"));
    // The password itself has no place in the profile.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("password="));
}

TEST(MqttSettings, TopicsAndBrokerText)
{
    MqttSettings s;
    s.host = QStringLiteral("::1");
    s.tls = true;
    s.station = QStringLiteral("north-1");
    EXPECT_EQ(s.topicBase(), QStringLiteral("hlc20/north-1"));
    EXPECT_EQ(s.brokerText(), QStringLiteral("mqtts://[::1]:8883"));
    s.tls = false;
    s.port = 1884;
    EXPECT_EQ(s.brokerText(), QStringLiteral("mqtt://[::1]:1884"));
    EXPECT_EQ(mqtt_settings::stationNameFrom(QStringLiteral("pump house #3")),
              QStringLiteral("pumphouse3"));
    EXPECT_EQ(mqtt_settings::stationNameFrom(QStringLiteral("##")), QStringLiteral("station"));
}

TEST(MqttSettings, BrokerUrls)
{
    struct Case
    {
        const char* url;
        bool ok;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://broker.example.org", true, "broker.example.org", 0, false},
        {"mqtts://10.1.2.3:8884", true, "10.1.2.3", 8884, true},
        {"mqtt://[::1]:1883", true, "::1", 1883, false},
        {"http://broker:1883", false, "", 0, false},
        {"mqtt://broker:1883/topic", false, "", 0, false},
        {"mqtt://user:secret@broker", false, "", 0, false},
        {"mqtt://broker:99999", false, "", 0, false},
        {"broker:1883", false, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        MqttSettings s;
        ASSERT_EQ(mqtt_settings::applyBrokerUrl(QString::fromLatin1(c.url), s), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(s.host, QString::fromLatin1(c.host));
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.tls, c.tls);
    }
}

TEST(MqttSettings, ErrorTextsNameTheValueInBothLanguages)
{
    for (int language : {0, 1}) {
        CLanguage l;
        l.setLanguage(language);
        const QString text = mqtt_settings::errorText({Problem::Station, QStringLiteral("a/b")}, l);
        EXPECT_TRUE(text.contains(QStringLiteral("a/b"))) << text.toStdString();
        EXPECT_NE(text, l.text(station_text::kBadStation));
    }
}

TEST(PasswordFile, GivesTheFirstLineOrTheReason)
{
    QTemporaryDir dir;
    int error = 0;
    EXPECT_EQ(mqtt_settings::readPasswordFile(
                  writeFile(dir, QStringLiteral("crlf"), "s3cret\r\nsecond line\r\n"), &error),
              QByteArray("s3cret"));
    EXPECT_EQ(mqtt_settings::readPasswordFile(writeFile(dir, QStringLiteral("bare"), "pw"), &error),
              QByteArray("pw"));

    EXPECT_FALSE(mqtt_settings::readPasswordFile(dir.filePath(QStringLiteral("missing")), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(mqtt_settings::readPasswordFile(dir.path(), &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(mqtt_settings::readPasswordFile(
        writeFile(dir, QStringLiteral("huge"), QByteArray(65 * 1024, 'x')), &error));
    EXPECT_EQ(error, EFBIG);

    const QString open = writeFile(dir, QStringLiteral("open"), "pw");
    ::chmod(QFile::encodeName(open).constData(), 0644);
    EXPECT_TRUE(mqtt_settings::readableByOthers(open));
    ::chmod(QFile::encodeName(open).constData(), 0600);
    EXPECT_FALSE(mqtt_settings::readableByOthers(open));
}

TEST(FolderLock, OneHolderAtATimeAndTheOtherLearnsWho)
{
    QTemporaryDir dir;
    FolderLock first(dir.path(), QStringLiteral("job.lock"));
    FolderLock second(dir.path(), QStringLiteral("job.lock"));
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire()) << "held already";

    QString holder;
    int error = -1;
    EXPECT_FALSE(second.acquire(&holder, &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(holder.contains(QString::number(::getpid()))) << holder.toStdString();

    first.release();
    EXPECT_TRUE(second.acquire());

    FolderLock nowhere(dir.filePath(QStringLiteral("missing")), QStringLiteral("job.lock"));
    EXPECT_FALSE(nowhere.acquire(&holder, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(holder.isEmpty());
}

} // namespace
