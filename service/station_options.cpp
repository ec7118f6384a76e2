/*
 * Turns the station's arguments into StationOptions, then lays those options over the profile's
 * MQTT settings. parseStationOptions walks the arguments once: it handles the flags, --home and
 * --language itself and matches the other value-taking options through a table of pointers to
 * members. applyStationOptions takes that result with the profile's settings and returns the
 * merged settings, putting any problems into the caller's list.
 */
#include "service/station_options.h"

StationOptions parseStationOptions(const QStringList& args)
{
    StationOptions o;
    // Options that take a value, and where it goes.
    const std::pair<const char*, std::optional<QString> StationOptions::*> valued[] = {
        {"--mqtt", &StationOptions::brokerUrl},
        {"--mqtt-ca", &StationOptions::caFile},
        {"--mqtt-user", &StationOptions::user},
        {"--mqtt-password-file", &StationOptions::passwordFile},
        {"--mqtt-protocol", &StationOptions::protocol},
        {"--station", &StationOptions::station},
        {"--topic-prefix", &StationOptions::topicPrefix},
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A value-taking option given as the last argument has no value, so it matches nothing
        // below and becomes badOption; a lone "--home" ends up as the bad option "--home".
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            o.help = true;
            continue;
        }
        if (a == QLatin1String("--no-mqtt")) {
            o.noMqtt = true;
            continue;
        }
        if (a == QLatin1String("--home") && hasValue) {
            o.home = args[++i];
            continue;
        }
        if (a == QLatin1String("--language") && hasValue) {
            const QString v = args[++i];
            if (v == QLatin1String("ru"))
                o.language = 0;
            else if (v == QLatin1String("en"))
                o.language = 1;
            else if (o.badOption.isEmpty())
                o.badOption = a + u' ' + v;
            continue;
        }
        bool taken = false;
        for (const auto& [name, field] : valued) {
            if (a == QLatin1String(name) && hasValue) {
                // The value is assigned through the pointer to member, so an option given twice
                // keeps its last value.
                o.*field = args[++i];
                taken = true;
                break;
            }
        }
        if (!taken && o.badOption.isEmpty())
            o.badOption = a;
    }
    return o;
}

MqttSettings applyStationOptions(const StationOptions& o, MqttSettings s,
                                 QList<mqtt_settings::Error>* errors)
{
    QList<mqtt_settings::Error> found;
    if (o.brokerUrl) {
        // Publishing is switched on only when the address is accepted; a rejected one is reported
        // and leaves s.enabled as the profile had it.
        if (mqtt_settings::applyBrokerUrl(*o.brokerUrl, s))
            s.enabled = true;
        else
            found.append({mqtt_settings::Problem::BrokerUrl, *o.brokerUrl});
    }
    if (o.caFile)
        s.caFile = *o.caFile;
    if (o.user)
        s.user = *o.user;
    if (o.passwordFile)
        s.passwordFile = *o.passwordFile;
    if (o.station)
        s.station = *o.station;
    if (o.topicPrefix)
        s.topicPrefix = *o.topicPrefix;
    if (o.protocol) {
        if (*o.protocol == QLatin1String("5"))
            s.protocol = MqttSettings::Protocol::V5;
        else if (*o.protocol == QLatin1String("3.1.1"))
            s.protocol = MqttSettings::Protocol::V311;
        else
            found.append({mqtt_settings::Problem::Protocol, *o.protocol});
    }
    // Applied after every valued option, so --no-mqtt wins over --mqtt wherever it appears on the
    // line.
    if (o.noMqtt)
        s.enabled = false;
    // Validation covers the merged settings, so problems in values taken from the profile land in
    // the same list as the command line's.
    found.append(mqtt_settings::validate(s));
    if (errors)
        *errors = found;
    return s;
}
