#pragma once
// The program's persisted configuration: one 592-byte record, stored as a
// binary profile value. Its layout is fixed by the files already in the field
// (no version, no magic, the size alone identifies it), so it is serialised
// field by field, little-endian, never by copying the struct.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct _tagSTRUCT_SETTINGS
{
    uint32_t crBackground; // COLORREF 0x00BBGGRR
    uint32_t crText;
    uint32_t crValue;
    int32_t nDeviceAddress;
    int32_t nTcpPort;
    uint32_t dwIpAddress; // first octet in the most significant byte
    char16_t szPort[260]; // zero-terminated; "Modbus TCP" selects TCP
    int32_t nBaudRate;    // 0 = 9600, 1 = 19200
    int32_t nDataBits;    // 0 = 7, 1 = 8
    int32_t nParity;      // 0 = none, 1 = even
    int32_t nStopBits;    // 0 = one, 1 = two
    int32_t nProtocol;    // 0 = RTU, 1 = ASCII
    int32_t nStyle;       // 0 = system colours, 1 = the three colours above
    int32_t nTimeout;     // milliseconds
    int32_t nAttempts;
    int32_t bTopMost;
    int32_t bAutoConnect;
    int32_t nUpdateRate; // 0 (very fast) .. 4 (very slow)
    int32_t nLanguage;   // 0 = Russian, 1 = English
};

namespace settings_record {

constexpr int kSize = 592;
// The port setting that selects Modbus/TCP instead of a serial port.
inline constexpr char16_t kModbusTcpPort[] = u"Modbus TCP";
// Where the record lives in the profile.
inline constexpr char16_t kProfileSection[] = u"settings";
inline constexpr char16_t kSettingsEntry[] = u"system";

// The record as it is stored: exactly kSize bytes.
QByteArray serialize(const _tagSTRUCT_SETTINGS& s);
// False, and `out` untouched, unless `bytes` is exactly kSize long.
bool deserialize(const QByteArray& bytes, _tagSTRUCT_SETTINGS& out);

QString portName(const _tagSTRUCT_SETTINGS& s);
// Stores at most 259 characters and always terminates.
void setPortName(_tagSTRUCT_SETTINGS& s, const QString& name);
bool usesTcp(const _tagSTRUCT_SETTINGS& s);

} // namespace settings_record

void LoadDefaultSettings(_tagSTRUCT_SETTINGS& s);
