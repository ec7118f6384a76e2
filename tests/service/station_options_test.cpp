// The command line of hlc20-station and how it lays over the profile.

#include "service/station_options.h"

#include <gtest/gtest.h>

namespace {

// Turns each argument into a QString as UTF-8 and hands the list to parseStationOptions as it
// stands, with no program name in front, so the first entry is already an option.
StationOptions parse(std::initializer_list<const char*> args)
{
    QStringList list;
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return parseStationOptions(list);
}

TEST(StationOptions, OverrideTheProfileOneByOne)
{
    MqttSettings profile;
    profile.enabled = false;
    profile.host = QStringLiteral("old.example.org");
    profile.user = QStringLiteral("old-user");
    profile.station = QStringLiteral("from-profile");

    const StationOptions o =
        parse({"--home", "/var/lib/hlc20-station", "--mqtt", "mqtts://broker.example.org:8884",
               "--mqtt-ca", "/etc/ca.pem", "--mqtt-password-file", "/etc/pw", "--topic-prefix",
               "water/hlc20", "--mqtt-protocol", "5", "--language", "ru"});
    // ASSERT stops the test here if parsing refused an option, and prints the refused text so the
    // failure names it.
    ASSERT_TRUE(o.badOption.isEmpty()) << o.badOption.toStdString();
    EXPECT_EQ(o.home, QStringLiteral("/var/lib/hlc20-station"));
    // The test expects "ru" to parse to 0, while "de" is refused in the next test.
    EXPECT_EQ(o.language, 0);

    QList<mqtt_settings::Error> errors;
    // Layering reports its problems through the list, so an empty list means every value given on
    // the command line was accepted.
    const MqttSettings s = applyStationOptions(o, profile, &errors);
    EXPECT_TRUE(errors.isEmpty());
    // The profile had publishing switched off, and giving a broker URL is expected to switch it
    // on.
    EXPECT_TRUE(s.enabled) << "--mqtt switches publishing on";
    EXPECT_EQ(s.host, QStringLiteral("broker.example.org"));
    EXPECT_EQ(s.port, 8884);
    EXPECT_TRUE(s.tls);
    EXPECT_EQ(s.caFile, QStringLiteral("/etc/ca.pem"));
    EXPECT_EQ(s.passwordFile, QStringLiteral("/etc/pw"));
    EXPECT_EQ(s.topicPrefix, QStringLiteral("water/hlc20"));
    EXPECT_EQ(s.protocol, MqttSettings::Protocol::V5);
    EXPECT_EQ(s.user, QStringLiteral("old-user")) << "what the command line leaves stays";
    EXPECT_EQ(s.station, QStringLiteral("from-profile"));

    // --no-mqtt is layered over the already merged settings and turns publishing off again. The
    // errors list is reused here, but it is not checked.
    EXPECT_FALSE(applyStationOptions(parse({"--no-mqtt"}), s, &errors).enabled);
}

// Parsing and applying refuse different things. A row with P::None expects parse() to refuse, and
// the refused option, with its value when the value was wrong (as in "--language de"), is reported
// in badOption. Every other row parses cleanly, with an empty badOption, and only applying reports
// the problem.
TEST(StationOptions, MistakesAreNamed)
{
    struct Case
    {
        std::initializer_list<const char*> args;
        const char* bad;                // the option parse() refuses
        mqtt_settings::Problem problem; // or what apply() refuses
    };
    using P = mqtt_settings::Problem;
    const Case cases[] = {
        {{"--frobnicate"}, "--frobnicate", P::None},
        {{"--mqtt"}, "--mqtt", P::None}, // no value
        {{"--language", "de"}, "--language de", P::None},
        {{"--mqtt", "tcp://broker"}, "", P::BrokerUrl},
        {{"--mqtt", "mqtt://broker", "--station", "a/b"}, "", P::Station},
        {{"--mqtt", "mqtt://broker", "--topic-prefix", "#"}, "", P::TopicPrefix},
        {{"--mqtt", "mqtt://broker", "--mqtt-protocol", "3"}, "", P::Protocol},
    };
    for (const Case& c : cases) {
        const StationOptions o = parse(c.args);
        // Failures are labelled with the row's first argument, which is enough to tell the rows
        // apart.
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(o.badOption, QString::fromUtf8(c.bad));
        if (c.problem == P::None)
            continue;
        QList<mqtt_settings::Error> errors;
        // The options are applied over default settings so that only the command line decides the
        // outcome. Only the first reported error is compared.
        applyStationOptions(o, {}, &errors);
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors.first().problem, c.problem);
    }
    // --help is accepted and reported as a flag rather than as a bad option.
    EXPECT_TRUE(parse({"--help"}).help);
}

} // namespace
