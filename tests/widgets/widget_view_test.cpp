// The display widgets seen from outside: what they paint (grab()) and how
// they answer their owners. Timers are switched off and driven by hand.

#include "foundation/text_ids.h"
#include "station/alarm_row.h"
#include "widgets/color_rect.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/picture_catalog.h"
#include "widgets/state/color_chooser.h"
#include "widgets/state/colorref.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The result is converted to RGB32 so that pixel() compares equal to opaque qRgb values.
QImage shot(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Rebuilds a Qt colour from the colorref components, so expected colours can be compared with
// grabbed pixels.
QRgb rgbOf(uint32_t colorref)
{
    return qRgb(colorref::red(colorref), colorref::green(colorref), colorref::blue(colorref));
}

// The picture `id` as a lamp paints it over `background`.
QImage pictureOn(int id, QSize size, QColor background)
{
    // Filled first, so the picture's transparent parts show the background, as they would over a
    // plain parent.
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    p.drawPixmap(0, 0, pictures::icon(id, size, 1.0));
    return img;
}

// A parent with a plain background, so a transparent widget paints onto it.
std::unique_ptr<QWidget> plainParent(QColor colour = QColor(134, 148, 168))
{
    // Widgets created with this parent are deleted along with it when the unique_ptr goes.
    auto parent = std::make_unique<QWidget>();
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, colour);
    parent->setPalette(pal);
    parent->setAutoFillBackground(true);
    return parent;
}

// The bounding box of the pixels that differ from `background`.
QRect inkBox(const QImage& img, QRgb background)
{
    // Starts as an invalid rectangle and stays invalid if no pixel differs, which allPicturesExist
    // relies on.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A null area means the whole image. right() and bottom() are inclusive, so every pixel of the
// area is counted.
int countColour(const QImage& img, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == colour;
    return n;
}

// Hands back a fixed answer, with an empty optional meaning the dialog was cancelled, and
// remembers the colour it was offered.
class FixedChooser final : public ColorChooser
{
public:
    explicit FixedChooser(std::optional<uint32_t> answer) : m_answer(answer) {}
    std::optional<uint32_t> chooseColor(uint32_t initial) override
    {
        offered = initial;
        return m_answer;
    }
    std::optional<uint32_t> offered;

private:
    std::optional<uint32_t> m_answer;
};

// Collects the areas the viewport paints.
class PaintRecorder final : public QObject
{
public:
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted |= static_cast<QPaintEvent*>(e)->region();
        // Returning false lets the viewport still receive and handle each paint event.
        return false;
    }
};

// Builds a row from its code alone. The seconds are code % 60, zero-padded, so code 5 gives
// "12:00:05".
AlarmRow row(int code, bool active)
{
    AlarmRow r;
    r.code = code;
    r.active = active;
    r.codeText = QString::number(code);
    r.name = QStringLiteral("Alarm %1").arg(code);
    r.value = QStringLiteral("------");
    r.time = QStringLiteral("12:00:%1").arg(code % 60, 2, 10, QLatin1Char('0'));
    r.date = QStringLiteral("12.12.2026");
    return r;
}

} // namespace

class WidgetViewTest : public QObject
{
    Q_OBJECT
private slots:
    void allPicturesExist();

    void ledShowsItsPictures_data();
    void ledShowsItsPictures();
    void ledSetIconsResetsOrKeepsTheState();
    void ledBlinksByItself();

    void iconIndex();

    void progressFill_data();
    void progressFill();
    void progressFollowsItsWidth();
    void progressShading();

    void colorRectPick();

    void labelPaintsValueAndUnit();

    void graphReferenceLines();
    void graphStoppedIsEmpty();
    void graphHeatColumn();

    void buttonPictureOrigin_data();
    void buttonPictureOrigin();
    void buttonFollowsTheMouse();
    void disabledButtonShowsDisabledPicture();

    void tankMarkerPosition();
    void tankMarkerZeroOnlyWithTwoReservoirs_data();
    void tankMarkerZeroOnlyWithTwoReservoirs();
    void tankWaterRisesAndEmpties();
    void tankScaleBarXor();

