// The settings window's rules: port list, port and protocol rules, refused
// numbers, what Save stores and how it reaches the profile.
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "tools/settings_form.h"
#include "tools/tools_text.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace settings_rules;

// Checks the settings rules and SettingsForm without a window. The pure rules turn the found port
// names and the stored name into the port list, and turn a port name into which controls are
// enabled. SettingsForm::load turns a settings record into an entry of texts and indexes, and
// check refuses values out of range. store writes an entry back into the record, and write puts
// the record into the profile file. Each fixture starts from the defaults with a serial port
// named, so each table row changes only the field it is about. kTcp is the list item that selects
// Modbus TCP instead of a serial port.
const QString kTcp = QStringLiteral("Modbus TCP");

TEST(SettingsRules, PortListKeepsAStoredNameThatWasNotFound)
{
    // One case: the ports the lister found, the name held in the record, the list expected and the
    // index expected to be selected.
    struct Row
    {
        QStringList found;
        QString stored;
        QStringList items;
        int selected;
    };
    const QString a = QStringLiteral("/dev/ttyUSB0"), b = QStringLiteral("/dev/ttyS0");
    const QString link = QStringLiteral("/tmp/hlc20");
    // An empty stored name selects index 0. A stored name that is not among the found ports is put
    // after them and before Modbus TCP, so with found {a, b} it sits at index 2 and TCP moves to
    // 3.
    const Row rows[] = {
        {{}, {}, {kTcp}, 0},           // no ports: only Modbus TCP
        {{a, b}, {}, {a, b, kTcp}, 0}, // nothing stored: the first
        {{a, b}, b, {a, b, kTcp}, 1},
        {{a, b}, kTcp, {a, b, kTcp}, 2},
        {{a, b}, link, {a, b, link, kTcp}, 2}, // typed earlier, not found now
        {{a, kTcp}, {}, {a, kTcp}, 0},         // Modbus TCP is always last, once
    };
    for (const Row& r : rows) {
        const QStringList items = portItems(r.found, r.stored);
        EXPECT_EQ(items, r.items) << r.stored.toStdString();
        // portSelection works on the list just built, so every stored name is found in it, the
        // kept link included.
        EXPECT_EQ(portSelection(items, r.stored), r.selected) << r.stored.toStdString();
    }
}

TEST(SettingsRules, PortRuleEnablesTcpOrSerialControls)
{
    // Only the exact text "Modbus TCP" enables the TCP controls and forces ASCII. The loop shows
    // that a lower-case spelling or an empty name counts as a serial port with no forced protocol.
    const PortRule tcp = portRule(kTcp);
    EXPECT_TRUE(tcp.tcp);
    EXPECT_FALSE(tcp.serial);
    EXPECT_EQ(tcp.forcedProtocol, kAscii);
    for (const char* port : {"/dev/ttyUSB0", "/tmp/hlc20", "modbus tcp", ""}) {
        const PortRule serial = portRule(QString::fromUtf8(port));
        EXPECT_FALSE(serial.tcp) << port;
        EXPECT_TRUE(serial.serial) << port;
        EXPECT_FALSE(serial.forcedProtocol) << port;
    }
}

TEST(SettingsRules, DataBitsFollowTheProtocol)
{
    // ASCII pairs with the seven-bit choice and RTU with the eight-bit one.
    EXPECT_EQ(dataBitsForProtocol(kAscii), kSevenBits);
    EXPECT_EQ(dataBitsForProtocol(kRtu), kEightBits);
}

class SettingsFormTest : public ::testing::Test
{
protected:
    SettingsFormTest()
    {
        // The defaults come first and the port name is set after them, because the defaults name
        // no port and the "port empty" row shows a blank port is refused.
        LoadDefaultSettings(record);
        settings_record::setPortName(record, QStringLiteral("/dev/ttyUSB0"));
        // Language 1 gives the English texts that the range strings of the rows are matched
        // against.
        language.setLanguage(1);
    }
    // Zero-initialised so that no field is left indeterminate before LoadDefaultSettings fills it.
    _tagSTRUCT_SETTINGS record{};
    CLanguage language;
};

