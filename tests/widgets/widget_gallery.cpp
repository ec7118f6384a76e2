// Renders every display widget in its typical states, in both languages, into
// PNG files, for looking at them: widget_gallery <folder>. Run it with
// QT_SCALE_FACTOR=2 to see the high-DPI rendering.

#include "foundation/colorref.h"
#include "foundation/text_ids.h"
#include "station/alarm_row.h"
#include "widgets/color_rect.h"
#include "widgets/graph.h"
#include "widgets/icon_button.h"
#include "widgets/list_error_ctrl.h"
#include "widgets/picture_catalog.h"
#include "widgets/water_tank.h"
#include "widgets/xicon.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"
#include "widgets/xprogress_ctrl.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QTextStream>

namespace {

// The same grey-blue that panel() gives its palette, so tanks and buttons blend with the panel
// behind them.
constexpr uint32_t kBackground = colorref::rgb(134, 148, 168);
constexpr uint32_t kValue = colorref::rgb(0, 0, 255);

// Returns an unparented top-level widget filled with the panel colour. The caller deletes it, and
// its children go with it.
QWidget* panel(QSize size)
{
    auto* w = new QWidget;
    w->resize(size);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(134, 148, 168));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    return w;
}

// Showing before grab() lets the widget be polished and laid out at its real size. The PNG is
// written as folder/name.png, and its pixel size is printed.
void save(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    const QPixmap shot = w->grab();
    shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    QTextStream(stdout) << name << ".png " << shot.width() << "x" << shot.height() << "\n";
}

// Marker texts as the poll cycle would write them.
const char16_t* kShort[2][4] = {{u"СХ", u"НУ", u"ВУ", u"АУ"}, {u"DR", u"BL", u"TL", u"AL"}};

// Creates a tank as a child of parent and sets its levels and the four marker states. It then
// advances the animation by hand with ticks steps. Each marker text is the short name for the
// language plus the resistance, and any value above 500 prints as ">500 k". For example, kohm 600
// gives ": >500 k", while 500 itself gives ": 500 k".
CWaterTank* tank(QWidget* parent, const CLanguage& lang, int mode, int l1, int l2,
                 std::array<int, 4> states, int ticks, std::array<int, 4> kohm)
{
    auto* t = new CWaterTank(lang, parent);
    t->setAutoTick(false);
    t->resize(200, 220);
    t->SetBackgroundColor(kBackground);
    t->LoadPictures();
    t->SetMode(mode);
    t->StartAnimation();
    t->SetLevels(l1, l2);
    for (int i = 0; i < 4; ++i) {
        t->SetMarkerState(i, states[size_t(i)]);
        // lang.language() selects the row of kShort, so it must be 0 or 1.
        const QString name = QString::fromUtf16(kShort[size_t(lang.language())][i]);
        t->SetMarkerText(i, kohm[size_t(i)] > 500
                                ? name + QStringLiteral(": >500 k")
                                : QStringLiteral("%1: %2 k").arg(name).arg(kohm[size_t(i)]));
    }
    // The displayed level rises one step per tick, so the tick counts used (75 for 70, 103 for
    // 100, 85 and 106 for 80 and 100) leave the water at its set level.
    for (int i = 0; i < ticks; ++i)
        t->tick();
    return t;
}

// Four 200-pixel tanks are placed 210 pixels apart, so the panel is 4 × 210 + 10 = 850 wide. The
// first two use one reservoir and the last two use two.
void tanks(const QString& folder, const CLanguage& lang)
{
    QWidget* w = panel(QSize(4 * 210 + 10, 240));
    tank(w, lang, 0, 70, 0, {0, 2, 5, 1}, 75, {0, 12, 3, 600})->move(10, 10);
    tank(w, lang, 0, 100, 0, {0, 3, 6, 5}, 103, {0, 499, 2, 1})->move(220, 10);
    tank(w, lang, 1, 20, 80, {5, 2, 1, 1}, 85, {5, 0, 450, 501})->move(430, 10);
    tank(w, lang, 1, 50, 100, {3, 6, 2, 4}, 106, {120, 33, 44, 55})->move(640, 10);
    save(w, folder, QStringLiteral("tanks_%1").arg(int(lang.language())));
    delete w;
}

