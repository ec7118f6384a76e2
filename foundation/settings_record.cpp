/*
 * Converts the settings struct to and from its stored byte record, and fills it with defaults.
 * Each field is written or read at a fixed offset, as a little-endian 32-bit value or, for the
 * port name, as 260 UTF-16 units, so the bytes depend on neither the struct's padding nor the
 * host's byte order. deserialize accepts only a record of the exact size, and the port-name
 * helpers keep the name terminated.
 */
#include "foundation/settings_record.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

void put32(QByteArray& b, int offset, uint32_t v)
{
    qToLittleEndian<uint32_t>(v, b.data() + offset);
}

uint32_t get32(const QByteArray& b, int offset)
{
    return qFromLittleEndian<uint32_t>(b.constData() + offset);
}

// Offsets of the stored layout; the port name sits between the IP address
// and the serial line indexes.
constexpr int kPortOffset = 24;
constexpr int kPortChars = 260;
// Six 32-bit fields fill bytes 0..23, the name fills 24..543, and twelve 32-bit fields fill
// 544..591, which totals kSize = 592.
constexpr int kAfterPort = kPortOffset + kPortChars * 2; // 544

} // namespace

namespace settings_record {

QByteArray serialize(const _tagSTRUCT_SETTINGS& s)
{
    QByteArray b(kSize, '\0');
    put32(b, 0, s.crBackground);
    put32(b, 4, s.crText);
    put32(b, 8, s.crValue);
    put32(b, 12, uint32_t(s.nDeviceAddress));
    put32(b, 16, uint32_t(s.nTcpPort));
    put32(b, 20, s.dwIpAddress);
    for (int i = 0; i < kPortChars; ++i)
        qToLittleEndian<uint16_t>(uint16_t(s.szPort[i]), b.data() + kPortOffset + 2 * i);
    // Signed fields keep their bit pattern: -1 is stored as FF FF FF FF and reads back as -1.
    const int32_t tail[] = {s.nBaudRate, s.nDataBits,    s.nParity,     s.nStopBits,
                            s.nProtocol, s.nStyle,       s.nTimeout,    s.nAttempts,
                            s.bTopMost,  s.bAutoConnect, s.nUpdateRate, s.nLanguage};
    for (size_t i = 0; i < std::size(tail); ++i)
        put32(b, kAfterPort + 4 * int(i), uint32_t(tail[i]));
    return b;
}

bool deserialize(const QByteArray& b, _tagSTRUCT_SETTINGS& out)
{
    if (b.size() != kSize)
        return false;
    _tagSTRUCT_SETTINGS s{};
    s.crBackground = get32(b, 0);
    s.crText = get32(b, 4);
    s.crValue = get32(b, 8);
    s.nDeviceAddress = int32_t(get32(b, 12));
    s.nTcpPort = int32_t(get32(b, 16));
    s.dwIpAddress = get32(b, 20);
    for (int i = 0; i < kPortChars; ++i)
        s.szPort[i] = char16_t(qFromLittleEndian<uint16_t>(b.constData() + kPortOffset + 2 * i));
    // A stored name without its terminator must not run into the next field.
    s.szPort[kPortChars - 1] = 0;
    int32_t* tail[] = {&s.nBaudRate, &s.nDataBits,    &s.nParity,     &s.nStopBits,
                       &s.nProtocol, &s.nStyle,       &s.nTimeout,    &s.nAttempts,
                       &s.bTopMost,  &s.bAutoConnect, &s.nUpdateRate, &s.nLanguage};
    for (size_t i = 0; i < std::size(tail); ++i)
        *tail[i] = int32_t(get32(b, kAfterPort + 4 * int(i)));
    out = s;
    return true;
}

QString portName(const _tagSTRUCT_SETTINGS& s)
{
    return QString::fromUtf16(s.szPort);
}

void setPortName(_tagSTRUCT_SETTINGS& s, const QString& name)
{
    std::memset(s.szPort, 0, sizeof s.szPort);
    // A longer name is cut: a name of 300 characters keeps its first 259, and the memset leaves
    // the last unit zero.
    const int n = std::min<int>(int(name.size()), kPortChars - 1);
    for (int i = 0; i < n; ++i)
        s.szPort[i] = char16_t(name.at(i).unicode());
}

bool usesTcp(const _tagSTRUCT_SETTINGS& s)
{
    // The comparison is exact and case-sensitive, so "modbus tcp" selects a serial port.
    return portName(s) == QStringView(kModbusTcpPort);
}

} // namespace settings_record

void LoadDefaultSettings(_tagSTRUCT_SETTINGS& s)
{
    s = _tagSTRUCT_SETTINGS{};
    s.crBackground = 0x00A89486;
    s.crText = 0x00000000;
    s.crValue = 0x00FF0000;
    s.nDeviceAddress = 1;
    s.nTcpPort = 502;
    s.dwIpAddress = 0x7F000001;
    // The serial defaults, read by the field comments: 9600 baud, 8 data bits, no parity, two stop
    // bits, RTU.
    s.nBaudRate = 0;
    s.nDataBits = 1;
    s.nParity = 0;
    s.nStopBits = 1;
    s.nProtocol = 0;
    s.nStyle = 1;
    s.nTimeout = 500;
    s.nAttempts = 3;
    s.bTopMost = 0;
    s.bAutoConnect = 0;
    s.nUpdateRate = 2;
    s.nLanguage = 0;
}
