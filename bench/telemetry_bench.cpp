// Many stations on one broker: one process drives N stations (200 by
// default) through the publishing code of the panel and hlc20-station
// (TelemetryPublisher, each with its own client, thread and day files) into
// one Debian mosquitto on loopback, and a control room in a child process
// subscribes to everything with QoS 1.
//
//   steady   each station makes one poll pass and stores one record a
//            second, as a station recording at the default interval does;
//            an alarm comes or goes every ten seconds at each station.
//   backlog  the broker was away: each station has B records waiting in its
//            day file and forwards them as fast as acknowledgments allow.
//   peer     the same number of QoS 1 messages of the same size from N bare
//            libmosquitto clients (libmosquitto's own threaded loop, twenty
//            in flight), against which the backlog is a ratio.
//
// It prints messages per second delivered to the control room, end-to-end
// latency of the live messages (pass to control room), and the CPU of the
// broker, the stations' process and the control room.
//
//   telemetry_bench [stations, default 200] [steady seconds, default 20]
//                   [backlog records per station, default 500]

#include "database/day_file.h"
#include "foundation/clock.h"
#include "foundation/language.h"
#include "support/broker_process.h"
#include "telemetry/telemetry_json.h"
#include "telemetry/telemetry_publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kLatencyBuckets = 10000; // 1 ms each, the last one for "later"

// What the control room counts, in memory shared with the bench.
struct Counts
{
    std::atomic<uint64_t> live{0};
    std::atomic<uint64_t> alarm{0};
    std::atomic<uint64_t> record{0};
    std::atomic<uint64_t> other{0};
    std::atomic<uint64_t> latency[kLatencyBuckets];
    std::atomic<int> ready{0};
};

int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// --- the control room, in a process of its own -----------------------------

