#include "service/station_service.h"

#include "foundation/clock.h"
#include "foundation/ipv4_text.h"
#include "foundation/station_text.h"

#include <QDir>
#include <QFileInfo>

namespace {
using Steady = std::chrono::steady_clock;

QString deviceText(const _tagSTRUCT_SETTINGS& s)
{
    if (settings_record::usesTcp(s))
        return QStringLiteral("Modbus TCP %1:%2").arg(ipv4::text(s.dwIpAddress)).arg(s.nTcpPort);
    const QString port = settings_record::portName(s);
    return port.isEmpty() ? QStringLiteral("-") : port;
}
} // namespace

StationService::StationService(AppPaths paths, StationOptions command, DeviceLink& link,
                               Clock& clock, StationLog& log, Options options)
    : m_paths(std::move(paths)), m_command(std::move(command)), m_link(link), m_clock(clock),
      m_log(log), m_options(std::move(options)), m_profile(m_paths.profileFile()),
      m_connectPause(m_options.firstConnectRetry)
{
    if (m_command.language >= 0)
        m_language.setLanguage(m_command.language);
}

StationService::~StationService()
{
    stop();
}

int StationService::start()
{
    if (!BuildDeviceCatalogues(m_catalogues, m_log))
        return ExitFailed;

    createDataFolders(m_paths);
    if (!QFileInfo(m_paths.databaseDir()).isDir()) {
        m_log.write(m_language.text(station_text::kStationFolderMissing)
                        .arg(QDir::toNativeSeparators(m_paths.databaseDir())));
        return ExitFailed;
    }

    // The panel's settings, as it left them. The station writes nothing
    // into the profile: a missing record means the defaults, and says so.
    ::LoadDefaultSettings(m_settings);
    const auto stored = m_profile.readBinary(QString::fromUtf16(settings_record::kProfileSection),
                                             QString::fromUtf16(settings_record::kSettingsEntry));
    if (!stored || !settings_record::deserialize(*stored, m_settings))
        m_log.write(m_language.text(station_text::kStationNoProfile)
                        .arg(QDir::toNativeSeparators(m_paths.profileFile())));
    if (m_command.language < 0 && m_settings.nLanguage < 2)
        m_language.setLanguage(m_settings.nLanguage);

    QList<mqtt_settings::Error> profileErrors;
    const MqttSettings fromProfile = mqtt_settings::load(m_profile, &profileErrors);
    for (const auto& e : profileErrors)
        m_log.write(mqtt_settings::errorText(e, m_language));
    QList<mqtt_settings::Error> errors;
    const MqttSettings mqtt = applyStationOptions(m_command, fromProfile, &errors);
    const bool commandSaysMqtt = m_command.brokerUrl || m_command.caFile || m_command.user ||
                                 m_command.passwordFile || m_command.station ||
                                 m_command.topicPrefix || m_command.protocol;
    if (!errors.isEmpty()) {
        for (const auto& e : errors)
            m_log.write(mqtt_settings::errorText(e, m_language));
        // A wrong value on the command line is the caller's to mend; a
        // wrong profile only costs the publishing, already said above.
        if (commandSaysMqtt)
            return ExitUsage;
    }

    PanelSessionOptions options;
    options.poll = m_options.poll;
    options.mqtt = errors.isEmpty() ? mqtt : MqttSettings{};
    options.telemetry = m_options.telemetry;
    if (!options.telemetry.log)
        options.telemetry.log = [this](const QString& line) { m_log.write(line); };
    m_session = std::make_unique<PanelSession>(
        PanelSessionServices{m_settings, m_language, m_catalogues, m_link, m_clock, m_log,
                             m_profile, m_paths.databaseDir()},
        std::move(options));
    m_session->setConnectFinished([this](const ConnectResult& r) { connectFinished(r); });

    m_log.write(m_language.text(station_text::kStationStarted)
                    .arg(mqtt.enabled ? mqtt.topicBase() : QStringLiteral("-"),
                         QDir::toNativeSeparators(m_paths.dataRoot), deviceText(m_settings)));
    if (!m_session->ensureRecorder())
        return ExitFailed;
    m_session->recorderShared().pressRecord();
    m_nextRecord = Steady::now() + m_options.recordRetry;

    connect();
    return ExitOk;
}

void StationService::connect()
{
    // The attempt runs on the session's connect worker; its end, and the
    // message of a failure, come back to this thread through the event
    // loop. The message is worded into a line of our own.
    m_log.beginCapture();
    m_session->OnConnect();
}

void StationService::connectFinished(const ConnectResult& result)
{
    const QString why = m_log.endCapture();
    if (result.connected) {
        m_connectPause = m_options.firstConnectRetry;
        m_lastConnectFailure.clear();
        m_log.write(m_language.text(station_text::kStationConnected)
                        .arg(m_session->linkValues().firmwareVersion.load()));
        return;
    }
    if (result.closeProgram) {
        // No poll thread could be started: the program ends, and systemd
        // starts it again.
        m_log.write(why);
        m_failed = true;
        if (m_fatal)
            m_fatal();
        return;
    }
    // The same failure again is not news: said once until it changes.
    if (why != m_lastConnectFailure) {
        m_lastConnectFailure = why;
        m_log.write(m_language.text(station_text::kStationConnectFailed)
                        .arg(why, QString::number((m_connectPause.count() + 999) / 1000)));
    }
    m_nextConnect = Steady::now() + m_connectPause;
    m_connectPause = std::min(m_connectPause * 2, m_options.lastConnectRetry);
}

void StationService::tick()
{
    if (!m_session || m_stopped)
        return;
    m_session->core().OnTimer();
    const auto now = Steady::now();
    if (m_session->linkValues().pollRunning.load() == 0 && !m_session->connecting() &&
        now >= m_nextConnect)
        connect();
    if (!(m_session->recorderShared().recordControl.load() & record_control::kRecord) &&
        now >= m_nextRecord) {
        m_session->recorderShared().pressRecord();
        m_nextRecord = now + m_options.recordRetry;
    }
}

void StationService::stop()
{
    if (m_stopped || !m_session)
        return;
    m_stopped = true;
    // An attempt the stop ends has nothing more to say.
    m_log.endCapture();
    m_session->stop();
    m_log.write(m_language.text(station_text::kStationStopped));
}
