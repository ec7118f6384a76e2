#pragma once
// hlc20-station without its event loop: a panel session with no window.
// It reads the profile and the data folder the panel uses, records day
// files without a pause, publishes to the broker, connects to the
// controller at start and again after a failed connect (pauses of 2 s
// doubling up to 60 s), and stops in the order the panel does: the poll
// thread, then the recorder with its last record on disk, then the
// telemetry with "offline" and its position kept.
//
// Threads: start(), tick() and stop() run on the program's main thread,
// whose event loop must turn (the end of a connect attempt comes back
// through it); tick() once a second, as the panel's timer does.

#include "foundation/data_root.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "monitor/panel_session.h"
#include "service/station_log.h"
#include "service/station_options.h"

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class DeviceLink;

class StationService
{
public:
    using Ms = std::chrono::milliseconds;
    struct Options
    {
        Ms firstConnectRetry{2000};
        Ms lastConnectRetry{60000};
        // A recorder that switched itself off (another program records
        // into the folder, a full disk) is switched on again after this.
        Ms recordRetry{60000};
        TelemetryPublisher::Options telemetry;
        PollOptions poll;
    };

    // Exit codes of the program.
    enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

    StationService(AppPaths paths, StationOptions command, DeviceLink& link, Clock& clock,
                   StationLog& log, Options options);
    ~StationService();

    // Reads the profile and starts recording, publishing and the first
    // connect. ExitOk to go on; otherwise the exit code to end with.
    int start();
    void tick();
    // Runs when the program must end at once (no poll thread could start):
    // the main loop quits and the exit code is ExitFailed.
    void setFatal(std::function<void()> fatal) { m_fatal = std::move(fatal); }
    bool failed() const { return m_failed; }
    // Safe to call more than once.
    void stop();

    PanelSession* session() { return m_session.get(); }
    const CLanguage& language() const { return m_language; }

private:
    void connect();
    void connectFinished(const ConnectResult& result);

    AppPaths m_paths;
    StationOptions m_command;
    DeviceLink& m_link;
    Clock& m_clock;
    StationLog& m_log;
    Options m_options;

    ProfileFile m_profile;
    _tagSTRUCT_SETTINGS m_settings{};
    CLanguage m_language;
    DeviceCatalogues m_catalogues;
    std::unique_ptr<PanelSession> m_session;

    Ms m_connectPause;
    std::chrono::steady_clock::time_point m_nextConnect{};
    std::chrono::steady_clock::time_point m_nextRecord{};
    QString m_lastConnectFailure;
    std::function<void()> m_fatal;
    bool m_failed = false;
    bool m_stopped = false;
};