    void alarmColumnWidths_data();
    void alarmColumnWidths();
    void alarmListSetUp();
    void alarmWidthsFollowTheListUntilDragged();
    void alarmIconOnActiveRows();
    void alarmListRepaintsWholeOnScroll();
};

void WidgetViewTest::allPicturesExist()
{
    const int ids[] = {128, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 144, 145, 146,
                       147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160,
                       161, 162, 163, 164, 165, 184, 191, 192, 193, 194, 195, 196};
    for (int id : ids) {
        // The id goes into the failure message, so a missing picture is named.
        QVERIFY2(pictures::hasIcon(id), qPrintable(QString::number(id)));
        const QSize size = pictures::designSize(id);
        const QImage img = pictures::icon(id, size, 1.0).toImage();
        QCOMPARE(img.size(), size);
        // A valid box means the picture has at least one pixel that is not fully transparent.
        QVERIFY2(inkBox(img, qRgba(0, 0, 0, 0)).isValid(), qPrintable(QString::number(id)));
        // Twice the pixels on a high-density screen, the same logical size.
        const QPixmap sharp = pictures::icon(id, size, 2.0);
        QCOMPARE(sharp.size(), size * 2);
        QCOMPARE(sharp.deviceIndependentSize().toSize(), size);
    }
    QVERIFY(!pictures::hasIcon(999));
    QVERIFY(pictures::icon(999, {16, 16}).isNull());
    QCOMPARE(pictures::bitmap(pictures::kListBackground).size(), QSize(64, 64));
    QVERIFY(!pictures::windowIcon().isNull());
    // Each language has its own lamp and button pictures.
    QVERIFY(pictures::lampPictures(pictures::Lamp::Fault, 0).on !=
            pictures::lampPictures(pictures::Lamp::Fault, 1).on);
    QCOMPARE(pictures::lampPictures(pictures::Lamp::Locked, 1).on, 195);
    QCOMPARE(pictures::buttonPictures(pictures::Button::Auto, 0).disabled, 141);
}

void WidgetViewTest::ledShowsItsPictures_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown"); // after each 200 ms tick
    QTest::newRow("off") << int(CXLed::Off) << "BBBBBBBBBB";
    QTest::newRow("on") << int(CXLed::On) << "AAAAAAAAAA";
    // The same tick patterns as LedBlinker, now checked in painted pixels.
    QTest::newRow("blinking, 400 ms each") << int(CXLed::Blinking) << "ABBAABBAAB";
    QTest::newRow("flashing, B 800 ms, A 200 ms") << int(CXLed::Flashing) << "BBBBABBBBA";
}

void WidgetViewTest::ledShowsItsPictures()
{
    QFETCH(int, state);
    QFETCH(QString, shown);
    auto parent = plainParent();
    auto* led = new CXLed(parent.get());
    // Without the automatic timer, only the tick() calls below move the lamp.
    led->setAutoTick(false);
    const auto pics = pictures::lampPictures(pictures::Lamp::Fault, 1);
    led->SetIcons(pics.on, 128, 20, pics.off, 128, 20);
    led->setGeometry(0, 0, 128, 20);
    const QColor bg = parent->palette().color(QPalette::Window);
    const QImage a = pictureOn(pics.on, {128, 20}, bg);
    const QImage b = pictureOn(pics.off, {128, 20}, bg);
    // The two reference pictures must differ, or the A/B reading below would prove nothing.
    QVERIFY(a != b);
    led->SetState(state);
    QString seen;
    for (int i = 0; i < shown.size(); ++i) {
        led->tick();
        const QImage img = shot(*led);
        // Each frame must be exactly one of the two pictures, not a mix of them or a partial
        // repaint.
        QVERIFY(img == a || img == b);
        seen += img == a ? QLatin1Char('A') : QLatin1Char('B');
    }
    QCOMPARE(seen, shown);
}