TEST_F(SettingsFormTest, RefusesNumbersThatCannotWork)
{
    struct Row
    {
        const char* what;
        std::function<void(SettingsEntry&)> change;
        // Empty means check must accept the entry; otherwise it holds the field the refusal must
        // name.
        std::optional<SettingsField> refused;
        const char* range; // as the message names it
    };
    // "/tmp/" is 5 characters, so 5 + 254 = 259, the longest port name accepted. Appending "y"
    // makes 260, which is refused with 259 in the message.
    const QString longPath = QStringLiteral("/tmp/") + QString(254, QLatin1Char('x'));
    const Row rows[] = {
        {"defaults", [](SettingsEntry&) {}, {}, ""},
        {"address 0 (broadcast)", [](SettingsEntry& e) { e.deviceAddress = "0"; },
         SettingsField::DeviceAddress, "from 1 to 247"},
        {"address 248", [](SettingsEntry& e) { e.deviceAddress = "248"; },
         SettingsField::DeviceAddress, "from 1 to 247"},
        {"address 247", [](SettingsEntry& e) { e.deviceAddress = "247"; }, {}, ""},
        {"address empty", [](SettingsEntry& e) { e.deviceAddress = ""; },
         SettingsField::DeviceAddress, "from 1 to 247"},
        {"address -1", [](SettingsEntry& e) { e.deviceAddress = "-1"; },
         SettingsField::DeviceAddress, "from 1 to 247"},
        {"time-out 199", [](SettingsEntry& e) { e.timeout = "199"; }, SettingsField::Timeout,
         "from 200 to 10000"},
        {"time-out 10001", [](SettingsEntry& e) { e.timeout = "10001"; }, SettingsField::Timeout,
         "from 200 to 10000"},
        {"time-out huge", [](SettingsEntry& e) { e.timeout = "99999999999999"; },
         SettingsField::Timeout, "from 200 to 10000"},
        {"time-out 200", [](SettingsEntry& e) { e.timeout = "200"; }, {}, ""},
        {"retries 0", [](SettingsEntry& e) { e.retries = "0"; }, SettingsField::Retries,
         "from 1 to 10"},
        {"retries 11", [](SettingsEntry& e) { e.retries = "11"; }, SettingsField::Retries,
         "from 1 to 10"},
        {"port empty", [](SettingsEntry& e) { e.port = " "; }, SettingsField::Port, ""},
        {"port 259 characters", [&](SettingsEntry& e) { e.port = longPath; }, {}, ""},
        {"port 260 characters", [&](SettingsEntry& e) { e.port = longPath + "y"; },
         SettingsField::Port, "259"},
        // The TCP fields count only with Modbus TCP, the port name only without.
        {"serial, bad TCP port", [](SettingsEntry& e) { e.tcpPort = "0"; }, {}, ""},
        {"TCP port 0",
         [](SettingsEntry& e) {
             e.port = kTcp;
             e.tcpPort = "0";
         },
         SettingsField::TcpPort, "from 1 to 65535"},
        {"TCP port 65536",
         [](SettingsEntry& e) {
             e.port = kTcp;
             e.tcpPort = "65536";
         },
         SettingsField::TcpPort, "from 1 to 65535"},
        {"TCP bad address",
         [](SettingsEntry& e) {
             e.port = kTcp;
             e.ipAddress = "300.1.1.1";
         },
         SettingsField::IpAddress, "IPv4"},
        {"TCP fine",
         [](SettingsEntry& e) {
             e.port = kTcp;
             e.tcpPort = "502";
         },
         {},
         ""},
    };
    const SettingsForm form(language);
    for (const Row& r : rows) {
        // The entry is loaded again for each row, so the change made by one row never carries into
        // the next.
        SettingsEntry e = SettingsForm::load(record);
        r.change(e);
        const std::optional<SettingsRefusal> refusal = form.check(e);
        // ASSERT ends the test on a mismatch, so the lines below never dereference an empty
        // refusal or an empty r.refused.
        ASSERT_EQ(refusal.has_value(), r.refused.has_value()) << r.what;
        if (!refusal)
            continue;
        EXPECT_EQ(refusal->field, *r.refused) << r.what;
        // The message names the field by its label and says what is allowed.
        EXPECT_TRUE(refusal->message.contains(form.fieldName(refusal->field))) << r.what;
        EXPECT_TRUE(refusal->message.contains(QString::fromUtf8(r.range)))
            << r.what << ": " << refusal->message.toStdString();
    }
}

