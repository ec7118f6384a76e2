#include "foundation/device_catalogue.h"

#include "foundation/prompter.h"

#include <charconv>
#include <cstdlib>
#include <iterator>

namespace {

// Entry i is bit i of the alarm word (status registers 241 and 242). No alarm
// has a value register, so the alarm list and the report show none.
constexpr CListDeviceError kAlarms[] = {
    {251, 0, 0, 1}, //  0 sensor BL or TL
    {252, 0, 0, 1}, //  1 sensor TL or AL
    {253, 0, 0, 1}, //  2 sensor AL
    {254, 0, 0, 1}, //  3 sensor DR
    {255, 0, 0, 1}, //  4 external input 1
    {256, 0, 0, 1}, //  5 external input 2
    {257, 0, 0, 1}, //  6 RS485 emergency shutdown
    {258, 0, 0, 1}, //  7 RS485 emergency start
    {259, 0, 0, 1}, //  8 EEPROM corrupt
    {260, 0, 0, 1}, //  9 remote control
    {261, 0, 0, 1}, // 10 unknown
    {262, 0, 0, 1}, // 11 unknown
    {263, 0, 0, 1}, // 12 unknown
    {264, 0, 0, 1}, // 13 unknown
    {265, 0, 0, 1}, // 14 unknown
    {266, 0, 0, 1}, // 15 unknown
    {267, 0, 0, 1}, // 16 MZR-9: maximum phase current
    {268, 0, 0, 1}, // 17 MZR-9: heat overload
    {269, 0, 0, 1}, // 18 MZR-9: negative sequence to voltage
    {270, 0, 0, 1}, // 19 MZR-9: negative sequence current
    {271, 0, 0, 1}, // 20 MZR-9: minimal phase current
    {272, 0, 0, 1}, // 21 MZR-9: phase sequence
    {273, 0, 0, 1}, // 22 MZR-9: earth leakage current
    {274, 0, 0, 1}, // 23 MZR-9: undervoltage
    {275, 0, 0, 1}, // 24 MZR-9: maximum line voltage
    {276, 0, 0, 1}, // 25 MZR-9: phase imbalance
    {277, 0, 0, 1}, // 26 MZR-9: insulation resistance
    {278, 0, 0, 1}, // 27 MZR-9: no connection
    {279, 0, 0, 1}, // 28 MZR-9: rated current not set
    {280, 0, 0, 1}, // 29 unknown
    {281, 0, 0, 1}, // 30 unknown
    {282, 0, 0, 1}, // 31 no link; also raised when the device falls silent
};

// Position k is value k of the live sample and of every day-file record. The
// order is not the register order: 104 (external inputs) is no measurement,
// 105 comes before the relay registers and the heat (128) comes last.
constexpr CListDeviceMeasure kMeasures[] = {
    {283, 100, 1, 1},  //  0 dry-run sensor resistance, kOhm
    {284, 101, 1, 1},  //  1 bottom-level sensor resistance, kOhm
    {285, 102, 1, 1},  //  2 top-level sensor resistance, kOhm
    {286, 103, 1, 1},  //  3 alarm-level sensor resistance, kOhm
    {287, 105, 1, 1},  //  4 delay after a dry-run alarm, minutes
    {288, 106, 1, 10}, //  5 current L1, 0.1 A
    {289, 107, 1, 10}, //  6 current L2, 0.1 A
    {290, 108, 1, 10}, //  7 current L3, 0.1 A
    {291, 109, 1, 10}, //  8 average current, 0.1 A
    {292, 110, 1, 1},  //  9 voltage L1, V
    {293, 111, 1, 1},  // 10 voltage L2, V
    {294, 112, 1, 1},  // 11 voltage L3, V
    {295, 113, 1, 1},  // 12 motor insulation resistance, kOhm
    {296, 128, 1, 1},  // 13 accumulated heat
};

bool checkCount(size_t count, size_t expected, const char* name, Prompter& prompter,
                const ProcessExit& exitProcess)
{
    if (count == expected)
        return true;
    PromptRequest request;
    request.caption = QStringLiteral("CRITICAL ERROR");
    request.text = QString::fromLatin1(name);
    request.icon = PromptIcon::Error;
    request.buttons = PromptButtons::Ok;
    request.hasOwner = false;
    prompter.ask(request);
    exitProcess(0);
    return false;
}

// Copies at most kPartBufferSize - 1 characters of [begin, end) and the
// terminator.
int copyPart(const char16_t* begin, const char16_t* end, char16_t* buffer)
{
    int n = 0;
    for (const char16_t* p = begin; p != end && n < device_catalogue::kPartBufferSize - 1; ++p)
        buffer[n++] = *p;
    buffer[n] = u'\0';
    return n;
}

const char16_t* endOf(const char16_t* text)
{
    while (*text)
        ++text;
    return text;
}

const char16_t* firstBar(const char16_t* text)
{
    while (*text && *text != u'|')
        ++text;
    return text;
}

} // namespace

