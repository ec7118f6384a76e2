#pragma once
// How a measurement of the catalogue is written wherever a value of a day
// is shown: its name, its unit and the decimals its divisor gives (a
// current in tenths of an ampere has one). The plot's axes and read-out
// and the workbook columns use the same rules.

#include <QString>
#include <cstdint>

class CLanguage;

namespace measure_format {

// Decimals of a value stored in 1/divisor steps: 0 for 1, 1 for 10, 2 for
// 100 and so on; a divisor that is no power of ten gets the decimals of the
// next one above it.
int decimalsOfDivisor(int32_t divisor);
// The same for measurement position `measure` (0 for none).
int decimalsOf(int measure);
// Name and unit of measurement position `measure` in `language`; empty
// for a position outside the catalogue.
QString nameOf(int measure, const CLanguage& language);
QString unitOf(int measure, const CLanguage& language);
// `value` with `decimals` decimals, '.' as the separator, never "-0".
QString number(double value, int decimals);

} // namespace measure_format
