/*
 * Tests for the device catalogues and their text helpers. BuildDeviceCatalogues must fill 32 alarm
 * entries and 14 measurement entries in position order. A catalogue of the wrong length must stop
 * the start with one critical prompt and exit code 0. Catalogue text splits at its first bar into
 * a name part and a unit part, each cut to fit a 128-character buffer, and record values are
 * scaled by the entry's divider. A scripted prompter and an exit recorder capture prompts and exit
 * codes, so a failed build can be inspected without a dialog and without ending the test process.
 */
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using device_catalogue::kPartBufferSize;

// Buffers are filled with this character before each call, so any slot still holding it was not
// written; the guard slots past kPartBufferSize must keep it.
constexpr char16_t kSentinel = u'#';

// Records the exit codes instead of ending the test process.
struct ExitRecorder
{
    std::vector<int> codes;
    // The returned callable captures this, so the recorder must outlive every call of the hook;
    // each test keeps both in the same scope as the build call.
    ProcessExit hook()
    {
        return [this](int code) { codes.push_back(code); };
    }
};

// Russian text for a string-table id, turned from the table's UTF-16 into a QString.
QString ru(int id)
{
    return QString::fromUtf16(string_table::text(unsigned(id), Language::Russian));
}

// English text for a string-table id, turned from the table's UTF-16 into a QString.
QString en(int id)
{
    return QString::fromUtf16(string_table::text(unsigned(id), Language::English));
}

} // namespace

TEST(DeviceCatalogue, BuildsBothCataloguesInPositionOrder)
{
    DeviceCatalogues c;
    ScriptedPrompter prompter;
    ExitRecorder exit;
    // This overload takes no entry spans, so it builds from the built-in entries; success must
    // leave the prompter unasked and the exit hook uncalled.
    ASSERT_TRUE(BuildDeviceCatalogues(c, prompter, exit.hook()));
    EXPECT_EQ(prompter.count(), 0u);
    EXPECT_TRUE(exit.codes.empty());
    // ASSERT rather than EXPECT, because the loops below index by position and would read past a
    // shorter catalogue.
    ASSERT_EQ(c.m_arrError.size(), 32u);
    ASSERT_EQ(c.m_arrMeasure.size(), 14u);

    // Alarm i is bit i and is named by id 251 + i; none has a value register.
    for (int i = 0; i < 32; ++i) {
        const CListDeviceError& e = c.m_arrError[i];
        // For example, position 16 is bit 16 and carries id 267.
        EXPECT_EQ(e.m_nNameId, 251 + i) << i;
        EXPECT_EQ(e.m_nRegister, 0) << i;
        EXPECT_EQ(e.m_nRegCount, 0) << i;
        EXPECT_EQ(e.m_nDivider, 1) << i;
    }

    struct Row
    {
        int position, nameId, reg, divider;
    };
    // The poll cycle takes its block starts from 0, 4, 5, 9 and 13 and the
    // current scaling from 5 to 8; the register after 103 is 105, not 104.
    const Row rows[] = {
        {0, 283, 100, 1},  {3, 286, 103, 1},  {4, 287, 105, 1},
        {5, 288, 106, 10}, {8, 291, 109, 10}, {9, 292, 110, 1},
        {11, 294, 112, 1}, {12, 295, 113, 1}, {13, 296, 128, 1},
    };
    for (const Row& r : rows) {
        // For example, position 5 has id 288, register 106 and divider 10, so a raw 157 reads as
        // 15.7.
        const CListDeviceMeasure& m = c.m_arrMeasure[r.position];
        EXPECT_EQ(m.m_nNameId, r.nameId) << r.position;
        EXPECT_EQ(m.m_nRegister, r.reg) << r.position;
        EXPECT_EQ(m.m_nRegCount, 1) << r.position;
        EXPECT_EQ(m.m_nDivider, r.divider) << r.position;
    }
    // The rows above check registers at selected positions only; this loop checks the name id at
    // all 14.
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(c.m_arrMeasure[k].m_nNameId, 283 + k) << k;
}