TEST_F(SettingsFormTest, RefusalsSpeakTheOperatorsLanguage)
{
    SettingsEntry e = SettingsForm::load(record);
    // A time-out of 5 is below the minimum of 200, so check returns a refusal and the dereference
    // on the next lines is sound.
    e.timeout = "5";
    // Language 0 gives the Russian label and range text matched below.
    language.setLanguage(0);
    const SettingsRefusal ru = *SettingsForm(language).check(e);
    EXPECT_TRUE(ru.message.contains(QStringLiteral("Таймаут ответа (мс)")))
        << ru.message.toStdString();
    EXPECT_TRUE(ru.message.contains(QStringLiteral("от 200 до 10000")));
}

TEST_F(SettingsFormTest, StoreWritesTheEditedFields)
{
    SettingsEntry e = SettingsForm::load(record);
    EXPECT_EQ(e.deviceAddress, "1");
    EXPECT_EQ(e.ipAddress, "127.0.0.1");
    e.port = QStringLiteral("/tmp/hlc20");
    e.speed = 1;
    e.dataBits = 0;
    e.protocol = kAscii;
    e.deviceAddress = "17";
    e.timeout = "750";
    e.retries = "4";
    e.topMost = true;
    e.updateRate = 4;
    e.language = 1;
    e.background = 0x123456;
    // store parses the texts back into numbers: "17" becomes 17, "750" becomes 750 and "4" becomes
    // 4. Indexes are copied as they are, and topMost true is stored as 1.
    SettingsForm::store(e, record);
    EXPECT_EQ(settings_record::portName(record), "/tmp/hlc20");
    EXPECT_EQ(record.nBaudRate, 1);
    EXPECT_EQ(record.nDataBits, 0);
    EXPECT_EQ(record.nProtocol, kAscii);
    EXPECT_EQ(record.nDeviceAddress, 17);
    EXPECT_EQ(record.nTimeout, 750);
    EXPECT_EQ(record.nAttempts, 4);
    EXPECT_EQ(record.bTopMost, 1);
    EXPECT_EQ(record.nUpdateRate, 4);
    EXPECT_EQ(record.nLanguage, 1);
    EXPECT_EQ(record.crBackground, 0x123456u);
    // Loading what was stored gives the same entry back.
    EXPECT_EQ(SettingsForm::load(record), e);
}

TEST_F(SettingsFormTest, DefaultStyleKeepsTheRecordsColours)
{
    // The copy is taken before the edit so the record's colours can be compared after store.
    _tagSTRUCT_SETTINGS before = record;
    SettingsEntry e = SettingsForm::load(record);
    e.style = 0;
    e.background = 0x010203;
    e.text = 0x040506;
    e.value = 0x070809;
    // With style 0, store leaves the record's three colours as they were and drops the edited
    // ones.
    SettingsForm::store(e, record);
    EXPECT_EQ(record.nStyle, 0);
    EXPECT_EQ(record.crBackground, before.crBackground);
    EXPECT_EQ(record.crText, before.crText);
    EXPECT_EQ(record.crValue, before.crValue);
}