void WidgetViewTest::ledSetIconsResetsOrKeepsTheState()
{
    CXLed led;
    led.setAutoTick(false);
    led.SetIcons(pictures::kLampOn, 20, 20, pictures::kLampOff, 20, 20);
    led.SetState(CXLed::Blinking);
    // Passing only the on picture keeps the state.
    led.SetIcons(pictures::kLampOn, 20, 20);
    QCOMPARE(led.state(), int(CXLed::Blinking));
    led.SetIcons(pictures::kFaultOnEn, 128, 20, pictures::kFaultOffEn, 128, 20);
    // Passing a whole new pair sets the state back to off, and the size hint follows the new
    // pictures.
    QCOMPARE(led.state(), int(CXLed::Off));
    QCOMPARE(led.sizeHint(), QSize(128, 20));
}

void WidgetViewTest::ledBlinksByItself()
{
    // The lamp's own timer, running from the start: a blinking lamp changes
    // its picture without anybody calling tick().
    CXLed led;
    // The automatic timer is left running here.
    led.SetIcons(pictures::kLampOn, 20, 20, pictures::kLampOff, 20, 20);
    led.SetState(CXLed::Blinking);
    const LedBlinker::Picture first = led.currentPicture();
    // Waits up to ten seconds for the lamp's own timer to change the picture.
    QTRY_VERIFY_WITH_TIMEOUT(led.currentPicture() != first, 10000);
}

void WidgetViewTest::iconIndex()
{
    auto parent = plainParent();
    auto* icon = new CXIcon(parent.get());
    icon->setGeometry(0, 0, 60, 40);
    icon->SetIcons({pictures::kActivityDisconnected, 60, 40}, {pictures::kActivityNoAnswer, 60, 40},
                   {pictures::kActivityExchanging, 60, 40});
    QCOMPARE(icon->iconIndex(), 0);
    // SetIconIndex returns 1 when the index changes and 0 when it does not.
    QCOMPARE(icon->SetIconIndex(0), 0); // the current one: nothing to do
    const QImage first = shot(*icon);
    QCOMPARE(icon->SetIconIndex(2), 1);
    QCOMPARE(icon->currentIconId(), int(pictures::kActivityExchanging));
    QVERIFY(shot(*icon) != first);
    // Index 7 is out of range and falls back to 0. The return is still 1, because the index moved
    // from 2.
    QCOMPARE(icon->SetIconIndex(7), 1); // out of range selects 0
    QCOMPARE(icon->iconIndex(), 0);
    QCOMPARE(shot(*icon), first);

    // An empty slot paints black.
    icon->SetIcons({pictures::kClock, 24, 24});
    // With only one picture set, index 1 has no picture.
    QCOMPARE(icon->SetIconIndex(1), 1);
    const QImage empty = shot(*icon);
    // Every one of the 60 × 40 pixels is black.
    QCOMPARE(countColour(empty, qRgb(0, 0, 0)), 60 * 40);
}

void WidgetViewTest::progressFill_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pixels");
    // The expected fill is value × width / maximum, truncated and kept within 0..width. For
    // example, 1 × 100 / 3 = 33 and 230 × 137 / 500 = 63. Maximum 0 fills nothing.
    QTest::newRow("250 of 500 on 100 pixels") << 500 << 250 << 100 << 50;
    QTest::newRow("full") << 500 << 500 << 100 << 100;
    QTest::newRow("above the maximum is clipped") << 10 << 23 << 100 << 100;
    QTest::newRow("a third rounds down") << 3 << 1 << 100 << 33;
    QTest::newRow("negative value") << 100 << -5 << 100 << 0;
    QTest::newRow("maximum 0 draws nothing") << 0 << 10 << 100 << 0;
    QTest::newRow("230 V of 500 on 137") << 500 << 230 << 137 << 63;
}