TEST(DeviceCatalogue, WrongLengthStopsTheStartWithACriticalError)
{
    const auto alarms = device_catalogue::alarmEntries();
    const auto measures = device_catalogue::measureEntries();
    // The long copies repeat the last entry, which gives 33 alarms and 15 measures.
    std::vector<CListDeviceError> longAlarms(alarms.begin(), alarms.end());
    longAlarms.push_back(alarms.back());
    std::vector<CListDeviceMeasure> longMeasures(measures.begin(), measures.end());
    longMeasures.push_back(measures.back());

    struct Case
    {
        const char* name;
        std::span<const CListDeviceError> alarms;
        std::span<const CListDeviceMeasure> measures;
        QString text;
        // Sizes the catalogues hold after the failed build; the measure count stays 0 whenever the
        // alarm check fails.
        size_t builtAlarms, builtMeasures;
    };
    const Case cases[] = {
        {"31 alarms", alarms.first(31), measures, QStringLiteral("ENUM_ERROR_ID_COUNT"), 31, 0},
        {"33 alarms", longAlarms, measures, QStringLiteral("ENUM_ERROR_ID_COUNT"), 33, 0},
        {"no alarms", {}, measures, QStringLiteral("ENUM_ERROR_ID_COUNT"), 0, 0},
        {"13 measures", alarms, measures.first(13), QStringLiteral("ENUM_MEASURE_ID_COUNT"), 32,
         13},
        {"15 measures", alarms, longMeasures, QStringLiteral("ENUM_MEASURE_ID_COUNT"), 32, 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DeviceCatalogues c;
        ScriptedPrompter prompter;
        ExitRecorder exit;
        // This overload takes the entry spans, so each wrong length is fed in directly.
        EXPECT_FALSE(BuildDeviceCatalogues(c, k.alarms, k.measures, prompter, exit.hook()));
        ASSERT_EQ(prompter.count(), 1u);
        const PromptRequest r = prompter.asked().front();
        EXPECT_EQ(r.text, k.text);
        EXPECT_EQ(r.caption, QStringLiteral("CRITICAL ERROR"));
        EXPECT_EQ(r.icon, PromptIcon::Error);
        EXPECT_EQ(r.buttons, PromptButtons::Ok);
        // The prompt has no owning window.
        EXPECT_FALSE(r.hasOwner);
        // Exit is requested exactly once, with code 0.
        EXPECT_EQ(exit.codes, std::vector<int>{0});
        // A failed alarm check ends before the measurement catalogue is built.
        EXPECT_EQ(c.m_arrError.size(), k.builtAlarms);
        EXPECT_EQ(c.m_arrMeasure.size(), k.builtMeasures);
    }
}

// Latin A in the relay alarms 267, 271, 274 and 275 in both languages,
// Cyrillic А in the Russian unit of 273 and of the measured currents,
// Cyrillic В in the Russian unit of the measured voltages.
TEST(DeviceCatalogue, UnitLettersAreTheIntendedScript)
{
    struct Row
    {
        int id;
        const char16_t* ru;
        const char16_t* en;
    };
    const Row rows[] = {
        {267, u"A", u"A"},      {271, u"A", u"A"},      {274, u"A", u"A"},
        {275, u"A", u"A"},      {273, u"\u0410", u"A"}, {288, u"\u0410", u"A"},
        {291, u"\u0410", u"A"}, {292, u"\u0412", u"V"}, {294, u"\u0412", u"V"},
        {277, u"МОм", u"MOhm"}, {283, u"кОм", u"kOhm"}, {287, u"мин", u"min"},
        {296, u"", u""},        {268, u"", u""},
    };
    // unitPart takes what follows the first bar; ids 296 and 268 yield an empty unit.
    for (const Row& r : rows) {
        EXPECT_EQ(device_catalogue::unitPart(string_table::text(r.id, Language::Russian)),
                  QString::fromUtf16(r.ru))
            << r.id;
        EXPECT_EQ(device_catalogue::unitPart(string_table::text(r.id, Language::English)),
                  QString::fromUtf16(r.en))
            << r.id;
    }
}

TEST(DeviceCatalogue, CatalogueNamesSplitIntoNameAndUnit)
{
    // The Russian sensor names keep their double space; the name part stops
    // at the bar.
    EXPECT_EQ(device_catalogue::namePart(string_table::text(283, Language::Russian)),
              QStringLiteral("Сопротивление  датчика СХ"));
    EXPECT_EQ(device_catalogue::namePart(string_table::text(288, Language::English)),
              QStringLiteral("Current in phase L1"));
    // Ids 251 through 282 are the 32 alarm names and 283 through 296 the 14 measurement names.
    for (int id = 251; id <= 296; ++id) {
        for (const QString& s : {ru(id), en(id)}) {
            EXPECT_FALSE(device_catalogue::namePart(reinterpret_cast<const char16_t*>(s.utf16()))
                             .contains(u'|'))
                << id;
            // At most one bar per text, so the split into name and unit is unambiguous.
            EXPECT_LE(s.count(u'|'), 1) << id;
        }
    }
}

TEST(DeviceCatalogue, NameAndUnitParts)
{
    // Longer than the buffer, so the name part is cut to 127 characters plus the terminator.
    const QString x200(200, u'x');
    const QString y196(196, u'y');
    struct Case
    {
        const char* name;
        QString text, namePart, unitPart;
    };
    const Case cases[] = {
        {"no bar", QStringLiteral("Accumulated heat"), QStringLiteral("Accumulated heat"), {}},
        {"one bar", QStringLiteral("Maximum phase current|A"),
         QStringLiteral("Maximum phase current"), QStringLiteral("A")},
        {"two bars", QStringLiteral("name|unit|more"), QStringLiteral("name"),
         QStringLiteral("unit|more")},
        {"bar first", QStringLiteral("|A"), {}, QStringLiteral("A")},
        {"bar last", QStringLiteral("name|"), QStringLiteral("name"), {}},
        {"empty", QStringLiteral(""), {}, {}},
        {"200 characters", x200, x200.left(127), {}},
        {"long unit", QStringLiteral("abc|") + y196, QStringLiteral("abc"), y196.left(127)},
        {"name of 127 then bar", QString(127, u'n') + QStringLiteral("|u"), QString(127, u'n'),
         QStringLiteral("u")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto* text = reinterpret_cast<const char16_t*>(k.text.utf16());
        for (bool unit : {false, true}) {
            // The last four slots are guards beyond the kPartBufferSize characters the functions
            // may use.
            char16_t buffer[kPartBufferSize + 4];
            std::fill(std::begin(buffer), std::end(buffer), kSentinel);
            // The return value is the count of characters written, without the terminator.
            const int n = unit ? GetUnitPart(text, buffer) : GetNamePart(text, buffer);
            const QString& want = unit ? k.unitPart : k.namePart;
            ASSERT_EQ(n, want.size()) << (unit ? "unit" : "name");
            EXPECT_EQ(QString(reinterpret_cast<const QChar*>(buffer), n), want);
            // The terminator goes right after the part, also for an empty part, where n is 0 and
            // buffer[0] becomes 0.
            EXPECT_EQ(buffer[n], u'\0');
            // Never past the 128 characters of the buffer.
            for (int i = kPartBufferSize; i < kPartBufferSize + 4; ++i)
                EXPECT_EQ(buffer[i], kSentinel) << i;
        }
    }
}

TEST(DeviceCatalogue, NullArgumentsWriteNothing)
{
    // No guard slots here; a null text must leave every slot untouched.
    char16_t buffer[kPartBufferSize];
    std::fill(std::begin(buffer), std::end(buffer), kSentinel);
    EXPECT_EQ(GetNamePart(nullptr, buffer), 0);
    EXPECT_EQ(GetUnitPart(nullptr, buffer), 0);
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer),
                            [](char16_t c) { return c == kSentinel; }));
    // A null buffer gives 0 characters, with nothing written.
    EXPECT_EQ(GetNamePart(u"a|b", nullptr), 0);
    EXPECT_EQ(GetUnitPart(u"a|b", nullptr), 0);
    // A null text gives a null QString.
    EXPECT_EQ(device_catalogue::namePart(nullptr), QString());
}