// Draws two rows of lamps, off (state 0) then on (state 1), followed by two rows of picture
// buttons, enabled then disabled, each row placed below the last by the running y.
void lamps(const QString& folder, const CLanguage& lang)
{
    QWidget* w = panel(QSize(420, 150));
    const std::pair<pictures::Lamp, QSize> kinds[] = {
        {pictures::Lamp::Fault, {128, 20}},     {pictures::Lamp::AutoRestart, {48, 20}},
        {pictures::Lamp::Hysteresis, {48, 20}}, {pictures::Lamp::Locked, {100, 20}},
        {pictures::Lamp::Plain, {20, 20}},
    };
    int y = 10;
    for (int state : {0, 1}) {
        int x = 10;
        for (const auto& [kind, size] : kinds) {
            auto* led = new CXLed(w);
            led->setAutoTick(false);
            const auto pics = pictures::lampPictures(kind, lang.language());
            led->SetIcons(pics.on, size.width(), size.height(), pics.off, size.width(),
                          size.height());
            led->SetState(state);
            led->setGeometry(x, y, size.width(), size.height());
            x += size.width() + 10;
        }
        y += 30;
    }
    // Picture buttons: normal, disabled.
    const std::pair<pictures::Button, QSize> buttons[] = {
        {pictures::Button::Auto, {64, 26}},
        {pictures::Button::Off, {64, 26}},
        {pictures::Button::ResetError, {128, 26}},
    };
    for (bool enabled : {true, false}) {
        int x = 10;
        for (const auto& [kind, size] : buttons) {
            auto* b = new CIconButton(w);
            const auto pics = pictures::buttonPictures(kind, lang.language());
            b->SetIcons(pics.normal, size.width(), size.height(), pics.disabled, size.width(),
                        size.height());
            b->SetBackgroundColor(kBackground);
            // Each button is 4 pixels larger than its picture, leaving room for the one-pixel
            // hover and press shifts around the centred picture.
            b->setGeometry(x, y, size.width() + 4, size.height() + 4);
            b->setEnabled(enabled);
            x += size.width() + 14;
        }
        y += 34;
    }
    save(w, folder, QStringLiteral("lamps_%1").arg(int(lang.language())));
    delete w;
}

// The pictures do not depend on the language, so this sheet is rendered once. The last icon is
// given no picture, to show how an empty CXIcon paints.
void pictureSheet(const QString& folder)
{
    QWidget* w = panel(QSize(440, 80));
    int x = 10;
    auto add = [&](CXIcon::Slot s) {
        auto* icon = new CXIcon(w);
        icon->SetIcons(s);
        icon->setGeometry(x, 10, s.width, s.height);
        x += s.width + 10;
    };
    add({pictures::kPump, 48, 48});
    add({pictures::kBeacon, 48, 48});
    add({pictures::kClock, 24, 24});
    add({pictures::kActivityDisconnected, 60, 40});
    add({pictures::kActivityNoAnswer, 60, 40});
    add({pictures::kActivityExchanging, 60, 40});
    add({pictures::kAlarmRow, 16, 16});
    add({pictures::kWindowIcon, 48, 48});
    auto* empty = new CXIcon(w);
    empty->setGeometry(x, 10, 20, 20);
    save(w, folder, QStringLiteral("pictures"));
    delete w;
}

// Value labels with units, progress bars over a range of 500 (one value above it), colour
// swatches, and one running and one stopped heat graph.
void meters(const QString& folder)
{
    QWidget* w = panel(QSize(360, 230));
    const char* values[][2] = {
        {"231", " V"}, {"12.5", " A"}, {"> 20", " MOhm"}, {"00 : 12 : 07", ""}};
    int y = 10;
    for (auto& v : values) {
        auto* l = new CXLabel(QString::fromLatin1(v[0]), w);
        l->SetUnitText(QString::fromLatin1(v[1]));
        l->SetFontWeight(700);
        l->SetPointSize(9);
        l->SetTextColor(kValue);
        l->SetBackgroundColor(kBackground);
        l->setGeometry(10, y, 110, 18);
        y += 22;
    }
    auto* big = new CXLabel(QStringLiteral("MZR-9"), w);
    big->SetFontWeight(700);
    big->SetPointSize(20);
    big->SetTextColor(0);
    big->SetBackgroundColor(kBackground);
    big->setGeometry(10, y, 110, 36);
    auto* clock = new CXLabel(QStringLiteral("12 : 00 : 00\r\n12.12.2026"), w);
    clock->SetPointSize(8);
    clock->SetFontWeight(700);
    clock->SetTextColor(0);
    clock->SetBackgroundColor(kBackground);
    clock->setGeometry(10, y + 40, 110, 34);
    int by = 10;
    for (int v : {0, 120, 250, 500, 700}) {
        auto* bar = new CXProgressCtrl(w);
        bar->setGeometry(140, by, 100, 14);
        bar->SetRange(500);
        bar->SetValue(v);
        by += 20;
    }
    for (uint32_t c :
         {colorref::rgb(255, 0, 0), colorref::rgb(0, 128, 255), colorref::rgb(0, 180, 0)}) {
        auto* swatch = new CColorRect(w);
        swatch->SetColor(c);
        swatch->setGeometry(140, by, 26, 18);
        by += 22;
    }
    auto* graph = new CGraph(w);
    graph->setAutoTick(false);
    graph->setGeometry(250, 10, 100, 100);
    graph->SetRunning(true);
    // The heat climbs 0, 2, … 78 over 40 ticks, stays at 110 for 40 ticks, then at 50 for the last
    // 40, so the strip holds all three phases.
    for (int i = 0; i < 120; ++i) {
        graph->SetHeatPercent(i < 40 ? i * 2 : (i < 80 ? 110 : 50));
        graph->tick();
    }
    auto* stopped = new CGraph(w);
    stopped->setAutoTick(false);
    stopped->setGeometry(250, 120, 100, 100);
    stopped->SetRunning(false);
    save(w, folder, QStringLiteral("meters"));
    delete w;
}

