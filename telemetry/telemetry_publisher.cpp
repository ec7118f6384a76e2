/*
 * Publishes the station's live values, alarm changes and day-file records to an MQTT broker from a
 * thread of its own. Observers on other threads only queue under m_mutex and write a byte to a
 * pipe. run() waits on the client's socket and on that pipe, connects with a doubling back-off,
 * publishes what is pending and now and then saves the acknowledged record position. Records are
 * forwarded only while this process holds the folder's send lock; the stored position advances
 * only over records the broker acknowledged in order, so a restart sends again from the first
 * unacknowledged one.
 */
#include "telemetry/telemetry_publisher.h"

#include "foundation/clock.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/station_text.h"
#include "telemetry/telemetry_json.h"

#include <QDir>
#include <QFile>
#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

constexpr int kMaxStepMs = 1000; // the keep-alive wants a look once a second

// The local calendar date of `t`, in DayDate's field order: day, month, year.
DayDate dateOf(const QDateTime& t)
{
    const QDate d = t.date();
    return {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
}

void wipe(QByteArray& secret)
{
    // The password leaves no copy of ours behind in freed memory.
    if (!secret.isEmpty())
        std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

TelemetryPublisher::TelemetryPublisher(MqttSettings settings, QString dayFileFolder,
                                       const CLanguage& language, Clock& clock)
    : TelemetryPublisher(std::move(settings), std::move(dayFileFolder), language, clock, Options())
{
}

TelemetryPublisher::TelemetryPublisher(MqttSettings settings, QString dayFileFolder,
                                       const CLanguage& language, Clock& clock, Options options)
    : m_settings(std::move(settings)), m_folder(std::move(dayFileFolder)), m_language(language),
      m_clock(clock), m_options(std::move(options)), m_topicBase(m_settings.topicBase().toUtf8()),
      m_destination(m_settings.brokerText() + u'/' + m_settings.topicBase()),
      m_client({[this](int code) { onConnack(code); },
                [this](int error, int systemError) { onDisconnected(error, systemError); },
                [this](int mid) { onPublished(mid); }}),
      m_feed(m_folder), m_sendLock(m_folder, QStringLiteral("mqtt_sending.lock")),
      m_backoff(m_options.firstRetry)
{
    m_status.text = m_language.text(station_text::kMqttOff);
    // The read end is handed to step() as the wake-up descriptor. Non-blocking, so wake() never
    // blocks and drainWake() stops when the pipe is empty. When pipe2 fails, start() refuses,
    // reporting EMFILE.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

TelemetryPublisher::~TelemetryPublisher()
{
    // The thread is joined before the pipe is closed, because the thread waits on its read end.
    stop();
    if (m_wakeRead >= 0)
        ::close(m_wakeRead);
    if (m_wakeWrite >= 0)
        ::close(m_wakeWrite);
}

QByteArray TelemetryPublisher::topic(const char* leaf) const
{
    // A topic base "plant/st1" and the leaf "record" give "plant/st1/record".
    return m_topicBase + '/' + leaf;
}

QString TelemetryPublisher::positionFile() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(record_position::kFileName));
}

void TelemetryPublisher::log(const QString& line)
{
    // A log callback replaces stderr entirely.
    if (m_options.log) {
        m_options.log(line);
        return;
    }
    const QByteArray out = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", out.constData());
    std::fflush(stderr);
}

void TelemetryPublisher::setStatus(BrokerState state, const QString& text, const QString& logKey)
{
    {
        // m_mutex covers only the comparison and the store; logging and the listener run after it
        // is released, so a listener may call status() without deadlocking.
        std::lock_guard lock(m_mutex);
        const BrokerStatus next{state, text};
        if (m_status == next)
            return;
        m_status = next;
    }
    // The window shows every change (the seconds to the next try too); the
    // log only what is new, so a broker that stays away for a day costs a
    // line, not one a minute.
    const QString key = logKey.isEmpty() ? text : logKey;
    // m_lastLogKey is shared with savePosition(): when status lines and position errors alternate,
    // each one is logged again.
    if (key != m_lastLogKey) {
        m_lastLogKey = key;
        log(text);
    }
    // The listener runs under m_listenerMutex, so setStatusListener() cannot replace it while it
    // runs.
    std::lock_guard lock(m_listenerMutex);
    if (m_statusListener)
        m_statusListener();
}

BrokerStatus TelemetryPublisher::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void TelemetryPublisher::setStatusListener(std::function<void()> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_statusListener = std::move(listener);
}

QString brokerStateText(BrokerState state, const CLanguage& language)
{
    switch (state) {
    case BrokerState::Off:
        return language.text(station_text::kBrokerOff);
    case BrokerState::NotStarted:
        return language.text(station_text::kBrokerNotStarted);
    case BrokerState::Connecting:
        return language.text(station_text::kBrokerConnecting);
    case BrokerState::Connected:
        return language.text(station_text::kBrokerConnected);
    case BrokerState::Retrying:
        return language.text(station_text::kBrokerRetrying);
    case BrokerState::Refused:
        return language.text(station_text::kBrokerRefused);
    }
    return {};
}

TelemetryPublisher::Counters TelemetryPublisher::counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

RecordPosition TelemetryPublisher::acknowledged() const
{
    std::lock_guard lock(m_mutex);
    return m_acked;
}

// ---------------------------------------------------------------------------
// Observers: copy, wake the thread, return.

void TelemetryPublisher::stationUpdated(const StationSnapshot& snapshot)
{
    bool news = false;
    {
        std::lock_guard lock(m_mutex);
        // Every snapshot is compared, even those the one-a-second live
        // message skips, so no alarm change is missed.
        for (auto& e : m_transitions.update(snapshot)) {
            // The queue is bounded: the oldest event gives way, and the number dropped is logged
            // at the next successful connack.
            if (m_alarmQueue.size() >= m_options.alarmQueueLimit) {
                m_alarmQueue.pop_front();
                ++m_alarmsDropped;
            }
            m_alarmQueue.push_back(std::move(e));
            news = true;
        }
        // A live value already waiting has its time to go planned; a newer
        // one only takes its place.
        news = news || !m_pendingLive;
        m_pendingLive = snapshot;
        // The arrival time becomes m_lastLive once sent, so the live interval is counted from when
        // the snapshot came, not from when it left.
        m_pendingLiveAt = Steady::now();
    }
    if (news)
        wake();
}

// Only the date matters to the feed; the index is not used.
void TelemetryPublisher::recordStored(const DayDate& date, uint64_t)
{
    {
        std::lock_guard lock(m_mutex);
        m_newestRecord = date;
    }
    wake();
}

void TelemetryPublisher::wake()
{
    // Only the first wake after a drain writes a byte; later calls find the flag set and write
    // nothing, so the pipe cannot fill up.
    if (m_wakeWrite >= 0 && !m_wakePending.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &byte, 1);
    }
}

