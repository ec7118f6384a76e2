// hlc20-station as the system runs it: a data folder with the panel's
// profile pointing at a running hlc20-sim, a broker on a loopback port and a
// subscriber of the test's own. Stopped with SIGTERM it loses no record and
// says "offline"; killed, its last will says so; and every record of its
// day files reaches the subscriber.

#include "database/database_options.h"
#include "database/recorder.h"
#include "foundation/clock.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "support/broker_process.h"
#include "support/eventually.h"
#include "support/mqtt_subscriber.h"
#include "support/scripted_prompter.h"
#include "support/sim_monitor_rig.h"
#include "telemetry/record_feed.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace std::chrono_literals;
using RecordKey = std::pair<QString, int>; // date, index

// Parses a message payload as JSON; a payload that is not a JSON object gives an empty object.
QJsonObject json(const MqttMessage& m)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
}

// Every record of the day files in `folder`, by (date, index).
std::map<RecordKey, _tagSTRUCT_DATA> dayFileRecords(const QString& folder)
{
    std::map<RecordKey, _tagSTRUCT_DATA> out;
    // Files whose names yield no date, or that fail to open, are skipped. A record's index is its
    // position in its file, and the date is formatted as YYYY-MM-DD to match the date field of
    // published records.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        const auto date = DayFileFeed::dateOfName(name);
        DayFileReader reader;
        if (!date || reader.open(QDir(folder).filePath(name)) != DayFileReader::Status::Ok)
            continue;
        std::vector<_tagSTRUCT_DATA> records;
        EXPECT_TRUE(reader.readAll(records));
        const QString day = QString::asprintf("%04u-%02u-%02u", unsigned(date->year),
                                              unsigned(date->month), unsigned(date->day));
        for (size_t i = 0; i < records.size(); ++i)
            out[{day, int(i)}] = records[i];
    }
    return out;
}

// Counts how many times each (date, index) arrived on hlc20/s1/record, so a duplicate shows as a
// count above 1.
std::map<RecordKey, int> receivedRecords(const MqttSubscriber& s)
{
    std::map<RecordKey, int> out;
    for (const auto& m : s.on("hlc20/s1/record")) {
        const QJsonObject o = json(m);
        ++out[{o[QStringLiteral("date")].toString(), int(o[QStringLiteral("index")].toInteger())}];
    }
    return out;
}

class StationProcess : public testing::Test
{
protected:
    // Starts the simulator over TCP, a broker keeping its data under home/broker, and a subscriber
    // to every hlc20/s1 topic. It then writes the profile the station reads, pointed at the
    // simulator in English, plus database options with interval 1.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
        QDir(home.path()).mkpath(QStringLiteral("broker"));
        ASSERT_TRUE(broker.start({}, &error)) << error;
        ASSERT_TRUE(control.start(broker.port(), "hlc20/s1/#"));

