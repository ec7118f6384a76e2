/*
 * Holds the settings window's rules without widgets: the port list ending in the Modbus TCP item,
 * which controls a port choice enables, strict number parsing, and moving values between the
 * settings record and a SettingsEntry. load fills an entry from the record. check returns the
 * first refused field with a message in the operator's language. store writes an accepted entry
 * back, and write saves the serialized record to the profile. store expects check to have passed,
 * but for any number that does not parse it keeps the record's current value.
 */
#include "tools/settings_form.h"

#include "foundation/ipv4_text.h"
#include "foundation/language.h"
#include "foundation/profile_store.h"
#include "foundation/settings_record.h"
#include "tools/tools_text.h"

namespace settings_rules {

QString tcpItem()
{
    return QString::fromUtf16(settings_record::kModbusTcpPort);
}

bool isTcpItem(const QString& item)
{
    return item == tcpItem();
}

QStringList portItems(const QStringList& found, const QString& stored)
{
    QStringList items = found;
    // Any found port spelled like the TCP item is dropped, so that item appears only once, at the
    // end.
    items.removeAll(tcpItem());
    // Example: found {A, B} with stored C gives {A, B, C, Modbus TCP}; stored A, or stored empty,
    // gives {A, B, Modbus TCP}.
    if (!stored.isEmpty() && !isTcpItem(stored) && !items.contains(stored))
        items << stored;
    items << tcpItem();
    return items;
}

int portSelection(const QStringList& items, const QString& stored)
{
    // When nothing matches, index 0 is the first found port, or the TCP item when the list holds
    // nothing else.
    const int exact = int(items.indexOf(stored));
    return exact >= 0 ? exact : 0;
}

PortRule portRule(const QString& item)
{
    // The TCP item enables the address fields, disables the serial controls and forces ASCII. Any
    // other item does the reverse and leaves the protocol free.
    if (isTcpItem(item))
        return {true, false, kAscii};
    return {false, true, std::nullopt};
}

int dataBitsForProtocol(int protocol)
{
    return protocol == kAscii ? kSevenBits : kEightBits;
}

std::optional<int> parseNumber(const QString& text, Range range)
{
    const QString t = text.trimmed();
    // Digits only (a sign for negatives): "1e3", "0x10" and "+5" are typing
    // mistakes, not numbers an operator means.
    static const auto isNumber = [](const QString& s) {
        // Eleven characters fit "-2147483648"; longer text is refused before any conversion.
        if (s.isEmpty() || s.size() > 11)
            return false;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // The code-point test refuses digits from other scripts, which isDigit would accept.
            if (s[i].isDigit() && s[i].unicode() < 128)
                continue;
            // A lone "-" is refused because the string must be longer than one character.
            if (i == 0 && s[i] == QLatin1Char('-') && s.size() > 1)
                continue;
            return false;
        }
        return true;
    };
    if (!isNumber(t))
        return std::nullopt;
    bool ok = false;
    // toLongLong holds any eleven-digit string, so 99999999999 is refused by the range check, not
    // by overflow.
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < range.min || n > range.max)
        return std::nullopt;
    return int(n);
}

} // namespace settings_rules

using namespace settings_rules;

SettingsEntry SettingsForm::load(const _tagSTRUCT_SETTINGS& r)
{
    SettingsEntry e;
    e.port = settings_record::portName(r);
    e.speed = r.nBaudRate;
    e.dataBits = r.nDataBits;
    e.parity = r.nParity;
    e.stopBits = r.nStopBits;
    e.protocol = r.nProtocol;
    e.ipAddress = ipv4::text(r.dwIpAddress);
    e.tcpPort = QString::number(r.nTcpPort);
    e.deviceAddress = QString::number(r.nDeviceAddress);
    e.timeout = QString::number(r.nTimeout);
    e.retries = QString::number(r.nAttempts);
    e.topMost = r.bTopMost == 1;
    e.autoConnect = r.bAutoConnect == 1;
    e.updateRate = r.nUpdateRate;
    e.language = r.nLanguage;
    // Any nonzero stored style loads as 1.
    e.style = r.nStyle == 0 ? 0 : 1;
    e.background = r.crBackground;
    e.text = r.crText;
    e.value = r.crValue;
    return e;
}

