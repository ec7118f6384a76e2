// hlc20-station: the headless station service. Polls the controller the
// profile names, records day files and publishes to an MQTT broker; stops
// cleanly on SIGTERM or SIGINT. See `hlc20-station --help`.

#include "foundation/clock.h"
#include "foundation/data_root.h"
#include "foundation/device_link.h"
#include "foundation/station_text.h"
#include "foundation/temporary_file.h"
#include "service/station_log.h"
#include "service/station_options.h"
#include "service/station_service.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write of the signal's number.
// The event loop reads it and stops in order.
extern "C" void onStopSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

bool catchStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 &&
           ::sigaction(SIGINT, &action, nullptr) == 0;
}

void print(std::FILE* stream, const QString& text)
{
    const QByteArray out = text.toLocal8Bit();
    std::fprintf(stream, "%s\n", out.constData());
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StationOptions command = parseStationOptions(arguments);
    CLanguage language;
    language.setLanguage(command.language >= 0 ? command.language : 1);
    if (command.help) {
        print(stdout, language.text(station_text::kStationUsage));
        return StationService::ExitOk;
    }
    if (!command.badOption.isEmpty()) {
        print(stderr, language.text(station_text::kStationBadOption).arg(command.badOption));
        print(stderr, language.text(station_text::kStationUsage));
        return StationService::ExitUsage;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hlc20-station"));
    // Under a file-size limit (ulimit -f, LimitFSIZE= of the unit) a record
    // past it fails with EFBIG and is reported, instead of the signal ending
    // the service in the middle of a recording.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!catchStopSignals()) {
        print(stderr, QString::fromLocal8Bit(std::strerror(errno)));
        return StationService::ExitFailed;
    }

    // The data root as the panel finds it, so that a station run by the
    // panel's user shares the panel's folder (and its recording lock).
    const QString home = command.home.isEmpty() ? qEnvironmentVariable("HLC20_HOME") : command.home;
    const AppPaths paths =
        resolveAppPaths(QCoreApplication::applicationDirPath(), home,
                        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/CPL_HLC20"));

    // A recorder killed while it made a day file leaves its temporary file.
    temporary_file::removeStale(paths.databaseDir());

    StationLog log;
    Hl20DllLink link;
    StationService service(paths, command, link, SystemClock::instance(), log, {});
    if (const int code = service.start(); code != StationService::ExitOk) {
        service.stop();
        return code;
    }

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&service] { service.tick(); });
    timer.start(1000);

    QSocketNotifier stopNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [&] {
        unsigned char number = 0;
        if (::read(g_signalPipe[0], &number, 1) == 1)
            log.write(service.language()
                          .text(station_text::kStationStopping)
                          .arg(QString::fromLatin1(sigabbrev_np(number))));
        stopNotifier.setEnabled(false);
        QCoreApplication::quit();
    });

    service.setFatal([] { QCoreApplication::quit(); });
    app.exec();
    timer.stop();
    service.stop();
    return service.failed() ? StationService::ExitFailed : StationService::ExitOk;
}