void TelemetryPublisher::drainWake()
{
    if (m_wakeRead < 0)
        return;
    // The flag is cleared before reading, so a wake() that arrives during the drain writes a new
    // byte and is not lost.
    m_wakePending.store(false);
    char buffer[64];
    while (::read(m_wakeRead, buffer, sizeof buffer) > 0) {
    }
}

// ---------------------------------------------------------------------------

bool TelemetryPublisher::start()
{
    // Once the thread has started, even if it was stopped since, start() does nothing and reports
    // true.
    if (m_started)
        return true;
    if (!m_options.settingsProblem.isEmpty()) {
        setStatus(BrokerState::NotStarted,
                  m_language.text(station_text::kMqttNotStarted).arg(m_options.settingsProblem));
        return false;
    }
    if (!m_settings.enabled) {
        setStatus(BrokerState::Off, m_language.text(station_text::kMqttOff));
        return false;
    }
    const auto notStarted = [this](const QString& reason) {
        setStatus(BrokerState::NotStarted,
                  m_language.text(station_text::kMqttNotStarted).arg(reason));
        return false;
    };
    const QList<mqtt_settings::Error> errors = mqtt_settings::validate(m_settings);
    if (!errors.isEmpty())
        return notStarted(mqtt_settings::errorText(errors.first(), m_language));
    if (m_wakeRead < 0)
        return notStarted(file_error::reasonText(EMFILE, m_language));
    // The CA file is checked here so that the window gets a reason in the station's language, not
    // only libmosquitto's refusal.
    if (m_settings.tls && !m_settings.caFile.isEmpty() &&
        ::access(QFile::encodeName(m_settings.caFile).constData(), R_OK) != 0)
        return notStarted(m_language.text(station_text::kCaFileUnreadable)
                              .arg(m_settings.caFile, file_error::reasonText(errno, m_language)));
    QString error;
    if (!m_client.configure(m_settings, QString::fromUtf8(topic("status")),
                            QByteArrayLiteral("offline"), &error))
        return notStarted(error);

    // Where the records start is fixed now, before the recorder writes
    // another one: whatever it writes from here on is sent.
    tryForwarding();
    m_started = m_worker.start([this] { run(); });
    if (!m_started)
        return notStarted(file_error::reasonText(EAGAIN, m_language));
    return true;
}

