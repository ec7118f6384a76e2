#pragma once
// The command line of hlc20-station. The --mqtt options replace the values
// of the profile's [mqtt] section one by one; --mqtt switches publishing
// on, --no-mqtt off.

#include "foundation/mqtt_settings.h"

#include <QString>
#include <QStringList>
#include <optional>

struct StationOptions
{
    bool help = false;
    // The first argument that could not be taken; empty when all were.
    QString badOption;
    QString home;      // --home; empty: $HLC20_HOME or the usual data root
    int language = -1; // --language: 0 Russian, 1 English; -1 the profile's
    bool noMqtt = false;
    std::optional<QString> brokerUrl;
    std::optional<QString> caFile;
    std::optional<QString> user;
    std::optional<QString> passwordFile;
    std::optional<QString> station;
    std::optional<QString> topicPrefix;
    std::optional<QString> protocol;
};

// `arguments` without the program name.
StationOptions parseStationOptions(const QStringList& arguments);

// The profile's settings with the command line's on top. Errors of the
// command line's values (a broker that is no mqtt:// address, a bad
// station name) are returned; the settings are then not to be used.
MqttSettings applyStationOptions(const StationOptions& options, MqttSettings fromProfile,
                                 QList<mqtt_settings::Error>* errors);