TEST(DeviceCatalogue, ValueFormattingFollowsTheDivider)
{
    struct Case
    {
        int divider;
        int64_t value;
        const char16_t* unit;
        const char16_t* shown;
    };
    // A divider below 2 shows the value whole; otherwise the value is divided and shown with one
    // decimal place, so 10 over 3 shows 3.3 and -5 over 10 shows -0.5.
    const Case cases[] = {
        {1, 42, u"A", u"42 A"},
        {1, -3, u"A", u"-3 A"},
        {0, 7, u"", u"7 "}, // no division by zero: below 2 is shown whole
        {-5, 7, u"V", u"7 V"},
        {10, 157, u"\u0410", u"15.7 \u0410"},
        {10, 150, u"A", u"15.0 A"},
        {10, -5, u"A", u"-0.5 A"},
        {3, 10, u"x", u"3.3 x"},
        {2, 65535, u"MOhm", u"32767.5 MOhm"},
        // Two registers: second * 65536 + first, up to 0xFFFFFFFF.
        {1, 4294967295LL, u"s", u"4294967295 s"},
        {10, 4294967295LL, u"s", u"429496729.5 s"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(formatRecordValue(k.divider, k.value, QString::fromUtf16(k.unit)),
                  QString::fromUtf16(k.shown))
            << k.divider << " " << k.value;
    }
    // Through a catalogue entry: the L1 current carries divider 10.
    const CListDeviceMeasure l1 = device_catalogue::measureEntries()[5];
    EXPECT_EQ(formatRecordValue(l1, 123, QStringLiteral("A")), QStringLiteral("12.3 A"));
    const CListDeviceError alarm = device_catalogue::alarmEntries()[16];
    EXPECT_EQ(formatRecordValue(alarm, 123, QStringLiteral("A")), QStringLiteral("123 A"));
}
