// IPv4 addresses as text and back.

#include "foundation/ipv4_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Ipv4Text, AddressesForOneHost)
{
    struct Row
    {
        const char* text;
        std::optional<uint32_t> address;
    };
    const Row rows[] = {
        {"127.0.0.1", 0x7F000001},
        {"192.168.0.10", 0xC0A8000A},
        {" 10.0.0.255 ", 0x0A0000FF},
        {"223.255.255.254", 0xDFFFFFFE},
        {"0.0.0.0", {}},
        {"0.1.2.3", {}},
        {"224.0.0.1", {}},
        {"255.255.255.255", {}},
        {"256.1.1.1", {}},
        {"1.2.3", {}},
        {"1.2.3.4.5", {}},
        {"1..3.4", {}},
        {"a.b.c.d", {}},
        {"1.2.3.-4", {}},
        {"1.2.3.0004", {}},
        {"1. 2.3.4", {}},
        {"+1.2.3.4", {}},
        {"", {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ipv4::hostFromText(QString::fromUtf8(r.text)), r.address) << r.text;
        if (r.address) {
            // Round trip: the text of an accepted address parses back to the same value.
            EXPECT_EQ(ipv4::hostFromText(ipv4::text(*r.address)), r.address) << r.text;
        }
    }
    // Digits of other scripts are no octet either.
    EXPECT_FALSE(ipv4::hostFromText(QStringLiteral(u"1.2.3.\u0664")));
}

TEST(Ipv4Text, TheHighOctetComesFirst)
{
    EXPECT_EQ(ipv4::text(0xC0A8000A), QStringLiteral("192.168.0.10"));
    // octets lists the high byte first, so 0x0A0000FF gives 10, 0, 0, 255.
    EXPECT_EQ(ipv4::octets(0x0A0000FF), (std::array<int, 4>{10, 0, 0, 255}));
}

} // namespace