void TelemetryPublisher::tryForwarding()
{
    QString holder;
    // Another process holds the folder's send lock; maintain() tries again after
    // lockRetryInterval, and the live and alarm messages go out meanwhile.
    if (!m_sendLock.acquire(&holder)) {
        if (!m_forwarding)
            log(m_language.text(station_text::kForwardingElsewhere)
                    .arg(QDir::toNativeSeparators(m_folder)));
        m_nextLockTry = Steady::now() + m_options.lockRetryInterval;
        return;
    }
    m_forwarding = true;
    const QString path = positionFile();
    record_position::Stored stored;
    int error = 0;
    RecordPosition start;
    bool save = false;
    switch (record_position::read(path, stored, &error)) {
    case record_position::ReadResult::Ok:
        // A stored position counts only for the same broker and topic base.
        if (stored.destination == m_destination) {
            start = stored.position;
            break;
        }
        // Another broker or another station name: its history starts now.
        start = m_feed.end(dateOf(m_clock.localTime()));
        save = true;
        break;
    case record_position::ReadResult::Missing:
        start = m_feed.end(dateOf(m_clock.localTime()));
        save = true;
        break;
    // A damaged file restarts at record 0 of today: today's records are sent again, while earlier
    // days are not.
    case record_position::ReadResult::Unreadable:
        log(m_language.text(station_text::kPositionUnreadable)
                .arg(QDir::toNativeSeparators(path), file_error::reasonText(error, m_language)));
        start = {dateOf(m_clock.localTime()), 0};
        save = true;
        break;
    }
    {
        std::lock_guard lock(m_mutex);
        // The acknowledged and the next-to-send positions start equal: nothing is in flight.
        m_acked = start;
    }
    m_sendNext = start;
    // The start may lie on an older day, so the next call of next() must be able to list the
    // folder.
    m_feed.rescan();
    if (save) {
        m_positionDirty = true;
        // Written at once, so the chosen start survives a crash before the first acknowledgement.
        savePosition();
    }
}

void TelemetryPublisher::stop()
{
    // Does nothing when the thread never started or was already stopped.
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    m_worker.requestStop();
    // The wake-up makes step() return at once instead of waiting out its timeout.
    wake();
    m_worker.join();
}

// ---------------------------------------------------------------------------
// The publisher's thread.