void WidgetViewTest::progressFill()
{
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(int, pixels);
    CXProgressCtrl bar;
    bar.resize(width, 14);
    bar.SetRange(maximum);
    bar.SetValue(value);
    QCOMPARE(bar.fillWidth(), pixels);
    // The middle row in the picture: the bar colour up to the fill, the
    // background after it (inside the two-pixel edge).
    const QImage img = shot(bar);
    const int mid = 14 / 2;
    // The bar colour on the middle row is the base colour shaded for row 7 of 14.
    const QRgb barColour = rgbOf(CXProgressCtrl::shade(colorref::rgb(89, 219, 75), mid, 14));
    const QRgb background = rgbOf(colorref::rgb(208, 209, 193));
    // Pixels of neither colour map to −1 and fail the comparison. The two-pixel frame on each side
    // is skipped.
    for (int x = 2; x < width - 2; ++x)
        QCOMPARE(img.pixel(x, mid) == barColour ? 1 : (img.pixel(x, mid) == background ? 0 : -1),
                 x < pixels ? 1 : 0);
}

void WidgetViewTest::progressFollowsItsWidth()
{
    // The default range is 100; setting it again must not leave a stale scale.
    CXProgressCtrl bar;
    bar.resize(200, 14);
    bar.SetRange(100);
    bar.SetValue(50);
    // 50 of 100 on 200 pixels is 100.
    QCOMPARE(bar.fillWidth(), 100);
    bar.resize(300, 14);
    // Only the width changes, and the fill follows it to 150 without a new SetValue.
    QCOMPARE(bar.fillWidth(), 150);
}

void WidgetViewTest::progressShading()
{
    const uint32_t c = colorref::rgb(89, 219, 75);
    // Edges at 66 % of each component, the middle row in full.
    QCOMPARE(CXProgressCtrl::shade(c, 0, 15), colorref::rgb(58, 144, 49));
    QCOMPARE(CXProgressCtrl::shade(c, 14, 15), colorref::rgb(58, 144, 49));
    QCOMPARE(CXProgressCtrl::shade(c, 7, 15), c);
    const uint32_t quarter = CXProgressCtrl::shade(c, 3, 15);
    // A row between the edge and the middle gets a green strictly between the edge value and the
    // full value.
    QVERIFY(colorref::green(quarter) > 144 && colorref::green(quarter) < 219);
}

void WidgetViewTest::colorRectPick()
{
    CColorRect swatch;
    swatch.resize(26, 18);
    swatch.SetColor(colorref::rgb(10, 20, 30));
    FixedChooser cancel{std::nullopt};
    // A cancelled choice returns false and keeps the colour, and the chooser was offered the
    // current colour.
    QVERIFY(!swatch.PickColor(cancel));
    QCOMPARE(cancel.offered, std::optional<uint32_t>(colorref::rgb(10, 20, 30)));
    QCOMPARE(swatch.color(), colorref::rgb(10, 20, 30));
    FixedChooser ok{colorref::rgb(255, 128, 0)};
    QVERIFY(swatch.PickColor(ok));
    QCOMPARE(swatch.color(), colorref::rgb(255, 128, 0));
    const QImage img = shot(swatch);
    // (13, 9) is the centre of the 26 × 18 swatch.
    QCOMPARE(img.pixel(13, 9), qRgb(255, 128, 0)); // inside the sunken edge
    QVERIFY(img.pixel(0, 0) != qRgb(255, 128, 0));
}

void WidgetViewTest::labelPaintsValueAndUnit()
{
    CXLabel label(QStringLiteral("231"));
    label.resize(120, 40);
    label.SetUnitText(QStringLiteral(" V"));
    label.SetFontWeight(700);
    label.SetPointSize(9);
    label.SetTextColor(colorref::rgb(0, 0, 255));
    label.SetBackgroundColor(colorref::rgb(134, 148, 168));
    // The shown text is the value followed directly by the unit.
    QCOMPARE(label.shownText(), QStringLiteral("231 V"));
    const QImage one = shot(label);
    QCOMPARE(one.pixel(0, 39), qRgb(134, 148, 168));
    // Text in the value colour, centred, from the top.
    const QRect ink = inkBox(one, qRgb(134, 148, 168));
    QVERIFY(countColour(one, qRgb(0, 0, 255)) > 10);
    // The middle of the ink must be within 2 pixels of x 60, half the width.
    QVERIFY(std::abs((ink.left() + ink.right()) / 2 - 60) <= 2);
    QVERIFY(ink.top() < 8);
    // A line break of the text is a line break on screen.
    label.SetValueText(QStringLiteral("12 : 00 : 00\r\n12.12.2026"));
    // Clearing the unit leaves only the two-line value.
    label.SetUnitText({});
    const QRect two = inkBox(shot(label), qRgb(134, 148, 168));
    // Two lines must stand more than about twice as tall as one line.
    QVERIFY(two.height() > 2 * ink.height() - 4);
}

