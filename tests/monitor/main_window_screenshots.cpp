// Pictures of the main window for the documentation, in Russian and English:
// Pictures of the main window for the documentation, in Russian and English:
// disconnected, connecting to a device that has not answered yet, connected
// to a station without and with the motor-protection relay, a Modbus/TCP
// link that broke and is being re-opened, and a station publishing to an
// MQTT broker (Debian's mosquitto, started here).
// main_window_screenshots <folder>; not a test.

#include "foundation/station_text.h"
#include "main_window_fixture.h"
#include "monitor/link_text_ids.h"
#include "station/register_map.h"
#include "support/broker_process.h"
#include "widgets/graph.h"
#include "widgets/water_tank.h"
#include "widgets/xled.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTextStream>

#include <functional>

namespace {

bool waitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

enum class Scene { Disconnected, Connecting, Station, StationWithRelay, LinkLost, Telemetry };

void shoot(const QString& folder, int language, Scene scene)
{
    WindowFixture f;
    f.language.setLanguage(language);
    f.settings.nLanguage = language;
    loadStation(f.link, scene == Scene::StationWithRelay);
    if (scene == Scene::LinkLost) {
        settings_record::setPortName(f.settings,
                                     QString::fromUtf16(settings_record::kModbusTcpPort));
        f.settings.dwIpAddress = 0xC0A8010A; // 192.168.1.10
        f.settings.nTcpPort = 502;
    }
    if (scene == Scene::StationWithRelay) {
        // A fault: maximum phase current (alarm 16) with the auto-restart
        // waiting, the pump relay off.
        f.link.setRegisters(reg::kStatus, {(1 << 0) | (1 << 3) | (3 << 10), 0x0000, 0x0001});
        f.link.setRegister(reg::kLoadRelayState, 0x00);
    }
    QTemporaryDir brokerDir;
    BrokerProcess broker(brokerDir.path().toStdString());
    PanelSessionOptions options;
    if (scene == Scene::Telemetry) {
        std::string error;
        if (!broker.start({}, &error))
            qFatal("%s", error.c_str());
        options.mqtt.enabled = true;
        options.mqtt.host = QStringLiteral("127.0.0.1");
        options.mqtt.port = broker.port();
        options.mqtt.station = QStringLiteral("north-1");
        options.telemetry.log = [](const QString&) {};
    }
    CCPL_HL20Dlg& w = f.build(std::move(options));
    w.show();
    if (scene == Scene::Telemetry) {
        const QString connected = f.language.text(station_text::kBrokerConnected);
        waitFor([&] { return w.core().display().peek().brokerState == connected; });
    }

    if (scene == Scene::Connecting) {
        // The identification's first request waits for the device.
        f.link.holdReads(true);
        w.OnConnect();
        f.link.waitForHeldReads(1);
        QCoreApplication::processEvents();
    } else if (scene != Scene::Disconnected) {
        w.OnConnect();
        const bool relay = scene == Scene::StationWithRelay;
        waitFor([&] {
            const DisplayState d = w.core().display().peek();
            return d.windowWidthDu == (relay ? kWideWindowDu : kNarrowWindowDu) &&
                   d.tankLevel1 != 0 && (!relay || (d.heating == "45" && !d.alarmRows.empty()));
        });
        // Some time on the connection clock, and a read rate.
        w.linkValues().connectedSeconds.store(754);
        for (int i = 0; i < 2; ++i) {
            const size_t reads = f.link.readCount();
            waitFor([&] { return f.link.readCount() > reads + 20; });
            w.OnTimer();
        }
        QCoreApplication::processEvents();
    }
    if (scene == Scene::LinkLost) {
        // The gateway went away and does not take connections yet; the
        // watchdog has run out meanwhile.
        f.link.setTcpOpenHook([]() -> std::optional<int> { return -4; });
        f.link.breakTcp();
        const QString lost = f.language.text(text_id::kLinkLostReconnecting);
        waitFor([&] { return w.core().display().peek().linkStateText == lost; });
        for (int second = 0; second <= PollCycle::kWatchdogSeconds; ++second)
            w.OnTimer();
        QCoreApplication::processEvents();
    }

    // Still pictures: levels at their targets, blinking lamps lit, a filled
    // heat chart.
    auto* tank = w.findChild<CWaterTank*>(QStringLiteral("ctl1000"));
    tank->setAutoTick(false);
    for (int i = 0; i < 110; ++i)
        tank->tick();
    for (CXLed* led : w.findChildren<CXLed*>()) {
        led->setAutoTick(false);
        if (led->currentPicture() != LedBlinker::Picture::A && led->state() == CXLed::Blinking)
            led->tick(), led->tick();
    }
    auto* graph = w.findChild<CGraph*>(QStringLiteral("ctl1069"));
    graph->setAutoTick(false);
    for (int i = 0; i < 400; ++i)
        graph->tick();
    QCoreApplication::processEvents();

    static const char* const kScenes[] = {"disconnected",    "connecting", "connected",
                                          "connected_relay", "link_lost",  "mqtt"};
    const QString name = QStringLiteral("main_window_%1_%2")
                             .arg(language == 0 ? QStringLiteral("ru") : QStringLiteral("en"))
                             .arg(QLatin1String(kScenes[int(scene)]));
    const QPixmap shot = w.grab();
    shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    QTextStream(stdout) << name << ".png " << shot.width() << "x" << shot.height() << "\n";
    if (scene == Scene::Connecting) {
        w.OnConnect(); // Disconnect: the held request ends with the link
        f.link.holdReads(false);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: main_window_screenshots <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (int language : {0, 1})
        for (Scene scene : {Scene::Disconnected, Scene::Connecting, Scene::Station,
                            Scene::StationWithRelay, Scene::LinkLost, Scene::Telemetry})
            shoot(folder, language, scene);
    return 0;
}
