// The picture box (CXIcon): which picture it shows.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "widget_shots.h"
#include "widgets/picture_catalog.h"
#include "widgets/xicon.h"

#include <QTest>

using namespace widget_shots;

class XIconTest : public QObject
{
    Q_OBJECT
private slots:
    void iconIndex();
};

void XIconTest::iconIndex()
{
    auto parent = plainParent();
    auto* icon = new CXIcon(parent.get());
    icon->setGeometry(0, 0, 60, 40);
    icon->SetIcons({pictures::kActivityDisconnected, 60, 40}, {pictures::kActivityNoAnswer, 60, 40},
                   {pictures::kActivityExchanging, 60, 40});
    QCOMPARE(icon->iconIndex(), 0);
    QCOMPARE(icon->SetIconIndex(0), 0); // the current one: nothing to do
    const QImage first = shot(*icon);
    QCOMPARE(icon->SetIconIndex(2), 1);
    QCOMPARE(icon->currentIconId(), int(pictures::kActivityExchanging));
    QVERIFY(shot(*icon) != first);
    QCOMPARE(icon->SetIconIndex(7), 1); // out of range selects 0
    QCOMPARE(icon->iconIndex(), 0);
    QCOMPARE(shot(*icon), first);

    // An empty slot paints black.
    icon->SetIcons({pictures::kClock, 24, 24});
    QCOMPARE(icon->SetIconIndex(1), 1);
    const QImage empty = shot(*icon);
    QCOMPARE(countColour(empty, qRgb(0, 0, 0)), 60 * 40);
}

QTEST_MAIN(XIconTest)
#include "xicon_test.moc"