void WidgetViewTest::graphReferenceLines()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(100, 100);
    // A stopped graph draws only its reference lines and their texts.
    graph.SetRunning(false);
    QCOMPARE(graph.row66(), 54);
    const QImage img = shot(graph);
    const QRgb full = rgbOf(StripChart::kFullLineColour), line66 = rgbOf(StripChart::kLine66Colour);
    // Both lines run across the whole width.
    for (int x : {0, 60, 99}) {
        QCOMPARE(img.pixel(x, 30), full);
        QCOMPARE(img.pixel(x, 54), line66);
    }
    // The texts sit above their lines, in the line colours.
    QVERIFY(countColour(img, full, QRect(0, 15, 50, 15)) > 5);
    QVERIFY(countColour(img, line66, QRect(0, 39, 50, 15)) > 5);
}

void WidgetViewTest::graphStoppedIsEmpty()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(120, 100);
    graph.SetRunning(true);
    graph.SetHeatPercent(90);
    for (int i = 0; i < 50; ++i)
        graph.tick();
    const QRgb bg = rgbOf(StripChart::kBackground);
    // Before stopping, the lower right part holds column pixels.
    QVERIFY(countColour(shot(graph), bg, QRect(60, 70, 60, 30)) < 60 * 30);
    graph.SetRunning(false);
    QVERIFY(!graph.isRunning());
    const QImage img = shot(graph);
    // Everything but the lines and their texts is background.
    for (int y = 0; y < 100; ++y) {
        // Each line is two rows thick: 30 and 31, and 54 and 55.
        if (y == 30 || y == 31 || y == 54 || y == 55)
            continue;
        // Above row 56, the left 50 columns hold the line texts and are skipped.
        for (int x = (y < 56 ? 50 : 0); x < 120; ++x)
            QCOMPARE(img.pixel(x, y), bg);
    }
}

void WidgetViewTest::graphHeatColumn()
{
    CGraph graph;
    graph.setAutoTick(false);
    graph.resize(100, 100);
    graph.SetRunning(true);
    // 66 % starts the column on row 54, the 66 % line, so row 53 stays background.
    graph.SetHeatPercent(66);
    for (int i = 0; i < 5; ++i)
        graph.tick();
    const QImage img = shot(graph);
    // The column begins on the 66 % line and runs to the bottom.
    QCOMPARE(img.pixel(97, 53), rgbOf(StripChart::kBackground));
    QCOMPARE(img.pixel(97, 80), rgbOf(StripChart::columnColour(80, 100)));
    QCOMPARE(img.pixel(97, 99), rgbOf(StripChart::columnColour(99, 100)));
}

void WidgetViewTest::buttonPictureOrigin_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<QPoint>("origin");
    const QSize c(70, 31);
    // Centred: (70 − 64) / 2 = 3 and (31 − 26) / 2 = 2.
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

void WidgetViewTest::buttonPictureOrigin()
{
    QFETCH(QSize, client);
    QFETCH(bool, disabled);
    QFETCH(bool, pressed);
    QFETCH(bool, hover);
    QFETCH(QPoint, origin);
    QCOMPARE(CIconButton::pictureOrigin(client, QSize(64, 26), disabled, pressed, hover), origin);
}

