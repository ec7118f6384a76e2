// What a screen reader (or any accessibility client) reads from the main
// window: the custom-painted values, lamps and picture buttons carry a name in
// the operator's language and their current value, not a nameless "filler".

#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "main_window_fixture.h"
#include "monitor/gui/main_window_controls.h"
#include "station/register_map.h"
#include "widgets/accessible_value.h"
#include "widgets/icon_button.h"
#include "widgets/xlabel.h"
#include "widgets/xled.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QHeaderView>
#include <QTest>

using namespace main_window;

namespace {

constexpr int kWait = 20000; // ms: generous on a loaded machine

struct Read
{
    QAccessible::Role role;
    QString name;
    QString value;
    QString description;
};

Read read(QWidget* w)
{
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    if (!i)
        return {QAccessible::NoRole, {}, {}, {}};
    return {i->role(), i->text(QAccessible::Name), i->text(QAccessible::Value),
            i->text(QAccessible::Description)};
}

QString withoutColon(QString s)
{
    s = s.simplified();
    if (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s;
}

} // namespace

class MainWindowAccessibilityTest : public QObject
{
    Q_OBJECT

private slots:
    void readsLiveValuesInTheOperatorsLanguage_data();
    void readsLiveValuesInTheOperatorsLanguage();
    void valuesTheDeviceStopsAnsweringForReadAsStale_data();
    void valuesTheDeviceStopsAnsweringForReadAsStale();
};

void MainWindowAccessibilityTest::readsLiveValuesInTheOperatorsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("autoWord");
    QTest::addColumn<QString>("volts");
    QTest::addRow("Russian") << 0 << QStringLiteral("АВТО") << QStringLiteral("231 В");
    QTest::addRow("English") << 1 << QStringLiteral("AUTO") << QStringLiteral("231 V");
}

void MainWindowAccessibilityTest::readsLiveValuesInTheOperatorsLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, autoWord);
    QFETCH(QString, volts);
    WindowFixture f;
    f.language.setLanguage(language);
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    const CLanguage& lang = f.language;

    // Disconnected first: the link state reads as such.
    const Read idle = read(f.control<CXLabel>(kLinkState));
    QCOMPARE(idle.role, QAccessible::StaticText);
    QCOMPARE(idle.name, withoutColon(lang.text(text_id::kLinkState)));
    QCOMPARE(idle.value, lang.text(text_id::kDisconnected));

    w.OnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLabel>(kLinkState)).value,
                              lang.text(text_id::kConnected), kWait);
    QCOMPARE(read(f.control<CXLabel>(kLinkState)).description, lang.text(text_id::kConnected));

    // A value label: the phase and its group, then the value with its unit.
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLabel>(kVoltageL1)).value, volts, kWait);
    const Read phase = read(f.control<CXLabel>(kVoltageL1));
    QVERIFY2(phase.name.contains(lang.text(text_id::kPhaseL1)), qPrintable(phase.name));
    QVERIFY2(phase.name.contains(lang.text(text_id::kGroupVoltages)), qPrintable(phase.name));

    // A lamp: its group's name and its state in words.
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLed>(kPumpRelayLamp)).value,
                              lang.text(text_id::kLampOn), kWait);
    const Read lamp = read(f.control<CXLed>(kPumpRelayLamp));
    QCOMPARE(lamp.role, QAccessible::StaticText);
    QCOMPARE(lamp.name, lang.text(text_id::kGroupPumpRelay1));
    QCOMPARE(read(f.control<CXLed>(kFaultLamp)).value, lang.text(text_id::kLampOff));

    // The AUTO picture button reads as the word on its picture.
    const Read button = read(f.control<CIconButton>(kPumpAuto));
    QCOMPARE(button.role, QAccessible::Button);
    QCOMPARE(button.name, autoWord);

    // No custom-painted control or list of the window is left without a name.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        const bool custom =
            dynamic_cast<AccessibleValue*>(child) || qobject_cast<CIconButton*>(child) ||
            (qobject_cast<QAbstractItemView*>(child) && !qobject_cast<QHeaderView*>(child));
        if (custom)
            QVERIFY2(!read(child).name.isEmpty(), qPrintable(child->objectName()));
    }
    f.prompter.queue(PromptAnswer::Yes); // leave the connection
    QVERIFY(w.close());
}

void MainWindowAccessibilityTest::valuesTheDeviceStopsAnsweringForReadAsStale_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("staleVolts");
    QTest::addRow("Russian") << 0 << QStringLiteral("231 В (устарело)");
    QTest::addRow("English") << 1 << QStringLiteral("231 V (stale)");
}

// The device answers the voltages' block with an exception: the voltages,
// their bars and the insulation read as stale, the currents stay live; once
// it answers again they are live again.
void MainWindowAccessibilityTest::valuesTheDeviceStopsAnsweringForReadAsStale()
{
    QFETCH(int, language);
    QFETCH(QString, staleVolts);
    WindowFixture f;
    f.language.setLanguage(language);
    loadStation(f.link, true);
    CCPL_HL20Dlg& w = f.build();
    w.OnConnect();
    const QString volts = staleVolts.section(u' ', 0, 1);
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLabel>(kVoltageL1)).value, volts, kWait);
    const QString amps = read(f.control<CXLabel>(kCurrentL1)).value;
    QVERIFY(!amps.isEmpty());

    f.link.setReadHook([](const FakeLink::Request& r) -> std::optional<int> {
        if (r.first == reg::kPhaseVoltages)
            return HL20_DEVICE_EXCEPTION;
        return std::nullopt;
    });
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLabel>(kVoltageL1)).value, staleVolts, kWait);
    QVERIFY(f.control<CXLabel>(kVoltageL1)->isStale());
    QVERIFY(f.control<CXLabel>(kInsulation)->isStale());
    QCOMPARE(read(f.control<CXLabel>(kCurrentL1)).value, amps);
    QCOMPARE(read(f.control<CXLabel>(kLinkState)).value, f.language.text(text_id::kConnected));

    f.link.setReadHook({});
    QTRY_COMPARE_WITH_TIMEOUT(read(f.control<CXLabel>(kVoltageL1)).value, volts, kWait);
    QVERIFY(!f.control<CXLabel>(kInsulation)->isStale());
    f.prompter.queue(PromptAnswer::Yes); // leave the connection
    QVERIFY(w.close());
}

QTEST_MAIN(MainWindowAccessibilityTest)
#include "main_window_accessibility_test.moc"
