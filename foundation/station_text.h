#pragma once
// Names of our own texts for MQTT telemetry, the station service and the
// data folder shared between the panel and the service: ids from
// string_table::kStationFirst, each text with its id, Russian and English,
// in own_strings_station.cpp.

#include "foundation/language.h"

namespace station_text {
constexpr unsigned k = string_table::kStationFirst;

// Recording into a data folder another program records into: %1 folder,
// %2 who records there.
constexpr unsigned kRecordingElsewhere = k + 0;

// The broker link as the main window and the log show it. %1 is the
// broker ("mqtts://host:port"), %2 a reason, %3 seconds.
constexpr unsigned kMqttOff = k + 1;
constexpr unsigned kMqttConnecting = k + 2;
constexpr unsigned kMqttConnected = k + 3;
constexpr unsigned kMqttRetrying = k + 4;
constexpr unsigned kMqttRefused = k + 5;
constexpr unsigned kMqttNotStarted = k + 6; // %1 reason
// Reasons.
constexpr unsigned kReasonLogin = k + 7;
constexpr unsigned kReasonNotAuthorised = k + 8;
constexpr unsigned kReasonTls = k + 9; // %1 what the TLS library said
constexpr unsigned kReasonProtocol = k + 10;
constexpr unsigned kReasonLost = k + 11;
constexpr unsigned kReasonOther = k + 12; // %1 the library's text

// Values of the [mqtt] section, the settings window and the command line
// that cannot be used; %1 the value.
constexpr unsigned kBadHost = k + 13;
constexpr unsigned kBadPort = k + 14;
constexpr unsigned kBadTopicPrefix = k + 15;
constexpr unsigned kBadStation = k + 16;
constexpr unsigned kBadProtocol = k + 17;
constexpr unsigned kBadSwitch = k + 18; // %1 key, %2 value
constexpr unsigned kBadBrokerUrl = k + 19;
// Files the publisher reads: %1 file, %2 reason.
constexpr unsigned kPasswordFileUnreadable = k + 20;
constexpr unsigned kPasswordFileOpenToAll = k + 21; // %1 file
constexpr unsigned kCaFileUnreadable = k + 22;

// Forwarding the day files' records: %1 the position file, %2 reason.
constexpr unsigned kPositionUnreadable = k + 23;
constexpr unsigned kPositionNotSaved = k + 24;
constexpr unsigned kForwardingElsewhere = k + 25; // %1 the day-file folder
constexpr unsigned kAlarmsDropped = k + 26;       // %1 count

// The station service (hlc20-station).
constexpr unsigned kStationUsage = k + 27;
constexpr unsigned kStationBadOption = k + 28;     // %1 option
constexpr unsigned kStationStarted = k + 29;       // %1 station, %2 data folder, %3 device
constexpr unsigned kStationConnectFailed = k + 30; // %1 why, %2 seconds
constexpr unsigned kStationConnected = k + 31;     // %1 firmware version
constexpr unsigned kStationStopping = k + 32;      // %1 signal name
constexpr unsigned kStationStopped = k + 33;
constexpr unsigned kStationNoProfile = k + 34;     // %1 profile
constexpr unsigned kStationFolderMissing = k + 35; // %1 folder

// The main window's communication group: caption of the broker line.
constexpr unsigned kBrokerCaption = k + 36;

// Settings window: the MQTT page.
constexpr unsigned kPageConnection = k + 37;
constexpr unsigned kPageMqtt = k + 38;
constexpr unsigned kMqttEnabled = k + 39;
constexpr unsigned kMqttHost = k + 40;
constexpr unsigned kMqttPort = k + 41;
constexpr unsigned kMqttTls = k + 42;
constexpr unsigned kMqttCaFile = k + 43;
constexpr unsigned kMqttUser = k + 44;
constexpr unsigned kMqttPasswordFile = k + 45;
constexpr unsigned kMqttTopicPrefix = k + 46;
constexpr unsigned kMqttStation = k + 47;
constexpr unsigned kMqttProtocol = k + 48;
constexpr unsigned kBrowse = k + 49;
constexpr unsigned kMqttTopicsHint = k + 50; // %1 the topic root
constexpr unsigned kMqttTelemetryOnly = k + 51;
constexpr unsigned kMqttPortHint = k + 52;
constexpr unsigned kMqttCaHint = k + 53;
constexpr unsigned kMqttPasswordHint = k + 54;
constexpr unsigned kMqttStationHint = k + 55; // %1 default name

// The broker row of the main window: its state in a word or two.
constexpr unsigned kBrokerOff = k + 56;
constexpr unsigned kBrokerNotStarted = k + 57;
constexpr unsigned kBrokerConnecting = k + 58;
constexpr unsigned kBrokerConnected = k + 59;
constexpr unsigned kBrokerRetrying = k + 60;
constexpr unsigned kBrokerRefused = k + 61;
} // namespace station_text