        // The panel's profile: Modbus TCP to the simulator, a record a second.
        _tagSTRUCT_SETTINGS s{};
        LoadDefaultSettings(s);
        pointSettingsAtSim(s, sim, SimProcess::Transport::Tcp);
        s.nTimeout = kAnsweringTimeoutMs;
        s.nLanguage = 1;
        ProfileFile profile(home.filePath(QStringLiteral("CPL_HLC20.INI")));
        ASSERT_TRUE(profile.writeBinary(QStringLiteral("settings"), QStringLiteral("system"),
                                        settings_record::serialize(s)));
        DatabaseOptions options;
        options.interval = 1;
        ASSERT_TRUE(profile.writeBinary(QStringLiteral("settings"), QStringLiteral("pdb"),
                                        database_options::serialize(options)));
    }

    // The station reads its profile from home via --home, publishes to the loopback broker as
    // station s1, and writes its log to home/station.log.
    void startStation()
    {
        std::string error;
        ASSERT_TRUE(
            station.start({HLC20_STATION_PATH, "--home", home.path().toStdString(), "--mqtt",
                           "mqtt://127.0.0.1:" + std::to_string(broker.port()), "--station", "s1"},
                          {}, log(), &error))
            << error;
    }
    std::string log() const { return home.filePath(QStringLiteral("station.log")).toStdString(); }
    QString logText() const
    {
        QFile f(QString::fromStdString(log()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    // Counts the status messages whose payload equals this one exactly.
    size_t statusCount(const std::string& payload) const
    {
        size_t n = 0;
        for (const auto& m : control.on("hlc20/s1/status"))
            n += m.payload == payload;
        return n;
    }
    // Waits until at least n messages on the record topic have arrived in total.
    bool recordsAtLeast(size_t n) const
    {
        return control.waitFor([n](const auto& all) {
            size_t records = 0;
            for (const auto& m : all)
                records += m.topic == "hlc20/s1/record";
            return records >= n;
        });
    }
    // Day files are written under hlc_db inside the home folder.
    QString days() const { return home.filePath(QStringLiteral("hlc_db")); }

    SimProcess sim;
    QTemporaryDir home;
    // home is declared before broker, so its folder exists when broker is built from its path.
    BrokerProcess broker{home.filePath(QStringLiteral("broker")).toStdString()};
    MqttSubscriber control;
    ChildProcess station;
};

TEST_F(StationProcess, RecordsPublishesAndStopsWithoutLosingARecord)
{
    startStation();
    // Waits for a live message with valid set to true, showing the station reads the simulator,
    // before records are counted.
    ASSERT_TRUE(control.waitFor([](const auto& all) {
        for (const auto& m : all)
            if (m.topic == "hlc20/s1/live" && json(m)[QStringLiteral("valid")].toBool())
                return true;
        return false;
    })) << logText().toStdString();
    ASSERT_TRUE(recordsAtLeast(3)) << logText().toStdString();

    // The panel started on the same folder meanwhile: it may look, not record.
    CLanguage language;
    language.setLanguage(1);
    ScriptedPrompter prompter;
    ProfileFile panelProfile(home.filePath(QStringLiteral("panel.ini")));
    LiveValues live;
    LinkValues link;
    AlarmFlags alarms;
    RecorderShared shared(live);
    // A Recorder on the same day folder makes one recording pass. The station is already recording
    // there, so the single prompt must name the station's process id.
    Recorder panel(shared, SystemClock::instance(), prompter, panelProfile, language, days(), link,
                   alarms);
    shared.pressRecord();
    panel.runPass();
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.contains(
        QStringLiteral("hlc20-station, process %1").arg(station.pid())))
        << prompter.asked()[0].text.toStdString();

    // SIGTERM must end the station with exit code 0, and its last status must be "offline".
    station.signal(SIGTERM);
    EXPECT_EQ(station.wait(15000), 0) << logText().toStdString();
    EXPECT_EQ(control.on("hlc20/s1/status").back().payload, "offline");

    const auto onDisk = dayFileRecords(days());
    const auto received = receivedRecords(control);
    ASSERT_FALSE(onDisk.empty());
    // Every on-disk record must reach the broker exactly once. With the size check below, no
    // received record can be missing from disk, so the two sets are equal.
    for (const auto& [key, record] : onDisk) {
        SCOPED_TRACE(key.first.toStdString() + " #" + std::to_string(key.second));
        const auto it = received.find(key);
        ASSERT_NE(it, received.end()) << "a record the broker never got";
        EXPECT_EQ(it->second, 1) << "sent more than once";
    }
    EXPECT_EQ(received.size(), onDisk.size()) << "a record that is not on the disk";
    // Each published record's dryRunSensor equals values[0] of its on-disk record, and linked is
    // true exactly when link is 1.
    for (const auto& m : control.on("hlc20/s1/record")) {
        const QJsonObject o = json(m);
        const auto& r = onDisk.at(
            {o[QStringLiteral("date")].toString(), int(o[QStringLiteral("index")].toInteger())});
        EXPECT_EQ(
            o[QStringLiteral("values")].toObject()[QStringLiteral("dryRunSensor")].toInteger(),
            r.values[0]);
        EXPECT_EQ(o[QStringLiteral("linked")].toBool(), r.link == 1);
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("Stopped."))) << logText().toStdString();
}

TEST_F(StationProcess, AKilledStationLeavesItsLastWillAndTheNextRunCatchesUp)
{
    startStation();
    ASSERT_TRUE(recordsAtLeast(2)) << logText().toStdString();
    ASSERT_EQ(statusCount("offline"), 0u);
    station.signal(SIGKILL);
    EXPECT_EQ(station.wait(5000), 128 + SIGKILL);
    // The broker speaks for the station that can no longer.
    ASSERT_TRUE(control.waitFor([](const auto& all) {
        return all.back().topic == "hlc20/s1/status" && all.back().payload == "offline";
    }));

    startStation();
    // The restarted station's online status makes two in total, one for each start.
    ASSERT_TRUE(control.waitFor([](const auto& all) {
        return std::count_if(all.begin(), all.end(), [](const MqttMessage& m) {
                   return m.topic == "hlc20/s1/status" && m.payload == "online";
               }) == 2;
    }));
    // Records published after the restart are counted on top of those already received.
    const size_t before = control.on("hlc20/s1/record").size();
    ASSERT_TRUE(recordsAtLeast(before + 2));
    station.signal(SIGTERM);
    ASSERT_EQ(station.wait(15000), 0) << logText().toStdString();

    // At least once: the kill may have cost an acknowledgment, never a
    // record.
    const auto received = receivedRecords(control);
    // After the kill a record may arrive more than once, so only its presence is checked here, not
    // a count of one.
    for (const auto& [key, record] : dayFileRecords(days()))
        EXPECT_TRUE(received.count(key))
            << key.first.toStdString() << " #" << key.second << " never reached the broker";
}

} // namespace
