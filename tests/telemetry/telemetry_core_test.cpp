// The telemetry's rules without a broker: the JSON it publishes, the alarm
// onsets and clears it finds, and the day-file records it forwards from a
// position that survives a restart.

#include "foundation/device_catalogue.h"
#include "telemetry/alarm_transitions.h"
#include "telemetry/record_feed.h"
#include "telemetry/telemetry_json.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A fixed time with milliseconds and a one-hour offset, so the published time string is checked
// with both its fraction and its offset: "2024-03-07T12:00:01.250+01:00".
const QDateTime kNoon(QDate(2024, 3, 7), QTime(12, 0, 1, 250), Qt::OffsetFromUTC, 3600);

// On bad JSON this fails the calling test without stopping it and prints the raw text. It then
// returns the top-level object, which is empty when the text is not an object.
QJsonObject parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return d.object();
}

// Builds an active alarm row from UTF-8 literals, with its code, name and shown value as the list
// of active alarms gives them.
AlarmRow row(int code, const char* name, const char* value)
{
    AlarmRow r;
    r.code = code;
    r.active = true;
    r.name = QString::fromUtf8(name);
    r.value = QString::fromUtf8(value);
    return r;
}

// The published value keys are bound to the measurement catalogue by index: same count, same
// order, and the same divider. A catalogue divider of 0 or below counts as 1, so such a value is
// published as it is.
TEST(TelemetryJson, ValueKeysFollowTheMeasurementCatalogue)
{
    const auto measures = device_catalogue::measureEntries();
    // ASSERT, not EXPECT, so the loop never indexes past the shorter list.
    ASSERT_EQ(measures.size(), telemetry_json::kValueKeys.size());
    for (size_t k = 0; k < measures.size(); ++k)
        EXPECT_EQ(std::max(1, measures[k].m_nDivider), telemetry_json::kValueKeys[k].divider)
            << telemetry_json::kValueKeys[k].key;
}

TEST(TelemetryJson, LiveCarriesValuesWithUnitsLampsAndActiveAlarms)
{
    StationSnapshot s;
    s.time = kNoon;
    s.link = StationLink::Connected;
    s.valuesRead = true;
    // Indexes are catalogue positions; each raw value is set as the register holds it, before any
    // divider.
    s.values[0] = 120; // dry-run sensor, kOhm
    s.values[5] = 125; // current L1 in 0.1 A
    s.values[9] = 231; // voltage L1
    s.values[13] = -3; // heat, signed as the register
    s.lamps[size_t(StationLamp::PumpRelay1)] = LampState::On;
    s.lamps[size_t(StationLamp::Fault)] = LampState::Blinking;
    // Bits 0 and 31 of the alarm mask, published as the array [0, 31]; the top bit shows the whole
    // 32-bit mask is read.
    s.alarms = (1u << 0) | (1u << 31);

    const QJsonObject o = parse(telemetry_json::live(s));
    EXPECT_EQ(o[QStringLiteral("time")].toString(),
              QStringLiteral("2024-03-07T12:00:01.250+01:00"));
    EXPECT_EQ(o[QStringLiteral("link")].toString(), QStringLiteral("connected"));
    EXPECT_TRUE(o[QStringLiteral("valid")].toBool());
    const QJsonObject values = o[QStringLiteral("values")].toObject();
    // Every measurement is listed, not only the ones set here.
    ASSERT_EQ(values.size(), kMeasureCount);
    const auto value = [&](const char* key) { return values[QLatin1String(key)].toObject(); };
    EXPECT_EQ(value("dryRunSensor")[QStringLiteral("value")].toInteger(), 120);
    EXPECT_EQ(value("dryRunSensor")[QStringLiteral("unit")].toString(), QStringLiteral("kOhm"));
    // Raw 125 in 0.1 A is divided by 10 and published as 12.5 with unit "A". Values with divider 1
    // stay integers, as 120 and 231 show.
    EXPECT_DOUBLE_EQ(value("currentL1")[QStringLiteral("value")].toDouble(), 12.5);
    EXPECT_EQ(value("currentL1")[QStringLiteral("unit")].toString(), QStringLiteral("A"));
    EXPECT_EQ(value("voltageL1")[QStringLiteral("value")].toInteger(), 231);
    // A negative raw value keeps its sign in the JSON.
    EXPECT_EQ(value("heat")[QStringLiteral("value")].toInteger(), -3);
    const QJsonObject lamps = o[QStringLiteral("lamps")].toObject();
    // Every lamp is listed; lamps not set here read "off".
    EXPECT_EQ(lamps.size(), kStationLampCount);
    EXPECT_EQ(lamps[QStringLiteral("pumpRelay1")].toString(), QStringLiteral("on"));
    EXPECT_EQ(lamps[QStringLiteral("fault")].toString(), QStringLiteral("blinking"));
    EXPECT_EQ(lamps[QStringLiteral("relayLocked")].toString(), QStringLiteral("off"));
    EXPECT_EQ(o[QStringLiteral("alarms")].toArray(), (QJsonArray{0, 31}));

    // Values read before a full pass, or from a silent device, are no
    // measurement.
    s.link = StationLink::NoAnswer;
    // Only the link changed from the first call while valuesRead is still true, so "valid" depends
    // on the link as well.
    EXPECT_FALSE(parse(telemetry_json::live(s))[QStringLiteral("valid")].toBool());
}

