#include "foundation/settings_record.h"

#include <gtest/gtest.h>

TEST(SettingsRecord, DefaultsSerialiseToTheStoredLayout)
{
    _tagSTRUCT_SETTINGS s;
    LoadDefaultSettings(s);
    const QByteArray b = settings_record::serialize(s);
    ASSERT_EQ(b.size(), 592);
    // crBackground 0x00A89486, little-endian.
    EXPECT_EQ(b.left(4), QByteArray::fromHex("8694a800"));
    // crValue pure blue, TCP port 502, 127.0.0.1 with the first octet high.
    EXPECT_EQ(b.mid(8, 4), QByteArray::fromHex("0000ff00"));
    EXPECT_EQ(b.mid(16, 4), QByteArray::fromHex("f6010000"));
    EXPECT_EQ(b.mid(20, 4), QByteArray::fromHex("0100007f"));
    // The empty port name is 520 zero bytes.
    EXPECT_EQ(b.mid(24, 520), QByteArray(520, '\0'));
    // Data bits index 1, stop bits index 1, style 1, time-out 500, 3 attempts,
    // update rate 2, Russian.
    EXPECT_EQ(b.mid(548, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(b.mid(556, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(b.mid(564, 4), QByteArray::fromHex("01000000"));
    EXPECT_EQ(b.mid(568, 4), QByteArray::fromHex("f4010000"));
    EXPECT_EQ(b.mid(572, 4), QByteArray::fromHex("03000000"));
    EXPECT_EQ(b.mid(584, 4), QByteArray::fromHex("02000000"));
    EXPECT_EQ(b.mid(588, 4), QByteArray::fromHex("00000000"));
}

TEST(SettingsRecord, PortNameIsUtf16LittleEndianAndRoundTrips)
{
    _tagSTRUCT_SETTINGS s;
    LoadDefaultSettings(s);
    settings_record::setPortName(s, QStringLiteral("Modbus TCP"));
    s.nLanguage = 1;
    s.nTcpPort = 1502;
    const QByteArray b = settings_record::serialize(s);
    EXPECT_EQ(b.mid(24, 4), QByteArray("M\0o\0", 4));

    _tagSTRUCT_SETTINGS back;
    LoadDefaultSettings(back);
    ASSERT_TRUE(settings_record::deserialize(b, back));
    EXPECT_TRUE(settings_record::usesTcp(back));
    EXPECT_EQ(back.nLanguage, 1);
    EXPECT_EQ(back.nTcpPort, 1502);
    EXPECT_EQ(settings_record::serialize(back), b);
}

TEST(SettingsRecord, OnlyExactly592BytesAreARecord)
{
    for (int size : {0, 591, 593, 1184}) {
        _tagSTRUCT_SETTINGS s;
        LoadDefaultSettings(s);
        s.nTimeout = 777;
        EXPECT_FALSE(settings_record::deserialize(QByteArray(size, '\x01'), s)) << size;
        EXPECT_EQ(s.nTimeout, 777) << "a refused record must leave the settings alone";
    }
}

TEST(SettingsRecord, UnterminatedPortNameIsCutAt259Characters)
{
    QByteArray b(592, '\0');
    for (int i = 0; i < 260; ++i) {
        b[24 + 2 * i] = 'A';
    }
    _tagSTRUCT_SETTINGS s;
    ASSERT_TRUE(settings_record::deserialize(b, s));
    EXPECT_EQ(settings_record::portName(s).size(), 259);
}
