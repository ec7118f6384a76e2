// The lamp (CXLed): its pictures, its states, its own blinking.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "widget_shots.h"
#include "widgets/picture_catalog.h"
#include "widgets/xled.h"

#include <QTest>

using namespace widget_shots;

class XLedTest : public QObject
{
    Q_OBJECT
private slots:
    void ledShowsItsPictures_data();
    void ledShowsItsPictures();
    void ledSetIconsResetsOrKeepsTheState();
    void ledBlinksByItself();
};

void XLedTest::ledShowsItsPictures_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown"); // after each 200 ms tick
    QTest::newRow("off") << int(CXLed::Off) << "BBBBBBBBBB";
    QTest::newRow("on") << int(CXLed::On) << "AAAAAAAAAA";
    QTest::newRow("blinking, 400 ms each") << int(CXLed::Blinking) << "ABBAABBAAB";
    QTest::newRow("flashing, B 800 ms, A 200 ms") << int(CXLed::Flashing) << "BBBBABBBBA";
}
void XLedTest::ledShowsItsPictures()
{
    QFETCH(int, state);
    QFETCH(QString, shown);
    auto parent = plainParent();
    auto* led = new CXLed(parent.get());
    led->setAutoTick(false);
    const auto pics = pictures::lampPictures(pictures::Lamp::Fault, Language::English);
    led->SetIcons(pics.on, 128, 20, pics.off, 128, 20);
    led->setGeometry(0, 0, 128, 20);
    const QColor bg = parent->palette().color(QPalette::Window);
    const QImage a = pictureOn(pics.on, {128, 20}, bg);
    const QImage b = pictureOn(pics.off, {128, 20}, bg);
    QVERIFY(a != b);
    led->SetState(state);
    QString seen;
    for (int i = 0; i < shown.size(); ++i) {
        led->tick();
        const QImage img = shot(*led);
        QVERIFY(img == a || img == b);
        seen += img == a ? QLatin1Char('A') : QLatin1Char('B');
    }
    QCOMPARE(seen, shown);
}
void XLedTest::ledSetIconsResetsOrKeepsTheState()
{
    CXLed led;
    led.setAutoTick(false);
    led.SetIcons(pictures::kLampOn, 20, 20, pictures::kLampOff, 20, 20);
    led.SetState(CXLed::Blinking);
    led.SetIcons(pictures::kLampOn, 20, 20);
    QCOMPARE(led.state(), int(CXLed::Blinking));
    led.SetIcons(pictures::kFaultOnEn, 128, 20, pictures::kFaultOffEn, 128, 20);
    QCOMPARE(led.state(), int(CXLed::Off));
    QCOMPARE(led.sizeHint(), QSize(128, 20));
}
void XLedTest::ledBlinksByItself()
{
    // The lamp's own timer, running from the start: a blinking lamp changes
    // its picture without anybody calling tick().
    CXLed led;
    led.SetIcons(pictures::kLampOn, 20, 20, pictures::kLampOff, 20, 20);
    led.SetState(CXLed::Blinking);
    const LedBlinker::Picture first = led.currentPicture();
    QTRY_VERIFY_WITH_TIMEOUT(led.currentPicture() != first, 10000);
}

QTEST_MAIN(XLedTest)
#include "xled_test.moc"