void WidgetViewTest::buttonFollowsTheMouse()
{
    CIconButton button;
    button.resize(70, 31);
    const QRgb bg = qRgb(134, 148, 168);
    button.SetBackgroundColor(colorref::rgb(134, 148, 168));
    button.SetIcons(pictures::kButtonOffEn, 64, 26, pictures::kButtonOffEnDisabled, 64, 26);
    // Leaves the ink box to the picture alone.
    button.setFocusPolicy(Qt::NoFocus); // no focus frame in the way
    // A shown window is needed for real mouse events and hover.
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Clears any hover state left by the pointer's real position.
    QEvent leave(QEvent::Leave); // wherever the pointer was at the start
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
    const QRect idle = inkBox(shot(button), bg);
    // The idle ink starts at the centred origin from pictureOrigin.
    QCOMPARE(idle.topLeft(), QPoint(3, 2));
    QTest::mouseMove(&button, QPoint(30, 15));
    // Hover is set through events, so the test polls for it.
    QTRY_VERIFY(button.isHovered());
    QCOMPARE(inkBox(shot(button), bg), idle.translated(-1, -1));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(inkBox(shot(button), bg), idle.translated(1, 1));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 15));
    // Press and release on the button give exactly one click.
    QCOMPARE(clicked.count(), 1);
    // After release, only the size is compared: the picture is drawn whole again.
    QCOMPARE(inkBox(shot(button), bg).size(), idle.size());
}

void WidgetViewTest::disabledButtonShowsDisabledPicture()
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
    QImage expected(70, 31, QImage::Format_RGB32);
    expected.fill(bg);
    {
        QPainter p(&expected);
        p.drawPixmap(3, 2, pictures::icon(pictures::kButtonAutoRuDisabled, {64, 26}));
    }
    QCOMPARE(disabled, expected);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // A disabled button neither moves nor changes its picture under the mouse, and it does not
    // click.
    QTest::mouseMove(&button, QPoint(30, 15));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(shot(button), expected);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 15));
    QCOMPARE(shot(button), expected);
    QCOMPARE(clicked.count(), 0);
}

void WidgetViewTest::tankMarkerPosition()
{
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    // LoadPictures reports success as 1.
    QCOMPARE(tank.LoadPictures(), 1);
    tank.SetMode(0);
    tank.StartAnimation();
    // State 5 is steady colour 4, red. Level 80 gives top row 43, as in tankMarkerTop.
    tank.SetMarkerState(3, 5); // alarm level, red, level 80
    const QImage img = shot(tank);
    const QRgb red = qRgb(255, 0, 0);
    // Top edge at row 43, 15 rows high, in the label area 24..84.
    QCOMPARE(img.pixel(60, 42) == red, false);
    // Rows 43 and 57 are the black outline, so the marker spans 15 rows.
    QCOMPARE(img.pixel(60, 43), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(80, 45), red);
    QCOMPARE(img.pixel(80, 56), red);
    QCOMPARE(img.pixel(60, 57), qRgb(0, 0, 0));
    QVERIFY(img.pixel(60, 58) != red);
    // Index 4 is rejected with 0.
    QCOMPARE(tank.SetMarkerState(4, 1), 0);
}

void WidgetViewTest::tankMarkerZeroOnlyWithTwoReservoirs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("one reservoir: never") << 0 << false;
    QTest::newRow("two reservoirs: in the lower one") << 1 << true;
}

void WidgetViewTest::tankMarkerZeroOnlyWithTwoReservoirs()
{
    QFETCH(int, mode);
    QFETCH(bool, shown);
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    tank.LoadPictures();
    tank.SetMode(mode);
    tank.StartAnimation();
    // Every state from 1 to 6 shows some colour when the marker is drawn, so a hidden marker shows
    // none in all six.
    for (int state = 1; state <= 6; ++state) {
        tank.SetMarkerState(0, state);
        const QImage img = shot(tank);
        // Each colour pair is the dark and light shade of the marker colours.
        const int green = countColour(img, qRgb(0, 180, 0)) + countColour(img, qRgb(0, 64, 0));
        const int red = countColour(img, qRgb(255, 0, 0)) + countColour(img, qRgb(134, 0, 0));
        QCOMPARE(green + red > 100, shown);
    }
}