TEST(TelemetryJson, RecordAndAlarm)
{
    // A day-file record with just the fields each conversion needs.
    _tagSTRUCT_DATA r;
    r.link = 1;
    r.hour = 23;
    r.minute = 59;
    r.second = 58;
    // The alarm array is indexed by code: a nonzero element 7 is published as [7].
    r.alarms[7] = 1;
    // -7 in 0.1 A becomes -0.7: the division keeps the sign.
    r.values[8] = -7; // average current, 0.1 A
    // The date is given as day, month, year and published in ISO order; 41 is the record's index
    // within that day.
    const QJsonObject rec = parse(telemetry_json::record({7, 3, 2024}, 41, r));
    EXPECT_EQ(rec[QStringLiteral("date")].toString(), QStringLiteral("2024-03-07"));
    EXPECT_EQ(rec[QStringLiteral("index")].toInteger(), 41);
    EXPECT_EQ(rec[QStringLiteral("time")].toString(), QStringLiteral("23:59:58"));
    // A link field of 1 is published as linked true.
    EXPECT_TRUE(rec[QStringLiteral("linked")].toBool());
    EXPECT_EQ(rec[QStringLiteral("alarms")].toArray(), (QJsonArray{7}));
    EXPECT_DOUBLE_EQ(
        rec[QStringLiteral("values")].toObject()[QStringLiteral("currentAverage")].toDouble(),
        -0.7);

    telemetry_json::AlarmEvent e;
    e.onset = false;
    e.code = 16;
    e.text = QStringLiteral("Максимальный ток фазы");
    e.time = kNoon;
    const QJsonObject a = parse(telemetry_json::alarm(e));
    // An event with onset false is published as "clear".
    EXPECT_EQ(a[QStringLiteral("event")].toString(), QStringLiteral("clear"));
    EXPECT_EQ(a[QStringLiteral("code")].toInt(), 16);
    // Non-ASCII text comes back unchanged through the JSON.
    EXPECT_EQ(a[QStringLiteral("text")].toString(), e.text);
    // An event with no value publishes null, not an empty string.
    EXPECT_TRUE(a[QStringLiteral("value")].isNull());
}

TEST(AlarmTransitions, OnsetsAndClearsBetweenSnapshots)
{
    AlarmTransitions t;
    StationSnapshot s;
    s.time = kNoon;

    // Bits 16 and 3 are set while the rows list 16 first, so the event order below comes from the
    // codes and not from the rows.
    s.alarms = (1u << 16) | (1u << 3);
    s.activeRows = {row(16, "Maximum phase current", "12.5 A"), row(3, "Sensor failure", "------")};
    auto events = t.update(s);
    // One event per changed bit, in rising code order: 3 before 16.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].onset);
    EXPECT_EQ(events[0].code, 3);
    // A value of dashes is stored as an empty value.
    EXPECT_TRUE(events[0].value.isEmpty()) << "the list's dashes are no value";
    EXPECT_EQ(events[1].code, 16);
    EXPECT_EQ(events[1].value, QStringLiteral("12.5 A"));

    // The state kept between update calls means an unchanged mask yields no events.
    EXPECT_TRUE(t.update(s).empty()) << "nothing changed";

    // Bit 16 drops while bit 3 stays, so only 16 is cleared.
    s.alarms = 1u << 3;
    s.activeRows = {row(3, "Sensor failure", "------")};
    s.link = StationLink::NoAnswer;
    events = t.update(s);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].onset);
    EXPECT_EQ(events[0].code, 16);
    // The row for 16 is gone from this snapshot, so the clear's text comes from what was kept at
    // its onset.
    EXPECT_EQ(events[0].text, QStringLiteral("Maximum phase current")) << "the name of its onset";
    // The event carries the link of the snapshot that cleared it.
    EXPECT_EQ(events[0].link, StationLink::NoAnswer);
}

// A folder of day files written as the recorder writes them.
struct DayFolder
{
    // The folder and its files are removed along with the fixture.
    QTemporaryDir dir;

