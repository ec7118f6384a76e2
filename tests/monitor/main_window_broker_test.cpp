// The main window's broker row: present while the session publishes, with
// the broker's link in a word or two and the whole sentence for the pointer
// and screen readers; the commands below move down to make room.
#include "foundation/station_text.h"
#include "main_window_fixture.h"
#include "monitor/gui/main_window_controls.h"
#include "monitor/gui/main_window_layout.h"
#include "support/broker_process.h"
#include "widgets/xlabel.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace main_window;
namespace st = station_text;

class MainWindowBrokerTest : public QObject
{
    Q_OBJECT
private slots:
    void showsTheBrokersLinkWhilePublishing();
    void aWrongSettingIsShownNotUsed();
};

namespace {

// Builds options that publish to a broker on the local host at `port` as station north-1; the
// short retry bounds (50 to 200 ms) let the retrying state show up within the QTRY waits, and the
// log callback discards every line.
PanelSessionOptions publishingTo(int port)
{
    PanelSessionOptions options;
    options.mqtt.enabled = true;
    options.mqtt.host = QStringLiteral("127.0.0.1");
    options.mqtt.port = port;
    options.mqtt.station = QStringLiteral("north-1");
    options.telemetry.firstRetry = std::chrono::milliseconds(50);
    options.telemetry.lastRetry = std::chrono::milliseconds(200);
    options.telemetry.log = [](const QString&) {};
    return options;
}

} // namespace

void MainWindowBrokerTest::showsTheBrokersLinkWhilePublishing()
{
    // A window built without publishing gives the baseline: it has no broker row, and its height
    // and the Connect button's position are kept for the comparison below.
    WindowFixture plain;
    CCPL_HL20Dlg& without = plain.build();
    QVERIFY(!plain.control<CXLabel>(kBrokerState));
    const int plainHeight = without.height();
    const int plainConnectY = plain.control<QPushButton>(kConnect)->y();

    QTemporaryDir brokerDir;
    BrokerProcess broker(brokerDir.path().toStdString());
    std::string error;
    // If the broker does not start, the test fails with the broker's own error text.
    QVERIFY2(broker.start({}, &error), error.c_str());
    WindowFixture f;
    CCPL_HL20Dlg& w = f.build(publishingTo(broker.port()));
    w.show();
    auto* state = f.control<CXLabel>(kBrokerState);
    QVERIFY(state);
    // The broker connection is made in the background, so the state is polled until it reads as
    // connected.
    QTRY_COMPARE(state->valueText(), f.language.text(st::kBrokerConnected));
    QCOMPARE(state->accessibleName(), QStringLiteral("Broker"));
    QVERIFY2(state->toolTip().contains(QStringLiteral("mqtt://127.0.0.1:%1").arg(broker.port())),
             qPrintable(state->toolTip()));
    QCOMPARE(state->accessibleDescription(), state->toolTip());
    QVERIFY(w.height() > plainHeight);
    // The Connect button moves down by exactly the height the window gained; for example, 30 px
    // taller means the button is 30 px lower.
    QCOMPARE(f.control<QPushButton>(kConnect)->y() - plainConnectY, w.height() - plainHeight);

    // The broker goes away: the row says so, and why.
    broker.stop();
    QTRY_COMPARE(state->valueText(), f.language.text(st::kBrokerRetrying));
    // Only the text before the first '%' of the retry message is matched, since the rest is filled
    // with a reason.
    QVERIFY2(state->toolTip().contains(f.language.text(st::kMqttRetrying).section(u'%', 0, 0)),
             qPrintable(state->toolTip()));
}

void MainWindowBrokerTest::aWrongSettingIsShownNotUsed()
{
    // Both languages are checked, 0 and 1.
    for (int language : {0, 1}) {
        WindowFixture f;
        f.language.setLanguage(language);
        PanelSessionOptions options = publishingTo(1883);
        // A settings problem is set, so the port given above must never be used; the row reports
        // that publishing was not started, and the tooltip quotes the problem.
        options.telemetry.settingsProblem = QStringLiteral("port=70000");
        CCPL_HL20Dlg& w = f.build(std::move(options));
        w.show();
        auto* state = f.control<CXLabel>(kBrokerState);
        QVERIFY(state);
        QTRY_COMPARE(state->valueText(), f.language.text(st::kBrokerNotStarted));
        QCOMPARE(state->toolTip(),
                 f.language.text(st::kMqttNotStarted).arg(QStringLiteral("port=70000")));
        auto* caption = f.control<QLabel>(kBrokerCaption);
        QVERIFY(caption);
        QCOMPARE(caption->text(), f.language.text(st::kBrokerCaption));
    }
}

QTEST_MAIN(MainWindowBrokerTest)
#include "main_window_broker_test.moc"
