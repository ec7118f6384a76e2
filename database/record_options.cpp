/*
 * Turns the texts of the recording-option edits into values and back: whole-number intervals
 * clamped to 1..86400, finite maxima as float, and a float's display text.
 */
#include "database/record_options.h"

#include <cmath>

namespace record_options {

std::optional<uint32_t> parseInterval(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Long runs of digits are far beyond the day anyway.
        value = std::min<uint64_t>(value * 10 + uint64_t(c.unicode() - u'0'), kMaxInterval + 1);
    }
    if (value < kMinInterval)
        return kMinInterval;
    if (value > kMaxInterval)
        return kMaxInterval;
    return uint32_t(value);
}

std::optional<float> parseMaximum(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Values beyond 3.0e38 are rejected so the float conversion stays within its range.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return std::nullopt;
    return float(v);
}

QString maximumText(float value)
{
    return QString::asprintf("%g", double(value));
}

} // namespace record_options
