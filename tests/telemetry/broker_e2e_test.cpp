// The telemetry against Debian's broker (mosquitto, started by the test on a
// loopback port) and a subscriber of the test's own: the topics and their
// JSON from a running hlc20-sim, records forwarded through a broker outage
// and a restart without a gap or a repeat, TLS and logins refused with a
// reason, and the poll cycle at its rate while the broker is stuck.

#include "foundation/language.h"
#include "foundation/station_text.h"
#include "support/broker_process.h"
#include "support/eventually.h"
#include "support/mqtt_subscriber.h"
#include "support/sim_monitor_rig.h"
#include "telemetry/telemetry_publisher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A payload that is not a JSON object gives an empty object, so the lookups below yield default
// values instead of failing.
QJsonObject json(const MqttMessage& m)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(m.payload)).object();
}

// A publisher's surroundings: a folder for the broker and one for the day
// files, fast reconnects, and its log kept for a look.
struct Rig
{
    // Retry bounds of 50 to 400 ms keep the outage test's reconnect inside its waits, and a 200 ms
    // rescan keeps new records from waiting long.
    Rig()
    {
        QDir(dir.path()).mkpath(QStringLiteral("broker"));
        QDir(dir.path()).mkpath(QStringLiteral("hlc_db"));
        language.setLanguage(1);
        options.firstRetry = 50ms;
        options.lastRetry = 400ms;
        options.positionSaveInterval = 0ms;
        options.rescanInterval = 200ms;
        // Lines are appended under logMutex and logLines() copies under the same lock, so the test
        // can read the log while the publisher writes it.
        options.log = [this](const QString& line) {
            std::lock_guard lock(logMutex);
            log << line;
        };
    }
    QString days() const { return dir.filePath(QStringLiteral("hlc_db")); }
    MqttSettings settings(int port) const
    {
        MqttSettings s;
        s.enabled = true;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.station = QStringLiteral("north-1");
        return s;
    }
    std::unique_ptr<TelemetryPublisher> publisher(const MqttSettings& s)
    {
        return std::make_unique<TelemetryPublisher>(s, days(), language, SystemClock::instance(),
                                                    options);
    }
    QStringList logLines()
    {
        std::lock_guard lock(logMutex);
        return log;
    }

    QTemporaryDir dir;
    // Takes its path from dir, which must be declared before it; the folder itself is only created
    // in the constructor body, after this member is built.
    BrokerProcess broker{dir.filePath(QStringLiteral("broker")).toStdString()};
    CLanguage language;
    TelemetryPublisher::Options options;
    std::mutex logMutex;
    QStringList log;
};

// Each test of this suite runs once for each protocol version listed in the instantiation below.
class OnBroker : public testing::TestWithParam<MqttSettings::Protocol>
{
};

