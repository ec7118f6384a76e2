// Pictures of the settings window and the search window for the
// documentation, in Russian and English. tools_screenshots <folder>; not a
// test.
#include "tools/gui/find_device_window.h"
#include "tools/gui/settings_window.h"
#include "tools_window_rig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Renders the settings window and the device search window to PNG files, once for each language,
// into the folder given as the first argument or the current folder. save grabs a shown widget and
// aborts the program if the file cannot be written. shoot fills a ToolsWindowRig with two ports, a
// port name and MQTT settings, then captures both settings pages. It then runs a search against
// rig.link, which is given two controllers, until the search is part way through, and captures the
// search window. Events are processed before each grab so the window has laid itself out.
void save(QWidget& w, const QString& path)
{
    if (!w.grab().save(path))
        qFatal("cannot write %s", qPrintable(path));
}

void shoot(const QString& folder, int language)
{
    // Language 0 names the Russian files, any other value the English ones.
    const QString suffix = language == 0 ? QStringLiteral("ru") : QStringLiteral("en");
    ToolsWindowRig rig({QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"),
                        QStringLiteral("/dev/ttyS0")});
    rig.language.setLanguage(language);
    // The record's language is set as well, so the window's language choice agrees with its texts.
    rig.settings.nLanguage = language;
    settings_record::setPortName(
        rig.settings, QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"));
    {
        MqttSettings mqtt;
        mqtt.enabled = true;
        mqtt.host = QStringLiteral("broker.example.org");
        mqtt.tls = true;
        mqtt.caFile = QStringLiteral("/etc/hlc20/broker-ca.pem");
        mqtt.user = QStringLiteral("north-1");
        mqtt.passwordFile = QStringLiteral("/etc/hlc20/mqtt-password");
        mqtt.station = QStringLiteral("north-1");
        rig.mqtt.save(mqtt);
        CSettingsDlg w(rig.servicesWithMqtt());
        w.show();
        QCoreApplication::processEvents();
        save(w, folder + QStringLiteral("/settings_window_%1.png").arg(suffix));
        auto* pages = w.findChild<QTabWidget*>(QStringLiteral("settingsPages"));
        // Page 1 is the MQTT page, as the name of the saved file says.
        pages->setCurrentIndex(1);
        QCoreApplication::processEvents();
        save(w, folder + QStringLiteral("/settings_mqtt_%1.png").arg(suffix));
    }

    // A search part way: two controllers found, the second port being scanned.
    rig.link.add({QStringLiteral("/dev/ttyS0"), 0, 0, 12, 17, 3});
    rig.link.add(
        {QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"), 0, 0, 1, 17, 5});
    rig.link.setRealDelay(std::chrono::milliseconds(1));
    CFindDeviceDlg w(rig.search, rig.ports.ports(), rig.searchOptions, rig.settings,
                     {rig.settings.crBackground, rig.settings.crText, rig.settings.crValue},
                     rig.language, rig.prompter);
    w.show();
    // Yes is queued for the question OnStartStop asks before the search starts.
    rig.prompter.queue(PromptAnswer::Yes);
    w.OnStartStop();
    QDeadlineTimer deadline(20000);
    auto* list = w.findChild<QTreeWidget*>(QStringLiteral("ctl%1").arg(CFindDeviceDlg::kFoundList));
    // Waits until two controllers are listed and the link has been asked for at least 560
    // addresses, giving up with qFatal after 20 seconds.
    while (list->topLevelItemCount() < 2 || rig.link.requestedAddresses().size() < 560) {
        if (deadline.hasExpired())
            qFatal("the search did not get far enough");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The notifier is cleared first, so the stopping search sends no more updates to the window;
    // join then waits for the search to end before the grab.
    rig.search.setNotifier({});
    rig.search.requestStop();
    rig.search.join();
    // The picture of the running search: render the last state, not the end.
    list->setCurrentItem(list->topLevelItem(0));
    QCoreApplication::processEvents();
    save(w, folder + QStringLiteral("/find_device_window_%1.png").arg(suffix));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (int language : {0, 1})
        shoot(folder, language);
    return 0;
}