void TelemetryPublisher::run()
{
    // The first connect is attempted at once; the first rescan waits one interval.
    m_nextAttempt = Steady::now();
    m_nextRescan = Steady::now() + m_options.rescanInterval;
    while (!m_worker.stopRequested()) {
        const Clocked now = Steady::now();
        // beginConnect() failing has already set m_nextAttempt through retryLater(), so the next
        // turn skips the connect and step() waits until then.
        if (!m_connected && !m_client.hasSocket() && now >= m_nextAttempt && !beginConnect())
            continue;
        // onConnack, onDisconnected and onPublished run inside step(), on this thread.
        m_client.step(timeoutMs(now), m_wakeRead);
        // Drained after step(), so a pipe left readable does not make every later step() return at
        // once.
        drainWake();
        if (m_connected)
            publishPending(Steady::now());
        maintain(Steady::now());
    }
    finish();
}

int TelemetryPublisher::timeoutMs(Clocked now) const
{
    // Example: unconnected with the next attempt 300 ms away, the wait is 300 ms; connected with a
    // live value pending, 800 ms after the last live message and a 1000 ms interval, it is 200 ms.
    Clocked until = now + milliseconds(kMaxStepMs);
    if (!m_connected && !m_client.hasSocket())
        until = std::min(until, m_nextAttempt);
    bool livePending = false;
    {
        std::lock_guard lock(m_mutex);
        livePending = m_pendingLive.has_value();
    }
    if (m_connected && livePending)
        until = std::min(until, m_lastLive + m_options.liveInterval);
    // A deadline already past gives 0, a poll that does not wait.
    return int(std::max<int64_t>(0, duration_cast<milliseconds>(until - now).count()));
}

bool TelemetryPublisher::beginConnect()
{
    const QString broker = m_settings.brokerText();
    QByteArray password;
    if (!m_settings.passwordFile.isEmpty()) {
        int error = 0;
        auto read = mqtt_settings::readPasswordFile(m_settings.passwordFile, &error);
        if (!read) {
            retryLater(
                BrokerState::NotStarted,
                m_language.text(station_text::kPasswordFileUnreadable)
                    .arg(m_settings.passwordFile, file_error::reasonText(error, m_language)));
            return false;
        }
        password = std::move(*read);
        if (!m_passwordWarned && mqtt_settings::readableByOthers(m_settings.passwordFile)) {
            m_passwordWarned = true;
            log(m_language.text(station_text::kPasswordFileOpenToAll).arg(m_settings.passwordFile));
        }
        // An empty password file gives an empty but non-null array, told apart from the null one
        // used when no password file is set.
        if (password.isNull())
            password = QByteArray("");
    }
    m_client.setLogin(m_settings.user, password);
    // Our copy of the password is wiped as soon as it has been handed over.
    wipe(password);

    // Cleared so a refusal code from an earlier attempt cannot be blamed on this one.
    m_refusedCode = 0;
    setStatus(BrokerState::Connecting, m_language.text(station_text::kMqttConnecting).arg(broker));
    int error = 0;
    int systemError = 0;
    if (!m_client.connect(&error, &systemError)) {
        retryLater(BrokerState::Retrying, failureReason(error, systemError, false));
        return false;
    }
    return true;
}

void TelemetryPublisher::retryLater(BrokerState state, const QString& reason)
{
    // Rounded up to whole seconds: 1500 ms is shown as "2".
    const auto seconds = QString::number((m_backoff.count() + 999) / 1000);
    const QString broker = m_settings.brokerText();
    QString text;
    switch (state) {
    case BrokerState::Refused:
        text = m_language.text(station_text::kMqttRefused).arg(broker, reason, seconds);
        break;
    case BrokerState::NotStarted:
        text = m_language.text(station_text::kMqttNotStarted).arg(reason);
        break;
    default:
        text = m_language.text(station_text::kMqttRetrying).arg(broker, reason, seconds);
        break;
    }
    // The log key is the state and the reason without the seconds, so the same failure with a
    // growing wait is logged only once.
    setStatus(state, text, QString::number(int(state)) + reason);
    m_nextAttempt = Steady::now() + m_backoff;
    // The wait doubles up to lastRetry: 1 s, 2 s, 4 s and so on.
    m_backoff = std::min(m_backoff * 2, m_options.lastRetry);
}