TEST_P(OnBroker, StatusLiveAndAlarmsOfARunningStation)
{
    Rig rig;
    std::string error;
    ASSERT_TRUE(rig.broker.start({}, &error)) << error;
    SimProcess sim;
    ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
    SimMonitorRig monitor;
    pointSettingsAtSim(monitor.settings, sim, SimProcess::Transport::Tcp);
    // The answering time-out, because this test compares the values the device reported.
    monitor.settings.nTimeout = kAnsweringTimeoutMs;
    // Set before connecting; the checks below expect dryRunSensor 120 and currentL1 12.5 in the
    // live messages.
    for (const char* command : {"set 100 120", "set 106 125", "set 152 1"})
        ASSERT_TRUE(sim.command(command)) << command;

    MqttSubscriber control;
    ASSERT_TRUE(control.start(rig.broker.port(), "hlc20/north-1/#"));
    MqttSettings settings = rig.settings(rig.broker.port());
    settings.protocol = GetParam();
    auto publisher = rig.publisher(settings);
    // Live values reach the publisher through the poll's observer; it is cleared again once the
    // publisher has stopped.
    monitor.core().poll().setObserver(publisher.get());
    ASSERT_TRUE(publisher->start());
    ASSERT_TRUE(control.waitFor([](const auto& all) {
        return !all.empty() && all.back().topic == "hlc20/north-1/status" &&
               all.back().payload == "online";
    })) << rig.logLines().join(u'\n').toStdString();

    ASSERT_TRUE(monitor.core().OnConnect().connected);
    const auto liveWithValues = [](const std::vector<MqttMessage>& all) {
        for (const auto& m : all) {
            const QJsonObject o = json(m);
            if (m.topic == "hlc20/north-1/live" && o[QStringLiteral("valid")].toBool())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(control.waitFor(liveWithValues));
    // The relay's currents are read from the pass after the one that found
    // the relay attached.
    const auto currentL1 = [](const QJsonObject& o) {
        return o[QStringLiteral("values")]
            .toObject()[QStringLiteral("currentL1")]
            .toObject()[QStringLiteral("value")]
            .toDouble();
    };
    // Any live message with 12.5 will do; a message without the entry reads as 0 and does not
    // match.
    ASSERT_TRUE(control.waitFor([&](const auto& all) {
        return std::any_of(all.begin(), all.end(), [&](const MqttMessage& m) {
            return m.topic == "hlc20/north-1/live" && currentL1(json(m)) == 12.5;
        });
    }));
    // Keeps the last live message showing 12.5, since several passes may publish it.
    QJsonObject live;
    for (const auto& m : control.on("hlc20/north-1/live"))
        if (currentL1(json(m)) == 12.5)
            live = json(m);
    EXPECT_EQ(live[QStringLiteral("link")].toString(), QStringLiteral("connected"));
    const QJsonObject values = live[QStringLiteral("values")].toObject();
    EXPECT_EQ(
        values[QStringLiteral("dryRunSensor")].toObject()[QStringLiteral("value")].toInteger(),
        120);

    // An alarm comes and goes: one message each, with its name in the
    // station's language.
    ASSERT_TRUE(sim.command("alarm 16 on"));
    // Counts alarm messages for code 16 with the given event; each match adds one, as the bool
    // converts to 1.
    const auto alarmEvents = [](const std::vector<MqttMessage>& all, const char* event) {
        int n = 0;
        for (const auto& m : all)
            n += m.topic == "hlc20/north-1/alarm" &&
                 json(m)[QStringLiteral("event")].toString() == QLatin1String(event) &&
                 json(m)[QStringLiteral("code")].toInt() == 16;
        return n;
    };
    ASSERT_TRUE(control.waitFor([&](const auto& all) { return alarmEvents(all, "onset") == 1; }));
    ASSERT_TRUE(sim.command("alarm 16 off"));
    ASSERT_TRUE(control.waitFor([&](const auto& all) { return alarmEvents(all, "clear") == 1; }));
    const auto alarms = control.on("hlc20/north-1/alarm");
    const QJsonObject onset = json(alarms.front());
    // The expected text comes from the monitor's own catalogue and language, not from a fixed
    // string.
    EXPECT_EQ(onset[QStringLiteral("text")].toString(),
              device_catalogue::namePart(monitor.language.GetString(
                  unsigned(monitor.catalogues.m_arrError[16].m_nNameId))));
    EXPECT_EQ(alarms.front().qos, 1);
    // Counted again over every message after the clear, so an onset repeated by a later pass would
    // show here.
    EXPECT_EQ(alarmEvents(control.messages(), "onset"), 1) << "one onset, however many passes";

    publisher->stop();
    monitor.core().poll().setObserver(nullptr);
    // The word was published before stop() returned; the subscriber hears
    // it a moment later.
    EXPECT_TRUE(control.waitFor([](const auto& all) {
        return !all.empty() && all.back().topic == "hlc20/north-1/status" &&
               all.back().payload == "offline";
    }));
    // Whoever subscribes later finds the last word and the last values kept.
    MqttSubscriber later;
    // A "+" matches one topic level, and a new subscription gets only the retained messages: the
    // status word and the last live values.
    ASSERT_TRUE(later.start(rig.broker.port(), "hlc20/north-1/+"));
    ASSERT_TRUE(later.waitFor([](const auto& all) { return all.size() >= 2; }));
    for (const auto& m : later.messages()) {
        EXPECT_TRUE(m.retained) << m.topic;
        EXPECT_TRUE(m.topic == "hlc20/north-1/status" || m.topic == "hlc20/north-1/live")
            << m.topic;
        if (m.topic == "hlc20/north-1/status") {
            EXPECT_EQ(m.payload, "offline");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, OnBroker,
                         testing::Values(MqttSettings::Protocol::V311, MqttSettings::Protocol::V5),
                         [](const auto& i) {
                             // Gives the two instances readable names in the test output.
                             return i.param == MqttSettings::Protocol::V5 ? "Mqtt5" : "Mqtt311";
                         });

// Day files the test writes as the recorder would, telling the publisher.
struct Recording
{
    // `observer` may be null: a recorder with nobody publishing.
    Recording(const QString& folder, RecordObserver* observer)
        : path(QDir(folder).filePath(day_file::fileName(today))), observer(observer)
    {
    }
    // Appends `count` records to today's file; dryRunSensor is ten times the record's index and
    // the time is derived from it, which the forwarding test compares with the JSON. The observer,
    // when there is one, hears of each record after it is stored.
    void write(int count)
    {
        DayFileWriter w(DayFileWriter::Durability::NoFlush);
        // Any open result but a failure is accepted, so a second write() continues the same file
        // and its indices.
        ASSERT_NE(int(w.open(path, today)), int(DayFileWriter::OpenResult::OpenFailed));
        for (int i = 0; i < count; ++i) {
            LiveValues::Sample v{};
            v[0] = int32_t(w.nextIndex()) * 10;
            ASSERT_TRUE(
                w.append(day_file::encodeRecord(1, {8, 0, uint16_t(w.nextIndex() % 60)}, {}, v)));
            // nextIndex() has already moved past the appended record, hence the minus one.
            if (observer)
                observer->recordStored(today, w.nextIndex() - 1);
        }
    }
    const DayDate today{7, 3, 2024};
    QString path;
    RecordObserver* observer;
};

std::vector<int> recordIndices(const MqttSubscriber& s)
{
    std::vector<int> out;
    for (const auto& m : s.on("hlc20/north-1/record"))
        out.push_back(int(json(m)[QStringLiteral("index")].toInteger()));
    return out;
}

// The indices 0 to n-1, e.g. upTo(3) gives 0, 1, 2.
std::vector<int> upTo(int n)
{
    std::vector<int> v(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = i;
    return v;
}

// Indices 0-1 are history and never sent; 2-6 go at once, 7-16 are written during the outage and
// 17-19 while no publisher exists, so 18 records, indices 2 to 19, must arrive.
TEST(RecordForwarding, NothingLostNothingDoubledThroughAnOutageAndARestart)
{
    Rig rig;
    std::string error;
    BrokerProcess::Config config;
    // Set so the broker can count the publishes it received, checked at the end.
    config.logPackets = true;
    ASSERT_TRUE(rig.broker.start(config, &error)) << error;
    MqttSubscriber control;
    ASSERT_TRUE(control.start(rig.broker.port(), "hlc20/north-1/record"));
    const MqttSettings settings = rig.settings(rig.broker.port());

    auto publisher = rig.publisher(settings);
    Recording recording(rig.days(), publisher.get());
    recording.write(2); // before the start: not this destination's history
    ASSERT_TRUE(publisher->start());
    recording.write(5);
    // next is the index after the last acknowledged record: two history records and five new ones
    // give 7.
    ASSERT_TRUE(eventually([&] { return publisher->acknowledged().next == 7; }));

    // The broker goes away; the station records on.
    rig.broker.stop();
    // Retrying is awaited first, so the ten records are written while the publisher has no broker.
    ASSERT_TRUE(eventually([&] { return publisher->status().state == BrokerState::Retrying; }));
    recording.write(10);
    ASSERT_TRUE(rig.broker.restart(&error)) << error;
    ASSERT_TRUE(eventually([&] { return publisher->acknowledged().next == 17; }));

    // The program stops; records written meanwhile go at its next start.
    publisher->stop();
    publisher.reset();
    // No observer: only the day file holds these three, so the new publisher has to find them
    // there.
    Recording(rig.days(), nullptr).write(3);
    publisher = rig.publisher(settings);
    ASSERT_TRUE(publisher->start());
    // 5 + 10 + 3 = 18; redelivery to the subscriber may raise the count, hence the first-arrival
    // check below.
    ASSERT_TRUE(control.waitFor([](const auto& all) { return all.size() >= 18; }));
    publisher->stop();

    // The broker got each record once. (Its own delivery to the control
    // room is at least once: a record whose acknowledgment by the control
    // room the outage cut off comes to it twice, as MQTT wants.)
    EXPECT_EQ(rig.broker.publishesReceived("hlc20/north-1/record"), 18);
    std::vector<int> expected = upTo(20);
    expected.erase(expected.begin(), expected.begin() + 2);
    std::vector<int> firstArrivals;
    // A redelivered index is skipped, so order and gaps are judged on each record's first arrival.
    for (int index : recordIndices(control))
        if (std::find(firstArrivals.begin(), firstArrivals.end(), index) == firstArrivals.end())
            firstArrivals.push_back(index);
    EXPECT_EQ(firstArrivals, expected) << "in order, without a gap";

    // Each message is the day file's record.
    DayFileReader reader;
    ASSERT_EQ(reader.open(recording.path), DayFileReader::Status::Ok);
    for (const auto& m : control.on("hlc20/north-1/record")) {
        const QJsonObject o = json(m);
        _tagSTRUCT_DATA r;
        ASSERT_TRUE(reader.readRecord(uint64_t(o[QStringLiteral("index")].toInteger()), r));
        EXPECT_EQ(o[QStringLiteral("date")].toString(), QStringLiteral("2024-03-07"));
        EXPECT_EQ(o[QStringLiteral("time")].toString(),
                  QString::asprintf("%02d:%02d:%02d", r.hour, r.minute, r.second));
        EXPECT_EQ(
            o[QStringLiteral("values")].toObject()[QStringLiteral("dryRunSensor")].toInteger(),
            r.values[0]);
        EXPECT_EQ(o[QStringLiteral("linked")].toBool(), r.link == 1);
        EXPECT_EQ(m.qos, 1);
    }
    record_position::Stored stored;
    int e = 0;
    ASSERT_EQ(record_position::read(publisher->positionFile(), stored, &e),
              record_position::ReadResult::Ok);
    // The saved position points past the last record: index 20 of today.
    EXPECT_EQ(stored.position, (RecordPosition{recording.today, 20}));
}

// Two publishers share one day folder: the first forwards, the second logs that forwarding happens
// elsewhere and sends nothing even when told of a record.
TEST(RecordForwarding, OneProgramPerFolderSendsTheRecords)
{
    Rig rig;
    std::string error;
    ASSERT_TRUE(rig.broker.start({}, &error)) << error;
    auto first = rig.publisher(rig.settings(rig.broker.port()));
    auto second = rig.publisher(rig.settings(rig.broker.port()));
    Recording recording(rig.days(), first.get());
    recording.write(1); // the history before the start
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(second->start());
    EXPECT_TRUE(rig.logLines().contains(rig.language.text(station_text::kForwardingElsewhere)
                                            .arg(QDir::toNativeSeparators(rig.days()))));
    recording.write(3);
    // Told directly, since the recording reports only to the first publisher.
    second->recordStored(recording.today, 2);
    // History index 0 is not sent; indices 1 to 3 make three acknowledgements.
    ASSERT_TRUE(eventually([&] { return first->counters().recordsAcknowledged == 3; }));
    EXPECT_EQ(second->counters().recordsSent, 0u);
}

TEST(BrokerLogin, TlsAndPasswordsAreCheckedAndARefusalSaysWhy)
{
    Rig rig;
    std::string error;
    const std::string password = "pump-secret-42";
    ASSERT_TRUE(rig.broker.start({true, "north", password}, &error)) << error;
    const QString good = rig.dir.filePath(QStringLiteral("good"));
    const QString wrong = rig.dir.filePath(QStringLiteral("wrong"));
    // One file with the right password and one with a wrong one, each readable by the owner only.
    for (const auto& [path, text] :
         {std::pair{good, password}, std::pair{wrong, std::string("x")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(text) + "\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString ca = QString::fromStdString(rig.broker.caFile());
    const QString otherCa = QString::fromStdString(rig.broker.otherCaFile());
    // section() keeps the text before its first placeholder, the part that does not depend on the
    // arguments.
    const QString tlsReason = rig.language.text(station_text::kReasonTls).section(u'%', 0, 0);

    struct Case
    {
        const char* name;
        QString caFile;
        QString passwordFile;
        BrokerState state;
        QStringList says; // one of them
    };
    // A broker may call a wrong password either of its two names.
    const QStringList login = {rig.language.text(station_text::kReasonLogin),
                               rig.language.text(station_text::kReasonNotAuthorised)};
    // Each case names the state to await and texts of which the status must contain one; the empty
    // string of the accepted case is found in any text.
    const Case cases[] = {
        {"accepted", ca, good, BrokerState::Connected, {QString()}},
        {"wrong password", ca, wrong, BrokerState::Refused, login},
        {"CA that signed nothing", otherCa, good, BrokerState::Retrying, {tlsReason}},
        {"no password file",
         ca,
         rig.dir.filePath(QStringLiteral("missing")),
         BrokerState::NotStarted,
         {rig.language.text(station_text::kPasswordFileUnreadable).section(u'%', 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MqttSettings s = rig.settings(rig.broker.port());
        s.tls = true;
        s.caFile = c.caFile;
        s.user = QStringLiteral("north");
        s.passwordFile = c.passwordFile;
        auto publisher = rig.publisher(s);
        ASSERT_TRUE(publisher->start());
        ASSERT_TRUE(eventually([&] { return publisher->status().state == c.state; }, 10s))
            << publisher->status().text.toStdString();
        const QString text = publisher->status().text;
        EXPECT_TRUE(std::any_of(c.says.begin(), c.says.end(), [&](const QString& s) {
            return text.contains(s);
        })) << text.toStdString();
        publisher->stop();
    }
    MqttSubscriber control;
    ASSERT_TRUE(
        control.start(rig.broker.port(), "hlc20/#", {"north", password, rig.broker.caFile()}));
    ASSERT_TRUE(control.waitFor([](const auto& all) { return !all.empty(); }));
    // Every publisher above has stopped, so the last retained status word must be offline.
    EXPECT_EQ(control.on("hlc20/north-1/status").back().payload, "offline");
    // The password may appear in no log line.
    for (const QString& line : rig.logLines())
        EXPECT_FALSE(line.contains(QString::fromStdString(password))) << line.toStdString();
}

TEST(PollCycleWithTelemetry, KeepsItsRateWhileTheBrokerAnswersNothing)
{
    Rig rig;
    std::string error;
    ASSERT_TRUE(rig.broker.start({}, &error)) << error;
    SimProcess sim;
    ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
    SimMonitorRig monitor;
    pointSettingsAtSim(monitor.settings, sim, SimProcess::Transport::Tcp);
    monitor.settings.nTimeout = kAnsweringTimeoutMs;
    ASSERT_TRUE(monitor.core().OnConnect().connected);

    // Time for a fixed number of answered reads.
    const auto timeFor = [&](int reads) {
        const int start = monitor.link.answeredReads.load();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_TRUE(eventually([&] { return monitor.link.answeredReads.load() >= start + reads; }));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    const double alone = timeFor(300);

    auto publisher = rig.publisher(rig.settings(rig.broker.port()));
    ASSERT_TRUE(publisher->start());
    ASSERT_TRUE(eventually([&] { return publisher->status().state == BrokerState::Connected; }));
    // Frozen only once the publisher is connected, so it holds a connection to a broker that then
    // answers nothing.
    rig.broker.freeze();
    // Attached only while the broker is stuck and detached before the thaw, so every measured read
    // passes the observer.
    monitor.core().poll().setObserver(publisher.get());
    const double withStuckBroker = timeFor(300);
    monitor.core().poll().setObserver(nullptr);
    rig.broker.thaw();

    // A poll thread that waited for the broker would not get there at all;
    // the margin is for a loaded machine.
    EXPECT_LT(withStuckBroker / alone, 2.0) << alone << " s alone, " << withStuckBroker << " s";
    monitor.core().OnConnect();
}

} // namespace
