// Renders every display widget in its typical states, in both languages, into
// PNG files, for looking at them: widget_gallery <folder>. Run it with
// QT_SCALE_FACTOR=2 to see the high-DPI rendering.

#include "monitor/alarm_row.h"
#include "widgets/color_rect.h"
#include "widgets/colorref.h"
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

constexpr uint32_t kBackground = colorref::rgb(134, 148, 168);
constexpr uint32_t kValue = colorref::rgb(0, 0, 255);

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

void save(QWidget* w, const QString& folder, const QString& name)
{
    w->show();
    const QPixmap shot = w->grab();
    shot.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    QTextStream(stdout) << name << ".png " << shot.width() << "x" << shot.height() << "\n";
}

// Marker texts as the poll cycle would write them.
const char16_t* kShort[2][4] = {{u"СХ", u"НУ", u"ВУ", u"АУ"}, {u"DR", u"BL", u"TL", u"AL"}};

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
        const QString name = QString::fromUtf16(kShort[lang.language()][i]);
        t->SetMarkerText(i, kohm[size_t(i)] > 500
                                ? name + QStringLiteral(": >500 k")
                                : QStringLiteral("%1: %2 k").arg(name).arg(kohm[size_t(i)]));
    }
    for (int i = 0; i < ticks; ++i)
        t->tick();
    return t;
}

void tanks(const QString& folder, const CLanguage& lang)
{
    QWidget* w = panel(QSize(4 * 210 + 10, 240));
    tank(w, lang, 0, 70, 0, {0, 2, 5, 1}, 75, {0, 12, 3, 600})->move(10, 10);
    tank(w, lang, 0, 100, 0, {0, 3, 6, 5}, 103, {0, 499, 2, 1})->move(220, 10);
    tank(w, lang, 1, 20, 80, {5, 2, 1, 1}, 85, {5, 0, 450, 501})->move(430, 10);
    tank(w, lang, 1, 50, 100, {3, 6, 2, 4}, 106, {120, 33, 44, 55})->move(640, 10);
    save(w, folder, QStringLiteral("tanks_%1").arg(lang.language()));
    delete w;
}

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
            b->setGeometry(x, y, size.width() + 4, size.height() + 4);
            b->setEnabled(enabled);
            x += size.width() + 14;
        }
        y += 34;
    }
    save(w, folder, QStringLiteral("lamps_%1").arg(lang.language()));
    delete w;
}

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
        r.code = (i * 7) % 32;
        r.sequence = uint32_t(8 - i);
        r.active = i < 2;
        r.codeText = QString::number(r.code);
        r.name = QString::fromUtf16(names[lang.language()][i % 3]);
        r.value = QStringLiteral("12.5 A");
        r.time = QStringLiteral("12:%1:07").arg(10 + i);
        r.date = QStringLiteral("12.12.2026");
        rows.append(r);
    }
    list->setRows(rows);
    save(list, folder, QStringLiteral("alarms_%1").arg(lang.language()));
    delete list;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + "/hlc_gallery";
    QDir().mkpath(folder);
    for (int language : {0, 1}) {
        CLanguage lang;
        lang.setLanguage(language);
        tanks(folder, lang);
        lamps(folder, lang);
        alarms(folder, lang);
    }
    pictureSheet(folder);
    meters(folder);
    return 0;
}
