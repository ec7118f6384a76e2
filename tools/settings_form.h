#pragma once
// The rules of the settings window, without widgets: what the port list
// holds and which item is selected, which controls the port and protocol
// choices enable, which numbers are accepted, and how the controls' values
// go into the settings record and the profile.
//
// The record's numbers go straight to the link library and onto the line,
// so a number that cannot work is refused with a message naming the field,
// never stored:
//   - device address 1..247: 0 is the Modbus broadcast, which every
//     controller on the line would obey (a pump command included) without
//     answering; 248..255 are reserved by the Modbus standard;
//   - time-out 200..10000 ms: the longest answer the panel asks for (the 29
//     parameters at once, in ASCII at 9600 baud with two stop bits) takes
//     about 150 ms on the line, and the main window declares a device lost
//     after ten silent seconds, so a longer wait could never be told apart;
//   - number of attempts 1..10: with none no request is ever sent; beyond
//     ten a dead line only takes longer to report;
//   - TCP port 1..65535 (port 0 cannot be connected to);
//   - IPv4 address as four numbers 0..255, not 0.x.x.x, not multicast or
//     reserved (224 and above): a Modbus/TCP server is one host;
//   - port name: up to 259 characters (what the record holds), not empty.

#include "foundation/settings_record.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class CLanguage;
class ProfileStore;

namespace settings_rules {

struct Range
{
    int min;
    int max;
};

inline constexpr Range kDeviceAddress{1, 247};
inline constexpr Range kTimeoutMs{200, 10000};
inline constexpr Range kAttempts{1, 10};
inline constexpr Range kTcpPort{1, 65535};
inline constexpr int kPortNameMax = 259;

// Indexes of the lists, as the record stores them.
enum Protocol : int { kRtu = 0, kAscii = 1 };
enum DataBits : int { kSevenBits = 0, kEightBits = 1 };

// "Modbus TCP", the last item of the port list.
QString tcpItem();
bool isTcpItem(const QString& item);

// The port list: the ports found, then a stored serial port name that is not
// among them (kept and shown rather than silently replaced), then "Modbus
// TCP".
QStringList portItems(const QStringList& found, const QString& stored);
// The item selected for `stored`: an exact match, else the first item.
int portSelection(const QStringList& items, const QString& stored);

// Which controls the selected port item enables.
struct PortRule
{
    bool tcp;                          // IP address and TCP port enabled
    bool serial;                       // Auto Find, the four line lists and the protocol list
    std::optional<int> forcedProtocol; // Modbus TCP selects ASCII
};
PortRule portRule(const QString& item);

// The data-bits index that follows a protocol choice: ASCII 7, RTU 8.
int dataBitsForProtocol(int protocol);

// A whole number within `range`; nothing for anything else (blanks around
// it are allowed).
std::optional<int> parseNumber(const QString& text, Range range);

} // namespace settings_rules

// What the controls of the settings window hold.
struct SettingsEntry
{
    QString port;
    int speed = 0;
    int dataBits = settings_rules::kEightBits;
    int parity = 0;
    int stopBits = 1;
    int protocol = settings_rules::kRtu;
    QString ipAddress;
    QString tcpPort;
    QString deviceAddress;
    QString timeout;
    QString retries;
    bool topMost = false;
    bool autoConnect = false;
    int updateRate = 2;
    int language = 0;
    int style = 1;
    // The operator's three colours (COLORREF), kept whatever the style: the
    // default style shows the system's colours instead and saves none.
    uint32_t background = 0;
    uint32_t text = 0;
    uint32_t value = 0;

    bool operator==(const SettingsEntry&) const = default;
};

// The entry field a refusal names.
enum class SettingsField { Port, IpAddress, TcpPort, DeviceAddress, Timeout, Retries };

struct SettingsRefusal
{
    SettingsField field;
    QString message; // in the operator's language, naming the field
};

class SettingsForm
{
public:
    explicit SettingsForm(const CLanguage& language) : m_language(language) {}

    // The controls' values for `record`.
    static SettingsEntry load(const _tagSTRUCT_SETTINGS& record);

    // The first value that cannot be stored, with its message; nothing when
    // the whole entry can be. Only the TCP fields are checked with Modbus
    // TCP, only the serial port name without it.
    std::optional<SettingsRefusal> check(const SettingsEntry& entry) const;

    // The entry into `record` (it must have passed check()): every field the
    // window edits; the colours only with style 1.
    static void store(const SettingsEntry& entry, _tagSTRUCT_SETTINGS& record);

    // The record as start-up reads it: section "settings", entry "system".
    static bool write(const _tagSTRUCT_SETTINGS& record, ProfileStore& profile);

    // The label text of `field` without its colon, for messages.
    QString fieldName(SettingsField field) const;

private:
    const CLanguage& m_language;
};
