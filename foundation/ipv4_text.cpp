/*
 * Converts between the settings' 32-bit IPv4 value and dotted-decimal text, accepting only text
 * that names one host.
 */
#include "foundation/ipv4_text.h"

#include <QStringList>

namespace ipv4 {

std::array<int, 4> octets(uint32_t address)
{
    // Example: 0xC0A8000A gives {192, 168, 0, 10}.
    return {int(address >> 24 & 0xFF), int(address >> 16 & 0xFF), int(address >> 8 & 0xFF),
            int(address & 0xFF)};
}

QString text(uint32_t address)
{
    const auto o = octets(address);
    return QString::asprintf("%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
}

std::optional<uint32_t> hostFromText(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    uint32_t address = 0;
    for (const QString& part : parts) {
        // One to three ASCII digits: "0300", "+1" or " 1" is no octet an
        // operator means.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        uint32_t octet = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            octet = octet * 10 + uint32_t(c.unicode() - u'0');
        }
        if (octet > 255)
            return std::nullopt;
        address = (address << 8) | octet;
    }
    const uint32_t first = address >> 24;
    if (first == 0 || first >= 224)
        return std::nullopt;
    return address;
}

} // namespace ipv4