void TelemetryPublisher::onConnack(int code)
{
    if (code != 0) {
        // The broker closes the connection next; the reason is kept for
        // the message that follows.
        m_refusedCode = code;
        return;
    }
    // The back-off starts over, and the retained "online" status is sent first by the next
    // publishPending().
    m_connected = true;
    m_backoff = m_options.firstRetry;
    m_onlinePending = true;
    m_feed.rescan();
    // Whatever was said before the outage: the live value starts afresh.
    m_lastLive = {};
    setStatus(BrokerState::Connected,
              m_language.text(station_text::kMqttConnected).arg(m_settings.brokerText()));
    uint64_t dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        // Read and zeroed in one step under the lock, so a drop counted meanwhile is kept for the
        // next connack.
        std::swap(dropped, m_alarmsDropped);
    }
    if (dropped > 0)
        log(m_language.text(station_text::kAlarmsDropped).arg(dropped));
}

void TelemetryPublisher::onDisconnected(int error, int systemError)
{
    const bool wasConnected = m_connected;
    m_connected = false;
    // A clean end asked for by stop(): no retry and no status here; finish() saves the position
    // and sets the status.
    if (m_worker.stopRequested() && error == MOSQ_ERR_SUCCESS)
        return;
    // Whatever was acknowledged up to the loss is written at once, whatever the save interval.
    if (wasConnected)
        savePosition();

    QString reason;
    BrokerState state = BrokerState::Retrying;
    // A refusal seen in the connack decides the state and reason; MQTT 3.1.1 and MQTT 5 use
    // different numbers for the same refusal.
    switch (m_refusedCode) {
    case 0:
        break;
    case 4:   // MQTT 3.1.1: bad user name or password
    case 134: // MQTT 5: bad user name or password
        state = BrokerState::Refused;
        reason = m_language.text(station_text::kReasonLogin);
        break;
    case 5:   // MQTT 3.1.1: not authorised
    case 135: // MQTT 5: not authorized
        state = BrokerState::Refused;
        reason = m_language.text(station_text::kReasonNotAuthorised);
        break;
    case 1:   // MQTT 3.1.1: unacceptable protocol version
    case 132: // MQTT 5: unsupported protocol version
        state = BrokerState::Refused;
        reason = m_language.text(station_text::kReasonProtocol);
        break;
    default:
        state = BrokerState::Refused;
        reason = m_language.text(station_text::kReasonOther)
                     .arg(QString::fromUtf8(m_settings.protocol == MqttSettings::Protocol::V5
                                                ? mosquitto_reason_string(m_refusedCode)
                                                : mosquitto_connack_string(m_refusedCode)));
        break;
    }
    if (reason.isEmpty())
        reason = failureReason(error, systemError, wasConnected);
    m_refusedCode = 0;
    if (wasConnected)
        m_backoff = m_options.firstRetry;
    retryLater(state, reason);
}

QString TelemetryPublisher::failureReason(int error, int systemError, bool wasConnected) const
{
    // A failed handshake says why only in libmosquitto's log (the
    // certificate did not verify, the host name did not match).
    const QString& logged = m_client.lastLogError();
    // TLS is blamed on libmosquitto's TLS code or on "SSL" or "TLS" in the last logged error line.
    if (error == MOSQ_ERR_TLS || logged.contains(QLatin1String("SSL")) ||
        logged.contains(QLatin1String("TLS")))
        return m_language.text(station_text::kReasonTls)
            .arg(logged.isEmpty() ? MqttClient::errorText(error) : logged);
    if (wasConnected && (error == MOSQ_ERR_CONN_LOST || error == MOSQ_ERR_KEEPALIVE))
        return m_language.text(station_text::kReasonLost);
    return m_language.text(station_text::kReasonOther)
        .arg(MqttClient::errorText(error, systemError));
}