void WidgetViewTest::tankWaterRisesAndEmpties()
{
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    tank.LoadPictures();
    tank.StartAnimation();
    tank.SetLevels(80, 0);
    const QRgb water = qRgb(72, 167, 245);
    // Column 100 of the single reservoir; 80 % puts the surface near row 59.
    for (int i = 0; i < 79; ++i)
        tank.tick();
    QCOMPARE(tank.state().displayedLevel(0), 79);
    tank.tick();
    QCOMPARE(tank.state().displayedLevel(0), 80);
    QImage img = shot(tank);
    // Rows 70 and 200 lie below the 80 % surface, and row 50 lies above it.
    QCOMPARE(img.pixel(100, 70), water);
    QCOMPARE(img.pixel(100, 200), water);
    QVERIFY(img.pixel(100, 50) != water);
    tank.StopAnimation();
    QVERIFY(!tank.isAnimated());
    img = shot(tank);
    // Once the animation is stopped, no water colour is left in the picture.
    QCOMPARE(countColour(img, water), 0);
}

void WidgetViewTest::tankScaleBarXor()
{
    // Over the background the bar shows background ^ bar = (242, 255, 44);
    // over the water it shows water ^ background ^ (242, 255, 44).
    CLanguage lang;
    CWaterTank tank(lang);
    tank.setAutoTick(false);
    tank.resize(200, 220);
    // The XOR arithmetic below relies on this background colour.
    tank.SetBackgroundColor(colorref::rgb(134, 148, 168));
    tank.LoadPictures();
    tank.StartAnimation();
    tank.SetLevels(50, 0);
    for (int i = 0; i < 50; ++i)
        tank.tick();
    const QImage img = shot(tank);
    // Row 30 lies above the half-full surface, row 180 below it, and column 20 lies on the bar.
    QCOMPARE(img.pixel(20, 30), qRgb(242, 255, 44));
    QCOMPARE(img.pixel(20, 180), qRgb(72 ^ 134 ^ 242, 167 ^ 148 ^ 255, 245 ^ 168 ^ 44));
    QCOMPARE(img.pixel(17, 100), qRgb(0, 0, 0)); // the outline
}

void WidgetViewTest::alarmColumnWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minCode");
    QTest::addColumn<int>("minTime");
    QTest::addColumn<QList<int>>("widths");
    // Code 10 %, name 70 % and time the rest, with value and date at 0. For 437 pixels: 43 and
    // 305, which leave 89 for time.
    QTest::newRow("1000 pixels") << 1000 << 0 << 0 << QList<int>{100, 700, 0, 200, 0};
    QTest::newRow("437 pixels, integer division") << 437 << 0 << 0 << QList<int>{43, 305, 0, 89, 0};
    QTest::newRow("narrow: code and time take from the name")
        << 300 << 40 << 70 << QList<int>{40, 172, 0, 88, 0};
    QTest::newRow("wide enough: percentages stand")
        << 600 << 40 << 70 << QList<int>{60, 420, 0, 120, 0};
    // Code keeps its 40, name gets nothing, and time gets the remaining 10, below its minimum.
    QTest::newRow("nothing left of the name") << 50 << 40 << 70 << QList<int>{40, 0, 0, 10, 0};
}

void WidgetViewTest::alarmColumnWidths()
{
    QFETCH(int, width);
    QFETCH(int, minCode);
    QFETCH(int, minTime);
    QFETCH(QList<int>, widths);
    // The static function returns the five widths in column order.
    const auto got = CListErrorCtrl::columnWidths(width, minCode, minTime);
    QCOMPARE(QList<int>(got.begin(), got.end()), widths);
}

void WidgetViewTest::alarmListSetUp()
{
    CLanguage lang;
    lang.setLanguage(1);
    CListErrorCtrl list;
    list.resize(640, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    // Called with only the width, it uses its own default minima.
    const auto expected = CListErrorCtrl::columnWidths(list.viewport()->width());
    QCOMPARE(list.columnWidth(CListErrorCtrl::CodeColumn), expected[0]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), expected[1]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::ValueColumn), 0);
    QCOMPARE(list.columnWidth(CListErrorCtrl::TimeColumn), expected[3]);
    QCOMPARE(list.columnWidth(CListErrorCtrl::DateColumn), 0);
    for (int c = 0; c < CListErrorCtrl::ColumnCount; ++c)
        QCOMPARE(list.model()->headerData(c, Qt::Horizontal).toString(),
                 lang.text(text_id::kColumnCode + unsigned(c)));
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(list.showGrid());
}