QString SettingsForm::fieldName(SettingsField field) const
{
    unsigned id = tools_text::kPortLabel;
    switch (field) {
    case SettingsField::Port:
        id = tools_text::kPortLabel;
        break;
    case SettingsField::IpAddress:
        id = tools_text::kIpLabel;
        break;
    case SettingsField::TcpPort:
        id = tools_text::kTcpPortLabel;
        break;
    case SettingsField::DeviceAddress:
        id = tools_text::kAddressLabel;
        break;
    case SettingsField::Timeout:
        id = tools_text::kTimeoutLabel;
        break;
    case SettingsField::Retries:
        id = tools_text::kRetriesLabel;
        break;
    }
    // Trimming comes before the colon test, so a label ending in ": " also loses its colon.
    QString name = m_language.text(id).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

std::optional<SettingsRefusal> SettingsForm::check(const SettingsEntry& e) const
{
    auto refuse = [&](SettingsField f, QString message) {
        return std::optional<SettingsRefusal>(SettingsRefusal{f, std::move(message)});
    };
    auto number = [&](SettingsField f, const QString& text,
                      Range range) -> std::optional<SettingsRefusal> {
        if (parseNumber(text, range))
            return std::nullopt;
        return refuse(f, m_language.text(tools_text::kRefusedNumber)
                             .arg(fieldName(f))
                             .arg(range.min)
                             .arg(range.max));
    };

    const bool tcp = isTcpItem(e.port);
    if (!tcp) {
        if (e.port.trimmed().isEmpty())
            return refuse(
                SettingsField::Port,
                m_language.text(tools_text::kRefusedEmptyPort).arg(fieldName(SettingsField::Port)));
        // The length is measured before trimming, so surrounding blanks count toward kPortNameMax.
        if (e.port.size() > kPortNameMax)
            return refuse(SettingsField::Port, m_language.text(tools_text::kRefusedLongPort)
                                                   .arg(fieldName(SettingsField::Port))
                                                   .arg(kPortNameMax));
    } else {
        if (!ipv4::hostFromText(e.ipAddress))
            return refuse(SettingsField::IpAddress, m_language.text(tools_text::kRefusedIpAddress)
                                                        .arg(fieldName(SettingsField::IpAddress)));
        if (auto r = number(SettingsField::TcpPort, e.tcpPort, kTcpPort))
            return r;
    }
    // The checks run in a fixed order and the first failure is returned. For example, an empty
    // time-out together with retries of 0 reports only the time-out.
    if (auto r = number(SettingsField::DeviceAddress, e.deviceAddress, kDeviceAddress))
        return r;
    if (auto r = number(SettingsField::Timeout, e.timeout, kTimeoutMs))
        return r;
    if (auto r = number(SettingsField::Retries, e.retries, kAttempts))
        return r;
    return std::nullopt;
}

void SettingsForm::store(const SettingsEntry& e, _tagSTRUCT_SETTINGS& r)
{
    // With style 0 the record keeps its earlier colours, which load shows again when colours are
    // chosen later.
    if (e.style == 1) {
        r.crBackground = e.background;
        r.crText = e.text;
        r.crValue = e.value;
    }
    const bool tcp = isTcpItem(e.port);
    // value_or means an unparsable field leaves the record's number unchanged instead of storing a
    // wrong one.
    r.nDeviceAddress = parseNumber(e.deviceAddress, kDeviceAddress).value_or(r.nDeviceAddress);
    settings_record::setPortName(r, e.port.trimmed());
    r.nBaudRate = e.speed;
    r.nDataBits = e.dataBits;
    r.nParity = e.parity;
    r.nStopBits = e.stopBits;
    // The TCP item always stores ASCII, whatever the protocol control held.
    r.nProtocol = tcp ? kAscii : e.protocol;
    r.nTimeout = parseNumber(e.timeout, kTimeoutMs).value_or(r.nTimeout);
    r.nAttempts = parseNumber(e.retries, kAttempts).value_or(r.nAttempts);
    // The TCP fields are disabled for a serial port: whatever they hold then
    // is not the operator's choice, so only valid values replace the stored.
    r.nTcpPort = parseNumber(e.tcpPort, kTcpPort).value_or(r.nTcpPort);
    r.dwIpAddress = ipv4::hostFromText(e.ipAddress).value_or(r.dwIpAddress);
    r.bTopMost = e.topMost ? 1 : 0;
    r.bAutoConnect = e.autoConnect ? 1 : 0;
    r.nStyle = e.style;
    r.nUpdateRate = e.updateRate;
    r.nLanguage = e.language;
}

bool SettingsForm::write(const _tagSTRUCT_SETTINGS& record, ProfileStore& profile)
{
    // The result is whatever writeBinary reports for the serialized record.
    return profile.writeBinary(QString::fromUtf16(settings_record::kProfileSection),
                               QString::fromUtf16(settings_record::kSettingsEntry),
                               settings_record::serialize(record));
}