TEST_F(SettingsFormTest, ModbusTcpStoresAscii)
{
    SettingsEntry e = SettingsForm::load(record);
    e.port = kTcp;
    // RTU is chosen on purpose: with Modbus TCP, store writes ASCII whatever the entry held.
    e.protocol = kRtu;
    e.ipAddress = "10.1.2.3";
    e.tcpPort = "1502";
    SettingsForm::store(e, record);
    EXPECT_TRUE(settings_record::usesTcp(record));
    EXPECT_EQ(record.nProtocol, kAscii);
    EXPECT_EQ(record.dwIpAddress, 0x0A010203u);
    EXPECT_EQ(record.nTcpPort, 1502);
}

TEST_F(SettingsFormTest, WrittenRecordIsWhatStartUpReads)
{
    // QTemporaryDir removes its folder when dir goes out of scope, so each run starts with no
    // profile file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    ProfileFile profile(path);
    // Another value of the section survives the save.
    ASSERT_TRUE(profile.writeString(QStringLiteral("settings"), QStringLiteral("pdb"),
                                    QStringLiteral("ABCD")));
    // A non-default address and a long by-id path make the round trip carry more than the
    // defaults.
    record.nDeviceAddress = 42;
    settings_record::setPortName(record, QStringLiteral("/dev/serial/by-id/usb-x"));
    ASSERT_TRUE(SettingsForm::write(record, profile));

    // A fresh ProfileFile reads the file again, from the section and key that settings_record
    // names, as start-up would.
    const auto stored =
        ProfileFile(path).readBinary(QString::fromUtf16(settings_record::kProfileSection),
                                     QString::fromUtf16(settings_record::kSettingsEntry));
    ASSERT_TRUE(stored);
    _tagSTRUCT_SETTINGS back{};
    ASSERT_TRUE(settings_record::deserialize(*stored, back));
    // Serialising both records compares them byte for byte rather than field by field.
    EXPECT_EQ(settings_record::serialize(back), settings_record::serialize(record));
    EXPECT_EQ(profile.readString(QStringLiteral("settings"), QStringLiteral("pdb")), "ABCD");
}

TEST_F(SettingsFormTest, UnwritableProfileIsReported)
{
    // A folder that does not exist cannot hold the file, so write has to return false.
    ProfileFile profile(QStringLiteral("/nonexistent-folder/CPL_HLC20.INI"));
    EXPECT_FALSE(SettingsForm::write(record, profile));
}

} // namespace

namespace {

// Every text of our block exists in both languages with the same arguments,
// so a message never shows a bare "%3" in one of them.
TEST(SettingsTexts, BothLanguagesWithTheSameArguments)
{
    // The settings texts occupy ids from block.first to block.first + count - 1.
    const string_table::OwnBlock& block = string_table::kSettingsBlock;
    ASSERT_GT(block.count, 0u);
    // The last id of the block must be kFindEstimate, so a text added after it without widening
    // the block fails here.
    ASSERT_EQ(tools_text::kFindEstimate, block.first + block.count - 1);
    // Matches the markers %1 to %9. A %10 would be seen as %1.
    static const QRegularExpression argument(QStringLiteral("%[1-9]"));
    for (unsigned id = block.first; id < block.first + block.count; ++id) {
        const QString ru = QString::fromUtf16(string_table::text(id, Language::Russian));
        const QString en = QString::fromUtf16(string_table::text(id, Language::English));
        EXPECT_FALSE(ru.isEmpty()) << id;
        EXPECT_FALSE(en.isEmpty()) << id;
        QStringList ruArgs, enArgs;
        for (const auto& m : argument.globalMatch(ru))
            ruArgs << m.captured();
        for (const auto& m : argument.globalMatch(en))
            enArgs << m.captured();
        // Both lists are sorted because the languages may place the arguments in a different
        // order. Only the markers, repeats included, must agree.
        ruArgs.sort();
        enArgs.sort();
        EXPECT_EQ(ruArgs, enArgs) << id;
    }
}

} // namespace