void controlRoom(int port, Counts* counts)
{
    mosquitto_lib_init();
    mosquitto* m = mosquitto_new("bench-control-room", true, counts);
    mosquitto_max_inflight_messages_set(m, 0);
    mosquitto_connect_callback_set(m, [](mosquitto* c, void*, int rc) {
        if (rc == 0)
            mosquitto_subscribe(c, nullptr, "hlc20/#", 1);
    });
    mosquitto_subscribe_callback_set(
        m, [](mosquitto*, void* o, int, int, const int*) { static_cast<Counts*>(o)->ready = 1; });
    mosquitto_message_callback_set(m, [](mosquitto*, void* o, const mosquitto_message* msg) {
        auto* c = static_cast<Counts*>(o);
        const char* leaf = std::strrchr(msg->topic, '/');
        if (leaf && std::strcmp(leaf, "/live") == 0) {
            ++c->live;
            // "time":"2024-03-07T12:00:01.250+01:00": the pass's wall time.
            const std::string payload(static_cast<const char*>(msg->payload),
                                      size_t(msg->payloadlen));
            const size_t at = payload.find("\"time\":\"");
            const size_t end = at == std::string::npos ? at : payload.find('"', at + 8);
            if (end != std::string::npos) {
                const QString text = QString::fromStdString(payload.substr(at + 8, end - at - 8));
                const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
                if (t.isValid()) {
                    const int64_t ms = std::clamp<int64_t>(nowMs() - t.toMSecsSinceEpoch(), 0,
                                                           kLatencyBuckets - 1);
                    ++c->latency[ms];
                }
            }
        } else if (leaf && std::strcmp(leaf, "/alarm") == 0) {
            ++c->alarm;
        } else if (leaf && std::strcmp(leaf, "/record") == 0) {
            ++c->record;
        } else {
            ++c->other;
        }
    });
    if (mosquitto_connect(m, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS)
        _exit(1);
    mosquitto_loop_forever(m, -1, 1);
    _exit(0);
}

// --- CPU --------------------------------------------------------------------

double cpuSecondsOf(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(f, line);
    // Fields after the command in brackets: utime and stime are 14 and 15.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ownCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct CpuWatch
{
    CpuWatch(pid_t broker, pid_t room) : broker(broker), room(room) { reset(); }
    void reset()
    {
        start = Steady::now();
        b0 = cpuSecondsOf(broker);
        r0 = cpuSecondsOf(room);
        s0 = ownCpuSeconds();
    }
    void print(const char* phase) const
    {
        const double wall = std::chrono::duration<double>(Steady::now() - start).count();
        std::printf("  %-8s CPU of one core: broker %5.1f %%, stations %5.1f %%, control room "
                    "%5.1f %%\n",
                    phase, 100 * (cpuSecondsOf(broker) - b0) / wall,
                    100 * (ownCpuSeconds() - s0) / wall, 100 * (cpuSecondsOf(room) - r0) / wall);
    }
    pid_t broker, room;
    Steady::time_point start;
    double b0 = 0, r0 = 0, s0 = 0;
};

// --- the stations -----------------------------------------------------------

struct Station
{
    QString folder;
    std::unique_ptr<TelemetryPublisher> publisher;
    std::unique_ptr<DayFileWriter> file;
};

DayDate today()
{
    const QDate d = QDate::currentDate();
    return {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
}

std::array<uint8_t, day_file::kRecordSize> sampleRecord(uint64_t i)
{
    LiveValues::Sample v{};
    for (int k = 0; k < kMeasureCount; ++k)
        v[size_t(k)] = int32_t(100 + k + i % 50);
    const QTime t = QTime::currentTime();
    return day_file::encodeRecord(
        1, {uint16_t(t.hour()), uint16_t(t.minute()), uint16_t(t.second())}, {}, v);
}

uint64_t waitUntil(const std::atomic<uint64_t>& counter, uint64_t target, int timeoutS)
{
    const auto deadline = Steady::now() + std::chrono::seconds(timeoutS);
    while (counter.load() < target && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load();
}

void printLatency(Counts* c)
{
    std::vector<uint64_t> h(kLatencyBuckets);
    uint64_t total = 0;
    for (int i = 0; i < kLatencyBuckets; ++i)
        total += h[size_t(i)] = c->latency[i].exchange(0);
    if (total == 0)
        return;
    const auto pct = [&](double p) {
        uint64_t seen = 0;
        for (int i = 0; i < kLatencyBuckets; ++i)
            if ((seen += h[size_t(i)]) >= uint64_t(p * double(total)))
                return i;
        return kLatencyBuckets - 1;
    };
    int max = 0;
    for (int i = 0; i < kLatencyBuckets; ++i)
        if (h[size_t(i)])
            max = i;
    std::printf("  live latency, pass to control room: median %d ms, p99 %d ms, max %d ms "
                "(%" PRIu64 " messages)\n",
                pct(0.5), pct(0.99), max, total);
}

// The peer: bare libmosquitto clients, each publishing `each` QoS 1
// messages of `size` bytes with at most twenty unacknowledged (as the
// publisher's window), the next one from the acknowledgment of the last, on
// libmosquitto's own threads: the client library and the broker alone.
struct PeerClient
{
    mosquitto* m = nullptr;
    std::string topic;
    const std::string* payload = nullptr;
    std::atomic<int> left{0};
    std::atomic<bool> connected{false};

    void publishOne()
    {
        if (left.fetch_sub(1) > 0)
            mosquitto_publish(m, nullptr, topic.c_str(), int(payload->size()), payload->data(), 1,
                              false);
    }
};

double peerSeconds(int port, int clients, int each, int size, Counts* counts)
{
    const std::string payload(size_t(size), 'x');
    std::vector<std::unique_ptr<PeerClient>> all;
    for (int i = 0; i < clients; ++i) {
        auto c = std::make_unique<PeerClient>();
        c->m = mosquitto_new(nullptr, true, c.get());
        c->topic = "hlc20/peer" + std::to_string(i) + "/record";
        c->payload = &payload;
        c->left = each;
        mosquitto_publish_callback_set(c->m, [](mosquitto*, void* self, int) {
            static_cast<PeerClient*>(self)->publishOne();
        });
        mosquitto_connect_callback_set(c->m, [](mosquitto*, void* self, int rc) {
            static_cast<PeerClient*>(self)->connected = rc == 0;
        });
        const int rc = mosquitto_connect(c->m, "127.0.0.1", port, 60);
        const int loop = mosquitto_loop_start(c->m);
        if (rc != MOSQ_ERR_SUCCESS || loop != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "peer %d: connect %s, loop %s\n", i, mosquitto_strerror(rc),
                         mosquitto_strerror(loop));
            c->connected = true; // not waited for; the run is then marked incomplete
        }
        all.push_back(std::move(c));
    }
    // Messages handed over before the broker's answer to the connect wait
    // in libmosquitto for good: start once every client is in.
    for (auto& c : all)
        while (!c->connected.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t before = counts->record.load();
    const auto start = Steady::now();
    for (auto& c : all)
        for (int n = 0; n < 20; ++n)
            c->publishOne();
    waitUntil(counts->record, before + uint64_t(clients) * uint64_t(each), 600);
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    for (auto& c : all) {
        mosquitto_disconnect(c->m);
        mosquitto_loop_stop(c->m, false);
        mosquitto_destroy(c->m);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int stations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int steadySeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int backlog = argc > 3 ? std::max(1, std::atoi(argv[3])) : 500;
    QCoreApplication app(argc, argv);
    // 200 clients and their day files: more descriptors than a shell gives.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("broker"));
    BrokerProcess broker(dir.filePath(QStringLiteral("broker")).toStdString());
    std::string error;
    if (!broker.start({}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const pid_t brokerPid = broker.pid();

    auto* counts = static_cast<Counts*>(
        mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (counts) Counts();
    const pid_t room = fork();
    if (room == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        controlRoom(broker.port(), counts);
    }
    while (!counts->ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::printf("telemetry_bench: %d stations, one broker (mosquitto, loopback), %u CPUs\n",
                stations, std::thread::hardware_concurrency());
    CLanguage language;
    language.setLanguage(1);
    TelemetryPublisher::Options options;
    options.log = [](const QString&) {};
    std::vector<Station> all(static_cast<size_t>(stations));
    for (int i = 0; i < stations; ++i) {
        Station& s = all[size_t(i)];
        s.folder = dir.filePath(QStringLiteral("s%1").arg(i));
        QDir().mkpath(s.folder);
        MqttSettings m;
        m.enabled = true;
        m.host = QStringLiteral("127.0.0.1");
        m.port = broker.port();
        m.station = QStringLiteral("s%1").arg(i);
        s.publisher = std::make_unique<TelemetryPublisher>(m, s.folder, language,
                                                           SystemClock::instance(), options);
        s.publisher->start();
        s.file = std::make_unique<DayFileWriter>(DayFileWriter::Durability::NoFlush);
        s.file->open(QDir(s.folder).filePath(day_file::fileName(today())), today());
    }
    for (Station& s : all)
        while (s.publisher->status().state != BrokerState::Connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // --- steady ---
    CpuWatch cpu(brokerPid, room);
    const uint64_t received0 = counts->live + counts->alarm + counts->record;
    const auto begin = Steady::now();
    for (int second = 0; second < steadySeconds; ++second) {
        const auto tick = begin + std::chrono::seconds(second);
        std::this_thread::sleep_until(tick);
        for (int i = 0; i < stations; ++i) {
            Station& s = all[size_t(i)];
            StationSnapshot snap;
            snap.time = QDateTime::currentDateTime();
            snap.link = StationLink::Connected;
            snap.valuesRead = true;
            snap.values[0] = 100 + second;
            // An alarm at each station comes and goes every ten seconds,
            // the stations spread over them.
            if (((second + i) / 10) % 2 == 1) {
                snap.alarms = 1u << 16;
                AlarmRow row;
                row.code = 16;
                row.active = true;
                row.name = QStringLiteral("Maximum phase current");
                row.value = QStringLiteral("12.5 A");
                snap.activeRows.push_back(row);
            }
            s.publisher->stationUpdated(snap);
            if (s.file->append(sampleRecord(s.file->nextIndex())))
                s.publisher->recordStored(today(), s.file->nextIndex() - 1);
        }
    }
    std::this_thread::sleep_until(begin + std::chrono::seconds(steadySeconds));
    const double steadyWall = std::chrono::duration<double>(Steady::now() - begin).count();
    const uint64_t received = counts->live + counts->alarm + counts->record - received0;
    std::printf("steady (a pass and a record a second per station, %d s):\n", steadySeconds);
    std::printf("  delivered %.0f messages/s (live %" PRIu64 ", alarm %" PRIu64 ", record %" PRIu64
                ")\n",
                double(received) / steadyWall, counts->live.load(), counts->alarm.load(),
                counts->record.load());
    cpu.print("steady");
    printLatency(counts);

    // --- backlog: the broker was away, the records waited in the files ---
    for (Station& s : all)
        s.publisher->stop();
    // What the broker still has on its way to the control room arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t recordsBefore = counts->record.load();
    for (Station& s : all)
        for (int n = 0; n < backlog; ++n)
            s.file->append(sampleRecord(s.file->nextIndex()));
    const QByteArray samplePayload = telemetry_json::record(today(), 12345, _tagSTRUCT_DATA{});
    for (Station& s : all) {
        MqttSettings m = s.publisher->settings();
        s.publisher = std::make_unique<TelemetryPublisher>(m, s.folder, language,
                                                           SystemClock::instance(), options);
    }
    cpu.reset();
    const auto backlogStart = Steady::now();
    for (Station& s : all)
        s.publisher->start();
    const uint64_t target = recordsBefore + uint64_t(stations) * uint64_t(backlog);
    const uint64_t got = waitUntil(counts->record, target, 600);
    const double ours = std::chrono::duration<double>(Steady::now() - backlogStart).count();
    const double ourRate = double(got - recordsBefore) / ours;
    std::printf("backlog (%d records waiting at each station):\n", backlog);
    std::printf("  delivered %" PRIu64 " records in %.2f s: %.0f records/s%s\n",
                got - recordsBefore, ours, ourRate, got < target ? " (INCOMPLETE)" : "");
    cpu.print("backlog");
    // Their descriptors go before the peer's clients come: libmosquitto's
    // own loop waits with select(), which takes none numbered 1024 or more.
    all.clear();

    // --- the peer ---
    cpu.reset();
    const uint64_t peerBefore = counts->record.load();
    const double peer =
        peerSeconds(broker.port(), stations, backlog, int(samplePayload.size()), counts);
    const uint64_t peerGot = counts->record.load() - peerBefore;
    const double peerRate = double(peerGot) / peer;
    std::printf("peer (bare libmosquitto clients, %d-byte QoS 1 messages, twenty in flight):\n",
                int(samplePayload.size()));
    std::printf("  delivered %" PRIu64 " messages in %.2f s: %.0f messages/s%s\n", peerGot, peer,
                peerRate, peerGot < uint64_t(stations) * uint64_t(backlog) ? " (INCOMPLETE)" : "");
    cpu.print("peer");
    std::printf("ratio backlog / peer: %.2f (1.0: the publishing code costs nothing beside the "
                "client library)\n",
                ourRate / peerRate);

    kill(room, SIGKILL);
    waitpid(room, nullptr, 0);
    broker.stop();
    return 0;
}