void WidgetViewTest::alarmWidthsFollowTheListUntilDragged()
{
    CLanguage lang;
    CListErrorCtrl list;
    // Set up while hidden and before the window gives it its final size.
    list.resize(600, 100);
    list.SetUpList(lang);
    // While hidden, the widths come from the widget width minus the frame on both sides.
    const int client = list.width() - 2 * list.frameWidth();
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), client * 70 / 100);
    list.resize(700, 150);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Once shown at the new size, the widths follow the viewport again.
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn), list.viewport()->width() * 70 / 100);
    const int viewport = list.viewport()->width();
    // Time takes whatever code and name leave.
    QCOMPARE(list.columnWidth(CListErrorCtrl::TimeColumn),
             viewport - list.columnWidth(CListErrorCtrl::CodeColumn) - viewport * 70 / 100);
    // The operator widens the hidden value column: from now on the widths
    // are the operator's.
    list.horizontalHeader()->resizeSection(CListErrorCtrl::ValueColumn, 80);
    list.resize(500, 150);
    // After that, a resize keeps the user's 80 and the name width computed for 700.
    QCOMPARE(list.columnWidth(CListErrorCtrl::ValueColumn), 80);
    QCOMPARE(list.columnWidth(CListErrorCtrl::NameColumn),
             (700 - 2 * list.frameWidth()) * 70 / 100);
}

void WidgetViewTest::alarmIconOnActiveRows()
{
    CLanguage lang;
    CListErrorCtrl list;
    list.resize(500, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    // Only the first two rows are active. Code 3 appears twice, as separate rows.
    list.setRows({row(3, true), row(17, true), row(3, false), row(5, false)});
    QCOMPARE(list.model()->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < CListErrorCtrl::ColumnCount; ++c) {
            const bool icon = !list.model()->index(r, c).data(Qt::DecorationRole).isNull();
            // Only the code cell of an active row carries an icon.
            QCOMPARE(icon, c == CListErrorCtrl::CodeColumn && r < 2);
        }
    }
    QCOMPARE(list.model()->index(1, CListErrorCtrl::CodeColumn).data().toString(),
             QStringLiteral("17"));
    QCOMPARE(list.model()->index(2, CListErrorCtrl::NameColumn).data().toString(),
             QStringLiteral("Alarm 3"));
    // On screen: the icon's red at the left of the first two rows only.
    const QImage img = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts strongly red pixels in the leftmost 24 pixels of the row's first cell.
    auto reddish = [&](int r) {
        const QRect cell = list.visualRect(list.model()->index(r, 0));
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.left() + 24; ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        return n;
    };
    QVERIFY(reddish(0) > 20);
    QVERIFY(reddish(1) > 20);
    QCOMPARE(reddish(2), 0);
    QCOMPARE(reddish(3), 0);
}

void WidgetViewTest::alarmListRepaintsWholeOnScroll()
{
    CLanguage lang;
    CListErrorCtrl list;
    list.resize(400, 160);
    QList<AlarmRow> rows;
    for (int i = 0; i < 100; ++i)
        rows.append(row(i % 32, i < 5));
    list.setRows(rows);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.SetUpList(lang);
    PaintRecorder recorder;
    // Paint events arrive at the viewport, not at the list itself.
    list.viewport()->installEventFilter(&recorder);
    // Paint what is pending now, so only the scroll's painting is counted.
    QTRY_VERIFY(!recorder.painted.isEmpty());
    // Forcing and flushing pending painting before the reset means only painting caused by the
    // scroll is recorded.
    list.viewport()->repaint();
    QCoreApplication::processEvents();
    recorder.painted = QRegion();
    // Scrolls by a single step.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() + 1);
    // Not only the strip that scrolled in: the whole list, tiles included.
    QTRY_COMPARE(recorder.painted.boundingRect(), list.viewport()->rect());
    QCOMPARE(recorder.painted, QRegion(list.viewport()->rect()));
}

// Widgets need a QApplication, which QTEST_MAIN creates.
QTEST_MAIN(WidgetViewTest)
#include "widget_view_test.moc"