    QString path(const DayDate& d) const
    {
        // Uses the recorder's own file name for the day, so the feed finds the file as it would
        // find a real one.
        return QDir(dir.path()).filePath(day_file::fileName(d));
    }
    // Appends records whose first value is `first`, `first` + 1, ...
    void append(const DayDate& d, int count, int first)
    {
        DayFileWriter w(DayFileWriter::Durability::NoFlush);
        // Opening an existing day file must not fail, because appending to a day twice has to
        // extend that day's records.
        ASSERT_NE(int(w.open(path(d), d)), int(DayFileWriter::OpenResult::OpenFailed));
        for (int i = 0; i < count; ++i) {
            // A zeroed sample with only the first value set, so each record can be told apart by
            // that one number.
            LiveValues::Sample v{};
            v[0] = first + i;
            // The seconds are i % 60, so the time stays valid for any count.
            ASSERT_TRUE(w.append(day_file::encodeRecord(1, {12, 0, uint16_t(i % 60)}, {}, v)));
        }
    }
    // Every first value the feed gives from `at` on.
    std::vector<int> drain(DayFileFeed& feed, RecordPosition& at)
    {
        std::vector<int> got;
        _tagSTRUCT_DATA r;
        // The feed may move `at` on to a later day; the drain only steps `next` within the day.
        while (feed.next(at, r)) {
            got.push_back(r.values[0]);
            ++at.next;
        }
        return got;
    }
};

TEST(DayFileFeed, GivesTheRecordsInOrderAcrossDaysFromAPosition)
{
    DayFolder f;
    const DayDate d6{6, 3, 2024}, d7{7, 3, 2024}, d9{9, 3, 2024};
    f.append(d6, 3, 100);
    f.append(d7, 2, 200);
    f.append(d9, 2, 300);
    // Neither a file moved aside nor any other name is a day of this folder.
    QFile::copy(f.path(d7), QDir(f.dir.path()).filePath(QStringLiteral("08032024-replaced-1.db")));

    DayFileFeed feed(f.dir.path());
    // Starts at record 1 of d6, so 100 is skipped.
    RecordPosition at{d6, 1};
    // There is no file for d8, and the copy under another name is skipped, so d7 is followed
    // directly by d9.
    EXPECT_EQ(f.drain(feed, at), (std::vector<int>{101, 102, 200, 201, 300, 301}));
    // The position ends one past d9's last record.
    EXPECT_EQ(at, (RecordPosition{d9, 2}));

    // The recorder goes on in today's file, and then in tomorrow's.
    f.append(d9, 1, 302);
    // Records appended to the day already being read are found with no notice.
    EXPECT_EQ(f.drain(feed, at), (std::vector<int>{302}));
    const DayDate d10{10, 3, 2024};
    f.append(d10, 1, 400);
    // The feed is told about the new day before the drain reaches its file.
    feed.newRecordOn(d10);
    EXPECT_EQ(f.drain(feed, at), (std::vector<int>{400}));

    // end gives the position after the last record of the latest day file, here d10 with one
    // record, even when the day asked for is later.
    EXPECT_EQ(feed.end({11, 3, 2024}), (RecordPosition{d10, 1}));
    // For a folder that does not exist, end is record 0 of the day asked for.
    EXPECT_EQ(DayFileFeed(QDir(f.dir.path()).filePath(QStringLiteral("none"))).end(d10),
              (RecordPosition{d10, 0}));
}

TEST(DayFileFeed, AFileRecordedAnewIsReadFromItsStart)
{
    DayFolder f;
    const DayDate d{7, 3, 2024};
    f.append(d, 5, 0);
    DayFileFeed feed(f.dir.path());
    // Position 5 is already past the last of the file's five records.
    RecordPosition at{d, 5};
    ASSERT_TRUE(f.drain(feed, at).empty());

    ASSERT_TRUE(QFile::remove(f.path(d)));
    f.append(d, 2, 50);
    // The new file holds fewer records than the position's 5, so the feed reads it from record 0
    // and does not wait for a sixth.
    EXPECT_EQ(f.drain(feed, at), (std::vector<int>{50, 51}));
}

TEST(RecordPositionFile, SurvivesARestartAndRefusesNonsense)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mqtt_sent.txt"));
    record_position::Stored out;
    int error = 0;
    // A missing file is reported as Missing, not as Unreadable.
    EXPECT_EQ(record_position::read(path, out, &error), record_position::ReadResult::Missing);

    // A large next index (86400) must survive the write and the read.
    const record_position::Stored in{QStringLiteral("mqtt://b:1883/hlc20/north"),
                                     {{7, 3, 2024}, 86400}};
    ASSERT_TRUE(record_position::write(path, in, &error));
    ASSERT_EQ(record_position::read(path, out, &error), record_position::ReadResult::Ok);
    EXPECT_EQ(out.destination, in.destination);
    EXPECT_EQ(out.position, in.position);

    // Contents to reject: empty text, an impossible date, a next that is not a number, and no next
    // line at all.
    for (const char* bad :
         {"", "date=2024-02-30\nnext=1\n", "date=2024-03-07\nnext=x\n", "date=2024-03-07\n"}) {
        SCOPED_TRACE(bad);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_EQ(record_position::read(path, out, &error),
                  record_position::ReadResult::Unreadable);
    }
    // A directory in place of the file is Unreadable and sets the error to EINVAL.
    EXPECT_EQ(record_position::read(dir.path(), out, &error),
              record_position::ReadResult::Unreadable);
    EXPECT_EQ(error, EINVAL);
}

} // namespace
