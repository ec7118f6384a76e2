#pragma once
// The station's telemetry: what the poll cycle sees and the recorder
// stores, published to an MQTT broker under <prefix>/<station>/:
//
//   status  "online" / "offline", retained; "offline" is also the last will
//   live    one JSON object per poll pass, at most one a second, retained
//   alarm   one JSON object per alarm onset and clear, QoS 1
//   record  every record of the day files, QoS 1, oldest first
//
// docs/mqtt.md describes the topics and the JSON. Nothing is ever taken
// from the broker: the client subscribes to nothing.
//
// Threads: the publisher has a thread of its own that connects, publishes
// and reconnects (pauses of 1 s doubling up to 60 s). The poll thread, the
// GUI thread and the recorder hand it snapshots and record notices through
// the observer calls, which copy under a lock and return at once, so a slow
// or absent broker never holds up polling, recording or the window.
//
// Records (store and forward): the day files are the store. The publisher
// keeps the position of the last record the broker acknowledged, in a
// small file beside the day files (rewritten atomically, at most once a
// second and at the stop). While the broker cannot be reached nothing is
// sent and nothing is lost; once it can, the records written meanwhile go
// out oldest first, a window of them at a time. A record handed to the
// client before a lost connection is sent again by the client on the
// reconnect, never by us, so a clean reconnect doubles nothing. After a
// crash or a power cut, the records sent since the position was last
// written are sent again: delivery is at least once, and (date, index) in
// each record lets a subscriber drop a repeat. Only one program per folder
// sends its records (a lock file); another one publishes live values and
// alarms only.
//
// Alarms that come and go while the broker is away wait in a queue (up to
// a thousand; beyond that the oldest are dropped and the log says how
// many). The live value is not queued: the next pass brings a fresh one.

#include "database/recorder.h"
#include "foundation/folder_lock.h"
#include "foundation/mqtt_settings.h"
#include "foundation/worker_thread.h"
#include "station/station_snapshot.h"
#include "telemetry/alarm_transitions.h"
#include "telemetry/mqtt_client.h"
#include "telemetry/record_feed.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

class CLanguage;
class Clock;

// The link to the broker as the main window shows it.
enum class BrokerState {
    Off,        // telemetry is switched off
    NotStarted, // the settings or a file it needs are wrong
    Connecting,
    Connected,
    Retrying, // the broker cannot be reached; the next try is planned
    Refused,  // the broker said no (login, authorisation, version)
};

struct BrokerStatus
{
    BrokerState state = BrokerState::Off;
    QString text; // in the station's language, for the window and the log

    bool operator==(const BrokerStatus&) const = default;
};

// The state in a word or two, for the main window's broker row.
QString brokerStateText(BrokerState state, const CLanguage& language);

class TelemetryPublisher final : public StationObserver, public RecordObserver
{
public:
    using Ms = std::chrono::milliseconds;
    struct Options
    {
        Ms firstRetry{1000};
        Ms lastRetry{60000};
        // At most one live message per this time.
        Ms liveInterval{1000};
        Ms positionSaveInterval{1000};
        // How often the folder is looked at for day files another program
        // records, and the sending lock tried again when another has it.
        Ms rescanInterval{10000};
        Ms lockRetryInterval{30000};
        // How long the stop waits for the broker to acknowledge what is
        // on its way.
        Ms stopGrace{2000};
        // Records on their way to the broker at once.
        int recordWindow = 20;
        size_t alarmQueueLimit = 1000;
        // Where the log lines go; empty: standard error.
        std::function<void(const QString&)> log;
        // What was wrong with the settings when they were read (a port of
        // 70000 in the profile): start() then says so instead of starting.
        QString settingsProblem;
    };

    // `dayFileFolder` holds the day files and the position file.
    // `language` is the station's; `clock` gives the dates and times of
    // the messages. All must outlive the publisher.
    TelemetryPublisher(MqttSettings settings, QString dayFileFolder, const CLanguage& language,
                       Clock& clock, Options options);
    TelemetryPublisher(MqttSettings settings, QString dayFileFolder, const CLanguage& language,
                       Clock& clock);
    // Stops as stop() does.
    ~TelemetryPublisher() override;
    TelemetryPublisher(const TelemetryPublisher&) = delete;
    TelemetryPublisher& operator=(const TelemetryPublisher&) = delete;