void TelemetryPublisher::onPublished(int mid)
{
    // The acknowledgement of the "offline" status that finish() waits for.
    if (mid == m_offlineMid) {
        m_offlineAcked = true;
        return;
    }
    auto it = std::find_if(m_inFlight.begin(), m_inFlight.end(),
                           [mid](const InFlight& f) { return f.mid == mid; });
    if (it == m_inFlight.end())
        return;
    it->acked = true;
    uint64_t acknowledged = 0;
    std::optional<RecordPosition> after;
    // Acknowledgements may come out of order; the position moves only across the leading run of
    // acknowledged entries. With records 10, 11 and 12 in flight, an ack of 11 moves nothing; a
    // later ack of 10 removes 10 and 11 and sets the position to record 12.
    while (!m_inFlight.empty() && m_inFlight.front().acked) {
        after = m_inFlight.front().after;
        m_inFlight.pop_front();
        ++acknowledged;
    }
    if (after) {
        std::lock_guard lock(m_mutex);
        m_acked = *after;
        m_counters.recordsAcknowledged += acknowledged;
        // Written later by maintain(), at most once per positionSaveInterval.
        m_positionDirty = true;
    }
}

void TelemetryPublisher::publishPending(Clocked now)
{
    int error = 0;
    // "online" goes first; when libmosquitto refuses it, nothing else is tried this round.
    if (m_onlinePending) {
        if (!m_client.publish(topic("status"), QByteArrayLiteral("online"), 1, true, nullptr,
                              &error))
            return;
        m_onlinePending = false;
    }

    std::deque<telemetry_json::AlarmEvent> alarms;
    std::optional<StationSnapshot> live;
    Clocked liveAt{};
    {
        std::lock_guard lock(m_mutex);
        // The whole queue is taken out under the lock and published outside it, so the observers
        // never wait for libmosquitto.
        alarms.swap(m_alarmQueue);
        // At most one live message per liveInterval; m_lastLive was reset at connack, so the first
        // one after a connect goes at once.
        if (m_pendingLive && now - m_lastLive >= m_options.liveInterval) {
            live = std::move(m_pendingLive);
            liveAt = m_pendingLiveAt;
            m_pendingLive.reset();
        }
        if (m_newestRecord) {
            // The recorder's news reaches the feed on this thread, the only one that uses the
            // feed.
            m_feed.newRecordOn(*m_newestRecord);
            m_newestRecord.reset();
        }
    }
    uint64_t alarmsSent = 0;
    while (!alarms.empty()) {
        // Stops at the first refusal, so the remaining alarms keep their order.
        if (!m_client.publish(topic("alarm"), telemetry_json::alarm(alarms.front()), 1, false,
                              nullptr, &error))
            break;
        alarms.pop_front();
        ++alarmsSent;
    }
    bool liveSent = false;
    if (live) {
        // QoS 0 and retained: a subscriber gets the latest live value on subscribing, and an
        // unacknowledged one is never sent again.
        liveSent =
            m_client.publish(topic("live"), telemetry_json::live(*live), 0, true, nullptr, &error);
        if (liveSent)
            m_lastLive = liveAt;
    }
    {
        std::lock_guard lock(m_mutex);
        // What could not go out goes back in front of anything newer.
        while (!alarms.empty()) {
            m_alarmQueue.push_front(std::move(alarms.back()));
            alarms.pop_back();
        }
        // A snapshot that arrived meanwhile is newer and takes precedence over the one that could
        // not be sent.
        if (live && !liveSent && !m_pendingLive) {
            m_pendingLive = std::move(live);
            m_pendingLiveAt = liveAt;
        }
        m_counters.alarms += alarmsSent;
        m_counters.live += liveSent ? 1 : 0;
    }
    if (m_forwarding)
        publishRecords();
}

