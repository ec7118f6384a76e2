/*
 * Looks up a measurement position in the device catalogue's entry list and turns it into display
 * decimals, a localized name or a localized unit. A position outside the list gives 0 decimals or
 * an empty string. number() writes a value with fixed decimals and drops the sign when the rounded
 * text holds only zeros.
 */
#include "database/measure_format.h"

#include "foundation/device_catalogue.h"
#include "foundation/language.h"

#include <cmath>

namespace measure_format {

int decimalsOfDivisor(int32_t divisor)
{
    int decimals = 0;
    // Counts the powers of ten below |divisor|, capped at 9. For 10: step 1 < 10 gives 1, then 10
    // stops. For 25: steps 1 and 10 give 2. Divisors 0, 1 and -1 give 0. Widening to 64 bits lets
    // std::abs take INT32_MIN without overflow.
    for (int64_t step = 1; step < std::abs(int64_t(divisor)) && decimals < 9; step *= 10)
        ++decimals;
    return decimals;
}

int decimalsOf(int measure)
{
    const auto entries = device_catalogue::measureEntries();
    if (measure < 0 || measure >= int(entries.size()))
        return 0;
    return decimalsOfDivisor(entries[size_t(measure)].m_nDivider);
}

QString nameOf(int measure, const CLanguage& language)
{
    const auto entries = device_catalogue::measureEntries();
    if (measure < 0 || measure >= int(entries.size()))
        return {};
    return device_catalogue::namePart(
        language.GetString(unsigned(entries[size_t(measure)].m_nNameId)));
}

QString unitOf(int measure, const CLanguage& language)
{
    const auto entries = device_catalogue::measureEntries();
    if (measure < 0 || measure >= int(entries.size()))
        return {};
    return device_catalogue::unitPart(
               language.GetString(unsigned(entries[size_t(measure)].m_nNameId)))
        .left(127);
}

QString number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    // A small negative value rounded to zero reads as zero.
    bool onlyZeros = true;
    // For example, -0.004 with 2 decimals formats as "-0.00". It holds only '-', '0' and '.', so
    // the sign is removed and "0.00" is returned.
    for (const QChar c : text)
        if (c != u'-' && c != u'0' && c != u'.')
            onlyZeros = false;
    if (onlyZeros && text.startsWith(u'-'))
        text.remove(0, 1);
    return text;
}

} // namespace measure_format
