/*
 * Builds the shipped monitor catalogue, splits catalogue texts of the form name|unit into their
 * two parts, and formats raw values with their unit.
 */
#include "monitor/monitor_catalogue.h"

namespace {
constexpr int kPartChars = 127;
}

MonitorCatalogue MonitorCatalogue::standard()
{
    MonitorCatalogue c;
    // Alarm bit i is named by string id 251 + i; no alarm has a value register.
    for (int i = 0; i < kAlarmCount; ++i)
        c.alarms[size_t(i)] = MonitorAlarmEntry{251 + i, 0, 0, 1};
    return c;
}

QString catalogueNamePart(const QString& text)
{
    const qsizetype bar = text.indexOf(u'|');
    return (bar < 0 ? text : text.left(bar)).left(kPartChars);
}

QString catalogueUnitPart(const QString& text)
{
    // Without a bar the text has no unit part, so the result is empty.
    const qsizetype bar = text.indexOf(u'|');
    return bar < 0 ? QString() : text.mid(bar + 1).left(kPartChars);
}

QString formatCatalogueValue(int32_t value, int32_t divider, const QString& unit)
{
    // Dividers below 2, zero and negatives included, print the raw integer with no division;
    // otherwise one decimal, e.g. 235, divider 10 and unit V give "23.5 V".
    if (divider < 2)
        return QString::asprintf("%d %s", value, unit.toUtf8().constData());
    return QString::asprintf("%.1f %s", double(value) / divider, unit.toUtf8().constData());
}