void TelemetryPublisher::publishRecords()
{
    uint64_t sent = 0;
    _tagSTRUCT_DATA record;
    // At most recordWindow records wait for an acknowledgement at a time.
    while (int(m_inFlight.size()) < m_options.recordWindow) {
        // A copy, so m_sendNext moves only when libmosquitto has taken the record.
        RecordPosition at = m_sendNext;
        if (!m_feed.next(at, record))
            break;
        int mid = 0;
        int error = 0;
        if (!m_client.publish(topic("record"), telemetry_json::record(at.date, at.next, record), 1,
                              false, &mid, &error))
            break;
        m_sendNext = {at.date, at.next + 1};
        // Each entry keeps the position after its record, which becomes the acknowledged position
        // once it and every entry before it are acknowledged.
        m_inFlight.push_back({mid, m_sendNext, false});
        ++sent;
    }
    if (sent > 0) {
        std::lock_guard lock(m_mutex);
        m_counters.recordsSent += sent;
    }
}

void TelemetryPublisher::maintain(Clocked now)
{
    // Acknowledgements only mark the position dirty; it is written at most once per
    // positionSaveInterval.
    if (m_positionDirty && now - m_lastSave >= m_options.positionSaveInterval)
        savePosition();
    if (!m_forwarding && now >= m_nextLockTry)
        tryForwarding();
    if (now >= m_nextRescan) {
        // Day files another program records tell nobody: look now and then.
        m_feed.rescan();
        m_nextRescan = now + m_options.rescanInterval;
        // Files found by the rescan are sent at once instead of waiting for other news.
        if (m_connected && m_forwarding)
            publishRecords();
    }
}

void TelemetryPublisher::savePosition()
{
    // Only the holder of the send lock writes the position file.
    if (!m_positionDirty || !m_forwarding)
        return;
    record_position::Stored stored;
    stored.destination = m_destination;
    stored.position = acknowledged();
    int error = 0;
    // Set before the write, so a failing write is also retried only after the interval.
    m_lastSave = Steady::now();
    if (record_position::write(positionFile(), stored, &error)) {
        m_positionDirty = false;
        return;
    }
    // Tried again at the next occasion; said once per reason.
    const QString text = m_language.text(station_text::kPositionNotSaved)
                             .arg(QDir::toNativeSeparators(positionFile()),
                                  file_error::reasonText(error, m_language));
    if (text != m_lastLogKey) {
        m_lastLogKey = text;
        log(text);
    }
}

void TelemetryPublisher::finish()
{
    if (m_connected) {
        // The records and alarms of the last moments go out with the rest;
        // what the grace does not see acknowledged is sent at the next
        // start, from the position.
        publishPending(Steady::now());
        // The last will is for a station that vanished; one that stops
        // says so itself, and waits a moment for what is on its way.
        int error = 0;
        m_offlineAcked = false;
        if (!m_client.publish(topic("status"), QByteArrayLiteral("offline"), 1, true, &m_offlineMid,
                              &error))
            m_offlineAcked = true;
        const Clocked deadline = Steady::now() + m_options.stopGrace;
        // Waits until everything is acknowledged, the connection ends or stopGrace runs out.
        while (m_connected && (!m_offlineAcked || !m_inFlight.empty()) &&
               Steady::now() < deadline) {
            const auto left = duration_cast<milliseconds>(deadline - Steady::now()).count();
            // No wake descriptor: only the socket matters now, in slices of at most 100 ms.
            m_client.step(int(std::clamp<int64_t>(left, 0, 100)), -1);
        }
        // A clean disconnect keeps the broker from sending the last will; onDisconnected returns
        // early because the stop was requested.
        m_client.disconnect();
        const Clocked closing = Steady::now() + milliseconds(500);
        while (m_client.hasSocket() && Steady::now() < closing)
            m_client.step(50, -1);
    }
    m_connected = false;
    // The final acknowledged position is written before the lock is released.
    savePosition();
    // Released so another process may take over forwarding from the saved position.
    m_sendLock.release();
    m_forwarding = false;
    setStatus(BrokerState::Off, m_language.text(station_text::kMqttOff));
}