// The list is top-level and shown before SetUpList, so its column widths follow the real viewport.
void alarms(const QString& folder, const CLanguage& lang)
{
    auto* list = new CListErrorCtrl;
    list->resize(420, 150);
    list->show();
    list->SetUpList(lang);
    QList<AlarmRow> rows;
    const char16_t* names[2][3] = {
        {u"Сухой ход", u"Максимальный ток фазы", u"Нет связи с ХЛК-20"},
        {u"Dry run", u"Maximum phase current", u"No connection with the HLC-20"}};
    for (int i = 0; i < 8; ++i) {
        AlarmRow r;
        // (i × 7) % 32 gives the codes 0, 7, 14, 21, 28, 3, 10, 17; sequence counts down from 8,
        // and only the first two rows are active.
        r.code = (i * 7) % 32;
        r.sequence = uint32_t(8 - i);
        r.active = i < 2;
        r.codeText = QString::number(r.code);
        r.name = QString::fromUtf16(names[size_t(lang.language())][i % 3]);
        r.value = QStringLiteral("12.5 A");
        r.time = QStringLiteral("12:%1:07").arg(10 + i);
        r.date = QStringLiteral("12.12.2026");
        rows.append(r);
    }
    list->setRows(rows);
    save(list, folder, QStringLiteral("alarms_%1").arg(int(lang.language())));
    delete list;
}