    // Checks the settings, fixes where the records start and starts the
    // thread. False when the settings are off or wrong, or the thread
    // could not start; status() says why.
    bool start();
    // Says "offline", waits up to stopGrace for what is on its way, keeps
    // the position and disconnects. Safe to call more than once.
    void stop();

    BrokerStatus status() const;
    // Runs on the publisher's thread whenever status() changes; it must
    // only hand the news on (a queued call to the window). Once this
    // returns, the listener it replaced runs no more.
    void setStatusListener(std::function<void()> listener);

    // StationObserver, RecordObserver: any thread, never blocking.
    void stationUpdated(const StationSnapshot& snapshot) override;
    void recordStored(const DayDate& date, uint64_t index) override;

    // What went out and came back, for tests and the benchmark.
    struct Counters
    {
        uint64_t live = 0;
        uint64_t alarms = 0;
        uint64_t recordsSent = 0;
        uint64_t recordsAcknowledged = 0;
    };
    Counters counters() const;
    // The position of the next record to send after what the broker has
    // acknowledged.
    RecordPosition acknowledged() const;
    QString positionFile() const;
    const MqttSettings& settings() const { return m_settings; }

private:
    struct InFlight
    {
        int mid = 0;
        RecordPosition after;
        bool acked = false;
    };
    using Clocked = std::chrono::steady_clock::time_point;

    void run();
    void log(const QString& line);
    void setStatus(BrokerState state, const QString& text, const QString& logKey = {});
    void wake();
    void drainWake();
    QByteArray topic(const char* leaf) const;

    // On the publisher's thread.
    bool beginConnect();
    void retryLater(BrokerState state, const QString& reason);
    // Why a connection failed or ended, from libmosquitto's code.
    QString failureReason(int error, int systemError, bool wasConnected) const;
    void onConnack(int code);
    void onDisconnected(int error, int systemError);
    void onPublished(int mid);
    void publishPending(Clocked now);
    void publishRecords();
    void maintain(Clocked now);
    void savePosition();
    void tryForwarding();
    void finish();
    int timeoutMs(Clocked now) const;

    const MqttSettings m_settings;
    const QString m_folder;
    const CLanguage& m_language;
    Clock& m_clock;
    const Options m_options;
    const QByteArray m_topicBase;
    const QString m_destination;

    // Shared with the observers, under m_mutex.
    mutable std::mutex m_mutex;
    std::optional<StationSnapshot> m_pendingLive;
    std::chrono::steady_clock::time_point m_pendingLiveAt{}; // when it was handed over
    AlarmTransitions m_transitions;
    std::deque<telemetry_json::AlarmEvent> m_alarmQueue;
    uint64_t m_alarmsDropped = 0;
    std::optional<DayDate> m_newestRecord;
    BrokerStatus m_status;
    // Held while the listener runs, so replacing it waits for a call that
    // is under way.
    std::mutex m_listenerMutex;
    std::function<void()> m_statusListener;
    Counters m_counters;
    RecordPosition m_acked;

    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_wakePending{false};

    // The publisher thread's own.
    MqttClient m_client;
    DayFileFeed m_feed;
    FolderLock m_sendLock;
    bool m_forwarding = false;
    RecordPosition m_sendNext;
    std::deque<InFlight> m_inFlight;
    bool m_connected = false;
    bool m_onlinePending = false;
    int m_refusedCode = 0;
    int m_offlineMid = -1;
    bool m_offlineAcked = false;
    Ms m_backoff;
    Clocked m_nextAttempt{};
    // When the last live message's pass was handed over. The one-a-second
    // rule counts from there, not from its sending, so a publisher that
    // was late once is not late at every message after.
    Clocked m_lastLive{};
    Clocked m_lastSave{};
    Clocked m_nextRescan{};
    Clocked m_nextLockTry{};
    bool m_positionDirty = false;
    bool m_passwordWarned = false;
    QString m_lastLogKey;
    bool m_started = false;
    bool m_stopped = false;

    // Last: the thread ends before anything it uses goes away.
    WorkerThread m_worker;
};
