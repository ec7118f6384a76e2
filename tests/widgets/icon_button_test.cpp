// The picture button (CIconButton): its pictures, the mouse, disabled.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "widget_shots.h"
#include "widgets/icon_button.h"
#include "widgets/picture_catalog.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace widget_shots;

// Checks where the button draws its picture and how the picture moves with hover, press and
// disabled state. The geometry is tested through the static pictureOrigin, and the rest through
// grabbed images and the clicked signal.
class IconButtonTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonPictureOrigin_data();
    void buttonPictureOrigin();
    void buttonFollowsTheMouse();
    void disabledButtonShowsDisabledPicture();
};

// The client is 70 × 31 and the picture 64 × 26, so the centred origin is ((70−64)/2, (31−26)/2) =
// (3, 2), with 2.5 truncated to 2. Pressing adds one pixel on each axis, hovering subtracts one,
// and a disabled button ignores both. For 61 × 21, the halves are −1.5 → −1 and −2.5 → −2, and
// hover then gives (−2, −3).
void IconButtonTest::buttonPictureOrigin_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QPoint>("origin");
    const QSize c(70, 31);
    QTest::newRow("idle: centred") << c << false << false << false << QPoint(3, 2);
    QTest::newRow("pressed: a pixel down and right") << c << false << true << false << QPoint(4, 3);
    QTest::newRow("hover: a pixel up and left") << c << false << false << true << QPoint(2, 1);
    QTest::newRow("pressed wins over hover") << c << false << true << true << QPoint(4, 3);
    QTest::newRow("disabled: centred whatever the mouse")
        << c << true << true << true << QPoint(3, 2);
    // Halves truncate towards zero, also below zero.
    QTest::newRow("smaller than the picture")
        << QSize(61, 21) << false << false << true << QPoint(-2, -3);
}
void IconButtonTest::buttonPictureOrigin()
{
    QFETCH(QSize, client);
    QFETCH(bool, disabled);
    QFETCH(bool, pressed);
    QFETCH(bool, hover);
    QFETCH(QPoint, origin);
    QCOMPARE(CIconButton::pictureOrigin(client, QSize(64, 26), disabled, pressed, hover), origin);
}
void IconButtonTest::buttonFollowsTheMouse()
{
    CIconButton button;
    button.resize(70, 31);
    const QRgb bg = qRgb(134, 148, 168);
    button.SetBackgroundColor(colorref::rgb(134, 148, 168));
    button.SetIcons(pictures::kButtonOffEn, 64, 26, pictures::kButtonOffEnDisabled, 64, 26);
    button.setFocusPolicy(Qt::NoFocus); // no focus frame in the way
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // A synthetic Leave clears any hover the real pointer may have caused when the window
    // appeared, so the idle shot is taken unhovered.
    QEvent leave(QEvent::Leave); // wherever the pointer was at the start
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
    // inkBox finds the box of pixels that differ from the background, so comparing boxes shows
    // where the picture moved.
    const QRect idle = inkBox(shot(button), bg);
    QCOMPARE(idle.topLeft(), QPoint(3, 2));
    QTest::mouseMove(&button, QPoint(30, 15));
    // Hover arrives through queued enter events, so the check polls until it holds.
    QTRY_VERIFY(button.isHovered());
    QCOMPARE(inkBox(shot(button), bg), idle.translated(-1, -1));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(inkBox(shot(button), bg), idle.translated(1, 1));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 15));
    // The click is emitted once, on release inside the button.
    QCOMPARE(clicked.count(), 1);
    // Only the size is compared after release; the pointer is still over the button.
    QCOMPARE(inkBox(shot(button), bg).size(), idle.size());
}
void IconButtonTest::disabledButtonShowsDisabledPicture()
{
    CIconButton button;
    button.resize(70, 31);
    const QRgb bg = qRgb(134, 148, 168);
    button.SetBackgroundColor(colorref::rgb(134, 148, 168));
    button.SetIcons(pictures::kButtonAutoRu, 64, 26, pictures::kButtonAutoRuDisabled, 64, 26);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const QImage enabled = shot(button);
    button.setEnabled(false);
    const QImage disabled = shot(button);
    QVERIFY(disabled != enabled);
    // The disabled button must match, pixel for pixel, the background with the disabled picture
    // drawn at the centred origin (3, 2).
    QImage expected(70, 31, QImage::Format_RGB32);
    expected.fill(bg);
    {
        QPainter p(&expected);
        p.drawPixmap(3, 2, pictures::icon(pictures::kButtonAutoRuDisabled, {64, 26}));
    }
    QCOMPARE(disabled, expected);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Mouse movement and pressing on a disabled button change neither the picture nor the click
    // count.
    QTest::mouseMove(&button, QPoint(30, 15));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(shot(button), expected);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(shot(button), expected);
    QCOMPARE(clicked.count(), 0);
}

QTEST_MAIN(IconButtonTest)
#include "icon_button_test.moc"