// The widgets together, roughly as the main window places them, to judge
// proportions and style side by side.
void panelSheet(const QString& folder, const CLanguage& lang)
{
    // Black window text for the group box titles and plain captions drawn on the panel colour.
    QWidget* w = panel(QSize(480, 600));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(pal);
    // These helpers parent every widget to the given panel or group, so deleting w at the end
    // frees them all. The numeric ids passed in are text ids for lang.text.
    auto group = [&](unsigned id, QRect r) {
        auto* g = new QGroupBox(lang.text(id), w);
        g->setGeometry(r);
        return g;
    };
    auto caption = [&](QWidget* parent, unsigned id, QRect r) {
        auto* l = new QLabel(lang.text(id), parent);
        l->setGeometry(r);
        return l;
    };
    auto value = [&](QWidget* parent, const QString& text, unsigned unitId, QRect r) {
        auto* l = new CXLabel(text, parent);
        l->SetUnitText(unitId ? lang.text(unitId) : QString());
        l->SetFontWeight(700);
        l->SetPointSize(9);
        l->SetTextColor(kValue);
        l->SetBackgroundColor(kBackground);
        l->setGeometry(r);
        return l;
    };
    auto lamp = [&](QWidget* parent, pictures::Lamp kind, QSize size, int state, QPoint at) {
        auto* led = new CXLed(parent);
        led->setAutoTick(false);
        const auto pics = pictures::lampPictures(kind, lang.language());
        led->SetIcons(pics.on, size.width(), size.height(), pics.off, size.width(), size.height());
        led->SetState(state);
        led->setGeometry(QRect(at, size));
    };
    auto button = [&](QWidget* parent, pictures::Button kind, QSize size, bool enabled, QPoint at) {
        auto* b = new CIconButton(parent);
        const auto pics = pictures::buttonPictures(kind, lang.language());
        b->SetIcons(pics.normal, size.width(), size.height(), pics.disabled, size.width(),
                    size.height());
        b->SetBackgroundColor(kBackground);
        b->setGeometry(QRect(at, size + QSize(4, 4)));
        b->setEnabled(enabled);
    };
    auto picture = [&](QWidget* parent, CXIcon::Slot s, QPoint at) {
        auto* icon = new CXIcon(parent);
        icon->SetIcons(s);
        icon->setGeometry(QRect(at, QSize(s.width, s.height)));
    };

    QGroupBox* sensors = group(32, {8, 6, 222, 250});
    tank(sensors, lang, 1, 50, 80, {1, 2, 5, 3}, 85, {501, 12, 3, 420})->move(11, 22);

    QGroupBox* relay1 = group(33, {238, 6, 234, 92});
    lamp(relay1, pictures::Lamp::Plain, {20, 20}, 1, {12, 24});
    picture(relay1, {pictures::kPump, 40, 40}, {12, 46});
    button(relay1, pictures::Button::Auto, {64, 26}, false, {70, 24});
    button(relay1, pictures::Button::Off, {64, 26}, true, {150, 24});

    QGroupBox* relay2 = group(34, {238, 102, 234, 62});
    lamp(relay2, pictures::Lamp::Plain, {20, 20}, 0, {12, 26});
    picture(relay2, {pictures::kBeacon, 32, 32}, {40, 20});

    QGroupBox* inputs = group(36, {238, 168, 234, 88});
    lamp(inputs, pictures::Lamp::Plain, {20, 20}, 1, {12, 24});
    caption(inputs, 37, {40, 26, 190, 16});
    lamp(inputs, pictures::Lamp::Plain, {20, 20}, 0, {12, 54});
    caption(inputs, 38, {40, 56, 190, 16});

    caption(w, 39, {10, 262, 300, 16});
    value(w, QStringLiteral("15"), 23, {310, 262, 80, 18});

    lamp(w, pictures::Lamp::Fault, {128, 20}, 1, {10, 286});
    lamp(w, pictures::Lamp::AutoRestart, {48, 20}, 1, {146, 286});
    lamp(w, pictures::Lamp::Hysteresis, {48, 20}, 0, {202, 286});

    auto* list = new CListErrorCtrl(w);
    list->setGeometry(10, 312, 460, 120);
    list->show();
    list->SetUpList(lang);
    QList<AlarmRow> rows;
    for (int i = 0; i < 3; ++i) {
        AlarmRow r;
        r.code = i * 5;
        r.active = i == 0;
        r.codeText = QString::number(r.code);
        // Alarm names are text ids starting at kFirstAlarmName and offset by the code. Only the
        // part before the first '|' is shown.
        r.name =
            lang.text(text_id::kFirstAlarmName + unsigned(r.code)).section(QLatin1Char('|'), 0, 0);
        // "0%1" gives the minutes 00, 01 and 02.
        r.time = QStringLiteral("12:0%1:15").arg(i);
        rows.append(r);
    }
    list->setRows(rows);
    button(w, pictures::Button::ResetError, {128, 26}, true, {8, 436});

    QGroupBox* link = group(40, {8, 470, 464, 122});
    caption(link, 45, {12, 30, 90, 16});
    picture(link, {pictures::kActivityExchanging, 60, 40}, {100, 22});
    caption(link, 46, {180, 24, 110, 16});
    value(link, lang.text(text_id::kConnected), 0, {290, 24, 160, 18});
    caption(link, 47, {180, 46, 110, 16});
    value(link, QStringLiteral("19200"), 26, {262, 46, 92, 18});
    value(link, QStringLiteral("96.50"), 27, {356, 46, 104, 18});
    caption(link, 48, {180, 68, 140, 16});
    value(link, QStringLiteral("00 : 12 : 07"), 0, {320, 68, 130, 18});
    picture(link, {pictures::kClock, 24, 24}, {12, 86});
    // The time and the date sit on two lines in one label; the size and colour are then set apart
    // from the other values.
    auto* now = value(link, QStringLiteral("12 : 00 : 00\r\n12.12.2026"), 0, {40, 82, 110, 34});
    now->SetPointSize(8);
    now->SetTextColor(0);

    save(w, folder, QStringLiteral("panel_%1").arg(int(lang.language())));
    delete w;
}

} // namespace

// Writes the gallery to the folder given as the first argument, or to hlc_gallery under the
// temporary folder. mkpath creates any missing parents.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/hlc_gallery";
    QDir().mkpath(folder);
    // Language-dependent sheets are rendered once per language and named with the language number,
    // for example tanks_0 and tanks_1.
    for (int language : {0, 1}) {
        CLanguage lang;
        lang.setLanguage(language);
        tanks(folder, lang);
        lamps(folder, lang);
        alarms(folder, lang);
        panelSheet(folder, lang);
    }
    // These two sheets show no language texts, so each is rendered once.
    pictureSheet(folder);
    meters(folder);
    return 0;
}