namespace device_catalogue {

std::span<const CListDeviceError> alarmEntries()
{
    return kAlarms;
}

std::span<const CListDeviceMeasure> measureEntries()
{
    return kMeasures;
}

void exitProcessAtOnce(int code)
{
    std::_Exit(code);
}

QString namePart(const char16_t* text)
{
    char16_t buffer[kPartBufferSize];
    const int n = GetNamePart(text, buffer);
    return QString(reinterpret_cast<const QChar*>(buffer), n);
}

QString unitPart(const char16_t* text)
{
    char16_t buffer[kPartBufferSize];
    const int n = GetUnitPart(text, buffer);
    return QString(reinterpret_cast<const QChar*>(buffer), n);
}

} // namespace device_catalogue

bool BuildDeviceCatalogues(DeviceCatalogues& catalogues, Prompter& prompter,
                           const ProcessExit& exitProcess)
{
    return BuildDeviceCatalogues(catalogues, device_catalogue::alarmEntries(),
                                 device_catalogue::measureEntries(), prompter, exitProcess);
}

bool BuildDeviceCatalogues(DeviceCatalogues& catalogues, std::span<const CListDeviceError> alarms,
                           std::span<const CListDeviceMeasure> measures, Prompter& prompter,
                           const ProcessExit& exitProcess)
{
    catalogues.m_arrError.assign(alarms.begin(), alarms.end());
    if (!checkCount(catalogues.m_arrError.size(), device_catalogue::kAlarmCount,
                    "ENUM_ERROR_ID_COUNT", prompter, exitProcess))
        return false;
    catalogues.m_arrMeasure.assign(measures.begin(), measures.end());
    return checkCount(catalogues.m_arrMeasure.size(), device_catalogue::kMeasureCount,
                      "ENUM_MEASURE_ID_COUNT", prompter, exitProcess);
}

int GetNamePart(const char16_t* text, char16_t* buffer)
{
    if (!text || !buffer)
        return 0;
    return copyPart(text, firstBar(text), buffer);
}

int GetUnitPart(const char16_t* text, char16_t* buffer)
{
    if (!text || !buffer)
        return 0;
    const char16_t* bar = firstBar(text);
    const char16_t* unit = *bar ? bar + 1 : bar;
    return copyPart(unit, endOf(unit), buffer);
}

QString formatRecordValue(int32_t divider, int64_t value, const QString& unit)
{
    if (divider < 2)
        return QString::number(value) + u' ' + unit;
    // to_chars rounds as printf does but ignores the C locale, which Qt sets to
    // the operator's: a Russian locale would otherwise print "15,7".
    char digits[64];
    const double shown = double(value) / double(divider);
    const auto result =
        std::to_chars(std::begin(digits), std::end(digits), shown, std::chars_format::fixed, 1);
    return QString::fromLatin1(digits, result.ptr - digits) + u' ' + unit;
}
